/*
 * Finds a font by name in three places in turn: the typefaces installed on the system, the fonts
 * loaded earlier, and the files of the fonts folder among the resources. The installed names are
 * listed once, at construction, so a typeface installed later is not seen. A font file that is
 * missing or cannot be read ends in a CException.
 */
#include "fonts/BFont.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "basictools/CException.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant::JuceBrivantLib
{
BFont::BFont() : mSystemTypefaces(juce::Font::findAllTypefaceNames()) {}

juce::Font BFont::GetFont(const std::string& name)
{
    // The false asks for a case-sensitive match: "arial" does not find an installed "Arial".
    if (mSystemTypefaces.contains(juce::String(name), false))
    {
        juce::Font font;
        font.setTypefaceName(juce::String(name));
        return font;
    }
    BrivantLog("gui", kLogInfo, "Font ", name, " not available on the system");
    const auto loaded = mLoadedFonts.find(name);
    if (loaded != mLoadedFonts.end())
        return loaded->second;
    juce::Font font = LoadFont(name);
    // Reached only when LoadFont did not throw, so a failed name is not kept and the next request
    // tries the file again.
    mLoadedFonts.emplace(name, font);
    return font;
}

juce::Font BFont::LoadFont(const std::string& name)
{
    const std::string relative = std::string(kFontsFolder) + name;
    std::string folder;
    if (!CSingleton<Resources>::getInstance()->FindFile(relative, folder, true))
        throw CException("Font " + name + " not existing on folder " + kFontsFolder, "LoadFont", __LINE__);
    const std::string path = folder + relative;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (file == nullptr)
        throw CException("Failed to open file " + path, "LoadFont", __LINE__);
    std::vector<char> bytes;
    // Stays -1 when the seek fails, so the check below covers a failed seek and a failed ftell
    // alike.
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0)
        size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        throw CException("Failed to open file " + path, "LoadFont", __LINE__);
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw CException("Failed to open file " + path, "LoadFont", __LINE__);
    juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(bytes.data(), bytes.size());
    if (typeface == nullptr)
        throw CException("Failed to open file " + path, "LoadFont", __LINE__);
    return juce::Font(typeface);
}
} // namespace Brivant::JuceBrivantLib
