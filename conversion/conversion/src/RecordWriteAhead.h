#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Brivant
{
/**
    Keeps the record file ahead of the preset files while a conversion runs: before a preset file
    is written, the record file on disk lists its path already, so a conversion that ends
    abruptly leaves no preset file that the next scan takes for unconverted. Paths are reserved
    for many presets at once, those about to be saved, so the file is rewritten once for a batch
    rather than once a preset. A reservation whose preset was not saved is taken back: at once
    when its save fails, else at the end of the product, when the file is written again. A
    reservation keeps the path's earlier lines (a file to be replaced, or saved under a free name
    beside it, stays proved by its stamp), so a run that ends abruptly leaves every file of the
    program's for the next run to replace in place.

    When the record file cannot be written, the run saves no further preset: a preset is saved
    only once the file lists it.

    Process-wide, as the conversion record it works on; used by the conversion worker only. Idle
    (every call does nothing, and every save may go on) unless a Run lives.
*/
class RecordWriteAhead
{
public:
    /** While it lives, the record file is kept ahead of the presets being saved. */
    class Run
    {
    public:
        Run();
        /** Takes back what is still reserved, without writing the file: the convert body writes it. */
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
    };

    /** One preset about to be saved. */
    struct Save
    {
        std::string path; ///< its file
        /** For a preset saved under a free name, the path that a scan looks it up by; else empty. */
        std::string scanPath;
    };

    RecordWriteAhead() = default;
    RecordWriteAhead(const RecordWriteAhead&) = delete;
    RecordWriteAhead& operator=(const RecordWriteAhead&) = delete;

    bool IsActive() const { return mActive; }

    /** True once the record file could not be written during this run: no preset is saved after that. */
    bool IsBroken() const { return mBroken; }

    /** The system's reason of the failure that broke the run; empty while it is not broken. */
    const std::string& GetFailureReason() const { return mFailureReason; }

    /**
        How many presets to reserve at once: a few hundred, or half as many as the record file has lines,
        so that however long the record grows, it is rewritten a bounded number of lines a saved preset.
    */
    std::size_t GetBatchSize() const;

    /**
        Records each save's path (and scan path) with timestamp, as presets about to be saved, and
        writes the record file. False when the run is broken or the file could not be written: the
        run is then broken and nothing of it stays reserved.
    */
    bool Reserve(const std::vector<Save>& saves, std::uint64_t timestamp);

    /**
        Before the preset file of save is written with timestamp: reserves it unless it is reserved
        already. False when the record file does not list it: the preset must not be saved.
    */
    bool BeforeSave(const Save& save, std::uint64_t timestamp);

    /** After the save at path: a saved preset keeps its lines, a failed save takes its reservation back. */
    void AfterSave(const std::string& path, bool saved);

    /** True when the record's lines of path gave it timestamp before this run's reservations. */
    bool ProvedBefore(const std::string& path, std::uint64_t timestamp) const;

    /**
        The preset whose own-name path is own is not saved: the file at path holds its earlier
        conversion, of timestamp. What was reserved for it is taken back, and the record gives own
        the lines ownLines and, when path is another, path that timestamp alone.
    */
    void KeepEarlierConversion(const std::string& own, const std::string& path, std::uint64_t timestamp,
                               const std::vector<std::uint64_t>& ownLines);

    /**
        At the end of a product: takes back every reservation not saved, and writes the record file
        unless it holds the record already.
    */
    void EndProduct();

private:
    /** A line of the record that reservations of this run set, with what it held before them. */
    struct Line
    {
        std::vector<std::uint64_t> previous; ///< the stamps of its lines, none when there was none
        int holders = 0;                     ///< the reservations not yet taken back that need it
    };

    /**
        Gives path a line of timestamp after its lines for one more reservation: a file that the
        path holds keeps what proves it until the file of timestamp is in place.
    */
    void Hold(const std::string& path, std::uint64_t timestamp);
    /** One reservation less needs the line of path: the last one gives the line back what it held before. */
    void Release(const std::string& path);
    /** The line of path stays as it is, whatever becomes of the other reservations that hold it. */
    void Keep(const std::string& path);
    /** Takes back the reservation of the preset at path, when there is one. */
    void TakeBack(const std::string& path);
    void TakeBackAll();
    /** Writes the record file; a failure breaks the run and is logged once until a write succeeds again. */
    bool Write();

    /** Reserved presets not saved yet: each one's path, with its scan path (empty when none). */
    std::map<std::string, std::string> mReservations;
    /** The record lines that reservations not taken back hold. */
    std::map<std::string, Line> mLines;
    bool mActive = false;
    /** The record file matches the record: written, and nothing taken back since. */
    bool mFileCurrent = false;
    bool mFailureLogged = false;
    bool mBroken = false;
    std::string mFailureReason;
};

/** The process-wide write-ahead of the conversion record. */
RecordWriteAhead& GetRecordWriteAhead();
} // namespace Brivant
