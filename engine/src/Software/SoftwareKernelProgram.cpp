/*
 * Keeps the control side's copy of parameters and connections and forwards changes to the kernel
 * as messages, so values can be read and saved without asking the audio side. Program 0 stands for
 * the shared top area; stored programs count from 1 and sit at index p - 1. A module's values form
 * a chunk: level, kind with instance, length, a word where -1 keeps the chunk from being saved,
 * then parameters. PostConstruct must run before chunks of stored programs are used, since it lays
 * them out. LoadProgram and SaveProgram carry these chunks through a stream.
 */
#include "engine/Software/SoftwareKernelProgram.h"

#include "engine/Software/KernelMessage.h"
#include "engine/Software/SoftwareKernel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace talvexsynth
{

constexpr int SoftwareKernelProgram::kTopSlots[7];
constexpr int SoftwareKernelProgram::kTopLengths[7];

namespace
{
// One nonzero start value: word is its position in the chunk, counted from the header's first
// word.
struct DefaultWord
{
    int word;
    std::int16_t value;
};

struct KindDefaults
{
    // The length counts words and includes the three header words. Every position listed in words
    // must lie below it.
    int kind;
    int length;
    const DefaultWord* words;
    int count;
};

const DefaultWord kKeyTriggDefaults[] = {{5, -1}};
const DefaultWord kKeyboardFollowDefaults[] = {{29, 4080}, {30, 1365}, {32, 8192}, {33, 8192},
                                               {34, 16384}, {36, 8192}, {37, 8192}, {38, 16384}};
const DefaultWord kOscillatorDefaults[] = {{8, 8000}, {13, 1}, {14, 2}, {15, 3}, {16, 1}};
const DefaultWord kFilterDefaults[] = {{7, 8000}, {8, 4000}, {9, 8000}, {10, 8000}};
const DefaultWord kEnvelopeDefaults[] = {{10, 2000}, {11, 2000}, {14, 8000}, {15, 8000}};
const DefaultWord kVcaDefaults[] = {{7, 16256}, {9, 8128}};
const DefaultWord kSequencerDefaults[] = {{18, 24}, {21, 1}, {151, 24}, {154, 1}, {284, 24}, {287, 1}};
const DefaultWord kModFaderDefaults[] = {{10, 1}};

// N is deduced from the table, so the count follows when entries are added.
template <int N>
constexpr KindDefaults With(int kind, int length, const DefaultWord (&words)[N])
{
    return {kind, length, words, N};
}
constexpr KindDefaults Plain(int kind, int length)
{
    return {kind, length, nullptr, 0};
}

const KindDefaults kKindDefaults[] = {
    With(kKindKeyTrigg, 6, kKeyTriggDefaults),     With(kKindKeyboardFollow, 39, kKeyboardFollowDefaults),
    With(kKindOscillator, 20, kOscillatorDefaults), With(kKindFilter, 18, kFilterDefaults),
    With(kKindEnvelope, 22, kEnvelopeDefaults),    With(kKindVca, 11, kVcaDefaults),
    With(kKindSequencer, 417, kSequencerDefaults), With(kKindModulationFader, 12, kModFaderDefaults),
    Plain(kKindLfo, 19),                           Plain(kKindVoiceMixer, 12),
    Plain(kKindRingMod, 18),                       Plain(kKindChorus, 20),
    Plain(kKindDistortion, 19),                    Plain(kKindParamEQ, 25),
    Plain(kKindAnalogPhaser, 20),                  Plain(kKindGalaxy, 23),
    Plain(kKindAmbientNoise, 17),                  Plain(kKindProgramHeader, 24),
    Plain(kKindFakeDestination, 3)};

const KindDefaults* DefaultsOf(int kind)
{
    for (const KindDefaults& d : kKindDefaults)
        if (d.kind == kind)
            return &d;
    return nullptr;
}

/** int(x), kept within the int range, then wrapped to 16 bits. */
std::int16_t FixedWord(float value)
{
    // One is 16384, so 0.5 becomes 8192. The wrap at the end makes 2.0, or 32768, come out as
    // -32768.
    double x = std::trunc(double(value) * 16384.0);
    // Written as a negation so that NaN is caught too; NaN and values below INT_MIN become 0.
    if (!(x >= double(INT_MIN)))
        x = 0.0;
    if (x > double(INT_MAX))
        x = double(INT_MAX);
    return std::int16_t(std::uint16_t(std::uint32_t(std::int32_t(x)) & 0xFFFF));
}

constexpr int kConnectionChunkFormat = 0x101;
constexpr int kConnectionChunkKind = 0x3200;
// Size of LoadProgram's staging buffer, equal to the longest kind in the table, the sequencer. A
// longer chunk kind needs this raised as well.
constexpr int kMaxChunkWords = 417;

/** Reads one word that must exist: -1 when the stream has ended, else the read's status. */
int ReadWord(PresetInputStream& in, std::int16_t& word)
{
    if (in.isExhausted())
        return -1;
    return in.readSInt16(word);
}
} // namespace

SoftwareKernelProgram::SoftwareKernelProgram(SoftwareKernel& kernel) : mKernel(kernel)
{
    // The managers work on the descriptor arrays held here and start with no connections.
    for (int i = 0; i < kNumStorePrograms; ++i)
        mManagers[i].BindDescriptors(mDescriptors[i], 0);
}

int SoftwareKernelProgram::TopIndex(int slot)
{
    for (int i = 0; i < 7; ++i)
        if (kTopSlots[i] == slot)
            return i;
    return -1;
}

// Finds a chunk's first word, or null when the slot has none. For program 0 the position is the
// sum of the lengths of the top slots before it; for stored programs it comes from the table
// PostConstruct fills. The connection slot gives null because its data lives in the
// ConnectionManager.
std::int16_t* SoftwareKernelProgram::Chunk(int p, int slot) const
{
    auto* self = const_cast<SoftwareKernelProgram*>(this);
    if (p == 0)
    {
        const int index = TopIndex(slot);
        if (index < 0)
            return nullptr;
        int offset = 0;
        for (int i = 0; i < index; ++i)
            offset += kTopLengths[i];
        return self->mTopArea + offset;
    }
    if (!ValidProgram(p) || slot < 0 || slot >= kNumProgramSlots || slot == kSlotProgramConnections)
        return nullptr;
    return self->mChunkAddress[p - 1][slot];
}

int SoftwareKernelProgram::ChunkLength(int p, int slot) const
{
    if (p == 0)
    {
        const int index = TopIndex(slot);
        return index < 0 ? 0 : kTopLengths[index];
    }
    const std::int16_t* chunk = Chunk(p, slot);
    if (!chunk)
        return 0;
    const int capacity = ModulesConf::sParamNumberForId[slot];
    // The length is read from the chunk's own header and held between 0 and the slot's capacity,
    // so a wrong header word cannot lead a reader into the next chunk.
    return std::clamp(int(chunk[2]), 0, capacity);
}

void SoftwareKernelProgram::PostConstruct(int value)
{
    for (int i = 0; i < kNumStorePrograms; ++i)
    {
        int offset = 0;
        for (int slot = 0; slot < kNumProgramSlots; ++slot)
        {
            if (slot == kSlotProgramConnections)
            {
                mChunkAddress[i][slot] = nullptr;
                continue;
            }
            // Chunks lie end to end, spaced by the slot's full capacity and not by the length in
            // use, so their addresses stay fixed.
            mChunkAddress[i][slot] = mProgramWords[i] + offset;
            offset += ModulesConf::sParamNumberForId[slot];
        }
    }
    // Kept because LoadProgram resets keyboard-follow chunks to it later.
    mResetValue = value;
    Reset(value);
}

int SoftwareKernelProgram::KindChunkLength(int kind)
{
    const KindDefaults* d = DefaultsOf(kind);
    return d ? d->length : 0;
}

void SoftwareKernelProgram::ResetChunk(std::int16_t* chunk, int kind, int instance, int level)
{
    const KindDefaults* d = DefaultsOf(kind);
    // An unknown kind leaves the chunk as it is. Words without a default are not cleared either,
    // so the caller must zero them first.
    if (!chunk || !d)
        return;
    chunk[0] = std::int16_t(0x100 + level);
    chunk[1] = std::int16_t(kind * 256 + instance);
    chunk[2] = std::int16_t(d->length);
    // The -1 makes writeChunkToStream skip the chunk until this word is changed.
    if (d->length > 3)
        chunk[3] = -1;
    for (int i = 0; i < d->count; ++i)
        chunk[d->words[i].word] = d->words[i].value;
}

void SoftwareKernelProgram::ResetChunk(int programIndex, int slot, int value)
{
    // programIndex counts from 0 here, while Chunk expects stored programs from 1.
    std::int16_t* chunk = Chunk(programIndex + 1, slot);
    if (!chunk)
        return;
    const int length = ModulesConf::sParamNumberForId[slot];
    const int kind = ModulesConf::sModuleKind[slot];
    const int level = ModulesConf::sModuleLevel[slot];
    std::fill(chunk, chunk + length, std::int16_t(0));
    // Kind defaults go in first and the header is rewritten after them, with 0x200 as format, the
    // slot's capacity as length and value in word 3. In the reverse order the kind's own length
    // and its -1 would win.
    ResetChunk(chunk, kind, ModulesConf::sModuleInstanceNum[slot], level);
    chunk[0] = std::int16_t(0x200 + level);
    chunk[1] = std::int16_t(kind * 256 + ModulesConf::sModuleInstanceNum[slot]);
    chunk[2] = std::int16_t(length);
    if (length > 3)
        chunk[3] = std::int16_t(value);
}

void SoftwareKernelProgram::ResetTopArea(int value)
{
    std::fill(std::begin(mTopArea), std::end(mTopArea), std::int16_t(0));
    const auto v = std::int16_t(value);

    std::int16_t* multi = Chunk(0, 33);
    const std::int16_t multiHeader[] = {511, 11776, 47, v, 0, 0, 0};
    std::copy(std::begin(multiHeader), std::end(multiHeader), multi);
    // Four entries of ten words follow the seven header words, which makes the 47 stated as
    // length.
    for (int k = 0; k < 4; ++k)
    {
        const std::int16_t entry[10] = {0, 0, 1, 32, 12000, 0, 0, 0, 0, 127};
        std::copy(std::begin(entry), std::end(entry), multi + 7 + 10 * k);
    }

    std::int16_t* mixer = Chunk(0, 34);
    const std::int16_t mixerHeader[] = {511, 12288, 29, v, 0, 0, 0, 16384, 16384};
    std::copy(std::begin(mixerHeader), std::end(mixerHeader), mixer);
    mixer[23] = 16384;
    mixer[24] = 16384;
    mixer[27] = 16384;
    mixer[28] = 16384;

    for (int i = 0; i < 3; ++i)
    {
        std::int16_t* effect = Chunk(0, 35 + i);
        // A second header begins at word 10, with its own length of 21 and -1 in its fourth word,
        // inside the 40 words of the effect chunk.
        const std::int16_t words[] = {258, std::int16_t(12544 + i), 40, v, 0, 0, 0, 2, 1, 0,
                                      259, std::int16_t(7168 + i), 21, -1};
        std::copy(std::begin(words), std::end(words), effect);
    }

    std::int16_t* arpeggio = Chunk(0, 40);
    const std::int16_t arpeggioHeader[] = {258, 15616, 15, v};
    std::copy(std::begin(arpeggioHeader), std::end(arpeggioHeader), arpeggio);
}

void SoftwareKernelProgram::Reset(int value)
{
    for (int i = 0; i < kNumStorePrograms; ++i)
        for (int slot = 0; slot < kNumProgramSlots; ++slot)
            ResetChunk(i, slot, value);
    ResetTopArea(value);
}

void SoftwareKernelProgram::EnableProgram(int p)
{
    mKernel.PostMessage(KernelMessageRaw(kCmdEnableProgram, p, 1));
}

void SoftwareKernelProgram::DisableProgram(int p)
{
    mKernel.PostMessage(KernelMessageRaw(kCmdDisableProgram, p, 1));
}

void SoftwareKernelProgram::NewPreset(int p)
{
    mKernel.PostMessage(KernelMessageRaw(kCmdNewPreset, p, 1));
}

void SoftwareKernelProgram::PresetEnd(int p)
{
    mKernel.PostMessage(KernelMessageRaw(kCmdPresetEnd, p, 1));
}

void SoftwareKernelProgram::setParameter(int p, int slot, int param, float value, int storeIndex, int request)
{
    setParameter(p, slot, param, int(FixedWord(value)), storeIndex, request);
}

void SoftwareKernelProgram::setParameter(int p, int slot, int param, int value, int storeIndex, int request)
{
    const auto word = std::int16_t(std::uint16_t(std::uint32_t(value) & 0xFFFF));
    // By default the value is stored under the kernel's parameter number; storeIndex redirects the
    // stored word when the two layouts differ.
    const int index = storeIndex == -1 ? param : storeIndex;
    std::int16_t* chunk = Chunk(p, slot);
    // For stored programs the limit is the slot's capacity, for the top area its fixed length. An
    // index outside leaves the store unchanged, but the message is still posted.
    if (chunk && index >= 0 && index < (p == 0 ? ChunkLength(p, slot) : ModulesConf::sParamNumberForId[slot]))
        chunk[index] = word;
    mKernel.PostMessage(KernelMessageSetParam(p, slot, param, word, request));
}

int SoftwareKernelProgram::getParameter(int p, int slot, int word) const
{
    const std::int16_t* chunk = Chunk(p, slot);
    const int capacity = p == 0 ? ChunkLength(p, slot) : (chunk ? ModulesConf::sParamNumberForId[slot] : 0);
    // A missing chunk or word reads as 0, which a caller cannot tell from a stored 0.
    return (chunk && word >= 0 && word < capacity) ? int(chunk[word]) : 0;
}

float SoftwareKernelProgram::getFloatParameter(int p, int slot, int word) const
{
    // Undoes the scaling of FixedWord: 8192 reads as 0.5.
    return float(getParameter(p, slot, word)) / 16384.0f;
}

std::int16_t* SoftwareKernelProgram::GetParamChunk(int p, int slot, int& length)
{
    std::int16_t* chunk = Chunk(p, slot);
    length = chunk ? ChunkLength(p, slot) : 0;
    return chunk;
}

const std::int16_t* SoftwareKernelProgram::GetParamChunk(int p, int slot, int& length) const
{
    return const_cast<SoftwareKernelProgram*>(this)->GetParamChunk(p, slot, length);
}

void SoftwareKernelProgram::SendChunk(int p, int slot)
{
    int length = 0;
    const std::int16_t* chunk = GetParamChunk(p, slot, length);
    if (chunk)
        mKernel.PostMessage(KernelMessagePresetChunk(p, slot, chunk, length));
}

void SoftwareKernelProgram::SendConnectionsChunk(int p)
{
    if (!ValidProgram(p))
        return;
    const ConnectionManager& manager = mManagers[p - 1];
    ConnectionDescriptor list[kMaxConnections];
    // The list is copied because LoadConnections rewrites the manager's descriptors while it works
    // through its input.
    std::copy(manager.Descriptors(), manager.Descriptors() + manager.Count(), list);
    LoadConnections(p, list, manager.Count());
}

int SoftwareKernelProgram::GetConnIndex(int p, int src, int srcOut, int tag, int dst, int dstIn) const
{
    if (!ValidProgram(p))
        return -1;
    const ConnectionManager& manager = mManagers[p - 1];
    for (int j = 0; j < manager.Count(); ++j)
    {
        const ConnectionDescriptor& d = manager.At(j);
        // Source, output, tag, destination and input together identify a connection; the amount
        // plays no part in the match.
        if (d.SourceSlot() == src && d.SourceOutput() == srcOut && d.Tag() == tag && d.DestinationSlot() == dst
            && d.DestinationInput() == dstIn)
            return j;
    }
    return -1;
}

int SoftwareKernelProgram::GetConnAmount(int p, int src, int srcOut, int tag, int dst, int dstIn) const
{
    const int index = GetConnIndex(p, src, srcOut, tag, dst, dstIn);
    // An absent connection also gives 0; GetConnIndex tells the two cases apart.
    return index < 0 ? 0 : int(mManagers[p - 1].At(index).Amount());
}

void SoftwareKernelProgram::setConnectionAmount(int p, unsigned src, unsigned srcOut, unsigned tag, unsigned dst,
                                                unsigned dstIn, int amount, unsigned)
{
    const int index = GetConnIndex(p, int(src), int(srcOut), int(tag), int(dst), int(dstIn));
    if (index < 0)
        return;
    mManagers[p - 1].SetConnectionAmount(index, std::int16_t(amount));
    // The kernel is told only the index, so its list must keep the same order as the store. That
    // is why list changes made here are posted too.
    mKernel.PostMessage(KernelMessageConnAmount(p, index, amount));
}

void SoftwareKernelProgram::SetConnAmount(int p, unsigned src, unsigned srcOut, unsigned tag, unsigned dst,
                                          unsigned dstIn, int amount)
{
    const int index = GetConnIndex(p, int(src), int(srcOut), int(tag), int(dst), int(dstIn));
    // Changes the store alone; unlike setConnectionAmount it posts nothing to the kernel.
    if (index >= 0)
        mManagers[p - 1].SetConnectionAmount(index, std::int16_t(amount));
}

int SoftwareKernelProgram::addConnection(int p, unsigned src, unsigned srcOut, unsigned tag, unsigned dst,
                                         unsigned dstIn, int amount, int offset, unsigned flags)
{
    if (!ValidProgram(p))
        return -1;
    ConnectionManager& manager = mManagers[p - 1];
    // A connection that already exists is neither added nor changed, and nothing is posted. The
    // result is then the number of connections, not an index.
    if (GetConnIndex(p, int(src), int(srcOut), int(tag), int(dst), int(dstIn)) >= 0)
        return manager.Count();
    const int index = manager.AddConnection(int(src), int(srcOut), int(tag), int(dst), int(dstIn),
                                            std::int16_t(amount), std::uint16_t(offset), int(flags));
    if (index < 0)
        return -1;
    manager.SetConnectionAmount(index, std::int16_t(amount));
    // The descriptor is sent as the manager stored it, after the amount was set, so both sides
    // start from the same values.
    mKernel.PostMessage(KernelMessageConnAdd(p, index, manager.At(index)));
    return index;
}

int SoftwareKernelProgram::replaceConnection(int p, unsigned oldSrc, unsigned ignored, unsigned src, unsigned srcOut,
                                             unsigned tag, unsigned dst, unsigned dstIn, int amount, int offset,
                                             unsigned flags)
{
    if (!ValidProgram(p))
        return -1;
    ConnectionManager& manager = mManagers[p - 1];
    const int index = manager.ReplaceConnection(int(oldSrc), int(ignored), int(src), int(srcOut), int(tag), int(dst),
                                                int(dstIn), std::int16_t(amount), std::uint16_t(offset), int(flags));
    if (index >= 0)
        mKernel.PostMessage(KernelMessageConnReplace(p, index, manager.At(index)));
    return index;
}

int SoftwareKernelProgram::removeConnection(int p, unsigned src, unsigned srcOut, unsigned tag, unsigned dst,
                                            unsigned dstIn)
{
    if (!ValidProgram(p))
        return -1;
    const int index = mManagers[p - 1].RemoveConnection(int(src), int(srcOut), int(tag), int(dst), int(dstIn));
    // The kernel removes by the index the connection had before it left the store.
    if (index >= 0)
        mKernel.PostMessage(KernelMessageConnRemove(p, index));
    return index;
}

void SoftwareKernelProgram::PostConnectionWords(int p, const std::int16_t* words, int n)
{
    // Rounds up: one connection more than kConnectionPiece gives two pieces, the second with a
    // single connection.
    const int pieces = (n + kConnectionPiece - 1) / kConnectionPiece;
    for (int k = 0; k < pieces; ++k)
    {
        const int first = k * kConnectionPiece;
        const int c = std::min(kConnectionPiece, n - first);
        const bool last = k == pieces - 1;
        // The piece is built once and used for both sides. The store reads from word 2, skipping 5
        // more words in piece 0 and 2 in later ones, which lands on the first connection in either
        // case.
        const KernelMessageConnChunk message(p, words + first * ConnectionDescriptor::kSerialWords, c, last ? 1 : 0,
                                             k);
        // The store reads the same piece as the kernel will, so both drop the same connections.
        mManagers[p - 1].ConnectionsPresetChunk(message.Words() + 2, k == 0 ? 5 : 2, c, mDescriptors[p - 1]);
        mKernel.PostMessage(message);
    }
}

void SoftwareKernelProgram::LoadConnections(int p, const ConnectionDescriptor* list, int n)
{
    if (!ValidProgram(p) || !list || n <= 0)
        return;
    // Connections past the limit are left out, since the buffer below has room for
    // kMaxConnections.
    n = std::min(n, kMaxConnections);
    std::int16_t words[kMaxConnections * ConnectionDescriptor::kSerialWords];
    for (int i = 0; i < n; ++i)
        list[i].Serialize(words, i * ConnectionDescriptor::kSerialWords);
    PostConnectionWords(p, words, n);
}

int SoftwareKernelProgram::LoadConnections(int p, PresetInputStream& in, int n)
{
    if (!ValidProgram(p) || n <= 0)
        return 0;
    // A list longer than 96 keeps its first 96 connections; the rest is skipped.
    const int kept = std::min(n, kMaxConnections);
    // The whole list is read before any piece is posted: a short stream changes nothing.
    std::int16_t words[kMaxConnections * ConnectionDescriptor::kSerialWords];
    for (int i = 0; i < kept; ++i)
    {
        if (in.isExhausted())
            return -1;
        const int status = ReadWords(in, words + i * ConnectionDescriptor::kSerialWords,
                                     ConnectionDescriptor::kSerialWords);
        if (status != 0)
            return status;
    }
    // The surplus is skipped so that the stream stands at the next chunk: of 100 listed
    // connections, 4 are passed over.
    if (n > kept)
        in.skipNextBytes(2 * ConnectionDescriptor::kSerialWords * (n - kept));
    PostConnectionWords(p, words, kept);
    return 0;
}

int SoftwareKernelProgram::LoadProgram(int p, PresetInputStream& in)
{
    // Zero is accepted here and loads the top area, while SaveProgram takes stored programs only.
    if (p < 0 || p > kNumStorePrograms)
        return -1;
    NewPreset(p);
    while (!in.isExhausted())
    {
        std::int16_t header[3] = {};
        for (std::int16_t& word : header)
            if (const int status = ReadWord(in, word))
                return status;
        const int w2 = header[2];
        // A length below the three header words cannot be a chunk: the stream is not a program.
        if (w2 < 3)
            return -1;
        // The header names the module by level, kind and instance: words 0x0201 and 0x1C02 mean
        // level 1, kind 28, instance 2.
        const int slot = ModulesConf::GetModuleId(header[0] & 0xFF, (std::uint16_t(header[1]) >> 8) & 0xFF,
                                                  header[1] & 0xFF);
        std::int16_t* chunk = slot < 0 ? nullptr : Chunk(p, slot);
        if (slot == kSlotProgramConnections && ValidProgram(p))
        {
            // Eight words make a connection. A length of 22 leaves 19 words after the header: 2
            // connections and a rest of 3 words, skipped as 6 bytes.
            const int n = (w2 - 3) / 8;
            if (const int status = LoadConnections(p, in, n))
                return status;
            const int rest = (w2 - 3) % 8;
            if (rest > 0)
                in.skipNextBytes(2 * rest);
            continue;
        }
        if (!chunk)
        {
            // An unknown module is passed over. The header's 6 bytes are already read, so a
            // 10-word chunk has 14 left.
            in.skipNextBytes(2 * w2 - 6);
            continue;
        }
        const int length = ChunkLength(p, slot);
        // A stream chunk may be shorter or longer than the store's; only the part they share is
        // taken.
        const int common = std::min(length, w2);
        // The chunk is taken whole or not at all.
        std::int16_t words[kMaxChunkWords] = {};
        // Reading starts at 3 to keep stream positions and chunk positions equal. On an error the
        // target chunk is still unchanged, though chunks loaded earlier stay.
        for (int n = 3; n < common; ++n)
            if (const int status = ReadWord(in, words[n]))
                return status;
        // Words that a shorter keyboard-follow chunk does not carry fall back to their defaults;
        // other kinds keep what they held before.
        if (p != 0 && ModulesConf::sModuleKind[slot] == kKindKeyboardFollow)
            ResetChunk(p - 1, slot, mResetValue);
        // The store's own header words are kept. The max makes the range empty, not reversed, when
        // fewer than three words are shared.
        std::copy(words + 3, words + std::max(common, 3), chunk + 3);
        // With 25 words in the stream and 20 in the store, the 5 surplus words are skipped as 10
        // bytes.
        if (w2 > length)
            in.skipNextBytes(2 * (w2 - length));
        // Limits are applied before sending, so the kernel receives the same values the store
        // keeps.
        if (mChunkLimiter)
            mChunkLimiter->LimitChunk(p, slot, chunk, length);
        SendChunk(p, slot);
    }
    PresetEnd(p);
    return 0;
}

int SoftwareKernelProgram::writeChunkToStream(int p, int slot, PresetOutputStream& out) const
{
    int length = 0;
    const std::int16_t* chunk = GetParamChunk(p, slot, length);
    // A missing chunk, or one marked -1 in word 3, writes nothing and counts as success.
    if (!chunk || (length > 3 && chunk[3] == -1))
        return 0;
    for (int n = 0; n < length; ++n)
        if (const int status = out.writeSInt16(chunk[n]))
            return status;
    return 0;
}

int SoftwareKernelProgram::SaveProgram(int p, PresetOutputStream& out) const
{
    if (!ValidProgram(p))
        return -1;
    for (int slot = 0; slot < kNumProgramSlots; ++slot)
    {
        if (slot != kSlotProgramConnections)
        {
            if (const int status = writeChunkToStream(p, slot, out))
                return status;
            continue;
        }
        const ConnectionManager& manager = mManagers[p - 1];
        const int n = manager.Count();
        // Two connections give a length of 19, from which LoadProgram gets (19 - 3) / 8 = 2. An
        // empty list still writes its header, with length 3.
        const std::int16_t header[3] = {kConnectionChunkFormat, kConnectionChunkKind, std::int16_t(8 * n + 3)};
        for (const std::int16_t word : header)
            if (const int status = out.writeSInt16(word))
                return status;
        for (int j = 0; j < n; ++j)
        {
            std::int16_t words[ConnectionDescriptor::kSerialWords];
            manager.At(j).Serialize(words, 0);
            if (const int status = WriteWords(out, words, ConnectionDescriptor::kSerialWords))
                return status;
        }
    }
    return 0;
}

void SoftwareKernelProgram::DumpConnections() const
{
    for (int i = 0; i < kNumStorePrograms; ++i)
    {
        // The number printed counts from 0, so PROG 0 is the program other methods call 1.
        std::printf("##################### PROG %d #######################\n", i);
        mManagers[i].DumpConnections();
    }
}

} // namespace talvexsynth
