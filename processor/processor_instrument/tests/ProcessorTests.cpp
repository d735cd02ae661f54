// The processor's parameters: host value mapping, key colours, actions, suspension and states.

#include "InstrumentRig.h"

#include <processor_mappers/ParameterMapping.h>

#include <engine/Software/TalvexKernelProgram.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Brivant::Processor::Testing
{
namespace
{
// The odd start value makes a GetParameter that returns true without writing its result show up in
// the caller's comparison.
float Get(const IProcessor& processor, uint32_t index)
{
    float value = -123.0f;
    EXPECT_TRUE(processor.GetParameter(index, value)) << index;
    return value;
}

// Reads the value as the table stores it, before the mapping back to the host's range that
// GetParameter applies.
float TableValue(TalvexSynthProcessor& processor, int index)
{
    return processor.GetFilter().GetParameterTable()->GetCacheValue(index);
}

TEST(ProcessorValues, BipolarCurvePointsAndTheSplitKeyAreMappedForTheHost)
{
    const struct
    {
        uint32_t index;
        float host;
        float table;
        // The bipolar points map 0 to 1 onto -1 to 1, so 0.25 is stored as -0.5. The split key
        // maps onto whole numbers from -1 to 96: 0.5 * 97 - 1 = 47.5 is stored as 48 and reads
        // back as (48 + 1) / 97. Indices 957, 970 and 12 pass through unchanged.
        float readBack;
    } cases[] = {
        {596, 0.25f, -0.5f, 0.25f}, {599, 1.0f, 1.0f, 1.0f},  {609, 0.0f, -1.0f, 0.0f},
        {957, 0.25f, 0.25f, 0.25f}, {970, 0.75f, 0.75f, 0.75f},
        {972, 0.5f, 48.0f, 49.0f / 97.0f}, {972, 0.0f, -1.0f, 0.0f}, {972, 1.0f, 96.0f, 1.0f},
        {12, 0.5f, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        ProcessorRig rig;
        EXPECT_TRUE(rig.processor->SetParameter(c.index, c.host));
        EXPECT_EQ(TableValue(*rig.processor, int(c.index)), c.table) << c.index << " " << c.host;
        EXPECT_NEAR(Get(*rig.processor, c.index), c.readBack, 1e-4f) << c.index << " " << c.host;
        // Scale has to agree with what SetParameter stored for the same host value.
        EXPECT_EQ(rig.processor->Scale(c.index, c.host), c.table) << c.index;
    }
    ProcessorRig rig;
    // Normalized rounds to a whole key first: 47.6 becomes 48, hence 49 / 97.
    EXPECT_EQ(rig.processor->Normalized(972, 47.6f), 49.0f / 97.0f);
    float untouched = 5.0f;
    // 1158 is one past the last parameter. GetParameter refuses it and leaves the output as it
    // was, whereas SetParameter returns true even for index 5000.
    EXPECT_FALSE(rig.processor->GetParameter(1158, untouched));
    EXPECT_EQ(untouched, 5.0f);
    EXPECT_TRUE(rig.processor->SetParameter(5000, 1.0f));
}

TEST(ProcessorValues, KeyColoursAreBytesTheHostSetsWithoutAReport)
{
    ProcessorRig rig;
    const struct
    {
        uint32_t index;
        float value;
        // The fraction is dropped and the rest wraps at 256: 300.9 becomes 300 - 256 = 44, 256
        // becomes 0 and -1 becomes 255. NAN is stored as 0.
        float stored;
    } cases[] = {{1090, 3.7f, 3.0f}, {1030, 255.0f, 255.0f}, {1157, 256.0f, 0.0f}, {1100, 300.9f, 44.0f},
                 {1101, -1.0f, 255.0f}, {1102, NAN, 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_TRUE(rig.processor->SetParameter(c.index, c.value));
        EXPECT_EQ(Get(*rig.processor, c.index), c.stored) << c.index;
    }
    rig.Process();
    for (uint32_t index : rig.ReportedIndices())
        EXPECT_LT(index, 1030u) << "no colour report for the host's own colours";
}

TEST(ProcessorSuspension, PresetLoadingSuspendsOnExactlyOneAndResumesOnExactlyZero)
{
    ProcessorRig rig;
    const struct
    {
        float value;
        bool suspended;
    } steps[] = {{0.5f, false}, {1.0f, true}, {1.0f, true}, {0.5f, true}, {0.0f, false}, {0.0f, false}};
    // The steps share one rig, so their order matters: 0.5 leaves the state as it is, which is
    // running in the first step and suspended in the fourth. Repeating 1 or 0 changes nothing, so
    // suspensions do not add up.
    for (const auto& step : steps)
    {
        rig.processor->SetParameter(1029, step.value);
        EXPECT_EQ(rig.processor->IsSuspended(), step.suspended) << step.value;
    }
}

TEST(ProcessorSuspension, WhileSuspendedNothingRendersNoteOnsAreDroppedAndNoParameterIsReported)
{
    ProcessorRig rig;
    rig.AddNote(0x90, 60, 100);
    for (int i = 0; i < 20; ++i)
        rig.Process();
    rig.processor->SetParameter(1029, 1.0f);
    rig.Process();
    const std::vector<float> lastBlock = rig.host.left;
    // Without a sounding block the comparison below would also pass on silence.
    ASSERT_NE(lastBlock[5], 0.0f);
    rig.Process();
    EXPECT_EQ(rig.last->parametersOut.count, 0u);
    // Null, and not just count 0, tells a suspended processor from one with an empty change
    // report.
    EXPECT_EQ(rig.last->parametersOut.packets, nullptr);
    // The host keeps receiving the last block rendered before the suspension.
    EXPECT_EQ(rig.host.left, lastBlock);

    rig.processor->SetParameter(1028, 1.0f); // panic: the held note stops
    rig.processor->SetParameter(249, 0.2f);  // a request waits for the resumption
    rig.AddNote(0x90, 64, 100);             // dropped
    rig.Process();
    rig.processor->SetParameter(1029, 0.0f);
    // Gives the release time to fade out after the resumption. Any sound left would come from key
    // 60 surviving the panic or from key 64 having been queued instead of dropped.
    for (int i = 0; i < 600; ++i)
        rig.Process();
    for (float sample : rig.host.left)
        EXPECT_EQ(sample, 0.0f);

    ProcessorRig request;
    request.processor->SetParameter(1029, 1.0f);
    request.processor->SetParameter(249, 0.2f);
    request.Process();
    request.processor->SetParameter(1029, 0.0f);
    request.Process();
    // The group of 249 at 0.2 has 22 + 10 + 3 = 35 parameters: 48 to 69, 260 to 269 and 329 to
    // 331. The suspended call did not use up the request.
    EXPECT_EQ(request.last->parametersOut.count, 35u);
}

TEST(ProcessorActions, AftertouchAndPanicReachTheKernel)
{
    ProcessorRig rig;
    rig.AddNote(0x90, 60, 100);
    for (int i = 0; i < 10; ++i)
        rig.Process();
    EXPECT_TRUE(rig.processor->SetParameter(1027, 0.5f));
    EXPECT_TRUE(rig.processor->SetParameter(1028, 1.0f));
    for (int i = 0; i < 600; ++i)
        rig.Process();
    for (float sample : rig.host.left)
        EXPECT_EQ(sample, 0.0f);
}

TEST(ProcessorActions, AllNotesOffLeavesTheEffectTailsAndPanicEndsThem)
{
    // A chord held for a second into each multi effect: controller 123 (all notes off) stops the
    // notes and leaves the effect's tail to ring for the next half second; PANIC ends it from the
    // next block on.
    auto peakOf = [](ProcessorRig& rig, int calls) {
        float peak = 0.0f;
        for (int i = 0; i < calls; ++i)
        {
            rig.Process();
            for (size_t n = 0; n < rig.host.left.size(); ++n)
                peak = std::max({peak, std::fabs(rig.host.left[n]), std::fabs(rig.host.right[n])});
        }
        return peak;
    };
    for (float type : {0.25f, 0.5f, 0.75f, 1.0f})
    {
        ProcessorRig rig;
        rig.processor->SetParameter(980, type);
        for (uint8_t key : {48, 60, 67})
            rig.AddNote(0x90, key, 110);
        EXPECT_GT(peakOf(rig, 1378), 0.01f) << "type " << type;
        rig.AddNote(0xB0, 123, 0);
        // One call takes in the controller before the tail is measured, so the peak that follows
        // is not that of the held chord.
        rig.Process();
        EXPECT_GT(peakOf(rig, 690), 1e-3f) << "type " << type;
        EXPECT_TRUE(rig.processor->SetParameter(1028, 1.0f));
        // Lets the block in which the panic takes effect pass; from then on the output must be
        // exactly 0, not merely quiet.
        rig.Process();
        EXPECT_EQ(peakOf(rig, 1378), 0.0f) << "type " << type;
    }
}

TEST(ProcessorState, GetStateAnswersSizeQueriesAndRefusesOtherSizes)
{
    ProcessorRig rig;
    size_t size = 0;
    // A null buffer is a size query: it succeeds and stores the needed size.
    ASSERT_TRUE(rig.processor->GetState(nullptr, size));
    ASSERT_GT(size, 100u);
    // Eight spare bytes with a known fill show whether a call writes at all and whether it writes
    // past the state's end.
    Bytes blob(size + 8, 0xAA);
    size_t wrong = size + 8;
    EXPECT_FALSE(rig.processor->GetState(blob.data(), wrong));
    // A refused call still corrects the size, so the caller can retry, and it leaves the buffer
    // untouched.
    EXPECT_EQ(wrong, size);
    EXPECT_EQ(blob[0], 0xAA);
    size_t exact = size;
    EXPECT_TRUE(rig.processor->GetState(blob.data(), exact));
    EXPECT_EQ(blob[4], 'M');
    EXPECT_EQ(blob[size], 0xAA);

    ProcessorRig other;
    EXPECT_TRUE(other.processor->SetState(blob.data(), size));
    // A state one byte short is refused, as is a null one.
    EXPECT_FALSE(other.processor->SetState(blob.data(), size - 1));
    EXPECT_FALSE(other.processor->SetState(nullptr, 0));
}

TEST(ProcessorInfo, NamesAndStepCounts)
{
    ProcessorRig rig;
    const struct
    {
        uint32_t index;
        const char* name;
        // 0 stands for a parameter without steps. The split key's 98 matches its stored values
        // from -1 to 96.
        int32_t steps;
    } cases[] = {{0, "PROG1_LfoRate", 0},     {579, "PROG1_SeqMode", 5},         {943, "PROG2_SeqLen", 32},
                 {972, "SplitKey", 98},       {1010, "Polyphon", 31},            {1011, "UNUSED", 0},
                 {1013, "kParameterGalaxyXUpper", 0}, {1030, "NoteColor1", 0},   {1157, "NoteColor128", 0}};
    for (const auto& c : cases)
    {
        ParamInfo info;
        info.stepCount = 0;
        // Starts at an id that no row uses, so the check proves that the call wrote it.
        uint32_t id = 7;
        ASSERT_TRUE(rig.processor->GetParameterInfoByIdx(c.index, id, info));
        EXPECT_EQ(id, c.index);
        EXPECT_STREQ(info.name, c.name);
        EXPECT_EQ(info.stepCount, c.steps) << c.index;
    }
    ParamInfo info;
    // Indices run from 0 to 1157, so 1158 is the first without information.
    EXPECT_FALSE(rig.processor->GetParameterInfo(1158, info));
}
} // namespace
} // namespace Brivant::Processor::Testing
