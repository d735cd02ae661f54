#pragma once
// Bounded access to a parameter chunk as the kind readers receive it.

#include <cstdint>

namespace talvexsynth
{

/**
    A chunk block as delivered to the audio side: two block words followed by the chunk itself,
    so chunk word n is block word n + 2. Words at or beyond the chunk length are never read:
    a short chunk leaves the remaining fields of a record as they were.
*/
class ChunkView
{
public:
    /** block must hold at least length + 2 words; a negative length reads nothing. */
    ChunkView(const std::int16_t* block, int length) : mBlock(block), mLength(block ? length : 0) {}

    /** True when chunk word n exists. */
    bool Has(int n) const { return n >= 0 && n < mLength; }

    /** Chunk word n (0 when it does not exist). */
    std::int16_t Word(int n) const { return Has(n) ? mBlock[n + 2] : std::int16_t(0); }

    /** Chunk word n as a fixed-point value (word / 16384). */
    float Fixed(int n) const { return float(Word(n)) / 16384.0f; }

    /** Reads word n into target when it exists. */
    template <typename T, typename Convert>
    void Read(int n, T& target, Convert convert) const
    {
        if (Has(n))
            target = convert(Word(n));
    }

    int Length() const { return mLength; }
    const std::int16_t* Block() const { return mBlock; }

private:
    const std::int16_t* mBlock;
    int mLength;
};

} // namespace talvexsynth
