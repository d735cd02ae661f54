#pragma once

#include <boost/filesystem/path.hpp>
#include <string>

namespace Brivant::UpdateManager::Testing
{
/** Packs everything inside folder into the tar archive archive (entries relative to folder). */
bool MakeTar(const boost::filesystem::path& folder, const boost::filesystem::path& archive);

/** Writes a bundle folder with Contents/Info.plist naming version as its CFBundleVersion. */
void MakeBundle(const boost::filesystem::path& bundle, const std::string& version);
} // namespace Brivant::UpdateManager::Testing
