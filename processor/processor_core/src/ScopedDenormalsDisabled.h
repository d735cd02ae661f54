#pragma once

#include <cfenv>
#include <cstdint>

namespace Brivant::Processor
{
/**
    Switches the calling thread to the default floating-point environment with denormal results
    flushed to zero and denormal inputs read as zero; restores the previous environment when it ends.
*/
class ScopedDenormalsDisabled
{
public:
    ScopedDenormalsDisabled() noexcept;
    ~ScopedDenormalsDisabled() noexcept;
    ScopedDenormalsDisabled(const ScopedDenormalsDisabled&) = delete;
    ScopedDenormalsDisabled& operator=(const ScopedDenormalsDisabled&) = delete;

private:
    [[maybe_unused]] std::fenv_t mSavedEnvironment {}; // the environment where the control words are not set directly
    uint32_t mSavedControl = 0;
    uint16_t mSavedX87Control = 0;
};
} // namespace Brivant::Processor
