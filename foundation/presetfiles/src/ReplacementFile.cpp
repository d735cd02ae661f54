#include "presetfiles/ReplacementFile.h"

#include <boost/filesystem.hpp>
#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = boost::filesystem;

namespace
{
const TemporaryNames& StoreNames()
{
    static const TemporaryNames names{"", ".%%%%-%%%%-%%%%-%%%%.tmp"};
    return names;
}

void LogRemoved(const std::string& path)
{
    BrivantLog("preset", kLogNotice, "Removed the temporary file of an interrupted save : ", path);
}

/*
    How often a save looks through its folder for stale temporary files. Reading a folder costs its
    size, so a folder is read again once the saves into it since the last look reach a quarter of
    the entries it held: folders of a few files at every save, a bank of a thousand presets every
    250 saves, so that filling a folder stays linear. A folder where a live writer's
    temporary file was seen is read at every save until that file is gone.
*/
class FolderLooks
{
public:
    static FolderLooks& Instance()
    {
        static FolderLooks looks;
        return looks;
    }

    bool Due(const std::string& folder)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mFolders.find(folder);
        if (found == mFolders.end() || found->second.writersAlive)
            return true;
        return ++found->second.savesSince * kEvery >= found->second.entries;
    }

    void Looked(const std::string& folder, const AbandonedLook& look)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mFolders[folder] = State{look.entries, 0, look.kept > 0};
    }

private:
    static constexpr std::size_t kEvery = 4;
    struct State
    {
        std::size_t entries = 0;
        std::size_t savesSince = 0;
        bool writersAlive = false;
    };
    std::mutex mMutex;
    std::unordered_map<std::string, State> mFolders;
};
} // namespace

bool IsTemporaryFileName(const std::string& name)
{
    return StoreNames().Matches(name);
}

int RemoveStaleTemporaryFiles(const std::string& folder)
{
    const AbandonedLook look = RemoveAbandonedFiles(folder, StoreNames(), AbandonedOwners::kAnyUser, LogRemoved);
    FolderLooks::Instance().Looked(folder, look);
    return static_cast<int>(look.removed);
}

int RemoveStaleTemporaryFilesBelow(const std::string& root)
{
    int removed = 0;
    boost::system::error_code error;
    for (fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied, error), end;
         !error && entry != end; entry.increment(error))
    {
        const std::string path = entry->path().string();
        if (IsTemporaryFileName(entry->path().filename().string()) &&
            RemoveAbandonedFile(path, AbandonedOwners::kAnyUser))
        {
            LogRemoved(path);
            ++removed;
        }
    }
    return removed;
}

ReplacementFile::ReplacementFile(const std::string& target, bool replaceReadOnly)
{
    struct stat targetStatus = {};
    if (!replaceReadOnly && ::stat(target.c_str(), &targetStatus) == 0 && ::access(target.c_str(), W_OK) != 0)
    {
        mError = errno;
        return;
    }
    const fs::path folder = fs::path(target).parent_path();
    const std::string folderName = folder.empty() ? "." : folder.string();
    if (FolderLooks::Instance().Due(folderName))
        RemoveStaleTemporaryFiles(folderName);
    mFile = std::make_unique<FileReplacement>(target, StoreNames());
}

ReplacementFile::~ReplacementFile() = default;

bool ReplacementFile::IsOpen() const
{
    return mFile != nullptr && mFile->IsOpen();
}

const std::string& ReplacementFile::TemporaryPath() const
{
    static const std::string none;
    return mFile != nullptr ? mFile->TemporaryPath() : none;
}

int ReplacementFile::Error() const
{
    return mFile != nullptr ? mFile->Error() : mError;
}

bool ReplacementFile::Write(const std::string& content)
{
    // Flushed before the rename where a file is replaced, so that a crash leaves the old file or
    // the whole new one; a new file replaces nothing, and a flush per file would make filling a
    // bank of presets several times slower.
    return mFile != nullptr && mFile->Write(content) && (!mFile->Replaces() || mFile->Sync(FileReplacement::Flush::kData));
}

bool ReplacementFile::Commit()
{
    return mFile != nullptr && mFile->Commit();
}

bool ReplacementFile::CommitNew()
{
    return mFile != nullptr && mFile->CommitNew();
}
} // namespace Brivant::JuceBrivantLib
