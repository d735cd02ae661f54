/*
 * Measuring helpers for module output: a power spectrum, a window to apply before it, and a
 * frequency read from zero crossings.
 */
#include "ModuleRig.h"

#include <Generated/tools/Fft.h>

#include <cmath>
#include <complex>

namespace talvexsynth::testing
{

std::vector<double> PowerSpectrum(const std::vector<double>& samples)
{
    std::vector<std::complex<double>> data(samples.begin(), samples.end());
    Fft(data, false);
    // For real input the upper half mirrors the lower one, so n / 2 bins are kept.
    std::vector<double> power(data.size() / 2);
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(data[k]);
    return power;
}

std::vector<double> BlackmanHarris(std::size_t n)
{
    std::vector<double> w(n);
    const double pi = 3.14159265358979323846;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double x = 2.0 * pi * double(i) / double(n);
        w[i] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    }
    return w;
}

double ZeroCrossingFrequency(const std::vector<float>& samples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            // Places the crossing on the straight line between both samples: -0.25 then 0.75
            // crosses a quarter of a sample after the first.
            const double position = double(i - 1) + double(-samples[i - 1]) / double(samples[i] - samples[i - 1]);
            if (first < 0.0)
                first = position;
            last = position;
            ++crossings;
        }
    // One crossing bounds no period, so the result is 0. Otherwise n crossings span n - 1 periods.
    if (crossings < 2)
        return 0.0;
    return double(crossings - 1) / (last - first) * sampleRate;
}

} // namespace talvexsynth::testing
