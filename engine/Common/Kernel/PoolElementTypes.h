#pragma once
// Storage of the seven module pools: each element fits the largest module of the kinds that
// ModulesConf::sModulePoolsId assigns to its pool. A new module class is added to its pool's list.

#include "../SynthModules/CBypass.h"
#include "../SynthModules/CFakeSource.h"
#include "../SynthModules/CKeyTrigg.h"
#include "../SynthModules/CKeyboardFollow.h"
#include "../SynthModules/CModulationFader.h"
#include "../SynthModules/CVoiceMixer.h"

#include <algorithm>
#include <cstddef>

namespace talvexsynth
{

/** Storage big and aligned enough for any of Modules. */
template <typename... Modules>
struct PoolStorage
{
    alignas(Modules...) unsigned char bytes[std::max({sizeof(Modules)...})];
};

/** Stand-in for a module kind not built yet: a module header and Bytes of state. */
template <std::size_t Bytes>
struct ReservedModule : ModuleBase
{
    unsigned char state[Bytes];
};

using VoiceModuleWrapperO = PoolStorage<ReservedModule<2048>>;                       // pool 0: oscillators
using VoiceModuleWrapperA = PoolStorage<CKeyTrigg, CKeyboardFollow, CVoiceMixer, CBypass, CFakeSource,
                                        CModulationFader, ReservedModule<1024>>;    // pool 1
using VoiceModuleWrapperB = PoolStorage<ReservedModule<512>>;                        // pool 2: envelopes, VCAs
using VoiceModuleWrapperC = PoolStorage<ReservedModule<2048>>;                       // pool 3
using VoiceModuleWrapperD = PoolStorage<ReservedModule<512>>;                        // pool 4: filters
using VoiceModuleWrapperE = PoolStorage<ReservedModule<16384>>;                      // pool 5: chorus
using VoiceModuleWrapperF = PoolStorage<ReservedModule<16384>>;                      // pool 6: delay, reverb

constexpr int kPoolCapacity[kNumModulePools] = {64, 170, 170, 170, 170, 68, 5};

} // namespace talvexsynth
