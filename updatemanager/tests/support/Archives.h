#pragma once

#include <boost/filesystem/path.hpp>
#include <string>

namespace Brivant::UpdateManager::Testing
{
/**
    Packs everything inside folder into the tar archive archive (entries relative to folder),
    through compressor (such as "xz -0") when one is given.
*/
bool MakeTar(const boost::filesystem::path& folder, const boost::filesystem::path& archive,
             const std::string& compressor = "");

/** Writes a bundle folder with Contents/Info.plist naming version as its CFBundleVersion. */
void MakeBundle(const boost::filesystem::path& bundle, const std::string& version);
} // namespace Brivant::UpdateManager::Testing
