#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "ConversionTestSupport.h"
#include "presetfiles_testsupport/FileSystemWithoutLinks.h"
#include "conversion/ConversionEngine.h"
#include "foundation/FileReading.h"
#include "testmain/ChildProcess.h"
#include "testmain/FileSizeLimit.h"
#include "testmain/HostileFiles.h"

using namespace Brivant;
using namespace ConversionTesting;

namespace
{
class Engine : public ConversionFixture
{
protected:
    Engine()
    {
        fs::create_directories(mNewRoot + "/First V3");
        fs::create_directories(mNewRoot + "/Second V3");
        mFirst.mToFind = {TestConverter::Entry("Lead", "Bank A"), TestConverter::Entry("Pad", "Bank A")};
        mSecond.mToFind = {TestConverter::Entry("Bass", "Bank B")};
    }

    // Runs a body of engine on a thread of its own, as the program's main component does.
    template <typename Body>
    static void RunOnWorker(Body body)
    {
        std::thread worker(body);
        worker.join();
    }

    TestConverter mFirst{mLegacyRoot, mNewRoot, "First", 2, "First V3"};
    TestConverter mSecond{mLegacyRoot, mNewRoot, "Second", 3, "Second V3"};
};

/**
    A converter over the common conversion loop that, as each preset's conversion begins, compares
    the preset files below its product folder with the record file on disk.
*/
class RecordProbe : public TestConverter
{
public:
    using TestConverter::TestConverter;

    void Convert() override { ConvertEntries(); }

    bool mProbing = true;           ///< compares the files with the record file at each preset
    std::set<std::string> mForeign; ///< preset files of another origin, which are not converted
    std::string mRenamedAtSave;     ///< the entry whose save takes a name its scan did not give
    std::set<std::string> mUnlisted; ///< preset files that the record file did not list at a later preset
    int mRecordChanges = 0;          ///< presets before which the record file had changed
    std::uint64_t mTime = 0;         ///< the run's time, the saved presets' timestamp

protected:
    bool SourceExists(const std::string&) const override { return true; }

    Brivant::ConversionState ConvertEntry(Brivant::ConversionEntry& entry, const ConversionRun& run) override
    {
        if (mProbing)
            Probe(run.productFolder);
        mTime = run.time;
        mWorkingPreset = JuceBrivantLib::PresetData();
        // Each entry's own preset: two of one name are two presets.
        TrySetParameterValue("Volume", static_cast<float>(&entry - GetPresets().data()) / 100000.0f);
        StampIdentity(entry, run);
        if (entry.mName == mRenamedAtSave)
            mWorkingPreset.id.name += " renamed";
        return SavePreset(run.productFolder, entry.mOverwrite);
    }

private:
    void Probe(const std::string& productFolder)
    {
        fs::ifstream file(GetConvertedCsvPath(), std::ios::binary);
        const std::string record(std::istreambuf_iterator<char>(file), {});
        mRecordChanges += record != mLastRecord ? 1 : 0;
        mLastRecord = record;
        std::set<std::string> listed;
        std::istringstream lines(record);
        for (std::string line; std::getline(lines, line);)
            listed.insert(line.substr(0, line.find(';')));
        for (fs::recursive_directory_iterator found(productFolder), end; found != end; ++found)
        {
            const std::string path = found->path().string();
            if (fs::is_regular_file(found->status()) && mForeign.count(path) == 0 && listed.count(path) == 0)
                mUnlisted.insert(path);
        }
    }

    std::string mLastRecord;
};
} // namespace

TEST_F(Engine, StopLetsTheCurrentConverterFinishAndVisitsNoOther)
{
    ConversionEngine engine({&mFirst, &mSecond});
    EXPECT_FALSE(engine.IsDone());
    mFirst.mOnScan = [&] { engine.RequestStop(); };
    RunOnWorker([&] { engine.Scan(); });
    EXPECT_TRUE(engine.IsDone());
    EXPECT_EQ(mFirst.GetPresets().size(), 2u);
    EXPECT_EQ(mSecond.mScans, 0);
    EXPECT_TRUE(mSecond.GetPresets().empty());

    RunOnWorker([&] { engine.Scan(); });
    RunOnWorker([&] { engine.Convert(); });
    EXPECT_TRUE(engine.IsDone());
    EXPECT_EQ(mFirst.mScans, 1);
    EXPECT_EQ(mFirst.mConversions, 0);
}

TEST_F(Engine, AFailingConverterDoesNotEndTheRun)
{
    ConversionEngine engine({&mFirst, &mSecond});
    mFirst.mOnScan = [] { throw std::runtime_error("cannot walk"); };
    RunOnWorker([&] { engine.Scan(); });
    EXPECT_TRUE(engine.IsDone());
    EXPECT_TRUE(mLog.Has("Failed to scan First with error : cannot walk"));
    EXPECT_EQ(mSecond.GetPresets().size(), 1u);
    EXPECT_EQ(engine.GetNbSelectedPresets(), 1);

    mFirst.mOnScan = nullptr;
    RunOnWorker([&] { engine.Scan(); });
    mFirst.mOnConvert = [] { throw std::logic_error("broken preset"); };
    RunOnWorker([&] { engine.Convert(); });
    EXPECT_TRUE(engine.IsDone());
    EXPECT_TRUE(mLog.Has("Failed to convert First with error : broken preset"));
    EXPECT_EQ(mSecond.GetPresets()[0].mState, kConverted);
    EXPECT_EQ(ReadAll(mResources + "/converted.csv"), mNewRoot + "/Second V3/User/Bank B/Bass;1000\n");
}

TEST_F(Engine, RecordListsConvertedPresetsForTheNextEngine)
{
    {
        ConversionEngine engine({&mFirst, &mSecond});
        RunOnWorker([&] { engine.Scan(); });
        EXPECT_EQ(engine.GetNbSelectedPresets(), 3);
        engine.ResetConversionStates();
        RunOnWorker([&] { engine.Convert(); });
        EXPECT_EQ(engine.GetNbConvertedPresets(), 3);
        EXPECT_EQ(engine.GetNbModifiedPresets(), 0);
        EXPECT_EQ(engine.GetNbFailedPresets(), 0);
    }
    const std::string lead = mNewRoot + "/First V3/User/Bank A/Lead";
    const std::string pad = mNewRoot + "/First V3/User/Bank A/Pad";
    const std::string bass = mNewRoot + "/Second V3/User/Bank B/Bass";
    EXPECT_EQ(ReadAll(mResources + "/converted.csv"), lead + ";1000\n" + pad + ";1000\n" + bass + ";1000\n");

    // The user saved Pad again after its conversion.
    JuceBrivantLib::PresetData saved;
    ASSERT_TRUE(JuceBrivantLib::LoadPresetFile(pad, saved, false));
    saved.id.timestamp = 1001;
    ASSERT_TRUE(JuceBrivantLib::SavePresetData(saved, mNewRoot + "/First V3"));

    GetConversionRecord().clear();
    TestConverter first{mLegacyRoot, mNewRoot, "First", 2, "First V3"};
    TestConverter second{mLegacyRoot, mNewRoot, "Second", 3, "Second V3"};
    first.mToFind = mFirst.mToFind;
    second.mToFind = mSecond.mToFind;
    ConversionEngine next({&first, &second});
    RunOnWorker([&] { next.Scan(); });
    EXPECT_EQ(next.GetNbSelectedPresets(), 0);
    EXPECT_TRUE(first.GetPresets()[0].mOverwrite);
    EXPECT_FALSE(first.GetPresets()[1].mOverwrite);
    EXPECT_TRUE(second.GetPresets()[0].mOverwrite);
}

TEST_F(Engine, UnselectedProductsAreSkippedAndTheRecordIsStillWritten)
{
    ConversionEngine engine({&mFirst, &mSecond});
    RunOnWorker([&] { engine.Scan(); });
    mFirst.GetProductEntry().mSelected = false;
    mSecond.GetProductEntry().mSelected = false;
    RunOnWorker([&] { engine.Convert(); });
    EXPECT_TRUE(engine.IsDone());
    EXPECT_EQ(mFirst.mConversions + mSecond.mConversions, 0);
    EXPECT_EQ(ReadAll(mResources + "/converted.csv"), "");
    EXPECT_EQ(engine.GetNbConvertedPresets(), 0);
}

TEST_F(Engine, RecordWriteFailureIsLoggedAndDoneIsSet)
{
    fs::create_directories(mResources + "/converted.csv/inside");
    ConversionEngine engine({&mFirst, &mSecond});
    RunOnWorker([&] { engine.Scan(); });
    RunOnWorker([&] { engine.Convert(); });
    EXPECT_TRUE(engine.IsDone());
    // Once while the run goes on (not for every preset), once at its end.
    const auto messages = mLog.Messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& message) {
                                return message.rfind("Failed to write CSV with error : ", 0) == 0;
                            }),
              2);
    // No preset is saved that the record file does not list.
    EXPECT_EQ(engine.GetNbConvertedPresets(), 0);
    EXPECT_EQ(engine.GetNbFailedPresets(), 3);
    EXPECT_EQ(FilesBelow(mNewRoot), (std::vector<std::string>{}));
    EXPECT_TRUE(engine.RecordWriteFailed());
    EXPECT_EQ(engine.GetRecordWriteError(), "Is a directory");

    // Once the record can be written again, the next conversion says so.
    fs::remove_all(mResources + "/converted.csv");
    RunOnWorker([&] { engine.Convert(); });
    EXPECT_FALSE(engine.RecordWriteFailed());
    EXPECT_TRUE(fs::is_regular_file(mResources + "/converted.csv"));
}

TEST_F(Engine, CountersSumTheConverters)
{
    ConversionEngine engine({&mFirst, &mSecond});
    EXPECT_EQ(engine.GetNbSelectedPresets(), 0);
    EXPECT_EQ(engine.GetNbConvertedPresets(), 0);
    EXPECT_EQ(engine.GetNbModifiedPresets(), 0);
    EXPECT_EQ(engine.GetNbFailedPresets(), 0);
    RunOnWorker([&] { engine.Scan(); });
    mFirst.GetPresets()[0].mState = kFailed;
    mFirst.GetPresets()[1].mState = kConvertedModified;
    mSecond.GetPresets()[0].mState = kFailed;
    EXPECT_EQ(engine.GetNbSelectedPresets(), mFirst.GetNbSelectedPresets() + mSecond.GetNbSelectedPresets());
    EXPECT_EQ(engine.GetNbFailedPresets(), 2);
    EXPECT_EQ(engine.GetNbModifiedPresets(), 1);
    engine.ResetConversionStates();
    EXPECT_EQ(engine.GetNbFailedPresets(), 0);
}

TEST_F(Engine, ReportNamesEveryEntryState)
{
    TestConverter empty{mLegacyRoot, mNewRoot, "Empty", 4, "Empty V3"};
    ConversionEngine engine({&mFirst, &empty, &mSecond});
    RunOnWorker([&] { engine.Scan(); });
    mFirst.GetPresets()[0].mState = kConverted;
    mFirst.GetPresets()[1].mState = kFailed;
    mSecond.GetPresets()[0].mState = kConvertedModified;
    mFirst.GetPresets()[0].mType = "Keys";
    std::ostringstream report;
    engine.PrintReport(report);
    const std::string rule = "------------------------------------------\n";
    EXPECT_EQ(report.str(), rule + "- Bank A :: Keys :: Lead :: Success\n- Bank A ::  :: Pad :: Failure\n" + rule + rule +
                                rule + rule + "- Bank B ::  :: Bass :: Success (modified)\n" + rule);

    mSecond.GetPresets()[0].mState = kNotConverted;
    std::ostringstream second;
    ConversionEngine({&mSecond}).PrintReport(second);
    EXPECT_EQ(second.str(), rule + "- Bank B ::  :: Bass :: Not converted\n" + rule);
}

TEST_F(Engine, ReportInTheLogShowsControlCharactersOfLegacyNamesEscaped)
{
    ConversionEngine engine({&mSecond});
    RunOnWorker([&] { engine.Scan(); });
    mSecond.GetPresets()[0].mName = "Bass\x1b]0;owned\a\x1b[2J";
    mSecond.GetPresets()[0].mState = kConverted;
    std::ostringstream log;
    std::streambuf* previous = std::cout.rdbuf(log.rdbuf());
    engine.PrintReport(); // the program's standard output is its log file
    std::cout.rdbuf(previous);
    const std::string rule = "------------------------------------------\n";
    EXPECT_EQ(log.str(), rule + "- Bank B ::  :: Bass\\x1b]0;owned\\x07\\x1b[2J :: Success\n" + rule);
}

#if defined(__x86_64__)
TEST_F(Engine, ConversionRunsWithDenormalsFlushedAndRestoresTheEnvironment)
{
    ConversionEngine engine({&mFirst});
    bool flushed = false;
    mFirst.mOnConvert = [&] {
        volatile float tiny = 1e-39f; // a denormal
        volatile float product = tiny * 1.0f;
        flushed = product == 0.0f;
    };
    unsigned int before = 0;
    unsigned int after = 0;
    RunOnWorker([&] {
        before = _mm_getcsr();
        engine.Convert();
        after = _mm_getcsr();
    });
    EXPECT_TRUE(flushed);
    EXPECT_EQ(before, after);
    EXPECT_EQ(before & 0x8040u, 0u);
}
#endif

TEST_F(Engine, TheRecordFileListsEverySavedPresetWhileTheRunGoesOn)
{
    RecordProbe probe{mLegacyRoot, mNewRoot, "Probe", 2, "First V3"};
    const std::string folder = mNewRoot + "/First V3/User/";
    char name[32];
    for (int n = 0; n < 400; ++n)
    {
        // Now and then a name that an earlier preset of the bank has: it is saved under a free name.
        std::snprintf(name, sizeof name, "Preset %03d", n % 100 == 50 ? n - 2 : n);
        probe.mToFind.push_back(TestConverter::Entry(name, n % 2 == 1 ? "A" : "B"));
    }
    // A preset of another origin holds the name of one: that one is saved as Preset 101_1.
    JuceBrivantLib::PresetData foreign;
    foreign.id.name = "Preset 101";
    foreign.id.bank = "A";
    ASSERT_TRUE(JuceBrivantLib::SavePresetData(foreign, mNewRoot + "/First V3"));
    probe.mForeign.insert(folder + "A/Preset 101");
    // One may replace its earlier conversion, but a folder lies there: that is no file of its
    // record line's stamp, so it is saved under a free name, as Preset 300_1.
    fs::create_directories(folder + "B/Preset 300/inside");
    probe.mToFind[300].mOverwrite = true;
    SetRecordLine(folder + "B/Preset 300", 500);
    probe.mRenamedAtSave = "Preset 390";

    ConversionEngine engine({&probe});
    RunOnWorker([&] { engine.Scan(); });
    RunOnWorker([&] { engine.Convert(); });

    EXPECT_EQ(probe.GetPresets()[300].mState, kConverted);
    EXPECT_TRUE(fs::is_directory(folder + "B/Preset 300/inside"));
    EXPECT_EQ(engine.GetNbConvertedPresets(), 400);
    EXPECT_EQ(probe.mUnlisted, std::set<std::string>{});
    // The file is written for many presets at once, not for each.
    EXPECT_LT(probe.mRecordChanges, 10);

    // In the end it lists exactly the saved presets, and for those saved under a free name beside
    // the foreign preset and the folder, the path of their own name, where a scan looks.
    const std::string time = ";" + std::to_string(probe.mTime);
    std::set<std::string> expected{folder + "B/Preset 300" + time, folder + "A/Preset 101" + time};
    for (fs::recursive_directory_iterator found(mNewRoot + "/First V3"), end; found != end; ++found)
        if (fs::is_regular_file(found->status()) && probe.mForeign.count(found->path().string()) == 0)
            expected.insert(found->path().string() + time);
    EXPECT_EQ(expected.size(), 402u);
    EXPECT_EQ(expected.count(folder + "B/Preset 300_1" + time), 1u);
    EXPECT_EQ(expected.count(folder + "A/Preset 101_1" + time), 1u);
    EXPECT_EQ(expected.count(folder + "B/Preset 048_1" + time), 1u);
    EXPECT_EQ(expected.count(folder + "B/Preset 390 renamed" + time), 1u);
    std::istringstream record(ReadAll(mResources + "/converted.csv"));
    std::set<std::string> lines;
    for (std::string line; std::getline(record, line);)
        lines.insert(line);
    EXPECT_EQ(lines, expected);
}

namespace
{
/** The regular files below folder, with full paths. */
std::set<std::string> PresetFilesBelow(const std::string& folder)
{
    std::set<std::string> files;
    for (fs::recursive_directory_iterator found(folder), end; found != end; ++found)
        if (fs::is_regular_file(found->status()))
            files.insert(found->path().string());
    return files;
}

/** The paths that the record file lists. */
std::set<std::string> RecordedPaths(const std::string& record)
{
    std::set<std::string> paths;
    fs::ifstream lines(record);
    for (std::string line; std::getline(lines, line);)
        paths.insert(line.substr(0, line.find(';')));
    return paths;
}
} // namespace

TEST_F(Engine, ARecordThatCannotBeWrittenStopsTheSavesAndARestartSavesEachPresetOnce)
{
    constexpr int kPresets = 600;
    const std::string record = mResources + "/converted.csv";
    const std::string folder = mNewRoot + "/First V3";
    const struct
    {
        const char* what;
        rlim_t limit;        ///< on the size of the files written during the run
        bool blocked;        ///< a folder where the record's temporary file is made
        const char* reason;
    } cases[] = {
        {"a record that cannot be made", RLIM_INFINITY, true, "Is a directory"},
        // The record of the first few hundred presets fits, not that of the next ones.
        {"a record that grows past a file-size limit", 30000, false, "File too large"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::remove(record);
        GetConversionRecord().clear();
        mFirst.mToFind.clear();
        char name[32];
        for (int n = 0; n < kPresets; ++n)
        {
            std::snprintf(name, sizeof name, "Preset %03d", n);
            mFirst.mToFind.push_back(TestConverter::Entry(name, "Bank A"));
        }
        if (c.blocked)
            fs::create_directories(mResources + "/" + ConvertedCsvTemporaryName(::getpid()) + "/inside");
        {
            ConversionEngine engine({&mFirst});
            RunOnWorker([&] { engine.Scan(); });
            {
                const Testing::FileSizeLimit limit(c.limit);
                RunOnWorker([&] { engine.Convert(); });
            }
            // Every preset saved is in the record file, none after the record failed; the others failed.
            const std::set<std::string> saved = PresetFilesBelow(folder);
            const std::set<std::string> recorded = fs::exists(record) ? RecordedPaths(record) : std::set<std::string>{};
            EXPECT_EQ(saved, recorded);
            EXPECT_LT(saved.size(), static_cast<std::size_t>(kPresets));
            EXPECT_EQ(engine.GetNbConvertedPresets(), static_cast<int>(saved.size()));
            EXPECT_EQ(engine.GetNbFailedPresets(), kPresets - static_cast<int>(saved.size()));
            EXPECT_TRUE(engine.RecordWriteFailed());
            EXPECT_EQ(engine.GetRecordWriteError(), c.reason);
        }

        // Started again with a record that can be written: what is left is saved, each preset once.
        fs::remove_all(mResources + "/" + ConvertedCsvTemporaryName(::getpid()));
        GetConversionRecord().clear();
        ConversionEngine restarted({&mFirst});
        RunOnWorker([&] { restarted.Scan(); });
        RunOnWorker([&] { restarted.Convert(); });
        EXPECT_FALSE(restarted.RecordWriteFailed());
        EXPECT_EQ(restarted.GetNbFailedPresets(), 0);
        const std::set<std::string> saved = PresetFilesBelow(folder);
        EXPECT_EQ(saved.size(), static_cast<std::size_t>(kPresets));
        EXPECT_EQ(saved.count(folder + "/User/Bank A/Preset 000_1"), 0u);
        EXPECT_EQ(RecordedPaths(record), saved);
    }
}

TEST_F(Engine, APresetSavedUnderAFreeNameIsNotOfferedAgain)
{
    // The user's own preset holds the name, with a stored name that is not its file's.
    JuceBrivantLib::PresetData own;
    own.id.name = "My Lead";
    own.id.bank = "Bank A";
    own.id.timestamp = 500;
    const std::string ownPath = mNewRoot + "/First V3/User/Bank A/Lead";
    ASSERT_TRUE(JuceBrivantLib::WritePresetFile(ownPath, own));
    const std::string ownBytes = ReadAll(ownPath);
    const std::string freeName = mNewRoot + "/First V3/User/Bank A/Lead_1";
    const auto lead = [this] { return mFirst.GetPresets().at(0); };

    ConversionEngine engine({&mFirst});
    RunOnWorker([&] { engine.Scan(); });
    ASSERT_TRUE(lead().mSelected);

    // A save under the free name that fails (the presets are larger than the files the process may
    // write) leaves neither of its record lines: none says the user's preset is its conversion.
    {
        const auto values = mFirst.mValues;
        for (int n = 0; n < 400; ++n)
            mFirst.mValues["A parameter of a long name, number " + std::to_string(n)] = 0.5f;
        {
            const Testing::FileSizeLimit limit(8192);
            RunOnWorker([&] { engine.Convert(); });
        }
        mFirst.mValues = values;
    }
    EXPECT_EQ(lead().mState, kFailed);
    EXPECT_FALSE(engine.RecordWriteFailed());
    EXPECT_EQ(FilesBelow(mNewRoot), (std::vector<std::string>{"First V3/User/Bank A/Lead"}));
    EXPECT_EQ(GetConversionRecord(), ConversionRecord{});
    EXPECT_EQ(ReadAll(mResources + "/converted.csv"), "");
    RunOnWorker([&] { engine.Scan(); });
    ASSERT_TRUE(lead().mSelected);
    EXPECT_FALSE(lead().mOverwrite);

    RunOnWorker([&] { engine.Convert(); });
    ASSERT_TRUE(fs::exists(freeName));
    EXPECT_EQ(ReadAll(ownPath), ownBytes);
    const auto converted = FilesBelow(mNewRoot);

    // The next scan knows it as converted, in this program and after a restart; no conversion adds a copy.
    for (const bool restart : {false, true})
    {
        SCOPED_TRACE(restart ? "after a restart" : "in the same program");
        std::unique_ptr<ConversionEngine> restarted;
        if (restart)
        {
            GetConversionRecord().clear();
            restarted = std::make_unique<ConversionEngine>(std::vector<IConverter*>{&mFirst});
        }
        ConversionEngine& current = restart ? *restarted : engine;
        RunOnWorker([&] { current.Scan(); });
        EXPECT_FALSE(lead().mSelected);
        EXPECT_FALSE(lead().mOverwrite) << "its conversion would replace the user's preset";
        EXPECT_EQ(current.GetNbSelectedPresets(), 0);
        RunOnWorker([&] { current.Convert(); });
        EXPECT_EQ(FilesBelow(mNewRoot), converted);
        EXPECT_EQ(ReadAll(ownPath), ownBytes);
    }

    // Chosen again, it is converted without a copy: its free-named file holds this conversion
    // already. Once its conversion is gone, it is offered again.
    mFirst.GetPresets()[0].mSelected = true;
    RunOnWorker([&] { engine.Convert(); });
    EXPECT_EQ(lead().mState, kConverted);
    EXPECT_EQ(FilesBelow(mNewRoot), converted);
    EXPECT_EQ(ReadAll(ownPath), ownBytes);
    fs::remove(freeName);
    RunOnWorker([&] { engine.Scan(); });
    EXPECT_TRUE(lead().mSelected);
    EXPECT_FALSE(lead().mOverwrite);
    EXPECT_EQ(ReadAll(ownPath), ownBytes);
}

TEST_F(Engine, EveryPresetIsSavedWhereTheFileSystemCanNeitherRenameWithoutReplacingNorLink)
{
    RecordProbe probe{mLegacyRoot, mNewRoot, "Probe", 2, "First V3"};
    const std::string folder = mNewRoot + "/First V3/User/";
    char name[32];
    for (int n = 0; n < 200; ++n)
    {
        // Every tenth has the name of the one before: it takes a free name.
        std::snprintf(name, sizeof name, "Preset %03d", n % 10 == 9 ? n - 1 : n);
        probe.mToFind.push_back(TestConverter::Entry(name, "A"));
    }
    // A preset of another origin holds one of the names.
    JuceBrivantLib::PresetData foreign;
    foreign.id.name = "Preset 100";
    foreign.id.bank = "A";
    ASSERT_TRUE(JuceBrivantLib::SavePresetData(foreign, mNewRoot + "/First V3"));
    const std::string foreignBytes = ReadAll(folder + "A/Preset 100");
    probe.mForeign.insert(folder + "A/Preset 100");

    const Testing::FileSystemWithoutLinks layer;
    ConversionEngine engine({&probe});
    RunOnWorker([&] { engine.Scan(); });
    RunOnWorker([&] { engine.Convert(); });

    EXPECT_EQ(engine.GetNbConvertedPresets(), 200);
    EXPECT_EQ(engine.GetNbFailedPresets(), 0);
    EXPECT_EQ(Testing::FileSystemWithoutLinks::Links(), 200);
    EXPECT_EQ(probe.mUnlisted, std::set<std::string>{});
    EXPECT_EQ(FilesBelow(folder).size(), 201u);
    EXPECT_TRUE(fs::exists(folder + "A/Preset 100_1"));
    EXPECT_TRUE(fs::exists(folder + "A/Preset 198_1"));
    EXPECT_EQ(ReadAll(folder + "A/Preset 100"), foreignBytes);
    EXPECT_FALSE(mLog.HasPrefix("Failed to write data to "));
}

TEST_F(Engine, ManyPresetsOfOneNameConvertAboutAsFastAsPresetsOfDistinctNames)
{
    // Of one name they take Lead, Lead_1 ... Lead_1999.
    constexpr int kPresets = 2000;
    const auto convert = [&](bool oneName) {
        fs::remove_all(mNewRoot + "/First V3");
        fs::create_directories(mNewRoot + "/First V3");
        fs::remove(mResources + "/converted.csv");
        GetConversionRecord().clear();
        RecordProbe converter{mLegacyRoot, mNewRoot, "Probe", 2, "First V3"};
        converter.mProbing = false;
        for (int n = 0; n < kPresets; ++n)
            converter.mToFind.push_back(TestConverter::Entry(oneName ? "Lead" : "Lead " + std::to_string(n), "A"));
        ConversionEngine engine({&converter});
        RunOnWorker([&] { engine.Scan(); });
        // The process's own processor time: what other programs of a busy machine take is not counted.
        const std::clock_t started = std::clock();
        RunOnWorker([&] { engine.Convert(); });
        const double took = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
        EXPECT_EQ(engine.GetNbConvertedPresets(), kPresets);
        const std::string folder = mNewRoot + "/First V3/User/A";
        EXPECT_EQ(FilesBelow(folder).size(), static_cast<std::size_t>(kPresets));
        if (oneName)
        {
            EXPECT_TRUE(fs::exists(folder + "/Lead_1999"));
        }
        return took;
    };
    const double distinct = convert(false);
    const double oneName = convert(true);
    // Each preset looks at about two names, not at every name before its own.
    EXPECT_LT(oneName, 3 * distinct + 1.0) << "distinct names: " << distinct << " s, one name: " << oneName << " s of processor time";
}

namespace
{
/** The content of every regular file below folder, by its path relative to folder. */
std::map<std::string, std::string> ContentsBelow(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (fs::recursive_directory_iterator entry(folder), end; entry != end; ++entry)
    {
        if (!fs::is_regular_file(entry->status()))
            continue;
        fs::ifstream stream(entry->path(), std::ios::binary);
        contents[fs::relative(entry->path(), folder).string()] = std::string(std::istreambuf_iterator<char>(stream), {});
    }
    return contents;
}
} // namespace

TEST_F(Engine, ARecordCutInsideALineNeitherReplacesTheUsersPresetNorSavesOneTwice)
{
    const std::string folder = mNewRoot + "/First V3/User/A/";
    RecordProbe probe{mLegacyRoot, mNewRoot, "Probe", 2, "First V3"};
    char name[32];
    for (int n = 0; n < 20; ++n)
    {
        std::snprintf(name, sizeof name, "Castrel %04d", n);
        probe.mToFind.push_back(TestConverter::Entry(name, "A"));
    }
    // The user's own preset of one of the names: that one is converted as Castrel 0003_1.
    JuceBrivantLib::PresetData own;
    own.id.name = "Castrel 0003";
    own.id.bank = "A";
    own.id.timestamp = 7;
    ASSERT_TRUE(JuceBrivantLib::SavePresetData(own, mNewRoot + "/First V3"));
    {
        ConversionEngine engine({&probe});
        RunOnWorker([&] { engine.Scan(); });
        RunOnWorker([&] { engine.Convert(); });
        ASSERT_EQ(engine.GetNbConvertedPresets(), 20);
    }
    const auto converted = ContentsBelow(mNewRoot);
    ASSERT_EQ(converted.size(), 21u);
    ASSERT_EQ(converted.count("First V3/User/A/Castrel 0003_1"), 1u);
    const std::string record = ReadAll(GetConvertedCsvPath());
    const std::string copyLine = folder + "Castrel 0003_1;";

    // Cut at each byte of the free-named copy's line, its stamp among them: every line from there on is gone.
    for (std::size_t cut = record.find(copyLine); cut < record.find(copyLine) + copyLine.size() + 10; ++cut)
    {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // The presets as the first conversion left them, and its record cut.
        fs::remove_all(mNewRoot);
        for (const auto& [file, content] : converted)
            mTemp.WriteFile("Presets/" + file, content);
        mTemp.WriteFile("resources/converted.csv", record.substr(0, cut));
        GetConversionRecord().clear();
        ConversionEngine engine({&probe});
        RunOnWorker([&] { engine.Scan(); });
        // The user's preset is no earlier conversion: it is never to be replaced.
        EXPECT_FALSE(probe.GetPresets()[3].mOverwrite);
        // The user ticks everything and converts again: nothing is saved twice, nothing replaced.
        for (auto& entry : probe.GetPresets())
            entry.mSelected = true;
        RunOnWorker([&] { engine.Convert(); });
        EXPECT_EQ(engine.GetNbFailedPresets(), 0);
        // Earlier conversions whose lines are whole may be replaced by this one; no other file.
        const auto now = ContentsBelow(mNewRoot);
        for (const auto& [file, content] : now)
            EXPECT_EQ(converted.count(file), 1u) << file;
        for (const auto& [file, content] : converted)
            EXPECT_EQ(now.count(file), 1u) << file;
        EXPECT_EQ(now.at("First V3/User/A/Castrel 0003"), converted.at("First V3/User/A/Castrel 0003"));
        // The record lists every preset again, so a rescan offers none.
        RunOnWorker([&] { engine.Scan(); });
        EXPECT_EQ(engine.GetNbSelectedPresets(), 0);
    }
}

TEST_F(Engine, TheRecordIsNeverWrittenThroughALinkAtItsTemporaryName)
{
    const std::string victim = (mTemp.Path() / "victim.txt").string();
    mTemp.WriteFile("victim.txt", "not a record\n");
    const std::string temporary = mResources + "/" + ConvertedCsvTemporaryName(::getpid());
    fs::create_symlink(victim, temporary);
    ConversionEngine engine({&mFirst});
    RunOnWorker([&] { engine.Scan(); });
    RunOnWorker([&] { engine.Convert(); });
    EXPECT_FALSE(engine.RecordWriteFailed());
    EXPECT_EQ(ReadAll(victim), "not a record\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
    EXPECT_EQ(Brivant::Testing::ReadLines(GetConvertedCsvPath()).size(), 2u);
}

TEST_F(Engine, ARecordThatIsALinkIsRefusedByNameAndNeverFollowed)
{
    // The record's folder is one that other users write: a link there may lead to any file.
    const std::string record = GetConvertedCsvPath();
    const std::string victim = (mTemp.Path() / "elsewhere" / "victim").string();
    const std::string nowhere = (mTemp.Path() / "nowhere").string();
    struct Case
    {
        const char* name;
        std::string target; ///< what the link at the record leads to
    };
    const Case cases[] = {
        {"a link to another user's file", victim},
        {"a link that leads nowhere", nowhere},
        {"a link to a folder", (mTemp.Path() / "elsewhere").string()},
    };
    const std::string refusal = "Not a regular file (a symbolic link) " + record;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(record);
        mTemp.WriteFile("elsewhere/victim", "/other/User/B/Kept;5\n");
        fs::create_symlink(c.target, record);
        GetConversionRecord().clear();
        mLog.Clear();
        ReadConvertedCsv();
        EXPECT_TRUE(mLog.Contains("Cannot read the conversion record : " + refusal));
        SetRecordLine("/mine/User/A/Lead", 9);
        try
        {
            WriteConvertedCsv();
            ADD_FAILURE() << "written";
        }
        catch (const FileRefused& error)
        {
            EXPECT_EQ(error.what(), refusal);
        }
        EXPECT_EQ(fs::read_symlink(record).string(), c.target);
        EXPECT_EQ(ReadAll(victim), "/other/User/B/Kept;5\n");
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere))) << "made through the link";
}

TEST_F(Engine, LinesOfSavesThatDidNotHappenGoAtTheNextStart)
{
    // A conversion killed midway: the record lists presets ahead of saves that never happened.
    const std::string folder = mNewRoot + "/First V3/User/A/";
    fs::create_directories(folder);
    for (const char* file : {"Saved", "Lead_1", "Other"})
        mTemp.WriteFile("Presets/First V3/User/A/" + std::string(file), "x");
    const std::string before = "/elsewhere/User/A/Unsaved;3\n" + folder + "Lead;4\n" + folder + "Lead_1;4\n" +
                               folder + "Other;6\n" + folder + "Pad;5\n" + folder + "Saved;3\n" + folder +
                               "Unsaved;3\n" + folder + "Vanished;8\n" + folder + "Vanished_1;7\n";
    mTemp.WriteFile("resources/converted.csv", before);
    ReadConvertedCsvAtStart(mNewRoot);
    // Kept: another program's line, the files that are there, and the own-name line of the preset
    // saved under a free name (Lead, whose file is another preset's or gone).
    const std::string after = "/elsewhere/User/A/Unsaved;3\n" + folder + "Lead;4\n" + folder + "Lead_1;4\n" +
                              folder + "Other;6\n" + folder + "Saved;3\n";
    EXPECT_EQ(ReadAll(GetConvertedCsvPath()), after);
    // The program looks up the lines of its own presets only.
    EXPECT_EQ(GetConversionRecord(), (ConversionRecord{{folder + "Lead", 4}, {folder + "Lead_1", 4},
                                                       {folder + "Other", 6}, {folder + "Saved", 3}}));
}

TEST_F(Engine, OnlyWholeLinesOfTheRecordAreTrusted)
{
    struct Case
    {
        const char* name;
        std::string text;
        ConversionRecord expected;
        std::string written = {}; ///< what a write makes of it, when not the expected lines one a path
    };
    const Case cases[] = {
        {"whole lines", "/a;1\n/b;18446744073709551615\n/c;0\n", {{"/a", 1}, {"/b", 18446744073709551615ull}, {"/c", 0}}},
        {"a last line cut before its line feed", "/a;1\n/b;12", {{"/a", 1}}},
        {"a line cut before its stamp", "/a;1\n/b;\n/c;3\n", {{"/a", 1}, {"/c", 3}}},
        {"a line without a separator", "/a;1\n/b\n/c;3\n", {{"/a", 1}, {"/c", 3}}},
        {"stamps not of the record's form", "/a; 1\n/b;+2\n/c;03\n/d;4x\n/e;-5\n/f;6 \n/g;7\n", {{"/g", 7}}},
        {"a stamp beyond 64 bits", "/a;18446744073709551616\n/b;2\n", {{"/b", 2}}},
        {"a line without a path", ";1\n/b;2\n", {{"/b", 2}}},
        // Each line of a path stays, in its order: a later line wins, the earlier ones still prove a file.
        {"lines out of order, a path twice: the later wins", "/b;2\n/a;1\n/b;3\n", {{"/a", 1}, {"/b", 3}},
         "/a;1\n/b;2\n/b;3\n"},
        {"a stamp of a path given twice: where it is given last", "/b;3\n/b;2\n/b;3\n", {{"/b", 3}},
         "/b;2\n/b;3\n"},
        // A path may hold ";" (a data folder named so); a stamp never does.
        {"a path with separators", "/a;b/c;d;1\n/e;;2\n", {{"/a;b/c;d", 1}, {"/e;", 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mTemp.WriteFile("resources/converted.csv", c.text);
        GetConversionRecord().clear();
        ReadConvertedCsv();
        EXPECT_EQ(GetConversionRecord(), c.expected);
        // A write keeps the whole lines, in order, and drops the damaged ones.
        WriteConvertedCsv();
        std::string written = c.written;
        if (written.empty())
            for (const auto& [path, timestamp] : c.expected)
                written += path + ";" + std::to_string(timestamp) + "\n";
        EXPECT_EQ(ReadAll(GetConvertedCsvPath()), written);
    }
    EXPECT_TRUE(mLog.Has("Damaged line 2 of " + GetConvertedCsvPath() + " ignored : /b;12"));
}

TEST_F(Engine, ARecordThatIsNoRegularFileIsRefusedAtOnceAndNothingIsSavedBesideIt)
{
    // At the record's name: a fifo, a socket, a folder, a file past the record's bound, or a link
    // (to a device, a fifo, anything), which is never followed.
    const std::string record = GetConvertedCsvPath();
    const fs::path hostile = mTemp.Path() / "hostile";
    const auto files = Brivant::Testing::MakeHostileFiles(hostile, kMaxConvertedCsvBytes, "1024 MiB");
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.what);
        // What was made in the hostile folder is moved to the record's name; the devices are linked there.
        const bool moved = fs::path(file.path).parent_path() == hostile;
        if (moved)
            fs::rename(file.path, record);
        else
            fs::create_symlink(file.path, record);
        const bool link = fs::is_symlink(fs::symlink_status(record));
        const std::string refusal = link ? "Not a regular file (a symbolic link) " : file.refusal;
        const auto type = fs::symlink_status(record).type();
        GetConversionRecord().clear();
        mLog.Clear();
        Brivant::Testing::RunGuarded(file.what, [&] {
            ConversionEngine engine({&mFirst});
            EXPECT_TRUE(mLog.Contains("Cannot read the conversion record : " + refusal + record));
            RunOnWorker([&] { engine.Scan(); });
            RunOnWorker([&] { engine.Convert(); });
            // No preset is saved that the record cannot list, and the reason is told: the refusal
            // of the record by name, or for a folder the write's.
            EXPECT_EQ(engine.GetNbFailedPresets(), 2);
            EXPECT_TRUE(engine.RecordWriteFailed());
            EXPECT_EQ(engine.GetRecordWriteError(),
                      file.what == std::string("a folder") ? "Is a directory" : refusal + record);
            EXPECT_TRUE(mLog.Contains("Failed to write CSV with error : " + refusal + record));
        });
        EXPECT_EQ(FilesBelow(mNewRoot), std::vector<std::string>{});
        // What is at the record's name stays as it was.
        EXPECT_EQ(fs::symlink_status(record).type(), type);
        if (moved)
            fs::rename(record, file.path);
        else
            fs::remove(record);
    }
}

namespace
{
/** Replaces the record file with text as another program's write does: a new file put in place by a rename. */
void WriteAsAnotherProgram(const std::string& text)
{
    const std::string temporary = GetConvertedCsvPath() + ".other";
    {
        fs::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
    }
    fs::rename(temporary, GetConvertedCsvPath());
}

/** The inode of the record file: a write that replaced it gave it another. */
ino_t RecordInode()
{
    struct stat named{};
    return ::stat(GetConvertedCsvPath().c_str(), &named) == 0 ? named.st_ino : 0;
}
} // namespace

TEST_F(Engine, TheRecordIsWrittenOnlyWhenItLacksAChangeOfThisProgramsOrIsDamaged)
{
    const std::string start = "/x/A;1\n/x/B;2\n";
    struct Case
    {
        const char* name;
        std::function<void()> meanwhile; ///< after this program's last write
        std::string expected;
        bool rewritten;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, start, false},
        {"another program's line added", [&] { WriteAsAnotherProgram(start + "/y/C;3\n"); }, start + "/y/C;3\n", false},
        {"a line that another program cut", [&] { WriteAsAnotherProgram(start + "/y/C"); }, start, true},
        {"a line set to what another program wrote",
         [&] {
             WriteAsAnotherProgram(start + "/x/D;4\n");
             SetRecordLine("/x/D", 4);
         },
         start + "/x/D;4\n", false},
        {"a line set to what it holds", [] { SetRecordLine("/x/A", 1); }, start, false},
        {"a line set anew", [] { SetRecordLine("/x/A", 7); }, "/x/A;7\n/x/B;2\n", true},
        {"a line added", [] { SetRecordLine("/x/E", 5); }, start + "/x/E;5\n", true},
        {"a line taken out", [] { EraseRecordLine("/x/B"); }, "/x/A;1\n", true},
        {"a line added where another program's is", [&] {
             WriteAsAnotherProgram("/x/A;1\n/x/B;2\n/x/E;9\n");
             SetRecordLine("/x/E", 5);
         }, start + "/x/E;5\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAsAnotherProgram(start);
        GetConversionRecord().clear();
        ReadConvertedCsv();
        WriteConvertedCsv();
        c.meanwhile();
        const ino_t before = RecordInode();
        WriteConvertedCsv();
        EXPECT_EQ(ReadAll(GetConvertedCsvPath()), c.expected);
        EXPECT_EQ(RecordInode() != before, c.rewritten);
        EXPECT_FALSE(HasUnwrittenRecordChanges());
    }
}

TEST_F(Engine, AScanSeesTheRecordAsItIsNow)
{
    ConversionEngine engine({&mFirst});
    RunOnWorker([&] { engine.Scan(); });
    RunOnWorker([&] { engine.Convert(); });
    const std::string converted = ReadAll(GetConvertedCsvPath());
    const std::string lead = mNewRoot + "/First V3/User/Bank A/Lead;1000\n";
    const std::string pad = mNewRoot + "/First V3/User/Bank A/Pad;1000\n";
    ASSERT_EQ(converted, lead + pad);
    struct Case
    {
        const char* name;
        std::string record;
        bool leadSelected;
        bool padSelected;
    };
    const Case cases[] = {
        {"as this program wrote it", converted, false, false},
        {"emptied", "", true, true},
        {"the line of one preset another stamp of the same length", lead.substr(0, lead.size() - 2) + "9\n" + pad, true,
         false},
        {"whole again", converted, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.record != ReadAll(GetConvertedCsvPath()))
            WriteAsAnotherProgram(c.record);
        RunOnWorker([&] { engine.Scan(); });
        EXPECT_EQ(mFirst.GetPresets()[0].mSelected, c.leadSelected);
        EXPECT_EQ(mFirst.GetPresets()[1].mSelected, c.padSelected);
    }
}
