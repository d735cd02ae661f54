#pragma once

#include <cfenv>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace Brivant
{
/**
    For its lifetime, the calling thread runs in the default floating-point environment with
    results too small to be normal flushed to zero and denormal inputs read as zero; the thread's
    environment is restored at the end.
*/
class DenormalsDisabled
{
public:
    DenormalsDisabled()
    {
        std::fegetenv(&mSaved);
        std::fesetenv(FE_DFL_ENV);
#if defined(__SSE__) || defined(__x86_64__)
        constexpr unsigned int kFlushToZero = 0x8000;
        constexpr unsigned int kDenormalsAreZero = 0x0040;
        _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero);
#endif
    }

    ~DenormalsDisabled() { std::fesetenv(&mSaved); }

    DenormalsDisabled(const DenormalsDisabled&) = delete;
    DenormalsDisabled& operator=(const DenormalsDisabled&) = delete;

private:
    std::fenv_t mSaved;
};
} // namespace Brivant
