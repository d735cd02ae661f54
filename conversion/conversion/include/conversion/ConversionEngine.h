#pragma once

#include <atomic>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "conversion/IConverter.h"

namespace Brivant
{
struct ConverterRoster;

/**
    Drives the conversion: the bodies of the scan and convert threads over the converters, in
    their order, the done and stop flags shared with the program's main component, the counters
    and the report. One worker thread at a time runs Scan or Convert; the message thread polls
    IsDone and the counters and reads the entry lists once done is set.
*/
class ConversionEngine
{
public:
    /**
        The engine of the eleven legacy products: their converters over the legacy root and the new
        preset root, each named by its canonical path (links, "." and ".." resolved, so that the
        record knows a data folder however it was named), in engine order; then reads the
        conversion record, tidying the lines of presets below the new preset root.
    */
    ConversionEngine(const std::string& legacyRoot, const std::string& newRoot);
    /**
        An engine over converters (not owned, outliving the engine); reads the conversion record.
        With a new preset root, as the engine of the legacy products does for its own (the record's
        lines below it, tidied); else the whole record.
    */
    explicit ConversionEngine(std::vector<IConverter*> converters, const std::string& newRoot = std::string());
    ~ConversionEngine();
    ConversionEngine(const ConversionEngine&) = delete;
    ConversionEngine& operator=(const ConversionEngine&) = delete;

    /** True once the last scan or conversion body has ended. */
    bool IsDone() const { return mDone.load(); }

    /** Lets a running body finish its converter and visit no further one, now and later. */
    void RequestStop() { mStop.exchange(true); }

    /** Scan thread body: reads the conversion record again, then every converter scans its product. */
    void Scan();

    /**
        Convert thread body: ConvertAll with denormals disabled, the record file kept ahead of the
        saved presets meanwhile (RecordWriteAhead), then the conversion record is written.
    */
    void Convert();

    /** Converts every product whose product entry is selected; during Convert the record file is written after each. */
    void ConvertAll();

    /**
        True when the last conversion could not write the conversion record: the presets it saved
        before are listed in the record file, and it saved none after. Read once done is set.
    */
    bool RecordWriteFailed() const { return mRecordWriteFailed; }

    /** The system's reason of the last conversion's first failure to write the record; read once done is set. */
    const std::string& GetRecordWriteError() const { return mRecordWriteError; }

    /** The converters' counts summed; see IConverter. */
    int GetNbSelectedPresets() const;
    int GetNbConvertedPresets() const;
    int GetNbModifiedPresets() const;
    int GetNbFailedPresets() const;

    /** Sets every entry of every converter to not converted. */
    void ResetConversionStates();

    /** Writes every entry's state, converter by converter, to standard output. */
    void PrintReport() const;

    /** Writes the report to stream. */
    void PrintReport(std::ostream& stream) const;

    /** The converters, in engine order. */
    const std::vector<IConverter*>& GetConverters() const { return mConverters; }

    /** The eleven product converters; none for an engine over given converters. */
    ConverterRoster* GetRoster() const { return mRoster.get(); }

private:
    /** Hands every line of the report, without its line feed, to write. */
    void ForEachReportLine(const std::function<void(const std::string&)>& write) const;

    template <typename Count>
    int Sum(Count count) const
    {
        int total = 0;
        for (const IConverter* converter : mConverters)
            total += count(*converter);
        return total;
    }

    std::unique_ptr<ConverterRoster> mRoster;
    /** The lines of the record that the engine reads: those below its new preset root; every one when empty. */
    std::string mRecordScope;
    std::atomic<bool> mDone{false};
    std::atomic<bool> mStop{false};
    std::vector<IConverter*> mConverters;
    /** Written by the convert body before it sets done. */
    bool mRecordWriteFailed = false;
    std::string mRecordWriteError;
};
} // namespace Brivant
