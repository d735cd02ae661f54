/*
 * Builds test inputs on disk: tar archives by running the system tar program, and small bundle
 * folders by writing the property list directly.
 */
#include "Archives.h"

#include <boost/filesystem.hpp>
#include <fstream>

#include "Process.h"

namespace Brivant::UpdateManager::Testing
{
bool MakeTar(const boost::filesystem::path& folder, const boost::filesystem::path& archive, const std::string& compressor)
{
    std::vector<std::string> arguments = {"/usr/bin/tar", "-c", "-f", archive.string(), "-C", folder.string(), "."};
    // Inserted right after the program path; with "xz -0" the command and its option stay together
    // in one argument despite the space.
    if (!compressor.empty())
        arguments.insert(arguments.begin() + 1, "--use-compress-program=" + compressor);
    return RunProgram(arguments) == 0;
}

void MakeBundle(const boost::filesystem::path& bundle, const std::string& version)
{
    boost::filesystem::create_directories(bundle / "Contents");
    // Truncating lets a second call on the same bundle replace its version.
    std::ofstream plist((bundle / "Contents" / "Info.plist").string(), std::ios::trunc);
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          << "<plist version=\"1.0\">\n<dict>\n"
          << "  <key>CFBundleName</key>\n  <string>Bundle</string>\n"
          << "  <key>CFBundleVersion</key>\n  <string>" << version << "</string>\n"
          << "</dict>\n</plist>\n";
}
} // namespace Brivant::UpdateManager::Testing
