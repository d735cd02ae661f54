// The oscillator's waveform generators: MinBLEP saw and pulse in slow mode, DPW in fast mode,
// sines, the integrated triangle, hard sync and the sync stream.

#include "Generated/MinBlepTable.h"
#include "engine/Common/Kernel/KernelGlobals.h"
#include "Common/Parameters/ParamMath.h"
#include "COscillator.h"

#include <cmath>
#include <limits>

namespace talvexsynth
{

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr int kRingMask = COscillator::kRingSize - 1;
constexpr int kBlepTaps = 31;

/**
    The band-limited step rises some 28.27 samples before the wrap it stands for, so a saw carries
    a direct current of 28.27 f / rate: its term per hertz at the reference rate (28.27 / 44100).
*/
constexpr float kSawOffsetPerHertz = 0.000641091f;

double Frac(double x)
{
    return x - std::trunc(x);
}

/** Frac for 0 <= x < 2. */
double FracBelowTwo(double x)
{
    return x >= 1.0 ? x - 1.0 : x;
}

float TanhPoly(float x, bool sixth)
{
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    const float u = 2.0f * std::fabs(x);
    float e = 1.0f + u + u * u / 2.0f + u * u * u / 6.0f + u * u * u * u / 24.0f + u * u * u * u * u / 120.0f;
    if (sixth)
        e += u * u * u * u * u * u / 720.0f;
    return sign * (1.0f - 2.0f / (e + 1.0f));
}

float Tanh5(float x)
{
    return TanhPoly(x, false);
}

float Tanh6(float x)
{
    return TanhPoly(x, true);
}

/** About 1 below 5000 Hz, about 0 above. */
float HighFrequencyFade(float f)
{
    return (1.0f - Tanh5((f - 5000.0f) * 0.1f)) / 2.0f;
}

float BlepStep(int j, float t, int k)
{
    const int index = j + kMinBlepPhases * k;
    if (index < 0)
        return 0.0f;
    if (index + 1 >= kMinBlepSize)
        return 1.0f;
    return gTableMinblep1664[index] + t * (gTableMinblep1664[index + 1] - gTableMinblep1664[index]);
}

/**
    x modulo 64, float(int(x) % 64) + (x - trunc(x)), with the conversion to int only within its
    range: beyond it (a position from a phase carried far out by earlier settings or a sync input)
    the same value comes from fmod; not finite gives 0.
*/
float Modulo64(float x)
{
    if (x > -2147483648.0f && x < 2147483648.0f)
        return float(int(x) % 64) + (x - std::trunc(x));
    return std::isfinite(x) ? std::fmod(x, 64.0f) : 0.0f;
}

/** A period in 64ths of a sample as an int; one past int's range (a frequency near 0) is held at its end. */
int PeriodOf(float P)
{
    return TruncatedWithin(P, 0, std::numeric_limits<int>::max());
}

/** Reduces a step position in 64ths while it lies above limit. */
float Reduce(float e, float limit)
{
    while (e > limit)
        e -= limit;
    return e < 0.0f ? 0.0f : e;
}
} // namespace

void InsertMinBlep(float* ring, int write, float r, float height)
{
    if (!(r >= 0.0f))
        r = 0.0f;
    // Every step past the table's end is 1, so any later position gives what its end gives.
    if (r > float(kMinBlepSize))
        r = float(kMinBlepSize);
    const int j = int(r);
    const float t = r - float(j);
    for (int k = 0; k < kBlepTaps; ++k)
        ring[(write + 34 + k) & kRingMask] += height * BlepStep(j, t, k);
}

void COscillator::WrapSaw(int w, float r)
{
    // From 64 on the step lands at the end of the sample.
    int j = TruncatedWithin(r, 0, 64);
    const float t = j < 64 ? r - float(j) : 1.0f;
    if (j > 63)
        j = 63;
    sawPhase += 1.0f;
    InsertMinBlep(sawRing, w, float(j) + t, 1.0f);
}

void COscillator::ResetSaw(int w, float position, float inc)
{
    const float reset = 0.5f - position * inc / 64.0f;
    InsertMinBlep(sawRing, w, position, reset - sawPhase);
    sawPhase = reset;
}

void COscillator::FollowRate(float rate)
{
    // The pulse counters count 64ths of a sample into the period: they keep their place in it.
    const float ratio = rate / stateRate;
    pulseCounter *= ratio;
    triangleCounter *= ratio;
    // The synced sine's accumulator sums the sine sample by sample, so its swing follows the rate;
    // it keeps its place in the swing, and the ring, which holds it at the reference rate's scale,
    // goes on where it was.
    syncSineAccumulator *= double(ratio);
    // The DPW pulse differentiates its second parabola over the step of the sample before, half
    // the frequency over the rate: the parabola it takes as the one before is taken again at the
    // new step (else, from 8 kHz to 192 kHz, the step of 8 kHz came out 24 times louder).
    const double h = 0.5 * double(previousFrequency) / double(rate);
    const double b = Frac(dpwPhaseA + double(previousBlockWidth) + h);
    dpwParabolaB = (2.0 * b - 1.0) * (2.0 * b - 1.0);
    SetRate(rate);
}

// ---------------------------------------------------------------------------------------------
// Slow mode

float COscillator::SawOffsetPerHertz() const
{
    return kSawOffsetPerHertz * float(globals->referenceRatio);
}

void COscillator::MoveSawOffsetToRate()
{
    // The offset of a sample counts on the steps that come in the 30 samples after it, each
    // lifting it by the table's tap 30 - d at a distance d. Of the ring's 32 unread samples, those
    // written at another rate still wait for some of those steps, and the new rate brings them
    // sooner or later: the part of the offset that stands for them moves to this rate, so the
    // samples lie about the wave as the new rate's steps will lift them (else, from 8 kHz to
    // 192 kHz, they stood 28.27 f / 8000 below it).
    const float rate = globals->sampleRate;
    const float written = sawRingRate;
    sawRingRate = rate;
    if (written == 0.0f || written == rate)
        return;
    const float perStep = previousFrequency * (1.0f / written - 1.0f / rate);
    float pending = 0.0f; // taps of the steps still to come for the sample j before the write position
    for (int j = kBlepTaps - 1; j >= 1; --j)
    {
        pending += BlepStep(kMinBlepPhases / 2, 0.0f, kBlepTaps - 1 - j);
        float& sample = sawRing[(sawWrite - j) & kRingMask];
        sample += pending * perStep;
    }
}

float COscillator::SyncedSawOffsetPerHertz() const
{
    // The synced saw keeps the offset it has at the reference rate: its steps, wraps and resets
    // alike, make up for the fall of its phase, f a second, as the plain saw's wraps do.
    return SawOffsetPerHertz() - kSawOffsetPerHertz;
}

void COscillator::GenerationScieModuleLente()
{
    MoveSawOffsetToRate();
    const float rate = globals->sampleRate;
    const float offset = SawOffsetPerHertz();
    for (int i = 0; i < kBlockLength; ++i)
    {
        const float f = FrequencyAt(i);
        sawPhase -= f / rate;
        const int w = sawWrite;
        sawRing[w] = sawPhase - offset * f;
        if (sawPhase < -0.5f)
            WrapSaw(w, (-0.5f - sawPhase) * 64.0f * rate / f);
        sawWrite = (w + 1) & kRingMask;
    }
}

void COscillator::GenerationCarreModuleLente()
{
    const float rate = globals->sampleRate;
    for (int i = 0; i < kBlockLength; ++i)
    {
        const float P = 64.0f * rate / FrequencyAt(i);
        const float threshold = pulseLevel > 0.0f ? P * smoothedWidth : P;
        pulseCounter += 64.0f;
        const int w = pulseWrite;
        pulseRing[w] = pulseLevel;
        if (pulseCounter >= threshold)
        {
            const float e = Reduce(pulseCounter - threshold, 128.0f);
            pulseCounter += (pulseLevel - 0.5f) * P;
            InsertMinBlep(pulseRing, w, e, -2.0f * pulseLevel);
            pulseLevel = -pulseLevel;
        }
        pulseWrite = (w + 1) & kRingMask;
    }
}

void COscillator::GenerationTriangleModuleLente()
{
    const float P = 64.0f * globals->sampleRate / blockFrequency;
    for (int i = 0; i < kBlockLength; ++i)
    {
        const float threshold = triangleLevel > 0.0f ? P * triangleWidth : P;
        triangleCounter += 64.0f;
        const int w = triangleWrite;
        triangleRing[w] = triangleLevel;
        if (triangleCounter >= threshold)
        {
            float e = triangleCounter - threshold;
            if (e < 0.0f)
                e = 0.0f;
            triangleCounter += (triangleLevel - 0.5f) * P;
            InsertMinBlep(triangleRing, w, Modulo64(e), -2.0f * triangleLevel);
            triangleLevel = -triangleLevel;
        }
        triangleWrite = (w + 1) & kRingMask;
    }
}

void COscillator::GenerationSinusModuleLente()
{
    const float rate = globals->sampleRate;
    const double w = kTwoPi * double(blockFrequency) / double(rate);
    sineTwoCos = float(2.0 * std::cos(w));
    sineY1 = float(std::sin(sinePhase - w));
    sineY2 = float(std::sin(sinePhase - 2.0 * w));
    while (sinePhase > kTwoPi)
        sinePhase -= kTwoPi;
    sineAuxIncrement = blockFrequency / rate;
    const float g = HighFrequencyFade(blockFrequency);
    for (int i = 0; i < kBlockLength; ++i)
    {
        sineAuxPhase -= sineAuxIncrement;
        if (sineAuxPhase < -0.5f)
            sineAuxPhase += 1.0f;
        const float y = sineTwoCos * sineY1 - sineY2;
        sineY2 = sineY1;
        sineY1 = y;
        sine[i] = Tanh6(0.5f * y + 0.03f * g * sineAuxPhase);
        sinePhase += w;
    }
}

void COscillator::GenerationScieModuleLenteSynchro()
{
    MoveSawOffsetToRate();
    const float rate = globals->sampleRate;
    const float offset = SyncedSawOffsetPerHertz();
    for (int i = 0; i < kBlockLength; ++i)
    {
        const float f = FrequencyAt(i);
        const float inc = f / rate;
        sawPhase -= inc;
        const int w = sawWrite;
        sawRing[w] = sawPhase - offset * f;
        const float s = SyncSample(i);
        if (s != 0.0f)
            ResetSaw(w, s, inc);
        else if (sawPhase < -0.5f)
            WrapSaw(w, (-0.5f - sawPhase) * 64.0f * rate / f);
        sawWrite = (w + 1) & kRingMask;
    }
}

void COscillator::GenerationCarreModuleLenteSynchro()
{
    const float rate = globals->sampleRate;
    for (int i = 0; i < kBlockLength; ++i)
    {
        const float P = 64.0f * rate / FrequencyAt(i);
        const float threshold = pulseLevel > 0.0f ? P * smoothedWidth : P;
        pulseCounter += 64.0f;
        const int w = pulseWrite;
        pulseRing[w] = pulseLevel;
        const float s = SyncSample(i);
        if (s != 0.0f)
        {
            pulseCounter = s;
            if (pulseLevel < 0.0f)
            {
                pulseLevel = 0.5f;
                InsertMinBlep(pulseRing, w, s, 1.0f);
            }
        }
        else if (pulseCounter >= threshold)
        {
            const float old = pulseCounter;
            pulseCounter += (pulseLevel - 0.5f) * P;
            InsertMinBlep(pulseRing, w, Reduce(old - threshold, 64.0f), -2.0f * pulseLevel);
            pulseLevel = -pulseLevel;
        }
        pulseWrite = (w + 1) & kRingMask;
    }
}

void COscillator::GenerationSinusModuleLenteSynchro()
{
    static const double kBranchA[4] = {0.0457281, 0.332501, 0.663202, 0.933856};
    static const double kBranchB[3] = {0.168088, 0.504486, 0.803781};
    const double w = 6.28318 * double(blockFrequency) / (2.0 * double(globals->sampleRate));
    // The accumulator sums the sine, so its swing grows with the rate; the ring holds it at the
    // scale it has at the reference rate.
    const double scale = 0.004 * globals->referenceRatio;
    for (int j = 0; j < 2 * kBlockLength; ++j)
    {
        const float s = SyncSample(j / 2);
        if (s != 0.0f && ((s < 32.0f && (j & 1) == 0) || (s >= 32.0f && (j & 1) == 1)))
            sinePhase = 0.0;
        syncSineRing[syncSineWrite] = float(syncSineAccumulator * scale);
        syncSineWrite = (syncSineWrite + 1) & (kSyncSineRingSize - 1);
        syncSineAccumulator += std::sin(sinePhase);
        sinePhase += w;
    }
    auto allpass = [this](double in, int section, double c) {
        const double out = c * (in - allpassOut[section]) + allpassIn[section];
        allpassIn[section] = in;
        allpassOut[section] = out;
        return out;
    };
    for (int i = 0; i < kBlockLength; ++i)
    {
        double a = syncSineRing[syncSineRead];
        syncSineRead = (syncSineRead + 1) & (kSyncSineRingSize - 1);
        double b = syncSineRing[syncSineRead];
        syncSineRead = (syncSineRead + 1) & (kSyncSineRingSize - 1);
        for (int k = 0; k < 4; ++k)
            a = allpass(a, k, kBranchA[k]);
        for (int k = 0; k < 3; ++k)
            b = allpass(b, 4 + k, kBranchB[k]);
        const float y = float(a + b);
        syncSineLowpass = dcComplement * y + dcCoefficient * syncSineLowpass;
        sine[i] = y - syncSineLowpass;
    }
    // Each reset leaves the accumulator where the integral of the cut cycle ended, and those ends
    // add up without bound, taking the bits of the ring's floats. Only its changes reach the output
    // (each branch passes a constant as it is and the low-pass takes it away), so once it lies far
    // past a whole cycle's swing of 2 / w, it moves back to 0 with everything that carries its level.
    if (std::fabs(syncSineAccumulator) > 8.0 / w)
    {
        const double shift = scale * syncSineAccumulator;
        syncSineAccumulator = 0.0;
        for (float& v : syncSineRing)
            v = float(double(v) - shift);
        for (int k = 0; k < 7; ++k)
        {
            allpassIn[k] -= shift;
            allpassOut[k] -= shift;
        }
        syncSineLowpass = float(double(syncSineLowpass) - 2.0 * shift);
    }
}

// ---------------------------------------------------------------------------------------------
// Fast mode

void COscillator::GenerationScieModuleRapide()
{
    const float rate = globals->sampleRate;
    // With a phase in [0, 1) and half steps in [0, 0.5] every sum lies in [0, 2): its fraction is
    // one compare and subtract, the same value as x - trunc(x).
    bool belowTwo = dpwPhaseA >= 0.0 && dpwPhaseA < 1.0;
    for (int i = 0; i < kBlockLength; ++i)
        belowTwo = belowTwo && frequencies[i] >= 0.0f && frequencies[i] <= rate;
    for (int i = 0; i < kBlockLength; ++i)
    {
        const double f = frequencies[i];
        const double h = 0.5 * f / rate;
        const double scale = rate / (8000.0 * (1.0 - h) * f);
        const double a1 = belowTwo ? FracBelowTwo(dpwPhaseA + h) : Frac(dpwPhaseA + h);
        const double p1 = (2.0 * a1 - 1.0) * (2.0 * a1 - 1.0);
        const double a2 = belowTwo ? FracBelowTwo(a1 + h) : Frac(a1 + h);
        const double p2 = (2.0 * a2 - 1.0) * (2.0 * a2 - 1.0);
        sawRing[sawWrite] = float(1000.0 * scale * ((p2 - p1) + (p1 - dpwParabolaA)));
        sawWrite = (sawWrite + 1) & kRingMask;
        dpwPhaseA = a2;
        dpwParabolaA = p2;
    }
    sawRingRate = 0.0f; // no steps, no offset
}

void COscillator::GenerationCarreModuleRapide()
{
    const float rate = globals->sampleRate;
    const float w0 = previousBlockWidth;
    const float w1 = smoothedWidth;
    if (firstBlock)
    {
        dpwPhaseB = Frac(dpwPhaseA + double(w0) + 0.5 * double(frequencies[0]) / rate);
        dpwParabolaB = (2.0 * dpwPhaseB - 1.0) * (2.0 * dpwPhaseB - 1.0);
    }
    previousBlockWidth = w1;
    for (int i = 0; i < kBlockLength; ++i)
    {
        const double width = double(w0) + double(i) * double(w1 - w0) / 32.0;
        const double f = frequencies[i];
        const double h = 0.5 * f / rate;
        const double a1 = Frac(dpwPhaseA + h);
        const double p1 = (2.0 * a1 - 1.0) * (2.0 * a1 - 1.0);
        const double a2 = Frac(a1 + h);
        const double p2 = (2.0 * a2 - 1.0) * (2.0 * a2 - 1.0);
        const double b1 = Frac(width + a1 + h);
        const double q1 = (2.0 * b1 - 1.0) * (2.0 * b1 - 1.0);
        const double b2 = Frac(b1 + h);
        const double q2 = (2.0 * b2 - 1.0) * (2.0 * b2 - 1.0);
        const double scale = 1.5 * rate / (8000.0 * (1.0 - h) * f);
        pulseRing[pulseWrite] =
            float(600.0 * scale * ((p2 - p1) + (p1 - dpwParabolaA) - (q2 - q1) - (q1 - dpwParabolaB)));
        pulseWrite = (pulseWrite + 1) & kRingMask;
        dpwPhaseA = a2;
        dpwParabolaA = p2;
        dpwPhaseB = b2;
        dpwParabolaB = q2;
    }
}

void COscillator::GenerationSinusModuleRapide()
{
    const double rate = globals->sampleRate;
    while (sinePhase > kTwoPi)
        sinePhase -= kTwoPi;
    for (int i = 0; i < kBlockLength; ++i)
    {
        sine[i] = float(std::sin(sinePhase));
        sinePhase += kTwoPi * double(FrequencyAt(i)) / rate;
    }
}

void COscillator::GenerationScieModuleRapideSynchro()
{
    MoveSawOffsetToRate();
    const float rate = globals->sampleRate;
    const float offset = SyncedSawOffsetPerHertz();
    const float P = 64.0f * rate / frequencies[0];
    for (int i = 0; i < kBlockLength; ++i)
    {
        const float inc = frequencies[i] / rate;
        sawPhase -= inc;
        const int w = sawWrite;
        sawRing[w] = sawPhase - offset * frequencies[i];
        const float s = SyncSample(i);
        if (s != 0.0f)
            ResetSaw(w, s, inc);
        else if (sawPhase < -0.5f)
            WrapSaw(w, (-0.5f - sawPhase) * P);
        sawWrite = (w + 1) & kRingMask;
    }
    lastSyncPeriod = PeriodOf(P);
    fastSyncRan = true;
}

void COscillator::GenerationCarreModuleRapideSynchro()
{
    const float rate = globals->sampleRate;
    const float width = smoothedWidth;
    float P = std::floor(64.0f * rate / frequencies[0]);
    float segment = pulseLevel > 0.0f ? (1.0f - width) * P : width * P;
    for (int i = 0; i < kBlockLength; ++i)
    {
        P = std::floor(64.0f * rate / frequencies[i]);
        pulseCounter += 64.0f;
        const int w = pulseWrite;
        pulseRing[w] = pulseLevel;
        const float s = SyncSample(i);
        if (s != 0.0f)
        {
            pulseCounter = 0.0f;
            if (pulseLevel > 0.0f)
                segment = (1.0f - width) * P;
            else
            {
                pulseLevel = 0.5f;
                InsertMinBlep(pulseRing, w, Reduce(s, 64.0f), 1.0f);
                segment = width * P;
            }
        }
        else if (pulseCounter > segment)
        {
            const float e = pulseCounter - segment;
            pulseCounter = e;
            InsertMinBlep(pulseRing, w, e, -2.0f * pulseLevel);
            pulseLevel = -pulseLevel;
            segment = pulseLevel > 0.0f ? (1.0f - width) * P : width * P;
        }
        pulseWrite = (w + 1) & kRingMask;
    }
    lastSyncPeriod = PeriodOf(P);
    fastSyncRan = true;
}

// ---------------------------------------------------------------------------------------------
// Sync stream

void COscillator::GenerationSynchroModuleLente(float* out)
{
    const float rate = globals->sampleRate;
    const float inc = blockFrequency / rate;
    const float P = std::trunc(64.0f * rate / blockFrequency);
    float phase = syncPhase; // local: out may alias the members
    for (int i = 0; i < kBlockLength; ++i)
    {
        float v = 0.0f;
        phase -= inc;
        if (phase < -0.5f)
        {
            v = (-0.5f - phase) * P;
            phase += 1.0f;
        }
        out[i] = v;
    }
    syncPhase = phase;
}

void COscillator::GenerationSynchroModuleRapide(float* out)
{
    const float rate = globals->sampleRate;
    const float P = fastSyncRan ? float(lastSyncPeriod) : std::trunc(64.0f * rate / frequencies[0]);
    float phase = syncPhase; // local: out may alias the members
    for (int i = 0; i < kBlockLength; ++i)
    {
        float v = 0.0f;
        phase -= frequencies[i] / rate;
        if (phase < -0.5f)
        {
            const float x = (-0.5f - phase) * P;
            phase += 1.0f;
            v = Modulo64(x);
        }
        out[i] = v;
    }
    syncPhase = phase;
}

// ---------------------------------------------------------------------------------------------
// Output copies

void COscillator::CopySaw(float* out)
{
    int read = sawRead;
    for (int i = 0; i < kBlockLength; ++i)
    {
        out[i] = -sawRing[read];
        read = (read + 1) & kRingMask;
    }
    sawRead = read;
}

void COscillator::CopyPulse(float* out)
{
    for (int i = 0; i < kBlockLength; ++i)
    {
        out[i] = pulseRing[pulseRead];
        pulseRead = (pulseRead + 1) & kRingMask;
    }
}

void COscillator::CopyTriangle(float* out)
{
    // The wave is made of the ring's samples, written a block ago: in fast mode the DPW pulse's
    // samples of that block, so the step, the low-pass and the auxiliary saw are those of their
    // rate. In slow mode a band-limited step shows in the samples up to 28 before it, so all but
    // the first few samples read show the pulse as the rate of this block moves it.
    const float rate = fastMode ? ringRate : globals->sampleRate;
    // The integrator sums the pulse, so its swing grows with the rate; its step keeps the swing it
    // has at the reference rate.
    const float ratio = float(kReferenceSampleRate / double(rate));
    float pole = dcCoefficient, complement = dcComplement;
    if (rate != stateRate)
    {
        pole = DirectCurrentPole(rate);
        complement = 1.0f - pole;
    }
    const float* ring = fastMode ? pulseRing : triangleRing;
    int& read = fastMode ? pulseRead : triangleRead;
    for (int i = 0; i < kBlockLength; ++i)
    {
        triangleAuxPhase -= triangleAuxIncrement;
        if (triangleAuxPhase < -0.5f)
            triangleAuxPhase += 1.0f;
        const float f = fastMode ? frequencies[i] : blockFrequency;
        triangleAuxIncrement = f / rate;
        const float g = HighFrequencyFade(f);
        triangleIntegrator += f * ratio * (1.0f / 520.0f) * 1.2f * ring[read];
        read = (read + 1) & kRingMask;
        triangleLowpass = pole * triangleLowpass + complement * triangleIntegrator;
        out[i] = 0.05f * (triangleIntegrator - triangleLowpass) + 0.03f * g * triangleAuxPhase;
    }
    // The integrator has no leak: a frequency that moves during a half-wave (or a pulse away from
    // 50 %) leaves it off the middle of its swing of 0.3 x 44100 / 520, and those offsets add up
    // without bound, taking the bits of the wave. Only its difference from the low-pass reaches the
    // output, so once the low-pass lies far out, both move back together.
    if (std::fabs(triangleLowpass) > 1.2f * float(kReferenceSampleRate) / 520.0f)
    {
        triangleIntegrator -= triangleLowpass;
        triangleLowpass = 0.0f;
    }
}

void COscillator::Emphasis(float* out, float rate)
{
    if (rate != emphasisRate)
    {
        emphasisB1 = float(std::pow(150.0, -2400.0 / double(rate)));
        emphasisB2 = float(std::pow(250.0, -4000.0 / double(rate)));
        emphasisRate = rate;
    }
    const float b1 = emphasisB1;
    const float b2 = emphasisB2;
    // Local states: out may point anywhere, so members would be stored and reloaded every sample.
    float e1 = emphasis1, e2 = emphasis2;
    for (int i = 0; i < kBlockLength; ++i)
    {
        const float x = out[i];
        e1 = (1.0f - b1) * x + b1 * e1;
        e2 = (1.0f - b2) * x + b2 * e2;
        out[i] = -1.6f * (0.9f * (x - e2) + 0.68f * e1);
    }
    emphasis1 = e1;
    emphasis2 = e2;
}

} // namespace talvexsynth
