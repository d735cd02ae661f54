#pragma once
// The per-block list of active voices, ordered by sort key.

#include <cstdint>

namespace talvexsynth
{

class Voice;
class Program;

/** A 1-based heap of up to 32 voices, smallest sort key at the root; Sort leaves keys descending. */
class VoiceTree
{
public:
    static constexpr int kCapacity = 32;

    void Clear() { mCount = 1; }
    /** 0, or 1 when the list already holds 32 voices. */
    int Put(Voice* voice);
    void Sort();
    /** Number of voices held. */
    int Size() const { return mCount - 1; }
    /** Entry i, 1-based. */
    Voice* operator[](int i) const { return mEntries[i]; }

private:
    int mCount = 1;
    Voice* mEntries[kCapacity + 1] = {};
};

/** Scale of the amplitude term of a voice's sort key: keeps it within bits 0-27. */
constexpr float kAmplitudeSortScale = 268435455.0f;

/**
    Fills tree with the voices in state 1 or 2, keyed by their program's priority (bits 28-31)
    and their amplitude, and sorts it; returns the number of active voices.
*/
int SortVoices(Voice* voices, int voiceCount, Program* const* programs, int programCount, VoiceTree& tree);

} // namespace talvexsynth
