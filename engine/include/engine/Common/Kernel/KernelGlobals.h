#pragma once
// Kernel-wide settings that every module reads through its globals pointer.

#include "engine/Common/Kernel/BufferPool.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace talvexsynth
{

class IHostClock;
class KernelMessenger;

constexpr int kNumVoices = 32;
constexpr int kNumKernelPrograms = 4;

/** The sample rates the engine runs at, in Hz: its filters, oscillators and lines are made for these. */
constexpr double kMinSampleRate = 8000.0;
constexpr double kMaxSampleRate = 192000.0;
/** The rate that the modules' constants counted per sample were made for, in Hz. */
constexpr double kReferenceSampleRate = 44100.0;

/** Per-slot component spread (slots 0-40) and per-voice spread (voices 0-31). */
extern const float kSlotSpreadTable[41];
extern const float kVoiceSpreadTable[kNumVoices];

/**
    A setting that another thread may store while a block reads it: whole 32-bit loads and
    stores, no ordering; a block sees the old or the new value.
*/
class SharedFloat
{
public:
    SharedFloat(float value = 0.0f) : mValue(value) {}
    SharedFloat(const SharedFloat& other) : mValue(float(other)) {}
    SharedFloat& operator=(const SharedFloat& other)
    {
        *this = float(other);
        return *this;
    }
    SharedFloat& operator=(float value)
    {
        mValue.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator float() const { return mValue.load(std::memory_order_relaxed); }

private:
    std::atomic<float> mValue;
};

struct KernelGlobals
{
    SampleBlockPool* blockPool = nullptr;   ///< where modules take their output blocks
    std::uint64_t blockTime = 0;            ///< host time at the start of the current block
    std::uint64_t startTime = 0;            ///< host time when the kernel was built
    double hostClockFrequency = 1.0e9;      ///< ticks per second of the host clock
    KernelMessenger* kernel = nullptr;      ///< the kernel, for module reports
    float voicePressure[kNumVoices] = {};   ///< polyphonic aftertouch of each voice, 0-1
    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float doubleSampleRate = 88200.0f;
    float inverseDoubleSampleRate = 1.0f / 88200.0f;
    float samplesPerMs = 44.1f;
    float msPerSample = 1000.0f / 44100.0f;
    SharedFloat tempo = 120.0f;             ///< beats per minute
    float blockLength = 32.0f;
    float inverseBlockLength = 0.03125f;
    float blockDuration = 32.0f / 44100.0f; ///< seconds per block
    /**
        kReferenceSampleRate / sampleRate: a constant counted per sample at the reference rate
        times this counts the same per second at this rate. Exactly 1 at the reference rate.
    */
    double referenceRatio = 1.0;
    SharedFloat detuneGain = 0.0f;          ///< linear gain of the global detune
    const float* slotSpread = kSlotSpreadTable;
    const float* voiceSpread = kVoiceSpreadTable;
    SharedFloat tuningReference = 440.0f;   ///< Hz of A
    std::int32_t processingVariant = 1;
    IHostClock* hostClock = nullptr;        ///< the clock block times and start phases come from

    /**
        Recomputes every rate-derived value; block length stays 32. A rate outside kMinSampleRate
        ... kMaxSampleRate runs as the nearer end of that range; 0, a negative rate, NaN and
        infinity are ignored (the rate stays as it was).
    */
    void SetSampleRate(double rate);

    /** Binds the clock, takes its frequency and stamps the current time as start and block time. */
    void SetHostClock(IHostClock* clock);

    /** Current time of the host clock (0 without one). */
    std::uint64_t CurrentHostTime() const;

    /**
        The step of a one-pole glide taken once per block that moves as fast in seconds as the
        step k does at the reference rate: k itself there, 1 - (1 - k)^(44100 / rate) elsewhere.
    */
    float BlockGlide(float k) const
    {
        return referenceRatio == 1.0 ? k : float(1.0 - std::pow(1.0 - double(k), referenceRatio));
    }
};

} // namespace talvexsynth
