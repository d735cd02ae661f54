/*
 * Builds and edits the parameter chunks of a two-part synthesiser and hands them to the kernel.
 * Program 0 holds the shared chunks (multi, mixer, arpeggio, effects), while programs 1 and 2 hold
 * the two parts, which several methods index from zero as part 0 and 1. Setters write words into a
 * chunk and then pass that chunk to SendChunk. The multi, poly, arpeggio, priority, unison and
 * hold settings live in members, and UpdateProgramModes turns them into chunk words and kernel
 * messages, so those setters store first and call it last. InitializeDefault must run
 * PostConstruct and fill the chunks before anything is sent.
 */
#include "engine/Software/TalvexKernelProgram.h"

#include "engine/Software/IHostNotifier.h"
#include "engine/Software/KernelMessage.h"
#include "engine/Software/SoftwareKernel.h"

#include <algorithm>
#include <iterator>

namespace talvexsynth
{

namespace
{
/** Words first ... last of a slot's chunk take value. */
struct WordRange
{
    int slot;
    int first;
    int last;
    std::int16_t value;
};

// Holds only the words that differ from what ResetChunk leaves behind or that are spelled out for
// clarity; InitDefaultProgram applies the rows from top to bottom, so a later row would win over
// an earlier one on the same word.
const WordRange kDefaultProgram[] = {
    {1, 7, 7, 3440},    {1, 8, 8, 8192},     {1, 9, 9, 1638},
    {2, 8, 9, 8192},    {2, 10, 10, 5406},   {2, 13, 15, -1},
    {3, 8, 8, 8192},    {3, 9, 9, 9011},     {3, 10, 10, 5242},   {3, 13, 15, -1},
    {4, 7, 7, 163},     {4, 8, 8, 16},       {4, 9, 9, 0},        {4, 10, 10, 1},     {4, 11, 11, 6},
    {4, 12, 16, 1},
    {5, 7, 7, 16384},   {5, 8, 9, 0},        {5, 10, 16, 1},      {5, 17, 17, 2},
    {6, 9, 9, 1638},    {6, 10, 10, 6553},   {6, 11, 11, 1638},   {6, 13, 15, 16384}, {6, 16, 19, 1},
    {7, 9, 9, 1638},    {7, 10, 10, 6553},   {7, 11, 11, 1638},   {7, 13, 14, 16384}, {7, 15, 15, 6553},
    {7, 16, 19, 1},
    {8, 3, 3, 1},       {8, 7, 7, 11468},    {8, 10, 10, 1},
    {9, 7, 8, 16384},
    {10, 7, 15, 8192},  {10, 16, 16, 12288}, {11, 7, 15, 8192},   {11, 16, 16, 12288},
    {12, 8, 10, 8192},  {12, 11, 11, 2},     {12, 12, 12, 8192},  {12, 17, 17, 8192}, {12, 18, 18, 12288},
    {13, 8, 10, 8192},  {13, 11, 11, 2},     {13, 12, 12, 8192},  {13, 17, 17, 8192}, {13, 18, 18, 12288},
    {14, 7, 8, 8192},   {14, 10, 11, 8192},  {14, 14, 16, 8192},  {14, 17, 17, 12288},
    {15, 7, 8, 8192},   {15, 10, 11, 8192},  {15, 14, 16, 8192},  {15, 17, 17, 12288},
    {16, 7, 7, 2621},   {16, 8, 8, 8192},    {16, 9, 9, 4915},    {16, 10, 11, 8192}, {16, 12, 12, 7864},
    {16, 13, 14, 8192}, {16, 15, 15, 11468}, {16, 16, 16, 8192},  {16, 21, 21, 8192}, {16, 23, 23, 12288},
    {17, 7, 7, 2621},   {17, 8, 8, 8192},    {17, 9, 9, 4915},    {17, 10, 11, 8192}, {17, 12, 12, 7864},
    {17, 13, 14, 8192}, {17, 15, 15, 11468}, {17, 16, 16, 8192},  {17, 21, 21, 8192}, {17, 23, 23, 12288},
    {18, 7, 7, 3},      {18, 8, 11, 8192},   {18, 13, 13, 8192},  {18, 14, 14, 2},    {18, 18, 18, 12288},
    {19, 7, 7, 3},      {19, 8, 11, 8192},   {19, 13, 13, 8192},  {19, 14, 14, 2},    {19, 18, 18, 12288},
    {23, 15, 15, 1},
    {24, 7, 8, 1},      {24, 9, 9, 8192},    {24, 10, 10, 4},     {24, 12, 12, 31},   {24, 14, 14, 1},
    {24, 16, 17, 1},    {24, 19, 20, 1638},  {24, 21, 21, 16384}, {24, 22, 22, 1638}, {24, 119, 150, 8192},
    {26, 7, 7, 327},    {26, 8, 11, 16384},  {26, 12, 12, 3},     {26, 14, 14, 1},    {26, 15, 15, 2},
    {26, 16, 16, -1},
    {27, 15, 15, 1},    {27, 17, 17, 8},
    {29, 7, 7, 8192},   {29, 10, 10, 0},     {29, 11, 11, 1},
    {30, 7, 7, 8192},   {30, 11, 11, 1}};

struct DefaultLink
{
    int sourceSlot;
    int sourcePort;
    int destinationSlot;
    int destinationPort;
    std::int16_t amount;
    std::uint16_t offset;
};

// InitConnections walks kDefaultConnections entries, so the rows and that constant must change
// together: a missing row would be zero-filled and become a link from slot 0 to slot 0. Rows with
// amount 0 are loaded like the others.
const DefaultLink kDefaultLinks[TalvexKernelProgram::kDefaultConnections] = {
    {0, 0, 6, 0, 16384, 0},     {0, 0, 7, 0, 16384, 0},     {24, 3, 6, 0, 16384, 0},    {24, 3, 7, 0, 16384, 0},
    {20, 0, 23, 0, 16384, 0},   {20, 0, 25, 0, 16384, 0},   {0, 0, 1, 0, 16384, 0},     {20, 0, 24, 0, 16384, 0},
    {20, 0, 29, 1, 16384, 0},   {21, 0, 30, 1, 16384, 0},   {1, 0, 2, 0, 16384, 49},    {1, 0, 3, 0, 16384, 49},
    {1, 5, 2, 0, 16384, 160},   {1, 5, 3, 0, 16384, 160},   {1, 0, 5, 1, 16384, 193},   {2, 0, 9, 0, 16384, 0},
    {3, 0, 9, 1, 16384, 0},     {2, 4, 3, 3, 16384, 0},     {3, 0, 2, 0, 0, 49},        {9, 0, 4, 0, 16384, 0},
    {4, 0, 5, 0, 16384, 0},     {5, 0, 8, 0, 16384, 0},     {23, 0, 29, 0, 16384, 0},   {23, 0, 30, 0, 16384, 0},
    {29, 0, 5, 1, 0, 147},      {29, 0, 8, 2, 0, 1},        {29, 0, 2, 0, 0, 114},      {29, 0, 3, 0, 0, 114},
    {30, 0, 2, 0, 0, 114},      {30, 0, 3, 0, 0, 114},      {6, 0, 8, 4, 16384, 0},     {7, 0, 2, 2, 12288, 0},
    {7, 0, 2, 0, 0, 132},       {7, 0, 3, 0, 0, 132},       {7, 0, 5, 1, 16384, 65},    {24, 2, 5, 1, 16384, 65},
    {26, 0, 4, 3, 32767, 0},    {26, 0, 2, 5, 32767, 0},    {26, 0, 3, 5, 32767, 0},    {26, 1, 2, 4, 0, 0},
    {26, 1, 3, 4, 16384, 0},    {26, 3, 23, 5, 16384, 0},   {22, 0, 31, 0, 16384, 0},   {24, 0, 31, 0, 16384, 0},
    {25, 0, 31, 0, 16384, 0}};

/** Nested chunk of each effect kind (i = effect index, added to word 1). */
struct EffectBody
{
    int kind;
    // Number of leading chunk words that SetEffectKind copies; it equals word 2 of the chunk, so
    // both must change together, and it may not exceed 30.
    int words;
    std::int16_t chunk[30];
};

// The position in this table is the kind number taken by SetEffectKind and returned by
// GetEffectKind, so reordering rows renumbers the effects. Word 1 of each row has a zero low byte,
// which leaves room for the effect index.
const EffectBody kEffectBodies[5] = {
    {kKindBypass, 7, {259, 5632, 7, -1, 0, 0, 0}},
    {kKindChorus, 20, {259, 6144, 20, -1, 0, 0, 0, 0, 11468, 9830, 9830, 2, 13107, 0, 0, 2, 0, 6553, 12288, 0}},
    {kKindDelay,
     21,
     {259, 7168, 21, -1, 0, 0, 0, 11468, 11468, 9830, 9830, 0, 0, 0, 14745, 8192, 8192, 8192, 0, 12288, 0}},
    {kKindReverb, 17, {259, 7424, 17, -1, 0, 0, 0, 13107, 9830, 13107, 13107, 1638, 6553, 3276, 1, 12288, 0}},
    {kKindAnalogDualPhaser,
     30,
     {259,  10240, 30,   -1,   0, 0,    0,    8192, 8192, 8192, 8192, 2, 8192, 8192, 8192,
      8192, 2,     8192, 8192, 0, 0,    0,    0,    8192, 8192, 8192, 1, 0,    12288, 0}}};

constexpr int kProgramEntryWords = 10;
constexpr int kFirstEffectSlot = 35;
constexpr int kNoteColourSplitLow = 1;
constexpr int kNoteColourSplitHigh = 6;
constexpr int kNoteColourWhole = 16;

// Entries are packed after 7 leading words and p counts from 1: program 1 starts at word 7 and
// program 2 at 17, so the key range of program 2 (offsets 8 and 9) sits in words 25 and 26.
int EntryWord(int p, int offset)
{
    return 7 + kProgramEntryWords * (p - 1) + offset;
}
} // namespace

TalvexKernelProgram::TalvexKernelProgram(SoftwareKernel& kernel) : SoftwareKernelProgram(kernel) {}

void TalvexKernelProgram::InitKernelChunks()
{
    int length = 0;
    std::int16_t* multi = GetParamChunk(0, kSlotMulti, length);
    for (int p = 1; p <= 2; ++p)
    {
        // The last two words are the low and high key, so both programs start with the full range
        // 0 to 127.
        const std::int16_t entry[kProgramEntryWords] = {1, 0, 0, 8, 12288, 0, 0, 0, 0, 127};
        std::copy(std::begin(entry), std::end(entry), multi + EntryWord(p, 0));
    }
    std::int16_t* mixer = GetParamChunk(0, kSlotMixer, length);
    mixer[11] = 16384;
    mixer[12] = 16384;
    // On the scale used by SetMasterGain, where 16384 is 1.0, this is a gain of 0.5.
    mixer[28] = 8192;
    for (int i = 0; i < kNumEffects; ++i)
    {
        std::int16_t* effect = GetParamChunk(0, kFirstEffectSlot + i, length);
        effect[10] = 511;
        // Words 11 and 12 carry the same values as words 1 and 2 of the bypass body placed at word
        // 10, again with the effect index in the low byte.
        effect[11] = std::int16_t(5632 + i);
        effect[12] = 7;
    }
    GetParamChunk(0, kSlotArpeggio, length)[13] = 11468;
}

void TalvexKernelProgram::InitializeDefault()
{
    PostConstruct(8);
    InitKernelChunks();
    InitDefaultProgram(0);
    InitDefaultProgram(1);
    NewPreset(1);
    SendChunkForProg(1);
    SendChunkForProg(2);
    // The shared chunks; SaveMulti writes the same slots in the same order.
    for (const int slot : {33, 34, 35, 36, 37, 40})
        SendChunk(0, slot);
    PresetEnd(1);
    PresetEnd(2);
    // Only the first program sounds at the start, which matches multi mode 0 in SetMultiMode.
    EnableProgram(1);
    DisableProgram(2);
}

// Fills one part with the default sound. The index i counts stored programs from 0, while the
// chunks are addressed as i + 1; an index out of range does nothing.
void TalvexKernelProgram::InitDefaultProgram(int i)
{
    if (i < 0 || i >= kNumStorePrograms)
        return;
    // Resetting comes first because the table covers only some words; the rest would otherwise
    // keep values from the previous sound.
    for (int slot = 0; slot < kNumProgramSlots; ++slot)
        ResetChunk(i, slot, ResetValue());
    for (const WordRange& range : kDefaultProgram)
    {
        int length = 0;
        std::int16_t* chunk = GetParamChunk(i + 1, range.slot, length);
        // A slot without a chunk is skipped and a range running past the chunk's end is cut off at
        // its length.
        for (int w = range.first; chunk && w <= range.last && w < length; ++w)
            chunk[w] = range.value;
    }
}

// Loads the default links into program p. Descriptors are built in table order with their low two
// bits cleared, then sorted, and only the sorted list is loaded.
void TalvexKernelProgram::InitConnections(int p)
{
    ConnectionDescriptor list[kDefaultConnections];
    for (int j = 0; j < kDefaultConnections; ++j)
    {
        const DefaultLink& l = kDefaultLinks[j];
        list[j] = ConnectionDescriptor::Make(l.sourceSlot, l.sourcePort, 0, l.destinationSlot, l.destinationPort,
                                             l.amount, l.offset, 0);
        list[j].word0 &= ~3u; // the sort gives each its destination's level
    }
    ConnectionManager::SortDescriptors(list, kDefaultConnections);
    LoadConnections(p, list, kDefaultConnections);
}

// Sends a whole part. The connections slot is left out of the loop because InitConnections has
// already loaded it, always from the default table, so this suits a default program and not one
// with links of its own.
void TalvexKernelProgram::SendChunkForProg(int p)
{
    InitConnections(p);
    for (int slot = 0; slot < kNumProgramSlots; ++slot)
        if (slot != kSlotProgramConnections)
            SendChunk(p, slot);
}

void TalvexKernelProgram::SetMasterGain(float gain)
{
    // Fixed point with 16384 as 1.0, so 0.5 is stored as 8192. The gain must stay below 2.0 to fit
    // a signed 16-bit word.
    StoreWord(kSlotMixer, 28, int(gain * 16384.0f));
    SendChunk(0, kSlotMixer);
}

float TalvexKernelProgram::GetMasterGain() const
{
    return getFloatParameter(0, kSlotMixer, 28);
}

// Keeps one part at full level and lowers the other, for a balance from 0 to 1. At 0.25 part 1
// gets 8192 and part 2 keeps 16384; at 0.75 it is the reverse; at 0.5 both are at 16384.
void TalvexKernelProgram::SetBalance(float balance)
{
    int part1 = 16384;
    int part2 = 16384;
    if (balance < 0.5f)
        part1 = int(2.0f * balance * 16384.0f);
    else
        part2 = int((1.0f - balance) * 2.0f * 16384.0f);
    StoreWord(kSlotMixer, 7, part1);
    StoreWord(kSlotMixer, 11, part2);
    SendChunk(0, kSlotMixer);
}

float TalvexKernelProgram::GetBalance() const
{
    const float part2 = getFloatParameter(0, kSlotMixer, 11);
    // SetBalance leaves word 11 at full level throughout the lower half, so a full part 2 means
    // the position must be read from part 1. Stored levels of 0.5 and 1.0 give 0.25; 1.0 and 0.5
    // give 0.75.
    if (part2 == 1.0f)
        return getFloatParameter(0, kSlotMixer, 7) * 0.5f;
    return (1.0f - part2) * 0.5f + 0.5f;
}

// Changes a word of a program 0 chunk without sending it, so callers follow up with SendChunk. A
// missing chunk or a word outside it is ignored.
void TalvexKernelProgram::StoreWord(int slot, int word, int value)
{
    int length = 0;
    std::int16_t* chunk = GetParamChunk(0, slot, length);
    // Keeps the low 16 bits, so 65535 is stored as -1.
    if (chunk && word >= 0 && word < length)
        chunk[word] = std::int16_t(std::uint16_t(std::uint32_t(value) & 0xFFFF));
}

// Both ends are included. The caller sends the multi chunk once after setting all ranges.
void TalvexKernelProgram::SetKeyRange(int p, int low, int high)
{
    StoreWord(kSlotMulti, EntryWord(p, 8), low);
    StoreWord(kSlotMulti, EntryWord(p, 9), high);
}

void TalvexKernelProgram::SendColours()
{
    if (!mNotifier)
        return;
    for (int key = 0; key < 128; ++key)
    {
        int colour = kNoteColourWhole;
        // With a split key of 60, keys 0 to 59 get the low colour and 60 to 127 the high one; in
        // other modes the whole keyboard has one colour.
        if (mMultiMode == 2)
            colour = key < mSplitKey ? kNoteColourSplitLow : kNoteColourSplitHigh;
        mNotifier->notifyNoteColor(key, std::uint8_t(colour));
    }
}

void TalvexKernelProgram::UpdateNoteColours()
{
    SendColours();
}

// Mode 0 plays program 1 alone, mode 1 layers both programs over all keys, and mode 2 splits the
// keyboard with program 1 above and program 2 below. Both programs are disabled while the key
// ranges change and are enabled again after the multi chunk has been sent.
void TalvexKernelProgram::SetMultiMode(int mode)
{
    mMultiMode = mode;
    if (mode < 0 || mode > 2)
        return;
    if (mode != 2 && (mSplitKey < 0 || mSplitKey > 127))
        mSplitKey = 60;
    DisableProgram(1);
    DisableProgram(2);
    switch (mode)
    {
        case 2:
            SetKeyRange(1, mSplitKey, 127);
            SetKeyRange(2, 0, mSplitKey - 1);
            break;
        case 1:
            SetKeyRange(1, 0, 127);
            SetKeyRange(2, 0, 127);
            break;
        // Program 2 keeps its old range here, since it stays disabled in mode 0.
        default: SetKeyRange(1, 0, 127); break;
    }
    SendChunk(0, kSlotMulti);
    EnableProgram(1);
    if (mode != 0)
        EnableProgram(2);
    // Modes 0 and 3 write the same header words in UpdateProgramMode, but HoldMode gives 2 for
    // mode 0 and 1 for mode 3.
    if (mode == 2 && mPolyMode == 0)
        mPolyMode = 3;
    if (mArpegioMode > 0 && mMultiMode != 2)
        mPolyMode = 0;
    // Runs after the adjustments above, because it derives the headers, arpeggio switches and hold
    // from the members.
    UpdateProgramModes();
    SendColours();
}

// The key belongs to the upper part: 60 gives program 1 keys 60 to 127 and program 2 keys 0 to 59.
// Keys 1 to 127 leave both parts a range. Outside split mode the key is only stored, and
// SetMultiMode applies it when the split is entered.
void TalvexKernelProgram::SetSplitKey(int key)
{
    mSplitKey = std::int16_t(key);
    if (mMultiMode != 2)
        return;
    DisableProgram(1);
    DisableProgram(2);
    SetKeyRange(1, mSplitKey, 127);
    SetKeyRange(2, 0, mSplitKey - 1);
    SendChunk(0, kSlotMulti);
    EnableProgram(1);
    EnableProgram(2);
    SendColours();
}

void TalvexKernelProgram::SetPolyMode(int mode)
{
    mPolyMode = mode;
    // Choosing a poly mode above 0 switches the arpeggio off; mode 0 leaves it running.
    if (mode > 0)
        mArpegioMode = 0;
    UpdateProgramModes();
}

void TalvexKernelProgram::SetArpegioMode(int mode)
{
    mArpegioMode = mode;
    // In split mode the poly mode is kept, because only program 2 is arpeggiated there and program
    // 1 still plays with it.
    if (mode > 0 && mMultiMode != 2)
        mPolyMode = 0;
    UpdateProgramModes();
}

void TalvexKernelProgram::SetPriority(int priority)
{
    mPriority = priority;
    UpdateProgramModes();
}

void TalvexKernelProgram::SetUnison(int unison)
{
    mUnison = unison;
    UpdateProgramModes();
}

void TalvexKernelProgram::SetMaxPoly(int voices)
{
    mMaxPoly = voices;
    UpdateProgramModes();
}

// Translates the switch into the value HoldProg receives: 0 for off, 2 for poly modes 0 and 4, and
// 1 for the others. It depends on mPolyMode, so an active hold has to be sent again when that
// changes.
int TalvexKernelProgram::HoldMode(bool on) const
{
    if (!on)
        return 0;
    return (mPolyMode == 0 || mPolyMode == 4) ? 2 : 1;
}

void TalvexKernelProgram::SetHoldProg(int part, bool on)
{
    if (part < 0 || part > 1)
        return;
    // Remembered so that UpdateProgramModes can apply the hold again; part counts from 0 here.
    mHold[part] = on;
    mKernel.HoldProg(part, HoldMode(on));
}

bool TalvexKernelProgram::GetHoldProg(int part) const
{
    return part >= 0 && part <= 1 && mHold[part];
}

void TalvexKernelProgram::SetPitchWheel(float position)
{
    mPitchWheel = position;
    // Maps 0 to 1 onto -1 to 1, so a centred wheel at 0.5 posts 0. The member keeps the unscaled
    // position.
    mKernel.postPitchWheel(2.0f * position - 1.0f);
}

// Rewrites the outer header of an effect chunk, places the nested body of the chosen kind at word
// 10 and sends the result. The chunk needs at least 40 words: 10 before the body plus the longest
// body of 30.
void TalvexKernelProgram::SetEffectKind(int effect, int kind)
{
    if (effect < 0 || effect >= kNumEffects)
        return;
    int length = 0;
    std::int16_t* chunk = GetParamChunk(0, kFirstEffectSlot + effect, length);
    chunk[0] = 258;
    chunk[1] = std::int16_t(12544 + effect);
    chunk[2] = 40;
    chunk[3] = 8;
    chunk[7] = std::int16_t(kind);
    chunk[8] = 1;
    if (kind >= 0 && kind < int(std::size(kEffectBodies)))
    {
        const EffectBody& body = kEffectBodies[kind];
        // A shorter body leaves words of a longer predecessor behind it; the body's own length,
        // now in word 12, marks where it ends.
        std::copy(body.chunk, body.chunk + body.words, chunk + 10);
        // Puts the effect index in the low byte and leaves the high byte alone: chorus on effect 2
        // gives 6144 + 2 = 6146, whose high byte is still 24.
        chunk[11] = std::int16_t(chunk[11] + effect);
    }
    SendChunk(0, kFirstEffectSlot + effect);
}

// Recovers the kind from the nested body rather than from word 7. The high byte of word 11 is
// matched against the table, which drops the effect index; bypass, an unmatched value and an
// effect out of range all give 0.
int TalvexKernelProgram::GetEffectKind(int effect) const
{
    if (effect < 0 || effect >= kNumEffects)
        return 0;
    const int body = (std::uint16_t(getParameter(0, kFirstEffectSlot + effect, 11)) >> 8) & 0xFF;
    for (int k = 1; k < int(std::size(kEffectBodies)); ++k)
        if (kEffectBodies[k].kind == body)
            return k;
    return 0;
}

// Applies the mode members to both parts. An arpeggiated part is set to mode 0 whatever mPolyMode
// says, and its switch is word 7 or 8 of the arpeggio chunk.
void TalvexKernelProgram::UpdateProgramModes()
{
    // The arpeggio plays on part 0 in modes 0 and 1 and on part 1 in modes 1 and 2, so a split
    // arpeggiates only the lower keys.
    const bool a1 = mArpegioMode != 0 && mMultiMode != 2;
    const bool a2 = mArpegioMode != 0 && mMultiMode != 0;
    // Stored from zero: arpeggio mode 3 puts 2 in word 10.
    if ((a1 || a2) && mArpegioMode > 0)
        setParameter(0, kSlotArpeggio, 10, mArpegioMode - 1);
    if (mNotifier)
        mNotifier->notifyControlsPressedState(mArpegioMode != 0);
    UpdateProgramMode(0, a1 ? 0 : mPolyMode);
    setParameter(0, kSlotArpeggio, 7, a1 ? 1 : 0);
    UpdateProgramMode(1, a2 ? 0 : mPolyMode);
    setParameter(0, kSlotArpeggio, 8, a2 ? 1 : 0);
    SendChunk(0, kSlotMulti);
    // Comes last because UpdateProgramMode has just posted all notes off for both parts, and the
    // hold value may have changed with mPolyMode.
    for (int part = 0; part < 2; ++part)
        if (mHold[part])
            mKernel.HoldProg(part, HoldMode(true));
}

// Writes the voice settings for one part into its program header: words 3, 15 and 17 take the
// assign value, the unison count and the voice limit. Silences the part before the new header is
// sent.
void TalvexKernelProgram::UpdateProgramMode(int part, int mode)
{
    const int p = part + 1;
    int length = 0;
    std::int16_t* header = GetParamChunk(p, kSlotProgramHeader, length);
    if (header)
    {
        // Stays negative for a mode the switch doesn't know, and the header words are then left as
        // they were.
        int assign = -1;
        int unison = 1;
        int poly = mMaxPoly;
        switch (mode)
        {
            case 0:
            case 3: assign = 0; break;
            case 1:
                // Mode 1 plays a single voice, so mMaxPoly is ignored and the priority selects the
                // assign value: priority 2 gives 6.
                assign = mPriority + 4;
                poly = 1;
                break;
            case 2:
                assign = 1;
                unison = mUnison;
                break;
            case 4: assign = 1; break;
            default: break;
        }
        if (assign >= 0)
        {
            header[3] = std::int16_t(assign);
            header[15] = std::int16_t(unison);
            header[17] = std::int16_t(poly);
        }
    }
    mKernel.PostMessage(KernelMessageAllNotesOff(part));
    SendChunk(p, kSlotProgramHeader);
}

int TalvexKernelProgram::LoadMulti(PresetInputStream& in)
{
    return LoadProgram(0, in);
}

// Stops at the first chunk that returns a nonzero status and passes that status on; chunks written
// before it remain in the stream. Returns 0 when all were written.
int TalvexKernelProgram::SaveMulti(PresetOutputStream& out) const
{
    for (const int slot : {33, 34, 35, 36, 37, 40})
        if (const int status = writeChunkToStream(0, slot, out))
            return status;
    return 0;
}

void TalvexKernelProgram::ResetMulti()
{
    SendChunk(0, kSlotMulti);
}

} // namespace talvexsynth
