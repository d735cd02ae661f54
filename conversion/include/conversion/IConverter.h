#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Preset/files/InstrumentTable.h"
#include "Preset/files/PresetData.h"

namespace Brivant
{
namespace JuceBrivantLib
{
class FreeNameSearch;
}

/** The result of one legacy preset's last conversion. */
enum ConversionState : std::int32_t
{
    kNotConverted = 0,
    kConverted = 1,
    kConvertedModified = 2, ///< saved, with a text cut or a value changed to fit
    kFailed = 3
};

/** A value read and written indivisibly (relaxed order) that copies like a plain value. */
template <typename T>
class RelaxedAtomic
{
public:
    RelaxedAtomic(T value = T()) : mValue(value) {}
    RelaxedAtomic(const RelaxedAtomic& other) : mValue(other.Load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& other)
    {
        Store(other.Load());
        return *this;
    }
    RelaxedAtomic& operator=(T value)
    {
        Store(value);
        return *this;
    }
    operator T() const { return Load(); }

    T Load() const { return mValue.load(std::memory_order_relaxed); }
    void Store(T value) { mValue.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> mValue;
};

/** One legacy preset found by a scan, with its selection and conversion state. */
struct ConversionEntry
{
    RelaxedAtomic<bool> mSelected{true};
    bool mOverwrite = false; ///< a new conversion may replace the file converted earlier
    RelaxedAtomic<ConversionState> mState{kNotConverted};
    std::string mName;
    std::string mBank = "Unknown";
    std::string mType;
    std::string mSourcePath;
};

/** The bank of converted presets that have none. */
extern const char* const kDefaultBank;

/** The comment of converted presets. */
extern const char* const kDefaultComment;

/** The name of a converted preset whose name keeps none of its characters once cut to the allowed ones. */
extern const char* const kFallbackPresetName;

/** The bytes of text allowed in preset names (and ":/\" with allowPathCharacters), at most maxCount. */
std::string KeepAllowedCharacters(const std::string& text, std::size_t maxCount, bool allowPathCharacters);

/** The bytes of text allowed in preset names (and ":/\" with allowPathCharacters). */
std::string KeepAllowedCharacters(const std::string& text, bool allowPathCharacters);

/** The conversion record: the path of every saved preset file to the timestamp stored in it. */
using ConversionRecord = std::map<std::string, std::uint64_t>;

/**
    The process-wide conversion record: the record file's lines as last read (those of this
    program's presets, or every one), with this program's own changes (SetRecordLine,
    EraseRecordLine); used by the conversion worker only while it runs.
*/
ConversionRecord& GetConversionRecord();

/** The largest record file read: a bigger one is refused by name, and the record is not written over it. */
extern const std::size_t kMaxConvertedCsvBytes;

/** The number of lines of the record file when this program last read or wrote it. */
std::size_t GetConvertedCsvLineCount();

/** True when this program has changed lines of the record that the record file does not hold yet. */
bool HasUnwrittenRecordChanges();

/** Sets the record's line of path to timestamp, a change of this program's that the next write applies. */
void SetRecordLine(const std::string& path, std::uint64_t timestamp);

/** Takes the record's line of path out, a change of this program's that the next write applies. */
void EraseRecordLine(const std::string& path);

/**
    The record file, "converted.csv" in the resources folder, which every program of the
    installation keeps: it is changed only under an exclusive lock on "converted.csv.lock" beside
    it, and read under that lock too.
*/
std::string GetConvertedCsvPath();

/** The name of the temporary file through which the program of process processId writes the record, beside it. */
std::string ConvertedCsvTemporaryName(long processId);

/**
    Makes the conversion record the record file's whole lines (damaged ones are logged and left
    out) with this program's own changes applied; a missing file has no lines, one that cannot be
    read leaves the record as it is. A file that is still the one last read (the same file, of the
    same size and times), into a record that holds what that read left, is not read again.
*/
void ReadConvertedCsv();

/**
    ReadConvertedCsv, keeping only the lines below ownRoot, this program's new preset root: the
    only ones it looks up. The others (other users' presets) stay in the file as they are.
*/
void ReadConvertedCsv(const std::string& ownRoot);

/**
    At the program's start: ReadConvertedCsv(ownRoot), the file read whatever was read before;
    then, unless ownRoot is empty, takes out of the record file the lines below ownRoot whose file
    is gone: saves that did not happen (listed ahead of them by a conversion that ended abruptly),
    or presets deleted since. The own-name line of a preset saved under a free name stays while
    that preset's file is there.
*/
void ReadConvertedCsvAtStart(const std::string& ownRoot);

/**
    Applies this program's changes since its last write to the record file as it is now, under its
    lock: the file is read again, and written whole into a new file of this program's own that is
    put in place by a rename (a record that is a link is written through to its target), unless
    it holds those changes already in lines of the record's form, each line whole and once, in
    order. Throws a file-system error when it cannot be read or written; the changes then wait for
    the next write.
*/
void WriteConvertedCsv();

/** The system's reason of an error, as a file-system error carries it; its text for another. */
std::string GetSystemReason(const std::exception& error);

/**
    One legacy product's converter: finds the product's presets below the legacy root, converts
    the selected ones into presets of the current product below the new preset root.
*/
class IConverter
{
public:
    IConverter(const std::string& legacyRoot, const std::string& newRoot);
    IConverter(const IConverter&) = delete;
    IConverter& operator=(const IConverter&) = delete;

    /** Replaces the entry list with the product's legacy presets. */
    virtual void Scan() = 0;
    /** Converts the selected entries and sets their states. */
    virtual void Convert() = 0;
    /** The legacy product's name, also its folder below the legacy root. */
    virtual std::string GetOldProductName() const = 0;
    /** The current product's instrument index. */
    virtual int GetProductId() const = 0;
    /** The current product's name, also its folder below the new preset root. */
    virtual std::string GetNewProductName() const = 0;

    /** The entries found by the last scan; changes size only during a scan. */
    std::vector<ConversionEntry>& GetPresets() { return mPresets; }
    const std::vector<ConversionEntry>& GetPresets() const { return mPresets; }

    /** The product's own tree node: only its selection is used. */
    ConversionEntry& GetProductEntry() { return mProductEntry; }
    const ConversionEntry& GetProductEntry() const { return mProductEntry; }

    /** The preset being built by the current conversion step. */
    JuceBrivantLib::PresetData& GetWorkingPreset() { return mWorkingPreset; }

    const std::string& GetLegacyRoot() const { return mLegacyRoot; }
    const std::string& GetNewRoot() const { return mNewRoot; }

    /** The new preset root joined with the new product name. */
    std::string GetProductFolder() const;

    /**
        Sets the entry's flags from the conversion record and appends a copy to the entry list. A
        preset saved under a free name is found by the record line under the entry's own path that
        its save wrote beside the line of its file.
    */
    void AddPreset(const ConversionEntry& entry);

    /** Stores a value of 0..1 (NaN as 0) under name in the working preset; false (logged) otherwise. */
    bool TrySetParameterValue(const std::string& name, float value);

    /** As TrySetParameterValue, but a refused value throws std::runtime_error. */
    void SetParameterValue(const std::string& name, float value);

    /**
        Saves the working preset below productFolder, its texts cut to fit; the resulting state.
        Without overwrite it is a new file under the first free name, which replaces nothing, and a
        preset saved under a free name is recorded under the path of its own name as well.
    */
    ConversionState SavePreset(const std::string& productFolder, bool overwrite);

    int GetNbSelectedPresets() const;
    int GetNbConvertedPresets() const;
    int GetNbModifiedPresets() const;
    int GetNbFailedPresets() const;

    /** Sets every entry's state to not converted; selections are kept. */
    void ResetConversionStates();

protected:
    ~IConverter() = default;

    /** The instrument's index as GetProductId gives it. */
    static constexpr int ProductId(JuceBrivantLib::Instrument instrument) { return static_cast<int>(instrument); }

    /** What every preset of one conversion run shares. */
    struct ConversionRun
    {
        std::string productFolder; ///< the new preset root joined with the new product name
        std::uint64_t time = 0;    ///< the new presets' timestamp, taken once per run
        std::string version;       ///< the current product's version text
    };

    /**
        The conversion loop of every family: when the product folder exists, takes the run's time
        and version once, then gives each selected entry whose source still exists to
        ConvertEntry and stores the state it returns; the other entries get state 0. A standard
        exception out of ConvertEntry (or SourceExists) fails that entry alone, logged through
        LogConversionError. Once the record file cannot be written, the entries left fail
        unconverted. False when the product folder does not exist (no entry changes).
    */
    bool ConvertEntries();

    /**
        While the record file is kept ahead of the saves (RecordWriteAhead), reserves in it the
        paths that the saves of the selected entries from first on will take, for a batch of them;
        the index after the batch.
    */
    std::size_t ReserveAhead(std::size_t first, const ConversionRun& run) const;

    /**
        The family's conversion of one entry's source into a saved preset; returns its state.
        Families that run ConvertEntries supply it; the base converts nothing.
    */
    virtual ConversionState ConvertEntry(ConversionEntry& entry, const ConversionRun& run);

    /** True when the entry's source is still there; a source that cannot be examined reads as gone. */
    virtual bool SourceExists(const std::string& sourcePath) const;

    /** Logs a standard exception that failed one entry's conversion. */
    virtual void LogConversionError(const ConversionEntry& entry, const std::exception& error) const;

    /** Sets the working preset's identity from the entry as found by the scan, with the run's time and version. */
    void StampIdentity(const ConversionEntry& entry, const ConversionRun& run);

    /**
        Logs an exception raised while the preset at sourcePath was read or saved: a file-system
        error as "Something went wrong with file manipulation ", any other with what, then the
        path, " : " and the error's text.
    */
    static void LogPresetError(const std::string& sourcePath, const std::exception& error, const char* what);

    /** Empties the entry list (a scan's first step). */
    void ClearPresets();

    /** Counts the entries for which predicate holds, serialised with the scan's list changes. */
    template <typename Predicate>
    int CountPresets(Predicate predicate) const
    {
        std::lock_guard<std::mutex> lock(mPresetsMutex);
        int count = 0;
        for (const auto& entry : mPresets)
            if (predicate(entry))
                ++count;
        return count;
    }

    ConversionEntry mProductEntry;
    JuceBrivantLib::PresetData mWorkingPreset;
    std::string mLegacyRoot;
    std::string mNewRoot;
    std::vector<ConversionEntry> mPresets;
    mutable std::mutex mPresetsMutex;
    /** The free names of the conversion run under way (ConvertEntries); none between runs. */
    JuceBrivantLib::FreeNameSearch* mRunNames = nullptr;
    /** The files met under each preset's names during the run under way; none between runs. */
    struct NameChains;
    NameChains* mRunChains = nullptr;
};
} // namespace Brivant
