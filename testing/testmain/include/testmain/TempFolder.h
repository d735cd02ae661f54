#pragma once

#include <boost/filesystem.hpp>
#include <string>

namespace Brivant::Testing
{
/** A fresh folder under the system's temporary folder, removed with everything in it on destruction. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /** The folder's path. */
    const boost::filesystem::path& Path() const { return mPath; }

    /** Writes a file below the folder (creating its parent folders) and returns its path. */
    boost::filesystem::path WriteFile(const std::string& relativePath, const std::string& content) const;

private:
    boost::filesystem::path mPath;
};

/** The per-process home folder that the test main created (HOME and XDG_DATA_HOME point into it). */
const boost::filesystem::path& TestHome();
} // namespace Brivant::Testing
