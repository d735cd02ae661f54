/*
 * Tests scope timing through a hand-driven clock and a log listener that collects the lines, then
 * the registration and delivery of events. The log engine and the timing clock are shared by the
 * whole process, so each test puts back what it changed.
 */
#include <gtest/gtest.h>

#include "foundation/EventSource.h"
#include "foundation/LogEngine.h"
#include "foundation/Timing.h"

namespace
{
// Counts microseconds: an advance of 35600 is reported as 35 ms, the fraction dropped, and one of
// 250 stays in micros.
int64_t gFakeNow = 0;
int64_t FakeClock()
{
    return gFakeNow;
}

class Capture : public CLog::Output
{
public:
    void Write(const std::string& text) override { mText += text; }
    std::string mText;
};

struct Event
{
    int value;
};

class Listener : public Brivant::IEventListener<Event>
{
public:
    void notify(const Event& event) override { mReceived.push_back(event.value); }
    std::vector<int> mReceived;
};
} // namespace

TEST(ScopeTiming, LogsNameDurationAndUnitAtNotice)
{
    CLog* log = CSingleton<CLog>::getInstance();
    // Timing lines are logged at notice, which the default threshold of warning would drop.
    log->SetCategoryLevel("timing", kLogNotice);
    Capture capture;
    log->SetOutput(&capture);
    Brivant::CTiming::SetClockForTesting(&FakeClock);
    gFakeNow = 1000000;
    {
        Brivant::CTiming timing("Complete Scan", true);
        gFakeNow += 35600;
        EXPECT_EQ(timing.GetDuration(), 35);
        EXPECT_EQ(timing.GetUnit(), "ms");
    }
    {
        Brivant::CTiming timing("Micro", false);
        gFakeNow += 250;
        EXPECT_EQ(timing.GetUnit(), "micros");
    }
    Brivant::CTiming::SetClockForTesting(nullptr);
    // The engine keeps only a pointer to the listener, so it must be detached before the local
    // capture is destroyed.
    log->SetOutput(nullptr);
    // Warning is also what an unknown category gets, so DroppedAtTheDefaultThreshold holds
    // whichever test runs first.
    log->SetCategoryLevel("timing", kLogWarning);
    EXPECT_NE(capture.mText.find("| timing          | notice | Complete Scan : 35 ms\n"), std::string::npos) << capture.mText;
    EXPECT_NE(capture.mText.find("| Micro : 250 micros\n"), std::string::npos) << capture.mText;
}

TEST(ScopeTiming, DroppedAtTheDefaultThreshold)
{
    Capture capture;
    CSingleton<CLog>::getInstance()->SetOutput(&capture);
    {
        Brivant::CTiming timing("Quiet", true);
    }
    CSingleton<CLog>::getInstance()->SetOutput(nullptr);
    EXPECT_TRUE(capture.mText.empty());
}

TEST(Events, ListenersRegisterOnceAndAreNotifiedSynchronously)
{
    Brivant::EventSource<Event> source;
    Listener a;
    Listener b;
    source.FireEvent({0}); // no listener: nothing happens
    source.AddListener(&a);
    // A repeated registration is ignored, as the single 1 that a receives shows.
    source.AddListener(&a);
    source.AddListener(&b);
    source.FireEvent({1});
    source.RemoveListener(&a);
    source.FireEvent({2});
    // Removing a listener that is no longer registered changes nothing; b remains the one counted
    // below.
    source.RemoveListener(&a);
    EXPECT_EQ(a.mReceived, std::vector<int>{1});
    EXPECT_EQ(b.mReceived, (std::vector<int>{1, 2}));
    EXPECT_EQ(source.GetListenerCount(), 1u);
}
