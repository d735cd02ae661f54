/*
 * Ranks sounding voices by a key built from program priority first and amplitude second.
 * SortVoices empties the tree, refills it and sorts it on each call; the tree holds pointers to
 * the caller's voices, not copies.
 */
#include "engine/Common/ProgramStuff/VoiceTree.h"

#include "Common/Kernel/Heap.h"
#include "engine/Common/ProgramStuff/Program.h"
#include "engine/Common/ProgramStuff/Voice.h"

namespace talvexsynth
{

namespace
{
// Smallest key at the root.
bool KeyBefore(const Voice* a, const Voice* b)
{
    return a->SortKey() < b->SortKey();
}
} // namespace

int VoiceTree::Put(Voice* voice)
{
    if (mCount > kCapacity)
        return 1;
    mEntries[mCount] = voice;
    HeapSiftUp(mEntries, mCount++, KeyBefore);
    return 0;
}

void VoiceTree::Sort()
{
    HeapSort(mEntries, mCount - 1, KeyBefore);
}

int SortVoices(Voice* voices, int voiceCount, Program* const* programs, int programCount, VoiceTree& tree)
{
    tree.Clear();
    for (int v = 0; v < voiceCount; ++v)
    {
        Voice& voice = voices[v];
        const int state = voice.GetState();
        if (state != Voice::kOn && state != Voice::kReleased)
            continue;
        const int program = voice.ProgramIndex();
        int priority = 0;
        if (program >= 0 && program < programCount && programs[program])
            priority = programs[program]->Header().Priority();
        float amplitude = voice.Amplitude();
        // The negated test also turns NaN into 0, since NaN fails the comparison.
        if (!(amplitude >= 0.0f))
            amplitude = 0.0f;
        if (amplitude > 1.0f)
            amplitude = 1.0f;
        const std::int32_t term = std::int32_t(amplitude * kAmplitudeSortScale) & 0x0FFFFFFF;
        // Priority fills the top 4 bits, so amplitude only decides between equal priorities:
        // priority 3 with term 5 gives 0x30000005.
        voice.SetSortKey(std::int32_t(std::uint32_t(priority & 0xF) << 28) | term);
        tree.Put(&voice);
    }
    tree.Sort();
    return tree.Size();
}

} // namespace talvexsynth
