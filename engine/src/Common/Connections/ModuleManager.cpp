/*
 * Takes the modules of one level from the kernel pools, wires them by the connection list and puts
 * them back. AllocateModules fills the module array, ConnectModules turns each descriptor into a
 * source buffer pointer, and ReleaseModules empties the array again.
 */
#include "engine/Common/Connections/ModuleManager.h"

#include "engine/Common/Kernel/KernelPools.h"

#include <cstdio>

namespace talvexsynth
{

// Returns -2 for a pool number of 128 or more and -1 when a pool gives no module. Entries filled
// before a failure stay filled and later ones are not written, so the array must start out null if
// ReleaseModules is to clear a partial set.
int ModuleManager::AllocateModules(ModuleBase** modules, int level, const KernelPools& pools) const
{
    const int base = LevelModuleBase(level);
    const int count = ModuleCountOfLevel(level);
    for (int j = 0; j < count; ++j)
    {
        const int pool = PoolForModule(base + j);
        if (pool >= 128)
            return -2;
        ModuleBase* module = pools.Get(pool);
        if (!module)
            return -1;
        modules[j] = module;
    }
    return 0;
}

int ModuleManager::ReleaseModules(ModuleBase** modules, int level, const KernelPools& pools) const
{
    const int count = ModuleCountOfLevel(level);
    for (int j = 0; j < count; ++j)
        if (modules[j])
        {
            modules[j]->CleanUp();
            pools.Put(modules[j]);
            modules[j] = nullptr;
        }
    return 0;
}

int ModuleManager::AddReader(AnalogBuffer* buffer, bool voiceLevelSource)
{
    if (!buffer->IsLarge())
    {
        buffer->AddSmallConnection();
        return 0;
    }
    auto* large = static_cast<LargeAnalogBuffer*>(buffer);
    if (voiceLevelSource)
    {
        // Each reader of a voice source is counted; other sources add a connection only while the
        // buffer has no block.
        large->AddConnection();
        return large->HasBlock() ? 0 : -1;
    }
    if (!large->HasBlock())
        large->AddConnection();
    return 0;
}

int ModuleManager::ConnectModules(ModuleBase* const* modules, int moduleCount, int level,
                                  ConnectionBuffer* connectionBuffers) const
{
    const int base = LevelModuleBase(level);
    const int end = ConnectionEnd(level);
    for (int j = ConnectionBegin(level); j < end; ++j)
    {
        connectionBuffers[j] = nullptr;
        const ConnectionDescriptor& d = mList[j];
        // Subtracting the base turns a module number into an index of this level's array: module
        // 12 with base 10 is modules[2]. A connection with an end outside the array keeps its null
        // buffer.
        const int sourceIndex = int(ModuleForSlot(d.SourceSlot())) - base;
        const int destinationIndex = int(ModuleForSlot(d.DestinationSlot())) - base;
        if (ModuleForSlot(d.SourceSlot()) == kNoEntry || ModuleForSlot(d.DestinationSlot()) == kNoEntry
            || sourceIndex < 0 || sourceIndex >= moduleCount || destinationIndex < 0 || destinationIndex >= moduleCount)
            continue;
        ModuleBase* source = modules[sourceIndex];
        ModuleBase* destination = modules[destinationIndex];
        if (!source || !destination)
            continue;
        AnalogBuffer* buffer = source->GetOutputBuffer(d.SourceOutput());
        if (!buffer)
            continue;
        const bool voiceSource = source->parameters && source->parameters->level == kLevelVoice;
        if (AddReader(buffer, voiceSource) < 0)
            return -1;
        connectionBuffers[j] = buffer;
        destination->InputConnectionAdded(d.DestinationInput(), j);
    }
    return 0;
}

void ModuleManager::DumpPools(const char* title, const KernelPools& pools)
{
    std::printf(">>>>>>>> %s\n", title);
    for (int i = 0; i < kNumModulePools; ++i)
        if (ModulePoolBase* pool = pools.Pool(i))
            pool->Dump();
}

} // namespace talvexsynth
