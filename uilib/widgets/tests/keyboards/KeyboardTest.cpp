/*
 * Checks a keyboard whose keys come from picture files, with note, up or down state and x offset
 * read from the file names. The tests write the pictures into a temporary folder that is searched
 * as a resource path, so the files must exist before a Keyboard is constructed. The constructor
 * reads the names and offsets, and InitAsynchronouslyAtTheEnd then loads the pictures and creates
 * the key components; mouse and note tests need both steps. A note's velocity ends up in the
 * parameter whose id is the first id plus the key's distance from the first note, here 10 for note
 * 60.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "foundation/Resources.h"
#include "skin/images/BrivantImageManager.h"
#include "keyboards/Keyboard.h"

namespace
{
using Brivant::JuceBrivantLib::Keyboard;
using Brivant::JuceBrivantLib::KeyboardKey;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;

/** Picture folders written by the test, searched as resources; parameters 10.. for the keys. */
class KeyboardTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        // Registered before a test constructs a keyboard, because the folder names passed to it
        // are looked up along the resource paths.
        CSingleton<Brivant::Resources>::getInstance()->AddNewResourcesPath(mImages.Path().string());
        for (uint32_t n = 0; n < 8; ++n)
            Register(10 + n, "Key" + std::to_string(n), 0.0f);
        // Two items make this a discrete parameter, used to check that keys refuse one.
        Register(30, "Stepped", 0.0f, {"a", "b"});
    }

    void Png(const std::string& folder, const std::string& name, int width, int height)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), juce::Colours::white);
        juce::File file(juce::String((mImages.Path() / folder / name).string()));
        file.getParentDirectory().createDirectory();
        // A JUCE file stream appends to a file that already exists, so a name must be written once
        // per folder or the picture data pile up.
        juce::FileOutputStream stream(file);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(stream.openedOk());
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    /** A folder of count keys from note 60, each 20 px apart, up 20 x 300 and down 22 x 300. */
    void Keys(const std::string& folder, int count)
    {
        mImages.WriteFile(folder + "/info.txt", "");
        for (int n = 0; n < count; ++n)
        {
            const std::string note = std::to_string(60 + n);
            const std::string x = std::to_string(100 + 20 * n);
            Png(folder, "key_up_" + note + "_bounds_" + x + "_0.png", 20, 300);
            Png(folder, "key_down_" + note + "_bounds_" + x + "_0.png", 22, 300);
        }
    }
    // Bounds are set before the keys are built, since the key bounds depend on the keyboard
    // height.
    std::unique_ptr<Keyboard> Make(const std::string& folder, int count, float scale = 1.0f, bool transparency = false)
    {
        auto keyboard = std::make_unique<Keyboard>("kbd", folder, 10, 60, count, scale, &mGenerator, false, transparency);
        keyboard->setBounds(0, 0, 400, 300);
        keyboard->setVisible(true);
        keyboard->InitAsynchronouslyAtTheEnd();
        return keyboard;
    }
    // Returns the exception text up to its last opening bracket, which drops the bracketed ending
    // that the keyboard's errors carry. Text without a bracket comes back whole, because substr
    // accepts npos as a length. An empty result means that nothing was thrown.
    static std::string Error(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const std::exception& e)
        {
            const std::string text = e.what();
            return text.substr(0, text.rfind('('));
        }
        return "";
    }
    // Throws for a note without a key. Fetch the pointer again after another
    // InitAsynchronouslyAtTheEnd, which replaces the keys.
    KeyboardKey* Key(Keyboard& keyboard, unsigned note) { return keyboard.GetKeys().at(note).key; }

    Brivant::Testing::TempFolder mImages;
};

TEST_F(KeyboardTest, OffsetsAreScaledAndShiftedToTheFirstKey)
{
    mImages.WriteFile("pair/info.txt", "");
    // This name would break the key pattern, so the constructor has to skip info files even when
    // they are pictures.
    mImages.WriteFile("pair/info_notes.png", "");
    Png("pair", "key_down_60_bounds_12_40.png", 30, 100);
    Png("pair", "key_up_60_bounds_10_40.png", 28, 100);
    // A single number after "bounds" is enough; the second one is optional.
    Png("pair", "key_up_61_bounds_5.png", 28, 100);
    Png("pair", "key_down_61_bounds_30_99.png", 30, 100);
    Png("pair", "key_up_62_bounds_7_8.png", 28, 100);
    auto keyboard = std::make_unique<Keyboard>("kbd", "pair", 10, 60, 2, 2.0f, &mGenerator, false, false);
    // The constructor scales offsets but does not shift them yet: 12 * 2 = 24 and 10 * 2 = 20.
    EXPECT_EQ(keyboard->GetKeys().at(60).downX, 24);
    EXPECT_EQ(keyboard->GetKeys().at(60).upX, 20);
    EXPECT_EQ(keyboard->GetKeys().at(61).upX, 10);
    EXPECT_EQ(keyboard->GetKeys().count(62), 0u) << "above the range";
    keyboard->setBounds(0, 0, 200, 100);
    keyboard->InitAsynchronouslyAtTheEnd();
    // The base is the up offset of the first key, not the smallest one. Note 61 has 5 * 2 = 10, so
    // it ends at 10 - 20 = -10. The scale leaves the picture width of 28 alone.
    EXPECT_EQ(keyboard->GetBaseX(), 20);
    EXPECT_EQ(keyboard->GetKeys().at(60).downX, 4);
    EXPECT_EQ(keyboard->GetKeys().at(60).upX, 0);
    EXPECT_EQ(Key(*keyboard, 61)->getBounds(), juce::Rectangle<int>(-10, 0, 28, 100));
    EXPECT_EQ(Key(*keyboard, 60)->getName(), "kbd_60");
    EXPECT_EQ(keyboard->GetNumChildSmartComponents(), 2);
    // A second run rebuilds the keys from scratch.
    keyboard->InitAsynchronouslyAtTheEnd();
    EXPECT_EQ(keyboard->GetNumChildSmartComponents(), 2);
    EXPECT_EQ(keyboard->getNumChildComponents(), 2);
}

TEST_F(KeyboardTest, FolderErrors)
{
    // The number compared with the xml counts notes within the range: for two keys from 60, note
    // 70 is left out and one remains. Bad numbers surface as the exception of std::stoi, whose
    // wording belongs to the standard library, so just the start is compared.
    const struct
    {
        std::vector<std::string> files;
        int count;
        std::string message;
    } cases[] = {
        {{"key_up_61_bounds.png"}, 1, "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {{"key_left_60_bounds_1_2.png"}, 1, "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {{"pad_up_60_bounds_1_2.png"}, 1, "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {{"key_up_60_bound_1_2.png"}, 1, "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {{"key_up_60_bounds_1_2.png", "key_up_70_bounds_1_2.png"}, 2,
         "Nb keys in xml (2) is different of nb resources files (1)"},
        {{"key_up_61_bounds_1_2.png"}, 1, "Nb keys in xml (1) is different of nb resources files (0)"},
        {{"key_up_xx_bounds_1_2.png"}, 1, "stoi"},
        {{"key_up_60_bounds_x_2.png"}, 1, "stoi"},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        const std::string folder = "bad" + std::to_string(index++);
        mImages.WriteFile(folder + "/info.txt", "");
        for (const std::string& file : c.files)
            Png(folder, file, 4, 4);
        const std::string message = Error([&] { Keyboard("kbd", folder, 10, 60, c.count, 1.0f, &mGenerator, false, false); });
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << folder;
        if (c.message.rfind("Keyboard bitmap", 0) == 0)
        {
            // What follows the fixed text is the full path of the offending picture.
            EXPECT_EQ(message.substr(c.message.size()), (mImages.Path() / folder / c.files[0]).string());
        }
    }
    mImages.WriteFile("half/info.txt", "");
    Png("half", "key_up_60_bounds_1_2.png", 4, 4);
    // An up picture alone satisfies the constructor; the missing down picture is noticed when the
    // pictures are loaded.
    Keyboard half("kbd", "half", 10, 60, 1, 1.0f, &mGenerator, false, false);
    EXPECT_EQ(Error([&] { half.InitAsynchronouslyAtTheEnd(); }), "Can't find image  for keyboard kbd");
    // The exact message for a missing folder is left open; it just has to throw.
    EXPECT_EQ(Error([&] { Keyboard("kbd", "missing", 10, 60, 1, 1.0f, &mGenerator, false, false); }).empty(), false);
    Keys("stepped", 1);
    EXPECT_EQ(Error([&] {
                  Keyboard keyboard("kbd", "stepped", 30, 60, 1, 1.0f, &mGenerator, false, false);
                  keyboard.InitAsynchronouslyAtTheEnd();
              }),
              "Do not use a discrete parameter for Keyboard keys - it makes the top part of the keys inactive due to a "
              "velocity < 0.5");
}

TEST_F(KeyboardTest, VelocityGrowsDownTheKey)
{
    // The velocity is y / height * 127, cut to a whole number and kept within 1 to 127: 150 gives
    // 63.5 and so 63, 2 gives 0.85 and is raised to 1, and 420 is limited to 127. The minimum of 1
    // keeps a press at the very top from becoming a zero velocity.
    const struct
    {
        float y;
        int velocity;
    } cases[] = {{0.0f, 1}, {2.0f, 1}, {3.0f, 1}, {150.0f, 63}, {299.0f, 126}, {300.0f, 127}, {420.0f, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(Keyboard::VelocityFromHeight(c.y, 300), c.velocity) << c.y;
    EXPECT_EQ(Keyboard::VelocityFromHeight(5.0f, 0), 127) << "a key of no height";

    Keys("play", 2);
    std::unique_ptr<Keyboard> keyboard = Make("play", 2);
    KeyboardKey* key = Key(*keyboard, 61);
    // 299 / 300 * 127 = 126.6 gives velocity 126, stored as 126 / 127 in parameter 11, the one for
    // note 61.
    key->mouseDown(MakeMouseEvent(key, 5.0f, 299.0f));
    EXPECT_EQ(keyboard->GetCurrentKey(), 61);
    EXPECT_FLOAT_EQ(Value(11), 126.0f / 127.0f);
    EXPECT_TRUE(key->GetToggleState());
    key->mouseUp(MakeMouseEvent(key, 5.0f, 299.0f));
    EXPECT_FLOAT_EQ(Value(11), 0.0f);
    EXPECT_FALSE(key->GetToggleState()) << "the key never toggles itself";
    EXPECT_EQ(keyboard->GetCurrentKey(), -1);
}

// JUCE keeps sending a drag to the component where it began, so the events stay relative to the
// first key and the keyboard has to find the key below them. The first key starts at x = 0 and the
// keys are 20 px apart, so x = 25 falls on note 61.
TEST_F(KeyboardTest, DraggingGlidesFromKeyToKey)
{
    Keys("glide", 3);
    std::unique_ptr<Keyboard> keyboard = Make("glide", 3);
    KeyboardKey* first = Key(*keyboard, 60);
    first->mouseDown(MakeMouseEvent(first, 5.0f, 150.0f));
    ASSERT_EQ(keyboard->GetCurrentKey(), 60);
    // Opened after the press, so it holds messages from the drags alone.
    LogCapture log({"gui_event"});
    keyboard->onSmartComponentMouseDrag(first, MakeMouseEvent(first, 10.0f, 150.0f));
    EXPECT_EQ(keyboard->GetCurrentKey(), 60) << "still on the sounding key";
    keyboard->onSmartComponentMouseDrag(first, MakeMouseEvent(first, 25.0f, 150.0f));
    EXPECT_EQ(keyboard->GetCurrentKey(), 61);
    EXPECT_FLOAT_EQ(Value(10), 0.0f);
    EXPECT_FLOAT_EQ(Value(11), 63.0f / 127.0f);
    EXPECT_TRUE(log.Contains("Drag kbd - release note 60"));
    EXPECT_TRUE(log.Contains("Drag event from 60 to 61(velo:63)"));
    // 200 / 300 * 127 = 84.7, so the returning glide starts note 60 at velocity 84.
    keyboard->onSmartComponentMouseDrag(first, MakeMouseEvent(first, 5.0f, 200.0f));
    EXPECT_EQ(keyboard->GetCurrentKey(), 60) << "back onto the first key";
    EXPECT_FLOAT_EQ(Value(10), 84.0f / 127.0f);
    // The three keys end near x = 62, well before 390. Note 60 keeps sounding instead of being
    // released.
    keyboard->onSmartComponentMouseDrag(first, MakeMouseEvent(first, 390.0f, 10.0f));
    EXPECT_EQ(keyboard->GetCurrentKey(), 60) << "nothing under the mouse changes nothing";
}

// With a single key at 60, note 72 is refused and the current key stays -1, so the NoteOff after
// it has nothing to release and is logged as well.
TEST_F(KeyboardTest, NotesOutsideTheKeysAreLogged)
{
    Keys("log", 1);
    std::unique_ptr<Keyboard> keyboard = Make("log", 1);
    LogCapture log;
    keyboard->NoteOn(72, 100);
    keyboard->NoteOff();
    EXPECT_TRUE(log.Contains("Midi Note sent not enabled on Keyboard\ninKeyNum = 72\nmCurrentKey = -1"));
    EXPECT_TRUE(log.Contains("Midi Note sent not enabled on Keyboard\nmCurrentKey = -1"));
    keyboard->NoteOn(60, 127);
    EXPECT_FLOAT_EQ(Value(10), 1.0f);
}

TEST_F(KeyboardTest, TransparentKeysStackTheLowerHalfInFront)
{
    Keys("stack", 7);
    std::unique_ptr<Keyboard> keyboard = Make("stack", 7, 1.0f, true);
    // Both start values lie outside the possible child indices 0 to 6, so the first comparison
    // replaces them.
    int frontMin = 100;
    int backMax = -1;
    for (unsigned n = 0; n < 7; ++n)
    {
        // In JUCE a higher child index is further in front. The lower half of seven keys is 7 / 2
        // = 3, notes 60 to 62.
        const int index = keyboard->getIndexOfChildComponent(Key(*keyboard, 60 + n));
        if (n < 3)
            frontMin = std::min(frontMin, index);
        else
            backMax = std::max(backMax, index);
    }
    EXPECT_GT(frontMin, backMax);
    std::unique_ptr<Keyboard> plain = Make("stack", 7);
    EXPECT_EQ(plain->getIndexOfChildComponent(Key(*plain, 66)), 0) << "each key goes behind the ones before";
}

TEST_F(KeyboardTest, HoverScalesTheKeyToTheKeyboardHeight)
{
    Keys("hover", 2);
    std::unique_ptr<Keyboard> keyboard = Make("hover", 2);
    // Half the picture height of 300, so key widths are halved too: 22 becomes 11 for the down
    // picture and 20 becomes 10 for the up picture. The x offset of 20 is not scaled.
    keyboard->setBounds(0, 0, 400, 150);
    KeyboardKey* key = Key(*keyboard, 61);
    keyboard->UpdateKeyBounds(61, true);
    EXPECT_EQ(key->getBounds(), juce::Rectangle<int>(20, 0, 11, 150));
    keyboard->UpdateKeyBounds(61, false);
    EXPECT_EQ(key->getBounds(), juce::Rectangle<int>(20, 0, 10, 150));
    // A note without a key is ignored and leaves the other bounds alone.
    keyboard->UpdateKeyBounds(99, true);
    EXPECT_EQ(key->getBounds(), juce::Rectangle<int>(20, 0, 10, 150));
}

TEST_F(KeyboardTest, DescriptionBuildsTheKeys)
{
    // The img-path splits into _KBD_, an underscore and __SIZE__, which gives "desc_" plus the
    // size of the image manager. The folder name has to be made from the same size or the build
    // finds no pictures.
    Keys("desc_" + Brivant::JuceBrivantLib::BrivantImageManager::GetInstance()->GetSize(), 2);
    ASSERT_TRUE(Build(R"(<rootnode><constants><string name="_KBD_" value="desc"/></constants>
        <components x="0" y="0" w="400" h="300">
        <keyboard title="kbd" x="0" y="0" w="400" h="300" img-path="_KBD____SIZE__" midi-first="60" nb-keys="2"
                  param="Key2" scale-keys-pos-x="1.0" fit="1"/></components></rootnode>)"));
    auto* keyboard = dynamic_cast<Keyboard*>(Find("kbd"));
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->GetFit());
    ASSERT_EQ(keyboard->GetKeys().size(), 2u);
    // Key2 has id 12 and belongs to note 60, so note 61 writes to id 13.
    keyboard->NoteOn(61, 127);
    EXPECT_FLOAT_EQ(Value(13), 1.0f) << "the second key is bound to the parameter after the first";
    // Resets the fixture by hand for a second build within one test; the keyboard pointer must not
    // be used after this. The framework still runs its own TearDown at the end.
    TearDown();
    SetUp();
    // Without img-path the build fails.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="400" h="300">
        <keyboard title="kbd" x="0" y="0" w="400" h="300" midi-first="60" nb-keys="2" param="Key2"/></components></rootnode>)"));
}
} // namespace
