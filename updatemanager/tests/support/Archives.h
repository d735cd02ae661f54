#pragma once

#include <boost/filesystem/path.hpp>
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

/** Writes a bundle folder with Contents/Info.plist naming version as its CFBundleVersion. */
void MakeBundle(const boost::filesystem::path& bundle, const std::string& version);
} // namespace Brivant::UpdateManager::Testing
