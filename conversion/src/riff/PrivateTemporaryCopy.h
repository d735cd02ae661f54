#pragma once

#include <string>

namespace Brivant
{
/**
    A copy of one file in a folder of its own below the system's temporary folder, created with
    mkdtemp (readable by this user only). The folder and the copy are removed when the object is
    destroyed.
*/
class PrivateTemporaryCopy
{
public:
    PrivateTemporaryCopy() = default;
    ~PrivateTemporaryCopy();
    PrivateTemporaryCopy(const PrivateTemporaryCopy&) = delete;
    PrivateTemporaryCopy& operator=(const PrivateTemporaryCopy&) = delete;

    /** Copies source into a new private folder. Throws boost::filesystem::filesystem_error. */
    void Make(const std::string& source);

    /** Removes the copy and its folder now. Throws boost::filesystem::filesystem_error. */
    void Remove();

    /** The copy's path (its intended path when Make failed). */
    const std::string& GetPath() const { return mPath; }

private:
    std::string mFolder;
    std::string mPath;
};
} // namespace Brivant
