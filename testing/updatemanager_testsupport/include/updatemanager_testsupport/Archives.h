#pragma once

#include <sys/types.h>

#include <boost/filesystem/path.hpp>
#include <chrono>
#include <string>
#include <vector>

namespace Brivant::UpdateManager::Testing
{
/**
    Packs everything inside folder into the tar archive archive (entries relative to folder),
    through compressor (such as "xz -0") when one is given.
*/
bool MakeTar(const boost::filesystem::path& folder, const boost::filesystem::path& archive,
             const std::string& compressor = "");

/** One member of an archive that WriteTar writes. */
struct TarMember
{
    std::string mName;
    /** The ustar type: '0' file, '5' folder, '3' character device, '4' block device, '6' fifo. */
    char mType = '0';
    /** The mode bits as the archive holds them, set-user-id (04000) and set-group-id (02000) included. */
    unsigned mMode = 0644;
    std::string mContent;
    unsigned mMajor = 0;
    unsigned mMinor = 0;
};

/** Writes a ustar archive of members owned by root, as an archiver elsewhere may: no rights are needed to make any type. */
bool WriteTar(const boost::filesystem::path& archive, const std::vector<TarMember>& members);

/**
    A stand-in for "xz" in a folder of its own, which tar finds first when the folder leads the
    search path: it notes its process id at every start, then waits delay before it runs the real
    tool, so that listing or extracting an xz-compressed image takes that long.
*/
class SlowXz
{
public:
    SlowXz(const boost::filesystem::path& folder, std::chrono::seconds delay);

    /** The search path of this process with the stand-in's folder first. */
    std::string SearchPath() const;
    /** The process ids of the starts so far, in order. */
    std::vector<pid_t> Starts() const;
    /** Waits until the stand-in has started count times; false when limit passed first. */
    bool WaitForStarts(size_t count, std::chrono::milliseconds limit) const;

private:
    boost::filesystem::path mFolder;
};

/** Whether the process pid runs (a process that ended but was not reaped yet does not). */
bool IsRunning(pid_t pid);

/** Waits until the process pid no longer runs; false when limit passed first. */
bool WaitUntilEnded(pid_t pid, std::chrono::milliseconds limit);

/** Writes a bundle folder with Contents/Info.plist naming version as its CFBundleVersion. */
void MakeBundle(const boost::filesystem::path& bundle, const std::string& version);
} // namespace Brivant::UpdateManager::Testing
