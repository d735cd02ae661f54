/*
 * Passes stream output to a descriptor without buffering it. xsputn does the writing and overflow
 * sends single characters through it. The first errno is kept in mErrno, which stops later writes
 * and decides what Close and Error report.
 */
#include "AppendFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Brivant::UpdateManager
{
AppendFile::AppendFile(int fd)
{
    mBuffer.mFd = fd;
    mBuffer.mOpened = fd >= 0;
    if (!mBuffer.mOpened)
    {
        // The reason is taken from errno here, so the caller must make no other call that may
        // change it between the failed opening and this constructor.
        mBuffer.mErrno = errno != 0 ? errno : EIO;
        mStream.setstate(std::ios::badbit);
    }
}

AppendFile::~AppendFile()
{
    Close();
}

bool AppendFile::Close()
{
    if (mBuffer.mFd >= 0)
    {
        if (::close(mBuffer.mFd) != 0 && mBuffer.mErrno == 0)
            mBuffer.mErrno = errno;
        mBuffer.mFd = -1;
    }
    return mBuffer.mErrno == 0;
}

std::string AppendFile::Error() const
{
    return mBuffer.mErrno == 0 ? std::string() : std::strerror(mBuffer.mErrno);
}

std::streamsize AppendFile::Buffer::xsputn(const char* data, std::streamsize size)
{
    if (mFd < 0 || mErrno != 0)
        return 0;
    std::streamsize written = 0;
    while (written < size)
    {
        const ssize_t count = ::write(mFd, data + written, static_cast<size_t>(size - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            mErrno = count < 0 ? errno : EIO;
            break;
        }
        written += count;
    }
    // A count below size makes the stream go bad: of 10 bytes, with 4 written before the disk is
    // full, 4 is returned and mErrno holds ENOSPC.
    return written;
}

AppendFile::Buffer::int_type AppendFile::Buffer::overflow(int_type c)
{
    // An eof argument carries no character, so success is reported without writing.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

AppendFile::Buffer::pos_type AppendFile::Buffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                         std::ios_base::openmode)
{
    // Only the position is told: after a write, the end of the file.
    if (offset != 0 || direction != std::ios_base::cur || mFd < 0)
        return pos_type(off_type(-1));
    const off_t position = ::lseek(mFd, 0, SEEK_CUR);
    return position < 0 ? pos_type(off_type(-1)) : pos_type(static_cast<off_type>(position));
}
} // namespace Brivant::UpdateManager
