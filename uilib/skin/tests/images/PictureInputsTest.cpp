// Pictures from outside that JUCE's decoders and drawable builder must not see as they are: GIF
// files whose codes overflow the decoder's table, JPEG files whose size takes the decoder's memory
// before it is checked, and SVG files whose references recurse for good or cost quadratic work.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "logcapture/LogCapture.h"
#include "skin/images/BrivantImageManager.h"
#include "PictureFolder.h"
#include "images/SvgPreparation.h"
#include "testmain/HostileFiles.h"

namespace
{
using Brivant::JuceBrivantLib::BrivantImageManager;
using Brivant::JuceBrivantLib::PrepareSvgForDrawing;
using Brivant::Testing::LogCapture;
using Bytes = std::string;

constexpr const char* kSvgOpen =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" height=\"16\">";

/** A GIF of one pixel, two colours, whose LZW data starts with the given minimum code size. */
Bytes OnePixelGif(unsigned char codeSize)
{
    const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                                   0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, codeSize,
                                   2, 0x44, 1, 0, 0x3B};
    return Bytes(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

/** A progressive JPEG of one component claiming width by height pixels, and a few bytes of its scan. */
Bytes ProgressiveJpegHeader(int width, int height)
{
    Bytes bytes = "\xFF\xD8";
    const auto segment = [&](unsigned char marker, const Bytes& payload) {
        bytes += '\xFF';
        bytes += static_cast<char>(marker);
        bytes += static_cast<char>((payload.size() + 2) >> 8);
        bytes += static_cast<char>((payload.size() + 2) & 0xFF);
        bytes += payload;
    };
    segment(0xE0, Bytes("JFIF", 5) + Bytes(9, '\0'));
    segment(0xDB, Bytes(1, '\0') + Bytes(64, '\1'));
    segment(0xC2, Bytes{8, static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                        static_cast<char>(width >> 8), static_cast<char>(width & 0xFF), 1, 1, 0x11, 0});
    Bytes huffman(1, '\0');
    huffman += '\1';
    huffman += Bytes(15, '\0');
    huffman += '\0';
    segment(0xC4, huffman);
    segment(0xDA, Bytes{1, 1, 0, 0, 0, 0});
    bytes += Bytes(800, '\0');
    bytes += "\xFF\xD9";
    return bytes;
}

std::string Base64(const Bytes& bytes)
{
    return juce::Base64::toBase64(bytes.data(), bytes.size()).toStdString();
}

Bytes PngOf(juce::Colour colour, int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(image, stream);
    return Bytes(static_cast<const char*>(stream.getData()), stream.getDataSize());
}

std::unique_ptr<juce::XmlElement> Parse(const std::string& text)
{
    return juce::parseXML(juce::String(text));
}

/** The picture a drawable paints on 16 by 16 pixels. */
juce::Image Paint(const juce::Drawable& drawable)
{
    juce::Image image(juce::Image::ARGB, 16, 16, true);
    juce::Graphics graphics(image);
    drawable.draw(graphics, 1.0f);
    return image;
}

/** How many elements of the tree are uses that still link to something. */
int LinkedUses(const juce::XmlElement& element)
{
    int count = element.getTagNameWithoutNamespace() == "use" && element.hasAttribute("xlink:href") ? 1 : 0;
    for (const auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        count += LinkedUses(*child);
    return count;
}

/** count uses of the path p, a hundred to a group, with p itself after them all. */
std::string ManyUsesOfOnePath(int count)
{
    std::ostringstream svg;
    svg << kSvgOpen;
    for (int group = 0; group < count / 100; ++group)
    {
        svg << "<g>";
        for (int i = 0; i < 100; ++i)
            svg << "<use xlink:href=\"#p\"/>";
        svg << "</g>";
    }
    svg << "<path id=\"p\" d=\"M0 0L1 1\"/></svg>";
    return svg.str();
}

class PictureInputs : public Brivant::JuceBrivantLib::Testing::PictureFolder
{
protected:
    /** Whether the image manager draws the file of that content, and whether it named it as not decoded. */
    std::string Drawn(const std::string& name, const Bytes& bytes)
    {
        const std::string path = Write(name, bytes);
        LogCapture log({"gui"});
        std::string outcome;
        Brivant::Testing::RunGuarded(name, [&] {
            outcome = BrivantImageManager::GetInstance()->GetDrawable(name) != nullptr ? "drawn" : "not drawn";
        });
        if (!log.Matching("image could not be decoded : " + path).empty())
            outcome += ", named";
        return outcome;
    }
};
} // namespace

// JUCE's GIF decoder wrote past its tables: from a minimum code size of 12 on (the skin's
// checkOn.png of 43 bytes overflowed the heap before the window opened), and for codes that loop
// back on each other (45 bytes found by fuzzing). GIF files are decoded by the system's library.
TEST_F(PictureInputs, GifFilesThatOverflowedJuceDecoderAreRefused)
{
    const unsigned char looping[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00,
                                     0x00, 0x00, 0x00, 0x2c, 0x3b, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x3b,
                                     0x01, 0x00, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00};
    const struct
    {
        const char* what;
        Bytes bytes;
        bool decoded;
    } cases[] = {
        {"code size 2", OnePixelGif(2), true},
        {"code size 12", OnePixelGif(12), false},
        {"code size 13", OnePixelGif(13), false},
        {"code size 31", OnePixelGif(31), false},
        {"code size 255", OnePixelGif(255), false},
        {"codes that loop", Bytes(reinterpret_cast<const char*>(looping), sizeof(looping)), false},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = "bitmap/tree/checkOn" + std::to_string(++index) + ".png";
        const std::string path = Write(name, c.bytes);
        LogCapture log({"gui"});
        const juce::Image image = BrivantImageManager::GetInstance()->LoadImage(name);
        EXPECT_EQ(image.isValid(), c.decoded);
        EXPECT_EQ(log.Matching("image could not be decoded : " + path).size(), c.decoded ? 0u : 1u);
    }
    // A picture of one pixel, as the file says, transparent as its graphic control says.
    const juce::Image pixel = BrivantImageManager::GetInstance()->LoadImage("bitmap/tree/checkOn1.png");
    ASSERT_EQ(pixel.getWidth(), 1);
    ASSERT_EQ(pixel.getHeight(), 1);
    EXPECT_EQ(pixel.getPixelAt(0, 0).getAlpha(), 0);
}

// An 872-byte progressive JPEG claiming 20,000 by 20,000 pixels made the decoder take 2.3 GB for
// its coefficients before the size was checked: the frame header's size is refused first.
TEST_F(PictureInputs, JpegSizeIsRefusedFromItsFrameHeaderBeforeDecoding)
{
    const Bytes claim = ProgressiveJpegHeader(20000, 20000);
    const std::string path = Write("bitmap/huge.jpg", claim);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(BrivantImageManager::GetImageSize(path, width, height));
    EXPECT_EQ(width, 20000);
    EXPECT_EQ(height, 20000);

    LogCapture log({"gui"});
    bool decoded = true;
    const long long growth = Brivant::Testing::PeakGrowthBytes(
        [&] { decoded = BrivantImageManager::GetInstance()->LoadImage("bitmap/huge.jpg").isValid(); });
    EXPECT_FALSE(decoded);
    EXPECT_LT(growth, 64ll << 20) << "the decoder took " << growth << " bytes";
    EXPECT_EQ(log.Matching("image could not be decoded : " + path).size(), 1u);

    // The same header within the bound reads, damaged as its scan is.
    Write("bitmap/small.jpg", ProgressiveJpegHeader(64, 48));
    const juce::Image small = BrivantImageManager::GetInstance()->LoadImage("bitmap/small.jpg");
    ASSERT_TRUE(small.isValid());
    EXPECT_EQ(small.getWidth(), 64);
    EXPECT_EQ(small.getHeight(), 48);
}

// Uses that link to themselves or to each other overflowed the stack; a chain of them cost cubic
// time; a hundred thousand flat ones crashed.
TEST_F(PictureInputs, SvgUsesInACycleOrTooLongAChainOrTooManyAreRefused)
{
    const auto chain = [](int uses) {
        std::ostringstream svg;
        svg << kSvgOpen;
        for (int i = 0; i < uses; ++i)
            svg << "<use id=\"u" << i << "\" xlink:href=\"#u" << i + 1 << "\"/>";
        svg << "<path id=\"u" << uses << "\" d=\"M0 0L8 8\" stroke=\"#ff0000\"/></svg>";
        return svg.str();
    };
    std::ostringstream flat;
    flat << kSvgOpen << "<path id=\"p\" d=\"M0 0L1 1\"/>";
    for (int i = 0; i < 100000; ++i)
        flat << "<use xlink:href=\"#p\"/>";
    flat << "</svg>";
    const struct
    {
        const char* what;
        std::string svg;
        const char* outcome;
    } cases[] = {
        {"itself", std::string(kSvgOpen) + "<use id=\"a\" xlink:href=\"#a\"/></svg>", "not drawn, named"},
        {"each other", std::string(kSvgOpen) + "<use id=\"a\" xlink:href=\"#b\"/><use id=\"b\" xlink:href=\"#a\"/></svg>",
         "not drawn, named"},
        {"a cycle reached through a chain",
         std::string(kSvgOpen) + "<use xlink:href=\"#a\"/><use id=\"a\" xlink:href=\"#b\"/><use id=\"b\" xlink:href=\"#a\"/></svg>",
         "not drawn, named"},
        {"a chain of the longest length", chain(Brivant::JuceBrivantLib::kMaxSvgUseChain), "drawn"},
        {"a chain one link longer", chain(Brivant::JuceBrivantLib::kMaxSvgUseChain + 1), "not drawn, named"},
        {"a hundred thousand flat uses", flat.str(), "not drawn, named"},
        {"a use of a missing element", std::string(kSvgOpen) + "<use xlink:href=\"#nowhere\"/></svg>", "drawn"},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drawn("icons/uses" + std::to_string(++index) + ".svg", c.svg), c.outcome);
    }
}

// Each use is drawn in place as JUCE would draw it through its link: the same pixels, with no link left.
TEST_F(PictureInputs, SvgUsesDrawnInPlacePaintWhatTheirLinksPaint)
{
    const std::string definitions = "<defs><path id=\"p\" d=\"M1 1H7V7H1Z\"/><rect id=\"r\" x=\"2\" y=\"3\" width=\"5\" "
                                    "height=\"4\" fill=\"#00ff00\"/><use id=\"toP\" xlink:href=\"#p\"/></defs>";
    const char* const bodies[] = {
        "<use xlink:href=\"#p\" fill=\"#ff0000\"/>",
        "<use xlink:href=\"#p\" fill=\"#0000ff\" transform=\"translate(6 5)\" x=\"3\" y=\"3\"/>",
        "<use xlink:href=\"#r\" fill=\"#ff00ff\" stroke=\"#000000\"/>",
        "<g opacity=\"0.5\"><use xlink:href=\"#toP\" fill=\"#ffff00\"/></g>",
        "<use xlink:href=\"#nowhere\" fill=\"#ff0000\"/><circle cx=\"8\" cy=\"8\" r=\"3\" fill=\"#00ffff\"/>",
    };
    for (const char* body : bodies)
    {
        SCOPED_TRACE(body);
        const std::string text = std::string(kSvgOpen) + definitions + body + "</svg>";
        const auto original = Parse(text);
        const auto prepared = Parse(text);
        ASSERT_TRUE(original != nullptr && prepared != nullptr);
        ASSERT_TRUE(PrepareSvgForDrawing(*prepared));
        EXPECT_EQ(LinkedUses(*prepared), 0);
        const auto before = juce::Drawable::createFromSVG(*original);
        const auto after = juce::Drawable::createFromSVG(*prepared);
        ASSERT_TRUE(before != nullptr && after != nullptr);
        const juce::Image painted = Paint(*after);
        EXPECT_TRUE(BrivantImageManager::AreImagesEqual(Paint(*before), painted));
        EXPECT_FALSE(BrivantImageManager::IsFullyTransparent(painted));
    }
}

// Twenty thousand uses of one element cost JUCE a walk of the tree each: ten seconds. Drawn in
// place, they cost it work in proportion to their number.
TEST_F(PictureInputs, SvgUsesOfOneElementCostWorkInProportionToTheirNumber)
{
    std::uint64_t work[2] = {};
    const int counts[2] = {10000, 20000};
    for (int k = 0; k < 2; ++k)
    {
        const auto svg = Parse(ManyUsesOfOnePath(counts[k]));
        ASSERT_TRUE(svg != nullptr);
        ASSERT_TRUE(PrepareSvgForDrawing(*svg, &work[k]));
        EXPECT_EQ(LinkedUses(*svg), 0);
    }
    // A use drawn in place costs a step, and about fifty more as one of a hundred siblings.
    for (int k = 0; k < 2; ++k)
        EXPECT_LE(work[k], std::uint64_t(counts[k]) * 60) << counts[k];

    // Lookups that the root passes on to every element count for each.
    std::string inherited = ManyUsesOfOnePath(20000);
    inherited.replace(inherited.find("height=\"16\">"), 12, "height=\"16\" clip-path=\"url(#nowhere)\">");
    const auto clipped = Parse(inherited);
    std::uint64_t clippedWork = 0;
    EXPECT_FALSE(PrepareSvgForDrawing(*clipped, &clippedWork));
    EXPECT_GT(clippedWork, Brivant::JuceBrivantLib::kMaxSvgDrawingWork);

    // Uses of a missing element, whose every lookup walked the whole tree, lose their links.
    std::string missing = ManyUsesOfOnePath(20000);
    missing.replace(missing.find("id=\"p\""), 6, "id=\"q\"");
    const auto svg = Parse(missing);
    std::uint64_t missingWork = 0;
    ASSERT_TRUE(PrepareSvgForDrawing(*svg, &missingWork));
    EXPECT_EQ(LinkedUses(*svg), 0);
    EXPECT_LE(missingWork, work[1]);
}

// A clip path whose members clip with it again recursed for good; nested clip paths whose groups
// clip twice each doubled the work at each level.
TEST_F(PictureInputs, SvgClipPathsDrawNoGroupThatClipsAgain)
{
    std::ostringstream doubling;
    doubling << kSvgOpen;
    for (int level = 0; level < 40; ++level)
        doubling << "<clipPath id=\"c" << level << "\"><g><rect width=\"9\" height=\"9\" clip-path=\"url(#c" << level + 1
                 << ")\"/><rect width=\"9\" height=\"9\" clip-path=\"url(#c" << level + 1 << ")\"/></g></clipPath>";
    doubling << "<rect width=\"9\" height=\"9\" fill=\"#ff0000\" clip-path=\"url(#c0)\"/></svg>";
    const struct
    {
        const char* what;
        std::string svg;
    } cases[] = {
        {"a member of a group clipping with its own clip path",
         std::string(kSvgOpen) + "<clipPath id=\"c\"><g><rect width=\"9\" height=\"9\" clip-path=\"url(#c)\"/></g>"
                                 "</clipPath><rect width=\"12\" height=\"12\" clip-path=\"url(#c)\"/></svg>"},
        {"a clip path inheriting its own clip from the group that holds it",
         std::string(kSvgOpen) + "<g clip-path=\"url(#c)\"><clipPath id=\"c\"><g><rect width=\"9\" height=\"9\"/></g>"
                                 "</clipPath><rect width=\"12\" height=\"12\"/></g></svg>"},
        {"forty levels of clip paths, each clipping twice with the next", doubling.str()},
        {"a clip path inside a group of a clip path",
         std::string(kSvgOpen) + "<clipPath id=\"c\"><g><clipPath id=\"d\"><g><rect width=\"2\" height=\"2\"/></g>"
                                 "</clipPath></g></clipPath><rect width=\"12\" height=\"12\" clip-path=\"url(#c)\"/></svg>"},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drawn("icons/clips" + std::to_string(++index) + ".svg", c.svg), "drawn");
        const auto svg = Parse(c.svg);
        std::uint64_t work = 0;
        ASSERT_TRUE(PrepareSvgForDrawing(*svg, &work));
        EXPECT_LT(work, 1000u);
    }

    // A clip path of shapes clips as before.
    const std::string clipped = std::string(kSvgOpen) +
                                "<clipPath id=\"c\"><rect width=\"4\" height=\"4\"/></clipPath>"
                                "<rect width=\"12\" height=\"12\" fill=\"#ff0000\" clip-path=\"url(#c)\"/></svg>";
    const auto original = Parse(clipped);
    const auto prepared = Parse(clipped);
    ASSERT_TRUE(PrepareSvgForDrawing(*prepared));
    EXPECT_TRUE(BrivantImageManager::AreImagesEqual(Paint(*juce::Drawable::createFromSVG(*original)),
                                                    Paint(*juce::Drawable::createFromSVG(*prepared))));
}

// A picture in an SVG reached JUCE's own decoders (a GIF among them, whatever its type says) and a
// linked file was opened as it was, a fifo for good: only a picture that this library's decoders
// read is kept, encoded again.
TEST_F(PictureInputs, SvgPicturesAreKeptOnlyWhenTheyDecode)
{
    const std::string fifo = (mFolder.Path() / "fifo.png").string();
    ASSERT_NO_FATAL_FAILURE(Brivant::Testing::MakeHostileFileAt(fifo, Brivant::Testing::HostileKind::kFifo));
    const auto image = [](const std::string& link) {
        return std::string(kSvgOpen) + "<image width=\"4\" height=\"4\" xlink:href=\"" + link + "\"/></svg>";
    };
    const struct
    {
        const char* what;
        std::string link;
        bool kept;
    } cases[] = {
        {"a PNG", "data:image/png;base64," + Base64(PngOf(juce::Colours::red, 4, 4)), true},
        {"a GIF of code size 12 called a PNG", "data:image/png;base64," + Base64(OnePixelGif(12)), false},
        {"a progressive JPEG claiming 20,000 by 20,000 pixels",
         "data:image/jpeg;base64," + Base64(ProgressiveJpegHeader(20000, 20000)), false},
        {"a fifo", fifo, false},
        {"a file beside", "picture.png", false},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drawn("icons/pictures" + std::to_string(++index) + ".svg", image(c.link)), "drawn");
        const auto svg = Parse(image(c.link));
        ASSERT_TRUE(PrepareSvgForDrawing(*svg));
        const juce::XmlElement* picture = svg->getChildByName("image");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->hasAttribute("xlink:href"), c.kept);
        if (c.kept)
        {
            EXPECT_TRUE(picture->getStringAttribute("xlink:href").startsWith("data:image/png;base64,"));
            const auto drawable = juce::Drawable::createFromSVG(*svg);
            ASSERT_NE(drawable, nullptr);
            EXPECT_EQ(Paint(*drawable).getPixelAt(1, 1), juce::Colours::red);
        }
    }
}
