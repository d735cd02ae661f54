/*
 * Tests an envelope editor that shows parameters, each given a role by its title, as draggable
 * points on a curve. Points 0 to 4 run from left to right: 0 is the start, 1 takes the delay and
 * initial peak, 2 the attack and peak, 3 the decay and sustain, and 4 the release. Parameter
 * changes move the points, and drags set the parameters, which move the points in turn. The
 * status, set directly or through the slot, decides whether the points take the mouse and whether
 * there is a phase dot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "editors/ADSREnvelope.h"

namespace
{
using Brivant::JuceBrivantLib::ADSREnvelope;
using Brivant::Testing::ThrownMessage;

class ADSREnvelopes : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        const char* names[] = {"A", "P", "D", "S", "R", "DL", "IP", "PH", "POS"};
        // Parameter 207 gets six named items, so its value stands for an item from 0 to 5; the
        // others get an empty list.
        for (uint32_t i = 0; i < 9; ++i)
            Register(200 + i, names[i], 0.0f, i == 7 ? std::vector<std::string>{"0", "1", "2", "3", "4", "5"}
                                                     : std::vector<std::string>{});
    }

    /** A 400 x 200 envelope with the given roles (titles for parameters 200, 201, ...). */
    std::unique_ptr<ADSREnvelope> Make(const std::vector<std::string>& titles)
    {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < titles.size(); ++i)
            ids.push_back(200 + i);
        auto envelope = std::make_unique<ADSREnvelope>("adsr", &mGenerator, ids, titles);
        envelope->setSize(400, 200);
        envelope->UpdateAfterChildrenLoading();
        return envelope;
    }
    static std::vector<std::string> AllRoles()
    {
        // The order follows the parameters registered in SetUp, since Make gives title i the id
        // 200 + i: attack is 200 and initial_peak is 206.
        return {"attack", "peak", "decay", "sustain", "release", "delay", "initial_peak", "feedback_current_phase",
                "feedback_phase_position"};
    }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    static void Status(ADSREnvelope& envelope, int first, int second)
    {
        Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo info;
        ASSERT_TRUE(envelope.GetSlot(ADSREnvelope::kStatusSlot, info));
        // The cast needs the exact type stored by the envelope and throws for any other signature.
        boost::any_cast<std::function<void(int, int)>>(info.value)(first, second);
    }
};

TEST(ADSREnvelopeRoles, TitlesGiveRolesBySubstring)
{
    // initial_peak also contains peak, so the longer name has to win over the shorter one. The
    // match is case-sensitive, which leaves Attack without a role.
    const struct
    {
        const char* title;
        int role;
    } cases[] = {{"attack", ADSREnvelope::kAttack},
                 {"env1_attack_time", ADSREnvelope::kAttack},
                 {"peak", ADSREnvelope::kPeak},
                 {"initial_peak", ADSREnvelope::kInitialPeak},
                 {"my initial_peak level", ADSREnvelope::kInitialPeak},
                 {"feedback_phase_position", ADSREnvelope::kFeedbackPhasePosition},
                 {"Attack", -1},
                 {"gain", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ADSREnvelope::RoleOfTitle(c.title), c.role) << c.title;
}

TEST_F(ADSREnvelopes, MandatoryRolesAreRequired)
{
    // Only release is missing, yet the message lists all five roles.
    EXPECT_EQ(ThrownMessage([&] { Make({"attack", "peak", "decay", "sustain"}); }),
              "ADSR Envelope : unable to find mandatory parameter(s) : attack, peak, decay, sustain, release");
    // A title beyond the ids binds nothing.
    EXPECT_NE(ThrownMessage([&] {
                  ADSREnvelope("adsr", &mGenerator, {200, 201, 202, 203},
                               {"attack", "peak", "decay", "sustain", "release"});
              }),
              "");
}

TEST_F(ADSREnvelopes, TimesAreQuartersOfTheWidthAndLevelsHeights)
{
    auto envelope = Make(AllRoles());
    for (uint32_t id : {200u, 202u, 204u, 205u})
        Set(id, 1.0f);
    // A time of 1 is a quarter of 400, 100 pixels, counted from the point before it: delay,
    // attack, decay and release at 1 give 100, 200, 300 and 400.
    EXPECT_EQ(envelope->GetPoint(1)->GetCentreX(), 100);
    EXPECT_EQ(envelope->GetPoint(2)->GetCentreX(), 200);
    EXPECT_EQ(envelope->GetPoint(3)->GetCentreX(), 300);
    EXPECT_EQ(envelope->GetPoint(4)->GetCentreX(), 400);

    Set(201, 1.0f); // peak: the point's top edge touches the top
    EXPECT_EQ(envelope->GetPoint(2)->getY(), 0);
    Set(203, 0.0f); // sustain 0: on the bottom edge
    EXPECT_EQ(envelope->GetPoint(3)->GetCentreY(), 200);
    Set(206, 0.5f);
    // At level 0 a point is centred on the bottom edge and at level 1 its top touches the top
    // edge, so the centre travels 200 - 32 = 168 pixels. Level 0.5 is 84 above the bottom.
    EXPECT_EQ(envelope->GetPoint(1)->GetCentreY(), 200 - 84);

    // Moving a point moves the points right of it by the same amount.
    Set(202, 0.5f);
    EXPECT_EQ(envelope->GetPoint(3)->GetCentreX(), 250);
    EXPECT_EQ(envelope->GetPoint(4)->GetCentreX(), 350);
    EXPECT_EQ(envelope->GetPoint(2)->GetCentreX(), 200);
}

TEST_F(ADSREnvelopes, WithoutDelayTheEnvelopeStartsAtTheHiddenFirstPoint)
{
    auto envelope = Make({"attack", "peak", "decay", "sustain", "release"});
    EXPECT_FALSE(envelope->GetPoint(1)->isVisible());
    EXPECT_FALSE(envelope->GetPoint(0)->isVisible());
    EXPECT_TRUE(envelope->GetPoint(2)->isVisible());
    EXPECT_EQ(envelope->GetPoint(1)->GetCentre(), juce::Point<int>(19, 200));
    Set(200, 0.5f);
    // Attack is measured from the hidden point 1 at x 19, and half of a 100 pixel quarter is 50.
    EXPECT_EQ(envelope->GetPoint(2)->GetCentreX(), 19 + 50);
    EXPECT_EQ(envelope->GetPoint(2)->getWidth(), 64);
    EXPECT_TRUE(Make(AllRoles())->GetPoint(1)->isVisible());
}

TEST_F(ADSREnvelopes, StatusMessagesAddressEnvelopesByIndex)
{
    auto envelope = Make(AllRoles());
    envelope->SetIndex(1);
    // The first number counts from 0 while the index counts from 1, so envelope 1 answers to 0.
    Status(*envelope, 1, 3);
    EXPECT_EQ(envelope->GetStatus(), 0);
    Status(*envelope, 0, 3);
    EXPECT_EQ(envelope->GetStatus(), 3);
    EXPECT_FALSE(envelope->GetPoint(2)->IsShowOnHoverOnly());

    auto unindexed = Make(AllRoles());
    // The same offset applies to an envelope whose index was never set: -2 reaches it and -1 does
    // not.
    Status(*unindexed, -1, 2);
    EXPECT_EQ(unindexed->GetStatus(), 0);
    Status(*unindexed, -2, 2);
    EXPECT_EQ(unindexed->GetStatus(), 2);
    EXPECT_TRUE(unindexed->GetPoint(2)->IsShowOnHoverOnly());
}

TEST_F(ADSREnvelopes, OnlyTheActiveStatusTakesTheMouseOverItsPoints)
{
    auto envelope = Make(AllRoles());
    Set(200, 0.5f);
    const juce::Point<int> p2 = envelope->GetPoint(2)->GetCentre();
    EXPECT_FALSE(envelope->hitTest(p2.x, p2.y));
    envelope->SetStatus(3);
    EXPECT_TRUE(envelope->hitTest(p2.x, p2.y));
    // All levels are 0, so the points lie along the bottom and none is near this corner.
    EXPECT_FALSE(envelope->hitTest(390, 10));
    envelope->SetStatus(7); // stored, but drawn and hit like status 0
    EXPECT_EQ(envelope->GetStatus(), 7);
    EXPECT_FALSE(envelope->hitTest(p2.x, p2.y));
}

TEST_F(ADSREnvelopes, DraggingAPointSetsItsTimeAndLevel)
{
    auto envelope = Make(AllRoles());
    envelope->SetStatus(3);
    std::vector<std::pair<int, float>> emitted;
    envelope->mValueChangedWithParamId.connect([&emitted](int id, float value) { emitted.emplace_back(id, value); });

    // To the top-left corner: peak 1, attack at its lowest.
    envelope->PointDragged(envelope->GetPoint(2), 2, {0, 0});
    EXPECT_FLOAT_EQ(Value(200), 0.0f);
    // The position lies above the level range, 200 / 168, and is clamped to 1. The attack was 0
    // already and is still reported, time before level.
    EXPECT_FLOAT_EQ(Value(201), 1.0f);
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0], std::make_pair(200, 0.0f));
    EXPECT_EQ(emitted[1], std::make_pair(201, 1.0f));

    // Half a quarter right of point 2, at half of the level span.
    emitted.clear();
    const int x2 = envelope->GetPoint(2)->GetCentreX();
    // The position is the wanted centre: 50 of 100 pixels give a decay of 0.5, and 84 of 168 give
    // a sustain of 0.5.
    envelope->PointDragged(envelope->GetPoint(3), 3, {x2 + 50, 200 - 84});
    EXPECT_FLOAT_EQ(Value(202), 0.5f);
    EXPECT_FLOAT_EQ(Value(203), 0.5f);
    EXPECT_EQ(envelope->GetPoint(3)->GetCentreX(), x2 + 50) << "moved back by the parameter layer";

    envelope->PointDragged(envelope->GetPoint(1), 1, {envelope->GetPoint(0)->GetCentreX() + 40, 200});
    EXPECT_FLOAT_EQ(Value(205), 0.4f); // delay, measured from point 0
    EXPECT_FLOAT_EQ(Value(206), 0.0f);
    envelope->PointDragged(envelope->GetPoint(0), 0, {100, 100}); // nothing
    // Two come from point 3 and two from point 1; dragging point 0 sends nothing.
    EXPECT_EQ(emitted.size(), 4u);
}

TEST_F(ADSREnvelopes, ThePhaseDotRunsAlongTheCurrentSegment)
{
    auto envelope = Make(AllRoles());
    Set(200, 0.5f);
    Set(202, 0.5f);
    Set(203, 0.5f);
    Set(204, 0.5f);
    // Adding 0.5 aims at the middle of the item's band of 1/6, so rounding cannot tip the value
    // into a neighbouring item.
    Set(207, 4.5f / 6.0f); // item 4: stays on point 3
    Set(208, 0.7f);
    EXPECT_FALSE(envelope->GetPhaseDotCentre().has_value()) << "only in the active status";
    envelope->SetStatus(3);
    ASSERT_TRUE(envelope->GetPhaseDotCentre().has_value());
    EXPECT_EQ(*envelope->GetPhaseDotCentre(), envelope->GetPoint(3)->GetCentre());

    Set(207, 5.5f / 6.0f); // item 5: from point 3 to point 4
    const juce::Point<int> from = envelope->GetPoint(3)->GetCentre();
    const juce::Point<int> to = envelope->GetPoint(4)->GetCentre();
    // Point 3 is at x 100 and point 4 at 150, so 0.7 of the way is 135. The position was set
    // before and had no effect on item 4.
    EXPECT_EQ(envelope->GetPhaseDotCentre()->x, from.x + static_cast<int>((to.x - from.x) * 0.7f));
    Set(207, 0.0f);
    EXPECT_FALSE(envelope->GetPhaseDotCentre().has_value());
}

TEST_F(ADSREnvelopes, TheTagReadsItsIndex)
{
    std::string params;
    const char* names[] = {"A", "P", "D", "S", "R"};
    const char* titles[] = {"attack", "peak", "decay", "sustain", "release"};
    // param picks the parameter by its registered name and title gives its role, which is how the
    // release ends up on 204.
    for (int i = 0; i < 5; ++i)
        params += std::string("<multiple_params param=\"") + names[i] + "\" title=\"" + titles[i] + "\"/>";
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="400" h="200">
        <adsrenvelope title="env" x="0" y="0" w="400" h="200" index="1+1">)" + params +
                      "</adsrenvelope></components></rootnode>"));
    auto* envelope = dynamic_cast<ADSREnvelope*>(Find("env"));
    ASSERT_NE(envelope, nullptr);
    // The attribute is evaluated as an expression, so 1+1 gives 2.
    EXPECT_EQ(envelope->GetIndex(), 2);
    EXPECT_EQ(envelope->GetRoleParamId(ADSREnvelope::kRelease), 204u);
}
} // namespace
