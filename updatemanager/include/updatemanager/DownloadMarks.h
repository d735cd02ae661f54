#pragma once

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <string>

namespace Brivant::UpdateManager
{
/** What tells one file from another: its device and inode, its birth time where the file system keeps one, and its size. */
struct FileIdentity
{
    uint64_t mDevice = 0;
    uint64_t mInode = 0;
    /** Nanoseconds since the epoch; 0 where the file system keeps no birth time. */
    int64_t mBirth = 0;
    uint64_t mSize = 0;

    /** Whether other is this very file: without birth times, only while it has the same size. */
    bool IsSameFile(const FileIdentity& other) const;
};

/**
    The updater's marks on the files it writes in the download folder: one record per installer
    file, kept in the updater's own data folder, where no name a server gives reaches. A record
    binds the installer file to the file the updater created (device, inode, birth time and the
    size it left) and to the confirm file it wrote beside it, so a file of the same name that the
    updater did not write, with or without a confirm file beside it, is never taken for the
    updater's. A record that is lost or damaged only makes the updater leave its files alone.
*/
class DownloadMarks
{
public:
    /** The folder of the records: the data folder's "Marks". */
    static boost::filesystem::path GetFolder();

    /** The identity of the regular file at path (a symbolic link is not followed); false when there is none. */
    static bool Identify(const boost::filesystem::path& path, FileIdentity& identity);
    /** The identity of the regular file open as fd. */
    static bool Identify(int fd, FileIdentity& identity);

    /** Records file as the updater's: the file it has just created, as identity tells. */
    static bool MarkFile(const boost::filesystem::path& file, const FileIdentity& identity);
    /** Records the size the updater left file at, when identity is the file recorded. */
    static bool UpdateSize(const boost::filesystem::path& file, const FileIdentity& identity);
    /** Records confirm as the confirm file the updater wrote beside its file. */
    static bool MarkConfirmFile(const boost::filesystem::path& file, const FileIdentity& confirm);
    /** Forgets the confirm file beside file (the updater removed it). */
    static void ForgetConfirmFile(const boost::filesystem::path& file);
    /** Forgets file and its confirm file. */
    static void Forget(const boost::filesystem::path& file);

    /** Whether file is the one the updater created there. */
    static bool IsMarkedFile(const boost::filesystem::path& file);
    /** Whether confirm, beside file, is the confirm file the updater wrote there. */
    static bool IsMarkedConfirmFile(const boost::filesystem::path& file, const boost::filesystem::path& confirm);
};
} // namespace Brivant::UpdateManager
