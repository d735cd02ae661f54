/*
 * The curve formulas behind the mapping tags, each as a ToValue and a ToPosition that undoes it.
 * Powers and exponentials are inverted by formula, PotA by bisection and the time tables by
 * finding the segment that holds the value. The Orvano curves expand a few breakpoints into a
 * dense table at construction and then read it through InterpolateInTable and
 * InverseInterpolateInTable. No curve changes after it is built.
 */
#include "basictools/math/mapping/PotardMapping.h"

#include <cassert>
#include <cmath>
#include <utility>

#include "basictools/ValueConversion.h"

namespace Brivant::MappingTools
{
namespace
{
float Sign(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// Inverse of a monotonic increasing function on [0, 1] by bisection.
template <typename F>
float Bisect(F f, float target)
{
    // Written as a negation so that a NaN target also ends here, with 0.
    if (!(target > f(0.0f)))
        return 0.0f;
    if (!(target < f(1.0f)))
        return 1.0f;
    float low = 0.0f;
    float high = 1.0f;
    for (int i = 0; i < 40; ++i)
    {
        // Each halving keeps f(low) < target <= f(high), which relies on f rising throughout.
        const float mid = 0.5f * (low + high);
        if (f(mid) < target)
            low = mid;
        else
            high = mid;
    }
    return 0.5f * (low + high);
}

// Entries are spaced evenly over [0, 1]. In the ten mixer times, position 0.5 gives s = 4.5,
// halfway between 779 and 1557, so 1168.
template <size_t N>
float TableValue(const float (&table)[N], float position)
{
    constexpr int last = static_cast<int>(N) - 1;
    if (position >= 1.0f)
        return table[last];
    if (!(position >= 0.0f)) // negative or not a number
        return table[0];
    const float s = static_cast<float>(last) * position;
    int i = static_cast<int>(s);
    // Keeps table[i + 1] inside the array should s reach the last index.
    if (i >= last)
        i = last - 1;
    const float f = s - static_cast<float>(i);
    return (1.0f - f) * table[i] + f * table[i + 1];
}

template <size_t N>
float TablePosition(const float (&table)[N], float value)
{
    constexpr int last = static_cast<int>(N) - 1;
    if (!(value > table[0]))
        return 0.0f;
    if (!(value < table[last]))
        return 1.0f;
    int i = 0;
    // Stopping at last - 1 leaves a following entry to interpolate towards. 1168 in the mixer
    // times stops at i = 4 with f = 0.5, and 4.5 / 9 gives 0.5 again.
    while (i < last - 1 && value >= table[i + 1])
        ++i;
    const float f = (value - table[i]) / (table[i + 1] - table[i]);
    return (static_cast<float>(i) + f) / static_cast<float>(last);
}

// Both tables must rise strictly, since TablePosition divides by the difference of neighbouring
// entries.
constexpr float kEnveloppeTimes[21] = {11, 22, 53, 98, 153, 231, 334, 488, 713, 1038, 1524,
                                       1992, 3129, 3700, 6017, 7900, 11931, 15200, 21340, 27435, 40000};
constexpr float kMixerTimes[10] = {0, 57, 170, 348, 779, 1557, 3720, 11584, 22395, 40525};
} // namespace

float PolynomialPotardMapping::ToValue(float p) const { return std::pow(p, mOrder); }
float PolynomialPotardMapping::ToPosition(float x) const { return std::pow(x, 1.0f / mOrder); }

// The power curve turned by half a turn: with order 2, position 0.5 gives 0.75 where
// PolynomialPotardMapping gives 0.25.
float InvPolynomialPotardMapping::ToValue(float p) const { return 1.0f - std::pow(1.0f - p, mOrder); }
float InvPolynomialPotardMapping::ToPosition(float x) const { return 1.0f - std::pow(1.0f - x, 1.0f / mOrder); }

// mNorm scales the curve so that position 1 gives exactly the value 1 in theory; with order 2 it
// is about 0.157, and position 0.5 gives about 0.27.
ExponentialPotardMapping::ExponentialPotardMapping(const std::string& tag, float order)
    : IPotardMapping(tag), mOrder(order), mNorm(1.0f / (std::exp(order) - 1.0f))
{
}
float ExponentialPotardMapping::ToValue(float p) const { return (std::exp(mOrder * p) - 1.0f) * mNorm; }
float ExponentialPotardMapping::ToPosition(float x) const { return std::log(x / mNorm + 1.0f) / mOrder; }

float BipolarExpPotardMapping::ToValue(float p) const
{
    // Each half runs the exponential outwards from the centre, and both give 0.5 there. With order
    // 2, positions 0.25 and 0.75 give about 0.37 and 0.63.
    if (p <= 0.5f)
        return 0.5f * (1.0f - (std::exp(mOrder * (1.0f - 2.0f * p)) - 1.0f) * mNorm);
    return 0.5f + 0.5f * (std::exp(mOrder * (2.0f * p - 1.0f)) - 1.0f) * mNorm;
}
float BipolarExpPotardMapping::ToPosition(float x) const
{
    if (x <= 0.5f)
        return 0.5f * (1.0f - std::log((1.0f - 2.0f * x) / mNorm + 1.0f) / mOrder);
    return 0.5f + 0.5f * std::log((2.0f * x - 1.0f) / mNorm + 1.0f) / mOrder;
}

float BipolarPolynomialPotardMapping::ToValue(float p) const
{
    const float d = 2.0f * p - 1.0f;
    // The power is taken of the distance and the sign put back afterwards, because pow of a
    // negative base with a fractional order is NaN. With order 2, position 0.25 has d = -0.5 and
    // gives 0.375.
    return 0.5f + 0.5f * Sign(d) * std::pow(std::fabs(d), mOrder);
}
float BipolarPolynomialPotardMapping::ToPosition(float x) const
{
    const float e = 2.0f * x - 1.0f;
    return 0.5f + 0.5f * Sign(e) * std::pow(std::fabs(e), 1.0f / mOrder);
}

float BipolarVariableCenterInvPowPotardMapping::ToValue(float p) const
{
    const float c = mCentre;
    // The two branches meet at c, where the curve is steepest for orders above 1. With order 2 and
    // centre 0.3, position 0.15 gives 0.075 and position 0.65 gives 0.825.
    if (p <= c)
        return c * std::pow(p / c, mOrder);
    return c + (1.0f - c) * (1.0f - std::pow(1.0f - (p - c) / (1.0f - c), mOrder));
}
float BipolarVariableCenterInvPowPotardMapping::ToPosition(float x) const
{
    const float c = mCentre;
    // exp(log(u) / order) is the order-th root of u. At x = 0 the logarithm is minus infinity, and
    // a positive order brings the result to 0.
    if (x <= c)
        return c * std::exp(std::log(x / c) / mOrder);
    return c + (1.0f - c) * (1.0f - std::exp(std::log(1.0f - (x - c) / (1.0f - c)) / mOrder));
}

float PotAMapping::ToValue(float p) const
{
    // The polynomial in nested form; it rises from 0 to about 1 and gives about 0.1 at position
    // 0.5.
    return p * ((((1.92725f * p - 2.4292266f) * p + 1.5810138f) * p - 0.1339677f) * p + 0.054930616f);
}
float PotAMapping::ToPosition(float x) const
{
    // A fifth-degree polynomial has no handy inverse formula, so the position is searched for.
    return Bisect([this](float p) { return ToValue(p); }, x);
}

float EnveloppeTimeMapping::ToValue(float p) const { return TableValue(kEnveloppeTimes, p); }
float EnveloppeTimeMapping::ToPosition(float x) const { return TablePosition(kEnveloppeTimes, x); }

float MixerTimeMapping::ToValue(float p) const { return TableValue(kMixerTimes, p); }
float MixerTimeMapping::ToPosition(float x) const { return TablePosition(kMixerTimes, x); }
} // namespace Brivant::MappingTools

namespace Brivant::Orvano
{
namespace
{
// The breakpoints are pairs of table index and value, running from index 0 to n, and only set the
// shape: reading renormalises them, and low and high supply the units. That is why Orv100_0 and
// Orv1000_5 can share breakpoints from 0 to 1 and yet give 50 and 500 at position 0.8.
struct TableDefinition
{
    const char* name;
    int n;
    std::vector<std::pair<int, float>> breakpoints;
    float low;
    float high;
};

const std::vector<TableDefinition>& TableDefinitions()
{
    static const std::vector<TableDefinition> definitions = {
        {"Orv50Herz", 1250, {{0, 0.f}, {500, 5.f}, {750, 10.f}, {950, 20.f}, {1250, 50.f}}, 0.f, 50.f},
        {"OrvDecayAdjust", 1250, {{0, 1.f}, {1250, 2.25f}}, 1.f, 2.25f},
        {"OrvHarmonic", 1250, {{0, 0.375f}, {625, 1.f}, {1250, 2.25f}}, 0.375f, 2.25f},
        {"Orv100_0", 1000, {{0, 0.f}, {320, 0.08f}, {560, 0.2f}, {800, 0.5f}, {1000, 1.f}}, 0.f, 100.f},
        {"Orv25_000Semitones", 1250, {{0, 0.f}, {500, 1.f}, {900, 5.f}, {1200, 20.f}, {1250, 25.f}}, 0.f, 25.f},
        {"Orv30_000", 1250,
         {{0, 0.f}, {250, 0.05f}, {375, 0.1f}, {475, 0.2f}, {625, 0.5f}, {750, 1.f}, {850, 2.f}, {950, 4.f},
          {1100, 10.f}, {1200, 20.f}, {1250, 30.f}},
         0.f, 30.f},
        {"Orv1000_5", 1000, {{0, 0.f}, {320, 0.08f}, {560, 0.2f}, {800, 0.5f}, {1000, 1.f}}, 0.f, 1000.f},
    };
    return definitions;
}

// The returned pointer stays valid because the static list is never changed.
const TableDefinition* FindDefinition(const std::string& name)
{
    for (const TableDefinition& definition : TableDefinitions())
        if (name == definition.name)
            return &definition;
    return nullptr;
}
} // namespace

bool OrvanoPotardMapping::IsKnownTable(const std::string& tableName)
{
    return FindDefinition(tableName) != nullptr;
}

OrvanoPotardMapping::OrvanoPotardMapping(const std::string& tag, const std::string& tableName)
    : IPotardMapping(tag)
{
    const TableDefinition* definition = FindDefinition(tableName);
    // An unknown name leaves mTable empty, which ToValue and ToPosition check for; CreateCurve
    // asks IsKnownTable first.
    if (definition == nullptr)
        return;
    mN = static_cast<float>(definition->n);
    mLow = definition->low;
    mHigh = definition->high;
    mTable.resize(static_cast<size_t>(definition->n) + 1);
    for (size_t b = 0; b + 1 < definition->breakpoints.size(); ++b)
    {
        const auto [i0, v0] = definition->breakpoints[b];
        const auto [i1, v1] = definition->breakpoints[b + 1];
        // The tables' breakpoints rise within the table.
        assert(i0 >= 0 && i0 < i1 && i1 <= definition->n);
        // Both ends are included, so a breakpoint shared by two segments is written twice with the
        // same value. In Orv50Herz, index 600 lies 100 of 250 steps from 5 to 10 and gets 7.
        for (int i = i0; i <= i1; ++i)
            mTable[static_cast<size_t>(i)] =
                static_cast<float>(v0 + (static_cast<double>(v1) - v0) * (i - i0) / static_cast<double>(i1 - i0));
    }
}

float OrvanoPotardMapping::ToValue(float p) const
{
    if (mTable.empty())
        return mLow;
    return mLow + (mHigh - mLow) * InterpolateInTable(mTable.data(), p, mN);
}

float OrvanoPotardMapping::ToPosition(float x) const
{
    if (mTable.empty())
        return 0.0f;
    // x arrives in the table's own units and may lie outside low to high;
    // InverseInterpolateInTable then returns the nearer end. In Orv50Herz, 7 gives t = 0.14, index
    // 600 and position 0.48.
    const float t = mHigh == mLow ? 0.0f : (x - mLow) / (mHigh - mLow);
    return InverseInterpolateInTable(mTable.data(), t, mN);
}
} // namespace Brivant::Orvano
