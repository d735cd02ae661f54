#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileReading.h"
#include "testmain/HostileFiles.h"
#include "testmain/TempFolder.h"
#include "testmain/Unprivileged.h"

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

// The reader that takes what does not open for a refusal too: each refusal names the file and why,
// so that a caller logs it as it stands.
TEST(FileReading, OutsideFilesThatDoNotOpenAreRefusedWithTheSystemsReason)
{
    Brivant::Testing::TempFolder folder;
    const std::string regular = folder.WriteFile("regular", "text").string();
    const std::string locked = folder.WriteFile("locked", "secret").string();
    ::chmod(locked.c_str(), 0000); // root reads it all the same: the user nobody reads it
    Brivant::Testing::OpenToOtherUsers(folder.Path().string());
    const std::string missing = (folder.Path() / "missing").string();
    ::symlink("missing", (folder.Path() / "dangling").c_str());
    const std::string dangling = (folder.Path() / "dangling").string();

    EXPECT_EQ(Brivant::ReadOutsideFile(regular, 16), "text");
    const auto refusal = [](const std::string& path, std::size_t maxBytes) {
        try
        {
            Brivant::ReadOutsideFile(path, maxBytes);
        }
        catch (const FileRefused& refused)
        {
            return std::string(refused.what());
        }
        return std::string("read");
    };
    EXPECT_EQ(refusal(regular, 3), "More than 3 bytes in " + regular);
    EXPECT_EQ(refusal(missing, 16), "Cannot read " + missing + " : No such file or directory");
    EXPECT_EQ(refusal(dangling, 16), "Cannot read " + dangling + " : No such file or directory");
    const std::optional<std::string> unprivileged = Brivant::Testing::RunUnprivileged([&] { return refusal(locked, 16); });
    ASSERT_TRUE(unprivileged) << "the child as the user nobody did not run";
    EXPECT_EQ(*unprivileged, "Cannot read " + locked + " : Permission denied");
    for (const auto& file : Brivant::Testing::MakeHostileFiles(folder.Path() / "hostile", 1u << 20, "1 MiB"))
        Brivant::Testing::RunGuarded(file.what, [&] { EXPECT_EQ(refusal(file.path, 1u << 20), file.refusal + file.path); });
}

// A walk names what it passes over as the reader would refuse it, without opening it; a regular
// file and a path where nothing is pass.
TEST(FileReading, SpecialFilesAreNamedWithoutBeingOpened)
{
    Brivant::Testing::TempFolder folder;
    const auto refusal = [](const std::string& path) {
        try
        {
            Brivant::RefuseSpecialFile(path);
        }
        catch (const FileRefused& refused)
        {
            return std::string(refused.what());
        }
        return std::string("passes");
    };
    EXPECT_EQ(refusal(folder.WriteFile("regular", "text").string()), "passes");
    EXPECT_EQ(refusal((folder.Path() / "missing").string()), "passes");
    for (const auto& file : Brivant::Testing::MakeHostileFiles(folder.Path() / "hostile", 4, "4 bytes"))
    {
        if (file.what == "a sparse file past the bound")
            continue;
        Brivant::Testing::RunGuarded(file.what, [&] { EXPECT_EQ(refusal(file.path), file.refusal + file.path) << file.what; });
    }
}

// Read relative to an opened folder, a name is taken as it is: a link is refused as a link,
// whatever it names, and every other kind is refused as by path, at once and by the shown name.
TEST(FileReading, NamesInAnOpenedFolderAreReadWithoutFollowingLinks)
{
    Brivant::Testing::TempFolder folder;
    const auto hostile = Brivant::Testing::MakeHostileFiles(folder.Path(), 1u << 20, "1 MiB");
    folder.WriteFile("plain", "content");
    boost::filesystem::create_symlink(folder.Path() / "plain", folder.Path() / "link to plain");
    const int opened = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    struct Case
    {
        std::string what, name, refusal; // refusal: "" when the name reads
    };
    std::vector<Case> cases = {
        {"a regular file", "plain", ""},
        {"a link to a regular file", "link to plain", "Not a regular file (a symbolic link) "},
    };
    for (const auto& file : hostile)
        cases.push_back({file.what, file.relative,
                         boost::filesystem::is_symlink(boost::filesystem::symlink_status(file.path))
                             ? "Not a regular file (a symbolic link) "
                             : file.refusal});
    for (const Case& c : cases)
        Brivant::Testing::RunGuarded(c.what, [&] {
            std::string text = "left over";
            std::string refusal;
            try
            {
                EXPECT_TRUE(Brivant::ReadRegularFileAt(opened, c.name, "shown/" + c.name, 1u << 20, text)) << c.what;
            }
            catch (const FileRefused& error)
            {
                refusal = error.what();
            }
            EXPECT_EQ(refusal, c.refusal.empty() ? "" : c.refusal + "shown/" + c.name) << c.what;
            EXPECT_EQ(text, c.refusal.empty() ? "content" : "") << c.what;
        });
    std::string text;
    EXPECT_FALSE(Brivant::ReadRegularFileAt(opened, "missing", "shown/missing", 16, text));
    ::close(opened);
}
