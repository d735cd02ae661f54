/*
 * Checks the image manager against real files, written into a temporary resource folder that the
 * fixture registers before each test and with skin singletons released before and after it. The
 * first tests build tiny headers or solid-colour PNGs and compare sizes, paths, cached pointers
 * and pixels. The later ones feed damaged, oversized or hostile files through RunGuarded and
 * expect an empty result together with a log line naming the file. A LogCapture must exist before
 * the call whose message it is to catch, so it is declared first in each place.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <vector>

#include "logcapture/LogCapture.h"
#include "foundation/Resources.h"
#include "skin/images/BrivantImageManager.h"
#include "PictureFolder.h"
#include "skin/lookandfeel/BLookAndFeel.h"
#include "testmain/HostileFiles.h"
#include "testmain/TempFolder.h"
#include "testmain/Unprivileged.h"

namespace
{
using Brivant::JuceBrivantLib::BLookAndFeel;
using Brivant::JuceBrivantLib::BrivantImageManager;
using Brivant::Testing::LogCapture;
using Bytes = std::vector<unsigned char>;

// Adds the low 16 bits of value as two bytes. JPEG fields are big-endian, GIF fields
// little-endian: 300 is 0x012C, so it goes out as 01 2C by default and as 2C 01 when bigEndian is
// false.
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
        // The length field of a JPEG segment counts its own two bytes but not the marker, so a
        // payload of 14 is written as 16.
        Append16(bytes, length + 2);
        // The tag goes only into application segments (marker 0xE0 and up) and takes five bytes,
        // the fifth being the terminating zero of a four-letter tag such as JFIF. A shorter tag
        // would be read past its end.
        for (int i = 0; i < length; ++i)
            bytes.push_back(appTag != nullptr && i < 5 && marker >= 0xE0 ? static_cast<unsigned char>(appTag[i]) : 0);
    }
    bytes.insert(bytes.end(), {0xFF, sof});
    // 17 is the length of a frame header with three components: 2 for the length, 1 for the
    // precision, 4 for the size, 1 for the count and 3 times 3. The zeros added at the end fill
    // what is not written here.
    Append16(bytes, 17);
    bytes.push_back(8);
    // Height comes before width in a JPEG frame header, the reverse of the GIF and PNG headers
    // below.
    Append16(bytes, height);
    Append16(bytes, width);
    bytes.insert(bytes.end(), 30, 0);
    return bytes;
}

// Adds solid-colour PNG files to the picture folder, so that a test can tell by one pixel which
// file was loaded.
class ImageManager : public Brivant::JuceBrivantLib::Testing::PictureFolder
{
protected:
    std::string WritePng(const std::string& name, juce::Colour colour, int w = 4, int h = 3)
    {
        juce::Image image(juce::Image::ARGB, w, h, true);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        const auto* data = static_cast<const unsigned char*>(stream.getData());
        // The encoded bytes are copied out of the stream before it goes out of scope. The result
        // is the full path of the file, while the manager's loading calls take the name relative
        // to the resource folder.
        return Write(name, Bytes(data, data + stream.getDataSize()));
    }
};

// GetImageSize is given whole, minimal and broken headers. Where it fails, the table also expects
// width and height to keep the -1 they came in with, so a caller's values are not overwritten by a
// half-read header.
TEST_F(ImageManager, SizesFromFileHeaders)
{
    juce::Image picture(juce::Image::RGB, 33, 21, true);
    juce::MemoryOutputStream encoded;
    juce::JPEGImageFormat().writeImageToStream(picture, encoded);
    const auto* jpegData = static_cast<const unsigned char*>(encoded.getData());
    Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
    // Logical screen size, low byte first: width 300, then height 7.
    Append16(gif, 300, false);
    Append16(gif, 7, false);
    gif.resize(40, 0);
    // Exactly the 24 bytes up to the end of the height: signature, chunk length 13, IHDR, then
    // width 00 01 00 00 = 65536 and height 00 00 02 00 = 512. The case of 23 bytes below is one
    // short of that.
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                 0, 1, 0, 0, 0, 0, 2, 0};
    Bytes wrongChunk = png;
    // Turns IHDR into XHDR: the signature still matches, but the first chunk is no longer the one
    // that holds the size.
    wrongChunk[12] = 'X';
    const Bytes jfif = Jpeg({{0xE0, 14}, {0xDB, 67}}, 0xC0, 640, 480, "JFIF");
    Bytes truncated = jfif;
    // The start marker and the first segment take 2 + 18 = 20 bytes and the second needs 71 more,
    // so a cut at 40 falls inside the second segment and the frame header is never reached.
    truncated.resize(40);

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
    // Note the pair frame-first and tables-first: a frame header straight after the start marker
    // is accepted, while a stream whose first segment is a 0xDB table is not.
    for (const auto& c : cases)
    {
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
    // The match is case-sensitive and concerns the end of the name only: a folder called icons.svg
    // does not make its files SVG.
    const struct
    {
        const char* name;
        bool svg;
    } names[] = {{"icons/a.svg", true}, {"icons/a.SVG", false}, {"icons.svg/a", false}, {"icons/a", false}, {"", false}};
    for (const auto& n : names)
        EXPECT_EQ(BrivantImageManager::IsSvg(n.name), n.svg) << n.name;

    BrivantImageManager* images = BrivantImageManager::GetInstance();
    WritePng("anim/fader3.png", juce::Colours::red);
    // A frame's file name is the strip's name with the frame number before the extension: frame 3
    // of anim/fader.png is anim/fader3.png. The file has to be written before this call, which
    // loads the strip.
    images->ReloadImageStrip("anim/fader.png");
    EXPECT_EQ(images->GetImageStripFrame("anim/fader.png", 3).getPixelAt(0, 0), juce::Colours::red);
    EXPECT_FALSE(images->GetImageStripFrame("anim/other.png", 3).isValid());

    std::string found;
    // Frame 3 alone does not make the strip's own name found. Once fader.png exists it is found,
    // and adding fader1.png afterwards does not change the path handed back.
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
    // GetImagePath puts the current skin in place of the placeholder, whereas FindImage below
    // succeeds but hands back the path with the placeholder still in it. Its result is therefore
    // not a path that can be opened directly.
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
    // Setting the skin that is already current must not reload: the pointer stays the same. A real
    // change, below, gives the picture of the new skin, while plain.png, having no placeholder,
    // keeps its pointer.
    images->SetSkin("dark");
    EXPECT_EQ(images->GetCachedImage("dir/__SKIN__/knob.png"), skinned);
    images->SetSkin("light");
    juce::Image* reloaded = images->GetCachedImage("dir/__SKIN__/knob.png");
    ASSERT_NE(reloaded, nullptr);
    // The colour is checked and not the address, since a new image could be given the address of
    // the old one.
    EXPECT_EQ(reloaded->getPixelAt(0, 0), juce::Colours::white);
    EXPECT_EQ(images->GetCachedImage("plain.png"), plain);

    WritePng("big/dark/k.png", juce::Colours::green);
    images->SetSkin("dark");
    images->SetSize("big");
    // Both placeholders are filled in the same path, the size with big and the skin with dark.
    EXPECT_EQ(images->GetImagePath("__SIZE__/__SKIN__/k.png"), mFolder.Path().string() + "/big/dark/k.png");
    images->SetSize("");

    LogCapture log({"description"});
    images->ReloadImage("missing.png");
    juce::Image* missing = images->GetCachedImage("missing.png");
    // A missing bitmap still gives a non-null pointer, to an invalid image, so callers have to
    // test isValid() and not just the pointer. A missing drawable gives null instead.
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
    // An index without a predefined image gives null, an empty path and a log line with the
    // number.
    EXPECT_EQ(images->GetPredefinedImage(10), nullptr);
    EXPECT_TRUE(log.Contains(" [ GetImage ] Predefined image path not found : 10"));
    EXPECT_EQ(images->GetPredefinedImagePath(10), "");
    // Index 1 is read from this file, which must exist before the first request. The second
    // request returns the same pointer, so the image is kept and not decoded again.
    WritePng("bitmap/predefined/CrossBtn_Hover.png", juce::Colours::orange);
    juce::Image* hover = images->GetPredefinedImage(1);
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->getPixelAt(1, 1), juce::Colours::orange);
    EXPECT_EQ(images->GetPredefinedImage(1), hover);
}

TEST_F(ImageManager, ImageComparisons)
{
    juce::Image clear(juce::Image::ARGB, 3, 3, true);
    juce::Image other(juce::Image::ARGB, 3, 3, true);
    EXPECT_TRUE(BrivantImageManager::IsFullyTransparent(clear));
    // A null image has no pixel that shows, and counts as fully transparent.
    EXPECT_TRUE(BrivantImageManager::IsFullyTransparent(juce::Image()));
    EXPECT_TRUE(BrivantImageManager::AreImagesEqual(clear, other));
    // One faint pixel in the last corner: a scan that stopped a row or column early, or ignored
    // low alpha, would miss it.
    other.setPixelAt(2, 2, juce::Colours::red.withAlpha(0.1f));
    EXPECT_FALSE(BrivantImageManager::IsFullyTransparent(other));
    EXPECT_FALSE(BrivantImageManager::AreImagesEqual(clear, other));
    // Both images are entirely clear, so only the different height can make them unequal.
    EXPECT_FALSE(BrivantImageManager::AreImagesEqual(clear, juce::Image(juce::Image::ARGB, 3, 4, true)));
}
} // namespace

// A picture of the skin damaged or replaced in the installation: a fifo froze the window. Each is
// refused or fails to decode at once, gives an empty picture and is named in the log.
TEST_F(ImageManager, DamagedOrHostilePicturesGiveEmptyImagesAndAreNamed)
{
    juce::MemoryOutputStream encoded;
    juce::PNGImageFormat().writeImageToStream(juce::Image(juce::Image::ARGB, 16, 16, true), encoded);
    const auto* png = static_cast<const unsigned char*>(encoded.getData());
    struct Case
    {
        std::string what;
        Bytes bytes; ///< the file's content, when hostile is not given
        // True does not mean that the picture decodes: the size comes from the header alone, so
        // the cut PNG and both oversized pictures have one and still give no image.
        bool sized;  ///< its header gives a size
        std::optional<Brivant::Testing::HostileKind> hostile;
    };
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat().writeImageToStream(juce::Image(juce::Image::RGB, 64, 64, true), jpeg);
    const auto* jpegBytes = static_cast<const unsigned char*>(jpeg.getData());
    // A header of 100,000 by 100,000 pixels before a few bytes of data; a GIF whose screen is small
    // and whose image is 65,535 by 65,535 pixels.
    Bytes hugePng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                     0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 6, 0, 0, 0};
    hugePng.resize(200, 0);
    Bytes hugeGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    hugeGif.resize(200, 0);
    std::vector<Case> cases = {
        {"an empty file", {}, false, std::nullopt},
        {"a PNG cut short", Bytes(png, png + encoded.getDataSize() / 2), true, std::nullopt},
        {"a JPEG cut before its frame header", Bytes(jpegBytes, jpegBytes + jpeg.getDataSize() / 2), false, std::nullopt},
        {"a PNG of more pixels than any skin", hugePng, true, std::nullopt},
        {"a GIF of more pixels than any skin", hugeGif, true, std::nullopt},
        {"zeros", Bytes(4096, 0), false, std::nullopt},
    };
    for (const auto& kind : Brivant::Testing::HostileKinds())
        cases.push_back({kind.what, {}, false, kind.kind});
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A name of its own each time: JUCE's image cache keeps a picture by its path.
        const std::string name = "bitmap/tree/checkOn" + std::to_string(++index);
        // The same content goes under both extensions, so the bitmap and the drawable paths each
        // meet it. Writing also creates the folder in which the hostile files are then made.
        const std::string bitmap = Write(name + ".png", c.bytes);
        const std::string drawable = Write(name + ".svg", c.bytes);
        for (const std::string& path : {bitmap, drawable})
        {
            if (c.hostile)
            {
                // A fatal failure inside a helper only leaves the helper. This wrapper ends the
                // test as well, so that no case runs without its hostile file.
                ASSERT_NO_FATAL_FAILURE(Brivant::Testing::MakeHostileFileAt(path, *c.hostile));
            }
        }
        Brivant::Testing::OpenToOtherUsers(boost::filesystem::path(bitmap).parent_path().string());
        // Everything to be observed is gathered into one text, because the body may run through
        // RunUnprivileged, which hands back a string. The log capture is inside for the same
        // reason: it has to be where the loading happens.
        const auto body = [&] {
            LogCapture log({"gui"});
            std::string outcome;
            Brivant::Testing::RunGuarded(
                c.what,
                [&] {
                    BrivantImageManager* images = BrivantImageManager::GetInstance();
                    outcome += images->LoadImage(name + ".png").isNull() ? "no picture\n" : "a picture\n";
                    outcome += images->GetDrawable(name + ".svg") == nullptr ? "no drawable\n" : "a drawable\n";
                    int width = -1;
                    int height = -1;
                    // Unlike the two calls above, this one takes the full path and does not go
                    // through the resource folder.
                    outcome += BrivantImageManager::GetImageSize(bitmap, width, height) ? "a size\n" : "no size\n";
                },
                std::chrono::seconds(20), std::size_t(512) << 20);
            for (const std::string& path : {bitmap, drawable})
            {
                // The resources count a file without rights as missing, and say so naming it.
                const bool unreadable = c.hostile == Brivant::Testing::HostileKind::kUnreadable;
                // Three messages are possible: missing for a file without rights, a refusal for
                // the other hostile kinds, and a decoding failure for plain damaged content.
                const std::string reason =
                    unreadable ? "[CONF] File not found on "
                               : c.hostile ? "image could not be read : " +
                                                 Brivant::Testing::HostileRefusal(*c.hostile, path, "16 MiB")
                                           : "image could not be decoded : " + path;
                const std::vector<std::string> lines = log.Matching(reason);
                // The message for a missing file does not include the path in the reason searched
                // for, so the path is looked for separately in each matching line.
                const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                    return line.find(path) != std::string::npos;
                });
                // The expected reason is put into the outcome, so a failed comparison shows which
                // message did not come.
                outcome += named ? "named\n" : "not named: " + reason + "\n";
            }
            return outcome;
        };
        // Permission bits do not stop root from reading, so this case only means something when
        // run as an ordinary user.
        const bool asNobody = c.hostile == Brivant::Testing::HostileKind::kUnreadable;
        const std::optional<std::string> outcome = asNobody ? Brivant::Testing::RunUnprivileged(body) : body();
        ASSERT_TRUE(outcome) << "the case did not end as the user nobody";
        // For the PNG cut short this is "no picture", "no drawable", "a size", then "named" twice:
        // once for the bitmap and once for the drawable.
        EXPECT_EQ(*outcome, std::string("no picture\nno drawable\n") + (c.sized ? "a size" : "no size") + "\nnamed\nnamed\n");
    }
}

// An SVG text reaches JUCE's XML parser only once it is checked: on the first it never ended (the
// window never came), past the end of the second it read. Each is refused, naming why.
TEST_F(ImageManager, SvgTextsAreParsedOnlyOnceChecked)
{
    const struct
    {
        const char* name;
        std::string text;
        const char* refusal; // empty for a drawable
    } cases[] = {
        {"instruction", "<svg><?c?>f</svg>", "a processing instruction inside an element at line 1, column 6"},
        {"reference", "<svg>&#x", "unclosed token at line 1, column 6"},
        {"entities", "<!DOCTYPE svg [<!ENTITY e \"<g>&e;</g>\">]><svg>&e;</svg>",
         "a document type with declarations of its own at line 1, column 15"},
        {"square",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\"/></svg>",
         ""},
    };
    for (const auto& c : cases)
        Brivant::Testing::RunGuarded(c.name, [&] {
            const std::string name = std::string("icons/") + c.name + ".svg";
            const std::string path = Write(name, Bytes(c.text.begin(), c.text.end()));
            LogCapture log({"gui"});
            const juce::Drawable* drawable = BrivantImageManager::GetInstance()->GetDrawable(name);
            // A refusal text that is not empty means that no drawable may come back. The last case
            // shows that an ordinary SVG still gets through the check.
            EXPECT_EQ(drawable == nullptr, *c.refusal != 0) << c.name;
            if (*c.refusal != 0)
            {
                EXPECT_TRUE(log.Contains(std::string("SVG image refused : ") + c.refusal + " in " + path)) << c.name;
            }
        });
}
