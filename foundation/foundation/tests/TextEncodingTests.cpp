/*
 * Checks UTF-8 validation and the conversion that falls back to Latin-1, first on chosen byte
 * sequences and then on random ones. The random test needs no expected table: a valid text must
 * come back unchanged, and any other must return to its original bytes through Latin1Bytes, which
 * undoes the conversion.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/TextEncoding.h"

using Brivant::IsValidUtf8;
using Brivant::ToValidUtf8;

namespace
{
/** The bytes of a text whose characters all lie below U+0100, one byte each: what ToValidUtf8 read as Latin-1. */
std::string Latin1Bytes(const std::string& utf8)
{
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80)
            bytes += utf8[i];
        else
        {
            // Lead bytes 0xC2 and 0xC3 cover exactly U+0080 to U+00FF. The check only records a
            // failure and the loop goes on, so callers establish that the text is valid UTF-8
            // first; the continuation byte is read without a length check.
            EXPECT_TRUE(lead == 0xC2 || lead == 0xC3) << "not a Latin-1 character at " << i;
            // The lead gives the top two bits and the continuation the low six: 0xC3 0xA9 becomes
            // 0xC0 | 0x29 = 0xE9. The increment inside the index steps over the continuation byte.
            bytes += static_cast<char>(((lead & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        }
    }
    return bytes;
}
} // namespace

TEST(TextEncoding, UTF8IsKeptAndAnythingElseIsReadAsLatin1)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool valid;
        std::string expected;
    };
    // The fallback applies to the whole text, not just to the offending bytes: in "\xc3\xa9\xe9"
    // the last byte is invalid, so the well-formed pair before it is converted byte by byte too.
    // Texts holding a NUL need the explicit length, as a plain literal would end there.
    const Case cases[] = {
        {"empty", "", true, ""},
        {"ASCII", "Lead 1 (warm)", true, "Lead 1 (warm)"},
        {"NUL bytes are characters", std::string("a\0b", 3), true, std::string("a\0b", 3)},
        {"two, three and four bytes", "s\xc3\xa9rie \xe2\x82\xac \xf0\x9d\x84\x9e", true,
         "s\xc3\xa9rie \xe2\x82\xac \xf0\x9d\x84\x9e"},
        {"the highest character", "\xf4\x8f\xbf\xbf", true, "\xf4\x8f\xbf\xbf"},
        {"a set name in Latin-1", "Sons \xe0 cordes s\xe9rie deux", false,
         "Sons \xc3\xa0 cordes s\xc3\xa9rie deux"},
        {"Latin-1 that looks like a lead byte and a continuation", "\xc3\xa9\xe9", false,
         "\xc3\x83\xc2\xa9\xc3\xa9"},
        {"a two-byte sequence cut at the end", "caf\xc3", false, "caf\xc3\x83"},
        {"a three-byte sequence cut at the end", "\xe2\x82", false, "\xc3\xa2\xc2\x82"},
        {"a four-byte sequence cut short by text", "\xf0\x9d\x84x", false, "\xc3\xb0\xc2\x9d\xc2\x84x"},
        {"a continuation without lead", "a\x80", false, "a\xc2\x80"},
        {"an overlong slash", "\xc0\xaf", false, "\xc3\x80\xc2\xaf"},
        {"an overlong three-byte form", "\xe0\x80\xaf", false, "\xc3\xa0\xc2\x80\xc2\xaf"},
        {"a surrogate", "\xed\xa0\x80", false, "\xc3\xad\xc2\xa0\xc2\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false, "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},
        {"bytes that never start a character", "\xf5\xfe\xff", false, "\xc3\xb5\xc3\xbe\xc3\xbf"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.what;
        EXPECT_EQ(ToValidUtf8(c.text), c.expected) << c.what;
        EXPECT_TRUE(IsValidUtf8(ToValidUtf8(c.text))) << c.what;
    }
}

// Whatever the bytes, the result is valid UTF-8 and loses none of them: valid texts stay as they
// are, every other text reads back byte for byte as Latin-1.
TEST(TextEncoding, RandomBytesBecomeValidUTF8WithoutLoss)
{
    // The constant seed makes a failing round number reproducible with the same standard library.
    std::mt19937 random(20260101);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> byte(0, 255);
    int valid = 0;
    for (int round = 0; round < 20000; ++round)
    {
        std::string text(static_cast<std::size_t>(length(random)), '\0');
        // Every other text mostly ASCII with a few high bytes, so that valid sequences occur as well.
        const bool mostlyAscii = round % 2 == 1;
        for (char& c : text)
        {
            const int value = byte(random);
            // In odd rounds 230 of 256 draws are folded below 0x80 and the rest keep their value,
            // half of them high, so about 5% of the bytes are 0x80 or above. The second draw
            // happens only in those rounds.
            c = static_cast<char>(mostlyAscii && byte(random) < 230 ? value % 0x80 : value);
        }
        const std::string result = ToValidUtf8(text);
        ASSERT_TRUE(IsValidUtf8(result)) << round;
        if (IsValidUtf8(text))
        {
            ++valid;
            ASSERT_EQ(result, text) << round;
        }
        else
        {
            ASSERT_EQ(Latin1Bytes(result), text) << round;
        }
    }
    // Makes sure that the branch for unchanged texts was really exercised.
    EXPECT_GT(valid, 100);
}
