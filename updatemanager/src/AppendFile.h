#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace Brivant::UpdateManager
{
/**
    A file open for appending whose stream keeps the system's reason when a write fails (a full
    disk, the file size limit): the stream goes bad at once and Error tells why. Writes go
    straight to the file, a block at a time.
*/
class AppendFile
{
public:
    /** Takes over fd, a file open for appending; a negative fd is a failed opening whose reason is errno. */
    explicit AppendFile(int fd);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    /** The stream that writes to the file; bad from the first failure on. */
    std::ostream& Stream() { return mStream; }

    /** Whether the file was opened (it may be closed since). */
    bool IsOpened() const { return mBuffer.mOpened; }

    /** The open file's descriptor; -1 when closed. */
    int Descriptor() const { return mBuffer.mFd; }

    /** Closes the file; false when it, the opening or a write failed. */
    bool Close();

    /** The system's text for the first failure (opening, writing or closing); empty when none. */
    std::string Error() const;

private:
    class Buffer : public std::streambuf
    {
    public:
        int mFd = -1;
        bool mOpened = false;
        int mErrno = 0;

    protected:
        std::streamsize xsputn(const char* data, std::streamsize size) override;
        int_type overflow(int_type c) override;
        pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    };

    Buffer mBuffer;
    std::ostream mStream{&mBuffer};
};
} // namespace Brivant::UpdateManager
