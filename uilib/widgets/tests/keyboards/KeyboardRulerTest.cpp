/*
 * Checks a ruler that draws note values as columns above a small keyboard strip and marks notes
 * where position parameters meet. The first 128 bound ids are note values and the ids after them
 * are positions, an order that Ids and Description both keep. Tests change parameters through
 * SetNote and Put and then read the ruler's markers, highlight or note values, or paint it into an
 * image and look at single pixels. The painted rulers are 256 x 100 px with a strip of 0.1, so a
 * note is 2 px wide, y = 95 lies in the strip and y = 20 in the bar area.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "keyboards/KeyboardRuler.h"

namespace
{
using Brivant::JuceBrivantLib::KeyboardRuler;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::ThrownMessage;

std::vector<std::string> Notes()
{
    std::vector<std::string> notes;
    for (int n = 0; n < 128; ++n)
        notes.push_back(std::to_string(n));
    return notes;
}

/** Note parameters 1000..1127 and 48 position parameters 2000..2047 of 128 items each, all at 0. */
class KeyboardRulerTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        for (uint32_t n = 0; n < 128; ++n)
            Register(1000 + n, "Note" + std::to_string(n), 0.0f);
        // The positions start on note 0 together, so a test has to move them apart before a
        // meeting means something.
        for (uint32_t p = 0; p < 48; ++p)
            Register(2000 + p, "Pos" + std::to_string(p), 0.0f, Notes());
    }
    void TearDown() override
    {
        // Destroyed while the fixture it was built on is still set up.
        mRuler.reset();
        BuilderFixture::TearDown();
    }

    static std::vector<uint32_t> Ids(int positions = 48)
    {
        std::vector<uint32_t> ids;
        for (uint32_t n = 0; n < 128; ++n)
            ids.push_back(1000 + n);
        for (uint32_t p = 0; p < static_cast<uint32_t>(positions); ++p)
            ids.push_back(2000 + p);
        return ids;
    }
    KeyboardRuler& Make(KeyboardRuler::Style style = KeyboardRuler::kStyleKeyboard)
    {
        mRuler = std::make_unique<KeyboardRuler>("ruler", &mGenerator, Ids(), style, 0.1f);
        mRuler->setBounds(0, 0, 256, 100);
        mRuler->mBackgroundColour = juce::Colours::black;
        mRuler->mForegroundColour = juce::Colours::red;
        return *mRuler;
    }
    /** Puts position parameter p on note. */
    static void Put(uint32_t p, int note)
    {
        // Aims at the middle of the note's slot, which gives the same note whether a reader floors
        // value * 128 or rounds value * 127. Note 127 is 127.5 / 128 = 0.9961: times 128 is 127.5,
        // times 127 is 126.504, and both end at 127.
        Descriptors::getInstance()->SetParameterValue(2000 + p, (static_cast<float>(note) + 0.5f) / 128.0f, true);
    }
    static void SetNote(int n, float value) { Descriptors::getInstance()->SetParameterValue(1000 + n, value, true); }
    juce::Image Paint()
    {
        juce::Image image(juce::Image::ARGB, mRuler->getWidth(), mRuler->getHeight(), true);
        juce::Graphics g(image);
        mRuler->DrawComponent(g);
        return image;
    }
    /** A parameter-bound ruler element with extra attributes, its binding as "multiple_params" children. */
    static std::string Description(const std::string& attributes, int positions = 0)
    {
        std::string text = R"(<rootnode><components x="0" y="0" w="300" h="100"><kbdruler title="r" x="0" y="0" w="256" h="100" )" +
                           attributes + ">";
        for (int n = 0; n < 128; ++n)
            text += R"(<multiple_params param="Note)" + std::to_string(n) + R"("/>)";
        for (int p = 0; p < positions; ++p)
            text += R"(<multiple_params param="Pos)" + std::to_string(p) + R"("/>)";
        return text + "</kbdruler></components></rootnode>";
    }

    std::unique_ptr<KeyboardRuler> mRuler;
};

// Positions are optional: 127 ids fail, while the 128 note ids on their own are accepted.
TEST_F(KeyboardRulerTest, NeedsAValueParameterForEveryNote)
{
    std::vector<uint32_t> ids = Ids(0);
    ids.pop_back();
    EXPECT_EQ(ThrownMessage([&] { KeyboardRuler ruler("short", &mGenerator, ids, KeyboardRuler::kStyleKeyboard, 0.1f); }),
              "Keyboard ruler short needs at least 128 parameters, 127 given");
    ids.push_back(1127);
    EXPECT_EQ(ThrownMessage([&] { KeyboardRuler ruler("full", &mGenerator, ids, KeyboardRuler::kStyleKeyboard, 0.1f); }),
              "");
}

TEST_F(KeyboardRulerTest, StyleAndKeyboardHeightAttributes)
{
    // In velocity style the keyboard_height of 0.3 is not taken and 0.1 stays. The style name is
    // case-sensitive, so "Velocity" falls back to the keyboard style. A height may be an
    // expression: 2 * 0.15 gives 0.3.
    const struct
    {
        std::string attributes;
        KeyboardRuler::Style style;
        float height;
    } cases[] = {
        {R"(style="velocity" keyboard_height="0.3")", KeyboardRuler::kStyleVelocity, 0.1f},
        {R"(style="Velocity")", KeyboardRuler::kStyleKeyboard, 0.1f},
        {R"(keyboard_height="2 * 0.15")", KeyboardRuler::kStyleKeyboard, 0.3f},
        {"", KeyboardRuler::kStyleKeyboard, 0.1f},
    };
    for (const auto& c : cases)
    {
        // Each case starts with no builder and an empty root, so Find cannot return the ruler of
        // the case before.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
        ASSERT_TRUE(Build(Description(c.attributes))) << c.attributes;
        auto* ruler = dynamic_cast<KeyboardRuler*>(Find("r"));
        ASSERT_NE(ruler, nullptr);
        EXPECT_EQ(ruler->GetStyle(), c.style) << c.attributes;
        EXPECT_FLOAT_EQ(ruler->GetKeyboardHeight(), c.height) << c.attributes;
        // The ruler lets the mouse through to whatever lies behind it.
        EXPECT_FALSE(ruler->hitTest(10, 10));
    }
}

TEST_F(KeyboardRulerTest, NoteValuesFollowTheirParameters)
{
    KeyboardRuler& ruler = Make();
    SetNote(10, 0.7f);
    EXPECT_FLOAT_EQ(ruler.GetNoteValue(10), 0.7f);
    EXPECT_FLOAT_EQ(ruler.GetNoteValue(11), 0.0f);
}

TEST_F(KeyboardRulerTest, PositionsMeetingOnANoteAreMarked)
{
    KeyboardRuler& ruler = Make();
    Put(10, 40);
    // The marker goes to the parameter that moved last. Positions 0 and 10 are both in the first
    // half of the 48, which gives true, the left edge.
    Put(0, 40);
    ASSERT_EQ(ruler.GetMarkers().count(2000), 1u) << "position 10 sits on the same note";
    EXPECT_TRUE(ruler.GetMarkers().at(2000)) << "left edge: no entry of the second half met";

    // Ids closer than four are never compared.
    Put(2, 50);
    Put(1, 50);
    EXPECT_EQ(ruler.GetMarkers().count(2001), 0u);

    // The first twelve against the last twelve: the neighbouring note below counts, on the right edge.
    Put(40, 69);
    Put(3, 70);
    // Position 40 is in the second half of the list, hence false for the marker of position 3.
    ASSERT_EQ(ruler.GetMarkers().count(2003), 1u);
    EXPECT_FALSE(ruler.GetMarkers().at(2003));
    // And the other way round: the last twelve against the first twelve, the note above.
    Put(5, 80);
    Put(44, 79);
    EXPECT_EQ(ruler.GetMarkers().count(2044), 1u);
    // Elsewhere in the list neighbours do not count.
    Put(20, 90);
    // Notes 90 and 91 are neighbours, but positions 14 and 20 are both in the middle of the list,
    // where the notes must be equal.
    Put(14, 91);
    EXPECT_EQ(ruler.GetMarkers().count(2014), 0u);
    // Leaving the note removes the marker; notes 0 and 127 are never marked.
    Put(0, 41);
    EXPECT_EQ(ruler.GetMarkers().count(2000), 0u);
    Put(10, 0);
    // Many positions still sit on note 0 here, so without the exception for the end notes this
    // move would be marked.
    Put(16, 0);
    EXPECT_EQ(ruler.GetMarkers().count(2016), 0u);
}

TEST_F(KeyboardRulerTest, EditingHighlightsTheNoteUntilTheEnd)
{
    KeyboardRuler& ruler = Make();
    Put(7, 33);
    Put(20, 33);
    ruler.BeginEdit(2007);
    EXPECT_EQ(ruler.GetHighlightedNote(), 33);
    Put(7, 34);
    EXPECT_EQ(ruler.GetHighlightedNote(), 34);
    Put(20, 50);
    EXPECT_EQ(ruler.GetHighlightedNote(), 34) << "only the edited parameter moves the highlight";

    Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo slot;
    ASSERT_TRUE(ruler.GetSlot(KeyboardRuler::kEndEditSlot, slot));
    // Position 7 is already on note 34, so this creates the marker that the slot has to clear.
    Put(30, 34);
    ASSERT_FALSE(ruler.GetMarkers().empty());
    // The id is not compared with the edited one: an unbound 12345 still ends the edit and clears
    // the markers.
    boost::any_cast<std::function<void(int)>>(slot.value)(12345);
    EXPECT_TRUE(ruler.GetMarkers().empty());
    EXPECT_EQ(ruler.GetHighlightedNote(), -1);

    ruler.BeginEdit(2007);
    Put(31, 34);
    ASSERT_TRUE(ruler.GetSlot(KeyboardRuler::kEndEditAllSlot, slot));
    // This slot holds a function without arguments; a cast to the type used for the other slot
    // would throw.
    boost::any_cast<std::function<void()>>(slot.value)();
    EXPECT_TRUE(ruler.GetMarkers().empty());
    EXPECT_EQ(ruler.GetHighlightedNote(), -1);

    // An id that is not bound records nothing.
    ruler.BeginEdit(5);
    EXPECT_EQ(ruler.GetHighlightedNote(), -1);
}

TEST_F(KeyboardRulerTest, BarsAreSoftColumnsOverTheirNotes)
{
    Make();
    // Note 10 covers x = 20 and 21. The bar reaches y = 20 even at a value of 0.3, so its height
    // is not the value's share of the area.
    SetNote(10, 0.3f);
    const juce::Image keyboard = Paint();
    EXPECT_EQ(keyboard.getPixelAt(21, 20).getRed(), 255) << "the single x = 21 at full alpha";
    EXPECT_EQ(keyboard.getPixelAt(20, 20).getRed(), 0);
    EXPECT_EQ(keyboard.getPixelAt(22, 20).getRed(), 0);
    EXPECT_EQ(keyboard.getPixelAt(0, 95), juce::Colour(juce::Colours::white)) << "C in the strip";
    EXPECT_EQ(keyboard.getPixelAt(2, 95), juce::Colour(juce::Colours::black)) << "C# in the strip";

    // Velocity style: the column of the value.
    mRuler = std::make_unique<KeyboardRuler>("ruler", &mGenerator, Ids(), KeyboardRuler::kStyleVelocity, 0.1f);
    mRuler->setBounds(0, 0, 256, 100);
    mRuler->mBackgroundColour = juce::Colours::black;
    mRuler->mForegroundColour = juce::Colours::red;
    // Clears the earlier bar, which velocity style would draw at column 38 (0.3 * 127 = 38.1).
    SetNote(10, 0.0f);
    // 0.5 * 127 = 63.5 rounds to column 64, x = 128 and 129. The 0.003 below gives 0.38, which is
    // under half a step.
    SetNote(3, 0.5f);
    SetNote(4, 0.003f);
    const juce::Image velocity = Paint();
    EXPECT_EQ(velocity.getPixelAt(129, 20).getRed(), 255) << "column 64";
    EXPECT_EQ(velocity.getPixelAt(7, 20).getRed(), 0) << "the note's own column is not drawn";
    EXPECT_EQ(velocity.getPixelAt(1, 20).getRed(), 0) << "below 0.5 / 127 nothing is drawn";
}

// Note 60 is a C and would be white in the strip, so red at x = 120 can come from the highlight
// alone. Note 59 at x = 118 shows that it stays within one key.
TEST_F(KeyboardRulerTest, TheHighlightedNoteFillsItsKeyInTheForegroundColour)
{
    KeyboardRuler& ruler = Make();
    Put(7, 60);
    ruler.BeginEdit(2007);
    const juce::Image image = Paint();
    EXPECT_EQ(image.getPixelAt(120, 95), juce::Colour(juce::Colours::red));
    EXPECT_EQ(image.getPixelAt(118, 95), juce::Colour(juce::Colours::white)) << "B below it";
}
} // namespace
