/*
 * Finds, loads and caches pictures by name, as bitmaps, numbered strip frames or drawables. Names
 * may contain __SKIN__ and __SIZE__, which are replaced by the current skin and size before the
 * file is looked up. Images and strips are stored under the name as given, so that a change of
 * skin or size can resolve those with a placeholder again. The caches own what they hold, and
 * callers get plain pointers or JUCE image handles.
 */
#include "skin/images/BrivantImageManager.h"

#include <chrono>
#include <cstring>
#include <exception>

#include "description/LogLocation.h"
#include "description/TextTools.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"
#include "skin/images/PictureDecoding.h"
#include "images/SvgPreparation.h"
#include "jucetext/JuceText.h"
#include "skin/lookandfeel/BLookAndFeel.h"
#include "xmlcheck/XmlCheck.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Tells which entries depend on the skin or the size; the others need no reloading.
bool HasPlaceholder(const std::string& name)
{
    return name.find("__SKIN__") != std::string::npos || name.find("__SIZE__") != std::string::npos;
}

/** Reads the picture file at path into bytes; false, logged as from function, when it is refused. */
bool ReadPictureFile(const std::string& path, const char* function, std::string& bytes)
{
    try
    {
        bytes = ReadOutsideFile(path, BrivantImageManager::kMaxImageFileBytes);
        return true;
    }
    catch (const FileRefused& refused)
    {
        BrivantLog("gui", kLogError, BRIVANT_LOG_LOCATION(function), "image could not be read : ", refused.what());
        return false;
    }
}

void LogUndecoded(const std::string& path, const char* function)
{
    BrivantLog("gui", kLogError, BRIVANT_LOG_LOCATION(function), "image could not be decoded : ", path);
}
} // namespace

BrivantImageManager::BrivantImageManager()
{
    BLookAndFeel::ReleaseSkinSingletonsAtShutdown();
    InitPredefinedImages();
}

BrivantImageManager::~BrivantImageManager() = default;

void BrivantImageManager::InitPredefinedImages()
{
    // Entries 6 and 7 name the same file and so share one cached image, because the cache is keyed
    // by path.
    mPredefinedImages = {{0, "bitmap/predefined/CrossBtn_Pressed.png"}, {1, "bitmap/predefined/CrossBtn_Hover.png"},
                         {2, "bitmap/predefined/CrossBtn_Inactive.png"}, {3, "bitmap/predefined/Export.svg"},
                         {4, "bitmap/predefined/Import.svg"},          {5, "bitmap/predefined/Infos.svg"},
                         {6, "bitmap/predefined/Save.svg"},            {7, "bitmap/predefined/Save.svg"},
                         {8, "bitmap/predefined/Settings.svg"},        {9, "bitmap/predefined/Zoom.svg"}};
}

std::string BrivantImageManager::Replace(const std::string& name) const
{
    const std::map<std::string, std::string> placeholders{{"__SKIN__", mSkin}, {"__SIZE__", mSize}};
    return DeclarativeUI::ReplaceAll(name, placeholders);
}

std::string BrivantImageManager::MakeAbsolute(const std::string& path)
{
    if (juce::File::isAbsolutePath(juce::String(path)))
        return path;
    return juce::File::getCurrentWorkingDirectory().getFullPathName().toStdString() + "/" + path;
}

// The extension keeps its dot, so base, an index and extension can be joined directly.
// "a/knob.png" gives "a/knob" and ".png".
void BrivantImageManager::SplitExtension(const std::string& name, std::string& base, std::string& extension)
{
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder: "icons.v2/close" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    {
        base = name;
        extension.clear();
        return;
    }
    base = name.substr(0, dot);
    extension = name.substr(dot);
}

bool BrivantImageManager::IsSvg(const std::string& name)
{
    std::string base;
    std::string extension;
    SplitExtension(name, base, extension);
    return extension == ".svg";
}

void BrivantImageManager::SetSkin(const std::string& skin)
{
    // Setting the same skin again avoids reloading every dependent image.
    if (skin == mSkin)
        return;
    mSkin = skin;
    ReloadAll();
}

void BrivantImageManager::SetSize(const std::string& size)
{
    if (size == mSize)
        return;
    mSize = size;
    ReloadAll();
}

void BrivantImageManager::ReloadAll()
{
    // Replaces the image objects, so pointers obtained earlier from GetCachedImage for these names
    // are no longer valid.
    for (auto& entry : mImages)
        if (HasPlaceholder(entry.name))
            entry.image = std::make_unique<juce::Image>(LoadImage(entry.name));
    // Strips hold only a path, so they need no file access here.
    for (auto& strip : mStrips)
        if (HasPlaceholder(strip.name))
            strip.path = Replace(strip.name);
}

// Returns the absolute path of the file for name, or an empty string when there is none.
std::string BrivantImageManager::GetImagePath(const std::string& name) const
{
    const std::string path = Replace(name);
    // A name that already is a full path (a component's resolved path) stands for itself.
    if (juce::File::isAbsolutePath(juce::String(path)) && juce::File(juce::String(path)).existsAsFile())
        return path;
    std::string folder;
    if (!CSingleton<Resources>::getInstance()->FindFile(path, folder, true))
        return {};
    return MakeAbsolute(folder + path);
}

bool BrivantImageManager::FindImage(const std::string& name, std::string& out, bool strip) const
{
    const std::string path = Replace(name);
    Resources* resources = CSingleton<Resources>::getInstance();
    std::string folder;
    if (strip)
    {
        // A strip is stored as numbered files, so the first frame stands for the whole: "knob.png"
        // is looked for as "knob1.png". If that is missing, the plain name is tried below.
        std::string base;
        std::string extension;
        SplitExtension(path, base, extension);
        if (resources->FindFile(base + "1" + extension, folder, false))
        {
            out = MakeAbsolute(folder + name);
            return true;
        }
    }
    if (resources->FindFile(path, folder, false))
    {
        out = MakeAbsolute(folder + name);
        return true;
    }
    return false;
}

// Returns an invalid image when the name is empty or the file cannot be found, read or decoded.
// Callers have to test isValid.
juce::Image BrivantImageManager::LoadImage(const std::string& name) const
{
    const std::string path = Replace(name);
    if (path.empty())
        return {};
    const std::string fullPath = GetImagePath(name);
    if (fullPath.empty())
        return {};
    // Cached as juce::ImageCache::getFromFile caches: by the file's hash code.
    const juce::int64 hash = juce::File(juce::String(fullPath)).hashCode64();
    juce::Image image = juce::ImageCache::getFromHashCode(hash);
    if (image.isValid())
        return image;
    std::string bytes;
    if (!ReadPictureFile(fullPath, "LoadImage", bytes))
        return {};
    image = DecodePicture(bytes);
    if (!image.isValid())
    {
        LogUndecoded(fullPath, "LoadImage");
        return {};
    }
    // Only decoded images are cached, so a file that failed is tried again on the next call.
    juce::ImageCache::addImageToCache(image, hash);
    return image;
}

// Loads name again if it is already cached, or adds it. A picture that cannot be loaded is still
// stored, as an invalid image.
void BrivantImageManager::ReloadImage(const std::string& name)
{
    if (name.empty())
        return;
    for (auto& entry : mImages)
    {
        if (entry.name == name)
        {
            // Pointers handed out for the previous image become invalid.
            entry.image = std::make_unique<juce::Image>(LoadImage(name));
            return;
        }
    }
    try
    {
        const auto start = std::chrono::steady_clock::now();
        mImages.push_back(CachedImage{name, std::make_unique<juce::Image>(LoadImage(name))});
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Adds whole milliseconds for first loads only: 2700 microseconds count as 2.
        mLoadingTime += static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / 1000);
    }
    catch (const std::exception&)
    {
        BrivantLog("gui", kLogError, BRIVANT_LOG_LOCATION("ReloadImage"), "image was not found : ", Replace(name), "(",
                   name, ")");
    }
}

// Returns null for a name that was never loaded. The pointer survives the addition of other
// images, because each image is held by its own unique_ptr, but not a reload or ClearImages.
juce::Image* BrivantImageManager::GetCachedImage(const std::string& name) const
{
    for (const auto& entry : mImages)
        if (entry.name == name)
            return entry.image.get();
    return nullptr;
}

void BrivantImageManager::ClearImages()
{
    mLoadingTime = 0;
    mImages.clear();
}

// Registers a strip or refreshes its path. Frames are read later, in GetImageStripFrame.
void BrivantImageManager::ReloadImageStrip(const std::string& name)
{
    const std::string path = Replace(name);
    for (auto& strip : mStrips)
    {
        if (strip.name == name)
        {
            strip.path = path;
            return;
        }
    }
    mStrips.push_back(Strip{name, path});
}

juce::Image BrivantImageManager::GetImageStripFrame(const std::string& name, int index) const
{
    for (const auto& strip : mStrips)
    {
        if (strip.name == name)
        {
            // The index goes between base and extension: frame 3 of "knob.png" is "knob3.png". An
            // unregistered strip gives an invalid image.
            std::string base;
            std::string extension;
            SplitExtension(strip.path, base, extension);
            return LoadImage(base + std::to_string(index) + extension);
        }
    }
    return {};
}

// Returns a drawable owned by the cache, or null.
juce::Drawable* BrivantImageManager::GetDrawable(const std::string& name)
{
    const auto cached = mDrawables.find(name);
    if (cached != mDrawables.end())
        return cached->second.get();
    try
    {
        const std::string path = GetImagePath(name);
        // A missing file is not remembered, so it can be found by a later call.
        if (path.empty())
            return nullptr;
        std::string bytes;
        std::unique_ptr<juce::Drawable> drawable;
        if (ReadPictureFile(path, "GetDrawable", bytes))
        {
            // The content decides between bitmap and SVG, not the extension.
            if (LooksLikePicture(bytes))
            {
                const juce::Image image = DecodePicture(bytes);
                if (image.isValid())
                    drawable = std::make_unique<juce::DrawableImage>(image);
            }
            // Else an SVG text, which JUCE's XML parser sees only once it is checked.
            else if (const std::string problem = FindXmlProblem(bytes); !problem.empty())
                BrivantLog("gui", kLogError, BRIVANT_LOG_LOCATION("GetDrawable"), "SVG image refused : ", problem,
                           " in ", path);
            else
            {
                // Gives null unless the root element is svg.
                const std::unique_ptr<juce::XmlElement> svg = juce::parseXMLIfTagMatches(ToJuceString(bytes), "svg");
                if (svg != nullptr && PrepareSvgForDrawing(*svg))
                    drawable = juce::Drawable::createFromSVG(*svg);
            }
            if (drawable == nullptr)
                LogUndecoded(path, "GetDrawable");
        }
        // Taken before the move empties drawable. A null result is cached too, so a file that
        // could not be used is not read again for this name.
        juce::Drawable* result = drawable.get();
        mDrawables[name] = std::move(drawable);
        return result;
    }
    catch (const std::exception&)
    {
        BrivantLog("gui", kLogError, BRIVANT_LOG_LOCATION("GetDrawable"), "drawable image was not found : ", name);
        return nullptr;
    }
}

juce::Image* BrivantImageManager::GetPredefinedImage(int id)
{
    const auto it = mPredefinedImages.find(id);
    if (it == mPredefinedImages.end())
    {
        BrivantLog("gui", kLogError, BRIVANT_LOG_LOCATION("GetImage"), "Predefined image path not found : ", id);
        return nullptr;
    }
    // Loaded on first use and served from the image cache afterwards.
    juce::Image* image = GetCachedImage(it->second);
    if (image != nullptr)
        return image;
    ReloadImage(it->second);
    return GetCachedImage(it->second);
}

std::string BrivantImageManager::GetPredefinedImagePath(int id)
{
    return mPredefinedImages[id];
}

bool BrivantImageManager::IsFullyTransparent(const juce::Image& image)
{
    // An image without pixels counts as transparent.
    if (!image.isValid())
        return true;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour(x, y).getAlpha() != 0)
                return false;
    return true;
}

bool BrivantImageManager::AreImagesEqual(const juce::Image& a, const juce::Image& b)
{
    // Comparing sizes first keeps the pixel loop within both images. Two invalid images are equal,
    // since both measure 0 by 0.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Reads the dimensions of a JPEG, GIF or PNG from its header, without decoding it. On false, width
// and height are left untouched.
bool BrivantImageManager::GetImageSize(const std::string& path, int& width, int& height)
{
    std::string file;
    try
    {
        file = ReadOutsideFile(path, kMaxImageFileBytes);
    }
    catch (const FileRefused&)
    {
        return false;
    }
    const long size = static_cast<long>(file.size());
    // The bytes at offset into b + 2: false when the file ends before them.
    const auto readAt = [&](long offset, unsigned char* b) {
        // Twelve bytes are copied to b + 2, so the first two bytes of the file stay in b[0] and
        // b[1] for the tests after the walk.
        if (offset < 0 || offset + 12 > size)
            return false;
        std::memcpy(b + 2, file.data() + offset, 12);
        return true;
    };
    unsigned char b[24] = {};
    // The PNG height ends at byte 24, so this is the least that every format below can be read
    // from.
    if (size < 24)
        return false;
    std::memcpy(b, file.data(), 24);
    const auto be16 = [&](int i) { return (b[i] << 8) | b[i + 1]; };
    const bool jfif = b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] == 0xE0 && b[6] == 'J' && b[7] == 'F' &&
                      b[8] == 'I' && b[9] == 'F';
    const bool exif = b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] == 0xE1 && b[6] == 'E' && b[7] == 'x' &&
                      b[8] == 'i' && b[9] == 'f';
    // Markers that start a frame and carry the size. They are listed one by one because 0xC4, in
    // the middle of the range, defines Huffman tables instead.
    const auto isStartOfFrame = [](unsigned char code) {
        return code == 0xC0 || code == 0xC1 || code == 0xC2 || code == 0xC3 || code == 0xC9 || code == 0xCA ||
               code == 0xCB;
    };
    if (jfif || exif)
    {
        // Walks from segment to segment, starting after the two-byte start marker, until a frame
        // header is in b.
        long offset = 2;
        while (!isStartOfFrame(b[3]))
        {
            // The length includes its own two bytes but not the marker's two, hence the + 2 below.
            // A first segment of length 16 at offset 2 leads to offset 20.
            const long length = be16(4);
            if (offset + length + 14 > size)
                break;
            offset += length + 2;
            if (!readAt(offset, b))
                break;
            if (b[2] != 0xFF)
                break;
        }
    }
    if (b[0] == 0xFF)
    {
        // Only a start-of-frame segment holds the size: a walk that stopped early (a truncated
        // file) or a first segment of another kind is no answer.
        if (b[1] == 0xD8 && b[2] == 0xFF && isStartOfFrame(b[3]))
        {
            // After the marker and the length comes one byte of sample precision, then the height
            // and then the width.
            height = be16(7);
            width = be16(9);
            return true;
        }
        return false;
    }
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F')
    {
        // GIF stores the low byte first: 0x40 0x01 is 320.
        width = b[6] | (b[7] << 8);
        height = b[8] | (b[9] << 8);
        return true;
    }
    if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G' && b[4] == 0x0D && b[5] == 0x0A && b[6] == 0x1A &&
        b[7] == 0x0A && b[12] == 'I' && b[13] == 'H' && b[14] == 'D' && b[15] == 'R')
    {
        // PNG stores the high byte first: 00 00 01 40 is 320. The top byte is shifted as unsigned,
        // because it could overflow an int.
        const auto be32 = [&](int i) {
            return static_cast<int>((static_cast<unsigned>(b[i]) << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]);
        };
        width = be32(16);
        height = be32(20);
        return true;
    }
    return false;
}
} // namespace Brivant::JuceBrivantLib
