#include "updatemanager/DownloadMarks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <Poco/Crypto/DigestEngine.h>
#include <boost/filesystem.hpp>
#include <boost/property_tree/ptree.hpp>
#include <mutex>
#include <optional>

#include "JsonFile.h"
#include "platform/DataFolder.h"

namespace Brivant::UpdateManager
{
namespace
{
namespace fs = boost::filesystem;

// Records are read, changed and written again under this lock.
std::mutex gRecordsMutex;

const char* const kFile = "file";
const char* const kInstaller = "installer";
const char* const kConfirm = "confirm";

// The same inode, and the same birth where the file system keeps one.
bool IsSameInode(const FileIdentity& a, const FileIdentity& b)
{
    return a.mDevice == b.mDevice && a.mInode == b.mInode && (a.mBirth == 0 || b.mBirth == 0 || a.mBirth == b.mBirth);
}

bool FromStatx(const struct statx& info, FileIdentity& identity)
{
    if ((info.stx_mask & (STATX_TYPE | STATX_INO)) != (STATX_TYPE | STATX_INO) || !S_ISREG(info.stx_mode))
        return false;
    identity.mDevice = makedev(info.stx_dev_major, info.stx_dev_minor);
    identity.mInode = info.stx_ino;
    identity.mSize = info.stx_size;
    identity.mBirth = (info.stx_mask & STATX_BTIME) != 0
                          ? static_cast<int64_t>(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec
                          : 0;
    return true;
}

fs::path RecordOf(const fs::path& file)
{
    Poco::Crypto::DigestEngine engine("MD5");
    engine.update(file.string());
    return DownloadMarks::GetFolder() / (Poco::Crypto::DigestEngine::digestToHex(engine.digest()) + ".json");
}

boost::property_tree::ptree ToTree(const FileIdentity& identity, bool withSize)
{
    boost::property_tree::ptree tree;
    tree.put("device", std::to_string(identity.mDevice));
    tree.put("inode", std::to_string(identity.mInode));
    tree.put("birth", std::to_string(identity.mBirth));
    if (withSize)
        tree.put("size", std::to_string(identity.mSize));
    return tree;
}

std::optional<FileIdentity> FromTree(const boost::property_tree::ptree& record, const char* key)
{
    const auto tree = record.get_child_optional(key);
    if (!tree)
        return std::nullopt;
    const auto device = tree->get_optional<uint64_t>("device");
    const auto inode = tree->get_optional<uint64_t>("inode");
    const auto birth = tree->get_optional<int64_t>("birth");
    if (!device || !inode || !birth)
        return std::nullopt;
    return FileIdentity{*device, *inode, *birth, tree->get<uint64_t>("size", 0)};
}

// The record of file; nothing when there is none or it names another file.
std::optional<boost::property_tree::ptree> ReadRecord(const fs::path& file)
{
    boost::property_tree::ptree record;
    std::string error;
    if (!ReadJsonFile(RecordOf(file), record, error) || record.get<std::string>(kFile, "") != file.string())
        return std::nullopt;
    return record;
}

bool WriteRecord(const fs::path& file, const boost::property_tree::ptree& record)
{
    const fs::path folder = DownloadMarks::GetFolder();
    boost::system::error_code ignored;
    fs::create_directories(folder.parent_path(), ignored);
    // Private: nobody else may plant a record.
    ::mkdir(folder.c_str(), 0700);
    std::string error;
    return WriteJsonFile(RecordOf(file), record, error);
}
} // namespace

bool FileIdentity::IsSameFile(const FileIdentity& other) const
{
    return IsSameInode(*this, other) && ((mBirth != 0 && other.mBirth != 0) || mSize == other.mSize);
}

fs::path DownloadMarks::GetFolder()
{
    return fs::path(Platform::GetDataFolder()) / "Marks";
}

bool DownloadMarks::Identify(const fs::path& path, FileIdentity& identity)
{
    struct statx info {};
    return ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_BTIME,
                   &info) == 0 &&
           FromStatx(info, identity);
}

bool DownloadMarks::Identify(int fd, FileIdentity& identity)
{
    struct statx info {};
    return ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_BTIME, &info) == 0 &&
           FromStatx(info, identity);
}

bool DownloadMarks::MarkFile(const fs::path& file, const FileIdentity& identity)
{
    std::lock_guard<std::mutex> lock(gRecordsMutex);
    // A confirm file the updater wrote earlier stays its own.
    boost::property_tree::ptree record = ReadRecord(file).value_or(boost::property_tree::ptree());
    record.put(kFile, file.string());
    record.put_child(kInstaller, ToTree(identity, true));
    return WriteRecord(file, record);
}

bool DownloadMarks::UpdateSize(const fs::path& file, const FileIdentity& identity)
{
    std::lock_guard<std::mutex> lock(gRecordsMutex);
    auto record = ReadRecord(file);
    const auto recorded = record ? FromTree(*record, kInstaller) : std::nullopt;
    if (!recorded || !IsSameInode(*recorded, identity))
        return false;
    record->put_child(kInstaller, ToTree(identity, true));
    return WriteRecord(file, *record);
}

bool DownloadMarks::MarkConfirmFile(const fs::path& file, const FileIdentity& confirm)
{
    std::lock_guard<std::mutex> lock(gRecordsMutex);
    auto record = ReadRecord(file);
    if (!record)
        return false;
    record->put_child(kConfirm, ToTree(confirm, false));
    return WriteRecord(file, *record);
}

void DownloadMarks::ForgetConfirmFile(const fs::path& file)
{
    std::lock_guard<std::mutex> lock(gRecordsMutex);
    auto record = ReadRecord(file);
    if (record && record->erase(kConfirm) > 0)
        WriteRecord(file, *record);
}

void DownloadMarks::Forget(const fs::path& file)
{
    std::lock_guard<std::mutex> lock(gRecordsMutex);
    boost::system::error_code ignored;
    if (ReadRecord(file))
        fs::remove(RecordOf(file), ignored);
}

bool DownloadMarks::IsMarkedFile(const fs::path& file)
{
    std::lock_guard<std::mutex> lock(gRecordsMutex);
    const auto record = ReadRecord(file);
    const auto recorded = record ? FromTree(*record, kInstaller) : std::nullopt;
    FileIdentity actual;
    return recorded && Identify(file, actual) && recorded->IsSameFile(actual);
}

bool DownloadMarks::IsMarkedConfirmFile(const fs::path& file, const fs::path& confirm)
{
    std::lock_guard<std::mutex> lock(gRecordsMutex);
    const auto record = ReadRecord(file);
    const auto recorded = record ? FromTree(*record, kConfirm) : std::nullopt;
    FileIdentity actual;
    return recorded && Identify(confirm, actual) && IsSameInode(*recorded, actual);
}
} // namespace Brivant::UpdateManager
