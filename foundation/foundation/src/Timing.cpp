#include "foundation/Timing.h"

#include <atomic>
#include <chrono>

#include "foundation/Log.h"

namespace Brivant
{
namespace
{
int64_t WallClockMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::atomic<int64_t (*)()> gClock{&WallClockMicros};
} // namespace

void CTiming::SetClockForTesting(int64_t (*clock)())
{
    gClock.store(clock != nullptr ? clock : &WallClockMicros);
}

CTiming::CTiming(const std::string& name, bool inMilliseconds)
    : mName(name), mInMilliseconds(inMilliseconds), mStart(gClock.load()())
{
}

CTiming::~CTiming()
{
    const int64_t duration = GetDuration();
    BrivantLog("timing", kLogNotice, mName, " : ", duration, " ", GetUnit());
}

int64_t CTiming::GetDuration()
{
    mEnd = gClock.load()();
    const int64_t micros = mEnd - mStart;
    return mInMilliseconds ? micros / 1000 : micros;
}

std::string CTiming::GetUnit()
{
    return mInMilliseconds ? "ms" : "micros";
}
} // namespace Brivant
