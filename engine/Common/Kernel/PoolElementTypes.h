#pragma once
// Storage of the seven module pools: each element fits the largest module of the kinds that
// ModulesConf::sModulePoolsId assigns to its pool. A new module class is added to its pool's list.

#include "../Effects/CEffect.h"
#include "../Effects/CFXMixer.h"
#include "../Effects/CMulti.h"
#include "../SynthModules/CAmbientNoise.h"
#include "../SynthModules/CBypass.h"
#include "../SynthModules/CEnvelope.h"
#include "../SynthModules/CFakeSource.h"
#include "../SynthModules/CFilter.h"
#include "../SynthModules/CKeyTrigg.h"
#include "../SynthModules/CKeyboardFollow.h"
#include "../SynthModules/CLfo.h"
#include "../SynthModules/CModulationFader.h"
#include "../SynthModules/COscillator.h"
#include "../SynthModules/CSequencer.h"
#include "../SynthModules/CVca.h"
#include "../SynthModules/CVoiceMixer.h"
#include "../SynthModules/CAnalogDualPhaser.h"
#include "../SynthModules/CAnalogPhaser.h"
#include "../SynthModules/CChorus.h"
#include "../SynthModules/CDelay.h"
#include "../SynthModules/CDistortion.h"
#include "../SynthModules/CFxReverb.h"
#include "../SynthModules/CParamEQ.h"
#include "../SynthModules/CRingMod.h"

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
