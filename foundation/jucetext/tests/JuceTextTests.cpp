#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/TextEncoding.h"
#include "jucetext/JuceText.h"

using Brivant::ToJuceString;

// The characters a JUCE string holds for texts from outside: UTF-8 as written, anything else one
// character a byte, never bytes past the text (JUCE's own conversion wrote past its buffer for
// a Latin-1 text cut by a space after a lead byte).
TEST(JuceText, CharactersOfTextsInAnyEncoding)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::u32string characters;
    };
    const Case cases[] = {
        {"ASCII", "Lead", U"Lead"},
        {"UTF-8", "s\xc3\xa9rie \xe2\x82\xac", U"s\u00e9rie \u20ac"},
        {"a set name in Latin-1", "Sons \xe0 cordes s\xe9rie deux", U"Sons \u00e0 cordes s\u00e9rie deux"},
        {"a sequence cut by the end", "caf\xc3", U"caf\u00c3"},
        {"a sequence cut by a blank", "\xe0 ", U"\u00e0 "},
        {"a lone continuation", "\x80x", U"\u0080x"},
        {"an overlong form", "\xc0\xaf", U"\u00c0\u00af"},
    };
    for (const Case& c : cases)
    {
        const juce::String text = ToJuceString(c.text);
        ASSERT_EQ(text.length(), static_cast<int>(c.characters.size())) << c.what;
        for (std::size_t i = 0; i < c.characters.size(); ++i)
            EXPECT_EQ(static_cast<char32_t>(text[static_cast<int>(i)]), c.characters[i]) << c.what << " at " << i;
        EXPECT_EQ(text.toStdString(), Brivant::ToValidUtf8(c.text)) << c.what;
    }
}

TEST(JuceText, RandomBytesGiveTheirValidUTF8)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 64);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int round = 0; round < 5000; ++round)
    {
        std::string text(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : text)
            c = static_cast<char>(byte(random));
        ASSERT_EQ(ToJuceString(text).toStdString(), Brivant::ToValidUtf8(text)) << round;
    }
}
