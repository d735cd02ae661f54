#pragma once
// Takes the modules a connection list needs from the pools, wires their buffers and puts them back.

#include "engine/Common/SynthModules/ModuleBase.h"
#include "engine/Common/Connections/ConnectionManager.h"

namespace talvexsynth
{

class KernelPools;

/**
    Module indices run voice modules first, then program modules, then top modules; each level's
    operations work on its own range of indices and of connections.
*/
class ModuleManager : public ConnectionManager
{
public:
    /**
        Takes one module from its pool for every module of the level, into modules[0 ...].
        0 on success, -1 when a pool is empty, -2 for a kind without a pool; modules taken before
        a failure stay in the array for the caller to release.
    */
    int AllocateModules(ModuleBase** modules, int level, const KernelPools& pools) const;

    /** Cleans up every module of the level and gives it back; the entries are cleared. */
    int ReleaseModules(ModuleBase** modules, int level, const KernelPools& pools) const;

    /**
        Points connectionBuffers[j] (j = position in the whole list) at the source output of every
        connection of the level whose source and destination have modules. modules holds
        moduleCount entries indexed from the level's first module index. -1 when a voice-level
        source's large buffer could not get a block.
    */
    int ConnectModules(ModuleBase* const* modules, int moduleCount, int level, ConnectionBuffer* connectionBuffers) const;

    /** Leaves the counts and blocks of shared buffers as they are. */
    int DisconnectModules(ModuleBase* const*, int) const { return 0; }

    /** Prints the title and the free lists of the seven pools. */
    static void DumpPools(const char* title, const KernelPools& pools);

    /** Makes a module's output buffer gain one reader as a connection of the given level does. -1 without a block. */
    static int AddReader(AnalogBuffer* buffer, bool voiceLevelSource);
};

} // namespace talvexsynth
