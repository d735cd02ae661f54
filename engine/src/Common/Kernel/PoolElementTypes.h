#pragma once
// Storage of the seven module pools: each element fits the largest module of the kinds that
// ModulesConf::sModulePoolsId assigns to its pool. A new module class is added to its pool's list.

#include "engine/Common/Effects/CEffect.h"
#include "Common/Effects/CFXMixer.h"
#include "Common/Effects/CMulti.h"
#include "Common/SynthModules/CAmbientNoise.h"
#include "Common/SynthModules/CBypass.h"
#include "Common/SynthModules/CEnvelope.h"
#include "Common/SynthModules/CFakeSource.h"
#include "Common/SynthModules/CFilter.h"
#include "engine/Common/SynthModules/CKeyTrigg.h"
#include "Common/SynthModules/CKeyboardFollow.h"
#include "Common/SynthModules/CLfo.h"
#include "Common/SynthModules/CModulationFader.h"
#include "Common/SynthModules/COscillator.h"
#include "Common/SynthModules/CSequencer.h"
#include "Common/SynthModules/CVca.h"
#include "Common/SynthModules/CVoiceMixer.h"
#include "Common/SynthModules/CAnalogDualPhaser.h"
#include "Common/SynthModules/CAnalogPhaser.h"
#include "Common/SynthModules/CChorus.h"
#include "Common/SynthModules/CDelay.h"
#include "Common/SynthModules/CDistortion.h"
#include "Common/SynthModules/CFxReverb.h"
#include "Common/SynthModules/CParamEQ.h"
#include "Common/SynthModules/CRingMod.h"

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

using VoiceModuleWrapperO = PoolStorage<COscillator>;                                  // pool 0
using VoiceModuleWrapperA = PoolStorage<CKeyTrigg, CKeyboardFollow, CVoiceMixer, CBypass, CFakeSource,
                                        CModulationFader, CMulti, CFXMixer, CEffect,
                                        CDistortion, CAnalogPhaser, CAnalogDualPhaser,
                                        ReservedModule<1024>>;                      // pool 1
using VoiceModuleWrapperB = PoolStorage<CEnvelope, CVca, ReservedModule<512>>;       // pool 2
// Pool 3 also holds the ring modulators and equalisers.
using VoiceModuleWrapperC =
    PoolStorage<CRingMod, CParamEQ, CLfo, CSequencer, CGalaxy, CAmbientNoise, ReservedModule<2048>>;
using VoiceModuleWrapperD = PoolStorage<CFilter>;                                      // pool 4
using VoiceModuleWrapperE = PoolStorage<CChorus>;                                      // pool 5: chorus
using VoiceModuleWrapperF = PoolStorage<CDelay, CFxReverb>;                            // pool 6: delay, reverb

constexpr int kPoolCapacity[kNumModulePools] = {64, 170, 170, 170, 170, 68, 5};

} // namespace talvexsynth
