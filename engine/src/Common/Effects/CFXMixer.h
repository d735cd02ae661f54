#pragma once
// Effects mixer (kind 48): mixes four stereo pairs into three effect buses and the final mix.

#include "engine/Common/ModuleParamMapFunct/FXMixerParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

class ConnectionManager;

/**
    Inputs 2k and 2k + 1 are the left and right of pair k (k = 0-3). Outputs 0/1 bus 1, 2/3 bus 2,
    4/5 bus 3, 6/7 the final stereo mix. The mixer renders the three effect slots itself, with
    their connections in the owner's list.
*/
struct CFXMixer : ModuleBase
{
    static constexpr int kNumOutputs = 8;
    static constexpr int kNumEffects = 3;

    LargeAnalogBuffer outputs[kNumOutputs];
    ModuleBase* effects[kNumEffects];
    int effectSlots[kNumEffects];
    ConnectionBuffer* ownerBuffers;
    const ConnectionManager* ownerList;

    /** Links the three effect slots (in bus order), their slot numbers and the owner's connections. */
    void Link(ModuleBase* const* effectModules, const int* slots, ConnectionBuffer* buffers,
              const ConnectionManager* list);

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }

private:
    /** Renders effect e with its slot's connections; its stereo output, or false when it has none. */
    bool ProcessEffect(int e, const float*& left, const float*& right);
};

} // namespace talvexsynth
