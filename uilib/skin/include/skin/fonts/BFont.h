#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <map>
#include <string>

#include "foundation/Singleton.h"

namespace Brivant::JuceBrivantLib
{
/**
    The fonts of the UI library by name: a typeface installed on the system, or a font file of the
    resources' "fonts/" folder, read once and kept.
*/
class BFont : public CSingleton<BFont>
{
public:
    BFont();
    virtual ~BFont() = default;

    /** The installed typeface of that name, else the font file of that name (loaded on first use); throws when neither exists. */
    juce::Font GetFont(const std::string& name);

    /**
        A font made from the bytes of "fonts/<name>" found through the resources; throws, naming the
        file, when it is missing, refused (no regular file, past kMaxFontFileBytes, unreadable) or no
        font that FreeType reads.
    */
    juce::Font LoadFont(const std::string& name);

    /** The folder of the font files below a resources folder. */
    static constexpr const char* kFontsFolder = "fonts/";
    /** The largest font file read. */
    static constexpr std::size_t kMaxFontFileBytes = std::size_t(16) << 20;

private:
    std::map<std::string, juce::Font> mLoadedFonts;
    juce::StringArray mSystemTypefaces;

    JUCE_DECLARE_NON_COPYABLE(BFont)
};
} // namespace Brivant::JuceBrivantLib
