/*
 * Checks how a Mapping turns a tag such as "X(2)" into a curve between a position in 0..1 and a
 * value. Tables cover both directions, and a round trip ties them together. Further tests fix the
 * exact error texts for bad tags and the cache that lets mappings with the same tag text share one
 * curve object.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "basictools/CException.h"
#include "basictools/math/mapping/Mapping.h"

using Brivant::MappingTools::Mapping;

namespace
{
// Returns the message of the exception that the tag causes, without the "(where::Line n)" that
// CException appends, so the expectations do not depend on source lines. It cuts at the last
// parenthesis because the message can hold others: "Potard Mapping not found exp(2)(...::Line n)"
// keeps its "exp(2)".
std::string ErrorOf(const std::string& tag)
{
    try
    {
        Mapping mapping(tag, -1, 0.0f, 1.0f);
    }
    catch (const Brivant::CException& error)
    {
        const std::string text = error.what();
        return text.substr(0, text.rfind('('));
    }
    return "no error";
}
} // namespace

TEST(MappingCurves, PositionToValueTable)
{
    struct Case
    {
        std::string tag;
        float min, max, position, value;
    };
    // Positions outside 0..1 are clamped first. An order left out counts as 1, so "X" is a
    // straight line, and a centre left out is 0.5. BipolarX(2) bends each half around the middle:
    // at 0.25 it gives 0.5 * (1 - 0.5 * 0.5) = 0.375. The OrvanoTable curves bring their own
    // values and ignore min and max, which is why -7 and 99 still end at 50.
    const Case cases[] = {
        {"linear", 0, 1, 0.3f, 0.3f},
        {"linear", 0, 1, -0.5f, 0.0f},
        {"linear", 0, 1, 1.5f, 1.0f},
        {"linear", 10, 20, 0.5f, 15.0f},
        {"X(2)", 0, 1, 0.5f, 0.25f},
        {"X", 0, 1, 0.5f, 0.5f},
        {"InvX(2)", 0, 1, 0.5f, 0.75f},
        {"Exp(3)", 0, 1, 0.0f, 0.0f},
        {"Exp(3)", 0, 1, 1.0f, 1.0f},
        {"BipolarX(2)", 0, 1, 0.25f, 0.375f},
        {"BipolarX(2)", 0, 1, 0.5f, 0.5f},
        {"BipolarExp(2)", 0, 1, 0.5f, 0.5f},
        {"BipolarExp(2)", 0, 1, 1.0f, 1.0f},
        {"BipolarVariableCenterInvPow(2,0.3)", 0, 1, 0.3f, 0.3f},
        {"BipolarVariableCenterInvPow(2)", 0, 1, 0.5f, 0.5f},
        {"PotA", 0, 1, 0.5f, 0.1f},
        {"PotA", 0, 1, 0.0f, 0.0f},
        {"PotA", 0, 1, 1.0f, 1.0f},
        {"EnveloppeTime", 0, 1, 1.0f, 40000.0f},
        {"EnveloppeTime", 0, 1, 0.0f, 11.0f},
        {"EnveloppeTime", 0, 1, 0.025f, 16.5f},
        {"MixerTime", 0, 1, 1.0f, 40525.0f},
        {"MixerTime", 0, 1, 0.0f, 0.0f},
        {"OrvanoTable(Orv50Herz)", 0, 1, 0.4f, 5.0f},
        {"OrvanoTable(Orv50Herz)", -7, 99, 1.0f, 50.0f},
        {"OrvanoTable(Orv100_0)", 0, 1, 1.0f, 100.0f},
        {"OrvanoTable(Orv1000_5)", 0, 1, 1.0f, 1000.0f},
        {"OrvanoTable(OrvHarmonic)", 0, 1, 0.5f, 1.0f},
    };
    for (const auto& c : cases)
    {
        const Mapping mapping(c.tag, -1, c.min, c.max);
        // The tolerance is relative plus a small absolute part: about 4 at 40000, yet still 1e-5
        // where the expected value is 0.
        EXPECT_NEAR(mapping.PositionToValue(c.position), c.value, std::fabs(c.value) * 1e-4 + 1e-5)
            << c.tag << " at " << c.position;
    }
}

TEST(MappingCurves, ValueToPositionTable)
{
    struct Case
    {
        std::string tag;
        float min, max, value, position;
    };
    const Case cases[] = {
        {"linear", 0, 1, 0.7f, 0.7f},
        {"linear", 0, 1, 2.0f, 1.0f},
        {"linear", 0, 1, -2.0f, 0.0f},
        {"linear", 5, 5, 3.0f, 0.0f}, // min equal to max: the position of 0
        {"X(2)", 0, 1, 0.25f, 0.5f},
        {"BipolarX(2)", 0, 1, 0.375f, 0.25f},
        {"BipolarVariableCenterInvPow(2,0.3)", 0, 1, 0.3f, 0.3f},
        {"OrvanoTable(Orv50Herz)", 0, 1, 5.0f, 0.4f},
        {"OrvanoTable(Orv50Herz)", 0, 1, 50.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        const Mapping mapping(c.tag, -1, c.min, c.max);
        EXPECT_NEAR(mapping.ValueToPosition(c.value), c.position, 1e-4) << c.tag << " of " << c.value;
    }
}

TEST(MappingCurves, RoundTripsThroughEveryInvertibleCurve)
{
    // Positions run from 0.05 to about 0.95, so the clamped ends are left to the tables above. The
    // tolerance is wider here because the errors of both directions add up.
    for (const char* tag : {"X(3)", "InvX(2.5)", "Exp(4)", "Exp(-2)", "BipolarExp(3)", "BipolarX(3)",
                            "BipolarVariableCenterInvPow(3,0.2)", "PotA", "OrvanoTable(Orv30_000)"})
    {
        const Mapping mapping(tag, -1, 0.0f, 1.0f);
        for (float p = 0.05f; p < 1.0f; p += 0.1f)
            EXPECT_NEAR(mapping.ValueToPosition(mapping.PositionToValue(p)), p, 2e-3) << tag << " at " << p;
    }
}

TEST(MappingTags, ErrorsCarryTheirExactTexts)
{
    const std::string orderMessage =
        " - Expected: Type(Order,Center), where order is a float and type can be X,InvX,Exp,BipolarExp,BipolarX";
    const std::string tableMessage =
        " - Expected: OrvanoTable(table), where table can be Orv50Herz, OrvDecayAdjust, OrvHarmonic, Orv100_0, "
        "Orv25_000Semitones or Orv30_000";
    struct Case
    {
        std::string tag, expected;
    };
    // The form of a tag is checked before its name: "Foo(abc)" is reported as not well formed,
    // "Foo" as not found. Names are case sensitive, so "exp(2)" parses but is not found. PotA
    // takes no order, and text after its parenthesis is accepted even when unclosed.
    const Case cases[] = {
        {"OrvanoTable(Foo)", "Not well formed mapping tag OrvanoTable(Foo)" + tableMessage},
        {"OrvanoTable", "Not well formed mapping tag OrvanoTable" + tableMessage},
        {"Foo", "Potard Mapping not found Foo"},
        {"X(abc)", "Not well formed mapping tag X(abc)" + orderMessage},
        {"Foo(abc)", "Not well formed mapping tag Foo(abc)" + orderMessage},
        {"X()", "Not well formed mapping tag X()" + orderMessage},
        {"X(2,)", "Not well formed mapping tag X(2,)" + orderMessage},
        {"exp(2)", "Potard Mapping not found exp(2)"},
        {"PotA(anything", "no error"},
        {"OrvanoTable(Orv1000_5)", "no error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.tag), c.expected) << c.tag;
}

TEST(MappingTags, CurvesAreSharedByTagText)
{
    // The cache outlives a single test, so only differences in its count are compared. The +2
    // below needs tags that no earlier test in the process has used: "X(2.5)" adds one curve for a
    // and b together, "X(2.50)" another.
    const size_t before = Brivant::MappingTools::GetCachedCurveCount();
    const Mapping a("X(2.5)", -1, 0.0f, 1.0f);
    const Mapping b("X(2.5)", -1, 10.0f, 20.0f);
    EXPECT_EQ(&a.GetCurve(), &b.GetCurve());
    EXPECT_FLOAT_EQ(b.PositionToValue(1.0f), 20.0f);
    // The key is the text and not the parsed order, so an equal number written differently gets
    // its own curve.
    const Mapping c("X(2.50)", -1, 0.0f, 1.0f);
    EXPECT_NE(&a.GetCurve(), &c.GetCurve());
    EXPECT_EQ(Brivant::MappingTools::GetCachedCurveCount(), before + 2);

    const size_t afterGood = Brivant::MappingTools::GetCachedCurveCount();
    // A tag that throws must leave no entry behind in the cache.
    EXPECT_THROW(Mapping("Nope(1)", -1, 0.0f, 1.0f), Brivant::CException);
    EXPECT_EQ(Brivant::MappingTools::GetCachedCurveCount(), afterGood);

    Mapping copy = a;
    EXPECT_EQ(&copy.GetCurve(), &a.GetCurve());
    EXPECT_EQ(copy.mPrecision, -1);
    EXPECT_EQ(copy.mSecondaryPrecision, -1);
}
