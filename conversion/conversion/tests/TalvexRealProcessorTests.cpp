// The synthesizer's converter against the project's own processor library: states that the
// processor itself produced after seeded parameter changes, written as legacy files (whole or
// damaged), must convert into presets holding the values that the processor reads back when it is
// driven as the conversion does it (the state, a read of every parameter, one block, the read-back
// ranges), on a processor of its own. Skipped while the library reports no parameter names (its
// stand-in decodes nothing).
#include <cstring>
#include <random>

#include "TalvexTestSupport.h"
#include "processor_interface/IProcessorFactory.h"

using namespace Brivant;
using namespace ConversionTesting;
using namespace ConversionTesting::TalvexFiles;
using JuceBrivantLib::PresetData;
using Values = std::map<std::string, float>;

namespace
{
/** Reads the processor's own state blob section by section. */
class BlobSections
{
public:
    explicit BlobSections(const Bytes& blob) : mBlob(blob) {}

    std::uint32_t Word()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(mPosition < mBlob.size() ? mBlob[mPosition++] : 0) << (8 * i);
        return value;
    }

    void SkipText()
    {
        while (mPosition < mBlob.size() && mBlob[mPosition++] != 0)
        {
        }
    }

    /** The chunk stream at the read position, up to and with its end chunk. */
    Bytes Stream()
    {
        const std::size_t start = mPosition;
        while (mPosition + 12 <= mBlob.size())
        {
            Word();
            const std::uint32_t tag = Word();
            const std::uint32_t length = Word();
            mPosition = std::min(mBlob.size(), mPosition + length);
            if (tag == Tag("end "))
                break;
        }
        return Bytes(mBlob.begin() + static_cast<std::ptrdiff_t>(start), mBlob.begin() + static_cast<std::ptrdiff_t>(mPosition));
    }

    /** A section's attribute records, dropped. */
    void SkipRecords()
    {
        for (std::uint32_t records = Word(); records > 0 && mPosition < mBlob.size(); --records)
        {
            Word();
            SkipText();
            for (std::uint32_t texts = Word(); texts > 0 && mPosition < mBlob.size(); --texts)
                SkipText();
        }
    }

private:
    const Bytes& mBlob;
    std::size_t mPosition = 0;
};

/** The three chunk streams of a state: the multi's, the second program's and the first program's. */
struct Streams
{
    Bytes multi;
    Bytes second;
    Bytes first;
};

bool IsTransformed(std::uint32_t index)
{
    return index == 579 || index == 581 || index == 940 || index == 942 || (index >= 328 && index <= 343) ||
           (index >= 423 && index <= 438) || (index >= 981 && index <= 1009);
}

/** The indices read back for the multi, and for program slot 0 or 1. */
std::vector<std::uint32_t> MultiIndices()
{
    std::vector<std::uint32_t> indices;
    for (const auto& [first, last] : {std::pair{184u, 210u}, {233u, 248u}, {971u, 1010u}})
        for (std::uint32_t index = first; index <= last; ++index)
            indices.push_back(index);
    return indices;
}

std::vector<std::uint32_t> SlotIndices(std::uint32_t slot)
{
    std::vector<std::uint32_t> indices;
    for (const auto& [first, last] : {std::pair{211 + 11 * slot, 221 + 11 * slot},
                                      {249 + 361 * slot, 609 + 361 * slot}, {92 * slot, 92 * slot + 91}})
        for (std::uint32_t index = first; index <= last; ++index)
            indices.push_back(index);
    return indices;
}

/** The values a conversion reads back: the first slot's, the second's and the multi's, by processor name. */
struct ReadBackValues
{
    Values first;
    Values second;
    Values multi;

    Values All() const
    {
        Values all = multi;
        all.insert(first.begin(), first.end());
        all.insert(second.begin(), second.end());
        return all;
    }
};

/** One processor of the project's library, opened by the test itself. */
class RealProcessor
{
public:
    RealProcessor()
    {
        EXPECT_TRUE(mLibrary.LoadLibrary(REAL_PROCESSOR_PATH, false));
        const auto getFactory =
            mLibrary.GetFunction<Processor::IProcessorFactory*()>(Processor::kGetProcessorFactoryName);
        EXPECT_TRUE(getFactory);
        if (!getFactory)
            return;
        std::unique_ptr<Processor::IProcessorFactory> factory(getFactory());
        mProcessor.reset(factory->CreateProcessor());
        mProcessor->Init(nullptr);
    }
    ~RealProcessor()
    {
        if (mProcessor != nullptr)
            mProcessor->Terminate();
        mProcessor.reset();
    }

    bool HasNames() const { return mProcessor != nullptr && !Name(0).empty(); }

    std::string Name(std::uint32_t index) const
    {
        Processor::ParamInfo info;
        mProcessor->GetParameterInfo(index, info);
        return std::string(info.name, strnlen(info.name, sizeof(info.name)));
    }

    float Value(std::uint32_t index) const
    {
        float value = 0.0f;
        mProcessor->GetParameter(index, value);
        return value;
    }

    void Process()
    {
        Processor::ProcessData data;
        data.context.sampleRate = 44100.0f;
        data.context.tempo = 120.0f;
        float left[32] = {};
        float right[32] = {};
        float* outputs[2] = {left, right};
        data.outputs = outputs;
        data.numOutputs = 2;
        data.numSamples = 32;
        mProcessor->Process(data);
    }

    /** Seeded changes over the read-back ranges, away from the indices whose values are transformed. */
    void Change(std::uint32_t seed, int changes)
    {
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::uint32_t> pickIndex(0, TalvexConverter::kNbReadBackParameters - 1);
        std::uniform_real_distribution<float> pickValue(0.05f, 0.95f);
        for (int change = 0; change < changes; ++change)
        {
            const std::uint32_t index = pickIndex(random);
            if (!IsTransformed(index))
            {
                EXPECT_TRUE(mProcessor->SetParameter(index, pickValue(random)));
            }
        }
        Process();
    }

    void Set(std::uint32_t index, float value) { EXPECT_TRUE(mProcessor->SetParameter(index, value)); }

    /** The processor's state, cut into its three chunk streams. */
    Streams State() const
    {
        std::size_t size = 0;
        EXPECT_TRUE(mProcessor->GetState(nullptr, size));
        Bytes blob(size);
        EXPECT_TRUE(mProcessor->GetState(blob.data(), size));
        BlobSections sections(blob);
        Streams streams;
        sections.Word();
        sections.SkipText();
        streams.multi = sections.Stream();
        sections.SkipRecords();
        sections.SkipText();
        streams.second = sections.Stream();
        sections.SkipRecords();
        sections.SkipText();
        streams.first = sections.Stream();
        return streams;
    }

    /**
        What a conversion reads back from streams as the processor takes them: the state blob, a
        read of every parameter, one block, then the values of the multi and of both slots (under
        their own names), clamped to 0..1; the transformed indices are left out.
    */
    ReadBackValues ReadBack(const Streams& streams)
    {
        Bytes blob(4, 0);
        for (const auto& [name, stream] : {std::pair{"MultiFakePresetID", &streams.multi},
                                           {"LowerFakePresetID", &streams.second},
                                           {"UpperFakePresetID", &streams.first}})
        {
            blob.insert(blob.end(), name, name + std::strlen(name) + 1);
            blob.insert(blob.end(), stream->begin(), stream->end());
            Append32(blob, 0);
        }
        mProcessor->SetState(blob.data(), blob.size());
        for (std::uint32_t index = 0; index < mProcessor->GetInfo()->numParameters; ++index)
        {
            Value(index);
            Name(index);
        }
        Process();
        ReadBackValues values;
        for (const auto& [indices, part] : {std::pair{SlotIndices(0), &values.first},
                                            {SlotIndices(1), &values.second}, {MultiIndices(), &values.multi}})
            for (const std::uint32_t index : indices)
                if (!IsTransformed(index))
                    (*part)[Name(index)] = std::clamp(Value(index), 0.0f, 1.0f);
        return values;
    }

private:
    SharedLibrary mLibrary;
    std::unique_ptr<Processor::IProcessor> mProcessor;
};

/** The part's values with the slot prefix replaced. */
Values Renamed(const Values& values, const std::string& from, const std::string& to)
{
    Values renamed;
    for (const auto& [name, value] : values)
        renamed[to + name.substr(from.size())] = value;
    return renamed;
}

class TalvexRealProcessor : public TalvexFixture
{
protected:
    void SetUp() override
    {
        if (!RealProcessor().HasNames())
            GTEST_SKIP() << "libtalvexsynthProcessor.so reports no parameter names yet: this test runs once the "
                            "processor library decodes states";
        const std::string installed = mLegacyRoot + TalvexConverter::kInstalledLibrary;
        fs::create_directories(fs::path(installed).parent_path());
        fs::create_symlink(REAL_PROCESSOR_PATH, installed);
        mLibrary = installed;
    }

    /** Scans and converts the legacy tree with a converter on the project's library. */
    void Convert()
    {
        TalvexConverter converter(mLegacyRoot, mNewRoot, mLibrary);
        ASSERT_TRUE(converter.HasProcessor());
        converter.Scan();
        converter.Convert();
        for (const ConversionEntry& entry : converter.GetPresets())
            mStates[entry.mName] = entry.mState;
    }

    /** The values of a converted multi, "SplitKey" and "MasDTune" left out, as the read-back gives them. */
    Values Converted(const std::string& name) const
    {
        PresetData preset;
        EXPECT_TRUE(JuceBrivantLib::LoadPresetFile(mNewRoot + "/Talvex V3/User/From KS4/" + name, preset, false))
            << name;
        Values values;
        for (const auto& [key, value] : preset.values)
            if (key != "SplitKey" && key != "MasDTune")
                values[key] = value;
        return values;
    }

    /** Expects every value of expected (but "MasDTune") in actual, each within 1e-5. */
    static void ExpectIncluded(const Values& actual, const Values& expected)
    {
        for (const auto& [name, value] : expected)
        {
            if (name == "MasDTune" || name == "SplitKey")
                continue;
            const auto found = actual.find(name);
            if (found == actual.end())
                ADD_FAILURE() << "missing " << name;
            else
                EXPECT_NEAR(found->second, value, 1e-5) << name;
        }
    }

    std::string mLibrary;
    std::map<std::string, ConversionState> mStates;
};
} // namespace

TEST_F(TalvexRealProcessor, StatesItProducedConvertIntoTheValuesThatWereSet)
{
    RealProcessor source;
    source.Change(20240611, 60);
    Values expected;
    for (std::uint32_t index = 0; index < TalvexConverter::kNbReadBackParameters; ++index)
        if (!IsTransformed(index))
            expected[source.Name(index)] = std::clamp(source.Value(index), 0.0f, 1.0f);
    const Streams streams = source.State();
    WriteLegacy("User", "First.tpr", PresetFile("TalvexProgram", "U_FIRST", "First", {}, streams.first));
    WriteLegacy("User", "Second.tpr", PresetFile("TalvexProgram", "U_SECOND", "Second", {}, streams.second, {true}));
    WriteLegacy("User", "Seeded.tmu", PresetFile("TalvexMulti", "M_SEEDED", "Seeded",
                                                 {{"Program1", "First"}, {"Program2", "Second"}}, streams.multi));

    Convert();
    EXPECT_NE(mStates["Seeded"], kFailed);
    ExpectIncluded(Converted("Seeded"), expected);
}

namespace
{
/** The first chunk of stream with tag: its offset, or the stream's size when there is none. */
std::size_t ChunkOffset(const Bytes& stream, std::uint32_t tag)
{
    std::size_t at = 0;
    while (at + 12 <= stream.size())
    {
        const auto word = [&](std::size_t offset) {
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i)
                value |= std::uint32_t(stream[offset + i]) << (8 * i);
            return value;
        };
        if (word(at + 4) == tag)
            return at;
        at += 12 + word(at + 8);
    }
    return stream.size();
}

/** The end of the warning about a slot that the processor could not read. */
const char* const kUnreadWarning = ": its values are those the processor held before";
} // namespace

TEST_F(TalvexRealProcessor, AMultiWithOneDamagedSlotKeepsItsIntactSlot)
{
    RealProcessor source;
    source.Change(31, 80);
    const Streams streams = source.State();
    WriteLegacy("User", "Intact.tpr", PresetFile("TalvexProgram", "U_INTACT", "Intact", {}, streams.first));
    // The first program's data starts with a wrong magic: nothing of it is handed over.
    Bytes broken = streams.second;
    broken[0] ^= 0xFF;
    const std::string damaged =
        WriteLegacy("User", "Broken.tpr", PresetFile("TalvexProgram", "U_BROKEN", "Broken", {}, broken));
    const std::string multi = WriteLegacy(
        "User", "Damaged.tmu",
        PresetFile("TalvexMulti", "M_DAMAGED", "Damaged", {{"Program1", "Broken"}, {"Program2", "Intact"}}, streams.multi));

    Convert();
    EXPECT_NE(mStates["Damaged"], kFailed);
    const Values converted = Converted("Damaged");
    ExpectIncluded(converted, RealProcessor().ReadBack({streams.multi, streams.first, {}}).All());
    // The intact program in the second slot, as a whole state gives it; the processor's own program in the first.
    ExpectIncluded(converted, RealProcessor().ReadBack({streams.multi, streams.first, streams.first}).second);
    RealProcessor fresh;
    fresh.Process();
    Values defaults;
    for (const std::uint32_t index : SlotIndices(0))
        if (!IsTransformed(index))
            defaults[fresh.Name(index)] = std::clamp(fresh.Value(index), 0.0f, 1.0f);
    ExpectIncluded(converted, defaults);

    const std::vector<std::string> warnings = mLog.Messages();
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "The processor could not read Program1 \"" + damaged + "\" of \"" + multi + "\" (Damaged)" +
                             kUnreadWarning),
              1);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& line) { return line.find("could not read") != std::string::npos; }),
              1);
}

TEST_F(TalvexRealProcessor, AnEmptyOrCutMultiIsSavedAsTheProcessorReadsItBack)
{
    RealProcessor source;
    source.Change(37, 80);
    const Streams streams = source.State();
    // The multi cut inside its 'mult' chunk: what comes before that chunk is whole.
    const std::size_t mult = ChunkOffset(streams.multi, Tag("mult"));
    ASSERT_LT(mult, streams.multi.size());
    const Bytes cut(streams.multi.begin(), streams.multi.begin() + static_cast<std::ptrdiff_t>(mult + 20));
    const Bytes beforeMult(streams.multi.begin(), streams.multi.begin() + static_cast<std::ptrdiff_t>(mult));

    struct Case
    {
        const char* name;
        bool empty;
        Streams handedOver;
    };
    const Case cases[] = {
        // An empty file has no name ("Untitled") and no programs: the default program fills both
        // slots, and the second copies what the first read.
        {"Untitled", true, {{}, streams.second, streams.second}},
        {"Cut", false, {beforeMult, streams.second, streams.first}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(mLegacyRoot + "/Talvex V2/Save");
        fs::remove_all(mNewRoot + "/Talvex V3/User");
        WriteLegacy("User", "First.tpr", PresetFile("TalvexProgram", "U_FIRST", "First", {}, streams.first));
        const std::string second = WriteLegacy(
            "Factory", std::string(TalvexConverter::kDefaultProgramId) + ".tpr",
            PresetFile("TalvexProgram", TalvexConverter::kDefaultProgramId, "Init", {}, streams.second));
        const std::string multi =
            c.empty ? WriteLegacy("User", "Empty.tmu", {})
                    : WriteLegacy("User", "Cut.tmu",
                                  PresetFile("TalvexMulti", "M_CUT", "Cut",
                                             {{"Program1", "First"}, {"Program2", "Default"}}, cut));
        const std::string first = c.empty ? second : mLegacyRoot + "/Talvex V2/Save/User/First.tpr";
        const std::size_t before = mLog.Messages().size();

        Convert();
        EXPECT_NE(mStates[c.name], kFailed);
        ReadBackValues expected = RealProcessor().ReadBack(c.handedOver);
        if (c.empty)
            expected.second = Renamed(expected.first, "PROG1_", "PROG2_");
        ExpectIncluded(Converted(c.name), expected.All());

        const std::vector<std::string> messages = mLog.Messages();
        const std::vector<std::string> warnings(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end());
        const std::string preset = " of \"" + multi + "\" (" + c.name + ")";
        // The empty multi's second slot is the program its first slot has just converted.
        const std::string secondEnding = c.empty ? ": its values are those of its earlier conversion" : kUnreadWarning;
        for (const auto& [slot, ending] : {std::pair<std::string, std::string>("the multi's own settings", kUnreadWarning),
                                           {"Program2 \"" + second + "\"", secondEnding},
                                           {"Program1 \"" + first + "\"", kUnreadWarning}})
            EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "The processor could not read " + slot + preset + ending),
                      1)
                << slot;
    }
}

TEST_F(TalvexRealProcessor, AProgramFirstReadInTheSecondSlotKeepsTheProcessorsValues)
{
    RealProcessor first;
    first.Change(41, 80);
    const Streams a = first.State();
    // A first-slot program whose oscillator wave has no value of its own in the second slot: the
    // processor shows what its parameter cache holds there.
    RealProcessor second;
    second.Change(43, 120);
    second.Set(213, 1.0f);
    second.Process();
    const Streams b = second.State();
    WriteLegacy("User", "A.tpr", PresetFile("TalvexProgram", "U_A", "A", {}, a.first));
    WriteLegacy("User", "B.tpr", PresetFile("TalvexProgram", "U_B", "B", {}, b.first));
    WriteLegacy("User", "Pair.tmu",
                PresetFile("TalvexMulti", "M_PAIR", "Pair", {{"Program1", "A"}, {"Program2", "B"}}, a.multi));

    Convert();
    EXPECT_EQ(mStates["Pair"], kConverted);
    const ReadBackValues expected = RealProcessor().ReadBack({a.multi, b.first, a.first});
    ASSERT_EQ(expected.second.count("PROG2_Osc1Wav"), 1u);
    ExpectIncluded(Converted("Pair"), expected.All());
}
