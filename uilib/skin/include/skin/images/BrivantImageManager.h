#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Singleton.h"

namespace Brivant::JuceBrivantLib
{
/**
    The process-wide store of the images a description names: bitmaps, SVG drawables and image
    strips. Names may hold "__SKIN__" and "__SIZE__", replaced by the current skin and size names.
*/
class BrivantImageManager : public CSingleton<BrivantImageManager>
{
public:
    BrivantImageManager();
    virtual ~BrivantImageManager();

    static BrivantImageManager* GetInstance() { return getInstance(); }

    /** Sets the skin name; a change reloads every registered image whose name holds a placeholder. */
    void SetSkin(const std::string& skin);
    /** Sets the size name; a change reloads every registered image whose name holds a placeholder. */
    void SetSize(const std::string& size);
    std::string GetSkin() const { return mSkin; }
    std::string GetSize() const { return mSize; }

    /** True when the extension of the last path component is ".svg". */
    static bool IsSvg(const std::string& name);
    /** The full path of the file after placeholder replacement, or empty when not found. */
    std::string GetImagePath(const std::string& name) const;
    /** Whether the image (for a strip: its first frame, else itself) exists; out = folder + name as passed. */
    bool FindImage(const std::string& name, std::string& out, bool strip) const;
    /** Reads the size of a PNG, GIF or JPEG file from its header; false for a file that is refused (kMaxImageFileBytes). */
    static bool GetImageSize(const std::string& path, int& width, int& height);

    /**
        The image at the resolved name, or a null image: also for a file that is refused (no
        regular file, past kMaxImageFileBytes, unreadable) or cannot be decoded, which is logged.
    */
    juce::Image LoadImage(const std::string& name) const;
    /** Registers the image under name, or loads it again when registered. */
    void ReloadImage(const std::string& name);
    /** The image registered under exactly name, or null. */
    juce::Image* GetCachedImage(const std::string& name) const;
    int GetLoadingTime() const { return mLoadingTime; }
    void ClearImages();

    /** Registers a strip or refreshes its resolved path. */
    void ReloadImageStrip(const std::string& name);
    /** Frame index (1-based file numbering) of a registered strip; a null image when not registered. */
    juce::Image GetImageStripFrame(const std::string& name, int index) const;

    /** The drawable of an SVG file, cached by name; null when the file cannot be found, read or decoded. */
    juce::Drawable* GetDrawable(const std::string& name);

    /** The largest image or drawable file read. */
    static constexpr std::size_t kMaxImageFileBytes = std::size_t(16) << 20;

    juce::Image* GetPredefinedImage(int id);
    std::string GetPredefinedImagePath(int id);
    void InitPredefinedImages();

    /** True when every pixel has alpha 0 (also for an empty or null image). */
    static bool IsFullyTransparent(const juce::Image& image);
    /** True when both images have the same size and every pixel colour is equal. */
    static bool AreImagesEqual(const juce::Image& a, const juce::Image& b);

    /** Splits name into the part before the extension and the extension (from the last '.' of the last component). */
    static void SplitExtension(const std::string& name, std::string& base, std::string& extension);

private:
    struct CachedImage
    {
        std::string name;
        std::unique_ptr<juce::Image> image;
    };
    struct Strip
    {
        std::string name;
        std::string path;
    };

    std::string Replace(const std::string& name) const;
    static std::string MakeAbsolute(const std::string& path);
    void ReloadAll();

    int mLoadingTime = 0;
    std::map<std::string, std::unique_ptr<juce::Drawable>> mDrawables;
    std::vector<CachedImage> mImages;
    std::vector<Strip> mStrips;
    std::map<int, std::string> mPredefinedImages;
    std::string mSkin;
    std::string mSize;
};
} // namespace Brivant::JuceBrivantLib
