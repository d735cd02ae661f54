#include "ScopedDenormalsDisabled.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace Brivant::Processor
{
#if defined(__x86_64__) || defined(__i386__)
// On x86 the environment is the x87 control word and the SSE control and status register.
// Switching them directly costs a few nanoseconds per block, where saving and loading the whole
// environment through <cfenv> costs some hundreds.
namespace
{
constexpr uint16_t kDefaultX87Control = 0x037F;
constexpr uint32_t kDefaultSseControl = 0x1F80;
constexpr uint32_t kFlushToZero = 0x8000;
constexpr uint32_t kDenormalsAreZero = 0x0040;
} // namespace

ScopedDenormalsDisabled::ScopedDenormalsDisabled() noexcept
{
    mSavedControl = _mm_getcsr();
    __asm__ volatile("fnstcw %0" : "=m"(mSavedX87Control));
    const uint16_t x87Control = kDefaultX87Control;
    __asm__ volatile("fldcw %0" : : "m"(x87Control));
    _mm_setcsr(kDefaultSseControl | kFlushToZero | kDenormalsAreZero);
}

ScopedDenormalsDisabled::~ScopedDenormalsDisabled() noexcept
{
    __asm__ volatile("fldcw %0" : : "m"(mSavedX87Control));
    _mm_setcsr(mSavedControl);
}
#else
// Elsewhere the default environment is the nearest <cfenv> offers.
ScopedDenormalsDisabled::ScopedDenormalsDisabled() noexcept
{
    std::fegetenv(&mSavedEnvironment);
    std::fesetenv(FE_DFL_ENV);
}

ScopedDenormalsDisabled::~ScopedDenormalsDisabled() noexcept
{
    std::fesetenv(&mSavedEnvironment);
}
#endif
} // namespace Brivant::Processor
