#pragma once
// Values of several voices side by side, for effects that process the voices of a program
// together so that their serial chains overlap. Lanes<1> is a plain double, Lanes<2> a vector of
// two doubles (GCC vector extension: one SSE2 register on any x86-64), Lanes<4> and Lanes<8>
// pairs of narrower lanes. Every lane runs exactly the operations a double would, in the same
// order, so each voice gets the result it gets alone.

#include <cmath>
#include <cstdint>

namespace talvexsynth
{

/**
    Two halves of lanes side by side. GCC lowers a vector wider than the target's registers
    poorly where it compares and selects (lane by lane, through memory), so wider lanes are
    built of SSE2 pairs.
*/
template <typename V>
struct LanePair
{
    V lo, hi;
};

template <int N>
struct LaneTraits
{
    static_assert(N >= 4 && N % 2 == 0, "more than two lanes come in pairs");
    using Value = LanePair<typename LaneTraits<N / 2>::Value>;
    using Mask = LanePair<typename LaneTraits<N / 2>::Mask>;
};

template <>
struct LaneTraits<2>
{
    typedef double Value __attribute__((vector_size(2 * sizeof(double))));
    using Mask = decltype(Value{} < Value{}); ///< 64-bit lanes, all ones where true
};

template <>
struct LaneTraits<1>
{
    using Value = double;
    using Mask = bool;
};

template <int N>
using Lanes = typename LaneTraits<N>::Value;
template <int N>
using LaneMask = typename LaneTraits<N>::Mask;

template <typename V>
inline LanePair<V> operator+(LanePair<V> a, LanePair<V> b)
{
    return {a.lo + b.lo, a.hi + b.hi};
}

template <typename V>
inline LanePair<V> operator-(LanePair<V> a, LanePair<V> b)
{
    return {a.lo - b.lo, a.hi - b.hi};
}

template <typename V>
inline LanePair<V> operator*(LanePair<V> a, LanePair<V> b)
{
    return {a.lo * b.lo, a.hi * b.hi};
}

template <typename V>
inline LanePair<V> operator/(LanePair<V> a, LanePair<V> b)
{
    return {a.lo / b.lo, a.hi / b.hi};
}

template <typename V>
inline LanePair<V> operator+(LanePair<V> a, double b)
{
    return {a.lo + b, a.hi + b};
}

template <typename V>
inline LanePair<V> operator*(LanePair<V> a, double b)
{
    return {a.lo * b, a.hi * b};
}

template <typename V>
inline LanePair<V> operator*(double a, LanePair<V> b)
{
    return {a * b.lo, a * b.hi};
}

template <typename V>
inline LanePair<V> operator-(LanePair<V> a)
{
    return {-a.lo, -a.hi};
}

template <typename V>
inline auto operator<(LanePair<V> a, LanePair<V> b) -> LanePair<decltype(a.lo < b.lo)>
{
    return {a.lo < b.lo, a.hi < b.hi};
}

inline double LaneAbs(double v)
{
    return std::fabs(v);
}

inline double LaneCopySign(double magnitude, double sign)
{
    return std::copysign(magnitude, sign);
}

inline double LaneSelect(bool mask, double a, double b)
{
    return mask ? a : b;
}

namespace lanes
{
template <typename V>
using MaskOf = decltype(V{} < V{});

template <typename V>
inline MaskOf<V> SignBits()
{
    return MaskOf<V>{} + std::int64_t(INT64_MIN);
}
} // namespace lanes

template <typename V>
inline V LaneAbs(V v)
{
    return V(lanes::MaskOf<V>(v) & ~lanes::SignBits<V>());
}

template <typename V>
inline V LaneCopySign(V magnitude, V sign)
{
    using M = lanes::MaskOf<V>;
    return V((M(magnitude) & ~lanes::SignBits<V>()) | (M(sign) & lanes::SignBits<V>()));
}

template <typename M, typename V>
inline V LaneSelect(M mask, V a, V b)
{
    return mask ? a : b;
}

/** Lane `lane` of v (a double has only lane 0). */
inline double LaneGet(double v, int)
{
    return v;
}

inline void LaneSet(double& v, int, double value)
{
    v = value;
}

inline void LaneSetMask(bool& mask, int, bool value)
{
    mask = value;
}

template <typename V>
inline double LaneGet(const V& v, int lane)
{
    return v[lane];
}

template <typename V>
inline void LaneSet(V& v, int lane, double value)
{
    v[lane] = value;
}

template <typename M>
inline void LaneSetMask(M& mask, int lane, bool value)
{
    mask[lane] = value ? -1 : 0;
}

template <typename V>
inline LanePair<V> LaneAbs(LanePair<V> v)
{
    return {LaneAbs(v.lo), LaneAbs(v.hi)};
}

template <typename V>
inline LanePair<V> LaneCopySign(LanePair<V> magnitude, LanePair<V> sign)
{
    return {LaneCopySign(magnitude.lo, sign.lo), LaneCopySign(magnitude.hi, sign.hi)};
}

template <typename M, typename V>
inline LanePair<V> LaneSelect(LanePair<M> mask, LanePair<V> a, LanePair<V> b)
{
    return {LaneSelect(mask.lo, a.lo, b.lo), LaneSelect(mask.hi, a.hi, b.hi)};
}

/** The half of a pair that holds lane; lane becomes its index there. */
template <typename V>
inline V& HalfOf(LanePair<V>& v, int& lane)
{
    constexpr int kHalf = sizeof(V) / sizeof(double);
    if (lane < kHalf)
        return v.lo;
    lane -= kHalf;
    return v.hi;
}

template <typename V>
inline double LaneGet(LanePair<V> v, int lane)
{
    const V& half = HalfOf(v, lane);
    return LaneGet(half, lane);
}

template <typename V>
inline void LaneSet(LanePair<V>& v, int lane, double value)
{
    V& half = HalfOf(v, lane);
    LaneSet(half, lane, value);
}

template <typename M>
inline void LaneSetMask(LanePair<M>& mask, int lane, bool value)
{
    M& half = HalfOf(mask, lane);
    LaneSetMask(half, lane, value);
}

/** Every lane set to value. */
template <typename V>
inline V LaneSplat(double value)
{
    return V{} + value;
}

/** Single-precision lanes beside Lanes<N>: a float, or N floats in one vector. */
template <int N>
struct FloatLaneTraits
{
    typedef float Value __attribute__((vector_size(N * sizeof(float))));
};

template <>
struct FloatLaneTraits<1>
{
    using Value = float;
};

template <int N>
using FloatLanes = typename FloatLaneTraits<N>::Value;

inline float LaneToFloat(double v)
{
    return float(v);
}

inline double LaneToDouble(float v)
{
    return double(v);
}

inline FloatLanes<4> LaneToFloat(const Lanes<4>& v)
{
    return FloatLanes<4>{float(v.lo[0]), float(v.lo[1]), float(v.hi[0]), float(v.hi[1])};
}

inline Lanes<4> LaneToDouble(FloatLanes<4> v)
{
    return {Lanes<2>{double(v[0]), double(v[1])}, Lanes<2>{double(v[2]), double(v[3])}};
}

} // namespace talvexsynth
