/*
 * Pins down the fixed tables that number the modules, along with the small conversions used on
 * parameter words. A module is known either by slot or by level, kind and instance, and the tests
 * compare the tables with a hand-typed copy and check the lookup between the two forms. The rest
 * covers fixed-point words, bounded reading of chunks, the binding of records to slots, and the
 * parameter curves. A change to the slot table has to be made in the typed rows here as well.
 */
#include <Common/Parameters/ChunkView.h>
#include <engine/Common/Parameters/ModulesConf.h>
#include <Common/Parameters/ParamMath.h>
#include <engine/Common/Parameters/ProgramParameters.h>

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

using namespace talvexsynth;

namespace
{

struct ModuleIdCase
{
    int level, kind, instance, slot;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of ModuleIdCase.
void PrintTo(const ModuleIdCase& c, std::ostream* out)
{
    *out << "level " << c.level << ", kind " << c.kind << ", instance " << c.instance;
}

class SlotLookup : public ::testing::TestWithParam<ModuleIdCase>
{
};

TEST_P(SlotLookup, FindsTheSlotOfLevelKindAndInstance)
{
    const auto& c = GetParam();
    EXPECT_EQ(ModulesConf::GetModuleId(c.level, c.kind, c.instance), c.slot)
        << "level " << c.level << " kind " << c.kind << " instance " << c.instance;
}

// Several cases come in pairs, the last existing instance and the one after it: kind 49 has
// instance 2 in slot 37, while instance 3 gives -1. A kind asked for at the wrong level also gives
// -1, as with kind 8 at level 0. Levels 3 and 7 find slots 32 and 40, which the table lists at
// level 2.
INSTANTIATE_TEST_SUITE_P(
    Table, SlotLookup,
    ::testing::Values(ModuleIdCase{2, 49, 2, 37}, ModuleIdCase{2, 49, 3, -1}, ModuleIdCase{1, 1, 2, 22},
                      ModuleIdCase{0, 1, 1, -1}, ModuleIdCase{7, 61, 0, 40}, ModuleIdCase{0, 3, 1, 3},
                      ModuleIdCase{0, 3, 2, -1}, ModuleIdCase{0, 38, 1, 19}, ModuleIdCase{0, 38, 2, -1},
                      ModuleIdCase{1, 59, 1, 30}, ModuleIdCase{1, 62, 0, 31}, ModuleIdCase{1, 62, 1, -1},
                      ModuleIdCase{0, 8, 0, -1}, ModuleIdCase{1, 3, 0, -1}, ModuleIdCase{2, 58, 0, 39},
                      ModuleIdCase{2, 61, 1, -1}, ModuleIdCase{3, 1, 0, 32}, ModuleIdCase{0, 0, 0, -1},
                      ModuleIdCase{0, 1, 255, -1}, ModuleIdCase{1, 24, 0, -1}));

struct SlotRow
{
    int slot, kind, instance, level, pool, chunkLength, inputs, inputBase;
};

// Typed from the slot table: pool -1 = no pool, chunk length 0 = variable or not a program slot.
const SlotRow kSlotTable[] = {
    {0, 1, 0, 0, 1, 6, 0, -1},     {1, 2, 0, 0, 1, 39, 1, 0},     {2, 3, 0, 0, 0, 20, 6, 1},
    {3, 3, 1, 0, 0, 20, 6, 7},     {4, 4, 0, 0, 4, 18, 4, 13},    {5, 4, 1, 0, 4, 18, 4, 17},
    {6, 6, 0, 0, 2, 22, 9, 21},    {7, 6, 1, 0, 2, 22, 9, 30},    {8, 7, 0, 0, 2, 11, 7, 39},
    {9, 9, 0, 0, 1, 12, 5, 46},    {10, 13, 0, 0, 3, 18, 6, 51},  {11, 13, 1, 0, 3, 18, 6, 57},
    {12, 24, 0, 0, 5, 20, 6, 63},  {13, 24, 1, 0, 5, 20, 6, 69},  {14, 32, 0, 0, 1, 19, 4, 75},
    {15, 32, 1, 0, 1, 19, 4, 79},  {16, 34, 0, 0, 3, 25, 12, 83}, {17, 34, 1, 0, 3, 25, 12, 95},
    {18, 38, 0, 0, 1, 20, 6, 107}, {19, 38, 1, 0, 1, 20, 6, 113}, {20, 1, 0, 1, 1, 6, 0, -1},
    {21, 1, 1, 1, 1, 6, 0, -1},    {22, 1, 2, 1, 1, 6, 0, -1},    {23, 8, 0, 1, 3, 19, 6, 119},
    {24, 41, 0, 1, 3, 417, 2, 125}, {25, 42, 0, 1, 3, 23, 5, 127}, {26, 44, 0, 1, 3, 17, 0, -1},
    {27, 45, 0, 1, -1, 24, 0, -1}, {28, 50, 0, 1, -1, 0, 0, -1},  {29, 59, 0, 1, 1, 12, 2, 132},
    {30, 59, 1, 1, 1, 12, 2, 134}, {31, 62, 0, 1, -1, 3, 1, 136}, {32, 1, 0, 2, 1, 0, 0, -1},
    {33, 46, 0, 2, 1, 0, 12, 137}, {34, 48, 0, 2, 1, 0, 22, 149}, {35, 49, 0, 2, 1, 0, 10, 171},
    {36, 49, 1, 2, 1, 0, 10, 181}, {37, 49, 2, 2, 1, 0, 10, 191}, {38, 50, 0, 2, -1, 0, 0, -1},
    {39, 58, 0, 2, 1, 0, 0, -1},   {40, 61, 0, 2, -1, 0, 0, -1},
};

TEST(SlotTable, MatchesTheFixedSlotAssignment)
{
    for (const SlotRow& row : kSlotTable)
    {
        SCOPED_TRACE(row.slot);
        EXPECT_EQ(ModulesConf::sModuleKind[row.slot], row.kind);
        EXPECT_EQ(ModulesConf::sModuleInstanceNum[row.slot], row.instance);
        EXPECT_EQ(ModulesConf::sModuleLevel[row.slot], row.level);
        // Pools are assigned by kind, not by slot, so all slots of one kind share a pool number.
        const int pool = ModulesConf::sModulePoolsId[row.kind];
        EXPECT_EQ(pool == kNoPool ? -1 : pool, row.pool);
        if (row.slot < kNumProgramSlots)
        {
            EXPECT_EQ(ModulesConf::sParamNumberForId[row.slot], row.chunkLength);
        }
        EXPECT_EQ(ModulesConf::sModuleInputCount[row.slot], row.inputs);
        // Input counters are laid out in slot order, each base being the previous one plus that
        // slot's inputs: slot 2 starts at 1 with six inputs, so slot 3 starts at 7. Slots without
        // inputs have -1, which must not be used as an index.
        EXPECT_EQ(ModulesConf::sIndexToInputCountersForModule[row.slot], row.inputBase);
        EXPECT_EQ(ModulesConf::GetModuleId(row.level, row.kind, row.instance), row.slot);
    }
    for (int slot = kNumUsedSlots; slot < kNumSlots; ++slot)
        EXPECT_EQ(ModulesConf::sModuleKind[slot], 0);
    // The last ports of slot 37 end the 201 input counters.
    EXPECT_EQ(ModulesConf::sIndexToInputCountersForModule[37] + ModulesConf::sModuleInputCount[37], kNumInputCounters);
}

TEST(SlotTable, ShortNamesAreFourCharacters)
{
    // Shorter names are padded with blanks, as in "Osc ". Names are not unique, since kinds 31 and
    // 57 share one, so a name can't identify a kind.
    for (int kind = 0; kind < kNumKinds; ++kind)
        EXPECT_EQ(std::string(ShortModuleName[kind]).size(), 4u) << kind;
    EXPECT_STREQ(ShortModuleName[3], "Osc ");
    EXPECT_STREQ(ShortModuleName[31], "APan");
    EXPECT_STREQ(ShortModuleName[57], "APan");
    EXPECT_STREQ(ShortModuleName[62], "FkDs");
}

TEST(FixedPoint, WordsReadAsSixteenThousandthsAndTruncateBack)
{
    EXPECT_FLOAT_EQ(FixedToFloat(std::int16_t(0x4000)), 1.0f);
    EXPECT_FLOAT_EQ(FixedToFloat(std::int16_t(0xC000)), -1.0f);
    EXPECT_NEAR(FixedToFloat(std::int16_t(0x7FFF)), 1.99994f, 1e-5f);
    EXPECT_EQ(FloatToFixed(0.5f), 0x2000);
    // -0.99999 * 16384 is about -16383.8. Cutting towards zero gives -16383, where rounding would
    // give -16384.
    EXPECT_EQ(FloatToFixed(-0.99999f), -16383);
}

TEST(ChunkView, NeverReadsPastTheChunk)
{
    // A sequencer chunk block: 417 words, block length 421 carried as 165 in the high byte.
    const int length = 417;
    const int blockLength = length + 4;
    EXPECT_EQ(blockLength & 0xFF, 165);
    // Adding 256 back restores the length only for blocks of 256 to 511 words.
    EXPECT_EQ((blockLength & 0xFF) + 256, 421);

    const std::int16_t block[] = {0, 1, 0x0201, 0x2900, 5, 0x4000, 7};
    // Word 0 of the view is the third word of the block, so Word(2) reads the 5 and Fixed(3) the
    // 0x4000. A length of 5 makes 4 the last valid index. Word(-1) would meet the 1 in front of
    // the chunk, so getting 0 shows that the lower bound is checked too.
    const ChunkView view(block, 5);
    EXPECT_EQ(view.Word(2), 5);
    EXPECT_FLOAT_EQ(view.Fixed(3), 1.0f);
    EXPECT_TRUE(view.Has(4));
    EXPECT_FALSE(view.Has(5));
    EXPECT_EQ(view.Word(5), 0);
    EXPECT_EQ(view.Word(-1), 0);
}

TEST(ProgramParameters, BindsTheRecordsOfSlotsZeroToThirtyOne)
{
    ProgramParameters parameters;
    // This stops at the first null record, because the loop below subtracts these pointers from
    // each other.
    for (int slot = 0; slot < kNumProgramSlots; ++slot)
        ASSERT_NE(parameters.records[slot], nullptr) << slot;
    for (int slot = kNumProgramSlots; slot < kNumUsedSlots; ++slot)
        EXPECT_EQ(parameters.records[slot], nullptr) << slot;
    // Byte distances show that the records lie in slot order and that each leaves at least room
    // for the common base part before the next begins.
    for (int slot = 1; slot < kNumProgramSlots; ++slot)
        EXPECT_GE(reinterpret_cast<char*>(parameters.records[slot]) - reinterpret_cast<char*>(parameters.records[slot - 1]),
                  std::ptrdiff_t(sizeof(ModuleParameters)));
}

TEST(ParameterCurves, LevelCurveAndTableLookup)
{
    EXPECT_FLOAT_EQ(LevelCurveDb(0.0f), -100.0f);
    EXPECT_NEAR(LevelCurveDb(0.05f), -80.0f, 1e-3f);
    EXPECT_NEAR(LevelCurveDb(0.5f), -12.0f, 1e-3f);
    EXPECT_FLOAT_EQ(LevelCurveDb(1.0f), 12.0f);
    const float table[] = {0.0f, 10.0f, 30.0f};
    // The position is scaled by the last index: 0.25 * 2 = 0.5 lies halfway between 0 and 10,
    // giving 5. Positions outside 0 to 1 return the nearest end entry.
    EXPECT_FLOAT_EQ(TableLookup(table, 0.25f), 5.0f);
    EXPECT_FLOAT_EQ(TableLookup(table, 0.75f), 20.0f);
    EXPECT_FLOAT_EQ(TableLookup(table, 1.5f), 30.0f);
    EXPECT_FLOAT_EQ(TableLookup(table, -1.0f), 0.0f);
    EXPECT_EQ(TempoSyncDivision(0.0f), -8);
    EXPECT_EQ(TempoSyncDivision(7.0f / 16.0f), 1);
    EXPECT_EQ(TempoSyncDivision(1.0f), 9);
    // 120 beats per minute are 2 per second. A positive division multiplies this, 2 * 2 = 4 Hz,
    // and a negative one divides it, 2 / 4 = 0.5 Hz.
    EXPECT_FLOAT_EQ(TempoSyncFrequency(2, 120.0f), 4.0f);
    EXPECT_FLOAT_EQ(TempoSyncFrequency(-4, 120.0f), 0.5f);
}

} // namespace
