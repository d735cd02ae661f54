/*
 * Exercises a piano keyboard widget whose keys are drawn from four pictures and bound to one
 * parameter each. The fixture writes the pictures to disk, registers a run of parameters and
 * returns a keyboard that is already laid out, so tests can compare spans and hits in exact
 * pixels. Mouse events go in through the handlers and come out as parameter values, which Key
 * reads; in the other direction a notified parameter change alters what IsPressed reports and what
 * is painted. The last test goes through Create, which reads the same settings from XML and throws
 * on faulty ones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "testmain/TempFolder.h"
#include "keyboards/SoftKeyboard.h"

namespace
{
using Brivant::JuceBrivantLib::SoftKeyboard;
using Brivant::JuceBrivantLib::DeclarativeUI::BuildContext;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;
using Span = std::pair<int, int>;

// Four plain colours that differ clearly, so that a single pixel tells which key picture was drawn
// there.
const juce::Colour kWhiteReleased(0xffffffffu);
const juce::Colour kWhitePressed(0xff00ff00u);
const juce::Colour kBlackReleased(0xff000000u);
const juce::Colour kBlackPressed(0xffff0000u);

juce::MouseEvent MouseAt(juce::Component* component, int x, int y)
{
    return Brivant::Testing::MakeMouseEvent(component, static_cast<float>(x), static_cast<float>(y));
}

/** Key images generated into a temporary folder: white 100 x 400, black 60 x 250, one colour each. */
class SoftKeyboardFixture : public Brivant::Testing::ParameterFixture
{
protected:
    // Id of the parameter for key 0. Key i uses 100 + i, which Key and the direct
    // SetParameterValue calls rely on.
    static constexpr uint32_t kFirstId = 100;

    void SetUp() override
    {
        ParameterFixture::SetUp();
        // The sizes set the scale of the layout: seven white keys of 100 pixels make 700, the
        // width at which an octave is drawn unscaled.
        mWhiteReleased = WriteImage("white.png", 100, 400, kWhiteReleased);
        mWhitePressed = WriteImage("white_on.png", 100, 400, kWhitePressed);
        mBlackReleased = WriteImage("black.png", 60, 250, kBlackReleased);
        mBlackPressed = WriteImage("black_on.png", 60, 250, kBlackPressed);
    }

    std::string WriteImage(const std::string& name, int width, int height, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), colour);
        const juce::File file(juce::String((mFolder.Path() / name).string()));
        // A juce::FileOutputStream appends to a file that already exists, so each name may be
        // written just once per folder. The stream is flushed when it goes out of scope at the end
        // of this method.
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
        return file.getFullPathName().toStdString();
    }

    /** A keyboard of count keys from firstNote, loaded at width x 400. */
    std::unique_ptr<SoftKeyboard> Make(int firstNote, int count, int width, int firstActive = -1, int margin = 0)
    {
        // The ids must be consecutive and in key order, since the position in this list decides
        // which key a parameter belongs to.
        std::vector<uint32_t> ids;
        for (int i = 0; i < count; ++i)
        {
            const uint32_t id = kFirstId + static_cast<uint32_t>(i);
            Register(id, "KEY_" + std::to_string(i), 0.0f);
            ids.push_back(id);
        }
        // The pressed picture comes before the released one for both colours. A negative
        // firstActive means that the first note is also the first active one, so the whole
        // keyboard reacts.
        auto keyboard = std::make_unique<SoftKeyboard>("keys", &mGenerator, ids, mWhitePressed, mWhiteReleased,
                                                       mBlackPressed, mBlackReleased, firstNote,
                                                       firstActive < 0 ? firstNote : firstActive, count, margin);
        // The size is set before loading, so the spans can be read as soon as Make returns.
        keyboard->setBounds(0, 0, width, 400);
        keyboard->UpdateAfterChildrenLoading();
        return keyboard;
    }

    static float Key(int index) { return Value(kFirstId + static_cast<uint32_t>(index)); }

    // Being a member, the folder exists before SetUp writes into it and outlives the keyboards,
    // which are local to the tests.
    Brivant::Testing::TempFolder mFolder;
    std::string mWhiteReleased;
    std::string mWhitePressed;
    std::string mBlackReleased;
    std::string mBlackPressed;
};

TEST_F(SoftKeyboardFixture, KeySpansOfAnOctave)
{
    auto keyboard = Make(60, 12, 700);
    EXPECT_EQ(keyboard->GetWhiteKeyCount(), 7);
    EXPECT_EQ(keyboard->GetBlackKeyCount(), 5);
    EXPECT_EQ(keyboard->GetBlackKeyHeight(), 250);
    // White keys tile the width in steps of 100. Black keys are 60 wide but not all centred on the
    // gap: C sharp covers 64 to 124, centre 94, six pixels left of the gap at 100, D sharp is
    // centred six to the right of 200, and G sharp sits exactly on 500.
    const std::vector<Span> expected = {{0, 100},   {64, 124},  {100, 200}, {176, 236}, {200, 300}, {300, 400},
                                        {364, 424}, {400, 500}, {470, 530}, {500, 600}, {576, 636}, {600, 700}};
    EXPECT_EQ(keyboard->GetKeySpans(), expected);
}

TEST_F(SoftKeyboardFixture, MarginScalesWithTheWidth)
{
    auto keyboard = Make(60, 12, 700, -1, 2);
    // The margin is taken off the right end of a white key: 100 - 2 = 98.
    EXPECT_EQ(keyboard->GetKeySpans()[0], Span(0, 98));
    // Resizing alone must recompute the spans. At twice the width the margin of 2 counts as 4, so
    // the first key ends at 200 - 4 = 196 and the last at 1400 - 4 = 1396.
    keyboard->setSize(1400, 400);
    EXPECT_EQ(keyboard->GetKeySpans()[0], Span(0, 196));
    EXPECT_EQ(keyboard->GetKeySpans()[11], Span(1200, 1396));
}

TEST_F(SoftKeyboardFixture, HitTest)
{
    auto keyboard = Make(60, 12, 700);
    // Where spans overlap, the lower key index wins. x = 70 is in C (0 to 100) and C sharp (64 to
    // 124) and gives C; x = 110 is in C sharp and D (100 to 200) and gives C sharp. Black keys
    // count only down to their height of 250, and the right edge at 700 still belongs to the last
    // key.
    const struct
    {
        int x;
        int y;
        int key;
    } cases[] = {
        {50, 300, 0},   // C below the black keys
        {70, 100, 0},   // over C sharp's left part the white C comes first
        {110, 100, 1},  // C sharp
        {110, 251, 2},  // below C sharp: D
        {700, 10, 11},  // right edge
        {701, 10, -1},  // beyond it
        {-1, 10, -1},   // before the left edge
        {350, 401, -1}, // below
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyboard->GetKeyIndexAt({c.x, c.y}), c.key) << c.x << "," << c.y;

    // A range ending on a black key: that key has no span and is never hit.
    auto shortRange = Make(60, 2, 100);
    EXPECT_EQ(shortRange->GetKeySpans()[1], Span(0, 0));
    // The loop starts at 0 because an empty span from 0 to 0 could match at that column only.
    for (int x = 0; x <= 100; x += 5)
        EXPECT_NE(shortRange->GetKeyIndexAt({x, 10}), 1) << x;
}

TEST_F(SoftKeyboardFixture, PressesSendTheVelocityOfTheClickHeight)
{
    auto keyboard = Make(60, 12, 700);
    // The values fit 1 + 126 * y / 400, rounded down and divided by 127. Half height gives 1 + 63
    // = 64, and y = 399 gives 1 + 125 = 126, so full velocity needs the very bottom. The top still
    // sends 1, because 0 would mean a released key.
    const struct
    {
        int y;
        float velocity;
    } cases[] = {{0, 1.0f / 127.0f}, {400, 1.0f}, {200, 64.0f / 127.0f}, {399, 126.0f / 127.0f}};
    for (const auto& c : cases)
    {
        keyboard->mouseDown(MouseAt(keyboard.get(), 50, c.y));
        EXPECT_FLOAT_EQ(Key(0), c.velocity) << c.y;
        EXPECT_TRUE(keyboard->IsPressed(0));
        keyboard->mouseUp(MouseAt(keyboard.get(), 50, c.y));
        EXPECT_EQ(Key(0), 0.0f);
        EXPECT_FALSE(keyboard->IsPressed(0));
    }
}

TEST_F(SoftKeyboardFixture, DragsMoveTheHeldKey)
{
    auto keyboard = Make(60, 12, 700);
    // y = 400 is below the black keys, so x alone selects a white key, and it gives the full
    // velocity of 1.0.
    keyboard->mouseDown(MouseAt(keyboard.get(), 50, 400));
    keyboard->mouseDrag(MouseAt(keyboard.get(), 150, 400));
    EXPECT_EQ(Key(0), 0.0f);
    EXPECT_EQ(Key(2), 1.0f);
    EXPECT_EQ(keyboard->GetPressedIndex(), 2);
    keyboard->mouseDrag(MouseAt(keyboard.get(), 750, 400)); // beyond the right edge
    EXPECT_EQ(Key(2), 0.0f);
    EXPECT_EQ(keyboard->GetPressedIndex(), -1);
    // The key was already released when the drag left the keyboard, so this release finds nothing
    // held.
    keyboard->mouseUp(MouseAt(keyboard.get(), 750, 400));
}

TEST_F(SoftKeyboardFixture, KeysBelowTheFirstActiveNoteDoNotReact)
{
    // Note 55 is 55 - 48 = 7 keys above the first one, so index 7, the G, is the first that
    // reacts.
    auto keyboard = Make(48, 12, 700, 55);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(keyboard->IsKeyActive(i), i >= 7) << i;
    EXPECT_FALSE(keyboard->IsKeyActive(12));
    EXPECT_FALSE(keyboard->IsKeyActive(-1));

    keyboard->mouseDown(MouseAt(keyboard.get(), 50, 300)); // C, inactive
    EXPECT_EQ(Key(0), 0.0f);
    EXPECT_EQ(keyboard->GetPressedIndex(), -1);

    keyboard->mouseDown(MouseAt(keyboard.get(), 450, 300)); // G, active
    EXPECT_GT(Key(7), 0.0f);
    keyboard->mouseDrag(MouseAt(keyboard.get(), 350, 300)); // onto F, inactive
    // Moving onto an inactive key releases the old one without pressing a new one, just like
    // leaving the keyboard.
    EXPECT_EQ(Key(7), 0.0f);
    EXPECT_EQ(Key(5), 0.0f);
    EXPECT_EQ(keyboard->GetPressedIndex(), -1);
}

TEST_F(SoftKeyboardFixture, ParameterValuesShowKeysPressed)
{
    auto keyboard = Make(60, 12, 700);
    // Any value above 0 counts as pressed, however small, and values outside 0 to 1 follow the
    // same rule: 7.0 is pressed and -0.5 is not.
    const struct
    {
        float value;
        bool pressed;
    } cases[] = {{0.001f, true}, {0.0f, false}, {1.0f, true}, {-0.5f, false}, {7.0f, true}};
    for (const auto& c : cases)
    {
        Descriptors::getInstance()->SetParameterValue(kFirstId + 4, c.value, true);
        EXPECT_EQ(keyboard->IsPressed(4), c.pressed) << c.value;
    }
    // Ids 140 and 99 lie on either side of the keyboard's 100 to 111. There is nothing to compare;
    // the calls just have to return without reaching for a key that does not exist.
    keyboard->OnParameterChanged(kFirstId + 40); // not one of the keyboard's
    keyboard->OnParameterChanged(kFirstId - 1);
}

TEST_F(SoftKeyboardFixture, PaintsPressedKeysAndTheGreyBand)
{
    auto keyboard = Make(48, 12, 700, 55);
    Descriptors::getInstance()->SetParameterValue(kFirstId + 9, 1.0f, true);  // A, white
    Descriptors::getInstance()->SetParameterValue(kFirstId + 10, 1.0f, true); // A sharp, black
    juce::Image image(juce::Image::ARGB, 700, 400, true);
    {
        // The Graphics object ends with this block, so drawing is finished before pixels are read.
        juce::Graphics g(image);
        keyboard->DrawComponent(g);
    }
    // The probes at y = 300 lie below the black keys and see white ones; those at y = 100 lie
    // inside black spans, such as 576 to 636 for A sharp. The inactive C sharp keeps its plain
    // black because it is painted after the band.
    const struct
    {
        int x;
        int y;
        juce::uint32 argb;
        const char* what;
    } probes[] = {
        {50, 300, 0xff7f7f7fu, "inactive white under the grey band"},
        {450, 300, 0xffffffffu, "active white released"},
        {550, 300, 0xff00ff00u, "white pressed"},
        {600, 100, 0xffff0000u, "black pressed"},
        {470, 100, 0xff000000u, "black released"},
        {100, 100, 0xff000000u, "inactive black drawn over the band"},
    };
    for (const auto& p : probes)
    {
        const juce::Colour pixel = image.getPixelAt(p.x, p.y);
        // One step of tolerance per channel absorbs rounding when the band is blended in.
        EXPECT_NEAR(pixel.getRed(), juce::Colour(p.argb).getRed(), 1) << p.what;
        EXPECT_NEAR(pixel.getGreen(), juce::Colour(p.argb).getGreen(), 1) << p.what;
        EXPECT_NEAR(pixel.getBlue(), juce::Colour(p.argb).getBlue(), 1) << p.what;
    }
}

TEST_F(SoftKeyboardFixture, CreateReadsTheDescription)
{
    Register(kFirstId, "KEYS", 0.0f);
    for (uint32_t i = 1; i < 5; ++i)
        Register(kFirstId + i, "KEYS_" + std::to_string(i), 0.0f);
    BuildContext context;
    context.mGenerator = &mGenerator;
    // Only the name KEYS resolves. The other four keys have to find their parameters without the
    // resolver, which the check of Key(4) confirms.
    context.mParameterResolver = [](const std::string&, const std::string& name, bool&) {
        return name == "KEYS" ? kFirstId : Brivant::JuceBrivantLib::DeclarativeUI::kNoParameter;
    };
    context.mMacros["_DIR_"] = mFolder.Path().string();
    // The leading space separates these attributes from whatever they are appended to. _DIR_ is
    // replaced through the macro set above.
    const std::string images = R"( white-pressed="_DIR_/white_on.png" white-released="_DIR_/white.png"
        black-pressed="_DIR_/black_on.png" black-released="_DIR_/black.png")";

    XmlFragment xml(R"(<soft-keyboard param="KEYS" nb-keys="5" first-midi-note="60" first-active-midi-note="50"
        white-margin="1")" + images + "/>");
    std::unique_ptr<SoftKeyboard> keyboard(SoftKeyboard::Create(xml.Root(), "kb", context));
    keyboard->setBounds(0, 0, 300, 400);
    keyboard->UpdateAfterChildrenLoading();
    // Five keys from C are C, C sharp, D, D sharp and E, three of them white. At width 300 each
    // white key takes 100 pixels, so x = 250 below is on E.
    EXPECT_EQ(keyboard->GetWhiteKeyCount(), 3);
    EXPECT_TRUE(keyboard->IsKeyActive(0)); // the first active note is never below the first note
    keyboard->mouseDown(MouseAt(keyboard.get(), 250, 400));
    EXPECT_EQ(Key(4), 1.0f); // E, the fifth key, bound to the fifth parameter

    // Each entry breaks one thing and is compared with the complete exception text. The last one
    // is the text of the exception that std::stoi throws for "x", which passes through Create
    // unchanged.
    const struct
    {
        std::string attributes;
        std::string message;
    } faults[] = {
        {R"(param="KEYS" first-midi-note="60" white-margin="0")" + images, "Attribute (nb-keys) required not defined"},
        {R"(param="KEYS" nb-keys="5" first-midi-note="60")" + images, "Attribute (white-margin) required not defined"},
        {R"(param="KEYS" nb-keys="5" first-midi-note="60" white-margin="0" white-pressed="_DIR_/none.png"
            white-released="_DIR_/white.png" black-pressed="_DIR_/black_on.png" black-released="_DIR_/black.png")",
         "Can't find image " + mFolder.Path().string() + "/none.png for soft-keyboard kb"},
        {R"(param="KEYS" nb-keys="0" first-midi-note="60" white-margin="0")" + images,
         "soft-keyboard kb: nb-keys must be between 1 and 128"},
        {R"(param="KEYS" nb-keys="x" first-midi-note="60" white-margin="0")" + images, "stoi"},
    };
    for (const auto& f : faults)
    {
        XmlFragment bad("<soft-keyboard " + f.attributes + "/>");
        // The unique_ptr takes the keyboard in case Create returns one instead of throwing.
        EXPECT_EQ(ThrownMessage([&] { std::unique_ptr<SoftKeyboard>(SoftKeyboard::Create(bad.Root(), "kb", context)); }),
                  f.message)
            << f.attributes;
    }
}
} // namespace
