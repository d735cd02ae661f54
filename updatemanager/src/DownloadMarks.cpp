#include "updatemanager/DownloadMarks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <Poco/Crypto/DigestEngine.h>
#include <Poco/HMACEngine.h>
#include <Poco/SHA1Engine.h>
#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "foundation/FileDescriptor.h"
#include "foundation/FileReplacement.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "platform/DataFolder.h"
#include "platform/DiskImages.h"
#include "platform/FolderListing.h"
#include "platform/PrivateFolder.h"
#include "updatemanager/LogText.h"

namespace Brivant::UpdateManager
{
class DownloadMarks::Hold
{
public:
    explicit Hold(const std::string& folder)
        : mFolder(folder, true)
    {
    }

    /** The checked marks folder, locked against other processes while the hold lives. */
    Platform::PrivateFolder mFolder;
    /** The key of the seals. */
    std::string mSecret;
};

const std::string DownloadMarks::kPartialFolderName = ".brivant-updater";

namespace
{
namespace fs = boost::filesystem;
using boost::property_tree::ptree;

const char* const kCategory = "update_manager";
const char* const kSealName = "user.brivant.mark";
const char* const kSecretName = "secret";
const std::string kRecordExtension = ".json";
const std::string kTemporaryExtension = ".tmp";
constexpr size_t kMaxRecordSize = 64 * 1024;
constexpr size_t kSecretBytes = 32;

// All marks work of the process, which the download workers and the manager's thread share.
std::recursive_mutex gMutex;
std::weak_ptr<DownloadMarks::Hold> gHold;
DownloadMarks::FileSystemFeatures gFeatures;
std::function<void(const std::string&)> gStepHook;
// Partial downloads being written in this process: their partial folder stays while there are any.
int gOpenPartials = 0;
// The product of each download this process started, by key, for its record once the file is bound.
std::map<std::string, std::string> gProducts;

/** Logs text once in the process: a refusal that every look at the marks meets. */
void ReportOnce(const std::string& text)
{
    static std::set<std::string> sReported;
    if (sReported.insert(text).second)
        BrivantLog(kCategory, kLogError, text);
}

std::string Refusal(const std::string& folder, const std::string& why)
{
    return "The folder of the updater's marks " + PathForLog(folder) + " is refused: " + why +
           "; nothing of the updater's is resumed, confirmed, installed or deleted";
}

std::string Hex(const unsigned char* bytes, size_t count)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string RandomHex(size_t bytes)
{
    std::vector<unsigned char> buffer(bytes);
    size_t got = 0;
    while (got < bytes)
    {
        const ssize_t count = ::getrandom(buffer.data() + got, bytes - got, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            throw std::runtime_error(std::string("No random bytes: ") + std::strerror(errno));
        got += static_cast<size_t>(count);
    }
    return Hex(buffer.data(), bytes);
}

std::string ModeText(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

/** What a look at a file saw. */
struct Seen
{
    uint64_t mDevice = 0;
    uint64_t mInode = 0;
    int64_t mBirth = 0;
    uint64_t mSize = 0;
    int64_t mModified = 0;
    uint64_t mLinks = 0;
    mode_t mMode = 0;
};

bool FromStatx(const struct statx& info, Seen& seen)
{
    constexpr unsigned kNeeded = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_NLINK;
    if ((info.stx_mask & kNeeded) != kNeeded)
        return false;
    seen.mDevice = makedev(info.stx_dev_major, info.stx_dev_minor);
    seen.mInode = info.stx_ino;
    seen.mSize = info.stx_size;
    seen.mMode = info.stx_mode;
    seen.mLinks = info.stx_nlink;
    seen.mModified = static_cast<int64_t>(info.stx_mtime.tv_sec) * 1000000000 + info.stx_mtime.tv_nsec;
    seen.mBirth = gFeatures.mBirthTimes && (info.stx_mask & STATX_BTIME) != 0
                      ? static_cast<int64_t>(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec
                      : 0;
    return true;
}

constexpr unsigned kStatxMask =
    STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_NLINK | STATX_BTIME;

bool LookAt(int folder, const std::string& name, Seen& seen)
{
    struct statx info {};
    return ::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, kStatxMask, &info) == 0 && FromStatx(info, seen);
}

bool LookAt(int fd, Seen& seen)
{
    struct statx info {};
    return ::statx(fd, "", AT_EMPTY_PATH, kStatxMask, &info) == 0 && FromStatx(info, seen);
}

bool LookAt(const std::string& path, Seen& seen)
{
    return LookAt(AT_FDCWD, path, seen);
}

/**
    The seal of the file at key as seen: what only the holder of the secret can write. It names
    the file's state as the updater last wrote it: another size or modification time breaks it.
*/
std::string Seal(const std::string& secret, const std::string& key, const Seen& seen)
{
    Poco::HMACEngine<Poco::SHA1Engine> engine(secret);
    engine.update(key + "\n" + std::to_string(seen.mDevice) + "\n" + std::to_string(seen.mInode) + "\n" +
                  std::to_string(seen.mSize) + "\n" + std::to_string(seen.mModified));
    return Poco::DigestEngine::digestToHex(engine.digest());
}

/** The seal the file at path carries; empty when none. */
std::string SealOf(const std::string& path)
{
    if (!gFeatures.mExtendedAttributes)
        return {};
    char value[128];
    const ssize_t length = ::lgetxattr(path.c_str(), kSealName, value, sizeof value);
    return length > 0 ? std::string(value, static_cast<size_t>(length)) : std::string();
}

std::string SealOf(int fd)
{
    if (!gFeatures.mExtendedAttributes)
        return {};
    char value[128];
    const ssize_t length = ::fgetxattr(fd, kSealName, value, sizeof value);
    return length > 0 ? std::string(value, static_cast<size_t>(length)) : std::string();
}

void SetSeal(int fd, const std::string& seal)
{
    if (gFeatures.mExtendedAttributes)
        ::fsetxattr(fd, kSealName, seal.data(), seal.size(), 0);
}

/**
    Where a file of the updater's is bound by its record: its inode and birth, and its size and
    modification time as the updater last wrote it. A partial download being written is bound by
    its inode alone.
*/
struct Binding
{
    bool mPresent = false;
    uint64_t mDevice = 0;
    uint64_t mInode = 0;
    int64_t mBirth = 0;
    uint64_t mSize = 0;
    int64_t mModified = 0;
    bool mWriting = false;

    static Binding Of(const Seen& seen, bool writing = false)
    {
        return Binding{true, seen.mDevice, seen.mInode, seen.mBirth, seen.mSize, seen.mModified, writing};
    }
    /** Whether seen is the file bound (whatever its content). */
    bool IsFile(const Seen& seen) const
    {
        return mPresent && seen.mDevice == mDevice && seen.mInode == mInode && (mBirth == 0 || seen.mBirth == mBirth);
    }
    /** Whether seen is the file bound, as the updater last wrote it. */
    bool Binds(const Seen& seen) const
    {
        return IsFile(seen) && !mWriting && seen.mSize == mSize && seen.mModified == mModified;
    }
};

/** One installer file's record: the installer file, its confirm file, its partial download and the names of files being made in the partial folder. */
struct Record
{
    std::string mFile;
    std::string mProduct;
    Binding mInstaller;
    Binding mConfirm;
    Binding mPartial;
    std::vector<std::string> mPending;

    bool IsEmpty() const
    {
        return !mInstaller.mPresent && !mConfirm.mPresent && !mPartial.mPresent && mPending.empty();
    }
    void Unpend(const std::string& path)
    {
        mPending.erase(std::remove(mPending.begin(), mPending.end(), path), mPending.end());
    }
};

/** The folder and the name of path. */
struct Place
{
    std::string mFolder;
    std::string mName;
};

Place PlaceOf(const std::string& path)
{
    const fs::path full(path);
    return Place{full.parent_path().empty() ? "." : full.parent_path().string(), full.filename().string()};
}

std::string ConfirmKeyOf(const std::string& key)
{
    return key + ".confirm";
}

std::string PartialFolderOf(const std::string& key)
{
    return PlaceOf(key).mFolder + "/" + DownloadMarks::kPartialFolderName;
}

std::string PartialKeyOf(const std::string& key)
{
    return PartialFolderOf(key) + "/" + PlaceOf(key).mName;
}

std::string RecordName(const std::string& key)
{
    Poco::Crypto::DigestEngine engine("MD5");
    engine.update(key);
    return Poco::Crypto::DigestEngine::digestToHex(engine.digest()) + kRecordExtension;
}

ptree ToTree(const Binding& binding)
{
    ptree tree;
    tree.put("device", std::to_string(binding.mDevice));
    tree.put("inode", std::to_string(binding.mInode));
    tree.put("birth", std::to_string(binding.mBirth));
    tree.put("size", std::to_string(binding.mSize));
    tree.put("modified", std::to_string(binding.mModified));
    if (binding.mWriting)
        tree.put("writing", "true");
    return tree;
}

bool FromTree(const ptree& record, const char* key, Binding& binding)
{
    const auto tree = record.get_child_optional(key);
    if (!tree)
        return true;
    const auto device = tree->get_optional<uint64_t>("device");
    const auto inode = tree->get_optional<uint64_t>("inode");
    const auto birth = tree->get_optional<int64_t>("birth");
    const auto size = tree->get_optional<uint64_t>("size");
    const auto modified = tree->get_optional<int64_t>("modified");
    if (!device || !inode || !birth || !size || !modified)
        return false;
    binding = Binding{true, *device, *inode, *birth, *size, *modified, tree->get<std::string>("writing", "") == "true"};
    return true;
}

std::string ToText(const Record& record)
{
    ptree tree;
    tree.put("file", record.mFile);
    tree.put("product", record.mProduct);
    if (record.mInstaller.mPresent)
        tree.put_child("installer", ToTree(record.mInstaller));
    if (record.mConfirm.mPresent)
        tree.put_child("confirm", ToTree(record.mConfirm));
    if (record.mPartial.mPresent)
        tree.put_child("partial", ToTree(record.mPartial));
    if (!record.mPending.empty())
    {
        ptree pending;
        for (const std::string& path : record.mPending)
        {
            ptree item;
            item.put("path", path);
            pending.push_back({"", item});
        }
        tree.put_child("pending", pending);
    }
    std::ostringstream text;
    boost::property_tree::write_json(text, tree, true);
    return text.str();
}

// The text of a record as it was read, or why it does not read as one.
bool FromText(const std::string& text, Record& record, std::string& reason)
{
    if (!JsonWithinLimits(text, kJsonLimits, reason))
        return false;
    ptree tree;
    try
    {
        std::istringstream input(text);
        boost::property_tree::read_json(input, tree);
        record.mFile = tree.get<std::string>("file", "");
        record.mProduct = tree.get<std::string>("product", "");
        if (!FromTree(tree, "installer", record.mInstaller) || !FromTree(tree, "confirm", record.mConfirm) ||
            !FromTree(tree, "partial", record.mPartial))
        {
            reason = "a binding without device, inode, birth, size or modification time";
            return false;
        }
        if (const auto pending = tree.get_child_optional("pending"))
            for (const auto& item : *pending)
                record.mPending.push_back(item.second.get<std::string>("path", ""));
    }
    catch (const std::exception& error)
    {
        reason = std::string("it is no record (") + error.what() + ")";
        return false;
    }
    if (record.mFile.empty())
    {
        reason = "it names no file";
        return false;
    }
    // Only names in the record's own partial folder are ever pending.
    for (const std::string& path : record.mPending)
        if (PlaceOf(path).mFolder != PartialFolderOf(record.mFile))
        {
            reason = "it names a file outside its partial folder as being made";
            return false;
        }
    return true;
}

enum class Reading
{
    kNone,
    kRead,
    kDamaged
};

/** Reads the record named name in the marks folder open as folder; why it is damaged in reason. */
Reading ReadRecordNamed(int folder, const std::string& folderPath, const std::string& name, Record& record,
                        std::string& reason)
{
    std::string text;
    try
    {
        if (!ReadRegularFileAt(folder, name, folderPath + "/" + name, kMaxRecordSize, text))
            return Reading::kNone;
    }
    catch (const FileRefused& refused)
    {
        reason = refused.what();
        return Reading::kDamaged;
    }
    if (!FromText(text, record, reason))
        return Reading::kDamaged;
    return Reading::kRead;
}

/** The record of key: empty (but for its file) when there is none, or when it is damaged or names another file. */
Record ReadRecord(int folder, const std::string& folderPath, const std::string& key)
{
    Record record;
    std::string reason;
    const std::string name = RecordName(key);
    if (folder >= 0)
    {
        const Reading reading = ReadRecordNamed(folder, folderPath, name, record, reason);
        if (reading == Reading::kDamaged)
            ReportOnce("The record " + PathForLog(folderPath + "/" + name) + " of the updater's marks is damaged (" +
                       TextForLog(reason, 1024) + "); it proves nothing");
        if (reading != Reading::kRead || record.mFile != key)
            record = Record();
    }
    record.mFile = key;
    return record;
}

bool SyncFolder(int folder)
{
    return ::fsync(folder) == 0 || errno == EINVAL;
}

/**
    Writes text as name in the private folder open as folder: to a temporary file of its own
    (0600), flushed, then renamed into place and the folder flushed, so that a kill leaves the old
    file or the new one (and at worst a temporary file that the next start removes).
*/
bool ReplaceInFolder(int folder, const std::string& name, const std::string& text, const std::string& step,
                     std::string& error)
{
    ReplacementOptions options;
    options.mode = 0600;
    FileReplacement file(folder, name, HiddenTemporaryNames(name), options);
    const bool stored = file.Write(text) && file.Sync();
    if (stored)
        DownloadMarks::Step(step);
    if (!stored || !file.Commit())
    {
        error = std::strerror(file.Error());
        return false;
    }
    file.SyncFolder();
    return true;
}

bool WriteRecord(DownloadMarks::Hold& hold, const Record& record, std::string& error)
{
    const int folder = hold.mFolder.Descriptor();
    const std::string name = RecordName(record.mFile);
    if (record.IsEmpty())
    {
        if (::unlinkat(folder, name.c_str(), 0) != 0)
        {
            if (errno == ENOENT)
                return true;
            error = std::strerror(errno);
            return false;
        }
        SyncFolder(folder);
        DownloadMarks::Step("record written");
        return true;
    }
    if (!ReplaceInFolder(folder, name, ToText(record), "record temporary written", error))
    {
        error = "the record of " + PathForLog(record.mFile) + " cannot be written in " +
                PathForLog(hold.mFolder.GetPath()) + ": " + error;
        return false;
    }
    DownloadMarks::Step("record written");
    return true;
}

/** Writes record, logging a failure: for the steps whose failure leaves only a file that proves nothing. */
void Rewrite(DownloadMarks::Hold& hold, const Record& record)
{
    std::string error;
    if (!WriteRecord(hold, record, error))
        BrivantLog(kCategory, kLogError, error);
}

/** Why the secret in the marks folder open as folder cannot be trusted; empty when it can, with it in secret. */
std::string ReadSecret(int folder, std::string& secret, bool& present)
{
    present = true;
    const FileDescriptor fd(::openat(folder, kSecretName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0)
    {
        if (errno == ENOENT)
        {
            present = false;
            return {};
        }
        return errno == ELOOP ? "it is a symbolic link" : std::string("it does not open: ") + std::strerror(errno);
    }
    struct stat info {};
    if (::fstat(fd.fd, &info) != 0)
        return std::string("it cannot be examined: ") + std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "it is a folder";
    if (!S_ISREG(info.st_mode))
        return "it is no regular file";
    if (info.st_uid != ::geteuid())
        return "it belongs to another user (user id " + std::to_string(info.st_uid) + ")";
    if ((info.st_mode & 07777) != 0600)
        return "its mode is " + ModeText(info.st_mode) + ", not 0600";
    char text[2 * kSecretBytes + 1];
    ssize_t count = 0;
    while ((count = ::read(fd.fd, text, sizeof text)) < 0 && errno == EINTR)
    {
    }
    const std::string read = count > 0 ? std::string(text, static_cast<size_t>(count)) : std::string();
    if (read.size() != 2 * kSecretBytes || read.find_first_not_of("0123456789abcdef") != std::string::npos)
        return "it holds no secret";
    secret = read;
    return {};
}

/**
    The secret of the seals in the marks folder: a regular file of the user's, mode 0600. One that
    is anything else proves nothing; when create, it is replaced (a folder in its way goes too),
    and a missing one is made.
*/
std::string LoadSecret(int folder, const std::string& folderPath, bool create)
{
    const std::string path = folderPath + "/" + kSecretName;
    std::string secret;
    bool present = false;
    const std::string damage = ReadSecret(folder, secret, present);
    if (damage.empty() && present)
        return secret;
    if (!create)
    {
        if (!damage.empty())
            ReportOnce("The secret of the updater's marks " + PathForLog(path) + " is not used: " + damage +
                       "; no seal proves a file the updater's");
        return {};
    }
    if (!damage.empty())
    {
        BrivantLog(kCategory, kLogWarning, "The secret of the updater's marks ", PathForLog(path), " is made anew (",
                   TextForLog(damage, 1024),
                   "): files sealed before are known as the updater's by their records alone");
        std::string reason;
        if (!Platform::RemoveTree(folder, kSecretName, reason))
        {
            BrivantLog(kCategory, kLogError, "The secret of the updater's marks ", PathForLog(path),
                       " cannot be removed: ", reason);
            return {};
        }
    }
    secret = RandomHex(kSecretBytes);
    std::string error;
    if (!ReplaceInFolder(folder, kSecretName, secret, "secret temporary written", error))
    {
        BrivantLog(kCategory, kLogError, "The secret of the updater's marks cannot be written in ", PathForLog(folderPath),
                   ": ", error);
        return {};
    }
    return secret;
}

/** The marks as this process may read them: through its hold, or the folder as it is. */
struct View
{
    std::shared_ptr<DownloadMarks::Hold> mHold;
    std::unique_ptr<Platform::PrivateFolder> mOwn;
    int mFd = -1;
    std::string mPath;
    std::string mSecret;
};

View OpenView()
{
    View view;
    view.mPath = DownloadMarks::GetFolder().string();
    if (view.mPath.empty())
        return view;
    view.mHold = gHold.lock();
    if (view.mHold)
    {
        view.mFd = view.mHold->mFolder.Descriptor();
        view.mSecret = view.mHold->mSecret;
        return view;
    }
    view.mOwn = std::make_unique<Platform::PrivateFolder>(view.mPath, false);
    if (view.mOwn->IsOpen())
    {
        view.mFd = view.mOwn->Descriptor();
        view.mSecret = LoadSecret(view.mFd, view.mPath, false);
    }
    else if (!view.mOwn->IsMissing())
    {
        ReportOnce(Refusal(view.mPath, view.mOwn->GetError()));
    }
    return view;
}

/** The hold for a change: the process's own, or one taken for it; null (the reason logged) when the marks are not this process's to change. */
std::shared_ptr<DownloadMarks::Hold> Writer()
{
    std::string reason;
    auto hold = DownloadMarks::Take(reason);
    if (!hold)
        ReportOnce(reason);
    return hold;
}

/** Whether seal is the updater's for the file at sealedAs, as seen. */
bool IsSealed(const View& view, const std::string& seal, const std::string& sealedAs, const Seen& seen)
{
    return !view.mSecret.empty() && !seal.empty() && seal == Seal(view.mSecret, sealedAs, seen);
}

/** Whether the file at path, as seen, is one the updater made, as it made it: sealed, or bound by its record. */
bool Proves(const View& view, const std::string& path, const Seen& seen, const Binding& recorded)
{
    return S_ISREG(seen.mMode) && (recorded.Binds(seen) || IsSealed(view, SealOf(path), path, seen));
}

/** The same for the file at path open as fd. */
bool ProvesOpen(const View& view, const std::string& path, int fd, const Binding& recorded)
{
    Seen seen;
    return LookAt(fd, seen) && S_ISREG(seen.mMode) && (recorded.Binds(seen) || IsSealed(view, SealOf(fd), path, seen));
}

/** The folder that holds path, opened by its path; -1 when it does not open. */
int OpenFolderOf(const std::string& path)
{
    return ::open(PlaceOf(path).mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

/**
    Deletes the file at path where it is the updater's (bound as recorded); true when nothing of
    the updater's is left there, with the reason in error otherwise.
*/
bool RemoveOwn(const View& view, const std::string& path, const Binding& recorded, std::string& error)
{
    const FileDescriptor folder(OpenFolderOf(path));
    const std::string name = PlaceOf(path).mName;
    Seen seen;
    if (folder.fd < 0 || !LookAt(folder.fd, name, seen))
    {
        if (errno != ENOENT)
        {
            error = "Could not look at " + PathForLog(path) + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    if (!Proves(view, path, seen, recorded))
    {
        error = PathForLog(path) + " is not the updater's";
        return false;
    }
    if (::unlinkat(folder.fd, name.c_str(), 0) != 0 && errno != ENOENT)
    {
        error = "Could not remove " + PathForLog(path) + ": " + std::strerror(errno);
        return false;
    }
    DownloadMarks::Step("file removed");
    return true;
}

/** The partial folder of key, checked as the updater's own; when create, made where it is missing. */
std::unique_ptr<Platform::PrivateFolder> OpenPartialFolder(const std::string& key, bool create, std::string& error)
{
    auto folder = std::make_unique<Platform::PrivateFolder>(PartialFolderOf(key), create);
    if (!folder->IsOpen() && !folder->IsMissing())
        error = "The folder of the updater's partial downloads " + PathForLog(folder->GetPath()) +
                " is refused: " + folder->GetError();
    else if (!folder->IsOpen())
        error = "The folder of the updater's partial downloads " + PathForLog(folder->GetPath()) + " cannot be made";
    return folder;
}

/**
    Removes the regular file name of the partial folder of key, where only the updater makes files:
    what a run that ended while it made or wrote it left (logged), or a download given up. When
    only, the file must be the one bound there.
*/
void RemoveInPartialFolder(const std::string& key, const std::string& name, const Binding* only, bool left)
{
    std::string error;
    const auto folder = OpenPartialFolder(key, false, error);
    Seen seen;
    if (!folder->IsOpen() || !LookAt(folder->Descriptor(), name, seen) || !S_ISREG(seen.mMode) ||
        (only != nullptr && !only->IsFile(seen)))
        return;
    if (::unlinkat(folder->Descriptor(), name.c_str(), 0) != 0)
        return;
    if (left)
        BrivantLog(kCategory, kLogNotice, "Removed ", PathForLog(folder->GetPath() + "/" + name),
                   ", which a run of the updater left half-written");
    DownloadMarks::Step("file removed");
}

/** Removes the partial folder of key when it is empty and no download of this process writes in it. */
void RemovePartialFolderIfUnused(const std::string& key)
{
    if (gOpenPartials > 0)
        return;
    const FileDescriptor folder(OpenFolderOf(key));
    if (folder.fd >= 0)
        ::unlinkat(folder.fd, DownloadMarks::kPartialFolderName.c_str(), AT_REMOVEDIR);
}

/** Deletes the file at path, bound in the role of key's record, where it is the updater's; true when none of the updater's is left there. */
bool RemoveRecorded(const std::string& key, const std::string& path, Binding Record::*role)
{
    const auto hold = Writer();
    if (!hold)
        return false;
    const View view = OpenView();
    Record record = ReadRecord(view.mFd, view.mPath, key);
    std::string error;
    if (!RemoveOwn(view, path, record.*role, error))
    {
        BrivantLog(kCategory, kLogError, "Not removed: ", error);
        return false;
    }
    if ((record.*role).mPresent)
    {
        record.*role = Binding();
        Rewrite(*hold, record);
    }
    return true;
}

/** Links the file open as fd (named name in partial, or unnamed when name is empty) in as target's name in the folder open as folder. */
bool LinkIn(int fd, int partial, const std::string& name, int folder, const std::string& target, int& linkErrno)
{
    bool linked = false;
    if (name.empty())
    {
        // Through its descriptor's entry; where there is none to see (no /proc), by the
        // descriptor itself (which needs a right a user seldom has).
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        linked = ::linkat(AT_FDCWD, self.c_str(), folder, target.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                 (errno == ENOENT && ::linkat(fd, "", folder, target.c_str(), AT_EMPTY_PATH) == 0);
    }
    else
    {
        linked = ::linkat(partial, name.c_str(), folder, target.c_str(), 0) == 0;
    }
    linkErrno = linked ? 0 : errno;
    if (linked)
        SyncFolder(folder);
    return linked;
}

/**
    A fresh file of the updater's in the partial folder of key, open for reading and appending: an
    unnamed one, or where none can be made, the file name of the partial folder, recorded as
    pending before it is made and as bound (being written) once it is. -1 with the reason.
*/
int MakeInPartialFolder(DownloadMarks::Hold& hold, Record& record, const std::string& name,
                        Platform::PrivateFolder& partial, bool& named, std::string& error)
{
    named = false;
    int fd = -1;
    if (gFeatures.mUnnamedFiles)
        fd = ::openat(partial.Descriptor(), ".", O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    if (gFeatures.mUnnamedFiles && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    {
        error = "Could not create a file in " + PathForLog(partial.GetPath()) + ": " + std::strerror(errno);
        return -1;
    }
    named = true;
    const std::string path = partial.GetPath() + "/" + name;
    record.mPending.push_back(path);
    if (!WriteRecord(hold, record, error))
    {
        record.Unpend(path);
        return -1;
    }
    fd = ::openat(partial.Descriptor(), name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
    const int openErrno = errno;
    Seen seen;
    if (fd < 0 || !LookAt(fd, seen))
    {
        error = "Could not create " + PathForLog(path) + ": " + std::strerror(openErrno);
        if (fd >= 0)
        {
            ::close(fd);
            ::unlinkat(partial.Descriptor(), name.c_str(), 0);
        }
        record.Unpend(path);
        Rewrite(hold, record);
        return -1;
    }
    return fd;
}

/**
    Makes target, a file of key's record, as the updater's with content: made in the partial
    folder, sealed and recorded (into the binding role), then linked in under its name, never over
    a file that is there. The open descriptor, or -1 with the reason.
*/
int MakeOwnFile(DownloadMarks::Hold& hold, Record& record, Binding Record::*role, const std::string& target,
                const std::string& content, const std::string& made, std::string& error)
{
    const Place place = PlaceOf(target);
    const FileDescriptor folder(::open(place.mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0)
    {
        error = "Could not open " + PathForLog(place.mFolder) + ": " + std::strerror(errno);
        return -1;
    }
    const auto partial = OpenPartialFolder(record.mFile, true, error);
    if (!partial->IsOpen())
        return -1;
    // A half-made file of an earlier run under the name goes first.
    RemoveInPartialFolder(record.mFile, place.mName, nullptr, true);
    bool named = false;
    const int fd = MakeInPartialFolder(hold, record, place.mName, *partial, named, error);
    if (fd < 0)
        return -1;
    const std::string pendingPath = partial->GetPath() + "/" + place.mName;
    const auto undo = [&] {
        record.*role = Binding();
        if (named)
            ::unlinkat(partial->Descriptor(), place.mName.c_str(), 0);
        record.Unpend(pendingPath);
        Rewrite(hold, record);
        ::close(fd);
        RemovePartialFolderIfUnused(record.mFile);
    };
    Seen seen;
    if (WriteWhole(fd, content) != 0 || (!content.empty() && ::fsync(fd) != 0) || !LookAt(fd, seen))
    {
        error = "Could not write " + PathForLog(target) + ": " + std::strerror(errno);
        undo();
        return -1;
    }
    SetSeal(fd, Seal(hold.mSecret, target, seen));
    record.*role = Binding::Of(seen);
    if (!WriteRecord(hold, record, error))
    {
        undo();
        return -1;
    }
    int linkErrno = 0;
    if (!LinkIn(fd, partial->Descriptor(), named ? place.mName : std::string(), folder.fd, place.mName, linkErrno))
    {
        error = "Could not create " + PathForLog(target) + ": " + std::strerror(linkErrno);
        undo();
        return -1;
    }
    if (named)
    {
        ::unlinkat(partial->Descriptor(), place.mName.c_str(), 0);
        record.Unpend(pendingPath);
        Rewrite(hold, record);
    }
    DownloadMarks::Step(made);
    RemovePartialFolderIfUnused(record.mFile);
    return fd;
}

/**
    Brings a record read at a start in line with the files: what a run that ended while it wrote
    left goes (files being made or written in the partial folder, an installer file without its
    confirm file, a confirm file without its installer file); bindings to files that are missing
    or no longer as the updater wrote them are dropped. Whether the record changed.
*/
bool Tidy(const View& view, Record& record)
{
    bool changed = !record.mPending.empty();
    for (const std::string& pending : record.mPending)
        RemoveInPartialFolder(record.mFile, PlaceOf(pending).mName, nullptr, true);
    record.mPending.clear();

    const std::string partial = PartialKeyOf(record.mFile);
    if (record.mPartial.mPresent && record.mPartial.mWriting)
    {
        RemoveInPartialFolder(record.mFile, PlaceOf(partial).mName, &record.mPartial, true);
        record.mPartial = Binding();
        changed = true;
    }
    const auto check = [&](Binding& binding, const std::string& path) {
        Seen seen;
        if (binding.mPresent && (!LookAt(path, seen) || !Proves(view, path, seen, binding)))
        {
            binding = Binding();
            changed = true;
        }
    };
    check(record.mInstaller, record.mFile);
    check(record.mConfirm, ConfirmKeyOf(record.mFile));
    check(record.mPartial, partial);
    std::string ignored;
    if (record.mInstaller.mPresent != record.mConfirm.mPresent)
    {
        // A whole download that its run could not confirm, or a confirm file whose download went.
        Binding& single = record.mInstaller.mPresent ? record.mInstaller : record.mConfirm;
        const std::string path = record.mInstaller.mPresent ? record.mFile : ConfirmKeyOf(record.mFile);
        if (RemoveOwn(view, path, single, ignored))
        {
            single = Binding();
            changed = true;
        }
    }
    return changed;
}

/** Every record of the marks folder, read; the damaged ones and the temporary files are removed. */
std::vector<Record> ReadAllRecords(DownloadMarks::Hold& hold, bool removeDamaged)
{
    std::vector<Record> records;
    const int folder = hold.mFolder.Descriptor();
    std::vector<std::string> names;
    if (!Platform::ListFolder(folder, names))
        return records;

    const std::string& path = hold.mFolder.GetPath();
    for (const std::string& name : names)
    {
        const auto endsWith = [&](const std::string& end) {
            return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
        };
        if (removeDamaged && name[0] == '.' && endsWith(kTemporaryExtension))
        {
            ::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        if (!endsWith(kRecordExtension))
            continue;
        Record record;
        std::string reason;
        Reading reading = ReadRecordNamed(folder, path, name, record, reason);
        if (reading == Reading::kRead && RecordName(record.mFile) != name)
        {
            reading = Reading::kDamaged;
            reason = "it names the file of another record";
        }
        if (reading == Reading::kRead)
        {
            records.push_back(record);
            continue;
        }
        if (reading == Reading::kNone || !removeDamaged)
            continue;
        const bool removed = ::unlinkat(folder, name.c_str(), 0) == 0 ||
                             (errno == EISDIR && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0);
        BrivantLog(kCategory, kLogWarning, "The record ", PathForLog(path + "/" + name), " of the updater's marks is damaged (",
                   TextForLog(reason, 1024), removed ? "); it is removed" : "); it cannot be removed");
    }
    SyncFolder(folder);
    return records;
}

/** Removes the updater's sealed files in folder that no record holds (their record was lost or damaged). */
void RemoveUnrecorded(const View& view, const std::string& folderPath, const std::set<std::string>& recorded)
{
    const FileDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::vector<std::string> names;
    if (folder.fd < 0 || !Platform::ListFolder(folder.fd, names))
        return;
    for (const std::string& name : names)
    {
        const std::string path = (fs::path(folderPath) / name).string();
        Seen seen;
        if (recorded.count(path) != 0 || !LookAt(folder.fd, name, seen) || !S_ISREG(seen.mMode))
            continue;
        if (!IsSealed(view, SealOf(path), path, seen))
            continue;
        if (::unlinkat(folder.fd, name.c_str(), 0) == 0)
            BrivantLog(kCategory, kLogNotice, "Removed ", PathForLog(path), ", which an earlier run of the updater left");
    }
}
} // namespace

std::shared_ptr<DownloadMarks::Hold> DownloadMarks::Take(std::string& reason, bool* heldElsewhere)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    if (heldElsewhere != nullptr)
        *heldElsewhere = false;
    if (auto live = gHold.lock())
        return live;
    const std::string folder = GetFolder().string();
    if (folder.empty())
    {
        reason = std::string("The updater has no folder for its marks: ") + Platform::kNoDataFolder;
        return nullptr;
    }
    auto hold = std::make_shared<Hold>(folder);
    if (!hold->mFolder.IsOpen())
    {
        reason = Refusal(folder, hold->mFolder.IsMissing() ? "it cannot be made" : hold->mFolder.GetError());
        return nullptr;
    }
    if (::flock(hold->mFolder.Descriptor(), LOCK_EX | LOCK_NB) != 0)
    {
        const bool busy = errno == EWOULDBLOCK;
        if (heldElsewhere != nullptr)
            *heldElsewhere = busy;
        reason = busy ? "An update is already running: another program of this user holds the updater's marks in " +
                            PathForLog(folder)
                      : Refusal(folder, std::string("it cannot be locked: ") + std::strerror(errno));
        return nullptr;
    }
    hold->mSecret = LoadSecret(hold->mFolder.Descriptor(), folder, true);
    if (hold->mSecret.empty())
    {
        reason = Refusal(folder, "its secret cannot be written");
        return nullptr;
    }
    gHold = hold;
    return hold;
}

fs::path DownloadMarks::GetFolder()
{
    const std::string data = Platform::GetDataFolder();
    return data.empty() ? fs::path() : fs::path(data) / "Marks";
}

std::string DownloadMarks::KeyOf(const fs::path& file)
{
    boost::system::error_code error;
    const fs::path parent = file.parent_path();
    fs::path folder = parent.empty() ? fs::current_path(error) : fs::weakly_canonical(parent, error);
    if (error)
        folder = parent.lexically_normal();
    return (folder / file.filename()).string();
}

fs::path DownloadMarks::PartialFileOf(const fs::path& file)
{
    return fs::path(PartialKeyOf(KeyOf(file)));
}

bool DownloadMarks::Identify(const fs::path& path, FileIdentity& identity)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    Seen seen;
    if (!LookAt(path.string(), seen) || !S_ISREG(seen.mMode))
        return false;
    identity = FileIdentity{seen.mDevice, seen.mInode, seen.mBirth, seen.mSize, seen.mModified};
    return true;
}

bool DownloadMarks::Identify(int fd, FileIdentity& identity)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    Seen seen;
    if (!LookAt(fd, seen) || !S_ISREG(seen.mMode))
        return false;
    identity = FileIdentity{seen.mDevice, seen.mInode, seen.mBirth, seen.mSize, seen.mModified};
    return true;
}

int DownloadMarks::CreatePartialFile(const fs::path& file, const std::string& product, std::string& error)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    std::string reason;
    const auto hold = Take(reason);
    if (!hold)
    {
        error = reason;
        return -1;
    }
    const std::string key = KeyOf(file);
    const std::string partialKey = PartialKeyOf(key);
    Record record = ReadRecord(hold->mFolder.Descriptor(), hold->mFolder.GetPath(), key);
    record.mProduct = product;
    gProducts[key] = product;
    const auto partial = OpenPartialFolder(key, true, error);
    if (!partial->IsOpen())
        return -1;
    Seen seen;
    if (LookAt(partial->Descriptor(), PlaceOf(partialKey).mName, seen))
    {
        error = "Could not start the download: " + PathForLog(partialKey) + " is in the way";
        return -1;
    }
    bool named = false;
    ++gOpenPartials;
    const int fd = MakeInPartialFolder(*hold, record, PlaceOf(partialKey).mName, *partial, named, error);
    if (fd < 0)
    {
        --gOpenPartials;
        RemovePartialFolderIfUnused(key);
        return -1;
    }
    if (named)
    {
        // Named before it is whole: bound as being written, which the next start clears away.
        LookAt(fd, seen);
        record.mPartial = Binding::Of(seen, true);
        record.Unpend(partialKey);
        Rewrite(*hold, record);
        Step("partial file made");
    }
    return fd;
}

int DownloadMarks::OpenPartialFile(const fs::path& file, std::string& error)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const auto hold = Writer();
    if (!hold)
    {
        error = "The marks of the updater's files cannot be changed";
        return -1;
    }
    const View view = OpenView();
    const std::string key = KeyOf(file);
    const std::string partialKey = PartialKeyOf(key);
    const auto partial = OpenPartialFolder(key, false, error);
    if (!partial->IsOpen())
        return -1;
    const int fd = ::openat(partial->Descriptor(), PlaceOf(partialKey).mName.c_str(),
                            O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        error = "Could not open " + PathForLog(partialKey) + ": " + std::strerror(errno);
        return -1;
    }
    Record record = ReadRecord(view.mFd, view.mPath, key);
    Seen seen;
    if (!ProvesOpen(view, partialKey, fd, record.mPartial) || !LookAt(fd, seen))
    {
        ::close(fd);
        error = PathForLog(partialKey) + " is not the updater's as it wrote it";
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    // Appended to from now on: until it is sealed again, it is bound as being written.
    record.mPartial = Binding::Of(seen, true);
    if (!WriteRecord(*hold, record, error))
    {
        ::close(fd);
        return -1;
    }
    ++gOpenPartials;
    return fd;
}

bool DownloadMarks::KeepPartialFile(const fs::path& file, int fd, std::string& error)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const std::string key = KeyOf(file);
    const std::string partialKey = PartialKeyOf(key);
    Seen seen;
    const auto hold = Writer();
    if (!hold || !LookAt(fd, seen) || seen.mSize == 0)
    {
        error = hold ? "Nothing of " + PathForLog(key) + " is kept"
                     : std::string("The marks of the updater's files cannot be changed");
        DiscardPartialFile(file, fd);
        return false;
    }
    Record record = ReadRecord(hold->mFolder.Descriptor(), hold->mFolder.GetPath(), key);
    if (record.mProduct.empty())
        record.mProduct = gProducts[key];
    SetSeal(fd, Seal(hold->mSecret, partialKey, seen));
    record.mPartial = Binding::Of(seen);
    if (!WriteRecord(*hold, record, error))
    {
        DiscardPartialFile(file, fd);
        return false;
    }
    if (seen.mLinks == 0)
    {
        const auto partial = OpenPartialFolder(key, false, error);
        int linkErrno = 0;
        if (!partial->IsOpen() ||
            !LinkIn(fd, -1, std::string(), partial->Descriptor(), PlaceOf(partialKey).mName, linkErrno))
        {
            if (partial->IsOpen())
                error = "Could not keep " + PathForLog(partialKey) + ": " + std::strerror(linkErrno);
            DiscardPartialFile(file, fd);
            return false;
        }
    }
    Step("partial file kept");
    --gOpenPartials;
    return true;
}

bool DownloadMarks::CompleteDownload(const fs::path& file, int fd, std::string& error)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const auto hold = Writer();
    const View view = OpenView();
    const std::string key = KeyOf(file);
    const std::string partialKey = PartialKeyOf(key);
    const Place place = PlaceOf(key);
    const FileDescriptor folder(::open(place.mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Seen seen;
    if (!hold || folder.fd < 0 || !LookAt(fd, seen))
    {
        error = !hold ? "The marks of the updater's files cannot be changed"
                      : "Could not open " + PathForLog(place.mFolder) + ": " + std::strerror(errno);
        DiscardPartialFile(file, fd);
        return false;
    }
    Record record = ReadRecord(view.mFd, view.mPath, key);
    if (record.mProduct.empty())
        record.mProduct = gProducts[key];
    // An earlier download of the updater's under the name gives way; any other file keeps it.
    if (!RemoveOwn(view, key, record.mInstaller, error))
    {
        error = "The download is not put in place: " + error;
        DiscardPartialFile(file, fd);
        return false;
    }
    SetSeal(fd, Seal(hold->mSecret, key, seen));
    record.mInstaller = Binding::Of(seen);
    if (!WriteRecord(*hold, record, error))
    {
        DiscardPartialFile(file, fd);
        return false;
    }
    const auto partial = OpenPartialFolder(key, false, error);
    int linkErrno = 0;
    const std::string partialName = seen.mLinks == 0 ? std::string() : place.mName;
    if (!partial->IsOpen() || !LinkIn(fd, partial->Descriptor(), partialName, folder.fd, place.mName, linkErrno))
    {
        if (partial->IsOpen())
            error = "Could not create " + PathForLog(key) + ": " + std::strerror(linkErrno);
        record.mInstaller = Binding();
        Rewrite(*hold, record);
        DiscardPartialFile(file, fd);
        return false;
    }
    if (!partialName.empty())
    {
        ::unlinkat(partial->Descriptor(), partialName.c_str(), 0);
        record.mPartial = Binding();
        Rewrite(*hold, record);
    }
    Step("installer file made");
    --gOpenPartials;
    RemovePartialFolderIfUnused(key);
    return true;
}

void DownloadMarks::DiscardPartialFile(const fs::path& file, int fd)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const std::string key = KeyOf(file);
    const std::string partialKey = PartialKeyOf(key);
    Seen open;
    if (LookAt(fd, open) && open.mLinks > 0)
    {
        // Named in the partial folder: the name goes where it still names this file.
        const Binding thisFile = Binding::Of(open);
        RemoveInPartialFolder(key, PlaceOf(partialKey).mName, &thisFile, false);
    }
    if (const auto hold = Writer())
    {
        Record record = ReadRecord(hold->mFolder.Descriptor(), hold->mFolder.GetPath(), key);
        if (record.mPartial.mPresent || !record.mPending.empty())
        {
            record.mPartial = Binding();
            record.mPending.clear();
            Rewrite(*hold, record);
        }
    }
    --gOpenPartials;
    RemovePartialFolderIfUnused(key);
}

int64_t DownloadMarks::PartialSize(const fs::path& file)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const View view = OpenView();
    const std::string key = KeyOf(file);
    const std::string partialKey = PartialKeyOf(key);
    Seen seen;
    if (!LookAt(partialKey, seen) || !Proves(view, partialKey, seen, ReadRecord(view.mFd, view.mPath, key).mPartial))
        return -1;
    return static_cast<int64_t>(seen.mSize);
}

bool DownloadMarks::IsPartialFree(const fs::path& file)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const View view = OpenView();
    const std::string key = KeyOf(file);
    const std::string partialKey = PartialKeyOf(key);
    Seen seen;
    if (!LookAt(partialKey, seen))
        return errno == ENOENT || errno == ENOTDIR;
    const Record record = ReadRecord(view.mFd, view.mPath, key);
    // The updater's own, kept or being written (which the next start clears away).
    return Proves(view, partialKey, seen, record.mPartial) ||
           (record.mPartial.mWriting && record.mPartial.IsFile(seen)) ||
           std::find(record.mPending.begin(), record.mPending.end(), partialKey) != record.mPending.end();
}

bool DownloadMarks::WriteConfirmFile(const fs::path& file, const fs::path& confirm, const std::string& content,
                                     std::string& error)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    std::string reason;
    const auto hold = Take(reason);
    if (!hold)
    {
        error = reason;
        return false;
    }
    const View view = OpenView();
    const std::string key = KeyOf(file);
    const std::string confirmKey = KeyOf(confirm);
    if (confirmKey != ConfirmKeyOf(key))
    {
        error = PathForLog(confirmKey) + " is no confirm file of " + PathForLog(key);
        return false;
    }
    Record record = ReadRecord(view.mFd, view.mPath, key);
    Seen seen;
    if (!LookAt(key, seen) || !Proves(view, key, seen, record.mInstaller))
    {
        error = PathForLog(key) + " is not the file the updater downloaded";
        return false;
    }
    if (!RemoveOwn(view, confirmKey, record.mConfirm, error))
        return false;
    record.mConfirm = Binding();
    const int fd = MakeOwnFile(*hold, record, &Record::mConfirm, confirmKey, content, "confirm file made", error);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool DownloadMarks::MarkFile(const fs::path& file)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const auto hold = Writer();
    if (!hold)
        return false;
    const std::string key = KeyOf(file);
    const FileDescriptor fd(::open(key.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    Seen seen;
    if (fd.fd < 0 || !LookAt(fd.fd, seen) || !S_ISREG(seen.mMode))
        return false;
    SetSeal(fd.fd, Seal(hold->mSecret, key, seen));
    Record record = ReadRecord(hold->mFolder.Descriptor(), hold->mFolder.GetPath(), key);
    record.mInstaller = Binding::Of(seen);
    std::string error;
    return WriteRecord(*hold, record, error);
}

bool DownloadMarks::IsMarkedFile(const fs::path& file)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const View view = OpenView();
    const std::string key = KeyOf(file);
    Seen seen;
    if (!LookAt(key, seen))
        return false;
    return Proves(view, key, seen, ReadRecord(view.mFd, view.mPath, key).mInstaller);
}

bool DownloadMarks::IsMarkedOpenFile(const fs::path& file, int fd)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const View view = OpenView();
    const std::string key = KeyOf(file);
    return ProvesOpen(view, key, fd, ReadRecord(view.mFd, view.mPath, key).mInstaller);
}

bool DownloadMarks::IsMarkedConfirmFile(const fs::path& file, const fs::path& confirm)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const View view = OpenView();
    const std::string key = KeyOf(file);
    const std::string confirmKey = KeyOf(confirm);
    Seen seen;
    if (confirmKey != ConfirmKeyOf(key) || !LookAt(confirmKey, seen))
        return false;
    return Proves(view, confirmKey, seen, ReadRecord(view.mFd, view.mPath, key).mConfirm);
}

bool DownloadMarks::RemoveFile(const fs::path& file)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const std::string key = KeyOf(file);
    return RemoveRecorded(key, key, &Record::mInstaller);
}

bool DownloadMarks::RemoveConfirmFile(const fs::path& file, const fs::path& confirm)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const std::string key = KeyOf(file);
    return KeyOf(confirm) == ConfirmKeyOf(key) && RemoveRecorded(key, ConfirmKeyOf(key), &Record::mConfirm);
}

bool DownloadMarks::RemovePartialFile(const fs::path& file)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const std::string key = KeyOf(file);
    const bool removed = RemoveRecorded(key, PartialKeyOf(key), &Record::mPartial);
    RemovePartialFolderIfUnused(key);
    return removed;
}

void DownloadMarks::Forget(const fs::path& file)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const auto hold = Writer();
    if (!hold)
        return;
    Record record;
    record.mFile = KeyOf(file);
    Rewrite(*hold, record);
}

void DownloadMarks::CleanUp(const fs::path& downloadFolder)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    std::string reason;
    const auto hold = Take(reason);
    if (!hold)
        return;
    const View view = OpenView();
    std::set<std::string> recorded;
    std::set<std::string> partialFolders;
    for (Record& record : ReadAllRecords(*hold, true))
    {
        if (Tidy(view, record))
            Rewrite(*hold, record);
        if (record.mInstaller.mPresent)
            recorded.insert(record.mFile);
        if (record.mConfirm.mPresent)
            recorded.insert(ConfirmKeyOf(record.mFile));
        if (record.mPartial.mPresent)
            recorded.insert(PartialKeyOf(record.mFile));
        partialFolders.insert(record.mFile);
    }
    if (!downloadFolder.empty())
    {
        const std::string key = KeyOf(downloadFolder / "x");
        if (!view.mSecret.empty() && gFeatures.mExtendedAttributes)
        {
            RemoveUnrecorded(view, PlaceOf(key).mFolder, recorded);
            RemoveUnrecorded(view, PartialFolderOf(key), recorded);
        }
        partialFolders.insert(key);
    }
    for (const std::string& file : partialFolders)
        RemovePartialFolderIfUnused(file);
}

void DownloadMarks::RemoveOtherFiles(const std::string& product, const fs::path& file)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    if (product.empty())
        return;
    std::string reason;
    const auto hold = Take(reason);
    if (!hold)
        return;
    const View view = OpenView();
    const std::string key = KeyOf(file);
    for (Record& record : ReadAllRecords(*hold, false))
    {
        if (record.mProduct != product || record.mFile == key)
            continue;
        std::string error;
        const bool hadDownload = record.mInstaller.mPresent || record.mPartial.mPresent;
        bool gone = RemoveOwn(view, record.mFile, record.mInstaller, error);
        gone = RemoveOwn(view, ConfirmKeyOf(record.mFile), record.mConfirm, error) && gone;
        gone = RemoveOwn(view, PartialKeyOf(record.mFile), record.mPartial, error) && gone;
        if (gone && hadDownload)
            BrivantLog(kCategory, kLogNotice, "Removed the earlier download ", PathForLog(record.mFile), " of ",
                       TextForLog(product), ": the update service names another file");
        for (const std::string& pending : record.mPending)
            RemoveInPartialFolder(record.mFile, PlaceOf(pending).mName, nullptr, true);
        record.mInstaller = Binding();
        record.mConfirm = Binding();
        record.mPartial = Binding();
        record.mPending.clear();
        Rewrite(*hold, record);
        RemovePartialFolderIfUnused(record.mFile);
    }
}

void DownloadMarks::SetFileSystemFeaturesForTesting(const FileSystemFeatures& features)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    gFeatures = features;
}

void DownloadMarks::SetStepHookForTesting(std::function<void(const std::string&)> hook)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    gStepHook = std::move(hook);
}

void DownloadMarks::Step(const std::string& step)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    if (gStepHook)
        gStepHook(step);
}
} // namespace Brivant::UpdateManager
