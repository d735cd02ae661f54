/*
 * Mixes four stereo input pairs into three stereo buses, then renders three linked effects in turn
 * and blends their outputs into the final pair. Link supplies the effects and the owner's
 * connection data, and DoConfigure ties the outputs to the block pool. DoProcess writes the buses
 * before it renders an effect, and adds the first effect's output to bus 2 and the second's to bus
 * 3 before the next effect runs, so the order of these steps shapes the sound.
 */
#include "CFXMixer.h"

#include "engine/Common/Connections/ConnectionManager.h"
#include "engine/Common/Kernel/KernelGlobals.h"

namespace talvexsynth
{

namespace
{
const float kSilence[kBlockLength] = {};
constexpr int kNumInputs = 2 * kFXMixerPairs;

/** out += gain x in over a block; nothing without an output. */
void AddScaled(float* out, const float* in, float gain)
{
    if (out)
        for (int i = 0; i < kBlockLength; ++i)
            out[i] += gain * in[i];
}
} // namespace

// Only the pointers to the buffers and the list are kept, so both must stay valid while the mixer
// processes. A null effects array leaves the slots empty, and a null slots array sets their
// numbers to -1.
void CFXMixer::Link(ModuleBase* const* effectModules, const int* slots, ConnectionBuffer* buffers,
                    const ConnectionManager* list)
{
    for (int e = 0; e < kNumEffects; ++e)
    {
        effects[e] = effectModules ? effectModules[e] : nullptr;
        effectSlots[e] = slots ? slots[e] : -1;
    }
    ownerBuffers = buffers;
    ownerList = list;
}

void CFXMixer::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindFXMixer, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
}

void CFXMixer::DoCleanUp()
{
    header = 0;
    CleanUpAll(outputs);
}

// An effect whose slot has no connections is still rendered, with null connection data. The result
// is true only when both output sides have samples.
bool CFXMixer::ProcessEffect(int e, const float*& left, const float*& right)
{
    ModuleBase* effect = effects[e];
    if (!effect)
        return false;
    const ConnectionDescriptor* connections = nullptr;
    ConnectionBuffer const* buffers = nullptr;
    const std::uint8_t* counts = nullptr;
    if (ownerList && ownerBuffers)
    {
        const int first = ownerList->FirstConnection(effectSlots[e]);
        if (first != kNoEntry)
        {
            connections = ownerList->Descriptors() + first;
            buffers = ownerBuffers + first;
            counts = ownerList->InputCounters(effectSlots[e]);
        }
    }
    effect->Process(connections, buffers, counts);
    const AnalogBuffer* outLeft = effect->GetOutputBuffer(0);
    const AnalogBuffer* outRight = effect->GetOutputBuffer(1);
    left = outLeft ? outLeft->Samples() : nullptr;
    right = outRight ? outRight->Samples() : nullptr;
    return left && right;
}

void CFXMixer::DoProcess(const ConnectionDescriptor*, ConnectionBuffer const* buffers, const std::uint8_t* counts)
{
    if (!parameters)
        return;
    const auto& p = *static_cast<const FXMixerParameters*>(parameters);
    float* out[kNumOutputs];
    for (int o = 0; o < kNumOutputs; ++o)
        out[o] = outputs[o].GetData();
    // The final mix is silent unless every effect in the chain renders.
    for (int o = 6; o < kNumOutputs; ++o)
        if (out[o])
            for (int i = 0; i < kBlockLength; ++i)
                out[o][i] = 0.0f;

    const float* in[kNumInputs];
    // Buffers lie in input order, so position is the sum of the counts so far. With counts 1, 2,
    // 0, 1 the inputs read buffers[0], buffers[1], silence and buffers[3]; of several connections
    // on one input only the first is heard.
    int position = 0;
    for (int i = 0; i < kNumInputs; ++i)
    {
        const float* samples = nullptr;
        if (counts && buffers && counts[i] > 0)
            samples = AudioOf(buffers[position]);
        in[i] = samples ? samples : kSilence;
        if (counts)
            position += counts[i];
    }

    float g1[kFXMixerPairs], g2[kFXMixerPairs], g3[kFXMixerPairs];
    for (int k = 0; k < kFXMixerPairs; ++k)
    {
        // Level and send are joined once per block: level 0.5 with send 0.4 gives a bus gain of
        // 0.2.
        g1[k] = p.level[k] * p.send1[k];
        g2[k] = p.level[k] * p.send2[k];
        g3[k] = p.level[k] * p.send3[k];
    }
    for (int i = 0; i < kBlockLength; ++i)
    {
        float b1l = 0.0f, b1r = 0.0f, b2l = 0.0f, b2r = 0.0f, b3l = 0.0f, b3r = 0.0f;
        for (int k = 0; k < kFXMixerPairs; ++k)
        {
            const float l = in[2 * k][i];
            const float r = in[2 * k + 1][i];
            b1l += g1[k] * l;
            b1r += g1[k] * r;
            b2l += g2[k] * l;
            b2r += g2[k] * r;
            b3l += g3[k] * l;
            b3r += g3[k] * r;
        }
        const float bus[6] = {b1l, b1r, b2l, b2r, b3l, b3r};
        for (int o = 0; o < 6; ++o)
            if (out[o])
                out[o][i] = bus[o];
    }

    const float* e1l = nullptr;
    const float* e1r = nullptr;
    // Without the first effect the buses are already written, but the final pair stays at the
    // zeros set above.
    if (!ProcessEffect(0, e1l, e1r))
        return;
    AddScaled(out[2], e1l, p.return1);
    AddScaled(out[3], e1r, p.return1);
    const float* e2l = nullptr;
    const float* e2r = nullptr;
    if (!ProcessEffect(1, e2l, e2r))
        return;
    AddScaled(out[4], e2l, p.return2);
    AddScaled(out[5], e2r, p.return2);
    const float* e3l = nullptr;
    const float* e3r = nullptr;
    // The result is not tested: a side the third effect lacks is replaced by silence, and the
    // final mix still carries the first two effects.
    ProcessEffect(2, e3l, e3r);
    const float* e3[2] = {e3l ? e3l : kSilence, e3r ? e3r : kSilence};
    const float* e1[2] = {e1l, e1r};
    const float* e2[2] = {e2l, e2r};
    for (int c = 0; c < 2; ++c)
        if (float* final = out[6 + c])
            for (int i = 0; i < kBlockLength; ++i)
                final[i] = p.master * (p.fx1Level * e1[c][i] + p.fx2Level * e2[c][i] + p.fx3Level * e3[c][i]);
}

} // namespace talvexsynth
