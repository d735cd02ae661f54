/*
 * Checks a dispatcher through which one master parameter drives a set of linked parameters. The
 * parameters are bound by a name prefix and a count, and a status slot then makes one of them the
 * master or links it, by its index. When the master's change reaches the dispatcher's slot, a
 * relative link moves the linked parameters by the same amount and an absolute link copies the
 * value. Depending on the update mode, the results are written to the parameters or only emitted
 * as a signal. The master's starting value is taken when it becomes master, so tests set values
 * before sending that status.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "actions/LinkedComponentParamDispatcher.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ParameterFixture;
using Brivant::Testing::RecordingView;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

namespace
{
/** Parameters P1..P4 (ids 11..14) and a resolver by name; unknown names resolve to no parameter. */
class LinkedDispatcherTest : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        for (uint32_t i = 1; i <= 4; ++i)
        {
            Register(10 + i, "P" + std::to_string(i), 0.5f);
            mNames["P" + std::to_string(i)] = 10 + i;
        }
        mContext.mGenerator = &mGenerator;
        // Each lookup is recorded as "component/name" before it is answered, so a test can see
        // which names were asked for and in what order.
        mContext.mParameterResolver = [this](const std::string& component, const std::string& name, bool&) {
            mResolved.push_back(component + "/" + name);
            const auto it = mNames.find(name);
            return it != mNames.end() ? it->second : kNoParameter;
        };
    }

    // The title matters here: the dispatcher's slot "lcpdParamChanged" and signal
    // "lcpd_updateparam" both begin with it.
    std::unique_ptr<LinkedComponentParamDispatcher> Make(const std::string& attributes)
    {
        XmlFragment fragment("<linkedcompparamdispatcher title=\"lcpd\" " + attributes + "/>");
        return std::unique_ptr<LinkedComponentParamDispatcher>(
            LinkedComponentParamDispatcher::Create(fragment.Root(), "lcpd", mContext));
    }

    // The index counts from 0 over the bound parameters, so index 0 is P1 with id 11. Status 3
    // makes a parameter the master, 1 links it and 0 unlinks it.
    static void Status(LinkedComponentParamDispatcher& d, int index, int status)
    {
        SignalSlotInfo info;
        ASSERT_TRUE(d.GetSlot("LinkedComponentParamDispatcherStatus", info));
        boost::any_cast<std::function<void(int, int)>>(info.value)(index, status);
    }

    /** Writes the master's value and tells the dispatcher, as the description's connection does. */
    static void MoveMaster(LinkedComponentParamDispatcher& d, uint32_t id, float value)
    {
        // The value is stored before the slot is called, in the order a real change would take.
        Descriptors::getInstance()->SetParameterValue(id, value, true);
        SignalSlotInfo info;
        ASSERT_TRUE(d.GetSlot("lcpdParamChanged", info));
        boost::any_cast<std::function<void(int, float)>>(info.value)(static_cast<int>(id), value);
    }

    // Sets a starting value without calling the dispatcher's slot.
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, false); }

    std::map<std::string, uint32_t> mNames;
    std::vector<std::string> mResolved;
    BuildContext mContext;
};
} // namespace

TEST_F(LinkedDispatcherTest, ReadsItsAttributesAndBindsTheNumberedGroup)
{
    auto d = Make(R"(param_prefix="P" params_count="3")");
    // The names are numbered from 1 while the indexes below count from 0, so index 2 is P3 with id
    // 13. The part before the slash is empty because no component is named.
    EXPECT_EQ(mResolved, (std::vector<std::string>{"/P1", "/P2", "/P3"}));
    ASSERT_EQ(d->GetNbParams(), 3);
    EXPECT_EQ(d->GetParamIdFromIndex(0), 11u);
    EXPECT_EQ(d->GetParamIdFromIndex(2), 13u);
    EXPECT_EQ(d->GetUpdateMode(), LinkedComponentParamDispatcher::kUpdateParameters);
    EXPECT_FALSE(d->IsAbsoluteLink());

    struct Case
    {
        const char* attributes;
        LinkedComponentParamDispatcher::UpdateMode mode;
        bool absolute;
    };
    // Both attributes are compared exactly: "Signal" is not "signal", and neither "true" nor "2"
    // switches the absolute link on. An unknown value falls back to the default instead of being
    // refused.
    const Case cases[] = {
        {R"(update-mode="signal" absolute_link="1")", LinkedComponentParamDispatcher::kUpdateSignal, true},
        {R"(update-mode="Signal" absolute_link="true")", LinkedComponentParamDispatcher::kUpdateParameters, false},
        {R"(update-mode="" absolute_link="2")", LinkedComponentParamDispatcher::kUpdateParameters, false},
    };
    for (const Case& c : cases)
    {
        auto variant = Make(std::string(R"(param_prefix="P" params_count="1" )") + c.attributes);
        EXPECT_EQ(variant->GetUpdateMode(), c.mode) << c.attributes;
        EXPECT_EQ(variant->IsAbsoluteLink(), c.absolute) << c.attributes;
    }

    EXPECT_EQ(ThrownMessage([&] { Make(R"(params_count="3")"); }), "[LINKED COMPONENT PARAM DISPATCHER] Missing attribute param_prefix");
    // With both attributes missing, the prefix is the one reported.
    EXPECT_EQ(ThrownMessage([&] { Make(""); }), "[LINKED COMPONENT PARAM DISPATCHER] Missing attribute param_prefix");
    EXPECT_EQ(ThrownMessage([&] { Make(R"(param_prefix="P")"); }), "[LINKED COMPONENT PARAM DISPATCHER] Missing attribute params_count");
    // Zero, a negative number and a word all leave no parameter to bind, and end in the same
    // error.
    for (const char* count : {"0", "-2", "many"})
        EXPECT_EQ(ThrownMessage([&] { Make(std::string(R"(param_prefix="P" params_count=")") + count + "\""); }),
                  "Init failed, no param id defined for component")
            << count;
}

TEST_F(LinkedDispatcherTest, ARelativeLinkMovesByTheMastersChangeAndLosesItsSpreadAtTheBounds)
{
    auto d = Make(R"(param_prefix="P" params_count="3")");
    Set(11, 0.5f);
    Set(12, 0.2f);
    Set(13, 0.9f);
    // Becoming master records the current 0.5, from which the first change is measured.
    Status(*d, 0, 3);
    Status(*d, 1, 1);
    Status(*d, 2, 1);
    EXPECT_FLOAT_EQ(d->GetLastMasterValue(), 0.5f);

    // The master moves by +0.2: P2 goes from 0.2 to 0.4, while P3 would reach 1.1 and is held at
    // 1.0.
    MoveMaster(*d, 11, 0.7f);
    EXPECT_FLOAT_EQ(Value(12), 0.4f);
    EXPECT_FLOAT_EQ(Value(13), 1.0f);
    // The way back is -0.2, taken from the values now held. P2 returns to 0.2, but P3 ends at 0.8
    // instead of its original 0.9, because the part cut off at the bound is not remembered.
    MoveMaster(*d, 11, 0.5f);
    EXPECT_FLOAT_EQ(Value(12), 0.2f);
    EXPECT_FLOAT_EQ(Value(13), 0.8f);
}

TEST_F(LinkedDispatcherTest, AnAbsoluteLinkCopiesTheValueAndSignalModeOnlyEmits)
{
    auto absolute = Make(R"(param_prefix="P" params_count="4" absolute_link="1")");
    std::vector<std::string> journal;
    // Watches the three linked parameters and adds "w:" and the id to the journal for each change
    // it hears of.
    RecordingView watcher(&mGenerator, {12, 13, 14}, journal, "w");
    Set(13, 0.8f);
    Status(*absolute, 0, 3);
    Status(*absolute, 1, 1);
    Status(*absolute, 2, 1);
    Status(*absolute, 3, 1);
    Set(14, 0.8f);
    // Drops what the preparations above may have recorded, so that the journal shows only what the
    // master's move causes.
    journal.clear();
    MoveMaster(*absolute, 11, 0.8f);
    EXPECT_FLOAT_EQ(Value(12), 0.8f);
    EXPECT_EQ(journal, (std::vector<std::string>{"w:12"})); // 13 and 14 already held the value

    auto signalling = Make(R"(param_prefix="P" params_count="4" update-mode="signal")");
    std::vector<std::pair<int, float>> emitted;
    struct Probe : Slots
    {
    } probe;
    // The lambda fills a local vector by reference, so the vector has to outlive every emission.
    probe.RegisterSlot("S", kSignalIntFloat,
                       std::function<void(int, float)>([&](int id, float v) { emitted.emplace_back(id, v); }));
    ASSERT_TRUE(SignalConnector(signalling.get(), &probe).Connect("lcpd_updateparam", "S"));
    // The absolute link left these parameters at 0.8; the relative sums below need known starting
    // points.
    Set(11, 0.5f);
    Set(12, 0.1f);
    Set(13, 0.2f);
    Set(14, 0.3f);
    Status(*signalling, 0, 3);
    Status(*signalling, 3, 1); // inserted first, still served in ascending id order
    Status(*signalling, 1, 1);
    // The change is +0.1, so 12 is emitted as 0.1 + 0.1 and 14 as 0.3 + 0.1. Parameter 13 was not
    // linked to this dispatcher and is missing from the signals.
    MoveMaster(*signalling, 11, 0.6f);
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].first, 12);
    EXPECT_FLOAT_EQ(emitted[0].second, 0.2f);
    EXPECT_EQ(emitted[1].first, 14);
    EXPECT_FLOAT_EQ(emitted[1].second, 0.4f);
    EXPECT_FLOAT_EQ(Value(12), 0.1f); // nothing written
    EXPECT_FLOAT_EQ(Value(14), 0.3f);
}

TEST_F(LinkedDispatcherTest, StatusCodesAndChangesThatDoNothing)
{
    auto d = Make(R"(param_prefix="P" params_count="4")");
    Set(12, 0.3f);
    // A parameter may be linked before there is a master; the link is kept and is still in the set
    // checked further down.
    Status(*d, 1, 1);
    MoveMaster(*d, 11, 0.9f); // no master yet
    EXPECT_FLOAT_EQ(Value(12), 0.3f);
    EXPECT_FALSE(d->HasMaster());

    Status(*d, 0, 3);
    Status(*d, 2, 1);
    // Codes 2 and 4 leave index 3 unlinked, so parameter 14 does not appear in the set.
    Status(*d, 3, 2);
    Status(*d, 3, 4);
    Status(*d, 3, 0); // not linked: nothing changes
    EXPECT_EQ(d->GetLinkedParamIds(), (std::set<uint32_t>{12, 13}));
    {
        LogCapture log({"gui"});
        // Four parameters allow the indexes 0 to 3. A larger one is logged and ignored, not
        // thrown.
        Status(*d, 7, 1);
        EXPECT_TRUE(log.Has("Cannot find index 7 on the parameter controller list (size:4)"));
    }
    EXPECT_EQ(d->GetLinkedParamIds(), (std::set<uint32_t>{12, 13}));

    // Parameter 12 is linked but is not the master, so its change is not passed on to 13.
    MoveMaster(*d, 12, 0.1f); // not the master
    EXPECT_FLOAT_EQ(Value(13), 0.5f);

    // A second master leaves the first one out of the linked set and is itself unlinked.
    Status(*d, 1, 3);
    EXPECT_EQ(d->GetMasterParamId(), 12u);
    EXPECT_EQ(d->GetLinkedParamIds(), (std::set<uint32_t>{13}));

    Status(*d, 2, 0);
    // The last value is kept up to date even with nothing to drive, so a parameter linked later
    // would not receive the change made in the meantime.
    MoveMaster(*d, 12, 0.3f); // empty set: only the last value moves
    EXPECT_FLOAT_EQ(d->GetLastMasterValue(), 0.3f);
    EXPECT_FLOAT_EQ(Value(13), 0.5f);
}
