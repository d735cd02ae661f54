/*
 * Turns pitch, pulse width, FM and sync inputs into one block of one waveform, plus a sync stream
 * that marks the wraps of a phase at the same frequency. After DoConfigure has prepared the state,
 * DoProcess adapts to the sample rate, gathers modulation, fixes the frequency, runs the wanted
 * generators and copies one result out. Control-rate pitch takes the slow generators, audio-rate
 * pitch the fast ones. Saw, pulse and triangle pass through rings and come out a block late.
 * Phases, filters and the previous block's frequency and rate live on between calls, so the order
 * of the steps matters.
 */
#include "COscillator.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "Common/Parameters/ParamMath.h"
#include "FiniteState.h"
#include "ModulationCurves.h"
#include "SemitoneTable.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace talvexsynth
{

namespace
{
constexpr float kMaxFrequency = 17900.0f;
constexpr float kMinFrequency = 4.0f;
/**
    Highest frequency as a fraction of the sample rate, below the Nyquist frequency: above it the
    saw's phase falls by more than one turn a sample and runs away. 17900 Hz lies below it at
    44.1 kHz and above.
*/
constexpr float kMaxFrequencyOfRate = 0.45f;

float StartPhase(const KernelGlobals* globals)
{
    const std::uint64_t elapsed = globals->CurrentHostTime() - globals->startTime;
    return float(elapsed % 256u) * 0.0038f;
}
} // namespace

// The read positions start 32 entries, one block, away from the write positions in rings of 64. A
// step inserted at one sample also changes the 30 entries before it, so a block may be read only
// after the next one has been written.
void COscillator::InitialiseGenerators()
{
    sawWrite = pulseWrite = triangleWrite = 0;
    sawRead = pulseRead = triangleRead = 32;
    sawPhase = StartPhase(globals);
    syncPhase = StartPhase(globals);
    pulseLevel = -0.5f;
    pulseCounter = 0.0f;
    sinePhase = 0.0;
    sineY1 = sineY2 = sineTwoCos = 0.0f;
    dpwPhaseA = dpwPhaseB = 0.01187;
    dpwParabolaA = dpwParabolaB = 0.953;
    previousBlockWidth = 0.5f;
}

// Runs on each configure, unlike InitialiseGenerators, so the filters and the triangle start
// afresh even where the other phases carry on.
void COscillator::ResetGeneratorFilters()
{
    triangleLevel = -0.5f;
    triangleWidth = 0.5f;
    triangleCounter = 0.0f;
    triangleIntegrator = triangleLowpass = 0.0f;
    sineAuxPhase = sineAuxIncrement = triangleAuxPhase = triangleAuxIncrement = 0.0f;
    std::memset(syncSineRing, 0, sizeof(syncSineRing));
    syncSineWrite = syncSineRead = 0;
    syncSineAccumulator = 0.0;
    for (int i = 0; i < 7; ++i)
        allpassIn[i] = allpassOut[i] = 0.0;
    syncSineLowpass = 0.0f;
    emphasis1 = emphasis2 = 0.0f;
}

// With firstBlock set, the next DoProcess takes its width and frequency directly instead of
// gliding from old values. A sawRingRate of 0 says that no unread sample has a step offset to
// convert.
void COscillator::ClearRings()
{
    std::memset(sawRing, 0, sizeof(sawRing));
    std::memset(pulseRing, 0, sizeof(pulseRing));
    std::memset(triangleRing, 0, sizeof(triangleRing));
    sawRingRate = 0.0f;
    firstBlock = 1;
}

void COscillator::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindOscillator, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
    ClearRings();
    syncSamples = nullptr;
    // Once the marker is set, a later configure lets the phases and the pulse counter carry on
    // instead of starting them again.
    if (marker != kFirstUseMarker)
    {
        marker = kFirstUseMarker;
        InitialiseGenerators();
    }
    ResetGeneratorFilters();
    SetRate(kernelGlobals ? kernelGlobals->sampleRate : 44100.0f);
    ringRate = stateRate;
    // A rate of 0 and a voice of -1 match no real value (voices are 0 to 31), so the first use
    // computes the poles and the logarithm.
    emphasisRate = 0.0f;
    detuneVoice = -1;
}

float COscillator::DirectCurrentPole(float rate)
{
    // The exponent shrinks as the rate grows, which holds the corner in hertz; 48 kHz gives about
    // 0.980.
    return float(std::pow(20.0, -320.0 / double(rate)));
}

// FollowRate has to take its ratio from the old stateRate before it calls this.
void COscillator::SetRate(float rate)
{
    dcCoefficient = DirectCurrentPole(rate);
    dcComplement = 1.0f - dcCoefficient;
    widthGlide = globals ? globals->BlockGlide(0.05f) : 0.05f;
    stateRate = rate;
}

void COscillator::KeepFinite()
{
    // The values that run on from block to block by themselves; the rest follow from them (or,
    // like the sine recurrence, are seeded afresh every block), and the reset clears them too.
    if (AllFinite(smoothedWidth, sawPhase, syncPhase, pulseCounter, triangleCounter, sinePhase, dpwPhaseA, dpwPhaseB,
                  triangleIntegrator, syncSineAccumulator, emphasis1, emphasis2))
        return;
    // The width recovers through firstBlock: the next DoProcess overwrites smoothedWidth with its
    // target before gliding.
    ClearRings();
    InitialiseGenerators();
    ResetGeneratorFilters();
    SilenceAll(outputs);
}

void COscillator::DoCleanUp()
{
    CleanUpAll(outputs);
    header = 0;
}

void COscillator::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                            const std::uint8_t* counts)
{
    const auto& p = *static_cast<const OscillatorParameters*>(parameters);
    const float rate = globals->sampleRate;
    // Has to come before previousFrequency is replaced, since FollowRate retakes the DPW parabola
    // with the last block's frequency.
    if (rate != stateRate)
        FollowRate(rate);

    // Modulation sums of inputs 0-2; fast mode when an audio-rate source drives the pitch.
    float sums[3] = {};
    ModuleBase::ProcessModulationsSmall(connections, buffers, counts, 3, sums);
    const int pitchCount = counts ? counts[0] : 0;
    float pitchTerm[kBlockLength] = {};
    fastMode = false;
    for (int c = 0; c < pitchCount; ++c)
    {
        const AnalogBuffer* source = buffers[c];
        if (!source || !source->IsLarge())
            continue;
        fastMode = true;
        const float* samples = source->Samples();
        if (!samples)
            continue;
        // A later audio-rate connection replaces an earlier one.
        const double weight = double(ConnectionAmount(connections[c])) * double(ConnectionScale(connections[c]));
        // Maps a sample of -0.5 to no shift and one of 0.5 to 1.7 times the weight.
        for (int i = 0; i < kBlockLength; ++i)
            pitchTerm[i] = float((double(samples[i]) + 0.5) * weight * 1.7);
    }
    const float p0 = sums[0];

    // Input 5 (linear FM) and input 4 (external), first connections only, audio-rate only.
    float x5[kBlockLength] = {};
    for (float& e : external)
        e = 0.0f;
    if (counts)
    {
        const int base4 = FirstConnectionOfPort(counts, 4);
        if (counts[4] > 0)
            if (const float* in = AudioOf(buffers[base4]))
            {
                const float amount = ConnectionAmount(connections[base4]);
                for (int i = 0; i < kBlockLength; ++i)
                    external[i] = in[i] * amount;
            }
        const int base5 = FirstConnectionOfPort(counts, 5);
        if (counts[5] > 0)
            if (const float* in = AudioOf(buffers[base5]))
            {
                const float amount = ConnectionAmount(connections[base5]);
                for (int i = 0; i < kBlockLength; ++i)
                    x5[i] = in[i] * amount;
            }
    }

    // Pulse width of the block.
    if (counts && counts[2] > 0)
    {
        const int base2 = FirstConnectionOfPort(counts, 2);
        const float depth = OscillatorPwmDepth(ConnectionAmount(connections[base2]));
        // The sum moves the width one way only, up from 0.506: with a depth of 0.4, a sum of 1
        // gives 0.506, 0 gives 0.706 and -1 gives 0.906.
        targetWidth = 0.506f - ((sums[2] + 1.0f) / 2.0f - 1.0f) * depth;
    }
    else
    {
        targetWidth = p.width;
    }

    // Frequency.
    const int voice = OwnerIndex() & 31;
    const float sign = (voice & 1) ? 1.0f : -1.0f;
    if (voice != detuneVoice)
    {
        detuneLog = std::log(float(voice) + 1.0f);
        detuneVoice = voice;
    }
    // An offset in hertz, downward for even voices and upward for odd ones. Voice 0 has log(1) = 0
    // and stays in tune; voice 1 at a gain of 0 gets 0.3 x 0.693 x 0.14, about 0.03 Hz.
    const float detune = (globals->detuneGain + 0.3f) * sign * detuneLog * 0.14f;
    const float tune = globals->tuningReference;
    const bool lowFrequency = p.lowFrequency != 0 && p.type == 8;
    // At 48 kHz the second limit is 21600 Hz, so 17900 holds; at 22.05 kHz it is 9922.5 Hz and
    // takes over.
    const float maxFrequency = std::fmin(kMaxFrequency, kMaxFrequencyOfRate * rate);
    if (lowFrequency)
    {
        // Under the same ceiling as the other modes (octave words far outside their range pass it):
        // above it the phases fall by more than a turn a sample and run away, and they carry over
        // into the settings that come next.
        blockFrequency = std::fmin(26.0f * p.baseFactor, maxFrequency);
        // The fast generators read a frequency per sample and may still run in this mode, so the
        // whole array is filled.
        for (float& f : frequencies)
            f = blockFrequency;
    }
    else if (fastMode)
    {
        for (int i = 0; i < kBlockLength; ++i)
        {
            float f = detune + 10.0f * x5[i] + tune * p.baseFactor * SemitonePower(p0 + pitchTerm[i]);
            if (f > maxFrequency)
                f = maxFrequency;
            // Written as a negated comparison so that NaN, which passes the upper test, also ends
            // at the minimum.
            if (!(f >= kMinFrequency))
                f = kMinFrequency;
            frequencies[i] = f;
        }
        blockFrequency = frequencies[0];
    }
    else
    {
        // Slow mode has one frequency per block, so linear FM counts only with its first sample,
        // at 10 Hz per unit.
        float f = detune + 10.0f * x5[0] + tune * p.baseFactor * SemitonePower(p0);
        if (f > maxFrequency)
            f = maxFrequency;
        if (!(f > kMinFrequency))
            f = kMinFrequency;
        blockFrequency = f;
    }
    increment = blockFrequency / rate;
    period = rate / blockFrequency;
    period64 = TruncatedWithin(64.0f * period, 0, std::numeric_limits<int>::max());

    if (firstBlock)
    {
        // Without this the width would glide, and FrequencyAt would ramp, from values left by
        // earlier use.
        smoothedWidth = targetWidth;
        previousFrequency = blockFrequency;
    }
    smoothedWidth += widthGlide * (targetWidth - smoothedWidth);

    // Sync source.
    syncSamples = nullptr;
    const bool sync = p.sync != 0;
    if (sync && counts && counts[3] > 0)
        syncSamples = AudioOf(buffers[FirstConnectionOfPort(counts, 3)]);

    // Which waveforms are wanted.
    bool wantSaw = false, wantPulse = false, wantSine = false, wantTriangle = false;
    for (int port = 0; port < 4; ++port)
        if (outputs[port].HasBlock())
            switch (p.waveCodes[port])
            {
                case kOscWaveSaw: wantSaw = true; break;
                case kOscWavePulse: wantPulse = true; break;
                case kOscWaveSine: wantSine = true; break;
                case kOscWaveTriangle: wantTriangle = true; break;
                default: break;
            }

    // The synced fast saw and pulse set this together with lastSyncPeriod, and the sync stream
    // below then uses that period, so it has to run after them.
    fastSyncRan = false;
    if (!fastMode)
    {
        if (sync)
        {
            if (wantSaw)
                GenerationScieModuleLenteSynchro();
            if (wantPulse)
                GenerationCarreModuleLenteSynchro();
            if (wantSine)
                GenerationSinusModuleLenteSynchro();
        }
        else
        {
            if (wantSaw)
                GenerationScieModuleLente();
            if (wantPulse)
                GenerationCarreModuleLente();
            if (wantTriangle)
                GenerationTriangleModuleLente();
            if (wantSine)
                GenerationSinusModuleLente();
        }
    }
    else if (sync)
    {
        if (wantSaw)
            GenerationScieModuleRapideSynchro();
        if (wantPulse)
            GenerationCarreModuleRapideSynchro();
        if (wantSine)
            GenerationSinusModuleRapide();
    }
    else
    {
        // The DPW saw and pulse both advance dpwPhaseA, so only one may run in a block. The
        // triangle needs the pulse here because CopyTriangle integrates the pulse ring in fast
        // mode.
        if (wantSaw)
            GenerationScieModuleRapide();
        else if (wantPulse || wantTriangle)
            GenerationCarreModuleRapide();
        if (wantSine)
            GenerationSinusModuleRapide();
    }
    if (float* out = outputs[kSyncOutput].GetData())
    {
        if (fastMode)
            GenerationSynchroModuleRapide(out);
        else
            GenerationSynchroModuleLente(out);
    }

    // The first connected output receives one waveform. The saw, the pulse and the triangle come
    // out of the rings a block after they were written, at the rate of that block.
    float waveRate = rate;
    // The wanted waves decide by priority (saw, pulse, triangle), whichever port asked for them;
    // the port's own code matters only for the external signal. The break leaves later outputs
    // alone, so the sync stream stays in its block when an earlier output was served.
    for (int port = 0; port < kNumOutputs; ++port)
    {
        float* out = outputs[port].GetData();
        if (!out)
            continue;
        const int code = port < 4 ? p.waveCodes[port] : p.syncOutputCode;
        // ringRate still holds the previous block's rate here. The sine and the external signal
        // belong to this block and keep the current one.
        if (wantSaw || wantPulse || wantTriangle)
            waveRate = ringRate;
        if (wantSaw)
            CopySaw(out);
        else if (wantPulse)
            CopyPulse(out);
        else if (wantTriangle)
            CopyTriangle(out);
        else if (code == kOscWaveExternal)
            std::memcpy(out, external, sizeof(external));
        else if (wantSine)
            std::memcpy(out, sine, sizeof(sine));
        else
            continue;
        break;
    }
    if (fastMode)
        if (float* out = outputs[0].GetData())
            Emphasis(out, waveRate);

    // Updated last, because the frequency ramp, the saw offset and the ring copies above need the
    // previous block's values.
    previousFrequency = blockFrequency;
    ringRate = rate;
    firstBlock = 0;
}

} // namespace talvexsynth
