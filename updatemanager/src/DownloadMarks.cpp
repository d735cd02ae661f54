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
#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "foundation/FileReading.h"
#include "foundation/FileReplacement.h"
#include "foundation/Log.h"
#include "platform/DataFolder.h"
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

/** A file this process made, held open: while it is, no other file can take its inode. */
struct HeldFile
{
    int mFd = -1;
    /** The key of the record that holds it. */
    std::string mRecord;
    /** Whether a later run can prove it the updater's (a seal or a birth time binds it). */
    bool mDurable = false;
};
std::map<std::string, HeldFile> gHeld;

void Step(const std::string& step)
{
    if (gStepHook)
        gStepHook(step);
}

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

/** What a look at a file saw. */
struct Seen
{
    uint64_t mDevice = 0;
    uint64_t mInode = 0;
    int64_t mBirth = 0;
    uint64_t mSize = 0;
    mode_t mMode = 0;
};

bool FromStatx(const struct statx& info, Seen& seen)
{
    if ((info.stx_mask & (STATX_TYPE | STATX_INO)) != (STATX_TYPE | STATX_INO))
        return false;
    seen.mDevice = makedev(info.stx_dev_major, info.stx_dev_minor);
    seen.mInode = info.stx_ino;
    seen.mSize = info.stx_size;
    seen.mMode = info.stx_mode;
    seen.mBirth = gFeatures.mBirthTimes && (info.stx_mask & STATX_BTIME) != 0
                      ? static_cast<int64_t>(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec
                      : 0;
    return true;
}

constexpr unsigned kStatxMask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_BTIME;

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

/** The seal of the file at key with the inode seen: what only the holder of the secret can write. */
std::string Seal(const std::string& secret, const std::string& key, const Seen& seen)
{
    Poco::HMACEngine<Poco::SHA1Engine> engine(secret);
    engine.update(key + "\n" + std::to_string(seen.mDevice) + "\n" + std::to_string(seen.mInode));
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

bool SetSeal(int fd, const std::string& seal)
{
    return gFeatures.mExtendedAttributes && ::fsetxattr(fd, kSealName, seal.data(), seal.size(), 0) == 0;
}

/** Where a file of the updater's is bound by its record: its inode and its birth. */
struct Binding
{
    bool mPresent = false;
    uint64_t mDevice = 0;
    uint64_t mInode = 0;
    int64_t mBirth = 0;

    static Binding Of(const Seen& seen) { return Binding{true, seen.mDevice, seen.mInode, seen.mBirth}; }
    bool Binds(const Seen& seen) const
    {
        return mPresent && mBirth != 0 && seen.mBirth == mBirth && seen.mDevice == mDevice && seen.mInode == mInode;
    }
};

/** A file whose name appears before it is bound (where no unnamed file can be made), and the key it is sealed for. */
struct Pending
{
    std::string mPath;
    std::string mSealedAs;
};

/** One installer file's record. */
struct Record
{
    std::string mFile;
    std::string mProduct;
    Binding mInstaller;
    Binding mConfirm;
    std::vector<Pending> mPending;

    bool IsEmpty() const { return !mInstaller.mPresent && !mConfirm.mPresent && mPending.empty(); }
};

std::string ConfirmKeyOf(const std::string& key)
{
    return key + ".confirm";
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
    if (!device || !inode || !birth)
        return false;
    binding = Binding{true, *device, *inode, *birth};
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
    if (!record.mPending.empty())
    {
        ptree pending;
        for (const Pending& entry : record.mPending)
        {
            ptree item;
            item.put("path", entry.mPath);
            item.put("sealed", entry.mSealedAs);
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
        if (!FromTree(tree, "installer", record.mInstaller) || !FromTree(tree, "confirm", record.mConfirm))
        {
            reason = "a binding without device, inode or birth";
            return false;
        }
        if (const auto pending = tree.get_child_optional("pending"))
            for (const auto& item : *pending)
                record.mPending.push_back({item.second.get<std::string>("path", ""), item.second.get<std::string>("sealed", "")});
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
    Writes text as name in the private folder open as folder: to a temporary file of its own,
    flushed, then renamed into place and the folder flushed, so that a kill leaves the old file
    or the new one (and at worst a temporary file that the next start removes).
*/
bool ReplaceInFolder(int folder, const std::string& name, const std::string& text, const std::string& step,
                     std::string& error)
{
    const std::string temporary = "." + name + "." + RandomHex(4) + kTemporaryExtension;
    const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        error = std::strerror(errno);
        return false;
    }
    const bool stored = WriteWhole(fd, text) == 0 && ::fsync(fd) == 0;
    const int storeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (stored && closed)
        Step(step);
    if (!stored || !closed || ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
    {
        error = std::strerror(stored && closed ? errno : storeErrno);
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    SyncFolder(folder);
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
        Step("record written");
        return true;
    }
    if (!ReplaceInFolder(folder, name, ToText(record), "record temporary written", error))
    {
        error = "the record of " + PathForLog(record.mFile) + " cannot be written in " +
                PathForLog(hold.mFolder.GetPath()) + ": " + error;
        return false;
    }
    Step("record written");
    return true;
}

/** The secret of the seals in the marks folder; made when create and there is none that reads. */
std::string LoadSecret(int folder, const std::string& folderPath, bool create)
{
    std::string text;
    std::string damage;
    try
    {
        if (ReadRegularFileAt(folder, kSecretName, folderPath + "/" + kSecretName, 4 * kSecretBytes, text) &&
            text.size() == 2 * kSecretBytes && text.find_first_not_of("0123456789abcdef") == std::string::npos)
            return text;
        if (!text.empty())
            damage = "it holds no secret";
    }
    catch (const FileRefused& refused)
    {
        damage = refused.what();
    }
    if (!create)
        return {};
    if (!damage.empty())
    {
        BrivantLog(kCategory, kLogWarning, "The secret of the updater's marks is made anew (", TextForLog(damage, 1024),
                   "): files sealed before are no longer known as the updater's");
        ::unlinkat(folder, kSecretName, 0);
        ::unlinkat(folder, kSecretName, AT_REMOVEDIR);
    }
    const std::string secret = RandomHex(kSecretBytes);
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

/** Whether this process made the file at path, as seen, and holds it still. */
bool IsHeld(const std::string& path, const Seen& seen)
{
    const auto held = gHeld.find(path);
    Seen open;
    return held != gHeld.end() && LookAt(held->second.mFd, open) && open.mDevice == seen.mDevice &&
           open.mInode == seen.mInode;
}

/** Whether seal is the updater's for the file at sealedAs, as seen. */
bool IsSealed(const View& view, const std::string& seal, const std::string& sealedAs, const Seen& seen)
{
    return !view.mSecret.empty() && !seal.empty() && seal == Seal(view.mSecret, sealedAs, seen);
}

/** Whether the file at path, as seen, is one the updater made: held open by this process, sealed, or bound by its record. */
bool Proves(const View& view, const std::string& path, const std::string& sealedAs, const Seen& seen,
            const Binding& recorded)
{
    return S_ISREG(seen.mMode) &&
           (IsHeld(path, seen) || IsSealed(view, SealOf(path), sealedAs, seen) || recorded.Binds(seen));
}

/** The same for the file at path open as fd. */
bool ProvesOpen(const View& view, const std::string& path, int fd, const Binding& recorded)
{
    Seen seen;
    return LookAt(fd, seen) && S_ISREG(seen.mMode) &&
           (IsHeld(path, seen) || IsSealed(view, SealOf(fd), path, seen) || recorded.Binds(seen));
}

void Release(const std::string& path)
{
    const auto held = gHeld.find(path);
    if (held == gHeld.end())
        return;
    ::close(held->second.mFd);
    gHeld.erase(held);
}

void KeepOpen(const std::string& path, int fd, const std::string& record, bool durable)
{
    Release(path);
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0)
        gHeld[path] = HeldFile{copy, record, durable};
}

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

/** Closes the descriptor when it goes. */
struct Descriptor
{
    explicit Descriptor(int value)
        : mFd(value)
    {
    }
    ~Descriptor()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int mFd;
};

/**
    Deletes the file at path where it is the updater's (sealed as sealedAs, or bound as recorded);
    true when nothing of the updater's is left there, with the reason in error otherwise.
*/
bool RemoveOwn(const View& view, const std::string& path, const std::string& sealedAs, const Binding& recorded,
               std::string& error)
{
    const Place place = PlaceOf(path);
    const Descriptor folder(::open(place.mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Seen seen;
    if (folder.mFd < 0 || !LookAt(folder.mFd, place.mName, seen))
    {
        if (errno != ENOENT)
        {
            error = "Could not look at " + PathForLog(path) + ": " + std::strerror(errno);
            return false;
        }
        Release(path);
        return true;
    }
    if (!Proves(view, path, sealedAs, seen, recorded))
    {
        error = PathForLog(path) + " is not the updater's";
        return false;
    }
    if (::unlinkat(folder.mFd, place.mName.c_str(), 0) != 0 && errno != ENOENT)
    {
        error = "Could not remove " + PathForLog(path) + ": " + std::strerror(errno);
        return false;
    }
    Release(path);
    Step("file removed");
    return true;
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
    if (!RemoveOwn(view, path, path, record.*role, error))
    {
        BrivantLog(kCategory, kLogError, "Not removed: ", error);
        return false;
    }
    if ((record.*role).mPresent)
    {
        record.*role = Binding();
        if (!WriteRecord(*hold, record, error))
            BrivantLog(kCategory, kLogError, error);
    }
    return true;
}

/**
    Makes the file at path, of the record, as the updater's with content: unnamed, sealed and
    recorded (into the binding role) before it is linked in under its name, never over a file that
    is there; where no unnamed file can be made, its name is recorded as pending first. The open
    descriptor for appending, or -1 with the reason.
*/
int MakeOwnFile(DownloadMarks::Hold& hold, Record& record, Binding Record::*role, const std::string& path,
                const std::string& content, const std::string& made, std::string& error, bool unnamed = true)
{
    const Place place = PlaceOf(path);
    const Descriptor folder(::open(place.mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.mFd < 0)
    {
        error = "Could not open " + PathForLog(place.mFolder) + ": " + std::strerror(errno);
        return -1;
    }
    int fd = -1;
    bool named = false;
    unnamed = unnamed && gFeatures.mUnnamedFiles;
    if (unnamed)
        fd = ::openat(folder.mFd, ".", O_TMPFILE | O_WRONLY | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0 && (!unnamed || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    {
        named = true;
        record.mPending.push_back({path, path});
        if (!WriteRecord(hold, record, error))
        {
            record.mPending.pop_back();
            return -1;
        }
        fd = ::openat(folder.mFd, place.mName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
    }
    const int openErrno = errno;
    const auto unpend = [&] {
        if (!named)
            return;
        record.mPending.pop_back();
        std::string ignored;
        WriteRecord(hold, record, ignored);
    };
    if (fd < 0)
    {
        error = "Could not create " + PathForLog(path) + ": " + std::strerror(openErrno);
        unpend();
        return -1;
    }
    Seen seen;
    const bool looked = LookAt(fd, seen);
    const bool sealed = looked && SetSeal(fd, Seal(hold.mSecret, path, seen));
    const bool stored = looked && WriteWhole(fd, content) == 0 && (content.empty() || ::fsync(fd) == 0);
    if (!stored)
    {
        error = "Could not write " + PathForLog(path) + ": " + std::strerror(errno);
        if (named)
            ::unlinkat(folder.mFd, place.mName.c_str(), 0);
        ::close(fd);
        unpend();
        return -1;
    }
    if (named)
        record.mPending.pop_back();
    record.*role = Binding::Of(seen);
    if (!WriteRecord(hold, record, error))
    {
        record.*role = Binding();
        if (named)
            ::unlinkat(folder.mFd, place.mName.c_str(), 0);
        ::close(fd);
        return -1;
    }
    if (!named)
    {
        // Linked in through its descriptor's entry; where there is none to see (no /proc), by the
        // descriptor itself (which needs a right a user seldom has), else it is made by name.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const bool linked =
            ::linkat(AT_FDCWD, self.c_str(), folder.mFd, place.mName.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT && ::linkat(fd, "", folder.mFd, place.mName.c_str(), AT_EMPTY_PATH) == 0);
        const int linkErrno = errno;
        if (!linked)
        {
            ::close(fd);
            record.*role = Binding();
            std::string ignored;
            if (linkErrno != EEXIST)
                return MakeOwnFile(hold, record, role, path, content, made, error, false);
            error = "Could not create " + PathForLog(path) + ": " + std::strerror(linkErrno);
            WriteRecord(hold, record, ignored);
            return -1;
        }
        SyncFolder(folder.mFd);
    }
    Step(made);
    KeepOpen(path, fd, record.mFile, sealed || seen.mBirth != 0);
    return fd;
}

/**
    Brings a record read at a start in line with the files: its half-made files go, and so do its
    bindings to files that are missing or no longer the updater's; a confirm file whose installer
    file is gone goes too. Whether the record changed.
*/
bool Tidy(const View& view, Record& record)
{
    bool changed = false;
    std::string ignored;
    for (const Pending& pending : record.mPending)
        RemoveOwn(view, pending.mPath, pending.mSealedAs, Binding(), ignored);
    changed = !record.mPending.empty();
    record.mPending.clear();

    const auto check = [&](Binding& binding, const std::string& path) {
        Seen seen;
        if (binding.mPresent && (!LookAt(path, seen) || !Proves(view, path, path, seen, binding)))
        {
            binding = Binding();
            changed = true;
        }
    };
    check(record.mInstaller, record.mFile);
    check(record.mConfirm, ConfirmKeyOf(record.mFile));
    if (!record.mInstaller.mPresent && record.mConfirm.mPresent)
    {
        if (RemoveOwn(view, ConfirmKeyOf(record.mFile), ConfirmKeyOf(record.mFile), record.mConfirm, ignored))
        {
            record.mConfirm = Binding();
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
void RemoveUnrecorded(const View& view, const fs::path& downloadFolder, const std::set<std::string>& recorded)
{
    if (view.mSecret.empty() || !gFeatures.mExtendedAttributes || downloadFolder.empty())
        return;
    const std::string folderKey = DownloadMarks::KeyOf(downloadFolder / "x");
    const std::string folderPath = PlaceOf(folderKey).mFolder;
    const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> names;
    if (folder.mFd < 0 || !Platform::ListFolder(folder.mFd, names))
        return;
    for (const std::string& name : names)
    {
        const std::string path = (fs::path(folderPath) / name).string();
        Seen seen;
        if (recorded.count(path) != 0 || !LookAt(folder.mFd, name, seen) || !S_ISREG(seen.mMode))
            continue;
        if (!IsSealed(view, SealOf(path), path, seen))
            continue;
        if (::unlinkat(folder.mFd, name.c_str(), 0) == 0)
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

bool DownloadMarks::Identify(const fs::path& path, FileIdentity& identity)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    Seen seen;
    if (!LookAt(path.string(), seen) || !S_ISREG(seen.mMode))
        return false;
    identity = FileIdentity{seen.mDevice, seen.mInode, seen.mBirth, seen.mSize};
    return true;
}

bool DownloadMarks::Identify(int fd, FileIdentity& identity)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    Seen seen;
    if (!LookAt(fd, seen) || !S_ISREG(seen.mMode))
        return false;
    identity = FileIdentity{seen.mDevice, seen.mInode, seen.mBirth, seen.mSize};
    return true;
}

int DownloadMarks::CreateInstallerFile(const fs::path& file, const std::string& product, std::string& error)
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
    Record record = ReadRecord(hold->mFolder.Descriptor(), hold->mFolder.GetPath(), key);
    record.mProduct = product;
    record.mInstaller = Binding();
    return MakeOwnFile(*hold, record, &Record::mInstaller, key, std::string(), "installer file made", error);
}

int DownloadMarks::OpenInstallerFile(const fs::path& file, std::string& error)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const View view = OpenView();
    const std::string key = KeyOf(file);
    Seen seen;
    if (!LookAt(key, seen) || !S_ISREG(seen.mMode))
    {
        error = PathForLog(key) + " is missing";
        return -1;
    }
    const int fd = ::open(key.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        error = "Could not open " + PathForLog(key) + ": " + std::strerror(errno);
        return -1;
    }
    const Record record = ReadRecord(view.mFd, view.mPath, key);
    if (!ProvesOpen(view, key, fd, record.mInstaller))
    {
        ::close(fd);
        error = PathForLog(key) + " is not the updater's";
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    return fd;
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
    if (!LookAt(key, seen) || !Proves(view, key, key, seen, record.mInstaller))
    {
        error = PathForLog(key) + " is not the file the updater downloaded";
        return false;
    }
    if (!RemoveOwn(view, confirmKey, confirmKey, record.mConfirm, error))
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
    const Descriptor fd(::open(key.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    Seen seen;
    if (fd.mFd < 0 || !LookAt(fd.mFd, seen) || !S_ISREG(seen.mMode))
        return false;
    const bool sealed = SetSeal(fd.mFd, Seal(hold->mSecret, key, seen));
    Record record = ReadRecord(hold->mFolder.Descriptor(), hold->mFolder.GetPath(), key);
    record.mInstaller = Binding::Of(seen);
    std::string error;
    if (!WriteRecord(*hold, record, error))
        return false;
    KeepOpen(key, fd.mFd, key, sealed || seen.mBirth != 0);
    return true;
}

bool DownloadMarks::IsMarkedFile(const fs::path& file)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const View view = OpenView();
    const std::string key = KeyOf(file);
    Seen seen;
    if (!LookAt(key, seen))
        return false;
    return Proves(view, key, key, seen, ReadRecord(view.mFd, view.mPath, key).mInstaller);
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
    return Proves(view, confirmKey, confirmKey, seen, ReadRecord(view.mFd, view.mPath, key).mConfirm);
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

void DownloadMarks::Forget(const fs::path& file)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    const auto hold = Writer();
    if (!hold)
        return;
    const std::string key = KeyOf(file);
    Release(key);
    Release(ConfirmKeyOf(key));
    Record record;
    record.mFile = key;
    std::string error;
    if (!WriteRecord(*hold, record, error))
        BrivantLog(kCategory, kLogError, error);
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
    for (Record& record : ReadAllRecords(*hold, true))
    {
        const bool changed = Tidy(view, record);
        std::string error;
        if (changed && !WriteRecord(*hold, record, error))
            BrivantLog(kCategory, kLogError, error);
        if (record.mInstaller.mPresent)
            recorded.insert(record.mFile);
        if (record.mConfirm.mPresent)
            recorded.insert(ConfirmKeyOf(record.mFile));
    }
    RemoveUnrecorded(view, downloadFolder, recorded);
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
        bool gone = RemoveOwn(view, record.mFile, record.mFile, record.mInstaller, error);
        gone = RemoveOwn(view, ConfirmKeyOf(record.mFile), ConfirmKeyOf(record.mFile), record.mConfirm, error) && gone;
        if (gone && record.mInstaller.mPresent)
            BrivantLog(kCategory, kLogNotice, "Removed the earlier download ", PathForLog(record.mFile), " of ",
                       TextForLog(product), ": the update service names another file");
        for (const Pending& pending : record.mPending)
            RemoveOwn(view, pending.mPath, pending.mSealedAs, Binding(), error);
        record.mInstaller = Binding();
        record.mConfirm = Binding();
        record.mPending.clear();
        if (!WriteRecord(*hold, record, error))
            BrivantLog(kCategory, kLogError, error);
    }
}

void DownloadMarks::RemoveUnprovable()
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    std::vector<std::pair<std::string, HeldFile>> unprovable;
    for (const auto& [path, held] : gHeld)
        if (!held.mDurable)
            unprovable.emplace_back(path, held);
    if (!unprovable.empty())
    {
        std::string reason;
        if (const auto hold = Take(reason))
        {
            const View view = OpenView();
            for (const auto& [path, held] : unprovable)
            {
                Record record = ReadRecord(view.mFd, view.mPath, held.mRecord);
                Binding& binding = path == held.mRecord ? record.mInstaller : record.mConfirm;
                std::string error;
                if (!RemoveOwn(view, path, path, binding, error))
                    continue;
                BrivantLog(kCategory, kLogNotice, "Removed ", PathForLog(path),
                           ": its file system keeps nothing by which a later run could know it as the updater's");
                binding = Binding();
                if (!WriteRecord(*hold, record, error))
                    BrivantLog(kCategory, kLogError, error);
            }
        }
    }
    for (auto& [path, held] : gHeld)
        ::close(held.mFd);
    gHeld.clear();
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
} // namespace Brivant::UpdateManager
