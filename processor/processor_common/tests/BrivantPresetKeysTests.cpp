/*
 * Pins down how BrivantPresetKeys answers for registered, unregistered and repeated keys. The
 * tests fill a fresh table through AddKey and AddValue and query it directly, with no preset
 * manager or file involved.
 */
#include "BrivantPresetKeys.h"

#include <gtest/gtest.h>

using Brivant::BrivantPresetKeys;

TEST(PresetKeys, EmptyTableAnswersAsTheBareManager)
{
    BrivantPresetKeys keys;
    for (const char* key : {"Fact_User", "Demo", "", "anything"})
    {
        EXPECT_FALSE(keys.IsAMultipleValueKey(key));
        EXPECT_FALSE(keys.IsAUserValueKey(key));
        EXPECT_FALSE(keys.IsASortKey(key));
        // Saving is the one answer that defaults to true for an unknown key.
        EXPECT_TRUE(keys.keyCanBeSaved(key));
    }
    EXPECT_EQ(keys.GetKeyNumber(), 0);
    EXPECT_EQ(keys.GetKeyNmr(0), "");
    EXPECT_EQ(keys.GetKeyRow("Demo"), -1);
    EXPECT_EQ(keys.GetFilterDefault(0), "");
}

TEST(PresetKeys, FlagBitsGiveTheFourAnswers)
{
    const struct
    {
        const char* key;
        int flags;
        bool multiple, user, sort, savable;
    } cases[] = {
        {"None", 0, false, false, false, false},
        {"Multiple", 1, true, false, false, false},
        {"User", 2, false, true, false, false},
        {"Sort", 4, false, false, true, false},
        {"Saved", 8, false, false, false, true},
        {"All", 15, true, true, true, true},
    };
    // The cases share one table, so a flag that leaked from one key to another would show.
    BrivantPresetKeys keys;
    for (const auto& c : cases)
        keys.AddKey(c.key, c.flags, -1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(keys.IsAMultipleValueKey(c.key), c.multiple);
        EXPECT_EQ(keys.IsAUserValueKey(c.key), c.user);
        EXPECT_EQ(keys.IsASortKey(c.key), c.sort);
        EXPECT_EQ(keys.keyCanBeSaved(c.key), c.savable);
    }
    EXPECT_TRUE(keys.keyCanBeSaved("Unregistered"));

    // A key added again keeps its first flags.
    keys.AddKey("None", 15, -1);
    EXPECT_FALSE(keys.IsAMultipleValueKey("None"));
    EXPECT_FALSE(keys.keyCanBeSaved("None"));
}

TEST(PresetKeys, ValuesBelongToRegisteredKeysOnly)
{
    BrivantPresetKeys keys;
    keys.AddKey("Type", 8, -1);
    keys.AddValue("Type", "Bass");
    keys.AddValue("Type", "Lead");
    keys.AddValue("Unknown", "x");

    // The old entry shows that GetValues replaces the list for a known key; the untouched list
    // below shows that it leaves the list alone for an unknown one.
    juce::StringArray values{"old"};
    keys.GetValues("Type", values);
    EXPECT_EQ(values, juce::StringArray({"Bass", "Lead"}));
    juce::StringArray untouched{"old"};
    keys.GetValues("Unknown", untouched);
    EXPECT_EQ(untouched, juce::StringArray({"old"}));

    // A second registration adds an empty list after the first; values still go to the first.
    keys.AddKey("Type", 8, -1);
    keys.AddValue("Type", "Pad");
    keys.GetValues("Type", values);
    EXPECT_EQ(values, juce::StringArray({"Bass", "Lead", "Pad"}));
}

TEST(PresetKeys, KeysAreListedInCodePointOrder)
{
    BrivantPresetKeys keys;
    for (const char* key : {"b", "Zeta", "a", "Alpha"})
        keys.AddKey(key, 0, -1);
    ASSERT_EQ(keys.GetKeyNumber(), 4);

    // The entry already present shows that GetKeys appends. Capitals sort before small letters, so
    // Zeta (Z is 90) comes before a (97).
    juce::StringArray listed{"first"};
    keys.GetKeys(listed);
    EXPECT_EQ(listed, juce::StringArray({"first", "Alpha", "Zeta", "a", "b"}));
    // GetKeyRow and GetKeyNmr undo each other: Zeta is row 1, and row 1 is Zeta.
    for (const char* key : {"Alpha", "Zeta", "a", "b"})
        EXPECT_EQ(keys.GetKeyNmr(keys.GetKeyRow(key)), key);
    EXPECT_EQ(keys.GetKeyRow("alpha"), -1);
    EXPECT_EQ(keys.GetKeyNmr(-3), "Alpha");
    // Four keys take rows 0 to 3, so 4 is past the last.
    EXPECT_EQ(keys.GetKeyNmr(4), "");
}

TEST(PresetKeys, LaterKeyTakesAFilterPosition)
{
    BrivantPresetKeys keys;
    keys.AddKey("Type", 0, 2);
    // Takes position 2 over from Type, which stays registered as a key.
    keys.AddKey("Author", 0, 2);
    keys.AddKey("Bank", 0, 0);
    EXPECT_EQ(keys.GetFilterDefault(2), "Author");
    EXPECT_EQ(keys.GetFilterDefault(0), "Bank");
    EXPECT_EQ(keys.GetFilterDefault(1), "");
}
