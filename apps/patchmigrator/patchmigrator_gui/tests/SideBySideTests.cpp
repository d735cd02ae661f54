#include <gtest/gtest.h>

#include <sys/stat.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "presetfiles/PresetFiles.h"
#include "patchmigrator_sample/SampleLegacyTree.h"
#include "barrier/Barrier.h"
#include "testmain/ChildProcess.h"
#include "testmain/TempFolder.h"

// Two users of one installation: two programs, each over its own data folder (its legacy products
// and its presets), keep the installation's one conversion record, converting at once or in turn.
namespace
{
namespace fs = boost::filesystem;
using Brivant::Testing::ChildProcess;
using namespace std::chrono_literals;

constexpr int kPresetsPerProduct = 20;
/** Far beyond what a conversion of this size takes, even under a sanitizer on a loaded machine. */
constexpr auto kLimit = 120s;

std::string ReadFile(const fs::path& path)
{
    fs::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/** The lines of the program's own report among its log lines. */
std::vector<std::string> Report(const std::vector<std::string>& lines)
{
    std::vector<std::string> report;
    for (const std::string& line : lines)
        if (line.rfind("selected ", 0) == 0 || line.rfind("converted ", 0) == 0)
            report.push_back(line);
    return report;
}

/** One user: a data folder with a sample legacy tree, and its program. */
struct User
{
    fs::path data;
    fs::path barrier;
    fs::path output;
    std::unique_ptr<ChildProcess> program;

    fs::path Presets() const { return data / "Brivant" / "Presets"; }
};

/** The saved presets below root: each file's path to the timestamp it stores. */
std::map<std::string, std::uint64_t> SavedPresets(const fs::path& root)
{
    std::map<std::string, std::uint64_t> saved;
    for (fs::recursive_directory_iterator entry(root), end; entry != end; ++entry)
    {
        if (!fs::is_regular_file(entry->status()))
            continue;
        Brivant::JuceBrivantLib::PresetDataId id;
        EXPECT_TRUE(Brivant::JuceBrivantLib::ReadPresetDataId(entry->path().string(), id)) << entry->path();
        saved[entry->path().string()] = id.timestamp;
    }
    return saved;
}

class SideBySide : public ::testing::Test
{
protected:
    SideBySide() { fs::create_directories(mResources); }

    /** A user of data folder name, with its legacy presets; its program not started. */
    User MakeUser(const std::string& name)
    {
        User user{mFolder.Path() / name / "share", mFolder.Path() / (name + ".barrier"),
                  mFolder.Path() / (name + ".output"), nullptr};
        fs::create_directories(user.data);
        const auto counts = Brivant::PatchMigrator::WriteSampleLegacyTree(user.data.string(), kPresetsPerProduct, false);
        mPresets = counts.presets;
        EXPECT_EQ(::mkfifo(user.barrier.c_str(), 0600), 0);
        return user;
    }

    /** Starts the program of user with steps over the installation's resources folder. */
    void Start(User& user, const std::vector<std::string>& steps) const
    {
        std::vector<std::string> command = {"/usr/bin/timeout", "120", CONVERSION_CHILD_PATH, mResources.string()};
        command.insert(command.end(), steps.begin(), steps.end());
        user.program = std::make_unique<ChildProcess>(
            command, Brivant::Testing::ChildEnvironment{{{"XDG_DATA_HOME", user.data.string()}}},
            user.output.string());
        ASSERT_TRUE(user.program->IsStarted());
    }

    /** The barrier of user opened once its program waits there; -1 when it ended before. */
    static int OpenBarrier(User& user)
    {
        return Brivant::Testing::OpenBarrierOnceReached(user.barrier.string(), kLimit,
                                                        [&] { return !user.program->IsRunning(); });
    }

    static void Release(int barrier) { EXPECT_TRUE(Brivant::Testing::LetGo(barrier)); }

    /** Waits for the end of the program of user; its output lines. */
    static std::vector<std::string> Finish(User& user)
    {
        EXPECT_TRUE(user.program->Wait(kLimit));
        EXPECT_EQ(user.program->ExitCode(), 0) << ReadFile(user.output);
        return Brivant::Testing::ReadLines(user.output.string());
    }

    /** Runs a fresh program of user with steps to its end; its output lines. */
    std::vector<std::string> RunAgain(User& user, const std::vector<std::string>& steps) const
    {
        Start(user, steps);
        return Finish(user);
    }

    fs::path RecordFile() const { return mResources / "converted.csv"; }

    Brivant::Testing::TempFolder mFolder;
    fs::path mResources = mFolder.Path() / "installation" / "resources";
    int mPresets = 0;
};
} // namespace

TEST_F(SideBySide, EveryUserKeepsTheRecordLinesOfItsConversionsWhateverTheOrder)
{
    struct Case
    {
        const char* name;
        bool atOnce; ///< both convert at once; else the first converts, then the second, both having scanned
    };
    const Case cases[] = {{"converting at once", true}, {"taking turns", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(mFolder.Path() / "installation");
        fs::create_directories(mResources);
        fs::remove_all(mFolder.Path() / "first");
        fs::remove_all(mFolder.Path() / "second");
        fs::remove(mFolder.Path() / "first.barrier");
        fs::remove(mFolder.Path() / "second.barrier");
        User users[] = {MakeUser("first"), MakeUser("second")};
        ASSERT_GT(mPresets, 0);

        // Both scan; then each converts when released.
        for (User& user : users)
            Start(user, {"scan", "wait", user.barrier.string(), "convert"});
        int barriers[2] = {OpenBarrier(users[0]), OpenBarrier(users[1])};
        ASSERT_GE(barriers[0], 0) << ReadFile(users[0].output);
        ASSERT_GE(barriers[1], 0) << ReadFile(users[1].output);
        std::vector<std::string> outputs[2];
        if (c.atOnce)
        {
            Release(barriers[0]);
            Release(barriers[1]);
            outputs[0] = Finish(users[0]);
            outputs[1] = Finish(users[1]);
        }
        else
        {
            Release(barriers[0]);
            outputs[0] = Finish(users[0]);
            Release(barriers[1]);
            outputs[1] = Finish(users[1]);
        }

        const std::vector<std::string> recordLines = Brivant::Testing::ReadLines(RecordFile().string());
        const std::set<std::string> recorded(recordLines.begin(), recordLines.end());
        for (int u = 0; u < 2; ++u)
        {
            User& user = users[u];
            SCOPED_TRACE(user.data.string());
            const std::string text = ReadFile(user.output);
            EXPECT_EQ(Report(outputs[u]), (std::vector<std::string>{"selected " + std::to_string(mPresets),
                                                                      "converted " + std::to_string(mPresets) +
                                                                          " failed 0"}))
                << text;
            // No write of the record failed, its rename among them.
            EXPECT_EQ(text.find("Failed to write CSV"), std::string::npos) << text;
            EXPECT_EQ(text.find("record not written"), std::string::npos) << text;

            // The record lists every preset the user's program saved, with the stamp the file holds.
            const auto saved = SavedPresets(user.Presets());
            EXPECT_EQ(saved.size(), static_cast<std::size_t>(mPresets));
            std::vector<std::string> unrecorded;
            for (const auto& [path, timestamp] : saved)
                if (recorded.count(path + ";" + std::to_string(timestamp)) == 0)
                    unrecorded.push_back(path);
            EXPECT_EQ(unrecorded.size(), 0u) << "the first: " << (unrecorded.empty() ? "" : unrecorded.front());

            // A program started again offers nothing, so converting saves nothing a second time.
            const auto again = RunAgain(user, {"scan", "convert"});
            EXPECT_EQ(Report(again), (std::vector<std::string>{"selected 0", "converted 0 failed 0"}))
                << ReadFile(user.output);
            EXPECT_EQ(SavedPresets(user.Presets()), saved);
        }
        // Nothing but the lines of the two users' presets.
        EXPECT_EQ(recorded.size(), 2u * mPresets);
    }
}
