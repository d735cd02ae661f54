#pragma once

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Brivant::UpdateManager
{
/**
    What tells one file from another, and one state of a file from the next: its device and
    inode, its birth time where the file system keeps one, its size and its modification time.
*/
struct FileIdentity
{
    uint64_t mDevice = 0;
    uint64_t mInode = 0;
    /** Nanoseconds since the epoch; 0 where the file system keeps no birth time. */
    int64_t mBirth = 0;
    uint64_t mSize = 0;
    /** Nanoseconds since the epoch. */
    int64_t mModified = 0;
};

/**
    The updater's marks on the files it makes in the download folder (installer files, their
    confirm files) and in its own folder there (partial downloads), so that it resumes, confirms,
    installs and deletes only what it can prove it wrote. One record per installer file lives in
    the updater's own folder, "Marks" in its data folder, which is trusted only as a private folder
    of the user's (see Platform::PrivateFolder): refused, nothing is resumed, confirmed, installed or
    deleted.

    A file is the updater's while it is as the updater last wrote it: its record binds it by device,
    inode (and birth time where there is one), size and modification time, and its seal (an
    extended attribute: a keyed digest of its path and all of these under a secret kept in the
    marks folder) says the same. A copy, a renamed file, a file that took the inode over and a file
    the user wrote over in place (same inode, another size or time) are none of the updater's:
    they are never resumed, confirmed, installed or deleted.

    A download is written in the partial folder, a private folder of the updater's in the download
    folder (so on its file system), as an unnamed file that gets its name there only when the
    download pauses; it is put under its name in the download folder only once it is whole and
    verified. A run killed while it writes therefore leaves nothing in the download folder, and
    what it left in the partial folder (the file it was appending to, or where unnamed files cannot
    be made, one it was making, whose name is recorded as pending first) is the updater's own and
    goes at the next start. Every record is written to a temporary file, flushed and renamed into
    place. Keys are canonical paths. One process of the user's at a time makes or removes the
    updater's files (Hold).
*/
class DownloadMarks
{
public:
    /** A process's hold on the marks, shared by everything in it that makes or removes the updater's files. */
    class Hold;

    /** The name of the partial folder in a download folder. */
    static const std::string kPartialFolderName;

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

    /** Where the partial download of the installer file file lies: its name in the partial folder beside it. */
    static boost::filesystem::path PartialFileOf(const boost::filesystem::path& file);

    /** The identity of the regular file at path (a symbolic link is not followed); false when there is none. */
    static bool Identify(const boost::filesystem::path& path, FileIdentity& identity);
    /** The identity of the regular file open as fd. */
    static bool Identify(int fd, FileIdentity& identity);

    /**
        Starts the partial download of the installer file file of product: a fresh file of the
        updater's in the partial folder, open for reading and appending, or -1 with the reason.
        Every file so started ends with KeepPartialFile, CompleteDownload or DiscardPartialFile.
    */
    static int CreatePartialFile(const boost::filesystem::path& file, const std::string& product, std::string& error);

    /** Opens the updater's partial download of file to go on with it (marked as being written); -1 with the reason. */
    static int OpenPartialFile(const boost::filesystem::path& file, std::string& error);

    /** The partial download of file, open as fd, stays for a later resume, sealed as it is now; false with the reason. */
    static bool KeepPartialFile(const boost::filesystem::path& file, int fd, std::string& error);

    /**
        Puts the whole, verified download of file, open as fd, under its name in the download
        folder (in place of an earlier download of the updater's there, never over any other
        file), sealed as it is now; false with the reason, and then the download is discarded.
    */
    static bool CompleteDownload(const boost::filesystem::path& file, int fd, std::string& error);

    /** Drops the partial download of file open as fd (a failed download); nothing of it is kept. */
    static void DiscardPartialFile(const boost::filesystem::path& file, int fd);

    /** The size of the updater's partial download of file, ready to be resumed; -1 when there is none. */
    static int64_t PartialSize(const boost::filesystem::path& file);

    /** Whether the updater may start a partial download of file: nothing is there, or its own is. */
    static bool IsPartialFree(const boost::filesystem::path& file);

    /**
        Writes content as confirm, the confirm file of the updater's own installer file file, in
        place of a confirm file of the updater's and never over any other; false with the reason.
    */
    static bool WriteConfirmFile(const boost::filesystem::path& file, const boost::filesystem::path& confirm,
                                 const std::string& content, std::string& error);

    /** Records file as it is now as an installer file of the updater's (what a download makes, for tests and tools). */
    static bool MarkFile(const boost::filesystem::path& file);

    /** Whether file is an installer file the updater made, as it made it. */
    static bool IsMarkedFile(const boost::filesystem::path& file);
    /** Whether the file open as fd is the updater's installer file file, as it made it. */
    static bool IsMarkedOpenFile(const boost::filesystem::path& file, int fd);
    /** Whether confirm, beside file, is the confirm file the updater wrote there. */
    static bool IsMarkedConfirmFile(const boost::filesystem::path& file, const boost::filesystem::path& confirm);

    /** Deletes the installer file file where it is the updater's; true when no file of the updater's is left there. */
    static bool RemoveFile(const boost::filesystem::path& file);
    /** Deletes confirm, the confirm file beside file, where it is the updater's; true when none of the updater's is left. */
    static bool RemoveConfirmFile(const boost::filesystem::path& file, const boost::filesystem::path& confirm);
    /** Deletes the partial download of file where it is the updater's; true when none of the updater's is left. */
    static bool RemovePartialFile(const boost::filesystem::path& file);
    /** Forgets file, its confirm file and its partial download (they are gone). */
    static void Forget(const boost::filesystem::path& file);

    /**
        What a start does first (when no other process holds the marks): every record is read,
        and the damaged ones removed; what a run that ended while it wrote left goes (half-made
        files and partial downloads in the partial folder, an installer file it could not confirm,
        a confirm file whose installer file is gone), a record whose files are no longer the
        updater's is dropped (the files stay), and the updater's sealed files that no record holds
        any more (their record was damaged) are removed from downloadFolder and its partial folder.
    */
    static void CleanUp(const boost::filesystem::path& downloadFolder);

    /** Removes the updater's files of product other than those of file (the update service now names file). */
    static void RemoveOtherFiles(const std::string& product, const boost::filesystem::path& file);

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
        temporary written", "record written", "partial file made", "download under way", "partial
        file kept", "installer file made", "confirm file made", "file removed"): tests end the
        process there.
    */
    static void SetStepHookForTesting(std::function<void(const std::string&)> hook);
    /** Calls the step hook with step (for the writers of the updater's files outside the marks). */
    static void Step(const std::string& step);
};
} // namespace Brivant::UpdateManager
