// The continuous, stepped and routing mappers over the default program.

#include "MapperRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Brivant::Processor::Testing
{
namespace
{
/** A table without product mappers, so that a test registers its own. */
class PlainTable : public ParameterMapping
{
public:
    PlainTable(talvexsynth::SoftwareKernelProgram* program, MapperManagerListener* listener)
        : ParameterMapping(program, listener, kNumTableParameters)
    {
    }
    // Empty on purpose: the table starts with no registrations, so an index has a mapper only once
    // a test adds one.
    void InitSpecific() override {}
};

/** A stepped mapper whose steps write chosen words. */
class WordsDiscrete : public ParameterMapperDiscrete
{
public:
    // The number of words doubles as the step count, so the list handed to SetStepWords fits the
    // steps by construction.
    WordsDiscrete(talvexsynth::SoftwareKernelProgram* program, int slot, int word, std::initializer_list<int> words)
        : ParameterMapperDiscrete("N", "S", program, 1, slot, word, int(words.size()))
    {
        SetStepWords(words);
    }
};

class StandardMappers : public ::testing::Test
{
protected:
    // The rig has to stay declared before the table, whose initializer takes the rig's program and
    // listener. Members are built in this order and destroyed in reverse.
    MapperRig rig;
    PlainTable table{&rig.Program(), &rig.listener};
};

TEST_F(StandardMappers, NormalWritesTruncatedFixedPointWithTheHostIndex)
{
    ParameterMapperNormal mapper("PROG1_LpfCut", "Cutoff", &rig.Program(), 1, 5, 7);
    // The word is value x 16384, cut towards zero and limited to the signed 16-bit range. 0.99999
    // gives 16383.8 and so 16383, not 16384; 2.5 would give 40960 and stops at 32767.
    const std::pair<float, int> cases[] = {{1.0f, 16384}, {0.99999f, 16383}, {-0.5f, -8192},
                                           {0.5f, 8192},  {2.5f, 32767},     {-3.0f, -32768}};
    for (const auto& [value, word] : cases)
    {
        rig.Clear();
        mapper.SetParameter(12, value);
        EXPECT_EQ(rig.Word(1, 5, 7), word) << value;
        const auto sent = rig.SetParameterMessages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].program, 1);
        EXPECT_EQ(sent[0].parameter, 7);
        EXPECT_EQ(sent[0].value, word);
        EXPECT_EQ(sent[0].request, 12);
    }
    // Writing the word straight into the program shows that GetParameter reads it back, 8192 /
    // 16384 = 0.5, and does not remember the last value set.
    rig.Program().setParameter(1, 5, 7, 8192, -1, -1);
    EXPECT_EQ(mapper.GetParameter(12), 0.5f);
    EXPECT_FALSE(mapper.CanGiveValueText(12));
    EXPECT_EQ(mapper.GetValueText(12, 0.25f), "0.250");
}

TEST_F(StandardMappers, NormalWordOfMinusOneIsALiveValueNotNoValue)
{
    // The word -16384 reads back as about -1, a legitimate value that must stay distinct from
    // kNoLiveValue, hence one exact and one tolerant comparison. The table returns this live value
    // while its cache keeps the 0.25 set before.
    auto* mapper = new ParameterMapperNormal("PROG1_VeloY0", "Velocity Curve Y0", &rig.Program(), 1, 1, 31);
    table.AddMappedParameter(596, mapper);
    table.SetParameter(596, 0.25f);
    rig.Program().setParameter(1, 1, 31, -16384, -1, -1);
    const float live = table.GetParameter(596);
    EXPECT_NE(live, kNoLiveValue);
    EXPECT_NEAR(live, -1.0f, 1.0e-6f);
    EXPECT_EQ(table.GetCacheValue(596), 0.25f);
}

TEST_F(StandardMappers, DiscreteStepsRoundToTheNearestStep)
{
    ParameterMapperDiscrete mapper("PROG1_SeqMode", "Sequencer Mode", &rig.Program(), 1, 24, 14, 4);
    // With four steps the step is value x 3, rounded and limited to 0..3. 0.16 gives 0.48 and step
    // 0, 0.17 gives 0.51 and step 1; 1.7 and -0.4 end at the outer steps.
    const std::pair<float, int> cases[] = {{0.16f, 0}, {0.17f, 1}, {0.5f, 2}, {1.0f, 3}, {1.7f, 3}, {-0.4f, 0}};
    for (const auto& [value, step] : cases)
    {
        rig.Clear();
        mapper.SetParameter(579, value);
        EXPECT_EQ(rig.Word(1, 24, 14), step) << value;
        const auto sent = rig.SetParameterMessages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].request, 579);
    }
    rig.Program().setParameter(1, 24, 14, 2, -1, -1);
    EXPECT_FLOAT_EQ(mapper.GetParameter(579), 0.6666667f);
    // Word 2 reads as 2 / 3, but 7 belongs to none of the four steps, so the mapper reports
    // kNoLiveValue rather than a neighbouring step.
    rig.Program().setParameter(1, 24, 14, 7, -1, -1);
    EXPECT_EQ(mapper.GetParameter(579), kNoLiveValue);
    EXPECT_EQ(mapper.GetValueText(579, 0.7f), "2");
    EXPECT_TRUE(mapper.CanGiveValueText(579));
}

TEST_F(StandardMappers, DiscreteTextFollowsTheWordNotTheStep)
{
    // Step 0 writes 1 and step 1 writes 0. Value 1.0 therefore selects step 1, whose word 0 reads
    // "Off", and reading looks the word up again to get back to step 1 and 1.0.
    WordsDiscrete inverted(&rig.Program(), 24, 15, {1, 0});
    EXPECT_EQ(inverted.GetValueText(0, 1.0f), "Off");
    EXPECT_EQ(inverted.GetValueText(0, 0.0f), "On");
    inverted.SetParameter(0, 1.0f);
    EXPECT_EQ(rig.Word(1, 24, 15), 0);
    EXPECT_EQ(inverted.GetParameter(0), 1.0f);
}

TEST_F(StandardMappers, DiscreteWithOneStepAlwaysWritesItsOnlyWord)
{
    ParameterMapperDiscrete single("N", "S", &rig.Program(), 1, 24, 15, 1);
    for (const float value : {0.0f, 0.7f, 1.0f})
    {
        // The 5 is put back before each pass, so a 0 afterwards proves that SetParameter wrote.
        // One step also leaves no interval to scale by, and reading must still give 0.0.
        rig.Program().setParameter(1, 24, 15, 5, -1, -1);
        single.SetParameter(0, value);
        EXPECT_EQ(rig.Word(1, 24, 15), 0);
        EXPECT_EQ(single.GetParameter(0), 0.0f);
    }
}

/** One fixed source (Galaxy X) into the nine destinations, registered at 444 and 33. */
class Routers : public StandardMappers
{
protected:
    static constexpr int kDestination = 444;
    static constexpr int kAmount = 33;
    // The fields are the source pair, the tag and the destination pair. The tag 1 matches the last
    // constructor argument in Make.
    static constexpr MapperConnection kToOscillator1{25, 4, 1, 2, 0};
    static constexpr MapperConnection kToFilter2{25, 4, 1, 5, 1};

    // An amountIndex of -1 builds a router without an amount control, and it is then registered at
    // the destination index alone. Otherwise both indices share one object.
    ParameterMapperRouter* Make(int amountIndex)
    {
        auto* router = new ParameterMapperRouter("PROG1_GXRot1", "X Axis Mod 1 Amount", &table, &rig.Program(), 1,
                                                 -1, kDestination, amountIndex, 1);
        router->AddSource(25, 4);
        // Row order defines the host values: row = value x 8, so 0.125 picks {2, 0, 114} and 0.75
        // picks {5, 1, 147}. Row 0 means no route, and the third column is the offset stored with
        // the connection. Reordering rows breaks the values used in the tests below.
        const int destinations[9][3] = {{-1, -1, 0}, {2, 0, 114}, {3, 0, 114}, {2, 2, 1}, {3, 2, 1},
                                        {4, 1, 147}, {5, 1, 147}, {5, 2, 0},   {8, 2, 1}};
        for (const auto& d : destinations)
            router->AddDestination(d[0], d[1], d[2]);
        table.AddMappedParameter(kDestination, router);
        if (amountIndex >= 0)
            table.AddMappedParameter(amountIndex, router);
        return router;
    }
};

TEST_F(Routers, DestinationFromNoneCreatesTheRouteWithTheCachedAmount)
{
    Make(kAmount);
    // The amount comes first, while no route exists, so it can only be cached. Choosing a
    // destination then picks it up as 0.5 x 16384 = 8192.
    table.SetParameter(kAmount, 0.5f);
    EXPECT_FALSE(rig.Has(1, kToOscillator1));
    table.SetParameter(kDestination, 0.125f);
    ASSERT_TRUE(rig.Has(1, kToOscillator1));
    EXPECT_EQ(rig.Amount(1, kToOscillator1), 8192);
    EXPECT_EQ(rig.Offset(1, kToOscillator1), 114);

    table.SetParameter(kDestination, 0.75f);
    EXPECT_FALSE(rig.Has(1, kToOscillator1));
    EXPECT_EQ(rig.Amount(1, kToFilter2), 8192) << "a moved route keeps its amount";
    EXPECT_EQ(rig.Offset(1, kToFilter2), 147);

    table.SetParameter(kDestination, 0.0f);
    EXPECT_FALSE(rig.Has(1, kToFilter2));
    EXPECT_EQ(table.GetParameter(kDestination), 0.0f) << "no route: the cached choice";
}

TEST_F(Routers, WithoutAmountIndexARouteIsMadeAtFullAmount)
{
    Make(-1);
    table.SetParameter(kDestination, 0.125f);
    EXPECT_EQ(rig.Amount(1, kToOscillator1), 16384);
}

TEST_F(Routers, AmountWithoutRouteOnlyLivesInTheCache)
{
    Make(kAmount);
    const int before = rig.ConnectionCount(1);
    rig.Clear();
    table.SetParameter(kAmount, 0.3f);
    EXPECT_EQ(rig.ConnectionCount(1), before);
    // An empty queue shows that nothing was sent to the kernel either, besides the unchanged
    // connection count.
    EXPECT_TRUE(rig.Kernel().TakeQueued().empty());
    EXPECT_EQ(table.GetParameter(kAmount), 0.3f);

    // 0.375 x 8 = 3 selects destination 2/2, and the new route takes the cached 0.3. From then on
    // an amount change goes into the route itself: 0.75 x 16384 = 12288.
    table.SetParameter(kDestination, 0.375f);
    EXPECT_EQ(rig.Amount(1, {25, 4, 1, 2, 2}), AmountWord(0.3f));
    table.SetParameter(kAmount, 0.75f);
    EXPECT_EQ(rig.Amount(1, {25, 4, 1, 2, 2}), 12288);
    EXPECT_EQ(table.GetParameter(kAmount), 0.75f);
    EXPECT_EQ(table.GetParameter(kDestination), 0.375f);
}

TEST_F(Routers, RoutesOfOtherTagsAreLeftAlone)
{
    Make(kAmount);
    // Same source and a destination from the router's own list, but tag 2. The router must
    // recognise its route by tag as well, or choosing row 2 would remove this one.
    rig.Program().addConnection(1, 25, 4, 2, 2, 0, 4000, 114, 0);
    table.SetParameter(kDestination, 0.25f);
    EXPECT_TRUE(rig.Has(1, {25, 4, 2, 2, 0}));
    EXPECT_TRUE(rig.Has(1, {25, 4, 1, 3, 0}));
}

TEST_F(Routers, NamesAndTextsFollowTheRole)
{
    ParameterMapperRouter* router = Make(kAmount);
    EXPECT_EQ(table.getParameterName(kDestination), "PROG1_GXRot1D");
    EXPECT_EQ(table.getParameterName(kAmount), "PROG1_GXRot1A");
    // Index 7 is neither the destination nor the amount index, so the name gets no role letter.
    // The selector below uses 578 as its source index and gets an S.
    EXPECT_EQ(router->GetName(7), "PROG1_GXRot1");

    ParameterMapperRouter selector("PROG1_SqPlM", "", &table, &rig.Program(), 1, 578, -1, -1, 0);
    EXPECT_EQ(selector.GetName(578), "PROG1_SqPlMS");

    router->SetTextMode(1);
    // Mode 1 shows 2 x value - 1 with a sign, so 0.5 is the centre. Mode 0 shows the plain value
    // and mode 2 gives no text.
    const std::pair<float, const char*> bipolar[] = {{0.5f, "+0.000"}, {0.0f, "-1.000"}, {1.0f, "+1.000"}};
    for (const auto& [value, text] : bipolar)
        EXPECT_EQ(router->GetValueText(kAmount, value), text);
    router->SetTextMode(0);
    EXPECT_EQ(router->GetValueText(kAmount, 0.25f), "0.250");
    router->SetTextMode(2);
    EXPECT_EQ(router->GetValueText(kAmount, 0.25f), "");
}
} // namespace
} // namespace Brivant::Processor::Testing
