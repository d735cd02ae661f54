/*
 * Produces modulation signals from table oscillators, one value per 32 samples. CLfo runs a single
 * phase that its outputs read with different waves, scaled by a level that a delay and fade-in
 * raise after a trigger. CGalaxy runs three phases and uses the third to rotate the point made by
 * the first two. Both settle the frequencies first and read the waves before the phase advances,
 * so a new frequency shows from the next block on.
 */
#include "CLfo.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "LfoWaveTables.h"

#include <cmath>

namespace talvexsynth
{

float DivisionFrequency(int division, float bpm)
{
    // Positive divisions multiply the beat rate and negative ones divide it: at 120 bpm, 4 gives 8
    // Hz and -4 gives 0.5 Hz.
    return division >= 0 ? float(division) * bpm / 60.0f : bpm / (-60.0f * float(division));
}

namespace
{
/** Modulation sums of ports 1 ... n - 1 into sums[1 ...] (port 0 carries trigger states). */
void SumsAfterTrigger(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                      const std::uint8_t* counts, int ports, float* sums)
{
    sums[0] = 0.0f;
    if (!counts)
    {
        for (int i = 1; i < ports; ++i)
            sums[i] = 0.0f;
        return;
    }
    // The trigger port's counts[0] connections come first, so stepping over them leads to port 1.
    ModuleBase::ProcessModulationsSmall(connections + counts[0], buffers + counts[0], counts + 1, ports - 1, sums + 1);
}

bool AnyTriggerAttack(ConnectionBuffer const* buffers, const std::uint8_t* counts)
{
    if (!counts)
        return false;
    for (int c = 0; c < counts[0]; ++c)
        if (buffers[c] && buffers[c]->value.i == kTriggerAttack)
            return true;
    return false;
}
} // namespace

void CLfo::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindLfo, record, kernelGlobals);
    for (auto& output : outputs)
        output.ResetSmall();
    sampleCounter = 0;
    fadeStarted = 0;
    held = 0.0f;
    phase = 0;
    frequency = 0.0f;
    shape = 0.0f;
    reportCounter = 0;
    if (!std::isfinite(level) || !std::isfinite(step) || !std::isfinite(elapsedMs))
        level = step = elapsedMs = 0.0f;
}

void CLfo::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                     const std::uint8_t* counts)
{
    const auto& p = *static_cast<const LfoParameters*>(parameters);
    const float rate = globals->sampleRate;

    if (AnyTriggerAttack(buffers, counts))
    {
        level = 0.0f;
        step = 0.0f;
        elapsedMs = 0.0f;
        if (p.freeRunning == 0.0f)
            phase = 0;
    }

    float sums[6];
    SumsAfterTrigger(connections, buffers, counts, 6, sums);
    float f = p.sync != 0.0f ? DivisionFrequency(p.division, globals->tempo) : p.freeRate;
    // One unit of modulation spans eight octaves, so a sum of 0.125 doubles the rate.
    f = f * float(std::pow(256.0, double(sums[2])));
    // The negated test also catches NaN; a synced division of 0 ends up at 0.001 Hz as well.
    if (!(f >= 0.0001f))
        f = 0.001f;
    if (f > 20.0f)
        f = 20.0f;
    frequency = f;
    shape = std::fmin(std::fmax(sums[3] / 2.0f + p.shape, 0.001f), 0.999f);

    float source = 0.0f;
    if (counts && counts[5] > 0)
    {
        // Only the port's first connection is read, and a large buffer gives its first sample for
        // the whole block.
        const AnalogBuffer* buffer = buffers[FirstConnectionOfPort(counts, 5)];
        if (buffer)
        {
            const float* samples = buffer->Samples();
            source = (buffer->IsLarge() ? (samples ? samples[0] : 0.0f) : buffer->value.f) * 0.5f;
        }
    }

    int i;
    float t;
    SplitLfoPhase(phase, i, t);
    phase += LfoPhaseIncrement(f, 32.0f / rate);

    float value = 0.0f;
    float previous = 0.0f;
    for (int j = 0; j < kNumOutputs; ++j)
    {
        const int wave = p.waves[j];
        // An output switched off is not written, and the repeat codes look past it to the last
        // active output.
        if (wave == kLfoWaveOff)
            continue;
        float v;
        if (wave == kLfoWaveSampleHold)
        {
            // The counter moves by 32 a block, so a window of 34 catches at least one block per
            // period: with period 1000, counter 992 misses and 1024, remainder 24, samples. Two
            // blocks in a row can sample, as at 0 and 32.
            if (sampleCounter % std::uint64_t(p.period > 0 ? p.period : 1) < 34)
                held = source;
            v = held;
        }
        else if (const float* table = LfoTable(wave))
        {
            v = LfoInterpolate(table, i, t);
            if (wave == kLfoWaveSaw)
                v = -v;
        }
        else
        {
            v = previous; // codes 4 and above 5 repeat the output before
        }
        value = v;
        previous = v;
        // The level is applied before the fade below moves it, so the block of a trigger is
        // written at 0.
        if (outputs[j].ConnectionCount() > 0)
            outputs[j].value.f = level * v;
    }

    if (++reportCounter >= kReportInterval)
    {
        reportCounter = 0;
        // The report takes the last active wave without the fade level: 0 gives 8192 and 1 gives
        // 16384.
        const std::int32_t payload = std::int16_t((value / 2.0f + 0.5f) * 16384.0f);
        ReportToControl(*this, &payload, sizeof(payload));
    }

    elapsedMs += 32.0f * (1000.0f / rate);
    sampleCounter += 32;
    if (elapsedMs >= p.delayMs)
    {
        const float spms = globals->samplesPerMs;
        if (!fadeStarted)
        {
            elapsedMs = 0.0f;
            fadeStarted = 1;
            // Spreads the missing level over the fade's blocks: from 0, with 100 ms at 44.1
            // samples per ms, the step is 32 / 4410, about 0.0073.
            step = (1.0f - level) * 32.0f / (p.fadeInMs * spms);
        }
        else
        {
            step = (1.0f - level) * 32.0f / ((p.fadeInMs - elapsedMs) * spms);
        }
        // After a key the fade-in is timed from the key, not from the end of the delay: a fade-in
        // that ends within this block, or ended before it, gives a step past 1 or below 0, and
        // the level is then full at once.
        const float next = level + step;
        // A fade time of 0 can make the step infinite or NaN; the comparisons then fail and give
        // 1.
        level = level < 1.0f && level >= 0.0f && next >= 0.0f && next <= 1.0f ? next : 1.0f;
    }
}

void CGalaxy::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindGalaxy, record, kernelGlobals);
    for (auto& output : outputs)
        output.ResetSmall();
    for (int k = 0; k < 3; ++k)
    {
        phases[k] = 0;
        frequencies[k] = 0.0f;
    }
    blockCounter = 0;
    snapshotCounter = 0;
}

void CGalaxy::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                        const std::uint8_t* counts)
{
    const auto& p = *static_cast<const GalaxyParameters*>(parameters);
    if (counts && counts[0] > 0 && buffers[0] && buffers[0]->value.i == kTriggerAttack && p.freeRunning == 0)
        phases[0] = phases[1] = phases[2] = 0;

    float sums[5];
    SumsAfterTrigger(connections, buffers, counts, 5, sums);
    for (int k = 0; k < 3; ++k)
        frequencies[k] = p.sync != 0 ? DivisionFrequency(p.divisions[k], globals->tempo) : p.freeRates[k];
    frequencies[2] *= float(std::pow(256.0, double(sums[3])));

    float a[3];
    const float blockSeconds = 32.0f / globals->sampleRate;
    for (int k = 0; k < 3; ++k)
    {
        int i;
        float t;
        SplitLfoPhase(phases[k], i, t);
        phases[k] += LfoPhaseIncrement(frequencies[k], blockSeconds);
        const float* table = LfoTable(p.waves[k]);
        float v = 0.0f;
        if (table)
            v = (p.waves[k] == kLfoWaveSaw && k == 2) ? table[i] : LfoInterpolate(table, i, t);
        a[k] = v * 0.99999f;
    }
    // Maps the third wave's -1 to 1 onto one full turn; at 0 with p.angle 0, theta is pi and the
    // point becomes (-a[0], -a[1]).
    const float theta = (1.0f + a[2]) * 3.14159265f + p.angle;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const float x = a[0] * c - a[1] * s;
    const float y = a[0] * s + a[1] * c;
    const float values[kNumOutputs] = {a[0], a[1], a[2], (a[0] + a[1] + a[2]) / 3.0f, x, y, (x + y) / 2.0f};
    for (int j = 0; j < kNumOutputs; ++j)
        if (outputs[j].ConnectionCount() > 0)
            outputs[j].value.f = values[j];

    if (++blockCounter >= kSnapshotInterval)
    {
        blockCounter = 0;
        float* snapshot = &snapshots[snapshotCounter * 4];
        // With both waves within -1 to 1 the rotated point lies at most 1.414 from the centre, so
        // 0.35 keeps the coordinates between 0.005 and 0.995.
        snapshot[0] = 0.35f * x + 0.5f;
        snapshot[1] = 0.35f * y + 0.5f;
        snapshot[2] = 0.5f * c + 0.5f;
        snapshot[3] = 0.5f * s + 0.5f;
        // Slots fill in order from 0, so a report goes out only once each slot has been rewritten
        // since the last report or configure.
        if (++snapshotCounter >= kSnapshots)
        {
            snapshotCounter = 0;
            std::int32_t payload[kSnapshots * 4];
            for (int k = 0; k < kSnapshots * 4; ++k)
                payload[k] = std::int32_t(snapshots[k] * 16384.0f);
            ReportToControl(*this, payload, sizeof(payload));
        }
    }
}

} // namespace talvexsynth
