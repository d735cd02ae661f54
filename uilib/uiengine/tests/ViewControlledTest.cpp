/*
 * Exercises how a view is bound to parameters, using a recording view that appends each
 * notification to a string journal. The fixture registers parameters with distinct values, and
 * each test builds a view over some of their ids and drives it directly or through slots published
 * on an owning component. Results are then read back from the parameter values, the journal, the
 * captured "gui" log or the exception text. Owners are declared before their views, so each view
 * is destroyed while its owner still exists.
 */
#include <gtest/gtest.h>

#include "logcapture/LogCapture.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "uiengine/SmartComponent.h"
#include "basictools/CException.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ParameterFixture;
using Brivant::Testing::RecordingView;

namespace
{
// The cast needs the exact stored signature: a slot of another type throws boost::bad_any_cast. A
// failed ASSERT_TRUE leaves only this helper, so the calling test carries on.
void CallSlot(SmartComponent& owner, const char* name)
{
    SignalSlotInfo info;
    ASSERT_TRUE(owner.GetSlot(name, info));
    boost::any_cast<std::function<void()>>(info.value)();
}
void CallSlot(SmartComponent& owner, const char* name, int value)
{
    SignalSlotInfo info;
    ASSERT_TRUE(owner.GetSlot(name, info));
    boost::any_cast<std::function<void(int)>>(info.value)(value);
}
} // namespace

class ViewControlled : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        // Arguments are id, name, starting value, item list and default. Starting values and
        // defaults all differ, so an assertion can tell which parameter a value came from.
        Register(7, "seven", 0.1f, {}, 0.7f);
        Register(9, "nine", 0.2f, {}, 0.9f);
        Register(3, "three", 0.3f);
        Register(4, "four", 0.4f);
    }
    std::vector<std::string> mJournal;
};

TEST_F(ViewControlled, ControllerLookupFollowsTheCurrentRecord)
{
    RecordingView view(&mGenerator, {7, 9}, mJournal, "v");
    EXPECT_TRUE(view.IsParamActive(0));
    EXPECT_FALSE(view.IsParamActive(1));
    EXPECT_EQ(view.GetParameterController(9).GetParamId(), 9u);
    // An id the view does not hold falls back to the first parameter instead of failing.
    EXPECT_EQ(view.GetParameterController(42).GetParamId(), 7u);
    // Once an index is current, its record wins over the requested id: asking for 9 now yields 7.
    view.SetCurrentParamIndex(0);
    EXPECT_EQ(view.GetParameterController(9).GetParamId(), 7u);
}

TEST_F(ViewControlled, SwitchParamCallsAndIndices)
{
    struct Case
    {
        std::vector<int> switches;
        int expectedIndex;
        std::vector<std::string> expectedCalls;
        // Whether either of the two records is active after the switches.
        bool anyActive;
    };
    const Case cases[] = {
        {{1}, 1, {"v:9"}, true},                       // no current index yet: one call
        {{0, 1}, 1, {"v:7", "v:9", "v:9"}, true},      // with a current index: two calls
        {{5}, 2, {"v:none"}, false},                   // clamped one past the end
        {{-3}, 0, {"v:7"}, false},                     // index 0, but nothing active
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> journal;
        SmartComponent owner("owner");
        RecordingView view(&mGenerator, {7, 9}, journal, "v", &owner);
        journal.clear();
        // Created inside the loop so that the message counts below start from zero for each case.
        LogCapture log({"gui"});
        for (int index : c.switches)
            CallSlot(owner, "SwitchParam", index);
        EXPECT_EQ(view.GetCurrentParamIndex(), c.expectedIndex);
        EXPECT_EQ(journal, c.expectedCalls);
        const bool anyActive = view.IsParamActive(0) || view.IsParamActive(1);
        EXPECT_EQ(anyActive, c.anyActive);
        if (c.expectedIndex == 2)
        {
            EXPECT_EQ(log.Count("Cannot find index 2 on the parameter controller list (size:2)"), 1);
            // Index 2 has no record, so the lookup logs the message a second time and falls back
            // to the first parameter.
            EXPECT_EQ(view.GetParameterController(9).GetParamId(), 7u);
            EXPECT_EQ(log.Count("Cannot find index 2 on the parameter controller list (size:2)"), 2);
        }
        if (!c.anyActive)
        {
            // With nothing active the write reaches no parameter, so both keep their registered
            // values.
            view.SetActiveParamsValue(0.99f, true);
            EXPECT_FLOAT_EQ(Value(7), 0.1f);
            EXPECT_FLOAT_EQ(Value(9), 0.2f);
        }
    }
}

TEST_F(ViewControlled, NotifySlotsChooseWhichParametersAreWritten)
{
    SmartComponent owner("owner");
    RecordingView view(&mGenerator, {7, 9}, mJournal, "v", &owner);
    CallSlot(owner, "Parameter_NotifyAll");
    view.SetActiveParamsValue(0.25f, true);
    EXPECT_FLOAT_EQ(Value(7), 0.25f);
    EXPECT_FLOAT_EQ(Value(9), 0.25f);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"v:7", "v:9"}));

    // Narrows the active set to the first parameter: 7 takes 0.5 while 9 keeps the 0.25 written
    // before.
    CallSlot(owner, "Parameter_NotifyFirst");
    view.SetActiveParamsValue(0.5f, false);
    EXPECT_FLOAT_EQ(Value(7), 0.5f);
    EXPECT_FLOAT_EQ(Value(9), 0.25f);

    EXPECT_EQ(view.GetActiveParamNames(), (std::vector<std::string>{"seven"}));
}

TEST_F(ViewControlled, ResetParamUsesTheSelectedDefaultForAll)
{
    SmartComponent owner("owner");
    RecordingView view(&mGenerator, {7, 9}, mJournal, "v", &owner);
    CallSlot(owner, "Parameter_NotifyAll");
    SignalSlotInfo reset;
    ASSERT_TRUE(owner.GetSlot("ResetParam", reset));
    // The default of the selected parameter, 7, goes to all active ones, so 9 also becomes 0.7
    // rather than its own 0.9.
    boost::any_cast<std::function<void(const std::string&)>>(reset.value)("anything");
    EXPECT_FLOAT_EQ(Value(7), 0.7f);
    EXPECT_FLOAT_EQ(Value(9), 0.7f);

    // Passing false gives each active parameter its own default, which returns 9 to 0.9.
    view.ResetActiveParamsToDefault(false);
    EXPECT_FLOAT_EQ(Value(9), 0.9f);
}

TEST_F(ViewControlled, SetParamIdsKeepsTheFirstParameterCurrent)
{
    struct Case
    {
        std::vector<uint32_t> before;
        int expectedIndex;
        bool logsMissingId;
    };
    // The first id of the old list is looked up in the new list {3, 4}: 4 is found at index 1,
    // while 8 is absent, so the index becomes 0 and the miss is logged.
    const Case cases[] = {{{4, 7}, 1, false}, {{8}, 0, true}};
    for (const Case& c : cases)
    {
        std::vector<std::string> journal;
        RecordingView view(&mGenerator, c.before, journal, "v");
        LogCapture log({"gui"});
        view.SetParamIds({3, 4});
        EXPECT_EQ(view.GetCurrentParamIndex(), c.expectedIndex);
        EXPECT_EQ(view.GetNbParams(), 2);
        EXPECT_EQ(log.Contains("Cannot find param id 8 on the parameter controller list (size:2)"), c.logsMissingId);
    }
}

TEST_F(ViewControlled, InitFailures)
{
    // Cuts the text at its last "(", because the exception text ends with a parenthesised suffix.
    // Earlier parentheses, such as "(attached to None)", survive. Exceptions of other types pass
    // through and fail the test.
    const auto message = [&](const std::function<void()>& action) {
        try
        {
            action();
        }
        catch (const Brivant::CException& e)
        {
            const std::string text = e.what();
            return text.substr(0, text.rfind('('));
        }
        return std::string("no exception");
    };
    SmartComponent owner("knob");
    EXPECT_EQ(message([&] { RecordingView(nullptr, {1}, mJournal, "v", &owner); }),
              "Init failed, ParameterController Generator is null for component knob");
    EXPECT_EQ(message([&] { RecordingView(&mGenerator, {}, mJournal, "v", &owner); }),
              "Init failed, no param id defined for componentknob");
    // Without an owner there is no name to append, so the message ends at "component".
    EXPECT_EQ(message([&] { RecordingView(&mGenerator, {}, mJournal, "v"); }),
              "Init failed, no param id defined for component");

    // Parameter 7 was registered without items, so it is not discrete; the missing owner shows as
    // "None".
    RecordingView view(&mGenerator, {7}, mJournal, "v");
    EXPECT_EQ(message([&] { view.CheckParameterIsDiscrete(7); }),
              "IViewControlled - The parameter seven(attached to None) should be discrete but isn't, maybe you forgot to "
              "assign an item list for this parameter.");
    // Two items make the parameter discrete with a count of 2, so a check for 2 passes and one for
    // 3 throws.
    Register(5, "mode", 0.0f, {"a", "b"});
    RecordingView discrete(&mGenerator, {5}, mJournal, "d", &owner);
    EXPECT_NO_THROW(discrete.CheckDiscreteValuesCount(5, 2));
    EXPECT_EQ(message([&] { discrete.CheckDiscreteValuesCount(5, 3); }),
              "IViewControlled - The parameter mode(attached to knob) have 2 discrete values but this not match to the "
              "component nb values (3)");
}

TEST_F(ViewControlled, WithoutOwnerNothingIsPublished)
{
    SmartComponent owner("owner");
    {
        // The inner scope ends this view before the ownerless one is built.
        RecordingView bound(&mGenerator, {7}, mJournal, "v", &owner);
        SignalSlotInfo info;
        EXPECT_TRUE(owner.GetSignal("ParameterValueChanged", info));
        EXPECT_EQ(info.type, kSignalDouble);
        EXPECT_TRUE(owner.GetSignal("ParameterValueChangedWithParamId", info));
        EXPECT_EQ(info.type, kSignalIntFloat);
        EXPECT_TRUE(owner.GetSlot("Parameter_NotifyIdx", info));
        EXPECT_EQ(info.type, kSignalIntInt);
    }
    SmartComponent bare("bare");
    RecordingView unowned(&mGenerator, {7}, mJournal, "v");
    SignalSlotInfo info;
    EXPECT_FALSE(bare.GetSlot("SwitchParam", info));
    // The view still works without an owner: the starting value 0.1 is formatted with six
    // decimals.
    EXPECT_EQ(unowned.GetParamValueString(7), "0.100000");
}

TEST_F(ViewControlled, ExtraControllerSubscribesWithoutARecord)
{
    RecordingView view(&mGenerator, {7}, mJournal, "v");
    view.CreateParameterController(9);
    // Changes the parameter through the shared descriptors, not the view, so the journal entry
    // proves the subscription.
    BasicParametersDescriptors::getInstance()->SetParameterValue(9, 0.3f, true);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"v:9"}));
    // The extra controller adds no record, so looking up 9 still falls back to 7.
    EXPECT_EQ(view.GetParameterController(9).GetParamId(), 7u);
}
