/*
 * Hands out fonts by name, from the system when it has them and otherwise from the font folder in
 * the resources. GetFont keeps each font loaded from a file, so a file is read and checked once,
 * and LoadFont tests the bytes with FreeType before JUCE gets them.
 */
#include "skin/fonts/BFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "basictools/CException.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
/**
    True when FreeType opens bytes as a face that JUCE's typeface can use: JUCE takes a character
    map and a face height without looking whether the face opened at all.
*/
bool IsReadableFont(const std::string& bytes)
{
    // Each check gets its own library instance, released before returning.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    // FreeType does not copy the memory, so bytes must stay alive until the face is closed.
    const bool opened = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                           static_cast<FT_Long>(bytes.size()), 0, &face) == 0;
    // Evaluated before the face is freed, and the face is only looked at when it opened.
    const bool usable = opened && face->num_charmaps > 0 && face->ascender != face->descender;
    // The face goes before the library that owns it.
    if (opened)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return usable;
}
} // namespace

// The list of system fonts is taken once, so fonts installed later are not seen.
BFont::BFont() : mSystemTypefaces(juce::Font::findAllTypefaceNames()) {}

juce::Font BFont::GetFont(const std::string& name)
{
    // The comparison respects case.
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
    // A failed load throws before anything is stored, so the next request tries again.
    juce::Font font = LoadFont(name);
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
    std::string bytes;
    try
    {
        bytes = ReadOutsideFile(path, kMaxFontFileBytes);
    }
    catch (const FileRefused& refused)
    {
        // Turned into a CException, like the other failures detected here.
        throw CException("Failed to open file " + path + " : " + refused.what(), "LoadFont", __LINE__);
    }
    if (!IsReadableFont(bytes))
        throw CException("Failed to open file " + path + " : no font that FreeType reads", "LoadFont", __LINE__);
    juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(bytes.data(), bytes.size());
    if (typeface == nullptr)
        throw CException("Failed to open file " + path, "LoadFont", __LINE__);
    return juce::Font(typeface);
}
} // namespace Brivant::JuceBrivantLib
