// Parameter readers of the effect kinds: chunk words into records, single parameters with their
// display values and units.

#include "EffectTestSupport.h"

#include <engine/Common/ModuleParamMapFunct/ChorusParamMap.h>
#include <engine/Common/ModuleParamMapFunct/DelayParamMap.h>
#include <engine/Common/ModuleParamMapFunct/DistortionParamMap.h>
#include <engine/Common/ModuleParamMapFunct/ParamEQParamMap.h>
#include <engine/Common/ModuleParamMapFunct/PhaserParamMap.h>
#include <engine/Common/ModuleParamMapFunct/ReverbParamMap.h>
#include <engine/Common/ModuleParamMapFunct/RingModParamMap.h>
#include <engine/Common/Parameters/PresetChunkCallbacks.h>

#include <gtest/gtest.h>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

// One row is fed to a reader as a single parameter change, and both halves of its report are
// compared with the row. The parameter numbers are the same as the word positions used with
// ChunkWords, so a row and a chunk entry with equal numbers address the same setting.
struct UnitCase
{
    int parameter;
    // Raw input. For continuous parameters 0x4000 is full scale, so 0x2000 is 0.5 and 0x3000 is
    // 0.75; for choices and switches the word is the value itself, as in chorus parameter 7, where
    // 3 reports 3.
    int word;
    // The reported number, which can differ from what the record stores: a delay time held as
    // 176400 samples is reported as 4000.
    float display;
    int unit;
};

// Record can't be deduced from the arguments, so callers name it explicitly, while Reader is
// deduced. Only the report is checked here; tests that care about the stored fields read a record
// of their own.
template <typename Record, typename Reader>
void ExpectReports(Reader reader, const std::vector<UnitCase>& cases, KernelGlobals* globals = nullptr)
{
    for (const UnitCase& c : cases)
    {
        // A new record for each row keeps rows independent, so no sync, link or type set by one
        // row can alter the mapping of the next.
        Record record;
        const Reported r = Report(reader, record, c.parameter, c.word, globals);
        // The tolerance is relative above 1 and a fixed 0.001 below it: an expected 3500 may be
        // off by 3.5, an expected 0.5 by 0.001.
        EXPECT_NEAR(r.display, c.display, 1e-3f * std::max(1.0f, std::fabs(c.display)))
            << "parameter " << c.parameter << " word " << c.word;
        EXPECT_EQ(r.unit, c.unit) << "parameter " << c.parameter;
    }
}

TEST(EffectReaders, EveryEffectKindIsRegistered)
{
    for (int kind : {kKindRingMod, kKindChorus, kKindDelay, kKindReverb, kKindDistortion, kKindParamEQ,
                     kKindAnalogPhaser, kKindAnalogDualPhaser})
    {
        // Registration is judged by the lookup returning something other than the null reader.
        // Both lookups are tested because a kind needs a chunk reader and a single-parameter
        // reader.
        EXPECT_NE(PresetChunkCallbacks::ChunkReader(kind), &NullPresetChunkProc) << kind;
        EXPECT_NE(PresetChunkCallbacks::ValueReader(kind), &NullGetMappedValueProc) << kind;
    }
}

TEST(ChorusReader, TablesLevelAndFeedbackScale)
{
    ChorusParameters p;
    // Each pair is a word position and its value. Worked through: word 10 is 0x2000 / 0x4000 = 0.5
    // of depth, word 12 at full scale gives 0.9 because feedback is scaled by 0.9, and word 18 at
    // 0.75 of its range is 0 dB, a gain of 1.
    ReadChunk(&ChorusPresetChunk, p,
              ChunkWords(20, {{7, 3}, {8, 0x4000}, {9, 0}, {10, 0x2000}, {12, 0x4000}, {15, 99}, {18, 0x3000}}));
    EXPECT_EQ(p.type, 3);
    EXPECT_FLOAT_EQ(p.tapDistance, 3500.0f);
    EXPECT_FLOAT_EQ(p.rate, 0.01f);
    EXPECT_EQ(p.syncDivision, -8.0f);
    EXPECT_FLOAT_EQ(p.depth, 0.5f);
    EXPECT_FLOAT_EQ(p.feedback, 0.9f);
    EXPECT_NEAR(p.outputGain, 1.0f, 1e-6f);

    // The same record is read again, so this also shows that a second chunk overwrites the gain
    // left by the first. The gain follows from 10^(-100 / 20) = 0.00001.
    ReadChunk(&ChorusPresetChunk, p, ChunkWords(20, {{18, 0}}));
    EXPECT_NEAR(p.outputGain, 1e-5f, 1e-9f); // -100 dB
}

TEST(ChorusReader, ChunkAndSingleParametersAgree)
{
    ChorusParameters fromChunk;
    ReadChunk(&ChorusPresetChunk, fromChunk, ChunkWords(20, {{7, 2}, {16, 1}}));
    ChorusParameters oneByOne;
    // The returned report is ignored; what counts is that the call also writes the parameter into
    // the record, which is compared with the chunk's result below.
    Report(&ChorusGetMappedValue, oneByOne, 7, 2);
    Report(&ChorusGetMappedValue, oneByOne, 16, 1);
    EXPECT_EQ(fromChunk.type, 2);
    EXPECT_EQ(fromChunk.sync, 1);
    EXPECT_EQ(oneByOne.type, fromChunk.type);
    EXPECT_EQ(oneByOne.sync, fromChunk.sync);
}

TEST(ChorusReader, DisplayValuesAndUnits)
{
    ExpectReports<ChorusParameters>(&ChorusGetMappedValue, {{7, 3, 3.0f, 7},
                                                            {8, 0x4000, 3500.0f, 5},
                                                            {8, 0, 1.0f, 5},
                                                            {9, 0x2000, 0.7f, 1},
                                                            {10, 0x2000, 0.5f, 4},
                                                            {12, 0x4000, 0.9f, 4},
                                                            {17, 0x1000, 0.25f, 4},
                                                            {18, 0x3000, 0.0f, 0},
                                                            {18, 0, -100.0f, 0},
                                                            {19, 1, 1.0f, 8}});
    ChorusParameters synced;
    // Sync has to be set before the call, because it decides how parameter 9 is reported: the same
    // word 0x2000 gives 0.7 with unit 1 when unsynced, and a note division with unit 3 here.
    synced.sync = 1;
    const Reported r = Report(&ChorusGetMappedValue, synced, 9, 0x2000); // f = 0.5: the 9th sixteenth
    EXPECT_EQ(r.unit, 3);
    EXPECT_EQ(r.display, 2.0f);
    ChorusParameters untouched;
    // Parameter 15 has no mapped value, which the reader signals with unit -1 instead of a display
    // number.
    const Reported none = Report(&ChorusGetMappedValue, untouched, 15, 5);
    EXPECT_EQ(none.unit, -1);
}

TEST(DelayReader, CrossFeedbackIsHalvedOnlyByParameterChanges)
{
    // The two ways in use different scales for the same word. From a chunk, 0x4000 is stored as
    // 1.0; as a parameter change it becomes 0.5. Routing both through one mapping would break one
    // of these expectations.
    DelayParameters p;
    ReadChunk(&DelayPresetChunk, p, ChunkWords(21, {{11, 0x4000}, {12, 0x2000}, {16, 1}}));
    EXPECT_FLOAT_EQ(p.cross[0], 1.0f);
    EXPECT_FLOAT_EQ(p.cross[1], 0.5f);
    EXPECT_EQ(p.link, 0) << "a chunk load sets link off and does not read word 16";
    Report(&DelayGetMappedValue, p, 11, 0x4000);
    EXPECT_FLOAT_EQ(p.cross[0], 0.5f);
}

TEST(DelayReader, TimesSpanFourHundredToOneHundredSeventySixThousandSamples)
{
    DelayParameters p;
    ReadChunk(&DelayPresetChunk, p, ChunkWords(21, {{7, 0}, {8, 0x4000}}));
    EXPECT_FLOAT_EQ(p.time[0], 400.0f);
    EXPECT_FLOAT_EQ(p.time[1], 176400.0f);
    KernelGlobals globals;
    // Times are stored in samples but reported in milliseconds at 44.1 samples each: 176400 / 44.1
    // = 4000, and the halfway word gives 12800 / 44.1 = 290.2494. The halfway time is far below
    // the midpoint of the range, so the mapping is not linear.
    ExpectReports<DelayParameters>(&DelayGetMappedValue,
                                   {{7, 0x4000, 4000.0f, 5},
                                    {8, 0x4000 / 2, 290.2494f, 5}, // 2 x 6400 samples
                                    {9, 0x2000, 0.5f, 4},
                                    {12, 0x2000, 0.25f, 4},
                                    {13, 7, 7.0f, 7},
                                    {14, 0, 10.0f, 1},
                                    {15, 0x4000, 1.0f, 4},
                                    {16, 1, 1.0f, 8},
                                    {19, 0x3000, 0.0f, 0},
                                    {20, 1, 1.0f, 8}},
                                   &globals);
}

TEST(DelayReader, LinkedLineTwoFollowsLineOne)
{
    DelayParameters p;
    Report(&DelayGetMappedValue, p, 16, 1);
    Report(&DelayGetMappedValue, p, 7, 0x2000);
    EXPECT_EQ(p.time[1], p.time[0]);
    Report(&DelayGetMappedValue, p, 8, 0x4000);
    EXPECT_EQ(p.time[1], p.time[0]) << "time 2 takes time 1 while linked";
    Report(&DelayGetMappedValue, p, 9, 0x1000);
    EXPECT_EQ(p.feedback[1], 0.25f);

    p.sync = 1.0f;
    const Reported r = Report(&DelayGetMappedValue, p, 7, 0x4000);
    EXPECT_EQ(r.unit, 3);
    EXPECT_EQ(r.display, 9.0f);
}

TEST(DistortionReader, TypeDecidesDriveMappingAndWetScale)
{
    struct Case
    {
        int type;
        int driveWord;
        float drive;
        float wetScale;
    };
    // Types 0, 2 and 3 each have their own drive curve, types 4 and 5 give 1.0 for the differing
    // words 0x3000 and 0x1000, and types 1, 6 and 7 yield the plain fraction, such as 0x1000 /
    // 0x4000 = 0.25.
    const Case cases[] = {{0, 0, 1.0f, 0.3f},           {0, 0x4000, 6.0f, 0.3f},       {1, 0x2000, 0.5f, 0.000001f},
                          {2, 0x4000, 10.0f, 1.0f},     {3, 0x2000, 4.6199985f, 1.0f}, {4, 0x3000, 1.0f, 1.0f},
                          {5, 0x1000, 1.0f, 1.0f},      {6, 0x1000, 0.25f, 0.75f},     {7, 0x1000, 0.25f, 0.75f}};
    for (const Case& c : cases)
    {
        DistortionParameters p;
        // The drive word sits before the type word, yet its meaning depends on the type. A chunk
        // reader therefore has to know word 9 before it can map word 8.
        ReadChunk(&DistortionPresetChunk, p, ChunkWords(19, {{8, c.driveWord}, {9, c.type}, {16, 0x3000}}));
        EXPECT_NEAR(p.drive, c.drive, 1e-5f) << "type " << c.type;
        EXPECT_FLOAT_EQ(p.wetScale, c.wetScale) << "type " << c.type;
    }
}

TEST(DistortionReader, TypeChangeRederivesTheDrive)
{
    DistortionParameters p;
    // A new record maps drive as type 0 does, so full scale gives 6.0.
    Report(&DistortionGetMappedValue, p, 8, 0x4000);
    EXPECT_FLOAT_EQ(p.drive, 6.0f);
    // No drive word is sent again, so the record must remember the earlier input and not just the
    // mapped 6.0. The same full-scale word becomes 10.0 under type 2 and 1.0 under type 6.
    const Reported r = Report(&DistortionGetMappedValue, p, 9, 2);
    EXPECT_EQ(r.unit, 7);
    EXPECT_FLOAT_EQ(p.drive, 10.0f);
    EXPECT_FLOAT_EQ(p.wetScale, 1.0f);
    Report(&DistortionGetMappedValue, p, 9, 6);
    EXPECT_FLOAT_EQ(p.drive, 1.0f);
}

TEST(DistortionReader, DisplayValuesAndUnits)
{
    ExpectReports<DistortionParameters>(&DistortionGetMappedValue, {{7, 0x4000, 1.0f, 4},
                                                                    {11, 0x4000, 5.0f, 4},
                                                                    {12, 1, 1.0f, 7},
                                                                    {13, 3, 3.0f, 8},
                                                                    {14, 0x2000, 50.0f, 9},
                                                                    {15, 0, 0.001f, 4},
                                                                    {16, 0x2000, 0.3f, 4},
                                                                    {17, 0x3000, 0.0f, 0},
                                                                    {18, 1, 1.0f, 8}});
    DistortionParameters p;
    ReadChunk(&DistortionPresetChunk, p, ChunkWords(19, {{18, 1}}));
    EXPECT_EQ(p.bypass, 1);
}

TEST(PhaserReader, MonoPhaserWords)
{
    AnalogPhaserParameters p;
    // Sweep start runs from 20 at word 0 to 1020 at full scale. Rate is not linear: full scale
    // gives 50, while half scale is reported as 1.0 in the table below.
    ReadChunk(&AnalogPhaserPresetChunk, p, ChunkWords(20, {{7, 4}, {9, 0x4000}, {11, 0x4000}, {14, 3}, {19, 1}}));
    EXPECT_EQ(p.stageCount, 4);
    EXPECT_FLOAT_EQ(p.sweepStart, 1020.0f);
    EXPECT_FLOAT_EQ(p.rate, 50.0f);
    EXPECT_EQ(p.shape, 3);
    EXPECT_EQ(p.bypass, 1);
    ExpectReports<AnalogPhaserParameters>(&AnalogPhaserGetMappedValue, {{7, 6, 6.0f, 7},
                                                                        {8, 0x2000, 0.5f, 4},
                                                                        {9, 0, 20.0f, 1},
                                                                        {11, 0x2000, 1.0f, 1},
                                                                        {12, 2, 2.0f, 8},
                                                                        {14, 1, 1.0f, 7},
                                                                        {17, 1, 1.0f, 8},
                                                                        {18, 0x3000, 0.0f, 0},
                                                                        {19, 1, 1.0f, 8}});
}

TEST(PhaserReader, DualPhaserWordsAndLink)
{
    AnalogDualPhaserParameters p;
    // The second chain's words lie five after the first's: sweep start is 9 and 14, rate 12 and
    // 17. Sweep start at 0x2000 is 20 + 0.5 * 1000 = 520.
    ReadChunk(&AnalogDualPhaserPresetChunk, p,
              ChunkWords(30, {{9, 0x2000}, {12, 0x4000}, {14, 0}, {16, 1}, {17, 0}, {21, 1}, {28, 0x3000}}));
    EXPECT_FLOAT_EQ(p.chains[0].sweepStart, 520.0f);
    EXPECT_FLOAT_EQ(p.chains[0].rate, 12.0f);
    EXPECT_FLOAT_EQ(p.chains[1].sweepStart, 20.0f);
    EXPECT_EQ(p.chains[1].shape, 1);
    EXPECT_FLOAT_EQ(p.chains[1].rate, 0.001f);
    EXPECT_EQ(p.link, 0) << "the chunk reader skips word 21";
    Report(&AnalogDualPhaserGetMappedValue, p, 21, 1);
    EXPECT_EQ(p.link, 1);
    // The chains share value ranges but not unit codes: 9 and 14 both report 1020, with units 1
    // and 4.
    ExpectReports<AnalogDualPhaserParameters>(&AnalogDualPhaserGetMappedValue, {{9, 0x4000, 1020.0f, 1},
                                                                                {14, 0x4000, 1020.0f, 4},
                                                                                {11, 2, 2.0f, 7},
                                                                                {16, 2, 2.0f, 4},
                                                                                {25, 0x2000, 0.5f, 4},
                                                                                {22, 1, 1.0f, 8},
                                                                                {29, 1, 1.0f, 8},
                                                                                {28, 0x3000, 0.0f, 0}});
    AnalogDualPhaserParameters synced;
    synced.sync = 1;
    const Reported r = Report(&AnalogDualPhaserGetMappedValue, synced, 17, 0x2000);
    EXPECT_EQ(r.unit, 3);
    EXPECT_EQ(r.display, 2.0f);
}

TEST(ReverbReader, SizeIsScaledOnlyByParameterChanges)
{
    ReverbParameters fromChunk;
    // Both inputs are chosen to expose a difference between the two paths: size is stored unscaled
    // from a chunk but times 0.95 from a parameter change, and the 0 in word 14 takes effect only
    // through the latter.
    ReadChunk(&ReverbPresetChunk, fromChunk, ChunkWords(17, {{7, 0x4000}, {14, 0}}));
    EXPECT_FLOAT_EQ(fromChunk.size, 1.0f);
    EXPECT_EQ(fromChunk.stereo, 1) << "a chunk load always stores stereo 1";
    ReverbParameters fromParameter;
    Report(&ReverbGetMappedValue, fromParameter, 7, 0x4000);
    EXPECT_FLOAT_EQ(fromParameter.size, 0.95f);
    Report(&ReverbGetMappedValue, fromParameter, 14, 0);
    EXPECT_EQ(fromParameter.stereo, 0);
}

TEST(ReverbReader, DefaultChunkOfTheEffectSwitch)
{
    ReverbParameters p;
    // The words are decimal fractions of 16384 cut to integers, for example 0.8 * 16384 = 13107.2
    // stored as 13107. That is why size is expected as 0.79999 and the other results carry
    // tolerances.
    ReadChunk(&ReverbPresetChunk, p,
              ChunkWords(17, {{7, 13107}, {8, 9830}, {9, 13107}, {10, 13107}, {11, 1638}, {12, 6553}, {13, 3276},
                              {14, 1}, {15, 12288}, {16, 0}}));
    EXPECT_NEAR(p.size, 0.79999f, 1e-5f);
    EXPECT_NEAR(p.highDamping, 1568.0f, 2.0f);
    EXPECT_NEAR(p.lowDamping, 102.0f, 0.1f);
    EXPECT_NEAR(p.predelayMs, 70.0f, 0.01f);
    EXPECT_NEAR(p.dryWet, 0.2f, 1e-4f);
    EXPECT_NEAR(p.outputGain, 1.0f, 1e-6f);
    ExpectReports<ReverbParameters>(&ReverbGetMappedValue, {{8, 0x4000, 0.95f, 4},
                                                            {9, 0, 40.0f, 1},
                                                            {11, 0x4000, 400.0f, 1},
                                                            {12, 0, 1.0f, 5},
                                                            {13, 0x2000, 0.5f, 4},
                                                            {16, 1, 1.0f, 8},
                                                            {15, 0x3000, 0.0f, 0}});
}

TEST(RingModReader, TablesAndLevelCurve)
{
    // A negative word is held at the bottom of the range, so -5 reports 0.01. Parameter 8 runs
    // backwards, falling from 1.6 at word 0 to 0.01 at full scale.
    ExpectReports<RingModParameters>(&RingModGetMappedValue, {{7, 0x4000, 3000.0f, 1},
                                                              {7, 9011, 450.0f, 1}, // v = 0.55
                                                              {7, -5, 0.01f, 1},
                                                              {8, 0, 1.6f, 4},
                                                              {8, 0x4000, 0.01f, 4},
                                                              {3, 4, 4.0f, 7},
                                                              {14, 2, 2.0f, 8},
                                                              {15, 0x2000, 0.5f, 4},
                                                              {16, 0, -100.0f, 0},
                                                              {16, 12288, 0.0f, 0},
                                                              {17, 1, 1.0f, 8}});
    RingModParameters p;
    // Unlike the frequency word, the type is kept as sent, so -1 survives. The level is stored as
    // a linear gain of 1.0, although the same word is reported as 0 dB.
    ReadChunk(&RingModPresetChunk, p, ChunkWords(18, {{3, -1}, {7, 0x4000}, {16, 12288}, {17, 1}}));
    EXPECT_EQ(p.type, -1);
    EXPECT_FLOAT_EQ(p.frequency, 3000.0f);
    EXPECT_NEAR(p.level, 1.0f, 1e-6f);
    EXPECT_EQ(p.bypass, 1);
}

TEST(ParamEQReader, GainsFrequenciesAndQ)
{
    ParamEQParameters p;
    // Gains are centred on half scale: (fraction - 0.5) * 40 gives -20 dB at 0, 0 dB at 0x2000 and
    // 20 dB at 0x4000. The output level differs, reaching 0 dB at 0x3000, as parameter 23 shows
    // below.
    ReadChunk(&ParamEQPresetChunk, p,
              ChunkWords(25, {{7, 0x4000}, {8, 0x2000}, {10, 0}, {11, 0x4000}, {13, 0x4000}, {18, 1}, {24, 1}}));
    EXPECT_FLOAT_EQ(p.bands[kEqLowShelfFrequency], 20000.0f);
    EXPECT_NEAR(p.bands[kEqLowShelfGain], 0.0f, 1e-6f);
    EXPECT_NEAR(p.bands[kEqPeak1Gain], -20.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p.bands[kEqPeak1Q], 20.0f);
    EXPECT_NEAR(p.bands[kEqPeak2Gain], 20.0f, 1e-5f);
    EXPECT_EQ(p.on[kEqPeak1], 1);
    EXPECT_EQ(p.bypass, 1);
    ExpectReports<ParamEQParameters>(&ParamEQGetMappedValue, {{7, 0x4000, 20000.0f, 1},
                                                              {9, 0, 20.0f, 1},
                                                              {10, 0x2000, 0.0f, 0},
                                                              {11, 0x4000, 1.0f, 4}, // the fraction, not the Q
                                                              {16, 0x4000, 20.0f, 0},
                                                              {19, 1, 1.0f, 8},
                                                              {21, 0x2000, 0.5f, 4},
                                                              {22, 3, 3.0f, 7},
                                                              {23, 0x3000, 0.0f, 0}});
}

} // namespace
