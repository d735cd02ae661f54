// Writes the engine's generated tables: the band-limited step of the oscillators and the noise
// recordings of the ambient noise module. Seeded, so every run writes the same files.
//
//   engine_generate_tables <output folder>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Fft.h"

namespace
{

constexpr double kPi = 3.14159265358979323846;

using Complex = std::complex<double>;

// Minimum-phase band-limited step: a Blackman-windowed sinc made minimum phase through its real
// cepstrum, integrated and normalised to end at 1. 33 samples at 64 phases per sample.
std::vector<double> MinBlep()
{
    const int oversampling = 64;
    const int zeroCrossings = 16;
    const int length = 2 * zeroCrossings * oversampling + 1;
    std::vector<double> impulse(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        const double x = double(i - length / 2) / double(oversampling) * 0.92; // a little below Nyquist
        const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double w = 2.0 * kPi * double(i) / double(length - 1);
        const double blackman = 0.42 - 0.5 * std::cos(w) + 0.08 * std::cos(2.0 * w);
        impulse[std::size_t(i)] = sinc * blackman;
    }
    const std::size_t n = 1 << 15;
    std::vector<Complex> spectrum(n);
    for (int i = 0; i < length; ++i)
        spectrum[std::size_t(i)] = impulse[std::size_t(i)];
    talvexsynth::Fft(spectrum, false);
    std::vector<Complex> cepstrum(n);
    for (std::size_t i = 0; i < n; ++i)
        cepstrum[i] = std::log(std::max(std::abs(spectrum[i]), 1e-100));
    talvexsynth::Fft(cepstrum, true);
    // Fold the cepstrum onto its causal half.
    for (std::size_t i = 1; i < n / 2; ++i)
    {
        cepstrum[i] *= 2.0;
        cepstrum[n - i] = 0.0;
    }
    talvexsynth::Fft(cepstrum, false);
    for (auto& x : cepstrum)
        x = std::exp(x);
    talvexsynth::Fft(cepstrum, true);
    // The first 64 phases only hold the faint start of the rise: the step begins one sample later.
    const int rows = 33;
    std::vector<double> step(static_cast<std::size_t>(rows * oversampling));
    double sum = 0.0;
    for (int i = 0; i < oversampling; ++i)
        sum += cepstrum[std::size_t(i)].real();
    for (std::size_t i = 0; i < step.size(); ++i)
    {
        sum += cepstrum[i + std::size_t(oversampling)].real();
        step[i] = sum;
    }
    const double last = step.back();
    for (auto& v : step)
        v /= last;
    // Start at exactly 0 and end at exactly 1.
    const double first = step.front();
    for (auto& v : step)
        v = (v - first) / (1.0 - first);
    step.back() = 1.0;
    return step;
}

// 32-bit linear congruential generator with a fixed seed.
struct Random
{
    std::uint32_t state;
    double Next() // uniform in [-1, 1)
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

std::vector<double> White(std::size_t count, std::uint32_t seed)
{
    Random random{seed};
    std::vector<double> out(count);
    for (auto& v : out)
        v = random.Next();
    return out;
}

// Pink noise from white noise through Kellet's filter at the given sample rate.
std::vector<double> Pink(std::size_t count, std::uint32_t seed, double sampleRate)
{
    Random random{seed};
    std::vector<double> out(count);
    double b[7] = {};
    const double scale = 44100.0 / sampleRate;
    auto pole = [&](double p) { return std::pow(p, scale); };
    for (auto& v : out)
    {
        const double white = random.Next();
        b[0] = pole(0.99886) * b[0] + white * 0.0555179;
        b[1] = pole(0.99332) * b[1] + white * 0.0750759;
        b[2] = pole(0.96900) * b[2] + white * 0.1538520;
        b[3] = pole(0.86650) * b[3] + white * 0.3104856;
        b[4] = pole(0.55000) * b[4] + white * 0.5329522;
        b[5] = -0.7616 * b[5] - white * 0.0168980;
        v = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
        b[6] = white * 0.115926;
    }
    return out;
}

// A quiet room: low-passed noise with a slow swell.
std::vector<double> Ambient(std::size_t count, std::uint32_t seed, double sampleRate)
{
    Random random{seed};
    std::vector<double> out(count);
    double low = 0.0;
    const double a = std::exp(-2.0 * kPi * 900.0 / sampleRate);
    for (std::size_t i = 0; i < count; ++i)
    {
        low = a * low + (1.0 - a) * random.Next();
        const double swell = 0.75 + 0.25 * std::sin(2.0 * kPi * double(i) / double(count));
        out[i] = low * swell;
    }
    return out;
}

// Without direct current, scaled to the given peak.
std::vector<double> Normalised(std::vector<double> v, double peak)
{
    double mean = 0.0;
    for (double x : v)
        mean += x;
    mean /= double(v.size());
    for (auto& x : v)
        x -= mean;
    double max = 0.0;
    for (double x : v)
        max = std::max(max, std::fabs(x));
    for (auto& x : v)
        x *= peak / max;
    return v;
}

void WriteFloats(FILE* out, const char* name, const std::vector<double>& values)
{
    std::fprintf(out, "const float %s[%zu] = {\n", name, values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        char number[32];
        std::snprintf(number, sizeof(number), "%.9g", values[i]);
        const bool hasPoint = std::string(number).find_first_of(".e") != std::string::npos;
        std::fprintf(out, "%s%sf,%s", number, hasPoint ? "" : ".0", (i % 8 == 7) ? "\n" : " ");
    }
    std::fprintf(out, "};\n\n");
}

// Noise is stored as 16-bit samples; NoiseTables.h reads them back scaled by 1 / 32768.
void WriteSamples(FILE* out, const char* name, const std::vector<double>& values)
{
    std::fprintf(out, "const std::int16_t %s[%zu] = {\n", name, values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const long sample = std::lround(values[i] * 32768.0);
        std::fprintf(out, "%ld,%s", std::max(-32768L, std::min(32767L, sample)), (i % 16 == 15) ? "\n" : "");
    }
    std::fprintf(out, "};\n\n");
}

const char* kHeader = "// Generated by engine/src/Generated/tools/GenerateTables.cpp: do not edit.\n\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 1;
    }
    const std::string folder = argv[1];

    FILE* blep = std::fopen((folder + "/MinBlepTable.cpp").c_str(), "w");
    if (!blep)
        return 1;
    std::fprintf(blep, "%s#include \"MinBlepTable.h\"\n\nnamespace talvexsynth\n{\n\n", kHeader);
    WriteFloats(blep, "gTableMinblep1664", MinBlep());
    std::fprintf(blep, "} // namespace talvexsynth\n");
    std::fclose(blep);

    FILE* noise = std::fopen((folder + "/NoiseTables.cpp").c_str(), "w");
    if (!noise)
        return 1;
    std::fprintf(noise, "%s#include \"NoiseTables.h\"\n\nnamespace talvexsynth\n{\n\n", kHeader);
    const double peak = 0.7;
    WriteSamples(noise, "gTableNoiseTalvexWhite44100", Normalised(White(88100, 0x5eed0001u), peak));
    WriteSamples(noise, "gTableNoiseTalvexPink44100", Normalised(Pink(88100, 0x5eed0002u, 44100.0), peak));
    WriteSamples(noise, "gTableNoiseTalvexAmbient44100", Normalised(Ambient(15938, 0x5eed0003u, 44100.0), peak));
    WriteSamples(noise, "gTableNoiseTalvexWhite96000", Normalised(White(88100, 0x5eed0004u), peak));
    WriteSamples(noise, "gTableNoiseTalvexPink96000", Normalised(Pink(88100, 0x5eed0005u, 96000.0), peak));
    WriteSamples(noise, "gTableNoiseTalvexAmbient96000", Normalised(Ambient(15938, 0x5eed0006u, 96000.0), peak));
    std::fprintf(noise, "} // namespace talvexsynth\n");
    std::fclose(noise);
    return 0;
}
