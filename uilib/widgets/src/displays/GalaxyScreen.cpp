/*
 * Keeps the modulator's recent output as a list of pixel positions and paints it as a tapering
 * trail behind a dot. A parameter change pushes a new position at the back of the list, refills a
 * countdown and restarts the timer; each tick then shifts the list one place forward until the
 * trail has folded into the dot. The positions depend on the geometry taken from the component's
 * size, so UpdateGeometry has to run before the first parameter read. Painting uses the stored
 * geometry and changes no state.
 */
#include "displays/GalaxyScreen.h"

#include <algorithm>
#include <cmath>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "skin/colours/BColour.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kSource = "src/widgets/GalaxyScreen";
constexpr float kPi = 3.14159265358979f;
} // namespace

GalaxyScreen::GalaxyScreen(const std::string& name, const std::pair<juce::Colour, juce::Colour>& colours,
                           DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids), mBackgroundColour(colours.first),
      mAxisColour(colours.second)
{
    // x, y, cosine and sine are all read on every change.
    if (ids.size() < 4)
        throw CException("Galaxy screen - Wrong number of parameters", kSource, __LINE__);
    mClickOnMouseDown = true;
    setRepaintsOnMouseActivity(false);
}

GalaxyScreen::~GalaxyScreen()
{
    if (isTimerRunning())
        stopTimer();
}

// n must be at least 1, or the clamp's bounds would cross. With n = 10, a value of 0.55 gives 5
// and a value of 1 gives 9 instead of 10.
int GalaxyScreen::ValueToIndex(int n, float v)
{
    return std::clamp(static_cast<int>(static_cast<float>(n) * v), 0, n - 1);
}

float GalaxyScreen::LabelAngle(float c, float s)
{
    // The clamp keeps a cosine that rounding pushed past 1 from turning into NaN. acos covers just
    // half a turn, so the sine's sign picks the half. Positive angles turn clockwise on screen, so
    // c = 0 and s = 1 give three quarters of a turn, which points up.
    const float angle = std::acos(std::clamp(c, -1.0f, 1.0f));
    return s > 0.0f ? 2.0f * kPi - angle : angle;
}

// The plot is a square as tall as the component less a margin, centred across the width. At 300 by
// 200 the margin is 8, the square 184, the slack 116 and the dot 2.
void GalaxyScreen::UpdateGeometry()
{
    mWidth = getWidth();
    mHeight = getHeight();
    const float h = static_cast<float>(mHeight);
    mMargin = 0.04f * h;
    mAreaSize = h - 2.0f * mMargin;
    mAreaSlack = static_cast<float>(mWidth) - mAreaSize;
    mDotSize = 0.01f * h;
}

void GalaxyScreen::UpdateChildrenBounds()
{
    UpdateGeometry();
}

void GalaxyScreen::UpdateAfterChildrenLoading()
{
    // The parameter read below converts values to pixels, so the geometry has to be known first.
    UpdateGeometry();
    OnParameterChanged(0);
}

float GalaxyScreen::ParameterValue(size_t index)
{
    return GetParameterController(mParamIds[index]).GetValue();
}

void GalaxyScreen::UpdateFromParameters()
{
    if (isTimerRunning())
        stopTimer();
    const float x = std::clamp(ParameterValue(0), 0.0f, 1.0f);
    if (x != mPointX)
    {
        // Flipped because the parameter grows upwards while pixel rows grow downwards.
        const float y = std::clamp(1.0f - ParameterValue(1), 0.0f, 1.0f);
        if (y != mPointY)
        {
            mPointX = x;
            mPointY = y;
            mAxisCos = ParameterValue(2);
            mAxisSin = ParameterValue(3);
            // The rotation brings the oldest entry to the back, where it is overwritten, so the
            // length stays constant. At 300 by 200, x = 0.5 gives 58 + 92 = 150 and y = 0.5 gives
            // 92 + 8 = 100, the centre.
            std::rotate(mTrailX.begin(), mTrailX.begin() + 1, mTrailX.end());
            std::rotate(mTrailY.begin(), mTrailY.begin() + 1, mTrailY.end());
            mTrailX.back() = mAreaSlack * 0.5f + x * mAreaSize;
            mTrailY.back() = y * mAreaSize + mMargin;
        }
    }
    // Each change refills the countdown, so the timer keeps running while values move and stops
    // about 3.6 seconds after the last change, at 70 ms a tick.
    mCountdown = mTrailLength;
    startTimer(kTimerMs);
}

void GalaxyScreen::OnParameterChanged(uint32_t /*paramId*/)
{
    UpdateFromParameters();
    repaint();
}

void GalaxyScreen::timerCallback()
{
    // The test reads the count before lowering it, so 50 gives 51 ticks, and the last one still
    // shifts and repaints. After 49 shifts the whole trail already equals the dot.
    if (mCountdown-- == 0)
        stopTimer();
    if (mTrailX.size() >= 2)
    {
        // Every entry moves one place towards the start; the dot stays.
        std::copy(mTrailX.begin() + 1, mTrailX.end(), mTrailX.begin());
        std::copy(mTrailY.begin() + 1, mTrailY.end(), mTrailY.begin());
    }
    repaint();
}

void GalaxyScreen::DrawTransformedText(juce::Graphics& g, const std::string& text, const juce::AffineTransform& transform)
{
    if (text.empty())
        return;
    juce::GlyphArrangement glyphs;
    // The text starts at the origin with its baseline on y = 0, so the transform alone places and
    // turns it.
    glyphs.addLineOfText(g.getCurrentFont(), juce::String(text), 0.0f, 0.0f);
    glyphs.draw(g, transform);
}

void GalaxyScreen::DrawComponent(juce::Graphics& g)
{
    const int w = mWidth;
    const int h = mHeight;
    const int hw = w / 2;
    const int hh = h / 2;
    const float cx = static_cast<float>(w) * 0.5f;
    const float cy = static_cast<float>(h) * 0.5f;
    const float size = mAreaSize;
    const float c = mAxisCos;
    const float s = mAxisSin;
    {
        // The right and lower rectangles are given the full width or height and run past the edge.
        // The clip cuts them off, and the saved state lifts it again before the axes are drawn.
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(getLocalBounds());
        g.setColour(mBackgroundColour);
        g.fillRect(0, 0, hw - 1, hh - 1);
        g.fillRect(hw + 1, 0, w, hh - 1);
        g.fillRect(hw + 1, hh + 1, w, h);
        g.fillRect(0, hh + 1, hw - 1, h);
    }
    g.setColour(mAxisColour);
    const auto axis = [&g](float x1, float y1, float x2, float y2) {
        g.drawLine(std::floor(x1), std::floor(y1), std::floor(x2), std::floor(y2), 2.0f);
    };
    // The first axis points along (c, -s) on screen and the second along (-s, -c), which is
    // perpendicular to it for any rotation.
    axis(cx + 0.5f * size * c, cy - 0.5f * size * s, cx - 0.5f * size * c, cy + 0.5f * size * s);
    axis(cx - 0.5f * size * s, cy - 0.5f * size * c, cx + 0.5f * size * s, cy + 0.5f * size * c);
    g.setFont(GetFont().withHeight(0.07f * size));
    const float theta = LabelAngle(c, s);
    const float inset = static_cast<float>(static_cast<int>(0.2f * size));
    const struct
    {
        const char* text;
        float offset;
        float angle;
    } labels[] = {{"lfo 1 +", 0.5f * size - inset, theta},
                  {"lfo 2 +", 0.5f * size - inset, theta - kPi / 2.0f},
                  {"-", -0.5f * size, theta},
                  {"-", -0.5f * size, theta - kPi / 2.0f}};
    // Each label is shifted along the axis from the origin, turned, then moved to the centre;
    // another order would swing it around the wrong point. With a square of 184, the plus labels
    // start 92 - 36 = 56 pixels from the centre and the minus labels at the far end, -92.
    for (const auto& label : labels)
        DrawTransformedText(g, label.text,
                            juce::AffineTransform::translation(label.offset, -2.0f)
                                .rotated(label.angle)
                                .translated(cx, cy + 2.0f));
    const float dot = mDotSize;
    g.fillEllipse(mTrailX.back() - dot * 0.5f, mTrailY.back() - dot * 0.5f, dot, dot);
    const float steps = static_cast<float>(mTrailLength - 1);
    // Alpha and thickness both fall in step with the index: the segment next to the dot has 48/49
    // of the full alpha and of the dot's size, and the oldest has none.
    for (int i = mTrailLength - 2; i >= 0; --i)
    {
        const size_t k = static_cast<size_t>(i);
        g.setColour(mAxisColour.withAlpha(static_cast<float>(i) / steps));
        g.drawLine(mTrailX[k + 1], mTrailY[k + 1], mTrailX[k], mTrailY[k], static_cast<float>(i) * dot / steps);
    }
}

std::pair<juce::Colour, juce::Colour> GalaxyScreen::ReadGalaxyScreenAttributes(const xml_tools::XmlNode* node,
                                                                               const DeclarativeUI::BuildContext& context)
{
    std::pair<juce::Colour, juce::Colour> colours{juce::Colour(0x00000000u), juce::Colour(0x00000000u)};
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    if (const auto* background = DeclarativeUI::UIBuilderUtils::GetAttribute(kBackgroundColourAttribute, node, style))
        colours.first = BColour::GetColourFromAttribute(background, context);
    if (const auto* axis = DeclarativeUI::UIBuilderUtils::GetAttribute(kAxisColourAttribute, node, style))
        colours.second = BColour::GetColourFromAttribute(axis, context);
    return colours;
}

GalaxyScreen* GalaxyScreen::Create(const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    // An element with a single parameter yields a list of one, which the constructor rejects by
    // its count check.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    auto screen = std::make_unique<GalaxyScreen>(name, ReadGalaxyScreenAttributes(node, context), context.mGenerator, ids);
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(screen.get(), screen.get());
    return screen.release();
}

BRIVANT_UI_REGISTRATION(widgets_galaxy_screen)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        GalaxyScreen::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                               DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return GalaxyScreen::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
