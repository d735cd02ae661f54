// The conversion record and its file, "converted.csv", which every program of one installation
// keeps: a program changes the file only under an exclusive lock, by reading it again and applying
// its own changes since its last write, so that no line of another program is ever lost.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/IConverter.h"
#include "foundation/FileDescriptor.h"
#include "foundation/FileLock.h"
#include "foundation/FileReading.h"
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
/** How long a write or a read waits for another program's write of the file. */
constexpr std::chrono::seconds kLockWait{30};
/** Damaged lines logged one by one; the others are counted. */
constexpr std::size_t kDamagedLinesLogged = 10;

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

/** The identity of the regular file at path (a link followed); none for anything else. */
std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat named{};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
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

/** The lock of the record file, beside it; where no lock file can be made, its folder. */
class RecordLock
{
public:
    RecordLock()
    {
        FileLock::Options options;
        options.lockFolderWhereNoFile = true;
        options.wait = kLockWait;
        mLock = std::make_unique<FileLock>(ResourcesFolder() + "/" + kLockFile, options);
    }

    bool IsHeld() const { return mLock->GetState() == FileLock::State::kHeld; }

    /** Why it is not held. */
    std::string Reason() const
    {
        return mLock->GetState() == FileLock::State::kHeldElsewhere
                   ? "another program holds the lock of the conversion record " + mLock->GetLockedPath()
                   : mLock->GetError();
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
    /** Sorted by path, one a path. */
    std::vector<LineView> lines;
    /** The text is the lines in order, each whole and once, as a write makes it. */
    bool canonical = true;
};

/**
    The whole lines of record.text, sorted by path, one a path (the last one of a path wins). A line
    is whole when it ends in a line feed, holds a path and its timestamp is in the record's form;
    damaged lines are logged and left out.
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
        const std::size_t separator = line.find(';');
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
        if (!lines.empty() && !(lines.back().path < view.path))
            sorted = false;
        lines.push_back(view);
    }
    if (damaged > kDamagedLinesLogged)
        BrivantLog("preset", kLogWarning, damaged - kDamagedLinesLogged, " more damaged lines of ", fileName,
                   " ignored");
    record.canonical = damaged == 0 && sorted;
    if (!sorted)
    {
        // Not as this program writes it: the later line of a path wins.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const LineView& a, const LineView& b) { return a.path < b.path; });
        std::vector<LineView> unique;
        unique.reserve(lines.size());
        for (const LineView& line : lines)
        {
            if (!unique.empty() && unique.back().path == line.path)
                unique.back() = line;
            else
                unique.push_back(line);
        }
        lines.swap(unique);
    }
}

/** True when nothing is at path, for certain. */
bool IsGone(const std::string& path)
{
    struct stat named{};
    return ::lstat(path.c_str(), &named) != 0 && errno == ENOENT;
}

void ReadRecordFile(const std::string& path, RecordText& record)
{
    record.lines.clear();
    try
    {
        record.exists = ReadRegularFile(path, kMaxConvertedCsvBytes, record.text);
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
        // Refused by name, which the refusal is the reason of: a fifo, a device or a socket there,
        // or a record beyond its bound. A folder fails as a write over it would.
        struct stat named{};
        if (::stat(path.c_str(), &named) == 0 && S_ISDIR(named.st_mode))
            throw SystemError(refused.what(), path, EISDIR);
        throw;
    }
    ParseRecord(record, path);
}

using LineIterator = std::vector<LineView>::const_iterator;

/**
    Calls each(path, timestamp) for the lines [line, end) of the file with this program's changes
    applied, in path order: a changed path has the line the record holds for it, or none.
*/
template <typename Each>
void ForEachMergedLine(LineIterator line, LineIterator end, Each each)
{
    const ConversionRecord& record = GetConversionRecord();
    const std::set<std::string>& changes = OwnChanges();
    auto change = changes.begin();
    const auto emitChange = [&](const std::string& path) {
        const auto held = record.find(path);
        if (held != record.end())
            each(std::string_view(path), held->second);
    };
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
                ++line;
            emitChange(*change);
            ++change;
        }
    }
}


/** Writes text at the end of descriptor; the error number, or 0. */
int WriteAll(int descriptor, const char* data, std::size_t size)
{
    for (std::size_t written = 0; written < size;)
    {
        const ssize_t count = ::write(descriptor, data + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? errno : EIO;
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

/**
    The file that a write of the record replaces: the record file, or the regular file that the
    link there leads to; a link that leads nowhere, or to anything else, is refused by name.
*/
std::string ReplacedFile(const std::string& recordPath)
{
    struct stat named{};
    if (::lstat(recordPath.c_str(), &named) != 0 || !S_ISLNK(named.st_mode))
        return recordPath;
    boost::system::error_code error;
    const fs::path target = fs::canonical(recordPath, error);
    struct stat led{};
    if (error || ::stat(target.c_str(), &led) != 0 || !S_ISREG(led.st_mode))
        throw SystemError("the conversion record is a link that leads to no regular file", recordPath,
                          error ? error.value() : EINVAL);
    return target.string();
}

/** Writes the merged record into a new file of this program's own beside target and puts it in place. */
void ReplaceRecordFile(const std::string& target, const std::vector<LineView>& lines)
{
    const std::string folder = fs::path(target).parent_path().string();
    const std::string temporary = folder + "/" + ConvertedCsvTemporaryName(::getpid());
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor file(::open(temporary.c_str(), kFlags, 0666));
    if (file.fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0)
    {
        // Left by a program of this number that ended while it wrote (under the lock, nobody else
        // writes it), or something planted there: the name, not what it leads to, goes.
        file.fd = ::open(temporary.c_str(), kFlags, 0666);
    }
    if (file.fd < 0)
        throw SystemError("could not create the record", temporary, errno);

    int failure = 0;
    std::string buffer;
    constexpr std::size_t kChunk = 1 << 20;
    buffer.reserve(kChunk + 4096);
    char digits[24];
    std::size_t count = 0;
    ForEachMergedLine(lines.begin(), lines.end(), [&](std::string_view path, std::uint64_t timestamp) {
        ++count;
        if (failure != 0)
            return;
        buffer.append(path);
        buffer += ';';
        buffer.append(digits, std::to_chars(std::begin(digits), std::end(digits), timestamp).ptr);
        buffer += '\n';
        if (buffer.size() >= kChunk)
        {
            failure = WriteAll(file.fd, buffer.data(), buffer.size());
            buffer.clear();
        }
    });
    if (failure == 0)
        failure = WriteAll(file.fd, buffer.data(), buffer.size());
    // On disk before it replaces the earlier record, so that no crash leaves a record cut short.
    if (failure == 0 && ::fsync(file.fd) != 0)
        failure = errno;
    if (::close(file.fd) != 0 && failure == 0)
        failure = errno;
    file.fd = -1;
    if (failure != 0)
    {
        ::unlink(temporary.c_str());
        throw SystemError("could not write the record", temporary, failure);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0)
    {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw SystemError("could not replace the record", target, error);
    }
    // The rename itself on disk.
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd >= 0)
        ::fsync(directory.fd);
    OwnChanges().clear();
    FileLineCount() = count;
    WrittenFile() = IdentityOf(target);
}

/**
    True when writing the record would change the file: it lacks a change of this program's, or
    is not as a write makes it.
*/
bool WouldChangeFile(const RecordText& file)
{
    if (!file.exists || !file.canonical)
        return true;
    const ConversionRecord& record = GetConversionRecord();
    const auto byPath = [](const LineView& line, std::string_view path) { return line.path < path; };
    for (const std::string& path : OwnChanges())
    {
        const auto line = std::lower_bound(file.lines.begin(), file.lines.end(), std::string_view(path), byPath);
        const bool inFile = line != file.lines.end() && line->path == path;
        const auto held = record.find(path);
        if (inFile != (held != record.end()) || (inFile && line->timestamp != held->second))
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
    ForEachMergedLine(begin, end, [&](std::string_view path, std::uint64_t timestamp) {
        merged.emplace_hint(merged.end(), std::string(path), timestamp);
    });
    GetConversionRecord().swap(merged);
    FileLineCount() = lines.size();
}

/**
    True when the line of path is the own-name line of a preset saved under a free name whose file
    is still there: a line of path + "_" + a number with the same timestamp.
*/
bool KeptByFreeNamedSave(const ConversionRecord& record, const std::string& path, std::uint64_t timestamp)
{
    const std::string prefix = path + "_";
    for (auto line = record.lower_bound(prefix);
         line != record.end() && line->first.compare(0, prefix.size(), prefix) == 0; ++line)
    {
        const std::string suffix = line->first.substr(prefix.size());
        if (line->second == timestamp && !suffix.empty() &&
            suffix.find_first_not_of("0123456789") == std::string::npos && !IsGone(line->first))
            return true;
    }
    return false;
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

void SetRecordLine(const std::string& path, std::uint64_t timestamp)
{
    // A line that the record holds already is a change only when it is one of this program's
    // since its last write: else it is the file's line as last read or written.
    const auto [line, added] = GetConversionRecord().try_emplace(path, timestamp);
    if (!added && line->second == timestamp)
        return;
    line->second = timestamp;
    OwnChanges().insert(path);
}

void EraseRecordLine(const std::string& path)
{
    GetConversionRecord().erase(path);
    OwnChanges().insert(path);
}

std::string ConvertedCsvTemporaryName(long processId)
{
    return kTemporaryPrefix + std::to_string(processId) + kTemporarySuffix;
}

std::string GetConvertedCsvPath()
{
    return ResourcesFolder() + "/" + kRecordFile;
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

    // Lines of this program's presets whose save did not happen (a conversion that ended abruptly
    // listed them ahead of their saves), or whose file is gone since.
    RemoveStaleTemporaryRecords(ResourcesFolder());
    const ConversionRecord& record = GetConversionRecord();
    const std::string prefix = ScopePrefix(ownRoot);
    std::vector<std::string> gone;
    for (auto line = record.lower_bound(prefix);
         line != record.end() && line->first.compare(0, prefix.size(), prefix) == 0; ++line)
        if (IsGone(line->first) && !KeptByFreeNamedSave(record, line->first, line->second))
            gone.push_back(line->first);
    if (gone.empty())
        return;
    for (const std::string& line : gone)
        EraseRecordLine(line);
    try
    {
        ReplaceRecordFile(ReplacedFile(GetConvertedCsvPath()), file.lines);
        BrivantLog("preset", kLogNotice, "Conversion record : ", gone.size(),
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
        throw SystemError("could not lock the conversion record: " + lock.Reason(), path, EWOULDBLOCK);
    const auto identity = IdentityOf(path);
    if (!HasUnwrittenRecordChanges() && identity && identity == WrittenFile())
        return;
    RecordText file;
    ReadRecordFile(path, file);
    if (WouldChangeFile(file))
    {
        ReplaceRecordFile(ReplacedFile(path), file.lines);
        return;
    }
    // The file holds every change of this program's, as a write would make it.
    OwnChanges().clear();
    FileLineCount() = file.lines.size();
    WrittenFile() = identity;
}
} // namespace Brivant
