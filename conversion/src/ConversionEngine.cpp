/*
 * Runs the product converters one after another, to scan and then to convert, and gathers their
 * counts and results into a report. Scan and Convert lower a shared done flag while they run and
 * look at a shared stop flag before each product. An exception that leaves one product's step is
 * logged, and the next product still gets its turn. The conversion record is read at construction
 * because a scan sets its entries' flags from it, and it is written once more after the last
 * conversion.
 */
#include "conversion/ConversionEngine.h"

#include <iostream>

#include "DenormalsDisabled.h"
#include "conversion/ConverterRoster.h"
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
    // Covers kNotConverted and values outside the enumeration.
    default:
        return "Not converted";
    }
}

// Sets the done flag when a body ends, however it ends.
class DoneOnExit
{
public:
    // Lowered here so that a second run does not show the done state of the one before.
    explicit DoneOnExit(std::atomic<bool>& done) : mDone(done) { mDone.exchange(false); }
    ~DoneOnExit() { mDone.exchange(true); }
    DoneOnExit(const DoneOnExit&) = delete;
    DoneOnExit& operator=(const DoneOnExit&) = delete;

private:
    std::atomic<bool>& mDone;
};

// Runs step; an exception leaving it is logged with what and ends only that step.
template <typename Step>
void RunLogged(const std::string& what, Step step)
{
    try
    {
        step();
    }
    catch (const std::exception& error)
    {
        BrivantLog("preset", kLogError, what, error.what());
    }
    catch (...)
    {
        // Without this branch, a thrown object not derived from std::exception would end the loop
        // over the products.
        BrivantLog("preset", kLogError, what, "unknown error");
    }
}
} // namespace

ConversionEngine::ConversionEngine(const std::string& legacyRoot, const std::string& newRoot)
    : mRoster(std::make_unique<ConverterRoster>(legacyRoot, newRoot)), mConverters(mRoster->GetConverters())
{
    ReadConvertedCsv();
}

// No roster is made here: the caller keeps the converters alive as long as the engine.
ConversionEngine::ConversionEngine(std::vector<IConverter*> converters) : mConverters(std::move(converters))
{
    ReadConvertedCsv();
}

ConversionEngine::~ConversionEngine() = default;

void ConversionEngine::Scan()
{
    DoneOnExit done(mDone);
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
        // Returning still lets Convert write the record, so presets saved before the stop stay
        // listed.
        if (mStop.load())
            return;
        if (converter->GetProductEntry().mSelected)
            RunLogged("Failed to convert " + converter->GetOldProductName() + " with error : ",
                      [&] { converter->Convert(); });
    }
}

void ConversionEngine::Convert()
{
    // Declared first, thus destroyed last: the flag rises only once the record write has ended or
    // failed.
    DoneOnExit done(mDone);
    DenormalsDisabled denormalsDisabled;
    ConvertAll();
    // Written also after a product failed: the record must name every preset that was saved.
    RunLogged("Failed to write CSV with error : ", [] { WriteConvertedCsv(); });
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
    PrintReport(std::cout);
}

void ConversionEngine::PrintReport(std::ostream& stream) const
{
    for (const IConverter* converter : mConverters)
    {
        stream << kReportRule << '\n' << std::flush;
        // Walks the list without its mutex, so no scan may run meanwhile. A converted entry "Deep"
        // of bank "User" and type "Bass" prints "- User :: Bass :: Deep :: Success".
        for (const ConversionEntry& entry : converter->GetPresets())
            stream << "- " << entry.mBank << " :: " << entry.mType << " :: " << entry.mName << " :: "
                   << StateText(entry.mState) << '\n'
                   << std::flush;
        stream << kReportRule << '\n' << std::flush;
    }
}
} // namespace Brivant
