#include <cmath>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "ConversionTestSupport.h"
#include "conversion/ConversionEngine.h"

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
    EXPECT_TRUE(mLog.HasPrefix("Failed to write CSV with error : "));
    EXPECT_EQ(engine.GetNbConvertedPresets(), 3);
    EXPECT_TRUE(engine.RecordWriteFailed());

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
