/*
 * Checks a keyboard whose keys are pictures found in one folder per note, with up to eight
 * pictures per key part chosen by the keys that are down. Tests write the folders with Keys; Make
 * then constructs the keyboard, which scans them, and runs the final initialisation, which creates
 * the key parts. A press on a part makes the keyboard write a velocity to the note's parameter,
 * and the parameter change switches the parts and selects their pictures. Parameters follow the
 * notes from id 10 at note 60, so id = note - 50.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "ui_testsupport/PanelPictures.h"
#include "foundation/Resources.h"
#include "skin/images/BrivantImageManager.h"
#include "keyboards/EightPositionsKeyboard.h"

namespace
{
using Brivant::JuceBrivantLib::BrivantImageManager;
using Brivant::JuceBrivantLib::EightPositionsKeyboard;
using Brivant::JuceBrivantLib::EightPositionsKeyboardKey;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::ThrownMessage;

/** The index of a white note among the white keys from 60, for note in 60..71. */
int WhiteIndex(int note)
{
    int index = 0;
    // The note itself is not counted: 60 gives 0, 62 gives 1 because C# is skipped, and 71 gives
    // 6.
    for (int n = 60; n < note; ++n)
        index += EightPositionsKeyboard::IsWhiteKey(n) ? 1 : 0;
    return index;
}

/**
    Picture folders written by the test and found through the resources. White keys are 20 px
    wide: an upper part opaque in its top half and a lower part opaque in its bottom half, both
    100 px high; black keys are 12 x 60 and use two positions.
*/
class EightPositionsKeyboardTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        // The image manager is a shared instance that outlives the fixture, so its size is saved
        // here and put back in TearDown; otherwise szA would carry over into later tests.
        mSavedSize = BrivantImageManager::GetInstance()->GetSize();
        BrivantImageManager::GetInstance()->SetSize("szA");
        // The folders are found through the resource paths, so the temporary folder has to be
        // added before a keyboard is constructed.
        CSingleton<Brivant::Resources>::getInstance()->AddNewResourcesPath(mImages.Path().string() + "/");
        for (uint32_t n = 0; n < 13; ++n)
            Register(10 + n, "Key" + std::to_string(n), 0.0f);
        Register(40, "Stepped", 0.0f, {"a", "b"});
    }
    void TearDown() override
    {
        // The keyboard was given a pointer to mGenerator, so it is destroyed before the base
        // fixture is torn down.
        mKeyboard.reset();
        BrivantImageManager::GetInstance()->SetSize(mSavedSize);
        BuilderFixture::TearDown();
    }

    /** A PNG of width x height, opaque white in rows [opaqueFrom, opaqueTo), transparent elsewhere. */
    void Png(const std::string& path, int width, int height, int opaqueFrom, int opaqueTo)
    {
        Brivant::Testing::WritePanelPicture((mImages.Path() / path).string(), width, height, juce::Colours::white,
                                            {0, opaqueFrom, width, opaqueTo - opaqueFrom});
    }

    /** Key folders for notes first..last in folder; B (71) has no lower part. */
    void Keys(const std::string& folder, int first, int last, int whiteHeight = 100)
    {
        mImages.WriteFile(folder + "/info.txt", "");
        for (int note = first; note <= last; ++note)
        {
            const std::string key = folder + "/key_" + std::to_string(note) + "/";
            if (EightPositionsKeyboard::IsWhiteKey(note))
            {
                // The x in the file name places the key. White keys stand 20 px apart: note 65 has
                // three white keys before it and gets x = 60.
                const std::string x = std::to_string(20 * WhiteIndex(note));
                for (int p = 1; p <= 8; ++p)
                {
                    Png(key + "upper_pos_" + std::to_string(p) + "_x_" + x + ".png", 20, whiteHeight, 0, whiteHeight / 2);
                    if (note != 71)
                        Png(key + "lower_pos_" + std::to_string(p) + "_x_" + x + "_shade.png", 20, whiteHeight,
                            whiteHeight / 2, whiteHeight);
                }
            }
            else
            {
                // Centres the 12 px key on the border between its white neighbours: for 61, 20 x 1
                // - 6 = 14, so it spans 14 to 26.
                const std::string x = std::to_string(20 * WhiteIndex(note + 1) - 6);
                Png(key + "pos_1_x_" + x + ".png", 12, 60, 0, 60);
                Png(key + "pos_2_x_" + x + ".png", 12, 60, 0, 60);
            }
        }
    }

    EightPositionsKeyboard& Make(const std::string& folder, int first = 60, int count = 12, bool transparency = false)
    {
        mKeyboard = std::make_unique<EightPositionsKeyboard>("kbd", folder, 10, first, count, 1.0f, &mGenerator,
                                                             transparency);
        mKeyboard->setBounds(0, 0, 140, 100);
        mKeyboard->setVisible(true);
        // The key parts do not exist until this call, as the constructor only scans the folders. A
        // keyboard built from XML needs no such call by the test.
        mKeyboard->InitAsynchronouslyAtTheEnd();
        return *mKeyboard;
    }
    // Both accessors throw for a note outside the keyboard. The lower part is null for black keys
    // and for B, so tests must not use it there.
    EightPositionsKeyboardKey* Upper(int note) { return mKeyboard->GetKeyResources().at(note).mUpperKey; }
    EightPositionsKeyboardKey* Lower(int note) { return mKeyboard->GetKeyResources().at(note).mLowerKey; }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }

    Brivant::Testing::TempFolder mImages;
    std::unique_ptr<EightPositionsKeyboard> mKeyboard;
    std::string mSavedSize;
};

TEST_F(EightPositionsKeyboardTest, BuildsOneKeyPerFolderBoundToConsecutiveParameters)
{
    Keys("kbd_szA", 60, 71);
    // The placeholder __SIZE__ stands for the image manager's current size, so this name leads to
    // the folder kbd_szA.
    EightPositionsKeyboard& keyboard = Make("kbd___SIZE__");
    ASSERT_EQ(keyboard.GetKeyResources().size(), 12u);
    for (int note = 60; note <= 71; ++note)
    {
        EightPositionsKeyboardKey* upper = Upper(note);
        ASSERT_NE(upper, nullptr) << note;
        EXPECT_EQ(upper->GetParamIdFromIndex(0), static_cast<uint32_t>(10 + note - 60)) << note;
        EXPECT_EQ(upper->getName().toStdString(), "kbd_" + std::to_string(note) + "_Upper");
        EXPECT_EQ(Lower(note) != nullptr, EightPositionsKeyboard::IsWhiteKey(note) && note != 71) << note;
        EXPECT_EQ(upper->GetPositionPaths().size(), EightPositionsKeyboard::IsWhiteKey(note) ? 8u : 2u);
    }
    EXPECT_EQ(Lower(62)->getName().toStdString(), "kbd_62_Lower");
    EXPECT_EQ(Lower(62)->GetParamIdFromIndex(0), 12u);
    // Paths keep the size placeholder.
    EXPECT_NE(Upper(60)->GetPositionPaths()[0].find("kbd___SIZE__/key_60/upper_pos_1_x_0.png"), std::string::npos);
    // Seven white keys of 20 px make 140. The scale is the current width divided by this, so 280
    // px gives 2 even though the height stays at 100.
    EXPECT_EQ(keyboard.GetNaturalWidth(), 140);
    EXPECT_FLOAT_EQ(keyboard.GetKeysScale(), 1.0f);
    EXPECT_EQ(Upper(62)->getBounds(), juce::Rectangle<int>(20, 0, 20, 100));
    EXPECT_EQ(Upper(61)->getBounds(), juce::Rectangle<int>(14, 0, 12, 60));
    EXPECT_EQ(keyboard.GetTransformedComponent().getName().toStdString(), "kbd_Transformed");
    EXPECT_FALSE(Upper(60)->GetShouldSaveBounds());

    // Twice as wide: the keys scale with it.
    keyboard.setSize(280, 100);
    EXPECT_FLOAT_EQ(keyboard.GetKeysScale(), 2.0f);
}

TEST_F(EightPositionsKeyboardTest, CountAndFirstNoteMustMatchTheFolders)
{
    Keys("kbd", 60, 71);
    // First note 59 with 12 keys asks for 59 to 70 and finds the 11 folders from 60 to 70; 60 with
    // 13 keys also asks for 72. A range that covers just part of the folders, such as 62 to 64, is
    // accepted.
    const struct
    {
        int first;
        int count;
        std::string message;
    } cases[] = {
        // Only notes in the range are read, so a wrong first note shows as a count mismatch.
        {59, 12, "Nb keys in xml (12) is different of nb resources files (11)"},
        {60, 13, "Nb keys in xml (13) is different of nb resources files (12)"},
        {60, 12, ""},
        {62, 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownMessage([&] {
                      EightPositionsKeyboard keyboard("kbd", "kbd", 10, c.first, c.count, 1.0f, &mGenerator, false);
                  }),
                  c.message)
            << c.first << " " << c.count;
}

TEST_F(EightPositionsKeyboardTest, BadNamesFailOnlyInsideTheRange)
{
    Keys("bad", 60, 61);
    // This name lacks its _x_ part. A keyboard of two keys stops at note 61 and ignores it; one of
    // three keys reaches note 62 and throws while being constructed.
    mImages.WriteFile("bad/key_62/upper_pos_1.png", "");
    EXPECT_EQ(ThrownMessage([&] { EightPositionsKeyboard k("kbd", "bad", 10, 60, 2, 1.0f, &mGenerator, false); }), "")
        << "out-of-range key folders are not read";
    const std::string message =
        ThrownMessage([&] { EightPositionsKeyboard k("kbd", "bad", 10, 60, 3, 1.0f, &mGenerator, false); });
    EXPECT_EQ(message.rfind("EightPositionsKeyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND ", 0),
              0u)
        << message;
    EXPECT_NE(message.find("bad/key_62/upper_pos_1.png"), std::string::npos);

    Keys("nine", 60, 60);
    Png("nine/key_60/upper_pos_9_x_0.png", 20, 100, 0, 50);
    EXPECT_NE(ThrownMessage([&] { EightPositionsKeyboard k("kbd", "nine", 10, 60, 1, 1.0f, &mGenerator, false); })
                  .find("not well formed"),
              std::string::npos)
        << "positions beyond 8 are refused";

    mImages.WriteFile("short/info.txt", "");
    // A key folder without a note number ends in std::out_of_range, not in the formatted message.
    mImages.WriteFile("short/key/pos_1_x_0.png", "");
    EXPECT_THROW(EightPositionsKeyboard("kbd", "short", 10, 60, 1, 1.0f, &mGenerator, false), std::out_of_range);
}

TEST_F(EightPositionsKeyboardTest, AFolderThatIsNoKeyStopsTheScan)
{
    mImages.WriteFile("pads/info.txt", "");
    mImages.WriteFile("pads/pad_60/pos_1_x_0.png", "");
    LogCapture log;
    // Zero keys are requested because the scan yields none; any other count would throw as a
    // mismatch before the log could be examined.
    EightPositionsKeyboard keyboard("kbd", "pads", 10, 60, 0, 1.0f, &mGenerator, false);
    EXPECT_TRUE(log.Contains("Folder found in EightPositionsKeyboard path is not a key : pad_60"));
    // Without pictures the keys keep their scale.
    keyboard.setBounds(0, 0, 100, 100);
    keyboard.InitAsynchronouslyAtTheEnd();
    EXPECT_EQ(keyboard.GetNaturalWidth(), 0);
    // The scale is a ratio to the natural width, so a natural width of 0 needs this special case.
    EXPECT_FLOAT_EQ(keyboard.GetKeysScale(), 1.0f);
}

TEST_F(EightPositionsKeyboardTest, DiscreteParametersAreRefusedWhenTheKeysAreCreated)
{
    Keys("kbd", 60, 60);
    // Construction succeeds with the stepped parameter 40; the refusal comes when the
    // initialisation creates the key.
    EightPositionsKeyboard keyboard("kbd", "kbd", 40, 60, 1, 1.0f, &mGenerator, false);
    EXPECT_EQ(ThrownMessage([&] { keyboard.InitAsynchronouslyAtTheEnd(); }),
              "Do not use a discrete parameter for EightPositionsKeyboard keys - it makes the top part of the keys "
              "inactive due to a velocity < 0.5");
}

TEST_F(EightPositionsKeyboardTest, VelocityComesFromThePressHeight)
{
    Keys("kbd", 60, 71);
    EightPositionsKeyboard& keyboard = Make("kbd");
    // The press height gives t = 127 x y / height, held between 1 and 127. Black keys and a white
    // key without a lower part use t itself; otherwise the upper part gives 0.5 t and the lower
    // part 63.5 + 0.5 t. The result is truncated. On the 60 px black key, y = 0.4 gives 0.85,
    // raised to 1, and y = 90 is limited to 127.
    const struct
    {
        int note;
        bool lower;
        float y;
        int velocity;
    } cases[] = {
        {60, false, 0.0f, 0},    // top of an upper part: 0.5 x 1
        {60, false, 100.0f, 63}, // 0.5 x 127
        {60, true, 100.0f, 127}, // bottom of a lower part
        {60, true, 0.0f, 64},    // 63.5 + 0.5 x 1
        {61, false, 0.4f, 1},    // black key, r below 1/127
        {61, false, 30.0f, 63},
        {61, false, 90.0f, 127},
        {71, false, 50.0f, 63}, // no lower part: t over the whole height
        {71, false, 0.0f, 1},
    };
    for (const auto& c : cases)
    {
        EightPositionsKeyboardKey* part = c.lower ? Lower(c.note) : Upper(c.note);
        EXPECT_EQ(keyboard.ComputeVelocity(*part, c.y), c.velocity) << c.note << (c.lower ? " lower " : " upper ") << c.y;
    }
}

TEST_F(EightPositionsKeyboardTest, APressPlaysItsKeyAndTheReleaseStopsIt)
{
    Keys("kbd", 60, 71);
    Make("kbd");
    EightPositionsKeyboardKey* d = Lower(62);
    // The bottom of the lower part gives velocity 127, so id 12 becomes 127 / 127 = 1.
    d->mouseDown(MakeMouseEvent(d, 10, 100));
    EXPECT_EQ(mKeyboard->GetCurrentKey(), 62);
    EXPECT_FLOAT_EQ(Value(12), 1.0f);
    EXPECT_TRUE(Upper(62)->GetToggleState()) << "the parameter switches the parts on";
    EXPECT_TRUE(d->GetToggleState());
    // The index is a sum: 1 if the key itself is down, 2 if the black key on its left is, 4 if the
    // white one is. The position in the file name is the index plus 1.
    EXPECT_EQ(Upper(62)->GetPositionIndex(), 1);
    d->mouseUp(MakeMouseEvent(d, 10, 100));
    EXPECT_FLOAT_EQ(Value(12), 0.0f);
    EXPECT_EQ(mKeyboard->GetCurrentKey(), -1);
    EXPECT_FALSE(Upper(62)->GetToggleState());

    // A second release has no note to stop.
    LogCapture log;
    mKeyboard->NoteOff();
    EXPECT_TRUE(log.Contains("Midi Note sent not enabled on EightPositionsKeyboard\n[LOG] ## mCurrentKey = -1"));
    // Note 50 lies below the first key, so the request is logged and no key becomes current.
    mKeyboard->NoteOn(50, 100);
    EXPECT_TRUE(log.Contains(
        "Midi Note sent not enabled on EightPositionsKeyboard\n[LOG] ## inKeyNum = 50\n[LOG] ## mCurrentKey = -1"));
}

TEST_F(EightPositionsKeyboardTest, KeysBelowChooseThePositionOfTheKeyAbove)
{
    Keys("kbd", 60, 71);
    Make("kbd");
    Set(14, 0.5f); // E down: F (65) shows position 5
    EXPECT_TRUE(Upper(65)->IsLeftWhiteDown());
    EXPECT_EQ(Upper(65)->GetPositionIndex(), 4);
    EXPECT_EQ(Lower(65)->GetPositionIndex(), 4);
    Set(14, 0.0f);
    EXPECT_EQ(Upper(65)->GetPositionIndex(), 0);

    Set(11, 0.5f); // C# down: D shows position 3
    EXPECT_TRUE(Upper(62)->IsLeftBlackDown());
    EXPECT_EQ(Upper(62)->GetPositionIndex(), 2);
    Set(10, 0.5f); // C down: C + 1 is black, so D gets the white flag
    Set(12, 0.5f); // D down
    // D, C# and C are all down: 1 + 2 + 4 = 7, the last of the eight pictures.
    EXPECT_EQ(Upper(62)->GetPositionIndex(), 7) << "position 8";
    EXPECT_EQ(Upper(61)->GetPositionIndex(), 1) << "a black key only uses positions 1 and 2";
    EXPECT_FALSE(Upper(61)->IsLeftWhiteDown());
}

TEST_F(EightPositionsKeyboardTest, AWhiteKeyBeforeALastBlackKeyOnlyUpdatesItself)
{
    Keys("kbd", 60, 70);
    Make("kbd", 60, 11);
    // A white key followed by a black one normally flags the white key after that, here B (71).
    // This keyboard ends at 70, so there is no such key to update.
    Set(19, 0.5f); // A (69) down; A# (70) is the last key
    EXPECT_EQ(Upper(69)->GetPositionIndex(), 1);
    EXPECT_FALSE(Upper(70)->IsLeftWhiteDown());
    EXPECT_EQ(Upper(70)->GetPositionIndex(), 0);
}

TEST_F(EightPositionsKeyboardTest, DraggingPlaysLegatoInTheDirectionOfTheMovement)
{
    Keys("kbd", 60, 71);
    Make("kbd");
    EightPositionsKeyboardKey* c = Lower(60);
    // JUCE sends drags to the component that was pressed first, so all later events go through
    // this part even when the pointer is over another key. C sits at the keyboard's origin, so
    // start plus offset gives the pointer's place on the keyboard.
    c->mouseDown(MakeMouseEvent(c, 10, 80));
    ASSERT_EQ(mKeyboard->GetCurrentKey(), 60);
    // Onto D to the right: retriggered at once.
    c->mouseDrag(MakeDragEvent(c, 10, 80, 20, 0));
    EXPECT_EQ(mKeyboard->GetCurrentKey(), 62);
    EXPECT_FLOAT_EQ(Value(10), 0.0f);
    EXPECT_FLOAT_EQ(Value(12), 114.0f / 127.0f) << "0.5 x 127 + 0.5 x 0.8 x 127, truncated";
    // Staying on D (moving between its parts) never retriggers.
    const float velocity = Value(12);
    // (30, 20) is in D's upper part, between C# ending at 26 and D# starting at 34. A press there
    // would give a much lower velocity, so the unchanged value shows that nothing was sent again.
    c->mouseDrag(MakeDragEvent(c, 10, 80, 20, -60));
    EXPECT_EQ(mKeyboard->GetCurrentKey(), 62);
    EXPECT_FLOAT_EQ(Value(12), velocity);
    // Onto the black D# (63) lying to the right: retriggered.
    c->mouseDrag(MakeDragEvent(c, 10, 80, 25, -35));
    EXPECT_EQ(mKeyboard->GetCurrentKey(), 63);
    // Onto D, whose note lies against the movement: a white key below the last trigger retriggers.
    c->mouseDrag(MakeDragEvent(c, 10, 80, 28, -10));
    EXPECT_EQ(mKeyboard->GetCurrentKey(), 62);
    // Back onto D#, against the movement: a black key above the last trigger retriggers.
    LogCapture log({"gui_event"});
    // x moves left from 38 to 36 although D# is the higher note.
    c->mouseDrag(MakeDragEvent(c, 10, 80, 26, -35));
    EXPECT_EQ(mKeyboard->GetCurrentKey(), 63);
    EXPECT_TRUE(log.Contains("Drag kbd - release note 62"));
    EXPECT_TRUE(log.Contains("Drag event from 60 to 63(velo:"));
    c->mouseUp(MakeMouseEvent(c, 10, 80));
    EXPECT_EQ(mKeyboard->GetCurrentKey(), -1);
    EXPECT_FLOAT_EQ(Value(12), 0.0f);
}

TEST_F(EightPositionsKeyboardTest, HitsFollowThePictureAlphaOrTheBackground)
{
    Keys("kbd", 60, 71);
    Make("kbd");
    EXPECT_TRUE(Upper(60)->hitTest(10, 10));
    EXPECT_FALSE(Upper(60)->hitTest(10, 80)) << "transparent half of the upper picture";
    EXPECT_TRUE(Lower(60)->hitTest(10, 80));
    EXPECT_FALSE(Lower(60)->hitTest(10, 10));

    // A key without pictures has no alpha to test, so its hits depend on whether a background
    // colour has been set.
    EightPositionsKeyboardKey bare("bare", 60, &mGenerator, 10);
    bare.setSize(10, 10);
    EXPECT_FALSE(bare.hitTest(5, 5));
    bare.mBackgroundColour = juce::Colours::red;
    EXPECT_TRUE(bare.hitTest(5, 5));
    LogCapture log;
    EXPECT_EQ(bare.GetPositionPath(0), "");
    EXPECT_TRUE(log.Contains(
        "[EightPositionsKeyboard] Trying to access an element at an invalid position, mPositionPaths size : 0 , position : 0"));
    bare.AddPositionPath("");
    EXPECT_EQ(bare.GetPositionPath(0), "");
    EXPECT_TRUE(log.Contains("[EightPositionsKeyboard] Position path is an empty string"));
}

TEST_F(EightPositionsKeyboardTest, ASizeChangeReloadsThePicturesOfTheNewSizeFolder)
{
    Keys("sized/szA", 60, 60, 100);
    Keys("sized/szB", 60, 60, 200);
    EightPositionsKeyboard& keyboard = Make("sized/__SIZE__", 60, 1);
    EXPECT_EQ(Upper(60)->GetCurrentImage().getHeight(), 100);
    BrivantImageManager::GetInstance()->SetSize("szB");
    // The pictures are expected to be reloaded after this resize. JUCE reports a resize only if
    // the size really differs, and 100 differs from the 140 set by Make.
    keyboard.setSize(100, 100);
    EXPECT_EQ(Upper(60)->GetCurrentImage().getHeight(), 200);
    EXPECT_EQ(Lower(60)->GetCurrentImage().getHeight(), 200);
}

TEST_F(EightPositionsKeyboardTest, KeysArePaintedThroughTheScale)
{
    Keys("kbd", 60, 71);
    EightPositionsKeyboard& keyboard = Make("kbd");
    keyboard.setSize(280, 100); // keys drawn twice as large
    const juce::Image snapshot = keyboard.createComponentSnapshot({0, 0, 280, 100}, false);
    // At scale 2, (10, 90) reads picture point (5, 45), in the opaque top half of C. Likewise
    // (270, 90) reads (135, 45), inside B, which spans 120 to 140; unscaled keys would leave it
    // empty.
    EXPECT_EQ(snapshot.getPixelAt(10, 90).getAlpha(), 255) << "upper part of C, scaled";
    EXPECT_EQ(snapshot.getPixelAt(270, 90).getAlpha(), 255) << "B, the last white key, at twice its x";
}

TEST_F(EightPositionsKeyboardTest, BuiltFromItsTag)
{
    Keys("kbd", 60, 71);
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <eight-positions-keyboard title="keys" x="0" y="0" w="140" h="100" param="Key0" img-path="kbd"
            midi-first="60" nb-keys="12" transparency="1"/></components></rootnode>)"));
    auto* keyboard = dynamic_cast<EightPositionsKeyboard*>(Find("keys"));
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(keyboard->GetKeyResources().size(), 12u);
    ASSERT_NE(keyboard->GetKeyResources().at(71).mUpperKey, nullptr) << "keys created at the end of the build";
    // The tag names just the first key's parameter, Key0 with id 10; the others follow by id, so B
    // gets 10 + 11 = 21.
    EXPECT_EQ(keyboard->GetKeyResources().at(71).mUpperKey->GetParamIdFromIndex(0), 21u);

    LogCapture log;
    // A missing required attribute makes the build return false, and its message is found in the
    // log, which is why the capture starts before the build.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <eight-positions-keyboard title="keys2" x="0" y="0" w="140" h="100" param="Key0" img-path="kbd"
            nb-keys="12"/></components></rootnode>)"));
    EXPECT_TRUE(log.Contains("Attribute (midi-first) required not defined"));
}
} // namespace
