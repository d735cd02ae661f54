// The conversion record and its file, "converted.csv", which every program of one installation
// keeps: a program changes the file only under an exclusive lock, by reading it again and applying
// its own changes since its last write, so that no line of another program is ever lost. A path may
// have several lines: the last one wins, and the earlier ones still prove what a file of that
// stamp is (a replacement on its way keeps the replaced file's line until the new file is in
// place). The file lies in a folder that other users write: no link there is followed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "FreeNamedLines.h"
#include "presetfiles/PresetFiles.h"
#include "conversion/IConverter.h"
#include "foundation/FileLock.h"
#include "foundation/FileReading.h"
#include "foundation/FileReplacement.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant
{
namespace
{
namespace fs = boost::filesystem;

const char* const kRecordFile = "converted.csv";
const char* const kLockFile = "converted.csv.lock";
const char* const kTemporaryPrefix = "converted-temp-";
const char* const kTemporarySuffix = ".csv";
/** The mode of the record and of its lock, whatever the umask: every user of the installation reads them. */
constexpr mode_t kSharedFileMode = 0644;

/** How long a write or a read waits for another program's write of the file. */
std::chrono::milliseconds& LockWait()
{
    static std::chrono::milliseconds wait = std::chrono::seconds(30);
    return wait;
}

/**
    True once a wait for the lock ran out and no lock was taken since: a program that holds the
    lock so long is stopped or stuck, and a run waits for it once, not at every write.
*/
bool& LockWaitRanOut()
{
    static bool ranOut = false;
    return ranOut;
}
/** Damaged lines logged one by one; the others are counted. */
constexpr std::size_t kDamagedLinesLogged = 10;

/** The earlier lines of the record's paths that have several, stamps in order, the winning one left out. */
std::map<std::string, std::vector<std::uint64_t>>& EarlierStamps()
{
    static std::map<std::string, std::vector<std::uint64_t>> stamps;
    return stamps;
}

/** The paths whose lines this program changed since its last write: the record holds their lines, or none. */
std::set<std::string>& OwnChanges()
{
    static std::set<std::string> changes;
    return changes;
}

/** The lines of the record file at this program's last read or write of it. */
std::size_t& FileLineCount()
{
    static std::size_t count = 0;
    return count;
}

/** What tells a file from another, or from itself once changed. */
struct FileIdentity
{
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;

    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

/** The identity of the regular file at path (a link is not followed); none for anything else. */
std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat named{};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return std::nullopt;
    return FileIdentity{named.st_dev, named.st_ino, named.st_size, named.st_mtim, named.st_ctim};
}

/**
    The record file as this program last read or wrote it, when it then held every change of this
    program's since, in lines as a write makes them: with no change since, there is nothing to write.
*/
std::optional<FileIdentity>& WrittenFile()
{
    static std::optional<FileIdentity> identity;
    return identity;
}

/** The record file as this program last read it into the record, and what the record held then. */
struct Reading
{
    std::optional<FileIdentity> identity;
    std::string scope;
    std::size_t lines = 0;
};

Reading& LastReading()
{
    static Reading reading;
    return reading;
}

std::string ResourcesFolder()
{
    return CSingleton<Resources>::getInstance()->GetResourcesFolder();
}

fs::filesystem_error SystemError(const std::string& what, const std::string& path, int error)
{
    return fs::filesystem_error(what, path, boost::system::error_code(error, boost::system::system_category()));
}

/**
    The lock of the record file, beside it; where no lock file can be made, its folder. A link
    there is refused, and the file's mode is set, as the record's.
*/
class RecordLock
{
public:
    RecordLock()
    {
        FileLock::Options options;
        options.lockFolderWhereNoFile = true;
        options.refuseLinks = true;
        options.mode = kSharedFileMode;
        options.wait = LockWaitRanOut() ? std::chrono::milliseconds(0) : LockWait();
        mLock = std::make_unique<FileLock>(ResourcesFolder() + "/" + kLockFile, options);
        if (mLock->GetState() == FileLock::State::kHeldElsewhere && options.wait.count() > 0)
            BrivantLog("preset", kLogWarning, "Another program holds the conversion record (its lock ",
                       mLock->GetLockedPath(), ") for more than ", options.wait.count(),
                       " ms: the record is not waited for again until its lock is free");
        if (mLock->GetState() != FileLock::State::kFailed)
            LockWaitRanOut() = !IsHeld();
    }

    bool IsHeld() const { return mLock->GetState() == FileLock::State::kHeld; }

    /** Why it is not held. */
    std::string Reason() const
    {
        return mLock->GetState() == FileLock::State::kHeldElsewhere
                   ? "another program holds the lock of the conversion record " + mLock->GetLockedPath()
                   : mLock->GetError();
    }

    /** Throws why it is not held: another program holds it, it is refused by name, or the system's error. */
    [[noreturn]] void ThrowWhyNotHeld() const
    {
        if (mLock->GetState() == FileLock::State::kHeldElsewhere)
            throw RecordHeldElsewhere("Another program holds the conversion record (its lock " +
                                      mLock->GetLockedPath() + ")");
        if (mLock->IsRefused())
            throw FileRefused(mLock->GetError());
        throw SystemError("could not lock the conversion record: " + mLock->GetError(),
                          ResourcesFolder() + "/" + kLockFile, mLock->GetErrorNumber());
    }

private:
    std::unique_ptr<FileLock> mLock;
};

/** One whole line of the record file, in the file's text. */
struct LineView
{
    std::string_view path;
    std::uint64_t timestamp;
};

/** The timestamp of text in the record's form (decimal digits, no sign, padding or separators); none otherwise. */
std::optional<std::uint64_t> ParseTimestamp(std::string_view text)
{
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

/** The record file as it is now: its text (empty when there is none) and its whole lines. */
struct RecordText
{
    bool exists = false;
    std::string text;
    /** Sorted by path, the lines of one path in the file's order, each stamp of a path once. */
    std::vector<LineView> lines;
    /** The text is the lines in order, each whole and once, as a write makes it. */
    bool canonical = true;
};

using LineIterator = std::vector<LineView>::const_iterator;

/** The end of the lines of line's path, from line on. */
LineIterator EndOfPath(LineIterator line, LineIterator end)
{
    const std::string_view path = line->path;
    while (line != end && line->path == path)
        ++line;
    return line;
}

/**
    The whole lines of record.text, sorted by path; the lines of one path keep their order, and of
    a stamp given twice the later line stays. A line is whole when it ends in a line feed, holds a
    path and its timestamp, after the last ";", is in the record's form; damaged lines are logged
    and left out.
*/
void ParseRecord(RecordText& record, const std::string& fileName)
{
    const std::string& text = record.text;
    std::vector<LineView>& lines = record.lines;
    lines.clear();
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    std::size_t damaged = 0;
    std::size_t number = 0;
    bool sorted = true;
    for (std::size_t position = 0; position < text.size();)
    {
        ++number;
        const std::size_t end = text.find('\n', position);
        const std::string_view line(text.data() + position, (end == std::string::npos ? text.size() : end) - position);
        position = end == std::string::npos ? text.size() : end + 1;
        // A path may hold ";" (a data folder named so); a timestamp never does.
        const std::size_t separator = line.rfind(';');
        const auto timestamp = separator == std::string_view::npos || separator == 0
                                   ? std::nullopt
                                   : ParseTimestamp(line.substr(separator + 1));
        if (end == std::string::npos || !timestamp)
        {
            if (++damaged <= kDamagedLinesLogged)
                BrivantLog("preset", kLogWarning, "Damaged line ", number, " of ", fileName,
                           " ignored : ", std::string(line.substr(0, 120)));
            continue;
        }
        const LineView view{line.substr(0, separator), *timestamp};
        if (!lines.empty() && view.path < lines.back().path)
            sorted = false;
        lines.push_back(view);
    }
    if (damaged > kDamagedLinesLogged)
        BrivantLog("preset", kLogWarning, damaged - kDamagedLinesLogged, " more damaged lines of ", fileName,
                   " ignored");
    if (!sorted)
    {
        // Not as this program writes it: the lines of a path in their order.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const LineView& a, const LineView& b) { return a.path < b.path; });
    }
    // A stamp given twice for a path counts where it is given last.
    std::vector<LineView> unique;
    unique.reserve(lines.size());
    for (auto line = lines.cbegin(); line != lines.cend();)
    {
        const auto pathEnd = EndOfPath(line, lines.cend());
        for (auto stamp = line; stamp != pathEnd; ++stamp)
            if (std::none_of(stamp + 1, pathEnd,
                             [&](const LineView& later) { return later.timestamp == stamp->timestamp; }))
                unique.push_back(*stamp);
        line = pathEnd;
    }
    record.canonical = damaged == 0 && sorted && unique.size() == lines.size();
    lines.swap(unique);
}

/** What is at a path of the record, looked at without following a link. */
enum class FileAt
{
    kNothing,   ///< nothing, for certain
    kEmptyFile, ///< an empty regular file: the placeholder of a save, or another
    kSomething  ///< a file, or what cannot be looked at
};

FileAt LookAt(const std::string& path)
{
    struct stat named{};
    if (::lstat(path.c_str(), &named) != 0)
        return errno == ENOENT ? FileAt::kNothing : FileAt::kSomething;
    return S_ISREG(named.st_mode) && named.st_size == 0 ? FileAt::kEmptyFile : FileAt::kSomething;
}

/** True when nothing is at path, for certain. */
bool IsGone(const std::string& path)
{
    return LookAt(path) == FileAt::kNothing;
}

/**
    Reads the record file at path: a link there is refused by name, as a fifo, a device or a
    folder is, and never followed.
*/
void ReadRecordFile(const std::string& path, RecordText& record)
{
    record.lines.clear();
    try
    {
        record.exists = ReadRegularFileAt(AT_FDCWD, path, path, kMaxConvertedCsvBytes, record.text);
        if (!record.exists)
        {
            // Nothing opens at path (errno tells why): no record yet, or none that can be read.
            const int error = errno;
            if (error != ENOENT)
                throw SystemError("could not read the conversion record", path, error);
        }
    }
    catch (const FileRefused& refused)
    {
        // Refused by name, which the refusal is the reason of: a link, a fifo, a device or a
        // socket there, or a record beyond its bound. A folder fails as a write over it would.
        struct stat named{};
        if (::lstat(path.c_str(), &named) == 0 && S_ISDIR(named.st_mode))
            throw SystemError(refused.what(), path, EISDIR);
        throw;
    }
    ParseRecord(record, path);
}

/** Calls each(stamp) for the record's lines of path in their order, the winning one last. */
template <typename Each>
void ForEachRecordStamp(const std::string& path, Each each)
{
    const ConversionRecord& record = GetConversionRecord();
    const auto winner = record.find(path);
    if (winner == record.end())
        return;
    const auto& earlier = EarlierStamps();
    const auto found = earlier.find(path);
    if (found != earlier.end())
        for (const std::uint64_t stamp : found->second)
            each(stamp);
    each(winner->second);
}

/**
    Calls each(path, timestamp) for the lines [line, end) of the file with this program's changes
    applied, in path order: a changed path has the lines the record holds for it, or none.
*/
template <typename Each>
void ForEachMergedLine(LineIterator line, LineIterator end, Each each)
{
    const std::set<std::string>& changes = OwnChanges();
    auto change = changes.begin();
    while (line != end || change != changes.end())
    {
        if (change == changes.end() || (line != end && line->path < std::string_view(*change)))
        {
            each(line->path, line->timestamp);
            ++line;
        }
        else
        {
            if (line != end && line->path == std::string_view(*change))
                line = EndOfPath(line, end);
            const std::string& path = *change;
            ForEachRecordStamp(path, [&](std::uint64_t stamp) { each(std::string_view(path), stamp); });
            ++change;
        }
    }
}

/**
    Writes the merged record into a new file of this program's own beside target, of the record's
    mode whatever the umask, and puts it in place: the rename replaces whatever is at target (a
    link planted since it was read included) without following it.
*/
void ReplaceRecordFile(const std::string& target, const std::vector<LineView>& lines)
{
    const std::string temporaryName = ConvertedCsvTemporaryName(::getpid());
    const std::string temporary = fs::path(target).parent_path().string() + "/" + temporaryName;
    // Under the lock nobody else writes at this program's number: what is there was left by a
    // program of this number that ended while it wrote, or planted.
    ReplacementOptions options;
    options.mode = kSharedFileMode;
    options.ownsTemporaryName = true;
    FileReplacement file(target, TemporaryNames{temporaryName, ""}, options);
    if (!file.IsOpen())
        throw SystemError("could not create the record", temporary, file.Error());

    bool written = true;
    std::string buffer;
    constexpr std::size_t kChunk = 1 << 20;
    buffer.reserve(kChunk + 4096);
    char digits[24];
    std::size_t count = 0;
    ForEachMergedLine(lines.begin(), lines.end(), [&](std::string_view path, std::uint64_t timestamp) {
        ++count;
        if (!written)
            return;
        buffer.append(path);
        buffer += ';';
        buffer.append(digits, std::to_chars(std::begin(digits), std::end(digits), timestamp).ptr);
        buffer += '\n';
        if (buffer.size() >= kChunk)
        {
            written = file.Write(buffer.data(), buffer.size());
            buffer.clear();
        }
    });
    // On disk before it replaces the earlier record, so that no crash leaves a record cut short.
    if (!written || !file.Write(buffer) || !file.Sync())
        throw SystemError("could not write the record", temporary, file.Error());
    if (!file.Commit())
        throw SystemError("could not replace the record", target, file.Error());
    file.SyncFolder();
    OwnChanges().clear();
    FileLineCount() = count;
    WrittenFile() = IdentityOf(target);
}

/** The lines of path in the file, in their order. */
std::pair<LineIterator, LineIterator> LinesOf(const RecordText& file, std::string_view path)
{
    const auto begin = std::lower_bound(file.lines.begin(), file.lines.end(), path,
                                        [](const LineView& line, std::string_view text) { return line.path < text; });
    auto end = begin;
    while (end != file.lines.end() && end->path == path)
        ++end;
    return {begin, end};
}

/**
    True when writing the record would change the file: it lacks a change of this program's, or
    is not as a write makes it.
*/
bool WouldChangeFile(const RecordText& file)
{
    if (!file.exists || !file.canonical)
        return true;
    for (const std::string& path : OwnChanges())
    {
        auto lines = LinesOf(file, path);
        auto line = lines.first;
        const auto end = lines.second;
        bool same = true;
        ForEachRecordStamp(path, [&](std::uint64_t stamp) {
            same = same && line != end && line->timestamp == stamp;
            if (line != end)
                ++line;
        });
        if (!same || line != end)
            return true;
    }
    return false;
}

/** The path prefix of the lines below root; empty (every line) for an empty root. */
std::string ScopePrefix(const std::string& root)
{
    return root.empty() || root.back() == '/' ? root : root + "/";
}

/** Makes the record the file's lines whose path starts with prefix, with this program's changes applied. */
void TakeMergedRecord(const std::vector<LineView>& lines, const std::string& prefix)
{
    const auto begin = std::lower_bound(lines.begin(), lines.end(), std::string_view(prefix),
                                        [](const LineView& line, std::string_view text) { return line.path < text; });
    auto end = begin;
    while (end != lines.end() && end->path.compare(0, prefix.size(), prefix) == 0)
        ++end;
    ConversionRecord merged;
    std::map<std::string, std::vector<std::uint64_t>> earlier;
    ForEachMergedLine(begin, end, [&](std::string_view path, std::uint64_t timestamp) {
        if (!merged.empty() && std::prev(merged.end())->first == path)
        {
            auto& winner = *std::prev(merged.end());
            earlier[winner.first].push_back(winner.second);
            winner.second = timestamp;
            return;
        }
        merged.emplace_hint(merged.end(), std::string(path), timestamp);
    });
    GetConversionRecord().swap(merged);
    EarlierStamps().swap(earlier);
    FileLineCount() = lines.size();
}

/**
    The stamps of the record's lines of free-named saves of the own-name path path (the lines of
    path + "_" + a number) whose file is still there.
*/
std::set<std::uint64_t> StampsOfFreeNamedSaves(const ConversionRecord& record, const std::string& path)
{
    std::set<std::uint64_t> stamps;
    ForEachFreeNamedLine(record, path, [&](const ConversionRecord::value_type& line) {
        if (!IsGone(line.first))
            stamps.insert(line.second);
        return true;
    });
    return stamps;
}

/**
    The lines that path needs at a start, of stamps (in order, the winning one last): where nothing
    is, those that tie a free-named save still there to its own name; where a preset of the
    program's is (the record proves its stamp) and the path has several lines, those that still
    prove a file; any other file keeps its lines.
*/
std::vector<std::uint64_t> LinesNeeded(const std::string& path, const std::vector<std::uint64_t>& stamps)
{
    if (IsGone(path))
        return GetProvingStamps(path);
    if (stamps.size() < 2)
        return stamps;
    std::vector<std::uint64_t> proving = GetProvingStamps(path);
    JuceBrivantLib::PresetDataId id;
    const bool filed = !proving.empty() && JuceBrivantLib::ReadStoredPresetDataId(path, id) &&
                       proving.back() == id.timestamp;
    return filed ? proving : stamps;
}

/** Removes what writers of the record that ended while they wrote left in its folder. */
void RemoveStaleTemporaryRecords(const std::string& folder)
{
    boost::system::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        if (name.size() > std::strlen(kTemporaryPrefix) + std::strlen(kTemporarySuffix) &&
            name.compare(0, std::strlen(kTemporaryPrefix), kTemporaryPrefix) == 0 &&
            fs::path(name).extension() == kTemporarySuffix)
            ::unlink(entry->path().c_str());
    }
}
} // namespace

ConversionRecord& GetConversionRecord()
{
    static ConversionRecord record;
    return record;
}

// Far beyond what millions of conversions write; a record read takes a little more than its size.
const std::size_t kMaxConvertedCsvBytes = std::size_t(1) << 30;

std::size_t GetConvertedCsvLineCount()
{
    return FileLineCount();
}

bool HasUnwrittenRecordChanges()
{
    return !OwnChanges().empty();
}

std::vector<std::uint64_t> GetRecordStamps(const std::string& path)
{
    std::vector<std::uint64_t> stamps;
    ForEachRecordStamp(path, [&](std::uint64_t stamp) { stamps.push_back(stamp); });
    return stamps;
}

bool RecordProves(const std::string& path, std::uint64_t timestamp)
{
    bool proves = false;
    ForEachRecordStamp(path, [&](std::uint64_t stamp) { proves = proves || stamp == timestamp; });
    return proves;
}

std::vector<std::uint64_t> GetProvingStamps(const std::string& path)
{
    const std::vector<std::uint64_t> stamps = GetRecordStamps(path);
    if (stamps.empty())
        return stamps;
    const std::set<std::uint64_t> freeNamed = StampsOfFreeNamedSaves(GetConversionRecord(), path);
    std::optional<std::uint64_t> stored;
    JuceBrivantLib::PresetDataId id;
    if (!IsGone(path) && JuceBrivantLib::ReadStoredPresetDataId(path, id) &&
        std::find(stamps.begin(), stamps.end(), id.timestamp) != stamps.end())
        stored = id.timestamp;
    std::vector<std::uint64_t> proving;
    for (const std::uint64_t stamp : stamps)
        if (freeNamed.count(stamp) != 0 && stamp != stored)
            proving.push_back(stamp);
    if (stored)
        proving.push_back(*stored);
    return proving;
}

void SetRecordStamps(const std::string& path, const std::vector<std::uint64_t>& stamps)
{
    // Lines that the record holds already are a change only when they are one of this program's
    // since its last write: else they are the file's lines as last read or written.
    if (GetRecordStamps(path) == stamps)
        return;
    OwnChanges().insert(path);
    auto& earlier = EarlierStamps();
    earlier.erase(path);
    if (stamps.empty())
    {
        GetConversionRecord().erase(path);
        return;
    }
    // Each stamp once, where it is given last.
    std::vector<std::uint64_t> before;
    for (auto stamp = stamps.begin(); stamp + 1 != stamps.end(); ++stamp)
        if (std::find(stamp + 1, stamps.end(), *stamp) == stamps.end())
            before.push_back(*stamp);
    if (!before.empty())
        earlier.emplace(path, std::move(before));
    GetConversionRecord()[path] = stamps.back();
}

void SetRecordLine(const std::string& path, std::uint64_t timestamp)
{
    SetRecordStamps(path, {timestamp});
}

void EraseRecordLine(const std::string& path)
{
    SetRecordStamps(path, {});
}

std::string ConvertedCsvTemporaryName(long processId)
{
    return kTemporaryPrefix + std::to_string(processId) + kTemporarySuffix;
}

std::string GetConvertedCsvPath()
{
    return ResourcesFolder() + "/" + kRecordFile;
}

void SetRecordLockWait(std::chrono::milliseconds wait)
{
    LockWait() = wait;
}

void RestartRecordLockWait()
{
    LockWaitRanOut() = false;
}

namespace
{
/**
    Reads the record file into file under lock (taken by the caller) and makes the record its lines
    below root; false (logged) when it cannot be read, the record then left as it is. With
    mayKeep, a file that is still the one last read into the record as it is now is not read again.
*/
bool ReadUnderLock(const RecordLock& lock, const std::string& root, bool mayKeep, RecordText& file)
{
    if (!lock.IsHeld())
        BrivantLog("preset", kLogWarning, "Reading the conversion record without its lock : ", lock.Reason());
    const std::string path = GetConvertedCsvPath();
    const auto identity = IdentityOf(path);
    Reading& last = LastReading();
    if (mayKeep && identity && identity == last.identity && root == last.scope &&
        GetConversionRecord().size() == last.lines)
        return true;
    try
    {
        ReadRecordFile(path, file);
    }
    catch (const std::exception& error)
    {
        // The record as it was: presets of it are not offered as unconverted.
        BrivantLog("preset", kLogError, "Cannot read the conversion record : ", error.what());
        return false;
    }
    TakeMergedRecord(file.lines, ScopePrefix(root));
    WrittenFile() = file.canonical && !HasUnwrittenRecordChanges() ? identity : std::nullopt;
    last = Reading{identity, root, GetConversionRecord().size()};
    return true;
}
} // namespace

void ReadConvertedCsv()
{
    ReadConvertedCsv(std::string());
}

void ReadConvertedCsv(const std::string& ownRoot)
{
    // Under the lock of the writers, so that no write is seen half done.
    const RecordLock lock;
    RecordText file;
    ReadUnderLock(lock, ownRoot, true, file);
}

void ReadConvertedCsvAtStart(const std::string& ownRoot)
{
    const RecordLock lock;
    RecordText file;
    if (!ReadUnderLock(lock, ownRoot, false, file) || ownRoot.empty() || !lock.IsHeld())
        return;

    RemoveStaleTemporaryRecords(ResourcesFolder());
    const ConversionRecord& record = GetConversionRecord();
    const std::string prefix = ScopePrefix(ownRoot);
    const auto own = [&](auto each) {
        for (auto line = record.lower_bound(prefix);
             line != record.end() && line->first.compare(0, prefix.size(), prefix) == 0; ++line)
            each(line->first);
    };
    // The empty placeholder of a save that a kill cut short, which the line written before it was
    // made names: the preset is offered again, and saved in its place.
    own([&](const std::string& path) {
        if (LookAt(path) == FileAt::kEmptyFile && RemoveAbandonedPlaceholder(path))
            BrivantLog("preset", kLogNotice, "Conversion record : removed the placeholder of a save cut short : ",
                       path);
    });
    // Lines of this program's presets whose save did not happen (a conversion that ended abruptly
    // listed them ahead of their saves), whose file is gone since, or of a replacement that did
    // not happen.
    std::vector<std::pair<std::string, std::vector<std::uint64_t>>> changes;
    std::size_t gone = 0;
    own([&](const std::string& path) {
        const std::vector<std::uint64_t> stamps = GetRecordStamps(path);
        std::vector<std::uint64_t> needed = LinesNeeded(path, stamps);
        if (needed == stamps)
            return;
        gone += needed.empty() ? 1 : 0;
        changes.emplace_back(path, std::move(needed));
    });
    if (changes.empty())
        return;
    for (const auto& [path, stamps] : changes)
        SetRecordStamps(path, stamps);
    try
    {
        ReplaceRecordFile(GetConvertedCsvPath(), file.lines);
        BrivantLog("preset", kLogNotice, "Conversion record : ", gone,
                   " lines of presets that were not saved taken out");
    }
    catch (const std::exception& error)
    {
        BrivantLog("preset", kLogError, "Failed to write CSV with error : ", error.what());
    }
}

void WriteConvertedCsv()
{
    const std::string path = GetConvertedCsvPath();
    const RecordLock lock;
    if (!lock.IsHeld())
        lock.ThrowWhyNotHeld();
    const auto identity = IdentityOf(path);
    if (!HasUnwrittenRecordChanges() && identity && identity == WrittenFile())
        return;
    RecordText file;
    ReadRecordFile(path, file);
    if (WouldChangeFile(file))
    {
        ReplaceRecordFile(path, file.lines);
        return;
    }
    // The file holds every change of this program's, as a write would make it.
    OwnChanges().clear();
    FileLineCount() = file.lines.size();
    WrittenFile() = identity;
}
} // namespace Brivant
