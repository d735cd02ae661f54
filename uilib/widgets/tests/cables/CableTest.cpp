/*
 * Runs the rope simulation and its drawing through directly constructed cables and explicit time
 * stamps, so no timer or window takes part. A 390 px rope gets 40 points 10 px apart, and most
 * expected numbers rest on that layout. The cable keeps a pointer to its settings, so gravity or
 * finger changes made between two steps count from the next Step. Physics tests read the points
 * after stepping, fading tests read the style's alpha, and drawing tests hand points to the style
 * and compare bounds, path, colours or pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cables/Cable.h"

namespace
{
using Brivant::JuceBrivantLib::Cable;
using Brivant::JuceBrivantLib::CableMass;
using Brivant::JuceBrivantLib::CablePhysicsParameters;
using Brivant::JuceBrivantLib::CableStyle;

/** Settings with the finger far from every cable. */
CablePhysicsParameters FingerAway()
{
    // The finger is active by default, so it is moved out of reach here instead of being switched
    // off. Its push ends at 20 * sqrt(20), about 89 px, far less than the distance chosen.
    CablePhysicsParameters settings;
    settings.SetFingerX(-10000.0);
    settings.SetFingerY(-10000.0);
    return settings;
}

TEST(CableTest, LaysOutAStraightRopeWithFixedLinkedEnds)
{
    CablePhysicsParameters settings;
    Cable cable("c", &settings, 0, 0, 390, 0);
    const auto& points = cable.GetPoints();
    ASSERT_EQ(points.size(), 40u);
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_DOUBLE_EQ(points[i].GetX(), 10.0 * i);
        EXPECT_DOUBLE_EQ(points[i].GetY(), 0.0);
        EXPECT_DOUBLE_EQ(points[i].GetMass(), 0.01);
        EXPECT_EQ(points[i].IsMovable(), i != 0 && i != 39) << i;
        // Neighbours are raw pointers into the cable's own array, so they hold only as long as
        // that array is not rebuilt or moved.
        EXPECT_EQ(points[i].GetPrevious(), i == 0 ? nullptr : &points[i - 1]);
        EXPECT_EQ(points[i].GetNext(), i == 39 ? nullptr : &points[i + 1]);
    }
    // A new layout links again into the rebuilt array.
    settings.SetMass(0.02);
    // The new rope is vertical and again 390 px long, which keeps 40 points. The mass set just
    // before is picked up because the layout copies it into each point.
    cable.Reset(10, 20, 10, 410);
    EXPECT_DOUBLE_EQ(cable.GetPoints()[39].GetY(), 410.0);
    EXPECT_DOUBLE_EQ(cable.GetPoints()[5].GetMass(), 0.02);
    EXPECT_EQ(cable.GetPoints()[5].GetNext(), &cable.GetPoints()[6]);
}

// Substeps are the elapsed milliseconds divided by 10 and truncated, held between 1 and 100. From
// 1000 to 1025 is 25 ms, hence 2; 1034 to 1099 is 65 ms, hence 6; 9 ms would give 0 and is raised
// to 1.
TEST(CableTest, SubstepsFollowTheElapsedTime)
{
    CablePhysicsParameters settings = FingerAway();
    Cable cable("c", &settings, 0, 0, 390, 0);
    EXPECT_EQ(cable.Step(1000), 100) << "first step after construction";
    EXPECT_EQ(cable.Step(1025), 2);
    EXPECT_EQ(cable.Step(1025), 1) << "same millisecond";
    EXPECT_EQ(cable.Step(1034), 1);
    EXPECT_EQ(cable.Step(1099), 6);
    EXPECT_EQ(cable.Step(500000), 100);
    EXPECT_EQ(cable.Step(400000), 1) << "a clock going back still runs one substep";
}

TEST(CableTest, ComesToRestWhereSpringsBalanceGravity)
{
    CablePhysicsParameters settings = FingerAway();
    Cable cable("c", &settings, 0, 0, 390, 0);
    // Twenty steps of 1000 ms run 100 substeps each, 2000 in all, enough for the swinging to die
    // out before the positions are read.
    for (int t = 1; t <= 20; ++t)
        cable.Step(t * 1000);
    const auto& points = cable.GetPoints();
    for (int i = 0; i < 40; ++i)
    {
        // The rest shape is a parabola: i * (39 - i) / 6 has a constant second difference of -1/3,
        // so at each inner point the two springs carry the same weight. Point 19 hangs at 19 * 20
        // / 6 = 63.33.
        EXPECT_NEAR(points[i].GetY(), i * (39 - i) / 6.0, 0.01) << i;
        EXPECT_NEAR(points[i].GetX(), 10.0 * i, 0.01) << i;
    }
    EXPECT_DOUBLE_EQ(points[0].GetY(), 0.0);
    EXPECT_DOUBLE_EQ(points[39].GetX(), 390.0);
    EXPECT_NEAR(points[19].GetY(), 63.33, 0.01);
    // A velocity that decays towards zero can end in the subnormal range, where arithmetic is slow
    // on many processors. Zero and normal values both pass.
    EXPECT_EQ(std::fpclassify(points[10].GetVelocityX()) == FP_SUBNORMAL, false);
}

TEST(CableTest, FingerPushesTheRopeAwayWithinItsRadius)
{
    CablePhysicsParameters settings = FingerAway();
    Cable cable("c", &settings, 0, 0, 390, 0);
    // Without gravity the finger is the only force that can move a straight rope, so the sign of y
    // shows the direction of the push.
    settings.SetGravity(0.0);
    settings.SetFingerX(200.0);
    settings.SetFingerY(-5.0);
    cable.Step(10);
    // Point 20 sits 5 px below the finger, inside the radius 20 * sqrt(20): pushed down.
    EXPECT_GT(cable.GetPoints()[20].GetY(), 0.0);
    // The finger on the point itself pushes nothing.
    Cable onPoint("d", &settings, 0, 0, 390, 0);
    // Point 20 lies at (200, 0), so its distance to the finger is now 0 and gives no direction. A
    // division by it would yield NaN, which fails both comparisons below.
    settings.SetFingerY(0.0);
    onPoint.Step(10);
    EXPECT_DOUBLE_EQ(onPoint.GetPoints()[20].GetY(), 0.0);
    EXPECT_DOUBLE_EQ(onPoint.GetPoints()[20].GetX(), 200.0);
    // Switched off, it pushes nothing either.
    settings.SetFingerActive(false);
    settings.SetFingerY(-5.0);
    Cable off("e", &settings, 0, 0, 390, 0);
    off.Step(10);
    EXPECT_DOUBLE_EQ(off.GetPoints()[20].GetY(), 0.0);
}

TEST(CableTest, AMassTooSmallNeverAccelerates)
{
    CablePhysicsParameters settings = FingerAway();
    settings.SetMass(1e-30);
    Cable cable("c", &settings, 0, 0, 390, 0);
    // The inverse of 1e-30 would be 1e30 and would throw the points far away in one substep. It is
    // held at 0 instead, so gravity, still on here, moves nothing.
    EXPECT_DOUBLE_EQ(cable.GetPoints()[5].GetInverseMass(), 0.0);
    cable.Step(1000);
    EXPECT_DOUBLE_EQ(cable.GetPoints()[5].GetY(), 0.0);
}

TEST(CableTest, HoverFadingOnlyWithTheFingerOff)
{
    CablePhysicsParameters settings;
    settings.SetGravity(0.0);
    Cable cable("c", &settings, 0, 0, 390, 0);
    cable.GetStyle().setAlpha(0.5f);
    // The alpha is read back instead of compared with 0.5f because JUCE stores it in 8 bits: 0.5
    // becomes 128 / 255. The tolerance of 0.005 further down covers the same rounding.
    const float start = cable.GetStyle().getAlpha();
    settings.SetFingerX(195.0);
    settings.SetFingerY(10.0);
    // The pointer is 10 px from the middle for 1900 ms, which would start a fade if the finger
    // were off.
    for (int t = 1; t < 20; ++t)
        cable.Step(t * 100);
    EXPECT_EQ(cable.GetStyle().getAlpha(), start) << "finger active: alpha untouched";

    // A new layout keeps the alpha and the times.
    cable.Reset(0, 0, 390, 0);
    settings.SetFingerActive(false);
    // Pointer away: up by 0.1 a step to 0.8, the delay restarting each time.
    settings.SetFingerY(500.0);
    // Each call adds 0.1 whatever time has passed: 0.6 at 3000, 0.7 at 3100, 0.8 at 3200, and 3300
    // stays at the ceiling. That last call also sets the start of the 300 ms delay.
    cable.Step(3000);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.6f, 0.005f);
    cable.Step(3100);
    cable.Step(3200);
    cable.Step(3300);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.8f, 0.005f);

    // Pointer 10 px from the middle: nothing for 300 ms, then down by 0.1 a step to 0.2.
    settings.SetFingerY(10.0);
    cable.Step(3400);
    cable.Step(3600);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.8f, 0.005f) << "300 ms after the last step away";
    // The delay must be exceeded, not just reached: 3600 - 3300 is exactly 300 and changes
    // nothing, 301 takes the first 0.1 off.
    cable.Step(3601);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.7f, 0.005f);
    // Five of these ten steps bring 0.7 down to 0.2; the other five show that it stops there.
    for (int t = 1; t <= 10; ++t)
        cable.Step(3601 + t * 25);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.2f, 0.005f);

    // Mouse button down: frozen.
    settings.SetFingerY(500.0);
    // The pointer is far away, so without the button this step would raise the alpha to 0.3, as
    // the step after the release does.
    cable.SetMouseButtonDown(true);
    cable.Step(5000);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.2f, 0.005f);
    cable.SetMouseButtonDown(false);
    cable.Step(5100);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.3f, 0.005f);
}

TEST(CableTest, APointerNearAnEndNeverFades)
{
    CablePhysicsParameters settings;
    settings.SetGravity(0.0);
    settings.SetFingerActive(false);
    Cable cable("c", &settings, 0, 0, 390, 0);
    cable.GetStyle().setAlpha(0.8f);
    // The positions are about 16 px and 11 px from the rope's ends. The alpha starts at the fade's
    // ceiling of 0.8, so only a fade down could show, and each pass spans more than the 300 ms
    // delay.
    for (const double x : {15.0, 380.0})
    {
        settings.SetFingerX(x);
        settings.SetFingerY(5.0);
        for (int t = 1; t <= 20; ++t)
            cable.Step(t * 100);
        EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.8f, 0.005f) << x;
    }
}

TEST(CableTest, EndsMoveTheRopeAsTold)
{
    CablePhysicsParameters settings;
    Cable cable("c", &settings, 0, 0, 390, 0);
    // Moving the end spreads the change along the rope: 39 px over 39 links shift point i by i px,
    // from 10 * i to 11 * i. SetStart below moves point 0 alone and leaves its neighbour in place.
    cable.SetEnd(429, 0);
    for (int i = 1; i < 39; ++i)
        EXPECT_DOUBLE_EQ(cable.GetPoints()[i].GetX(), 11.0 * i) << i;
    EXPECT_DOUBLE_EQ(cable.GetPoints()[39].GetX(), 429.0);
    EXPECT_DOUBLE_EQ(cable.GetPoints()[0].GetX(), 0.0);

    cable.SetStart(-5, 7);
    EXPECT_DOUBLE_EQ(cable.GetPoints()[0].GetX(), -5.0);
    EXPECT_DOUBLE_EQ(cable.GetPoints()[0].GetY(), 7.0);
    EXPECT_DOUBLE_EQ(cable.GetPoints()[1].GetY(), 0.0);

    Cable bowed("b", &settings, 0, 0, 390, 0);
    bowed.AddBow(0.0, 10.0);
    EXPECT_DOUBLE_EQ(bowed.GetPoints()[20].GetY(), 10.0) << "c = 0 in the middle";
    // The bow falls off as 1 - c * c, with c counted from point 20 and divided by 39.5. Point 1
    // has c = 19 / 39.5 = 0.481 and moves by about 7.69. The fixed ends are left out, as the
    // formula is not zero there.
    EXPECT_NEAR(bowed.GetPoints()[1].GetY(), 10.0 * (1.0 - std::pow(19.0 / 39.5, 2)), 1e-9);
    EXPECT_DOUBLE_EQ(bowed.GetPoints()[0].GetY(), 0.0);
    EXPECT_DOUBLE_EQ(bowed.GetPoints()[39].GetY(), 0.0);
}

TEST(CableTest, SmallMovesDoNotRedraw)
{
    CablePhysicsParameters settings;
    Cable cable("c", &settings, 100, 100, 490, 100);
    CableStyle& style = cable.GetStyle();
    cable.UpdateBounds();
    EXPECT_EQ(style.GetDrawnPoints()[39], std::make_pair(490, 100));
    // The bounds are the box around the points plus 10 px on every side: 100 - 10 = 90, and 390 +
    // 20 = 410. A path starting at x = 100 therefore starts at 10 inside the component.
    EXPECT_EQ(style.getBounds(), juce::Rectangle<int>(90, 90, 410, 20));
    EXPECT_EQ(style.GetPath().getBounds().getX(), 10.0f) << "path relative to the component";

    // Ten points each moved by one pixel: a sum of 10, below the threshold.
    Cable moved("m", &settings, 100, 100, 490, 100);
    // A second cable with the same layout stands in for the moved rope, so the style keeps its
    // drawn points as reference throughout. GetPoints returns const points, hence the cast to
    // shift single ones.
    for (int i = 1; i <= 10; ++i)
        const_cast<CableMass&>(moved.GetPoints()[i]).Translate(0.0, 1.0);
    EXPECT_TRUE(style.NeedsRefresh(cable.GetPoints()) == false);
    EXPECT_FALSE(style.NeedsRefresh(moved.GetPoints()));
    // The eleventh point makes the sum 11: a sum of 10 is still ignored, anything above asks for a
    // redraw.
    const_cast<CableMass&>(moved.GetPoints()[11]).Translate(0.0, 1.0);
    EXPECT_TRUE(style.NeedsRefresh(moved.GetPoints()));

    // A point moved by 4 px adds 2 (square root of the moved distance, truncated).
    Cable far("f", &settings, 100, 100, 490, 100);
    for (int i = 1; i <= 5; ++i)
        const_cast<CableMass&>(far.GetPoints()[i]).Translate(4.0, 0.0);
    EXPECT_FALSE(style.NeedsRefresh(far.GetPoints()));
    // Five points give 5 * 2 = 10 and stay quiet, the sixth makes 12. Adding plain distances would
    // already give 20 for five.
    const_cast<CableMass&>(far.GetPoints()[6]).Translate(4.0, 0.0);
    EXPECT_TRUE(style.NeedsRefresh(far.GetPoints()));

    // Rounding: + 0.5 then truncated.
    Cable half("h", &settings, 100, 100, 490, 100);
    // 100.49 + 0.5 truncates to 100, so none of the 20 points counts as moved; one pixel each
    // would have summed to 20.
    for (int i = 1; i <= 20; ++i)
        const_cast<CableMass&>(half.GetPoints()[i]).Translate(0.0, 0.49);
    EXPECT_FALSE(style.NeedsRefresh(half.GetPoints()));
}

TEST(CableTest, BoundsFollowThePointsOnlyWhenAnEdgeDrifts)
{
    CablePhysicsParameters settings;
    Cable cable("c", &settings, 100, 100, 490, 100);
    CableStyle& style = cable.GetStyle();
    cable.UpdateBounds();
    const juce::Rectangle<int> first = style.getBounds();
    // The middle sags by 5 px: the bottom edge is 5 px off, the bounds stay.
    cable.AddBow(0.0, 5.0);
    style.Refresh(cable.GetPoints());
    EXPECT_EQ(style.getBounds(), first);
    EXPECT_EQ(style.GetDrawnPoints()[20], std::make_pair(300, 105));
    // Bows add up, so the middle is now at 107 and the bottom edge belongs at 117. That is 7 px
    // from the old 110, beyond what is tolerated, and the height grows from 20 to 27. The drawn
    // points follow in either case.
    cable.AddBow(0.0, 2.0);
    style.Refresh(cable.GetPoints());
    EXPECT_EQ(style.getBounds(), juce::Rectangle<int>(90, 90, 410, 27));
}

TEST(CableTest, ColourRampRunsFromDarkToLight)
{
    CableStyle style("s", 5, 40);
    EXPECT_EQ(style.GetRampColour(0).getARGB(), 0x00000000u) << "transparent black before a colour";
    style.SetColour(juce::Colour(0xffff0000u));
    const juce::Colour dark = juce::Colour(0xffff0000u).withMultipliedBrightness(0.5f);
    // Red already has full brightness, so doubling is capped there and only the halved saturation
    // makes this end lighter.
    const juce::Colour light = juce::Colour(0xffff0000u).withMultipliedBrightness(2.0f).withMultipliedSaturation(0.5f);
    EXPECT_EQ(style.GetRampColour(0).getARGB(), dark.getARGB());
    EXPECT_EQ(style.GetRampColour(255).getARGB(), light.getARGB());
    EXPECT_NEAR(style.GetRampColour(0).getRed(), 127, 1);
    EXPECT_EQ(style.GetRampColour(0).getGreen(), 0);
    const juce::Colour middle = style.GetRampColour(128);
    // The ramp is computed downwards from the light end: entry 128 is 255 - 128 = 127 steps below
    // it. The truncation applies to the difference, so red comes to 255 - 63 = 192.
    EXPECT_EQ(middle.getRed(), light.getRed() - static_cast<int>((light.getRed() - dark.getRed()) * (127 / 255.0)));
    EXPECT_EQ(middle.getAlpha(), 255);
}

TEST(CableTest, PaintsOnePassPerHalfPixelOfThickness)
{
    CablePhysicsParameters settings;
    Cable cable("c", &settings, 10, 20, 110, 20);
    CableStyle& style = cable.GetStyle();
    style.SetColour(juce::Colours::red);
    bool clicks = true;
    bool childClicks = true;
    style.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
    EXPECT_FALSE(childClicks);
    // Paints into a new, cleared image and counts the touched rows in column 60, halfway along the
    // rope. Refresh comes before the image is made because the image takes the component's size.
    const auto paint = [&](int thickness) {
        style.SetWidth(thickness);
        style.Refresh(cable.GetPoints());
        juce::Image image(juce::Image::ARGB, style.getWidth(), style.getHeight(), true);
        juce::Graphics g(image);
        style.DrawComponent(g);
        int painted = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            painted += image.getPixelAt(60, y).getAlpha() > 0 ? 1 : 0;
        return std::make_pair(painted, image.getPixelAt(60, 10));
    };
    EXPECT_EQ(style.GetThickness(), 5);
    EXPECT_EQ(paint(0).first, 0) << "thickness 0 paints nothing";
    EXPECT_GT(paint(1).first, 0);
    // The rope lies at local y = 10, on the border between rows 9 and 10, so even a stroke thinner
    // than a pixel touches two rows.
    EXPECT_LE(paint(1).first, 2) << "a single 0.67 px stroke";
    const auto thick = paint(5);
    EXPECT_GE(thick.first, 3);
    EXPECT_LE(thick.first, 5);
    // The centre carries the light inner stroke over the half-transparent dark one.
    EXPECT_GT(thick.second.getRed(), style.GetRampColour(0).getRed());
}
} // namespace
