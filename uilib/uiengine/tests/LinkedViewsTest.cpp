/*
 * Checks how a ViewLinked ties several parameters together, by writing one value and reading back
 * the others. The fixture registers three parameters at 0.2, 0.5 and 0.8; a test then builds a
 * link over their ids, changes its state through named slots, and writes through the Descriptors
 * singleton with notification on. That notification drives the link, so the link has to exist
 * before the write.
 */
#include <gtest/gtest.h>

#include "logcapture/LogCapture.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "uiengine/ViewLinked.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ParameterFixture;
using Brivant::Testing::RecordingView;

class LinkedViews : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        Register(1, "one", 0.2f);
        Register(2, "two", 0.5f);
        Register(3, "three", 0.8f);
    }
    static void Write(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    static std::vector<float> Values() { return {Value(1), Value(2), Value(3)}; }
    // Looks the slot up by name and calls it directly, without a signal. The list needs at least
    // one argument: two select the two-int signature, other lengths the one-int signature.
    // boost::any_cast needs the exact std::function type that was registered, otherwise it throws.
    // A failed ASSERT leaves this helper, not the calling test.
    static void CallSlot(ViewLinked& link, const char* slot, std::vector<int> arguments)
    {
        SignalSlotInfo info;
        ASSERT_TRUE(link.GetSlot(slot, info));
        if (arguments.size() == 2)
            boost::any_cast<std::function<void(int, int)>>(info.value)(arguments[0], arguments[1]);
        else
            boost::any_cast<std::function<void(int)>>(info.value)(arguments[0]);
    }
};

TEST_F(LinkedViews, FollowTheirModes)
{
    struct Case
    {
        const char* what;
        ViewLinked::SynchronousMode mode;
        std::vector<std::pair<const char*, std::vector<int>>> slots;
        uint32_t written;
        float value;
        std::vector<float> expected;
    };
    // Rows start from 0.2, 0.5, 0.8. In notified mode the active views copy the written value. In
    // increasing mode the order is kept instead: writing 0.9 to the second lifts the third from
    // 0.8 to 0.9 and leaves 0.2 alone, while writing 0.1 pulls the first down to 0.1 and leaves
    // 0.8 alone.
    const Case cases[] = {
        {"notified", ViewLinked::notified, {}, 2, 0.7f, {0.7f, 0.7f, 0.7f}},
        {"notified, third inactive", ViewLinked::notified, {{"Parameter_NotifyIdx", {2, 0}}}, 2, 0.7f, {0.7f, 0.7f, 0.8f}},
        {"notified, inactive source", ViewLinked::notified, {{"Parameter_NotifyIdx", {2, 0}}}, 3, 0.1f, {0.2f, 0.5f, 0.1f}},
        {"increasing, raise", ViewLinked::increasing, {}, 2, 0.9f, {0.2f, 0.9f, 0.9f}},
        {"increasing, lower", ViewLinked::increasing, {}, 2, 0.1f, {0.1f, 0.1f, 0.8f}},
        {"increasing ignores activity", ViewLinked::increasing, {{"Parameter_NotifyIdx", {0, 0}}}, 2, 0.1f, {0.1f, 0.1f, 0.8f}},
        {"link off", ViewLinked::notified, {{"ToggleLinkedViewActive", {0}}}, 1, 0.3f, {0.3f, 0.5f, 0.8f}},
    };
    for (const Case& c : cases)
    {
        // Restores the starting values, since the previous row changed them. The first pass runs
        // on top of the SetUp that gtest has already done, so SetUp has to tolerate being
        // repeated.
        SetUp();
        // The position in this list is the index the Parameter_NotifyIdx slot takes, so {2, 0}
        // switches off id 3.
        ViewLinked link("link", nullptr, &mGenerator, {1, 2, 3}, c.mode);
        for (const auto& slot : c.slots)
            CallSlot(link, slot.first, slot.second);
        Write(c.written, c.value);
        const std::vector<float> values = Values();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(values[i], c.expected[i]) << c.what << " #" << i;
        TearDown();
    }
}

TEST_F(LinkedViews, EachWriteNotifiesTheOtherViewsOnce)
{
    std::vector<std::string> journal;
    ViewLinked link("link", nullptr, &mGenerator, {1, 2, 3}, ViewLinked::notified);
    RecordingView viewOne(&mGenerator, {1}, journal, "v1");
    RecordingView viewThree(&mGenerator, {3}, journal, "v3");
    Write(2, 0.7f);
    // Exactly one entry is expected, so the values the link writes to the other parameters must
    // not echo back as further notifications.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "v1:1"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "v3:3"), 1);
}

TEST_F(LinkedViews, SwitchingTheLinkOnResynchronises)
{
    ViewLinked link("link", nullptr, &mGenerator, {1, 2, 3}, ViewLinked::notified);
    CallSlot(link, "ToggleLinkedViewActive", {0});
    Write(1, 0.3f);
    // While the link was off only the first value moved, to 0.3. Switching on pulls the other two
    // to it without a new write.
    CallSlot(link, "ToggleLinkedViewActive", {1});
    EXPECT_EQ(Values(), (std::vector<float>{0.3f, 0.3f, 0.3f}));
    Write(1, 0.25f);
    CallSlot(link, "ToggleLinkedViewActive", {1}); // already on: no resynchronisation needed, values follow anyway
    EXPECT_EQ(Values(), (std::vector<float>{0.25f, 0.25f, 0.25f}));
}

TEST_F(LinkedViews, NothingPropagatesWhileThePresetStoreIsBusy)
{
    ViewLinked link("link", nullptr, &mGenerator, {1, 2, 3}, ViewLinked::notified);
    // Replaces the busy query with one that answers true. The write to parameter 1 still lands;
    // just the copying to 2 and 3 is held back.
    link.mIsPresetManagerBusy = [] { return true; };
    Write(1, 0.9f);
    EXPECT_EQ(Values(), (std::vector<float>{0.9f, 0.5f, 0.8f}));
}

TEST_F(LinkedViews, AnUnlinkedIdLogsAndPropagatesNothing)
{
    ViewLinked link("link", nullptr, &mGenerator, {1, 2}, ViewLinked::notified);
    LogCapture log({"gui"});
    // Id 3 is registered but not part of this link, so the callback is invoked directly to reach
    // the failed lookup, which logs index -1.
    link.OnParameterChanged(3);
    EXPECT_TRUE(log.Contains("Cannot find param id 3 on the parameter controller list (size:2)"));
    EXPECT_TRUE(log.Contains("Update view for param 3, (idx:-1) on component link"));
}
