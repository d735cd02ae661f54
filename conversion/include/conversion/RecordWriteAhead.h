#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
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
    when its save fails, else at the end of the product, when the file is written again.

    Process-wide, as the conversion record it works on; used by the conversion worker only. Idle
    (every call does nothing) unless a Run lives.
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

    RecordWriteAhead() = default;
    RecordWriteAhead(const RecordWriteAhead&) = delete;
    RecordWriteAhead& operator=(const RecordWriteAhead&) = delete;

    bool IsActive() const { return mActive; }

    /**
        How many presets to reserve at once: a few hundred, or half as many as the record lists,
        so that however long the record grows, it is rewritten a bounded number of lines a saved preset.
    */
    std::size_t GetBatchSize() const;

    /** Records each of paths with timestamp, as presets about to be saved, and writes the record file. */
    void Reserve(const std::vector<std::string>& paths, std::uint64_t timestamp);

    /** Before the preset file at path is written with timestamp: reserves it unless it is reserved already. */
    void BeforeSave(const std::string& path, std::uint64_t timestamp);

    /** After the save at path: a saved preset keeps its line, a failed save takes its reservation back. */
    void AfterSave(const std::string& path, bool saved);

    /**
        At the end of a product: takes back every reservation not saved, and writes the record file
        unless it holds the record already.
    */
    void EndProduct();

private:
    using Reservations = std::map<std::string, std::optional<std::uint64_t>>;

    /** Gives the record back the line that path had before its reservation (none, or its old timestamp). */
    void TakeBack(const Reservations::value_type& reservation);
    void TakeBackAll();
    /** Writes the record file; a failure is logged once until a write succeeds again. */
    void Write();

    /** Reserved paths not saved yet, each with the timestamp the record held for it before. */
    Reservations mReservations;
    bool mActive = false;
    /** The record file matches the record: written, and nothing taken back since. */
    bool mFileCurrent = false;
    bool mFailureLogged = false;
};

/** The process-wide write-ahead of the conversion record. */
RecordWriteAhead& GetRecordWriteAhead();
} // namespace Brivant
