#include "CAnalogPhaser.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "Common/Parameters/ParamMath.h"
#include "EffectTools.h"
#include "FiniteState.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace talvexsynth
{

namespace
{
/** The LFO's step per block at the reference rate: as if at 1378 blocks per second. */
constexpr float kBlockSeconds = 1.0f / 1378.0f;
constexpr double kSemitone = 1.059463094359295;
} // namespace

void CAnalogPhaser::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindAnalogPhaser, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
    ClearState();
}

void CAnalogPhaser::ClearState()
{
    for (int k = 0; k < kNumStages; ++k)
        previousInput[k] = integrator[k] = 0.0;
    previousTap = 0.0;
    lfoPhase = 0;
    smoothedRate = smoothedStart = corner = 0.0f;
    glideRate = 0.0f;
}

void CAnalogPhaser::KeepFinite()
{
    if (AllFiniteIn(previousInput, kNumStages) && AllFiniteIn(integrator, kNumStages) &&
        AllFinite(previousTap, smoothedRate, smoothedStart, corner) && BlocksFinite(outputs))
        return;
    ClearState();
    SilenceAll(outputs);
}

void CAnalogPhaser::DoCleanUp()
{
    CleanUpAll(outputs);
    header = 0;
}

struct CAnalogPhaser::Block
{
    float* out;
    const float* in;
    float inputGain;
    double firstCoefficient;
    double coefficient;
    double feedback;
    double mix;
    double gain;
    int tapStage;
};

bool CAnalogPhaser::BeginBlock(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                               const std::uint8_t* counts, Block& block)
{
    block.out = outputs[0].GetData();
    if (!block.out)
        return false;
    const AudioInput input = AudioInputOf(connections, buffers, counts, 0);
    if (input.count == 0)
        return false;
    float m[4]; // rate, sweep start, feedback, sweep depth
    ModulationSums(connections, buffers, counts, 2, 4, m);
    const AnalogPhaserParameters& p = Params();
    if (globals->sampleRate != glideRate)
    {
        glide = globals->BlockGlide(0.1f);
        glideRate = globals->sampleRate;
    }

    const float rateTarget = (p.sync != 0 ? TempoSyncFrequency(int(p.syncDivision), globals->tempo) : p.rate) *
                             (1.0f + m[0]);
    smoothedRate += (rateTarget - smoothedRate) * glide;
    smoothedRate = std::min(smoothedRate, 50.0f);
    if (!(smoothedRate > 0.0f))
        smoothedRate = 0.01f;
    const float lfo = PhaserLfoValue(p.shape, lfoPhase);
    lfoPhase += LfoPhaseIncrement(smoothedRate, kBlockSeconds * float(globals->referenceRatio));

    float depth = std::min(p.sweepDepth + m[3], 10.0f);
    if (!(depth > 0.0f))
        depth = 0.01f;
    smoothedStart += ((1.0f + m[1]) * p.sweepStart - smoothedStart) * glide;
    smoothedStart = std::min(smoothedStart, 2000.0f);
    if (!(smoothedStart > 0.0f))
        smoothedStart = 0.01f;
    const float target = float(double(smoothedStart) * std::pow(kSemitone, double(lfo * depth * 110.0f)));
    const float top = PhaserTopCorner(*globals);
    if (target < 10.0f)
        corner = 10.0f;
    else if (target > top)
        corner = top;
    else
        corner += (target - corner) * glide;

    const float z = PhaserStageCoefficient(corner, globals->sampleRate);
    block.firstCoefficient = 1.5 * double(z);
    block.coefficient = 1.35 * double(z);
    block.feedback = double(p.feedback * (1.0f + m[2]));
    block.mix = p.bypass == 1 ? 0.0 : double(p.dryWet);
    block.gain = p.outputGain;
    block.tapStage = std::clamp(int(p.stageCount), 1, kNumStages) - 1; // chunk data outside 1-6 is held inside
    block.in = input.samples ? input.samples : kSilentBlock;
    block.inputGain = input.gain;
    return true;
}

template <int N>
void CAnalogPhaser::RunStages(CAnalogPhaser* const* phasers, const Block* blocks, int count)
{
    using V = Lanes<N>;
    // Lanes beyond count stay zero throughout (a zero input through zero states gives zeros).
    V s[kNumStages] = {}, previous[kNumStages] = {};
    V lastTap{}, firstCoefficient{}, coefficient{}, doubleFeedback{};
    LaneMask<N> tapAt[kNumStages] = {};
    V x[kBlockLength] = {};
    V taps[kBlockLength];
    for (int l = 0; l < count; ++l)
    {
        const CAnalogPhaser& phaser = *phasers[l];
        const Block& block = blocks[l];
        for (int k = 0; k < kNumStages; ++k)
        {
            LaneSet(s[k], l, phaser.integrator[k]);
            LaneSet(previous[k], l, phaser.previousInput[k]);
            LaneSetMask(tapAt[k], l, k == block.tapStage);
        }
        LaneSet(lastTap, l, phaser.previousTap);
        LaneSet(firstCoefficient, l, block.firstCoefficient);
        LaneSet(coefficient, l, block.coefficient);
        LaneSet(doubleFeedback, l, 2.0 * block.feedback);
        for (int n = 0; n < kBlockLength; ++n)
            LaneSet(x[n], l, double(block.in[n]) * block.inputGain);
    }

    // Stage k with input u: S += c tanh6(-(2/3)(u' + u + S)), y = u + S. The stages form one
    // chain per sample, so the sums are arranged to keep it short: u = base + c t of the stage
    // before (base = its input plus its state, t its tanh), and the next stage's doubled tanh
    // argument is formed as -(4/3)(u' + S + base) - (4/3) c t. Each tanh is taken as a fraction
    // and its scales (c, -(4/3) c) go onto the numerator, so a division ends each link of the
    // chain; the feedback tanh enters stage 2's argument the same way. The tap is taken from the
    // unflushed state (they differ only below the flush threshold).
    constexpr double kFourThirds = 4.0 / 3.0;
    const V firstArgumentScale = -kFourThirds * firstCoefficient;
    const V argumentScale = -kFourThirds * coefficient;
    for (int n = 0; n < kBlockLength; ++n)
    {
        const TanhFractionOf<V> f0 = TanhSeries6FractionOf(-kFourThirds * ((previous[0] + s[0]) + x[n]));
        const TanhFractionOf<V> fb = TanhSeries6FractionOf(doubleFeedback * lastTap);
        const V input0 = x[n] + s[0];
        V ct = (firstCoefficient * f0.numerator) / f0.denominator;
        const V at = (firstArgumentScale * f0.numerator) / f0.denominator;
        const V tf = fb.numerator / fb.denominator;
        const V atf = (kFourThirds * fb.numerator) / fb.denominator;
        V base = input0 - tf;
        s[0] = LaneFlush(s[0] + ct);
        previous[0] = x[n];
        V tap = base + ct;
        // Stage 2's argument: -(4/3)(u' + S + x + S0) + (4/3) tf - (4/3) c t.
        V argument = (-kFourThirds * ((previous[1] + s[1]) + input0) + at) + atf;
        for (int k = 1; k < kNumStages; ++k)
        {
            const V u = base + ct;
            if (k > 1)
                argument = -kFourThirds * ((previous[k] + s[k]) + base) + argument;
            base = u + s[k];
            const TanhFractionOf<V> f = TanhSeries6FractionOf(argument);
            ct = (coefficient * f.numerator) / f.denominator;
            argument = (argumentScale * f.numerator) / f.denominator; // carried to the next stage
            s[k] = LaneFlush(s[k] + ct);
            previous[k] = u;
            tap = LaneSelect(tapAt[k], base + ct, tap);
        }
        lastTap = tap;
        taps[n] = tap;
    }

    for (int l = 0; l < count; ++l)
    {
        CAnalogPhaser& phaser = *phasers[l];
        const Block& block = blocks[l];
        for (int k = 0; k < kNumStages; ++k)
        {
            phaser.integrator[k] = LaneGet(s[k], l);
            phaser.previousInput[k] = LaneGet(previous[k], l);
        }
        phaser.previousTap = LaneGet(lastTap, l);
        for (int n = 0; n < kBlockLength; ++n)
        {
            const double tap = double(float(LaneGet(taps[n], l)));
            block.out[n] = float((LaneGet(x[n], l) * (1.0 - block.mix) + tap * block.mix) * block.gain);
        }
    }
}

void CAnalogPhaser::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                              const std::uint8_t* counts)
{
    Block block;
    if (BeginBlock(connections, buffers, counts, block))
    {
        CAnalogPhaser* self = this;
        RunStages<1>(&self, &block, 1);
    }
}

void CAnalogPhaser::DoProcessGroup(const GroupMember* members, int count)
{
    // Each sample's stage chain is a series of divisions; eight chains side by side (four SSE2
    // pairs) hide most of that latency, narrower groups only part of it.
    constexpr int kWidth = 8;
    CAnalogPhaser* phasers[kWidth];
    Block blocks[kWidth];
    int pending = 0;
    for (int i = 0; i < count; ++i)
    {
        auto* phaser = static_cast<CAnalogPhaser*>(members[i].module);
        if (!phaser->BeginBlock(members[i].connections, members[i].buffers, members[i].counts, blocks[pending]))
            continue;
        phasers[pending++] = phaser;
        if (pending == kWidth)
        {
            RunStages<kWidth>(phasers, blocks, pending);
            pending = 0;
        }
    }
    if (pending > 4)
        RunStages<8>(phasers, blocks, pending);
    else if (pending > 2)
        RunStages<4>(phasers, blocks, pending);
    else if (pending == 2)
        RunStages<2>(phasers, blocks, pending);
    else if (pending == 1)
        RunStages<1>(phasers, blocks, pending);
}

} // namespace talvexsynth
