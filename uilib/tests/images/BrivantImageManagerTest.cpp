#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <vector>

#include "testing/LogCapture.h"
#include "foundation/Resources.h"
#include "images/BrivantImageManager.h"
#include "lookandfeel/BLookAndFeel.h"
#include "testing/TempFolder.h"

namespace
{
using Brivant::JuceBrivantLib::BLookAndFeel;
using Brivant::JuceBrivantLib::BrivantImageManager;
using Brivant::Testing::LogCapture;
using Bytes = std::vector<unsigned char>;

// Appends the low 16 bits of value, high byte first for JPEG and low byte first for GIF. For
// example 300 is 0x012C, appended as 01 2C or as 2C 01.
void Append16(Bytes& bytes, int value, bool bigEndian = true)
{
    const auto high = static_cast<unsigned char>((value >> 8) & 0xff);
    const auto low = static_cast<unsigned char>(value & 0xff);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
}

/** A JPEG stream: start marker, the given segments (marker, payload length), then a frame header of code sof. */
Bytes Jpeg(const std::vector<std::pair<unsigned char, int>>& segments, unsigned char sof, int width, int height,
           const char* appTag = nullptr)
{
    Bytes bytes{0xFF, 0xD8};
    for (const auto& [marker, length] : segments)
    {
        bytes.push_back(0xFF);
        bytes.push_back(marker);
        // A segment's length field counts its own two bytes but not the marker, so a payload of 14
        // is announced as 16.
        Append16(bytes, length + 2);
        // The payload is zeros, except that an application segment (marker 0xE0 or above) starts
        // with appTag. Five bytes are copied, so a tag needs four characters and its terminator:
        // "JFIF" gives J F I F 0.
        for (int i = 0; i < length; ++i)
            bytes.push_back(appTag != nullptr && i < 5 && marker >= 0xE0 ? static_cast<unsigned char>(appTag[i]) : 0);
    }
    bytes.insert(bytes.end(), {0xFF, sof});
    // 17 is the length of a frame header of three components: 2 for the length, 1 for the
    // precision, 2 and 2 for the sizes, 1 for the count and 3 times 3. The height comes before the
    // width. The zeros at the end fill the 10 bytes left of the header and go 20 beyond it.
    Append16(bytes, 17);
    bytes.push_back(8);
    Append16(bytes, height);
    Append16(bytes, width);
    bytes.insert(bytes.end(), 30, 0);
    return bytes;
}

class ImageManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BLookAndFeel::ReleaseSkinSingletons();
        CSingleton<Brivant::Resources>::getInstance()->AddNewResourcesPath(mFolder.Path().string() + "/");
    }
    void TearDown() override { BLookAndFeel::ReleaseSkinSingletons(); }

    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const boost::filesystem::path path = mFolder.Path() / name;
        boost::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::string WritePng(const std::string& name, juce::Colour colour, int w = 4, int h = 3)
    {
        juce::Image image(juce::Image::ARGB, w, h, true);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        const auto* data = static_cast<const unsigned char*>(stream.getData());
        return Write(name, Bytes(data, data + stream.getDataSize()));
    }

    Brivant::Testing::TempFolder mFolder;
};

TEST_F(ImageManager, SizesFromFileHeaders)
{
    juce::Image picture(juce::Image::RGB, 33, 21, true);
    juce::MemoryOutputStream encoded;
    juce::JPEGImageFormat().writeImageToStream(picture, encoded);
    const auto* jpegData = static_cast<const unsigned char*>(encoded.getData());
    Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
    // The GIF screen size follows the six signature bytes, low byte first; the zeros added after
    // it are only filler.
    Append16(gif, 300, false);
    Append16(gif, 7, false);
    gif.resize(40, 0);
    // Exactly the 24 bytes up to the end of the height: signature, chunk length, IHDR, then two
    // 32-bit sizes. 0 1 0 0 is 65536 and 0 0 2 0 is 512, so a reader that kept only the low 16
    // bits would give a width of 0.
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                 0, 1, 0, 0, 0, 0, 2, 0};
    Bytes wrongChunk = png;
    wrongChunk[12] = 'X';
    const Bytes jfif = Jpeg({{0xE0, 14}, {0xDB, 67}}, 0xC0, 640, 480, "JFIF");
    Bytes truncated = jfif;
    // The start marker takes 2 bytes, the first segment 18 and the second 71, so the frame header
    // begins at byte 91. A cut at 40 falls inside the second segment.
    truncated.resize(40);

    // A file that is not ok keeps -1 in both sizes. tables-first.jpg is expected to give none
    // although it holds a frame header of 5 by 6, while frame-first.jpg, with no segment before
    // that header, gives it.
    const struct
    {
        const char* name;
        Bytes bytes;
        bool ok;
        int width;
        int height;
    } cases[] = {
        {"encoded.jpg", Bytes(jpegData, jpegData + encoded.getDataSize()), true, 33, 21},
        {"baseline.jpg", jfif, true, 640, 480},
        {"exif.jpg", Jpeg({{0xE1, 30}, {0xC4, 20}}, 0xC0, 12, 34, "Exif"), true, 12, 34},
        {"progressive.jpg", Jpeg({{0xE0, 14}, {0xDB, 67}, {0xC4, 28}}, 0xC2, 1024, 768, "JFIF"), true, 1024, 768},
        {"frame-first.jpg", Jpeg({}, 0xC0, 5, 6), true, 5, 6},
        {"truncated.jpg", truncated, false, -1, -1},
        {"tables-first.jpg", Jpeg({{0xDB, 67}}, 0xC0, 5, 6), false, -1, -1},
        {"screen.gif", gif, true, 300, 7},
        {"header.png", png, true, 65536, 512},
        {"chunk.png", wrongChunk, false, -1, -1},
        {"short.png", Bytes(23, 0x89), false, -1, -1},
        {"text.png", Bytes(40, 'a'), false, -1, -1},
    };
    for (const auto& c : cases)
    {
        // Values no header here gives, so that a refused file shows whether the arguments were
        // left untouched.
        int width = -1;
        int height = -1;
        EXPECT_EQ(BrivantImageManager::GetImageSize(Write(c.name, c.bytes), width, height), c.ok) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
    int width = -1;
    int height = -1;
    EXPECT_FALSE(BrivantImageManager::GetImageSize((mFolder.Path() / "missing.png").string(), width, height));
}

TEST_F(ImageManager, ExtensionsAndStripFrames)
{
    // Only a lower-case .svg at the end of the last path part counts; one in a folder's name does
    // not.
    const struct
    {
        const char* name;
        bool svg;
    } names[] = {{"icons/a.svg", true}, {"icons/a.SVG", false}, {"icons.svg/a", false}, {"icons/a", false}, {"", false}};
    for (const auto& n : names)
        EXPECT_EQ(BrivantImageManager::IsSvg(n.name), n.svg) << n.name;

    BrivantImageManager* images = BrivantImageManager::GetInstance();
    // Frames are files of their own, with the number put before the extension: frame 3 of
    // fader.png is fader3.png. It has to exist before the strip is reloaded.
    WritePng("anim/fader3.png", juce::Colours::red);
    images->ReloadImageStrip("anim/fader.png");
    EXPECT_EQ(images->GetImageStripFrame("anim/fader.png", 3).getPixelAt(0, 0), juce::Colours::red);
    EXPECT_FALSE(images->GetImageStripFrame("anim/other.png", 3).isValid());

    std::string found;
    // Frame 3 alone does not make the strip's name found. The plain file does, and its path is
    // still the one given once frame 1 exists beside it.
    EXPECT_FALSE(images->FindImage("anim/fader.png", found, true));
    WritePng("anim/fader.png", juce::Colours::blue);
    EXPECT_TRUE(images->FindImage("anim/fader.png", found, true));
    WritePng("anim/fader1.png", juce::Colours::green);
    EXPECT_TRUE(images->FindImage("anim/fader.png", found, true));
    EXPECT_EQ(found, mFolder.Path().string() + "/anim/fader.png");
}

TEST_F(ImageManager, SkinPlaceholdersAndReloads)
{
    BrivantImageManager* images = BrivantImageManager::GetInstance();
    WritePng("dir/dark/knob.png", juce::Colours::black);
    WritePng("dir/light/knob.png", juce::Colours::white);
    WritePng("plain.png", juce::Colours::red);
    images->SetSkin("dark");
    // GetImagePath puts the skin's name in place of the placeholder. FindImage, below, finds the
    // same picture but gives back a path that still holds the placeholder, so its result is not a
    // path to open.
    EXPECT_EQ(images->GetImagePath("dir/__SKIN__/knob.png"), mFolder.Path().string() + "/dir/dark/knob.png");
    std::string found;
    ASSERT_TRUE(images->FindImage("dir/__SKIN__/knob.png", found, false));
    EXPECT_EQ(found, mFolder.Path().string() + "/dir/__SKIN__/knob.png");

    images->ReloadImage("dir/__SKIN__/knob.png");
    images->ReloadImage("plain.png");
    juce::Image* skinned = images->GetCachedImage("dir/__SKIN__/knob.png");
    juce::Image* plain = images->GetCachedImage("plain.png");
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->getPixelAt(0, 0), juce::Colours::black);
    // Setting the current skin again must keep the cached picture, so the pointer is the same.
    images->SetSkin("dark");
    EXPECT_EQ(images->GetCachedImage("dir/__SKIN__/knob.png"), skinned);
    // A change of skin reloads only the pictures whose names hold the placeholder. The pointer
    // taken before is not used again after this, while that of plain.png must stay as it was.
    images->SetSkin("light");
    juce::Image* reloaded = images->GetCachedImage("dir/__SKIN__/knob.png");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->getPixelAt(0, 0), juce::Colours::white);
    EXPECT_EQ(images->GetCachedImage("plain.png"), plain);

    WritePng("big/dark/k.png", juce::Colours::green);
    images->SetSkin("dark");
    // Both placeholders are replaced in one name: size big and skin dark give big/dark/k.png.
    images->SetSize("big");
    EXPECT_EQ(images->GetImagePath("__SIZE__/__SKIN__/k.png"), mFolder.Path().string() + "/big/dark/k.png");
    images->SetSize("");

    LogCapture log({"description"});
    images->ReloadImage("missing.png");
    // A missing bitmap is cached as an invalid image, so callers have to test isValid and not only
    // the pointer. A missing SVG gives a null drawable instead.
    juce::Image* missing = images->GetCachedImage("missing.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->isValid());
    EXPECT_TRUE(log.Contains("[CONF] File not found on "));
    EXPECT_EQ(images->GetDrawable("missing.svg"), nullptr);
}

TEST_F(ImageManager, PredefinedImages)
{
    BrivantImageManager* images = BrivantImageManager::GetInstance();
    EXPECT_EQ(images->GetPredefinedImagePath(2), "bitmap/predefined/CrossBtn_Inactive.png");
    EXPECT_EQ(images->GetPredefinedImagePath(7), "bitmap/predefined/Save.svg");
    LogCapture log({"gui"});
    // A number with no picture gives null and a log line, not an exception.
    EXPECT_EQ(images->GetPredefinedImage(10), nullptr);
    EXPECT_TRUE(log.Contains(" [ GetImage ] Predefined image path not found : 10"));
    EXPECT_EQ(images->GetPredefinedImagePath(10), "");
    WritePng("bitmap/predefined/CrossBtn_Hover.png", juce::Colours::orange);
    juce::Image* hover = images->GetPredefinedImage(1);
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->getPixelAt(1, 1), juce::Colours::orange);
    // The same pointer shows that the second request is answered from the cache.
    EXPECT_EQ(images->GetPredefinedImage(1), hover);
}

TEST_F(ImageManager, ImageComparisons)
{
    juce::Image clear(juce::Image::ARGB, 3, 3, true);
    juce::Image other(juce::Image::ARGB, 3, 3, true);
    EXPECT_TRUE(BrivantImageManager::IsFullyTransparent(clear));
    // An image without pixels counts as transparent.
    EXPECT_TRUE(BrivantImageManager::IsFullyTransparent(juce::Image()));
    EXPECT_TRUE(BrivantImageManager::AreImagesEqual(clear, other));
    // One faint pixel in the last corner is enough to make both comparisons fail, so neither may
    // stop early or ignore low alpha.
    other.setPixelAt(2, 2, juce::Colours::red.withAlpha(0.1f));
    EXPECT_FALSE(BrivantImageManager::IsFullyTransparent(other));
    EXPECT_FALSE(BrivantImageManager::AreImagesEqual(clear, other));
    // Both images are wholly transparent here, so only the different height can tell them apart.
    EXPECT_FALSE(BrivantImageManager::AreImagesEqual(clear, juce::Image(juce::Image::ARGB, 3, 4, true)));
}
} // namespace
