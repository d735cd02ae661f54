#pragma once
// In-place radix-2 FFT of a power-of-two number of points, shared by the table generator and the tests.

#include <cmath>
#include <complex>
#include <vector>

namespace talvexsynth
{

/** Transforms data in place; the inverse is scaled by 1 / n. */
inline void Fft(std::vector<std::complex<double>>& data, bool inverse)
{
    const std::size_t n = data.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = 2.0 * 3.14159265358979323846 / double(length) * (inverse ? 1.0 : -1.0);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += length)
        {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> a = data[i + k];
                const std::complex<double> b = data[i + k + length / 2] * w;
                data[i + k] = a + b;
                data[i + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
    if (inverse)
        for (auto& x : data)
            x /= double(n);
}

} // namespace talvexsynth
