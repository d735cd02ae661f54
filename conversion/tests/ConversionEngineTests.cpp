#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "ConversionTestSupport.h"
#include "FileSystemWithoutLinks.h"
#include "conversion/ConversionEngine.h"
#include "testing/FileSizeLimit.h"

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
        TrySetParameterValue("Volume", 0.5f);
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
    // One may replace its earlier conversion, but a folder lies there: its save fails, its old line stays.
    fs::create_directories(folder + "B/Preset 300/inside");
    probe.mToFind[300].mOverwrite = true;
    GetConversionRecord()[folder + "B/Preset 300"] = 500;
    probe.mRenamedAtSave = "Preset 390";

    ConversionEngine engine({&probe});
    RunOnWorker([&] { engine.Scan(); });
    RunOnWorker([&] { engine.Convert(); });

    EXPECT_EQ(probe.GetPresets()[300].mState, kFailed);
    EXPECT_EQ(engine.GetNbConvertedPresets(), 399);
    EXPECT_EQ(probe.mUnlisted, std::set<std::string>{});
    // The file is written for many presets at once, not for each.
    EXPECT_LT(probe.mRecordChanges, 10);

    // In the end it lists exactly the saved presets, the earlier line of the failed one, and for the
    // one saved under a free name beside the foreign preset, the path of its own name, where a scan looks.
    const std::string time = ";" + std::to_string(probe.mTime);
    std::set<std::string> expected{folder + "B/Preset 300;500", folder + "A/Preset 101" + time};
    for (fs::recursive_directory_iterator found(mNewRoot + "/First V3"), end; found != end; ++found)
        if (fs::is_regular_file(found->status()) && probe.mForeign.count(found->path().string()) == 0)
            expected.insert(found->path().string() + time);
    EXPECT_EQ(expected.size(), 401u);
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
            fs::create_directories(mResources + "/converted-temp.csv/inside");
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
        fs::remove_all(mResources + "/converted-temp.csv");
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

    // Chosen again, it takes the next free name; once its conversions are gone, it is offered again.
    mFirst.GetPresets()[0].mSelected = true;
    RunOnWorker([&] { engine.Convert(); });
    EXPECT_TRUE(fs::exists(mNewRoot + "/First V3/User/Bank A/Lead_2"));
    EXPECT_EQ(ReadAll(ownPath), ownBytes);
    fs::remove(freeName);
    fs::remove(mNewRoot + "/First V3/User/Bank A/Lead_2");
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
        const auto started = std::chrono::steady_clock::now();
        RunOnWorker([&] { engine.Convert(); });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(engine.GetNbConvertedPresets(), kPresets);
        const std::string folder = mNewRoot + "/First V3/User/A";
        EXPECT_EQ(FilesBelow(folder).size(), static_cast<std::size_t>(kPresets));
        if (oneName)
        {
            EXPECT_TRUE(fs::exists(folder + "/Lead_1999"));
        }
        return took.count();
    };
    const double distinct = convert(false);
    const double oneName = convert(true);
    // Each preset looks at about two names, not at every name before its own.
    EXPECT_LT(oneName, 3 * distinct + 1.0) << "distinct names: " << distinct << " s, one name: " << oneName << " s";
}
