#include <gtest/gtest.h>

#include <string>

#include "foundation/FileReading.h"
#include "testing/HostileFiles.h"
#include "testing/TempFolder.h"

using Brivant::CanOpenForReading;
using Brivant::FileRefused;
using Brivant::ReadRegularFile;

namespace
{
/** The refusal that reading path with maxBytes ends in; "" when it reads (text then holds the file). */
std::string Refusal(const std::string& path, std::size_t maxBytes, std::string& text, bool& opened)
{
    try
    {
        opened = ReadRegularFile(path, maxBytes, text);
    }
    catch (const FileRefused& refused)
    {
        opened = true;
        return refused.what();
    }
    return "";
}
} // namespace

TEST(FileReading, RegularFilesAreReadWholeWithinTheirBound)
{
    Brivant::Testing::TempFolder folder;
    struct Case
    {
        const char* what;
        std::string content;
        std::size_t maxBytes;
        const char* refusal; // the text before the path; "" when the file reads
    };
    const Case cases[] = {
        {"empty", "", 16, ""},
        {"line breaks and NUL bytes as they are", std::string("a\r\n\0b\n", 6), 16, ""},
        {"at the bound", std::string(16, 'x'), 16, ""},
        {"one byte past it", std::string(17, 'x'), 16, "More than 16 bytes in "},
        {"a bound in KiB", std::string(2049, 'x'), 2048, "More than 2 KiB in "},
        {"larger than its first guess", std::string(100000, 'y'), 1u << 20, ""},
    };
    for (const Case& c : cases)
    {
        const std::string path = folder.WriteFile("file", c.content).string();
        std::string text = "left over";
        bool opened = false;
        const std::string refusal = Refusal(path, c.maxBytes, text, opened);
        EXPECT_TRUE(opened) << c.what;
        if (c.refusal[0] == '\0')
        {
            EXPECT_EQ(refusal, "") << c.what;
            EXPECT_EQ(text, c.content) << c.what;
        }
        else
        {
            EXPECT_EQ(refusal, c.refusal + path) << c.what;
            EXPECT_EQ(text, "") << c.what;
        }
    }

    // What does not open is no error: the reader says so and reads nothing.
    std::string text = "left over";
    bool opened = true;
    EXPECT_EQ(Refusal((folder.Path() / "missing").string(), 16, text, opened), "");
    EXPECT_FALSE(opened);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(CanOpenForReading((folder.Path() / "missing").string()));
}

// Devices, fifos, sockets and folders, by path, through links and "../", are refused by name
// before a byte is read; a fifo that no one writes neither blocks the reader nor a look at it, and
// a look finds each of them there, for the reader to refuse.
TEST(FileReading, SpecialFilesAreRefusedAtOnceByName)
{
    Brivant::Testing::TempFolder folder;
    for (const auto& file : Brivant::Testing::MakeHostileFiles(folder.Path(), 1u << 20, "1 MiB"))
        Brivant::Testing::RunGuarded(file.what, [&] {
            EXPECT_TRUE(CanOpenForReading(file.path)) << file.what;
            std::string text;
            bool opened = false;
            EXPECT_EQ(Refusal(file.path, 1u << 20, text, opened), file.refusal + file.path) << file.what;
            EXPECT_EQ(text, "") << file.what;
        });
}
