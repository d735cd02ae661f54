#pragma once
// The seven module pools, created once with the kernel.

#include "engine/Common/Parameters/ModulesConf.h"
#include "engine/Common/Kernel/ModulePool.h"

#include <memory>

namespace talvexsynth
{

struct ModuleBase;

class KernelPools
{
public:
    KernelPools() = default;
    ~KernelPools();
    KernelPools(const KernelPools&) = delete;
    KernelPools& operator=(const KernelPools&) = delete;

    /** Allocates and chains the seven pools: the only time module storage is allocated. */
    void CreatePools();
    /** Frees the seven pools. */
    void DeletePools();

    /** Pool index 0-6, or nullptr. */
    ModulePoolBase* Pool(int index) const
    {
        return (index >= 0 && index < kNumModulePools) ? mPools[index].get() : nullptr;
    }

    /** A free module of pool index with a cleared header, or nullptr. */
    ModuleBase* Get(int index) const;

    /** Gives a module back to the pool that holds it. */
    void Put(ModuleBase* module) const;

private:
    std::unique_ptr<ModulePoolBase> mPools[kNumModulePools];
};

} // namespace talvexsynth
