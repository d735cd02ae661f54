#pragma once

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <functional>
#include <memory>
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
};

/**
    The updater's marks on the files it makes in the download folder (installer files, their
    confirm files), so that it resumes, confirms, installs and deletes only what it can prove it
    made. One record per installer file lives in the updater's own folder, "Marks" in its data
    folder, which is trusted only as a private folder of the user's (see Platform::PrivateFolder):
    refused, nothing is resumed, confirmed, installed or deleted.

    A file is the updater's when this process made it and still holds it open, when it carries the
    updater's seal (an extended attribute: a keyed digest of its path and inode under a secret kept
    in the marks folder, which a copy, a renamed file or a file that took the inode over does not
    carry), or when its record binds it by device, inode and birth time. Where none of these can be
    had (no extended attributes and no birth times), the updater's files are its own only while it
    runs, and it removes them before it ends.

    Every file is recorded before its name appears (made unnamed, sealed, recorded, then linked in;
    or, where unnamed files cannot be made, its name recorded as pending first), and every record
    is written to a temporary file, flushed and renamed into place, so that a kill at any point
    leaves nothing that the next start cannot tell and clean up. Keys are canonical paths.
    One process of the user's at a time makes or removes the updater's files (Hold).
*/
class DownloadMarks
{
public:
    /** A process's hold on the marks, shared by everything in it that makes or removes the updater's files. */
    class Hold;

    /**
        Takes this process's hold (or shares the one it has): the marks folder made, checked and
        locked. Null with the reason when the folder is refused or another process holds it
        (heldElsewhere, when given, then says true).
    */
    static std::shared_ptr<Hold> Take(std::string& reason, bool* heldElsewhere = nullptr);

    /** The folder of the records: the data folder's "Marks". */
    static boost::filesystem::path GetFolder();

    /** The key of file: its canonical folder and its name. */
    static std::string KeyOf(const boost::filesystem::path& file);

    /** The identity of the regular file at path (a symbolic link is not followed); false when there is none. */
    static bool Identify(const boost::filesystem::path& path, FileIdentity& identity);
    /** The identity of the regular file open as fd. */
    static bool Identify(int fd, FileIdentity& identity);

    /**
        Makes the installer file file of product for a download, never over a file that is there:
        an open descriptor for appending, or -1 with the reason in error.
    */
    static int CreateInstallerFile(const boost::filesystem::path& file, const std::string& product, std::string& error);

    /** Opens the updater's own installer file for appending; -1 with the reason when it is missing or not the updater's. */
    static int OpenInstallerFile(const boost::filesystem::path& file, std::string& error);

    /**
        Writes content as confirm, the confirm file of the updater's own installer file file, in
        place of a confirm file of the updater's and never over any other; false with the reason.
    */
    static bool WriteConfirmFile(const boost::filesystem::path& file, const boost::filesystem::path& confirm,
                                 const std::string& content, std::string& error);

    /** Records file as it is now as an installer file of the updater's (what a download makes, for tests and tools). */
    static bool MarkFile(const boost::filesystem::path& file);

    /** Whether file is an installer file the updater made. */
    static bool IsMarkedFile(const boost::filesystem::path& file);
    /** Whether confirm, beside file, is the confirm file the updater wrote there. */
    static bool IsMarkedConfirmFile(const boost::filesystem::path& file, const boost::filesystem::path& confirm);

    /** Deletes the installer file file where it is the updater's; true when no file of the updater's is left there. */
    static bool RemoveFile(const boost::filesystem::path& file);
    /** Deletes confirm, the confirm file beside file, where it is the updater's; true when none of the updater's is left. */
    static bool RemoveConfirmFile(const boost::filesystem::path& file, const boost::filesystem::path& confirm);
    /** Forgets file and its confirm file (they are gone). */
    static void Forget(const boost::filesystem::path& file);

    /**
        What a start does first (when no other process holds the marks): every record is read,
        and the damaged ones removed; a record whose file is missing goes with its confirm file
        and half-made files, one whose files are no longer the updater's is dropped (the files
        stay), and the updater's files that no record holds any more (their record was damaged)
        are removed from downloadFolder.
    */
    static void CleanUp(const boost::filesystem::path& downloadFolder);

    /** Removes the updater's files of product other than file (the update service now names file). */
    static void RemoveOtherFiles(const std::string& product, const boost::filesystem::path& file);

    /** Removes the files this process made that no later run could prove its own; before the process ends. */
    static void RemoveUnprovable();

    /** What a file system offers the marks; tests take features away to exercise the fallbacks. */
    struct FileSystemFeatures
    {
        bool mBirthTimes = true;
        bool mExtendedAttributes = true;
        bool mUnnamedFiles = true;
    };
    static void SetFileSystemFeaturesForTesting(const FileSystemFeatures& features);

    /**
        Called at each write of a file of the updater's ("secret temporary written", "record
        temporary written", "record written", "installer file made", "confirm file made", "file
        removed"): tests end the process there.
    */
    static void SetStepHookForTesting(std::function<void(const std::string&)> hook);
};
} // namespace Brivant::UpdateManager
