#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetData.h"

namespace Brivant
{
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
    /** Implicit, so that a member initialises and assigns as a plain T would. */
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
    EraseRecordLine); used by the conversion worker only while it runs. Each path maps to its
    winning stamp, the one of its last line; GetRecordStamps gives the earlier lines' as well.
*/
ConversionRecord& GetConversionRecord();

/**
    Every stamp that the record's lines give path, in their order, the winning one (of the last
    line) last; none when it has no line. A path has several lines while a replacement of its file
    is on its way (the replaced file's and the new one's), or when its own name stands for presets
    saved under free names in several runs.
*/
std::vector<std::uint64_t> GetRecordStamps(const std::string& path);

/** True when a line of the record gives path the stamp timestamp. */
bool RecordProves(const std::string& path, std::uint64_t timestamp);

/**
    Those of GetRecordStamps(path) that still prove a file of the program's: the stamps of the
    presets saved under a free name instead of path (lines of path + "_" + a number) whose file is
    there, and the stamp of the preset file at path when it is one of them, last.
*/
std::vector<std::uint64_t> GetProvingStamps(const std::string& path);

/**
    Makes the record's lines of path stamps, in order (the last one wins; none takes the path out),
    a change of this program's that the next write applies.
*/
void SetRecordStamps(const std::string& path, const std::vector<std::uint64_t>& stamps);

/** The largest record file read: a bigger one is refused by name, and the record is not written over it. */
extern const std::size_t kMaxConvertedCsvBytes;

/** The number of lines of the record file when this program last read or wrote it. */
std::size_t GetConvertedCsvLineCount();

/** True when this program has changed lines of the record that the record file does not hold yet. */
bool HasUnwrittenRecordChanges();

/** Makes the record's lines of path one of timestamp, a change of this program's that the next write applies. */
void SetRecordLine(const std::string& path, std::uint64_t timestamp);

/** Takes the record's lines of path out, a change of this program's that the next write applies. */
void EraseRecordLine(const std::string& path);

/** The record could not be changed: another program holds its lock and did not let it go in time. */
class RecordHeldElsewhere : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/**
    How long a read or a write of the record waits for another program's lock (30 seconds unless
    set): once a wait ran out, later ones do not wait until a lock is taken or the wait restarts.
*/
void SetRecordLockWait(std::chrono::milliseconds wait);

/** The next lock of the record waits its whole time again: at the start of a scan or a conversion. */
void RestartRecordLockWait();

/**
    The record file, "converted.csv" in the resources folder, which every program of the
    installation keeps: it is changed only under an exclusive lock on "converted.csv.lock" beside
    it, and read under that lock too. The folder is one that other users write: a link at the
    record or at its lock is refused by name, never followed, and both are made readable by every
    user whatever the umask.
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
    then, unless ownRoot is empty, tidies the lines below ownRoot: the empty placeholder that a
    save cut short left at a listed path goes; lines whose file is gone (saves that did not happen,
    listed ahead of them by a conversion that ended abruptly, or presets deleted since) go, but the
    own-name line of a preset saved under a free name stays while that preset's file is there; a
    preset's lines of a replacement that did not happen are left with its file's stamp.
*/
void ReadConvertedCsvAtStart(const std::string& ownRoot);

/**
    Applies this program's changes since its last write to the record file as it is now, under its
    lock: the file is read again, and written whole into a new file of this program's own that is
    put in place by a rename, unless it holds those changes already in lines of the record's form,
    each line whole and once, in order. Throws RecordHeldElsewhere when another program holds the
    lock, a refusal (FileRefused) of a link or special file at the record or its lock, and a
    file-system error when it cannot be locked, read or written; the changes then wait for the
    next write.
*/
void WriteConvertedCsv();

/**
    The system's reason of an error, as a file-system error carries it (with the file's path when
    the reason is a permission); its text for another.
*/
std::string GetSystemReason(const std::exception& error);

/**
    One legacy product's converter: finds the product's presets below the legacy root, converts
    the selected ones into presets of the current product below the new preset root.
*/
class IConverter
{
public:
    /** legacyRoot holds the legacy products' folders, newRoot the current products' preset folders. */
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

    /** The roots given to the constructor. */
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
        With overwrite, the file at the preset's own path is replaced when the record proves it the
        program's (a stamp of its lines) and no other preset of the list shares the path, or when
        it holds this preset's conversion. Else a target that holds this conversion already (the
        same preset but for its time) is kept, whatever the record says; otherwise the preset is a
        new file under the first free name, which replaces nothing, recorded under the path of its
        own name as well. Within a conversion run no file that the run saved or kept is replaced
        or kept again for another preset.
    */
    ConversionState SavePreset(const std::string& productFolder, bool overwrite);

    /** Counts of the entries selected, and in each final state; any thread, under the list's lock. */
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

    /** The time of a conversion run, its presets' timestamp: now, in whole seconds. */
    virtual std::uint64_t RunTime() const;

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
    /** What the conversion run under way (ConvertEntries) knows of the product folder; none between runs. */
    struct RunState;
    RunState* mRun = nullptr;
};
} // namespace Brivant
