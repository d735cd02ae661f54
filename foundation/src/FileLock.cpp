/*
 * Takes an exclusive flock on a file without waiting and holds it until destruction, leaving as
 * its result a held state, kHeldElsewhere or an error text.
 */
#include "foundation/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Brivant
{
FileLock::FileLock(const std::string& path)
{
    mDescriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (mDescriptor < 0)
    {
        mError = std::generic_category().message(errno);
        return;
    }
    int result = 0;
    do
        result = ::flock(mDescriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
    {
        mState = State::kHeld;
        return;
    }
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(mDescriptor);
    mDescriptor = -1;
    if (error == EWOULDBLOCK)
        mState = State::kHeldElsewhere;
    else
        mError = std::generic_category().message(error);
}

FileLock::~FileLock()
{
    // Closing releases the lock; the file stays on disk.
    if (mDescriptor >= 0)
        ::close(mDescriptor);
}
} // namespace Brivant
