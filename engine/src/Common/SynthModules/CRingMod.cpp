#include "CRingMod.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "EffectTools.h"
#include "FiniteState.h"
#include "SemitoneTable.h"

#include <algorithm>
#include <cmath>

namespace talvexsynth
{

void CRingMod::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindRingMod, record, kernelGlobals);
    output.PostConstruct(kernelGlobals ? kernelGlobals->blockPool : nullptr);
    ClearState();
    SetRate(kernelGlobals ? kernelGlobals->sampleRate : 44100.0f);
}

void CRingMod::SetRate(float rate)
{
    pole = float(std::pow(10.0, -208.0 / double(rate)));
    oneMinusPole = 1.0f - pole;
    poleRate = rate;
}

void CRingMod::ClearState()
{
    carrierCos = 1.0;
    carrierSin = 0.0;
    carrierStep = 0.0;
    highPass = 0.0;
}

double CRingMod::CarrierRadius(double k, double frequency) const
{
    // The pair swings by sqrt(form) / cos(pi f / rate), and cos(pi f / rate) = sqrt(1 - k^2 / 4).
    // The radius gives it the swing the same carrier has at the reference rate, 1 / cos(pi f /
    // 44100): exactly 1 there.
    if (globals->referenceRatio == 1.0)
        return 1.0;
    return std::sqrt(1.0 - 0.25 * k * k) / std::cos(3.14159265358979323846 * frequency / kReferenceSampleRate);
}

void CRingMod::TakeStep(double k, double frequency)
{
    // The pair keeps c^2 + s^2 - k c s for its step k: the square of its radius from its start (1,
    // 0), whatever k is. A new step would change that value, and so the swing, by (k_old - k) c s;
    // changes that follow a modulation add up. Scaling the pair back to the radius for the new
    // step gives it the swing a carrier started at this step has. An unchanged step leaves the
    // pair alone.
    if (k == carrierStep)
        return;
    carrierStep = k;
    const double form = carrierCos * carrierCos + carrierSin * carrierSin - k * carrierCos * carrierSin;
    const double scale = CarrierRadius(k, frequency) / std::sqrt(form);
    carrierCos *= scale;
    carrierSin *= scale;
}

void CRingMod::KeepFinite()
{
    if (AllFinite(carrierCos, carrierSin, highPass) && BlockFinite(output))
        return;
    ClearState();
    Silence(output);
}

void CRingMod::DoCleanUp()
{
    output.CleanUp();
    header = 0;
}

void CRingMod::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                         const std::uint8_t* counts)
{
    if (!counts)
        return;
    // Input 0 carries the key trigger (one connection, not read), 1 the audio, 2 an optional
    // external modulator; the modulations of inputs 3-5 follow their connections.
    const AudioInput audio = AudioInputOf(connections, buffers, counts, 1);
    const AudioInput modulator = AudioInputOf(connections, buffers, counts, 2);
    if ((audio.count > 0 && !audio.audioRate) || (modulator.count > 0 && !modulator.audioRate))
        return;
    float* out = output.GetData();
    if (audio.count == 0 || !out || !audio.samples)
        return;
    float m[3];
    ModulationSums(connections, buffers, counts, 3, 3, m);
    const RingModParameters& p = Params();
    const double g1 = audio.gain;
    const float* in = audio.samples;

    if (modulator.count > 0)
    {
        const float* carrier = modulator.samples ? modulator.samples : kSilentBlock;
        const double dw = p.dryWet;
        const double g2 = modulator.gain;
        for (int i = 0; i < kBlockLength; ++i)
        {
            const double x = double(in[i]) * g1;
            out[i] = float(x * (double(carrier[i]) * g2 * dw + (1.0 - dw)));
        }
        return;
    }

    if (globals->sampleRate != poleRate)
        SetRate(globals->sampleRate);
    const double frequency = std::min(3000.0f, p.frequency * SemitonePower(48.0f * m[0]));
    const float amount = p.amount * SemitonePower(30.0f * m[1]);
    const double k = 2.0 * std::sin(3.14159265358979323846 * frequency / double(globals->sampleRate));
    TakeStep(k, frequency);
    const double w = p.bypass == 1 ? 0.0 : double(p.dryWet);
    const double level = p.level;
    for (int i = 0; i < kBlockLength; ++i)
    {
        const double x = double(in[i]) * g1;
        // Coupled sine-cosine pair: its frequency is exactly f for k = 2 sin(pi f / rate).
        carrierCos -= k * carrierSin;
        carrierSin += k * carrierCos;
        const double y = double(1.4f * float(carrierSin) + 0.2f - amount) * x;
        const double y2 = 0.6 * y;
        highPass = Flush(double(oneMinusPole) * y2 + double(pole) * highPass);
        out[i] = float((x * (1.0 - w) + (y2 - highPass) * w) * level);
    }
}

} // namespace talvexsynth
