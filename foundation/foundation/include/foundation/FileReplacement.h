#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

/*
    A file replaced whole: the new content is written into a temporary file of the writer's own
    beside the target, created exclusively (no link followed), locked until it is put in place,
    flushed where the writer asks, and renamed over the target (or put at a free name without
    replacing anything), its folder flushed after where the writer asks. A temporary file that
    nobody holds locked was left by a writer that died, and a later writer may remove it.
*/
namespace Brivant
{
/** Writes all of size bytes at data to descriptor, again where interrupted; 0, or the error number (errno too). */
int WriteWhole(int descriptor, const char* data, std::size_t size);
inline int WriteWhole(int descriptor, const std::string& text)
{
    return WriteWhole(descriptor, text.data(), text.size());
}

/** The names of a target's temporary files: prefix as it is, then model with each '%' a random hexadecimal digit. */
struct TemporaryNames
{
    std::string prefix;
    std::string model;

    /** True when name is one of these names (lowercase digits, as they are made). */
    bool Matches(const std::string& name) const;
};

/** The hidden temporary names of the file named name: "." + name (its start where it is long) + ".xxxx-xxxx.tmp". */
TemporaryNames HiddenTemporaryNames(const std::string& name);

/** Whose temporary files a writer removes when their writer is gone. */
enum class AbandonedOwners
{
    kAnyUser,
    kThisUser ///< the effective user's alone: another user's are theirs to remove
};

/** Removes the file at path when it is a regular file that no writer holds locked (of owners); true when it went. */
bool RemoveAbandonedFile(const std::string& path, AbandonedOwners owners);

/** True when the file at path (not followed when it is a link) is an empty regular file. */
bool IsEmptyRegularFile(const std::string& path);

/**
    Removes the file at path when it is an empty regular file of this user's that no writer holds
    locked: a placeholder (FileReplacement::CommitNew) left by a writer that died before it renamed
    its file over it. True when it went. A caller removes only a placeholder it knows for its own.
*/
bool RemoveAbandonedPlaceholder(const std::string& path);

/** What a look through a folder found. */
struct AbandonedLook
{
    std::size_t entries = 0; ///< every entry of the folder
    std::size_t removed = 0; ///< temporary files removed
    std::size_t kept = 0;    ///< temporary files that stay: held by a live writer, or not to be removed
};

/** Removes the abandoned files of folder that names match; removed, when given, is told the path of each. */
AbandonedLook RemoveAbandonedFiles(const std::string& folder, const TemporaryNames& names, AbandonedOwners owners,
                                   const std::function<void(const std::string& path)>& removed = nullptr);

/** rename(2), through a function of the process's own. */
int SystemRename(const char* from, const char* to);

/**
    The calls that put a file at a free name without replacing one, as the system makes them
    (renameat2 with RENAME_NOREPLACE, link, and where neither is made the rename over a placeholder);
    a test gives others to act as a file system that has neither, or to stop at a given moment.
*/
struct NoReplaceCalls
{
    int (*renameNoReplace)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
    /** Renames the finished file over the placeholder that claimed its name. */
    int (*renameOverPlaceholder)(const char* from, const char* to) = &SystemRename;
};

/** The system's own calls. */
NoReplaceCalls SystemNoReplaceCalls();

/** Makes calls the ones of every later CommitNew of the process; returns the ones before. */
NoReplaceCalls SetNoReplaceCalls(const NoReplaceCalls& calls);

/** How a replacement makes its file. */
struct ReplacementOptions
{
    /** The replaced file's owner and group are kept where the user may give them (root both, another user a group of its own). */
    bool keepOwner = false;
    /** The new file's mode, whatever the umask and the file it replaces; none: the replaced file's mode. */
    std::optional<mode_t> mode;
    /**
        The temporary name is the writer's alone (a name without random digits, which a lock of the
        writer's own keeps from other writers): whatever is found at it, a link too but not a
        folder, was left there and is removed, never followed.
    */
    bool ownsTemporaryName = false;
};

/**
    A file that replaces target once complete. Until Commit, target is untouched; a file that is
    not committed is removed with the object. The new file keeps the mode of the regular file it
    replaces, or takes the one the options give.
*/
class FileReplacement
{
public:
    /** Creates the temporary file beside target, named as names says. */
    FileReplacement(const std::string& target, const TemporaryNames& names, const ReplacementOptions& options = {});
    /**
        The same for the file named name in the folder open as folder, which stays open while the
        object lives: every name is taken in that folder, whatever its path leads to meanwhile.
    */
    FileReplacement(int folder, const std::string& name, const TemporaryNames& names,
                    const ReplacementOptions& options = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /** True when the temporary file was created and is not yet in place. */
    bool IsOpen() const { return mDescriptor >= 0; }

    /** True when something was at the target when the file was made. */
    bool Replaces() const { return mReplaces; }

    /** The temporary file's path, its name in the folder form (empty when none was created). */
    const std::string& TemporaryPath() const { return mTemporary; }

    /** The system's error number of the last failure (creation, write, flush or rename); 0 when none. */
    int Error() const { return mError; }

    /** Writes all of content; false when the file is not open or a write fails. */
    bool Write(const std::string& content) { return Write(content.data(), content.size()); }
    /** Writes all of size bytes at data; false when the file is not open or a write fails. */
    bool Write(const char* data, std::size_t size);

    /** What Sync flushes to the disk: the file (fsync), or its data alone (fdatasync). */
    enum class Flush
    {
        kFile,
        kData
    };

    /** Flushes the written file to the disk; false when the file is not open or the flush fails. */
    bool Sync(Flush what = Flush::kFile);

    /** Puts the written file in place of the target; false when the rename fails. */
    bool Commit();

    /**
        Flushes the folder to the disk, so that the rename of a commit outlasts a crash; true where
        the file system keeps no flush of folders.
    */
    bool SyncFolder();

    /**
        Puts the written file at the target unless something is there by then, whatever appeared
        since the target was checked: false with Error() EEXIST when the target is taken. Where
        the file system can neither rename without replacing nor link (a FAT file system), the
        target name is claimed first by creating it exclusively, then the file is renamed over
        that empty placeholder of its own, which it holds locked until then. The path form alone.
    */
    bool CommitNew();

private:
    /** Creates the temporary file. */
    void Create(const TemporaryNames& names, const ReplacementOptions& options);
    /** Marks the file committed and closes it. */
    void Committed();
    /** CommitNew through a placeholder created exclusively at the target. */
    bool CommitOverPlaceholder();

    int mFolder; ///< the folder of the folder form, AT_FDCWD for the path form
    std::string mTarget;
    std::string mTemporary;
    int mDescriptor = -1;
    int mError = 0;
    bool mReplaces = false;
    bool mCommitted = false;
};
} // namespace Brivant
