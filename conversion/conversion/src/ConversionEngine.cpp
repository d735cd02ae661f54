#include "conversion/ConversionEngine.h"

#include <boost/filesystem.hpp>
#include <functional>
#include <iostream>

#include "DenormalsDisabled.h"
#include "presetfiles/ReplacementFile.h"
#include "conversion/ConverterRoster.h"
#include "RecordWriteAhead.h"
#include "foundation/Log.h"

namespace Brivant
{
namespace
{
const char* const kReportRule = "------------------------------------------";

const char* StateText(ConversionState state)
{
    switch (state)
    {
    case kConverted:
        return "Success";
    case kConvertedModified:
        return "Success (modified)";
    case kFailed:
        return "Failure";
    default:
        return "Not converted";
    }
}

// The folder at path named without links, "." or ".." (as far as it exists; the rest as given): one
// folder named two ways is one folder of the record.
std::string CanonicalFolder(const std::string& path)
{
    boost::system::error_code error;
    const boost::filesystem::path canonical = boost::filesystem::weakly_canonical(path, error);
    return error || canonical.empty() ? path : canonical.string();
}

// Sets the done flag when a body ends, however it ends.
class DoneOnExit
{
public:
    explicit DoneOnExit(std::atomic<bool>& done) : mDone(done) { mDone.exchange(false); }
    ~DoneOnExit() { mDone.exchange(true); }
    DoneOnExit(const DoneOnExit&) = delete;
    DoneOnExit& operator=(const DoneOnExit&) = delete;

private:
    std::atomic<bool>& mDone;
};

// Runs step; an exception leaving it is logged with what and ends only that step. False when it did.
template <typename Step>
bool RunLogged(const std::string& what, Step step)
{
    try
    {
        step();
        return true;
    }
    catch (const std::exception& error)
    {
        BrivantLog("preset", kLogError, what, error.what());
    }
    catch (...)
    {
        BrivantLog("preset", kLogError, what, "unknown error");
    }
    return false;
}
} // namespace

ConversionEngine::ConversionEngine(const std::string& legacyRoot, const std::string& newRoot)
    : mRoster(std::make_unique<ConverterRoster>(CanonicalFolder(legacyRoot), CanonicalFolder(newRoot))),
      mRecordScope(CanonicalFolder(newRoot)), mConverters(mRoster->GetConverters())
{
    // What saves of an earlier run left when it was killed.
    JuceBrivantLib::RemoveStaleTemporaryFilesBelow(mRecordScope);
    // Lines that such a run listed ahead of saves that did not happen go as well.
    ReadConvertedCsvAtStart(mRecordScope);
}

ConversionEngine::ConversionEngine(std::vector<IConverter*> converters, const std::string& newRoot)
    : mRecordScope(newRoot.empty() ? newRoot : CanonicalFolder(newRoot)), mConverters(std::move(converters))
{
    if (!mRecordScope.empty())
        JuceBrivantLib::RemoveStaleTemporaryFilesBelow(mRecordScope);
    // Read as at a start, whatever the process read before.
    ReadConvertedCsvAtStart(mRecordScope);
}

ConversionEngine::~ConversionEngine() = default;

void ConversionEngine::Scan()
{
    DoneOnExit done(mDone);
    // What other programs of the installation converted since counts as well.
    if (!mStop.load())
    {
        RestartRecordLockWait();
        ReadConvertedCsv(mRecordScope);
    }
    for (IConverter* converter : mConverters)
    {
        if (mStop.load())
            break;
        // A product whose folders cannot be walked keeps what its scan found; the others still scan.
        RunLogged("Failed to scan " + converter->GetOldProductName() + " with error : ", [&] { converter->Scan(); });
    }
}

void ConversionEngine::ConvertAll()
{
    for (IConverter* converter : mConverters)
    {
        if (mStop.load())
            return;
        if (converter->GetProductEntry().mSelected)
        {
            RunLogged("Failed to convert " + converter->GetOldProductName() + " with error : ",
                      [&] { converter->Convert(); });
            GetRecordWriteAhead().EndProduct();
        }
    }
}

void ConversionEngine::Convert()
{
    DoneOnExit done(mDone);
    DenormalsDisabled denormalsDisabled;
    mRecordWriteFailed = false;
    mRecordWriteError.clear();
    {
        // A conversion that ends abruptly leaves no saved preset that the record file does not list;
        // one whose record cannot be written saves no preset after that.
        RecordWriteAhead::Run keepRecordAhead;
        ConvertAll();
        mRecordWriteFailed = GetRecordWriteAhead().IsBroken();
        mRecordWriteError = GetRecordWriteAhead().GetFailureReason();
    }
    // Written also after a product failed: the record must name every preset that was saved.
    try
    {
        WriteConvertedCsv();
    }
    catch (const std::exception& error)
    {
        BrivantLog("preset", kLogError, "Failed to write CSV with error : ", error.what());
        if (!mRecordWriteFailed)
            mRecordWriteError = GetSystemReason(error);
        mRecordWriteFailed = true;
    }
}

int ConversionEngine::GetNbSelectedPresets() const
{
    return Sum([](const IConverter& converter) { return converter.GetNbSelectedPresets(); });
}

int ConversionEngine::GetNbConvertedPresets() const
{
    return Sum([](const IConverter& converter) { return converter.GetNbConvertedPresets(); });
}

int ConversionEngine::GetNbModifiedPresets() const
{
    return Sum([](const IConverter& converter) { return converter.GetNbModifiedPresets(); });
}

int ConversionEngine::GetNbFailedPresets() const
{
    return Sum([](const IConverter& converter) { return converter.GetNbFailedPresets(); });
}

void ConversionEngine::ResetConversionStates()
{
    for (IConverter* converter : mConverters)
        converter->ResetConversionStates();
}

void ConversionEngine::PrintReport() const
{
    // Through the log's own writer of standard-output lines, which the program's log file receives.
    ForEachReportLine([](const std::string& line) { WriteLineToStdout(line); });
}

void ConversionEngine::PrintReport(std::ostream& stream) const
{
    ForEachReportLine([&](const std::string& line) { stream << line << '\n' << std::flush; });
}

void ConversionEngine::ForEachReportLine(const std::function<void(const std::string&)>& write) const
{
    for (const IConverter* converter : mConverters)
    {
        write(kReportRule);
        for (const ConversionEntry& entry : converter->GetPresets())
            write("- " + entry.mBank + " :: " + entry.mType + " :: " + entry.mName + " :: " + StateText(entry.mState));
        write(kReportRule);
    }
}
} // namespace Brivant
