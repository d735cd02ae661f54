#pragma once

#include <cerrno>
#include <functional>
#include <string>

#include "presetfiles/ReplacementFile.h"

namespace Brivant::Testing
{
/**
    While it lives, the preset store puts its new files in place as on a file system that can
    neither rename without replacing nor link (a FAT file system through FUSE): each rename that
    would replace nothing fails with EINVAL, each link with EPERM. One at a time in a process.
*/
class FileSystemWithoutLinks
{
public:
    FileSystemWithoutLinks() : mBefore(JuceBrivantLib::SetNoReplaceCalls({&Rename, &Link}))
    {
        sRenames = 0;
        sLinks = 0;
        sBeforeRename = nullptr;
    }

    ~FileSystemWithoutLinks()
    {
        JuceBrivantLib::SetNoReplaceCalls(mBefore);
        sBeforeRename = nullptr;
    }

    FileSystemWithoutLinks(const FileSystemWithoutLinks&) = delete;
    FileSystemWithoutLinks& operator=(const FileSystemWithoutLinks&) = delete;

    /** The renames and links tried since it was made. */
    static int Renames() { return sRenames; }
    static int Links() { return sLinks; }

    /** Runs with the target of every rename tried from now on, before it fails: another program at that moment. */
    static void BeforeRename(std::function<void(const std::string& target)> action) { sBeforeRename = std::move(action); }

private:
    static int Rename(const char*, const char* to)
    {
        ++sRenames;
        if (sBeforeRename)
            sBeforeRename(to);
        errno = EINVAL;
        return -1;
    }

    static int Link(const char*, const char*)
    {
        ++sLinks;
        errno = EPERM;
        return -1;
    }

    inline static int sRenames = 0;
    inline static int sLinks = 0;
    inline static std::function<void(const std::string&)> sBeforeRename;
    JuceBrivantLib::NoReplaceCalls mBefore;
};
} // namespace Brivant::Testing
