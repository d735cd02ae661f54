/*
 * Hands out modules from seven fixed-capacity pools and takes them back. CreatePools has to run
 * before Get can supply a module. DeletePools frees the pools together with their storage, so
 * modules taken from them must not be used afterwards.
 */
#include "engine/Common/Kernel/KernelPools.h"

#include "PoolElementTypes.h"

namespace talvexsynth
{

KernelPools::~KernelPools()
{
    DeletePools();
}

void KernelPools::CreatePools()
{
    mPools[0] = std::make_unique<ModulePool<VoiceModuleWrapperO, kPoolCapacity[0]>>();
    mPools[1] = std::make_unique<ModulePool<VoiceModuleWrapperA, kPoolCapacity[1]>>();
    mPools[2] = std::make_unique<ModulePool<VoiceModuleWrapperB, kPoolCapacity[2]>>();
    mPools[3] = std::make_unique<ModulePool<VoiceModuleWrapperC, kPoolCapacity[3]>>();
    mPools[4] = std::make_unique<ModulePool<VoiceModuleWrapperD, kPoolCapacity[4]>>();
    mPools[5] = std::make_unique<ModulePool<VoiceModuleWrapperE, kPoolCapacity[5]>>();
    mPools[6] = std::make_unique<ModulePool<VoiceModuleWrapperF, kPoolCapacity[6]>>();
}

void KernelPools::DeletePools()
{
    for (auto& pool : mPools)
        pool.reset();
}

ModuleBase* KernelPools::Get(int index) const
{
    ModulePoolBase* pool = Pool(index);
    if (!pool)
        return nullptr;
    auto* module = static_cast<ModuleBase*>(pool->Get());
    if (module)
        module->ResetHeader();
    return module;
}

// Finds the owner by asking each existing pool in turn, so the caller needs no pool index. Null is
// ignored, and so is a pointer that no pool owns.
void KernelPools::Put(ModuleBase* module) const
{
    if (!module)
        return;
    for (const auto& pool : mPools)
        if (pool && pool->Owns(module))
        {
            pool->Put(module);
            return;
        }
}

} // namespace talvexsynth
