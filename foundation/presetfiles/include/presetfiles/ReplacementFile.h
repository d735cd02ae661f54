#pragma once

#include <memory>
#include <string>

#include "foundation/FileReplacement.h"

/*
    Files of the preset store are replaced whole: the new content is written beside the target
    under a hidden temporary name (".xxxx-xxxx-xxxx-xxxx.tmp"), flushed to disk when it replaces a
    file, and renamed over the target. The writer keeps its temporary file locked until the rename,
    so a temporary file that nobody holds locked was left by a writer that died (a killed process,
    a crash) and is removed by a later writer into its folder (at once in small folders, within a
    quarter of a large folder's size in saves) or when the presets root is set at the next start.
*/
namespace Brivant::JuceBrivantLib
{
/** True when name is the name of one of the store's temporary files. */
bool IsTemporaryFileName(const std::string& name);

/** Removes the temporary files of folder that no live writer holds; returns how many were removed. */
int RemoveStaleTemporaryFiles(const std::string& folder);

/** Removes the temporary files that no live writer holds from root and every folder below it. */
int RemoveStaleTemporaryFilesBelow(const std::string& root);

/** The seam of the calls that put a new file at a free name (a test's file system without them). */
using Brivant::NoReplaceCalls;
using Brivant::SetNoReplaceCalls;
using Brivant::SystemNoReplaceCalls;

/**
    A file that replaces target once complete. Until Commit, target is untouched; a file that is
    not committed is removed with the object. Unless replaceReadOnly is set, a target that the
    user cannot write is not replaced (the file is then not open).
*/
class ReplacementFile
{
public:
    /** Creates the temporary file beside target, after removing the stale ones of that folder. */
    explicit ReplacementFile(const std::string& target, bool replaceReadOnly = false);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    /** True when the temporary file was created. */
    bool IsOpen() const;

    /** The temporary file's path (empty when none was created). */
    const std::string& TemporaryPath() const;

    /** The system's error number of the last failure (creation, write, flush or rename); 0 when none. */
    int Error() const;

    /** Writes content (flushed to disk when it replaces a file); false when the file is not open or a step fails. */
    bool Write(const std::string& content);

    /** Puts the written file in place of the target; false when the rename fails. */
    bool Commit();

    /** Puts the written file at the target unless something is there by then (FileReplacement::CommitNew). */
    bool CommitNew();

private:
    std::unique_ptr<FileReplacement> mFile; ///< none when the target may not be replaced
    int mError = 0;                         ///< why it may not
};
} // namespace Brivant::JuceBrivantLib
