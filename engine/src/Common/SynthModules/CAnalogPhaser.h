#pragma once
// Mono phaser (kind 38) of the voice effect lines: six saturating all-pass stages swept by an
// LFO, an output tap after 1 to 6 of them and feedback from the tap.

#include "engine/Common/ModuleParamMapFunct/PhaserParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CAnalogPhaser : ModuleBase
{
    static constexpr int kNumStages = 6;

    LargeAnalogBuffer outputs[2]; ///< output 1 exists but is not written
    double previousInput[kNumStages];
    double integrator[kNumStages];
    double previousTap;
    std::uint32_t lfoPhase;
    float smoothedRate;
    float smoothedStart;
    float corner;
    float glideRate; ///< the rate the glide was made for
    float glide;     ///< the smoothing step per block: 0.1 at the reference rate

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);
    /**
        One block of several phasers (the voices of a program), up to eight side by side: the
        same result as DoProcess on each.
    */
    static void DoProcessGroup(const GroupMember* members, int count);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }

    /** After a block that left the state or the output NaN or infinite: the state of a fresh module, a silent block. */
    void KeepFinite();

private:
    struct Block;
    void ClearState();
    /** The block's LFO step, corner and coefficients; false when the block writes nothing. */
    bool BeginBlock(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                    const std::uint8_t* counts, Block& block);
    /** The stage loop of count (at most N) phasers in N lanes. */
    template <int N>
    static void RunStages(CAnalogPhaser* const* phasers, const Block* blocks, int count);

    const AnalogPhaserParameters& Params() const { return *static_cast<const AnalogPhaserParameters*>(parameters); }
};

} // namespace talvexsynth
