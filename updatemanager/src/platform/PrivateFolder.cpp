#include "platform/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Brivant::UpdateManager::Platform
{
namespace
{
std::string ModeText(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}
} // namespace

bool MakePrivateFolders(const std::string& path)
{
    boost::filesystem::path made;
    for (const auto& part : boost::filesystem::path(path))
    {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

PrivateFolder::PrivateFolder(const std::string& path, bool create)
    : mPath(path)
{
    const boost::filesystem::path full(path);
    const std::string parent = full.parent_path().empty() ? "." : full.parent_path().string();
    if (create)
        MakePrivateFolders(parent);
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
    {
        if (errno == ENOENT)
            mMissing = true;
        else
            mError = std::string("its folder cannot be opened: ") + std::strerror(errno);
        return;
    }
    Open(parentFd, full.filename().string(), create);
    ::close(parentFd);
}

PrivateFolder::PrivateFolder(int parent, const std::string& name, const std::string& shownPath, bool create)
    : mPath(shownPath)
{
    Open(parent, name, create);
}

void PrivateFolder::Open(int parentFd, const std::string& name, bool create)
{
    // The mode asked is 0700: a umask only takes bits away.
    mMade = create && ::mkdirat(parentFd, name.c_str(), 0700) == 0;

    struct stat seen {};
    if (::fstatat(parentFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
    {
        if (errno == ENOENT)
            mMissing = true;
        else
            mError = std::string("it cannot be examined: ") + std::strerror(errno);
        return;
    }
    const int fd = S_ISDIR(seen.st_mode)
                       ? ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                       : -1;
    const int openError = errno;
    struct stat opened {};
    if (S_ISLNK(seen.st_mode) || (fd < 0 && openError == ELOOP))
        mError = "it is a symbolic link";
    else if (!S_ISDIR(seen.st_mode) || (fd < 0 && openError == ENOTDIR))
        mError = "it is not a folder";
    else if (fd < 0)
        mError = std::string("it cannot be opened: ") + std::strerror(openError);
    else if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino)
        mError = "it was replaced while it was opened";
    else if (opened.st_uid != ::geteuid())
        mError = "it belongs to another user (user id " + std::to_string(opened.st_uid) + ")";
    else if ((opened.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        mError = "other users may write to it (mode " + ModeText(opened.st_mode) + ")";
    else if ((opened.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        mError = "its mode " + ModeText(opened.st_mode) + " cannot be narrowed to 0700: " + std::strerror(errno);
    if (!mError.empty())
    {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    mFd = fd;
}

PrivateFolder::~PrivateFolder()
{
    if (mFd >= 0)
        ::close(mFd);
}
} // namespace Brivant::UpdateManager::Platform
