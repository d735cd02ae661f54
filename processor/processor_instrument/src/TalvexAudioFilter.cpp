#include "TalvexAudioFilter.h"

#include <processor_mappers/MapperValues.h>
#include <processor_mappers/TalvexParameters.h>
#include <processor_core/nks/NKSHostNotifier.h>
#include <processor_common/ChunkTags.h>
#include <processor_common/ChunksReader.h>
#include <processor_common/ChunksWriter.h>

#include "BTPresetStreams.h"

#include <engine/Software/TalvexKernelProgram.h>
#include <engine/Software/TalvexSynthKernel.h>

#include <cstring>

namespace Brivant
{
namespace
{
constexpr int kSlotLfo = 23;
constexpr int kSlotSequencer = 24;
constexpr int kSlotGalaxy = 25;
constexpr int kSlotNoteInformation = 40;
constexpr int kSplitMode = 2;
constexpr int kNoteOnStatus = 0x90;
constexpr int kPart1Effect1Type = 249;
constexpr int kPart1Effect2Type = 344;
constexpr int kMultiEffect1Kind = 980;
constexpr int kMultiEffect2Kind = 995;
/** The table's indices from here on are in no cache. */
constexpr int kFirstUncachedIndex = 1011;

constexpr int kGalaxyX = 0;
constexpr int kGalaxyY = 1;
constexpr int kGalaxyCos = 2;
constexpr int kGalaxySin = 3;
constexpr int kSequencerStep = 4;
constexpr int kLfoLamp = 5;

constexpr const char* kVersionKey = "version";

/** Which display value a display index shows (upper and lower twins share it). */
constexpr int kDisplayField[12] = {kGalaxyX, kGalaxyX, kGalaxyY, kGalaxyY, kGalaxyCos, kGalaxyCos,
                                   kGalaxySin, kGalaxySin, kLfoLamp, kLfoLamp, kSequencerStep, kSequencerStep};

constexpr const char* kInternalNames[12] = {
    "kParameterGalaxyXUpper",   "kParameterGalaxyXLower",       "kParameterGalaxyYUpper",
    "kParameterGalaxyYLower",   "kParameterGalaxyCosUpper",     "kParameterGalaxyCosLower",
    "kParameterGalaxySinUpper", "kParameterGalaxySinLower",     "kParameterLfoLedUpper",
    "kParameterLfoLedLower",    "kParameterSeqCurrentStepUpper", "kParameterSeqCurrentStepLower"};

uint32_t ReadU32(const unsigned char* data, int word)
{
    const unsigned char* at = data + 4 * word;
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

/** Skips a NUL-terminated string; false when the stream ended before its NUL. */
bool SkipString(juce::InputStream& stream)
{
    while (!stream.isExhausted())
        if (stream.readByte() == 0)
            return true;
    return false;
}

/** Reads a NUL-terminated string's bytes; false when the stream ended before its NUL. */
bool ReadRawString(juce::InputStream& stream, std::string& text)
{
    text.clear();
    while (!stream.isExhausted())
    {
        const char c = stream.readByte();
        if (c == 0)
            return true;
        text.push_back(c);
    }
    return false;
}

/** Reads a 32-bit integer; false (and 0) when fewer than 4 bytes were left. */
bool ReadWhole(juce::InputStream& stream, int32_t& value)
{
    char bytes[4] = {};
    const bool whole = stream.read(bytes, 4) == 4;
    value = whole ? int32_t(ReadU32(reinterpret_cast<const unsigned char*>(bytes), 0)) : 0;
    return whole;
}

/**
    Reads and drops a section's attribute records: a count, then per record an int32, a string, a
    count k and k strings. Every count is bounded by the data really left; false when the records
    were cut short.
*/
bool SkipAttributeRecords(juce::InputStream& stream)
{
    int32_t records = 0;
    if (!ReadWhole(stream, records) || records < 0)
        return false;
    for (int32_t r = 0; r < records; ++r)
    {
        int32_t ignored = 0;
        int32_t texts = 0;
        if (!ReadWhole(stream, ignored) || !SkipString(stream) || !ReadWhole(stream, texts) || texts < 0)
            return false;
        for (int32_t t = 0; t < texts; ++t)
            if (!SkipString(stream))
                return false;
    }
    return true;
}

template <typename Body>
void WriteChunk(ChunksWriter& writer, int32_t tag, Body body)
{
    body(writer.startNewChunk());
    writer.flushChunk(tag);
}

void WriteInfoChunk(ChunksWriter& writer)
{
    WriteChunk(writer, kChunkTagInfo, [](juce::OutputStream& body) {
        body.writeString(kVersionKey);
        body.writeInt(TalvexAudioFilter::kPresetVersion);
    });
}

/** Reads the version from an info chunk body; the version stays as it was when the key differs. */
void ReadInfoChunk(juce::InputStream& body, int& version)
{
    std::string key;
    if (ReadRawString(body, key) && key == kVersionKey)
        version = body.readInt();
}

/**
    Reads chunks up to an end chunk or a failed read, handing each body with its tag to visit;
    true when the end chunk was reached.
*/
template <typename Visit>
bool ReadChunks(juce::InputStream& stream, Visit visit)
{
    ChunksReader reader(stream);
    juce::MemoryBlock block;
    int32_t tag = 0;
    while (reader.getNextChunk(tag, block) == 0)
    {
        if (tag == kChunkTagEnd)
            return true;
        juce::MemoryInputStream body(block, false);
        visit(tag, body);
        block.setSize(0);
    }
    return false;
}
} // namespace

TalvexAudioFilter::TalvexAudioFilter() : BrivantAudioFilter(kNumParameters) {}

TalvexAudioFilter::~TalvexAudioFilter()
{
    mTalvexParameters = nullptr;
    mParameterTable.reset();
    mKernelProgram.reset();
}

talvexsynth::SoftwareKernel* TalvexAudioFilter::CreateSoftwareKernel()
{
    return new talvexsynth::TalvexSynthKernel();
}

void TalvexAudioFilter::PostConstruct()
{
    BrivantAudioFilter::PostConstruct();
    mKernelProgram = std::make_unique<talvexsynth::TalvexKernelProgram>(*mKernel);
    mKernelProgram->InitializeDefault();
    auto table = std::make_unique<Processor::TalvexParameters>(mKernelProgram.get(), this);
    mTalvexParameters = table.get();
    mParameterTable = std::move(table);
    mTalvexParameters->InitSpecific();
    SetNoteNotifier(mNoteNotifier);
    // Nothing renders yet: the default multi and programs take effect now, so that notes of the
    // first block already find their programs.
    mKernel->ProcessCommandsInFifo(talvexsynth::SoftwareKernel::kRingSlots);
}

const char* TalvexAudioFilter::InternalParameterName(int index)
{
    return IsDisplayIndex(index) ? kInternalNames[index - 1013] : nullptr;
}

juce::String TalvexAudioFilter::getParameterName(int index)
{
    if (const char* name = InternalParameterName(index))
        return name;
    return BrivantAudioFilter::getParameterName(index);
}

void TalvexAudioFilter::processHold(bool on)
{
    const float value = on ? 1.0f : 0.0f;
    setParameter(234, value);
    setParameter(235, value);
}

float TalvexAudioFilter::GetDisplayValue(int index) const
{
    if (!IsDisplayIndex(index))
        return 0.0f;
    const DisplayValues& group = (index % 2 == 1) ? mUpperDisplay : mLowerDisplay;
    return group.values[kDisplayField[index - 1013]];
}

void TalvexAudioFilter::KernelInfoMessage(int program, int moduleId, int, const unsigned char* data, int length)
{
    if (data == nullptr || length <= 0)
        return;
    DisplayValues& group = program == 1 ? mUpperDisplay : mLowerDisplay;
    switch (moduleId)
    {
        case kSlotLfo:
            if (length >= 4)
                group.values[kLfoLamp] = float(ReadU32(data, 0)) / 16384.0f;
            break;
        case kSlotSequencer:
            if (length >= 4)
                group.values[kSequencerStep] = float(int32_t(ReadU32(data, 0))) / 31.0f;
            break;
        case kSlotGalaxy:
            if (length >= 16)
            {
                group.values[kGalaxyX] = float(ReadU32(data, 0)) / 16384.0f;
                group.values[kGalaxyY] = float(ReadU32(data, 1)) / 16384.0f;
                group.values[kGalaxyCos] = (float(ReadU32(data, 2)) / 16384.0f - 0.5f) * 2.0f;
                group.values[kGalaxySin] = (float(ReadU32(data, 3)) / 16384.0f - 0.5f) * 2.0f;
            }
            break;
        case kSlotNoteInformation:
            if (length >= 2)
                NoteInformation(data[0], data[1]);
            break;
        default: break;
    }
}

void TalvexAudioFilter::NoteInformation(int key, int status)
{
    const bool split = mKernelProgram && mKernelProgram->GetMultiMode() == kSplitMode
                       && key >= mKernelProgram->GetSplitKey();
    if (key == mLastNoteKey && status == mLastNoteStatus)
    {
        if (!split && mNoteNotifier != nullptr)
            mNoteNotifier->notifyNotePressed(mLastNoteKey, false);
    }
    else if (!split && mNoteNotifier != nullptr)
    {
        mNoteNotifier->notifyNotePressed(key, status == kNoteOnStatus);
    }
    mLastNoteKey = key;
    mLastNoteStatus = status;
}

void TalvexAudioFilter::SaveProgramPreset(int program, juce::OutputStream& stream)
{
    ChunksWriter writer(stream);
    WriteInfoChunk(writer);
    WriteChunk(writer, kChunkTagProgram, [&](juce::OutputStream& body) { SaveProgram(program, body); });
    WriteChunk(writer, kChunkTagCache,
               [&](juce::OutputStream& body) { mTalvexParameters->SaveProgramCache(program - 1, &body); });
    WriteChunk(writer, kChunkTagEnd, [](juce::OutputStream&) {});
}

bool TalvexAudioFilter::LoadProgramPreset(int program, juce::InputStream& stream)
{
    int version = 0;
    const bool ended = ReadChunks(stream, [&](int32_t tag, juce::InputStream& body) {
        if (tag == kChunkTagInfo)
            ReadInfoChunk(body, version);
        else if (tag == kChunkTagProgram)
            LoadProgram(program, body);
        else if (tag == kChunkTagCache)
            mTalvexParameters->LoadProgramCache(program - 1, &body, version);
    });
    mKernelProgram->ResetMulti();
    mTalvexParameters->ResetMultiParameters();
    // The effect lines' selectors learn the types the loaded connections wire, so that the line
    // parameters read the new effects even before their types are read.
    for (const int type : {kPart1Effect1Type, kPart1Effect2Type})
        mTalvexParameters->GetParameter(Processor::PartHostIndex(type, program - 1));
    return ended;
}

void TalvexAudioFilter::SaveMultiPreset(juce::OutputStream& stream)
{
    ChunksWriter writer(stream);
    WriteInfoChunk(writer);
    WriteChunk(writer, kChunkTagMulti, [&](juce::OutputStream& body) {
        BTPresetOutputStream words(body);
        mKernelProgram->SaveMulti(words);
    });
    WriteChunk(writer, kChunkTagMultiCache,
               [&](juce::OutputStream& body) { mTalvexParameters->SaveMultiCache(&body); });
    WriteChunk(writer, kChunkTagEnd, [](juce::OutputStream&) {});
}

bool TalvexAudioFilter::LoadMultiPreset(juce::InputStream& stream)
{
    int version = 0;
    const bool ended = ReadChunks(stream, [&](int32_t tag, juce::InputStream& body) {
        if (tag == kChunkTagInfo)
        {
            ReadInfoChunk(body, version);
        }
        else if (tag == kChunkTagMulti)
        {
            BTPresetInputStream words(body);
            mKernelProgram->LoadMulti(words);
        }
        else if (tag == kChunkTagMultiCache)
        {
            mTalvexParameters->LoadMultiCache(&body, version);
        }
    });
    mTalvexParameters->ResetMultiParameters();
    // The same for the kinds of the two global effects.
    for (const int kind : {kMultiEffect1Kind, kMultiEffect2Kind})
        mTalvexParameters->GetParameter(kind);
    return ended;
}

void TalvexAudioFilter::getStateInformation(juce::MemoryBlock& block)
{
    // The caches written below take the live values first: a multi cache load applies its values,
    // and a value the table never read would otherwise be saved as its start-up 0.
    for (int index = 0; index < kFirstUncachedIndex; ++index)
        mTalvexParameters->GetParameter(index);
    juce::MemoryOutputStream out(256);
    out.writeFloat(mStateHeadValue);
    out.writeString("MULTI");
    SaveMultiPreset(out);
    out.writeInt(0);
    out.writeString("UPPER");
    SaveProgramPreset(2, out);
    out.writeInt(0);
    out.writeString("LOWER");
    SaveProgramPreset(1, out);
    out.writeInt(0);
    if (block.getSize() < out.getDataSize())
        block.setSize(out.getDataSize());
    block.copyFrom(out.getData(), 0, out.getDataSize());
}

bool TalvexAudioFilter::setStateFromUI(const void* data, std::size_t size)
{
    if (data == nullptr)
        size = 0;
    juce::MemoryInputStream in(data, size, false);
    mLoading = true;
    int32_t head = 0;
    bool whole = ReadWhole(in, head);
    std::memcpy(&mStateHeadValue, &head, sizeof(float));
    whole = SkipString(in) && whole;
    whole = LoadMultiPreset(in) && whole;
    whole = SkipAttributeRecords(in) && whole;
    whole = SkipString(in) && whole;
    whole = LoadProgramPreset(2, in) && whole;
    whole = SkipAttributeRecords(in) && whole;
    whole = SkipString(in) && whole;
    whole = LoadProgramPreset(1, in) && whole;
    whole = SkipAttributeRecords(in) && whole;
    if (!in.isExhausted())
        in.readInt();
    mLoading = false;
    return whole;
}

bool TalvexAudioFilter::setStateInformation(const void* data, std::size_t size)
{
    const std::lock_guard<std::mutex> lock(mStateMutex);
    return setStateFromUI(data, size);
}
} // namespace Brivant
