/*
 * Builds a temporary resources folder, filled on request with font files whose source paths come
 * from build macros, and then hands its path to the Resources singleton.
 */
#pragma once

#include <boost/filesystem.hpp>

#include <string>

#include "foundation/Resources.h"
#include "testmain/TempFolder.h"

namespace Brivant::Testing
{
/** A resources folder in a temporary folder, registered with Resources, holding a "fonts/" folder when asked. */
class FontResources
{
public:
    explicit FontResources(bool withFonts)
    {
        if (withFonts)
        {
            const boost::filesystem::path fonts = mFolder.Path() / "fonts";
            // copy_file does not create missing parent folders, so this must come first. A font
            // whose macro is undefined is left out, and fonts/ still exists.
            boost::filesystem::create_directories(fonts);
#if defined(BRIVANT_DEJAVU_SANS_FILE)
            boost::filesystem::copy_file(BRIVANT_DEJAVU_SANS_FILE, fonts / "DejaVuSans.ttf");
#endif
#if defined(BRIVANT_FONT_AWESOME_FILE)
            boost::filesystem::copy_file(BRIVANT_FONT_AWESOME_FILE, fonts / "fontawesome-webfont.ttf");
#endif
        }
        CSingleton<Resources>::getInstance()->AddNewResourcesPath(mFolder.Path().string() + "/");
    }

    const boost::filesystem::path& Path() const { return mFolder.Path(); }

private:
    TempFolder mFolder;
};
} // namespace Brivant::Testing
