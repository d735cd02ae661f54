// The synthesizer's converter against the project's own processor library: states that the
// processor itself produced after seeded parameter changes, written as legacy files, must convert
// into presets holding the values that were set. Skipped while the library reports no parameter
// names (its stand-in decodes nothing).
#include <random>

#include "TalvexTestSupport.h"
#include "processor/IProcessorFactory.h"

using namespace Brivant;
using namespace ConversionTesting;
using namespace ConversionTesting::TalvexFiles;
using JuceBrivantLib::PresetData;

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

std::string NameOf(const Processor::IProcessor& processor, std::uint32_t index)
{
    Processor::ParamInfo info;
    processor.GetParameterInfo(index, info);
    return std::string(info.name, strnlen(info.name, sizeof(info.name)));
}

bool IsTransformed(std::uint32_t index)
{
    return index == 579 || index == 581 || index == 940 || index == 942 || (index >= 328 && index <= 343) ||
           (index >= 423 && index <= 438) || (index >= 981 && index <= 1009);
}

class TalvexRealProcessor : public TalvexFixture
{
};
} // namespace

TEST_F(TalvexRealProcessor, StatesItProducedConvertIntoTheValuesThatWereSet)
{
    SharedLibrary library;
    ASSERT_TRUE(library.LoadLibrary(REAL_PROCESSOR_PATH, false));
    const auto getFactory = library.GetFunction<Processor::IProcessorFactory*()>(Processor::kGetProcessorFactoryName);
    ASSERT_TRUE(getFactory);
    std::unique_ptr<Processor::IProcessorFactory> factory(getFactory());
    std::unique_ptr<Processor::IProcessor> processor(factory->CreateProcessor());
    processor->Init(nullptr);
    if (NameOf(*processor, 0).empty())
    {
        processor->Terminate();
        GTEST_SKIP() << "libtalvexsynthProcessor.so reports no parameter names yet: this test runs once the "
                        "processor library decodes states";
    }

    // Seeded changes over the read-back ranges, away from the indices whose values are transformed.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::uint32_t> pickIndex(0, TalvexConverter::kNbReadBackParameters - 1);
    std::uniform_real_distribution<float> pickValue(0.05f, 0.95f);
    std::map<std::string, float> expected;
    for (int change = 0; change < 60; ++change)
    {
        const std::uint32_t index = pickIndex(random);
        if (IsTransformed(index))
            continue;
        ASSERT_TRUE(processor->SetParameter(index, pickValue(random)));
    }
    Processor::ProcessData data;
    float left[32] = {};
    float right[32] = {};
    float* outputs[2] = {left, right};
    data.outputs = outputs;
    data.numOutputs = 2;
    data.numSamples = 32;
    processor->Process(data);
    for (std::uint32_t index = 0; index < TalvexConverter::kNbReadBackParameters; ++index)
    {
        if (IsTransformed(index))
            continue;
        float value = 0.0f;
        processor->GetParameter(index, value);
        expected[NameOf(*processor, index)] = std::clamp(value, 0.0f, 1.0f);
    }

    std::size_t size = 0;
    ASSERT_TRUE(processor->GetState(nullptr, size));
    Bytes blob(size);
    ASSERT_TRUE(processor->GetState(blob.data(), size));
    processor->Terminate();
    processor.reset();

    // The blob's sections become the legacy files: the multi, program 2, then program 1.
    BlobSections sections(blob);
    sections.Word();
    sections.SkipText();
    const Bytes multi = sections.Stream();
    sections.SkipRecords();
    sections.SkipText();
    const Bytes second = sections.Stream();
    sections.SkipRecords();
    sections.SkipText();
    const Bytes first = sections.Stream();
    WriteLegacy("User", "First.tpr", PresetFile("TalvexProgram", "U_FIRST", "First", {}, first));
    WriteLegacy("User", "Second.tpr", PresetFile("TalvexProgram", "U_SECOND", "Second", {}, second, {true}));
    WriteLegacy("User", "Seeded.tmu",
                PresetFile("TalvexMulti", "M_SEEDED", "Seeded", {{"Program1", "First"}, {"Program2", "Second"}}, multi));

    const std::string installed = mLegacyRoot + TalvexConverter::kInstalledLibrary;
    fs::create_directories(fs::path(installed).parent_path());
    fs::create_symlink(REAL_PROCESSOR_PATH, installed);
    TalvexConverter converter(mLegacyRoot, mNewRoot, installed);
    ASSERT_TRUE(converter.HasProcessor());
    converter.Scan();
    converter.Convert();
    ASSERT_EQ(converter.GetPresets().size(), 1u);
    EXPECT_NE(converter.GetPresets()[0].mState, kFailed);

    const PresetData preset = [&] {
        PresetData loaded;
        EXPECT_TRUE(JuceBrivantLib::LoadPresetFile(mNewRoot + "/Talvex V3/User/From KS4/Seeded", loaded, false));
        return loaded;
    }();
    for (const auto& [name, value] : expected)
    {
        if (name == "MasDTune" || name == "SplitKey")
            continue;
        const auto found = preset.values.find(name);
        if (found == preset.values.end())
            ADD_FAILURE() << "missing " << name;
        else
            EXPECT_NEAR(found->second, value, 1e-5) << name;
    }
}
