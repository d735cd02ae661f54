// The conversion record across runs that end abruptly, records that are damaged or merged, presets
// whose names cut alike, and the installation's shared folder that other users write.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ConversionTestSupport.h"
#include "LoopConverter.h"
#include "presetfiles/PresetArchive.h"
#include "conversion/ConversionEngine.h"
#include "foundation/FileDescriptor.h"
#include "foundation/FileReplacement.h"
#include "testmain/ChildProcess.h"
#include "testmain/HostileFiles.h"
#include "testmain/TimeBounds.h"
#include "testmain/Unprivileged.h"

using namespace Brivant;
using namespace ConversionTesting;
using JuceBrivantLib::PresetData;

namespace
{
class Record : public ConversionFixture
{
protected:
    Record() { fs::create_directories(ProductFolder()); }

    std::string ProductFolder() const { return mNewRoot + "/First V3"; }

    /** No preset converted yet, and no record. */
    void StartAfresh() const
    {
        fs::remove_all(ProductFolder());
        fs::create_directories(ProductFolder());
        fs::remove(GetConvertedCsvPath());
        GetConversionRecord().clear();
    }
    std::string Bank() const { return ProductFolder() + "/User/A/"; }

    /** A program's start, scan and conversion of converter's presets, every one ticked when all. */
    void StartScanConvert(LoopConverter& converter, bool all, const std::string& root = std::string())
    {
        ConversionEngine engine({&converter}, root.empty() ? mNewRoot : root);
        OnWorker([&] { engine.Scan(); });
        if (all)
            converter.SelectAll();
        engine.ResetConversionStates();
        OnWorker([&] { engine.Convert(); });
        mRecordWriteFailed = engine.RecordWriteFailed();
        mRecordWriteError = engine.GetRecordWriteError();
    }

    template <typename Body>
    static void OnWorker(Body body)
    {
        std::thread worker(body);
        worker.join();
    }

    /** The preset files of the bank, by name, with the values they hold and their timestamp. */
    struct Stored
    {
        float value;
        float generation;
        std::uint64_t timestamp;
        bool operator==(const Stored& other) const
        {
            return value == other.value && generation == other.generation && timestamp == other.timestamp;
        }
    };
    std::map<std::string, Stored> StoredPresets() const
    {
        std::map<std::string, Stored> stored;
        for (const std::string& name : FilesBelow(Bank()))
        {
            PresetData preset;
            if (!JuceBrivantLib::ReadStoredPresetData(Bank() + name, preset))
            {
                stored[name] = Stored{-1.0f, -1.0f, 0};
                continue;
            }
            stored[name] = Stored{preset.values["Value"], preset.values["Generation"], preset.id.timestamp};
        }
        return stored;
    }

    /** The record file's lines. */
    std::vector<std::string> RecordLines() const { return Brivant::Testing::ReadLines(GetConvertedCsvPath()); }

    /** Runs the conversion child to its end; the signal that ended it (0 when it exited). */
    int RunChild(int presets, float generation, std::uint64_t time, const std::string& moment, long n) const
    {
        Brivant::Testing::ChildProcess child({CONVERSION_CHILD_PATH, mResources, mNewRoot, std::to_string(presets),
                                              std::to_string(generation), std::to_string(time), moment,
                                              std::to_string(n)},
                                             {}, (mTemp.Path() / "child.txt").string());
        EXPECT_TRUE(child.IsStarted());
        EXPECT_TRUE(child.Wait(std::chrono::minutes(2)));
        return child.TermSignal();
    }

    bool mRecordWriteFailed = false;
    std::string mRecordWriteError;
};

/** Rewrites every line of the record file through change (path, stamp) → the lines that stand for it. */
void RewriteRecord(const std::function<std::string(const std::string& path, std::uint64_t stamp)>& change)
{
    std::string text;
    for (const std::string& line : Brivant::Testing::ReadLines(GetConvertedCsvPath()))
    {
        const std::size_t separator = line.rfind(';');
        text += change(line.substr(0, separator), std::stoull(line.substr(separator + 1)));
    }
    const std::string temporary = GetConvertedCsvPath() + ".edited";
    {
        fs::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
    }
    fs::rename(temporary, GetConvertedCsvPath());
}

std::string Line(const std::string& path, std::uint64_t stamp)
{
    return path + ";" + std::to_string(stamp) + "\n";
}
} // namespace

// Ticked again after a conversion, the program's own presets are replaced in place. However a run
// ends (killed as a preset's save begins, after the record file listed it and before its file is
// replaced), the next run that ticks them all replaces each in place again: none gets a copy.
TEST_F(Record, AKillDuringARunThatReplacesThePresetsLeavesNoSecondCopy)
{
    // More than the record file lists ahead at once.
    constexpr int kPresets = 300;
    for (const long killedAt : {0L, 1L, 260L, kPresets - 1L})
    {
        SCOPED_TRACE("killed as preset " + std::to_string(killedAt) + " began");
        StartAfresh();
        {
            LoopConverter first(mLegacyRoot, mNewRoot);
            first.mToFind = LoopConverter::Entries(kPresets);
            StartScanConvert(first, false);
            ASSERT_EQ(first.GetNbConvertedPresets(), kPresets);
        }
        // The old presets were changed since: their conversions differ from the files.
        ASSERT_EQ(RunChild(kPresets, 0.5f, 2000, "before-preset", killedAt), SIGKILL);

        LoopConverter again(mLegacyRoot, mNewRoot);
        again.mToFind = LoopConverter::Entries(kPresets);
        again.mGeneration = 1.0f;
        again.mTime = 3000;
        StartScanConvert(again, true);
        EXPECT_EQ(again.GetNbConvertedPresets(), kPresets);
        const auto stored = StoredPresets();
        ASSERT_EQ(stored.size(), static_cast<std::size_t>(kPresets));
        std::vector<std::string> lines;
        for (const auto& [name, preset] : stored)
        {
            EXPECT_EQ(preset.generation, 1.0f) << name;
            EXPECT_EQ(preset.timestamp, 3000u) << name;
            lines.push_back(Bank() + name + ";3000");
        }
        EXPECT_EQ(RecordLines(), lines);
    }
}

// A kill between the placeholder that claims a new file's name (where the file system can neither
// rename without replacing nor link) and the rename over it leaves an empty file, which the record
// lists: the next start takes it away, and the preset is saved in its place.
TEST_F(Record, APlaceholderThatAKillLeftIsTheProgramsOwnAndNoEmptyFileStays)
{
    constexpr int kPresets = 10;
    for (const long killedAt : {1L, 4L})
    {
        SCOPED_TRACE("killed at the placeholder of new file " + std::to_string(killedAt));
        StartAfresh();
        ASSERT_EQ(RunChild(kPresets, 0.0f, 1000, "placeholder", killedAt), SIGKILL);
        char name[32];
        std::snprintf(name, sizeof name, "Preset %03ld", killedAt - 1);
        ASSERT_TRUE(IsEmptyRegularFile(Bank() + name)) << "the killed save's placeholder";

        LoopConverter next(mLegacyRoot, mNewRoot);
        next.mToFind = LoopConverter::Entries(kPresets);
        ConversionEngine engine({&next}, mNewRoot);
        EXPECT_FALSE(fs::exists(Bank() + name));
        OnWorker([&] { engine.Scan(); });
        // The presets saved before stay converted; the others are offered.
        EXPECT_EQ(next.GetNbSelectedPresets(), kPresets - killedAt + 1);
        OnWorker([&] { engine.Convert(); });
        const auto stored = StoredPresets();
        ASSERT_EQ(stored.size(), static_cast<std::size_t>(kPresets));
        for (const auto& [file, preset] : stored)
        {
            EXPECT_EQ(file.substr(0, 7), "Preset ");
            EXPECT_EQ(file.find('_'), std::string::npos) << file;
            EXPECT_GE(preset.value, 0.0f) << file << " holds a preset";
        }
    }
}

// Whatever stamps a record gives (later or earlier than the files', lines doubled with later
// stamps, another installation's lines for the same paths), a preset whose file holds this very
// conversion but for its time is the program's own and gets no copy; a preset that the user saved
// since keeps its content, and ticked, its conversion takes a free name beside it.
TEST_F(Record, ADamagedOrMergedRecordCopiesNoPresetAndReplacesNoneOfTheUsers)
{
    constexpr int kPresets = 20;
    const std::set<std::string> edited = {"Preset 005", "Preset 006"};
    const struct
    {
        const char* what;
        std::function<std::string(const std::string&, std::uint64_t)> change;
    } cases[] = {
        {"intact", [](const std::string& path, std::uint64_t stamp) { return Line(path, stamp); }},
        {"every stamp later", [](const std::string& path, std::uint64_t stamp) { return Line(path, stamp + 1000); }},
        {"every stamp earlier", [](const std::string& path, std::uint64_t stamp) { return Line(path, stamp - 500); }},
        {"lines doubled with later stamps",
         [](const std::string& path, std::uint64_t stamp) { return Line(path, stamp) + Line(path, stamp + 7); }},
        {"another installation's lines after these",
         [](const std::string& path, std::uint64_t stamp) { return Line(path, stamp) + Line(path, 777); }},
        {"another installation's lines instead",
         [](const std::string& path, std::uint64_t) { return Line(path, 777); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StartAfresh();
        LoopConverter first(mLegacyRoot, mNewRoot);
        first.mToFind = LoopConverter::Entries(kPresets);
        StartScanConvert(first, false);
        // The user saves two of them again, changed.
        std::map<std::string, std::string> users;
        for (const std::string& name : edited)
        {
            PresetData preset;
            ASSERT_TRUE(JuceBrivantLib::ReadStoredPresetData(Bank() + name, preset));
            preset.values["Value"] = 0.99f;
            preset.id.timestamp = 1500;
            ASSERT_TRUE(JuceBrivantLib::WritePresetFile(Bank() + name, preset));
            users[name] = ReadAll(Bank() + name);
        }
        RewriteRecord(c.change);

        LoopConverter again(mLegacyRoot, mNewRoot);
        again.mToFind = LoopConverter::Entries(kPresets);
        again.mTime = 3000;
        StartScanConvert(again, true);
        EXPECT_EQ(again.GetNbFailedPresets(), 0);
        std::vector<std::string> expected;
        for (const ConversionEntry& entry : again.GetPresets())
        {
            expected.push_back(entry.mName);
            if (edited.count(entry.mName) != 0)
                expected.push_back(entry.mName + "_1");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesBelow(Bank()), expected);
        for (const auto& [name, bytes] : users)
            EXPECT_EQ(ReadAll(Bank() + name), bytes) << name << " is the user's";
    }
}

// Presets whose names cut to the same allowed characters get free names in turn within a run,
// whatever their contents: no file that the run saved is taken for another preset's conversion.
// Converted again, each keeps its own file.
TEST_F(Record, PresetsWhoseNamesCutAlikeGetFreeNamesInTurn)
{
    const std::string cut = "Twenty one characters";
    for (const bool equal : {true, false})
    {
        SCOPED_TRACE(equal ? "equal contents" : "other contents");
        StartAfresh();
        const std::vector<ConversionEntry> entries = {
            LoopConverter::Entry(cut + " A", 0.25f), LoopConverter::Entry(cut + " B", equal ? 0.25f : 0.5f),
            LoopConverter::Entry(cut + " C", equal ? 0.25f : 0.75f)};
        const std::vector<std::string> files = {cut, cut + "_1", cut + "_2"};
        LoopConverter first(mLegacyRoot, mNewRoot);
        first.mToFind = entries;
        StartScanConvert(first, false);
        for (const ConversionEntry& entry : first.GetPresets())
            EXPECT_EQ(entry.mState, kConvertedModified) << entry.mName;
        EXPECT_EQ(FilesBelow(Bank()), files);

        LoopConverter again(mLegacyRoot, mNewRoot);
        again.mToFind = entries;
        again.mTime = 2000;
        ConversionEngine engine({&again}, mNewRoot);
        OnWorker([&] { engine.Scan(); });
        EXPECT_EQ(again.GetNbSelectedPresets(), 0);
        again.SelectAll();
        OnWorker([&] { engine.Convert(); });
        EXPECT_EQ(FilesBelow(Bank()), files);
        const auto stored = StoredPresets();
        EXPECT_EQ(stored.at(cut).value, 0.25f);
        EXPECT_EQ(stored.at(cut + "_1").value, equal ? 0.25f : 0.5f);
        EXPECT_EQ(stored.at(cut + "_2").value, equal ? 0.25f : 0.75f);
    }
}

// A and B (other contents, names that cut alike) were saved as X and X_1; the user deleted X_1.
// Both entries look their own-name line X up, but X holds A's conversion alone: ticked, A's stays
// there (in either order of the list) and B gets a free name again.
TEST_F(Record, AFileIsReplacedOnlyByAConversionOfThePresetItHolds)
{
    const std::string cut = "Twenty one characters";
    const ConversionEntry a = LoopConverter::Entry(cut + " A", 0.25f);
    const ConversionEntry b = LoopConverter::Entry(cut + " B", 0.5f);
    for (const bool aFirst : {true, false})
        for (const float generation : {0.0f, 1.0f})
        {
            SCOPED_TRACE(std::string(aFirst ? "A" : "B") + " first in the list, the old presets " +
                         (generation == 0.0f ? "as they were" : "changed since"));
            StartAfresh();
            LoopConverter first(mLegacyRoot, mNewRoot);
            first.mToFind = {a, b};
            StartScanConvert(first, false);
            ASSERT_EQ(StoredPresets().at(cut + "_1").value, 0.5f);
            fs::remove(Bank() + cut + "_1");

            LoopConverter again(mLegacyRoot, mNewRoot);
            again.mToFind = aFirst ? std::vector<ConversionEntry>{a, b} : std::vector<ConversionEntry>{b, a};
            again.mGeneration = generation;
            again.mTime = 2000;
            StartScanConvert(again, true);
            const auto stored = StoredPresets();
            EXPECT_EQ(stored.at(cut).value, 0.25f) << "X holds A's conversion still";
            // B's conversion is saved, under a free name; so is A's where X holds another than this
            // run's (the old presets changed since): X may be either preset's as far as the
            // program can tell, and neither replaces it.
            const auto holds = [&](float value) {
                return std::count_if(stored.begin(), stored.end(), [&](const auto& file) {
                    return file.second.value == value && file.second.generation == generation;
                });
            };
            EXPECT_EQ(holds(0.5f), 1);
            EXPECT_EQ(holds(0.25f), 1);
            EXPECT_EQ(stored.size(), generation == 0.0f ? 2u : 3u);
        }
}

// The record's folder is one that other users write. What one of them puts at the record's or its
// lock's name (a link to a file only the other user may write, a link that leads nowhere, a fifo)
// is refused by name: nothing it leads to is written or made, and no preset is saved.
TEST_F(Record, WhatAnotherUserPutsAtTheRecordOrItsLockIsRefusedByNameAndNeverFollowed)
{
    // Open to every user (not sticky, where the system itself follows no link of another user's).
    fs::permissions(mResources, fs::perms(0777));
    Brivant::Testing::OpenToOtherUsers(mResources);
    const std::string victim = mTemp.WriteFile("root only/victim", "root's\n").string();
    fs::permissions(victim, fs::perms(0600));
    const std::string nowhere = (mTemp.Path() / "made by the link").string();
    const std::string record = GetConvertedCsvPath();
    const std::string lock = record + ".lock";
    const struct
    {
        const char* what;
        std::string at;
        std::string target; ///< what the link leads to; a fifo when empty
        std::string refusal;
    } cases[] = {
        {"a link at the record to the other user's file", record, victim, "Not a regular file (a symbolic link) "},
        {"a link at the lock to the other user's file", lock, victim, "Not a regular file (a symbolic link) "},
        {"a link at the lock that leads nowhere", lock, nowhere, "Not a regular file (a symbolic link) "},
        {"a fifo at the lock", lock, "", "Not a regular file (a fifo) "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(record);
        fs::remove(lock);
        const auto planted = Brivant::Testing::RunUnprivileged([&] {
            const int made =
                c.target.empty() ? ::mkfifo(c.at.c_str(), 0666) : ::symlink(c.target.c_str(), c.at.c_str());
            return std::string(made == 0 ? "planted" : "not planted");
        });
        if (!planted)
            GTEST_SKIP() << "cannot run a process as another user";
        ASSERT_EQ(*planted, "planted");
        LoopConverter converter(mLegacyRoot, mNewRoot);
        converter.mToFind = LoopConverter::Entries(3);
        Brivant::Testing::RunGuarded(c.what, [&] { StartScanConvert(converter, false); });
        EXPECT_TRUE(mRecordWriteFailed);
        EXPECT_EQ(mRecordWriteError, c.refusal + c.at);
        EXPECT_EQ(converter.GetNbFailedPresets(), 3);
        EXPECT_EQ(FilesBelow(ProductFolder()), std::vector<std::string>{});
        EXPECT_EQ(ReadAll(victim), "root's\n");
        EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
    }
}

// Two users of one installation, each with umask 077: the record and its lock get modes that let
// the other read and lock them, so each keeps every line and the next scan of either offers
// nothing again. A user who still cannot read the record (one made narrow before) is told so,
// with the file's name.
TEST_F(Record, TwoUsersOfUmask077KeepOneRecordAndOneWhoCannotReadItIsToldWhy)
{
    fs::permissions(mResources, fs::perms(0777));
    Brivant::Testing::OpenToOtherUsers(mResources);
    const std::string theirs = (mTemp.Path() / "theirs").string();
    fs::create_directories(theirs + "/First V3");
    fs::permissions(mTemp.Path(), fs::perms(0755));
    const auto convertAsNobody = [&](bool all) {
        return Brivant::Testing::RunUnprivileged([&] {
            ::umask(077);
            LoopConverter converter(mLegacyRoot, theirs);
            converter.mToFind = LoopConverter::Entries(4);
            StartScanConvert(converter, all, theirs);
            return "selected " + std::to_string(converter.GetNbSelectedPresets()) + " converted " +
                   std::to_string(converter.GetNbConvertedPresets()) + " failed " +
                   std::to_string(converter.GetNbFailedPresets()) + " " + mRecordWriteError;
        });
    };
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs another user";
    fs::create_directories(theirs + "/First V3");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((theirs + "/First V3").c_str(), 65534, 65534), 0);

    const mode_t umask = ::umask(077);
    LoopConverter mine(mLegacyRoot, mNewRoot);
    mine.mToFind = LoopConverter::Entries(5);
    StartScanConvert(mine, false);
    ::umask(umask);
    ASSERT_EQ(mine.GetNbConvertedPresets(), 5);
    for (const std::string& file : {GetConvertedCsvPath(), GetConvertedCsvPath() + ".lock"})
    {
        struct stat named{};
        ASSERT_EQ(::stat(file.c_str(), &named), 0) << file;
        EXPECT_EQ(named.st_mode & 07777, 0644u) << file;
    }

    const auto converted = convertAsNobody(false);
    ASSERT_TRUE(converted) << "cannot run a process as another user";
    EXPECT_EQ(*converted, "selected 4 converted 4 failed 0 ");
    EXPECT_EQ(RecordLines().size(), 9u);
    // Each one's next scan offers nothing again.
    EXPECT_EQ(convertAsNobody(false), std::optional<std::string>("selected 0 converted 0 failed 0 "));
    LoopConverter mineAgain(mLegacyRoot, mNewRoot);
    mineAgain.mToFind = LoopConverter::Entries(5);
    ConversionEngine engine({&mineAgain}, mNewRoot);
    OnWorker([&] { engine.Scan(); });
    EXPECT_EQ(mineAgain.GetNbSelectedPresets(), 0);

    // A record that a program of this user's made narrow before, and that the other cannot read.
    ASSERT_EQ(::chown(GetConvertedCsvPath().c_str(), 0, 0), 0);
    fs::permissions(GetConvertedCsvPath(), fs::perms(0600));
    EXPECT_EQ(convertAsNobody(true),
              std::optional<std::string>("selected 4 converted 0 failed 4 Permission denied (" +
                                         GetConvertedCsvPath() + ")"));
    EXPECT_EQ(RecordLines().size(), 9u);
}

// A program stopped while it holds the record's lock (or one far too slow) ends the other's
// conversion once the record's wait for it runs out, a single time in the run, with the reason that
// another program holds the record; nothing is lost, and the next run goes on.
TEST_F(Record, AStoppedHolderOfTheRecordsLockEndsTheConversionOnceItsWaitRunsOut)
{
    constexpr std::chrono::milliseconds kWait{300};
    SetRecordLockWait(kWait);
    const struct Restore
    {
        ~Restore() { SetRecordLockWait(std::chrono::seconds(30)); }
    } restore;
    const std::string lock = GetConvertedCsvPath() + ".lock";
    LoopConverter converter(mLegacyRoot, mNewRoot);
    converter.mToFind = LoopConverter::Entries(600);
    ConversionEngine engine({&converter}, mNewRoot);
    OnWorker([&] { engine.Scan(); });
    ASSERT_EQ(converter.GetNbSelectedPresets(), 600);

    const pid_t holder = ::fork();
    if (holder == 0)
    {
        const int file = ::open(lock.c_str(), O_RDONLY | O_CREAT, 0644);
        if (file < 0 || ::flock(file, LOCK_EX) != 0)
            ::_exit(1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    ASSERT_GT(holder, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the holder took the lock and stopped";

    mLog.Clear();
    const auto started = std::chrono::steady_clock::now();
    OnWorker([&] { engine.Convert(); });
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, kWait + Brivant::Testing::kLoadedMachineMargin) << Brivant::Testing::InMilliseconds(took);
    EXPECT_EQ(mLog.Count("ms: the record is not waited for again"), 1) << "waited for once in the run";
    EXPECT_TRUE(engine.RecordWriteFailed());
    EXPECT_EQ(engine.GetRecordWriteError(), "Another program holds the conversion record (its lock " + lock + ")");
    EXPECT_EQ(engine.GetNbFailedPresets(), 600);
    EXPECT_EQ(FilesBelow(ProductFolder()), std::vector<std::string>{});

    ::kill(holder, SIGKILL);
    ::kill(holder, SIGCONT);
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    engine.ResetConversionStates();
    OnWorker([&] { engine.Convert(); });
    EXPECT_FALSE(engine.RecordWriteFailed());
    EXPECT_EQ(engine.GetNbConvertedPresets(), 600);
    EXPECT_EQ(RecordLines().size(), 600u);
}
