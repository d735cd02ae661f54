#pragma once

#include <atomic>

namespace Brivant::UpdateManager::Platform
{
/** A process-wide platform service with its real form, which a test may replace by a fake. */
template <typename Interface>
class Replaceable
{
public:
    explicit Replaceable(Interface& real)
        : mReal(real)
    {
    }

    /** The replacement when one is installed, else the real form. */
    Interface& Get() const
    {
        Interface* replacement = mReplacement.load(std::memory_order_acquire);
        return replacement != nullptr ? *replacement : mReal;
    }

    /** Installs replacement (not owned); null restores the real form. */
    void Set(Interface* replacement) { mReplacement.store(replacement, std::memory_order_release); }

private:
    Interface& mReal;
    std::atomic<Interface*> mReplacement{nullptr};
};
} // namespace Brivant::UpdateManager::Platform
