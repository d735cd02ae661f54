// Scans of damaged legacy trees: a folder that cannot be walked or read is skipped alone and named
// in the log, the rest of its product is still offered.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <optional>
#include <sstream>

#include "ConversionTestSupport.h"
#include "LegacyTestSupport.h"
#include "TalvexTestSupport.h"
#include "conversion/legacy/DorvikConverter.h"
#include "conversion/legacy/SDKV1Converter.h"
#include "conversion/riff/VantorConverter.h"
#include "legacyfixtures/RiffPresetBytes.h"
#include "testmain/Unprivileged.h"

using namespace Brivant;
using namespace ConversionTesting;
using Brivant::Testing::OpenToOtherUsers;
using Brivant::Testing::RunUnprivileged;

namespace
{
/** Removes a folder tree of any depth, through folder handles (paths beyond the system's limit included). */
void RemoveTreeAt(int parent, const char* name)
{
    // O_NOFOLLOW makes a symbolic link fail to open just as a plain file does, so both are
    // unlinked below and the target of a link is never entered.
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (folder < 0)
    {
        ::unlinkat(parent, name, 0);
        return;
    }
    ::fchmod(folder, 0700);
    // closedir also closes the descriptor given to fdopendir, so the stream gets a duplicate and
    // folder stays open for the recursive calls.
    if (DIR* entries = ::fdopendir(::dup(folder)))
    {
        // All names are read before the first removal: the folder does not change under readdir,
        // and each level of the recursion keeps a single descriptor open.
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(entries))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(entries);
        for (const std::string& child : names)
            RemoveTreeAt(folder, child.c_str());
    }
    ::close(folder);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

class DamagedTree : public TalvexFixture
{
protected:
    ~DamagedTree() override
    {
        // This runs before the base fixture is destroyed, while the folder that holds the chains
        // is still there to be walked by handle.
        for (const std::string& folder : mDeepFolders)
            RemoveTreeAt(AT_FDCWD, folder.c_str());
    }

    /** Writes a folder-per-preset preset of Dorvik named name in save/<set>/Bank/<sound>. */
    void DorvikPreset(const std::string& set, const std::string& sound, const std::string& name) const
    {
        // The set and sound arguments only name folders. A scan lists the preset under the third
        // text, so two presets may share the sound folder "Sound" and still be told apart by name.
        LegacyTreeWriter(mLegacyRoot + "/Dorvik V2/save")
            .Preset(set, "Bank", sound, {"My Set", "My Bank", name}, "SOME_LEVEL 0.5\n");
    }

    /**
        Creates below folder a chain of folders whose path grows past the system's limit, with a
        Dorvik preset at its end; returns the chain's first folder.
    */
    std::string DeepChain(const std::string& folder)
    {
        const std::string first = folder + "/Deep";
        fs::create_directories(first);
        // Noted before the chain grows, so that a chain whose building fails halfway is removed as
        // well.
        mDeepFolders.push_back(first);
        // The system's limit applies to the path passed in one call, not to the depth of the tree.
        // Each step therefore names a single component relative to the handle of its parent.
        int at = ::open(first.c_str(), O_RDONLY | O_DIRECTORY);
        const std::string component(200, 'd');
        // Each turn adds 201 characters, the component and its slash. With a PATH_MAX of 4096 and
        // a first folder of 100 characters, 22 turns bring the length to 4522, past the bound of
        // 4496.
        for (std::size_t length = first.size(); length < PATH_MAX + 400; length += component.size() + 1)
        {
            EXPECT_EQ(::mkdirat(at, component.c_str(), 0755), 0);
            const int next = ::openat(at, component.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(at);
            at = next;
        }
        // Parents come before children, since mkdirat creates only the last component of its path.
        for (const char* name : {"Set", "Set/Bank", "Set/Bank/Sound"})
            EXPECT_EQ(::mkdirat(at, name, 0755), 0);
        // The preset has its set, bank and sound names and its parameters like any other, so the
        // length of its path is what sets it apart from the presets that are listed.
        for (const auto& [path, text] : {std::pair{"Set/NomPreset", "Deep Set\n"}, {"Set/Bank/NomBanque", "B\n"},
                                         {"Set/Bank/Sound/NomInstrument", "Deep\n"},
                                         {"Set/Bank/Sound/Parametres", "SOME_LEVEL 0.5\n"}})
        {
            const int file = ::openat(at, path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            EXPECT_GE(file, 0);
            EXPECT_EQ(::write(file, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
            ::close(file);
        }
        ::close(at);
        return first;
    }

    /** The names of the entries a converter listed, sorted. */
    static std::vector<std::string> Names(const IConverter& converter)
    {
        std::vector<std::string> names;
        for (const ConversionEntry& entry : converter.GetPresets())
            names.push_back(entry.mName);
        // Sorting frees the comparison from the order in which the file system returns folders.
        // Duplicates stay, so a preset listed twice makes a test fail.
        std::sort(names.begin(), names.end());
        return names;
    }

    /** The log lines that name a path that could not be read. */
    std::vector<std::string> UnreadableLines() const
    {
        // The lines keep the order in which they were logged, which the permission test compares.
        // A match at position 0 is required, so a message that merely quotes the phrase does not
        // count.
        std::vector<std::string> lines;
        for (const std::string& message : mLog.Messages())
            if (message.rfind("Could not read \"", 0) == 0)
                lines.push_back(message);
        return lines;
    }

    std::vector<std::string> mDeepFolders;
};
} // namespace

// SetB holds only the chain, while SetA and SetC lie beside it with four presets. All four must be
// listed, and the whole chain may cost one log line, not one for each level.
TEST_F(DamagedTree, AFolderBeyondThePathLimitIsSkippedAloneAndNamed)
{
    fs::create_directories(mNewRoot + "/Dorvik V3");
    for (const char* sound : {"One", "Two", "Three"})
        DorvikPreset("SetA", sound, sound);
    const std::string deep = DeepChain(mLegacyRoot + "/Dorvik V2/save/SetB");
    DorvikPreset("SetC", "Four", "Four");

    DorvikConverter dorvik(mLegacyRoot, mNewRoot);
    dorvik.Scan();
    EXPECT_EQ(Names(dorvik), (std::vector<std::string>{"Four", "One", "Three", "Two"}));
    const std::vector<std::string> lines = UnreadableLines();
    // An assertion rather than an expectation, because the checks below read lines[0].
    ASSERT_EQ(lines.size(), 1u);
    // The trailing slash requires a folder below the chain's first one: "Deep" itself is still
    // short enough to be read. The exact level is left open, as it depends on the length of the
    // temporary path.
    EXPECT_EQ(lines[0].rfind("Could not read \"" + deep + "/", 0), 0u) << lines[0].substr(0, 200);
    EXPECT_NE(lines[0].find(" : File name too long; the presets in it are not listed"), std::string::npos)
        << lines[0].substr(lines[0].size() - 200);
}

// Each product gets one preset in an open folder and one in a locked folder. The test expects the
// open one to be listed and the locked folder to be logged once, for four converters in a row.
TEST_F(DamagedTree, AFolderWithoutReadPermissionIsSkippedAloneAndNamed)
{
    // Every family that walks folders: folder-per-preset, the older preset store, RIFF files and the synthesizer.
    for (const char* product : {"Dorvik V3", "Quintar V2", "Vantor V2", "Talvex V3"})
        fs::create_directories(mNewRoot + "/" + product);
    DorvikPreset("Open", "Sound", "Open");
    DorvikPreset("Locked", "Sound", "Locked");
    const std::string dorvikLocked = mLegacyRoot + "/Dorvik V2/save/Locked";

    const std::string quintarUser = mLegacyRoot + "/Quintar V/preset/User";
    for (const char* bank : {"Open", "Locked"})
    {
        JuceBrivantLib::PresetData preset;
        preset.id.name = std::string(bank) + " Store";
        preset.id.soundDesigner = bank;
        fs::create_directories(quintarUser + "/" + bank);
        ASSERT_TRUE(JuceBrivantLib::WritePresetFile(quintarUser + "/" + bank + "/" + preset.id.name, preset));
    }

    using namespace LegacyFixtures::RiffPresetBytes;
    PresetValues riff;
    riff.prui = Concat({NameText(Units("Lead")), Bytes(6 * 384, 0)});
    riff.vstp = Floats(RampValues(155));
    riff.proc = Concat({Floats(RampValues(36)), Bytes(6 * 512, 1), Floats(RampValues(19))});
    const std::string vantorUser = mLegacyRoot + "/Vantor V/Preset Library/User";
    for (const char* bank : {"Open", "Locked"})
    {
        const Bytes bytes = PresetFile("VTRP", riff);
        // WriteFile is given a path relative to the temporary folder, hence the conversion from
        // the absolute one.
        mTemp.WriteFile(fs::relative(vantorUser, mTemp.Path()).string() + "/" + bank + "/" + bank + " Riff.vtrp",
                        std::string(bytes.begin(), bytes.end()));
    }

    // Both multis use this program, which lies outside the locked folder, so Locked Multi is
    // missing from the list because of its own folder alone. The program is not expected as an
    // entry.
    Program("User", "Lead", "U_LEAD", "Lead", {});
    Multi("Open Multi", "Open Multi", "Lead", "Lead", {});
    Multi("Locked/Locked Multi", "Locked Multi", "Lead", "Lead", {});
    const std::string talvexLocked = mLegacyRoot + "/Talvex V2/Save/User/Locked";

    // The order matches that of the converters below, because the expected log lines are built
    // from this list and compared in sequence.
    const std::vector<std::string> locked = {dorvikLocked, quintarUser + "/Locked", vantorUser + "/Locked", talvexLocked};
    // The unprivileged user reaches the trees; the locked folders alone are closed to it.
    OpenToOtherUsers(mTemp.Path().string());
    // This walk has to come before the locking, or it would give read access back to the locked
    // folders. symlink_status keeps links out, since changing permissions through a link would
    // change its target.
    for (fs::recursive_directory_iterator entry(mTemp.Path()), end; entry != end; ++entry)
        if (fs::is_directory(entry->symlink_status()))
            fs::permissions(entry->path(), fs::add_perms | fs::others_read | fs::others_exe);
    // Root's folders of mode 0700 are closed to nobody; another user's tests read as themselves.
    for (const std::string& folder : locked)
        fs::permissions(folder, ::geteuid() == 0 ? fs::owner_all : fs::no_perms);

    const std::string library =
        Brivant::Testing::CopyForOtherUsers(FAKE_PROCESSOR_PATH, mLegacyRoot + TalvexConverter::kInstalledLibrary);
    // Everything the test checks leaves the body as text: first the names, converter by converter,
    // then the log lines, which are read inside the body too.
    const std::optional<std::string> output = RunUnprivileged([&] {
        DorvikConverter dorvik(mLegacyRoot, mNewRoot);
        QuintarConverter quintar(mLegacyRoot, mNewRoot);
        VantorConverter vantor(mLegacyRoot, mNewRoot);
        TalvexConverter talvex(mLegacyRoot, mNewRoot, library);
        std::string listed;
        for (IConverter* converter : std::initializer_list<IConverter*>{&dorvik, &quintar, &vantor, &talvex})
        {
            converter->Scan();
            for (const std::string& name : Names(*converter))
                listed += "listed " + name + "\n";
        }
        for (const std::string& line : UnreadableLines())
            listed += line + "\n";
        return listed;
    });
    // Access is restored before the skip and the comparison, so the temporary tree can be removed
    // whichever of them ends the test.
    for (const std::string& folder : locked)
        fs::permissions(folder, fs::owner_all);
    if (!output)
        GTEST_SKIP() << "running as root without the means to drop to the user nobody: permissions cannot be tested";

    std::vector<std::string> lines;
    std::istringstream stream(*output);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    // The whole sequence is compared, so an extra entry, a second log line for one folder or a
    // changed order fails as surely as a missing line.
    std::vector<std::string> expected = {"listed Open", "listed Open Store", "listed Open Riff", "listed Open Multi"};
    for (const std::string& folder : locked)
        expected.push_back("Could not read \"" + folder + "\" : Permission denied; the presets in it are not listed");
    EXPECT_EQ(lines, expected);
}
