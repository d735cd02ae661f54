/*
 * Checks how colour text turns into an ARGB number and how the shared BColour table keeps named
 * colours and skin styles. Attribute texts go through Parse, which wraps them in an XML element
 * and returns the number read or lets the exception out. The other tests work on the singleton
 * directly and change it, so the fixture drops it before and after each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "skin/colours/BColour.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace
{
using Brivant::JuceBrivantLib::BColour;
using Brivant::JuceBrivantLib::BLookAndFeel;
using Brivant::JuceBrivantLib::DeclarativeUI::BuildContext;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

class ColourTable : public ::testing::Test
{
protected:
    void SetUp() override { BLookAndFeel::ReleaseSkinSingletons(); CSingleton<BColour>::ReleaseInstance(); }
    void TearDown() override { CSingleton<BColour>::ReleaseInstance(); }

    static juce::uint32 Parse(const std::string& value, const BuildContext& context)
    {
        // The value goes in unescaped, so a case holding a quote, an ampersand or a less-than sign
        // would alter the markup instead of reaching the colour reader.
        XmlFragment xml("<e color=\"" + value + "\"/>");
        return BColour::GetColourFromAttribute(xml.Root()->first_attribute("color"), context).getARGB();
    }
};

TEST_F(ColourTable, AttributeTextsGiveTheirColours)
{
    BuildContext context;
    context.mMacros["C_PANEL"] = "ff123456";
    // Hexadecimal reading stops at the first other character and keeps the low 32 bits: ff00zz is
    // just ff00, and 1ff102030 loses its leading 1. Six digits leave alpha at 0, so 2b2b2b is not
    // opaque. A macro is replaced inside the text first: 80C_PANEL becomes 80ff123456, whose low
    // 32 bits are ff123456.
    const struct
    {
        const char* text;
        juce::uint32 argb;
    } cases[] = {
        {"red", 0xffff0000},         {"white", 0xffffffff},       {"ff2b2b2b", 0xff2b2b2b},
        {"2b2b2b", 0x002b2b2b},      {"0xff102030", 0xff102030},  {"  ff102030", 0xff102030},
        {"1ff102030", 0xff102030},   {"C_PANEL", 0xff123456},     {"80C_PANEL", 0xff123456},
        {"00000000", 0x00000000},    {"ff0000ffzz", 0xff0000ff},  {"ff00zz", 0x0000ff00},
        {"0x", 0x00000000},          {"ff102030 ff", 0xff102030}, {"C_PANELzz", 0xff123456},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text, context), c.argb) << c.text;
}

TEST_F(ColourTable, TextsThatAreNoColourAreDescriptionErrors)
{
    const BuildContext context;
    // Names must match whole and in case, which rules out White and redish. The last text has 17
    // hexadecimal digits, more than 64 bits can hold, so it fails where nine digits are merely
    // cut.
    const char* const texts[] = {"White", "redish", "", "zz00", "11112222333344445"};
    for (const char* text : texts)
        EXPECT_EQ(ThrownMessage([&] { Parse(text, context); }).rfind("Invalid colour \"" + std::string(text) + "\"", 0), 0u)
            << text;
    // A long value that fails is named by its first 32 characters.
    const std::string longValue = "q" + std::string(10 * 1024 * 1024, 'z');
    EXPECT_EQ(ThrownMessage([&] { Parse(longValue, context); }),
              "Invalid colour \"" + longValue.substr(0, 32) + "...\": neither a colour name nor hexadecimal ARGB");
    const std::string manyDigits(1000, 'f');
    EXPECT_EQ(ThrownMessage([&] { Parse(manyDigits, context); }),
              "Invalid colour \"" + manyDigits.substr(0, 32) + "...\": hexadecimal value out of range");
    EXPECT_EQ(ThrownMessage([&] { BColour::GetColourFromAttribute(nullptr, context); }),
              "Attribute color empty - should be tested before calling function");
    EXPECT_THROW(BColour::FromHexString("zz"), std::invalid_argument);
}

TEST_F(ColourTable, NamedColoursReadAndWrite)
{
    BColour* colours = CSingleton<BColour>::getInstance();
    EXPECT_EQ(colours->GetColour("window-bg").getARGB(), 0xff2b2b2bu);
    EXPECT_EQ(colours->GetColour("sc-hover").getARGB(), 0x00ffffffu);
    colours->SetColour("window-bg", juce::Colour(0xff000000u));
    EXPECT_EQ(colours->GetColour("window-bg").getARGB(), 0xff000000u);

    LogCapture log({"gui"});
    // Reading an unknown name gives opaque red and logs at each call instead of throwing, hence
    // two lines for two reads.
    EXPECT_EQ(colours->GetColour("nope").getARGB(), 0xffff0000u);
    EXPECT_EQ(colours->GetColour("nope").getARGB(), 0xffff0000u);
    EXPECT_EQ(log.Count("Colour nope not found."), 2);
    // Writing an unknown name throws, and the read after it still gives red, not blue: the failed
    // write added no entry.
    EXPECT_EQ(ThrownMessage([&] { colours->SetColour("nope", juce::Colours::blue); }), "Colour nope not defined.");
    EXPECT_EQ(colours->GetColour("nope").getARGB(), 0xffff0000u);

    // A fresh table after the look-and-feel took the old one with it.
    CSingleton<BLookAndFeel>::getInstance();
    BLookAndFeel::ReleaseSkinSingletons();
    EXPECT_EQ(CSingleton<BColour>::getInstance()->GetColour("window-bg").getARGB(), 0xff2b2b2bu);
}

TEST_F(ColourTable, SkinStyles)
{
    const BuildContext context;
    BColour* colours = CSingleton<BColour>::getInstance();
    // The color of the comment element would throw if parsed, so a quiet read shows that it is
    // skipped, while the element called other is filed under its name like a style.
    XmlFragment first(R"(<skin name="dark"><comment name="x" color="zz"/><style name="title" color="ff010203"/>
        <other name="body" color="blue"/></skin>)");
    colours->ReadSkinStyles(first.Root(), context);
    EXPECT_EQ(colours->GetSkinStyleColour("dark", "title").getARGB(), 0xff010203u);
    EXPECT_EQ(colours->GetSkinStyleColour("dark", "body"), juce::Colours::blue);
    EXPECT_EQ(ThrownMessage([&] { colours->GetSkinStyleColour("dark", "comment"); }), "This font style doesn't exist");

    // Reading the same skin again merges: title is replaced, extra is added and body stays.
    XmlFragment again(R"(<skin name="dark"><style name="title" color="ff0a0b0c"/><style name="extra" color="red"/></skin>)");
    colours->ReadSkinStyles(again.Root(), context);
    EXPECT_EQ(colours->GetSkinStyleColour("dark", "title").getARGB(), 0xff0a0b0cu);
    EXPECT_EQ(colours->GetSkinStyleColour("dark", "body"), juce::Colours::blue);
    EXPECT_EQ(colours->GetSkinStyleColour("dark", "extra"), juce::Colours::red);

    // A skin that yields no style leaves no entry, so asking for it fails like a skin never read.
    XmlFragment empty(R"(<skin name="light"><colour name="x" value="red"/></skin>)");
    colours->ReadSkinStyles(empty.Root(), context);
    EXPECT_EQ(ThrownMessage([&] { colours->GetSkinStyleColour("light", "title"); }), "This skin doesn't exist");
    EXPECT_EQ(ThrownMessage([&] { colours->GetSkinStyleColour("nope", "title"); }), "This skin doesn't exist");

    XmlFragment unnamed(R"(<skin name="x"><style color="red"/></skin>)");
    EXPECT_EQ(ThrownMessage([&] { colours->ReadSkinStyles(unnamed.Root(), context); }),
              "Attribute (name) required not defined");
}
} // namespace
