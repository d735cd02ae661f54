// The built processor library as a host drives it: opened with dlopen, every parameter named,
// a note played, and states saved and restored across threads.

#include "parameter_names/GoldenNames.h"
#include "processor_testsupport/HostBuffers.h"
#include "processor_testsupport/LoadedLibrary.h"

#include "processor_interface/IProcessorFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Brivant::Processor;
using namespace Brivant::Processor::Testing;

namespace
{
// The 1030 names of the golden list (indices 0 to 1029) plus 128 note colours (1030 to 1157).
constexpr uint32_t kParameters = 1158;
constexpr int kSampleRate = 44100;

// strnlen stops at the end of the array, so a name that fills it without a terminator is still
// read within bounds.
std::string NameOf(const IProcessor& processor, uint32_t index)
{
    ParamInfo info;
    if (!processor.GetParameterInfo(index, info))
        return "<none>";
    return std::string(info.name, strnlen(info.name, sizeof(info.name)));
}

// Uses EXPECT because ASSERT cannot return from a function with a result; a refused index is
// reported and keeps 0.
std::vector<float> ReadAll(const IProcessor& processor)
{
    std::vector<float> values(kParameters, 0.0f);
    for (uint32_t i = 0; i < kParameters; ++i)
        EXPECT_TRUE(processor.GetParameter(i, values[i])) << i;
    return values;
}

// Asks for the size with a null buffer, then copies into a blob of that size. No other thread may
// load a state between the two calls, as the size could change.
std::vector<uint8_t> StateOf(const IProcessor& processor)
{
    size_t size = 0;
    EXPECT_TRUE(processor.GetState(nullptr, size));
    std::vector<uint8_t> blob(size);
    EXPECT_TRUE(processor.GetState(blob.data(), size));
    return blob;
}

// RMS over the half-open range from ... to, which must lie within the samples and not be empty,
// since the sum is divided by its length.
double Rms(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

/** The library opened, one processor created and initialised. */
class InstrumentHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and gtest skips the test body, so no test runs with a
        // null factory or processor.
        ASSERT_TRUE(library.Loaded()) << dlerror();
        factory = library.NewFactory();
        ASSERT_EQ(factory->GetAPIVersion(), 2);
        processor = NewProcessor();
    }

    // Init comes before SetUpProcessing, and the caller owns the result. Tests use this for a
    // second processor beside the fixture's own.
    std::unique_ptr<IProcessor> NewProcessor() const
    {
        std::unique_ptr<IProcessor> created(factory->CreateProcessor());
        EXPECT_TRUE(created->Init(nullptr));
        // Qualified because inside the fixture the plain name SetUp means the member function
        // above.
        Brivant::Processor::SetUp setup;
        setup.sampleRate = float(kSampleRate);
        EXPECT_TRUE(created->SetUpProcessing(setup));
        return created;
    }

    // Declared first so that it is destroyed last: the processor and factory run code from the
    // library and must be gone before it.
    LoadedLibrary library{PROCESSOR_LIBRARY_PATH};
    std::unique_ptr<IProcessorFactory> factory;
    std::unique_ptr<IProcessor> processor;
};

TEST_F(InstrumentHost, NamesEveryParameterAsTheGoldenListAndTheNoteColours)
{
    const ProcessorInfo* info = processor->GetInfo();
    ASSERT_EQ(info->numParameters, kParameters);
    EXPECT_EQ(info->numOutputs, 2u);

    const std::vector<GoldenName> golden = ReadGoldenNames(GOLDEN_NAMES_PATH);
    // The loop below indexes this list up to 1029, so a shorter one has to stop the test here.
    ASSERT_EQ(golden.size(), 1030u);
    const char* displayNames[12] = {
        "kParameterGalaxyXUpper",   "kParameterGalaxyXLower",        "kParameterGalaxyYUpper",
        "kParameterGalaxyYLower",   "kParameterGalaxyCosUpper",      "kParameterGalaxyCosLower",
        "kParameterGalaxySinUpper", "kParameterGalaxySinLower",      "kParameterLfoLedUpper",
        "kParameterLfoLedLower",    "kParameterSeqCurrentStepUpper", "kParameterSeqCurrentStepLower"};
    for (uint32_t i = 0; i < kParameters; ++i)
    {
        // The first matching branch wins, so 1011 and 1013 to 1024 take their names from here and
        // not from the golden list. Index 1013 gives displayNames[0], 1030 gives NoteColor1 and
        // 1157 gives NoteColor128.
        std::string expected;
        if (i == 1011)
            expected = "UNUSED";
        else if (i >= 1013 && i <= 1024)
            expected = displayNames[i - 1013];
        else if (i >= 1030)
            expected = "NoteColor" + std::to_string(i - 1029);
        else
            expected = golden[i].name;
        EXPECT_EQ(NameOf(*processor, i), expected) << i;
    }
    // Index 1158 is one past the last parameter and must be refused.
    ParamInfo info1158;
    EXPECT_FALSE(processor->GetParameterInfo(kParameters, info1158));
}

TEST_F(InstrumentHost, StepCountsOfTheSteppedParameters)
{
    const struct
    {
        uint32_t index;
        int32_t steps;
    } cases[] = {{579, 5}, {940, 5}, {581, 129}, {942, 129}, {582, 32}, {943, 32}, {972, 98},
                 {973, 5}, {974, 5}, {975, 4},   {976, 3},   {977, 3},  {1010, 31}, {12, 0}, {1100, 0}};
    for (const auto& c : cases)
    {
        ParamInfo info;
        // No case uses index 0, so an id that the call leaves unwritten fails the comparison.
        uint32_t id = 0;
        ASSERT_TRUE(processor->GetParameterInfoByIdx(c.index, id, info));
        EXPECT_EQ(id, c.index);
        EXPECT_EQ(info.stepCount, c.steps) << c.index;
    }
}

TEST_F(InstrumentHost, ANoteSoundsAfterTheFirstBlockAndDecaysAfterItsRelease)
{
    HostBuffers host;
    std::vector<float> left;
    std::vector<float> right;
    // The size also has to divide half a second: 22050 / 441 = 50, so one call starts exactly at
    // the frame where the note is released. With a size that steps over 22050 the note off would
    // never be sent.
    constexpr int kCall = 441; // not a multiple of the block
    for (int frame = 0; frame < kSampleRate; frame += kCall)
    {
        // Without this the note on of the first call would still be queued in the next one.
        host.ClearPackets();
        MIDIPacket note;
        note.length = 3;
        if (frame == 0)
        {
            // Note on, channel 1, key 60, velocity 100. The fourth byte only pads the packet,
            // whose length is 3.
            const uint8_t on[4] = {0x90, 60, 100, 0};
            std::memcpy(note.midiData, on, 4);
            host.midi.push_back(note);
        }
        else if (frame == kSampleRate / 2)
        {
            const uint8_t off[4] = {0x80, 60, 0, 0};
            std::memcpy(note.midiData, off, 4);
            host.midi.push_back(note);
        }
        ASSERT_TRUE(processor->Process(host.Call(kCall)));
        left.insert(left.end(), host.left.begin(), host.left.end());
        right.insert(right.end(), host.right.begin(), host.right.end());
    }
    // The windows below index up to 44100 samples, so all 100 calls must have delivered their 441
    // frames.
    ASSERT_EQ(left.size(), size_t(kSampleRate));

    const size_t half = kSampleRate / 2;
    const double held = Rms(left, 64, half);
    EXPECT_GT(held, 1e-3);
    EXPECT_GT(Rms(right, 64, half), 1e-3);
    EXPECT_GT(Rms(left, 64, 64 + 441), 1e-4) << "sounds from the second block on";
    // A tenth is 4410 frames. The first window, 26460 to 30870, lies 0.1 to 0.2 s after the
    // release and must be 20 dB below the held level; the second, the last tenth of the second, 60
    // dB below.
    const double tenth = double(kSampleRate) / 10.0;
    EXPECT_LT(Rms(left, half + size_t(tenth), half + size_t(2 * tenth)), held / 10.0);
    EXPECT_LT(Rms(left, size_t(kSampleRate - tenth), kSampleRate), held / 1000.0);
    // The RMS windows leave gaps, such as the first 64 frames and the start of the release, so
    // every left sample is checked here.
    for (float sample : left)
        ASSERT_TRUE(std::isfinite(sample));
}

TEST_F(InstrumentHost, StatesRestoreEveryValueWhenSetFromOtherThreads)
{
    // A seeded sweep over the parameters that a state holds: not the pitch wheel, the actions
    // and the display values.
    std::mt19937 random(9);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (uint32_t i = 0; i < 1011; ++i)
        if (i != 978)
            processor->SetParameter(i, value(random));
    HostBuffers host;
    ASSERT_TRUE(processor->Process(host.Call(32)));
    // Values and blob are taken with no call in between that sets or renders, so both describe the
    // same moment.
    const std::vector<float> expected = ReadAll(*processor);
    const std::vector<uint8_t> blob = StateOf(*processor);

    std::unique_ptr<IProcessor> fresh = NewProcessor();
    bool first = false;
    bool second = false;
    // Joined at once, so the load has finished before first is read and the main thread never
    // touches the processor at the same time. What is tested is a load from a foreign thread, not
    // a concurrent one.
    std::thread([&] { first = fresh->SetState(blob.data(), blob.size()); }).join();
    EXPECT_TRUE(first);
    const std::vector<float> afterFirst = ReadAll(*fresh);
    // The same blob again, now onto a processor that already holds it: a repeated load must change
    // nothing.
    std::thread([&] { second = fresh->SetState(blob.data(), blob.size()); }).join();
    EXPECT_TRUE(second);
    const std::vector<float> afterSecond = ReadAll(*fresh);
    // Compares exactly, without a tolerance, and over all 1158 parameters, including those the
    // sweep left alone.
    for (uint32_t i = 0; i < kParameters; ++i)
    {
        EXPECT_EQ(afterFirst[i], expected[i]) << i << " " << NameOf(*fresh, i);
        EXPECT_EQ(afterSecond[i], expected[i]) << i << " " << NameOf(*fresh, i);
    }
    // Rendering after the load must not move any value either.
    ASSERT_TRUE(fresh->Process(host.Call(32)));
    EXPECT_EQ(ReadAll(*fresh), expected);
}
} // namespace
