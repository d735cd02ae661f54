#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace Brivant::Testing
{
/**
    While it lives, no file that the process writes grows past a number of bytes: a write past it
    fails (EFBIG) as on a full disk, instead of ending the process. Standard output and error, when
    they are files, are held to the limit too: their streams' failure is cleared at the end, so that
    what the next tests print is not dropped.
*/
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &mSaved);
        mSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = mSaved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mSavedHandler);
        std::cout.clear();
        std::cerr.clear();
        std::clog.clear();
        std::clearerr(stdout);
        std::clearerr(stderr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mSaved{};
    void (*mSavedHandler)(int) = nullptr;
};
} // namespace Brivant::Testing
