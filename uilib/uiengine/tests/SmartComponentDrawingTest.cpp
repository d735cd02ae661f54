/*
 * Checks what a SmartComponent paints and how it loads images, by rendering components into memory
 * and comparing single pixels. The drawing tests set colours, a buffer image or a snapshot and
 * look at which one wins. The image tests write small PNG files into a temporary folder, which is
 * added to the shared Resources search path, and then load them by bare file name. The files must
 * therefore be written after the folder is registered or at least before the component asks for
 * them.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "uiengine/SmartComponent.h"
#include "foundation/Resources.h"
#include "skin/images/BrivantImageManager.h"
#include "testmain/TempFolder.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::JuceBrivantLib::BrivantImageManager;

namespace
{
const juce::Colour kRed(0xffff0000u);
const juce::Colour kGreen(0xff00ff00u);

/** The component painted alone into a fresh image of its size. */
juce::Image Render(juce::Component& component)
{
    // Cleared to transparent, so a colour found in it was painted by the component or its
    // children.
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

/** Writes a PNG whose rows are split into bands of the given colours. */
void WriteBandedPng(const boost::filesystem::path& path, int width, const std::vector<juce::Colour>& bands, int bandHeight)
{
    juce::Image image(juce::Image::ARGB, width, bandHeight * static_cast<int>(bands.size()), true);
    juce::Graphics g(image);
    for (size_t i = 0; i < bands.size(); ++i)
    {
        g.setColour(bands[i]);
        g.fillRect(0, static_cast<int>(i) * bandHeight, width, bandHeight);
    }
    juce::File file(juce::String(path.string()));
    // A JUCE FileOutputStream appends to an existing file, so an old file has to go first or the
    // new PNG would follow its bytes.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    // A failure here leaves just this helper; the calling test goes on without the file.
    ASSERT_TRUE(stream.openedOk());
    juce::PNGImageFormat().writeImageToStream(image, stream);
}

/** A temporary resources folder searched first for images. */
struct ImageFolder
{
    // The folder member is built before this body runs, although it is declared below, so its path
    // is ready to be registered.
    ImageFolder() { CSingleton<Brivant::Resources>::getInstance()->AddNewResourcesPath(folder.Path().string()); }
    Brivant::Testing::TempFolder folder;
};
} // namespace

TEST(SmartComponentDrawing, BackgroundThenForegroundTint)
{
    SmartComponent component("c");
    component.setBounds(0, 0, 8, 8);
    component.mBackgroundColour = kRed;
    EXPECT_EQ(Render(component).getPixelAt(4, 4), kRed);

    // The foreground is blended over the background: blue at alpha 128 of 255 leaves 127 of the
    // red and adds 128 of blue, while the result stays opaque.
    component.mForegroundColour = juce::Colour(0x800000ffu);
    const juce::Colour tinted = Render(component).getPixelAt(4, 4);
    EXPECT_NEAR(tinted.getRed(), 127, 2);
    EXPECT_NEAR(tinted.getBlue(), 128, 2);
    EXPECT_EQ(tinted.getAlpha(), 255);
}

TEST(SmartComponentDrawing, AValidBufferImageIsAllThatIsPainted)
{
    SmartComponent component("c");
    component.setBounds(0, 0, 8, 8);
    component.mBackgroundColour = kRed;
    component.mBorder = true;
    component.mBorderColour = juce::Colours::blue;
    component.mText = "text";
    // The size is set beforehand so that the buffer can cover the component. Background, border
    // and text are set too, and must not show.
    component.CreateBufferImage();
    component.mBufferGraphics->fillAll(kGreen);
    const juce::Image image = Render(component);
    // The two corners would turn blue if the border were still painted over the buffer.
    for (const auto& point : {juce::Point<int>(0, 0), juce::Point<int>(4, 4), juce::Point<int>(7, 7)})
        EXPECT_EQ(image.getPixelAt(point.x, point.y), kGreen);
}

TEST(SmartComponentDrawing, ChildrenOfASnapshotPaintNothing)
{
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 8, 8);
    SmartComponent* child = new SmartComponent("child");
    parent.addAndMakeVisible(child);
    child->setBounds(0, 0, 8, 8);
    parent.AddChildSmartComponent(child);
    child->mBackgroundColour = kRed;

    parent.mDrawFromSnapshot = true;
    // Smaller than the parent on purpose: (4, 4) lies outside 2 by 2, so green there means the
    // snapshot is stretched over the parent, and that the red child in front painted nothing.
    parent.mSnapshot = juce::Image(juce::Image::ARGB, 2, 2, true);
    parent.mSnapshot.clear(parent.mSnapshot.getBounds(), kGreen);
    EXPECT_EQ(Render(parent).getPixelAt(4, 4), kGreen);
    EXPECT_TRUE(child->IsDrawnFromSnapshot());

    // The snapshot image stays in place; clearing the flag alone brings the normal painting of the
    // child back.
    parent.mDrawFromSnapshot = false;
    EXPECT_EQ(Render(parent).getPixelAt(4, 4), kRed);
    EXPECT_FALSE(child->IsDrawnFromSnapshot());
}

TEST(SmartComponentImages, BackgroundImageSetsAMissingSize)
{
    ImageFolder images;
    WriteBandedPng(images.folder.Path() / "bg120x30.png", 120, {kGreen}, 30);
    SmartComponent component("c");
    // The width is missing but the height is given. The 120 by 30 image therefore supplies a width
    // of 120, while the height stays 40.
    component.setSize(0, 40);
    EXPECT_FALSE(component.SetBackgroundImage(""));
    EXPECT_FALSE(component.SetBackgroundImage("missing.png"));
    EXPECT_EQ(component.GetBackgroundImage(), nullptr);
    ASSERT_TRUE(component.SetBackgroundImage("bg120x30.png"));
    EXPECT_EQ(component.getWidth(), 120);
    EXPECT_EQ(component.getHeight(), 40);

    int w = 0;
    int h = 0;
    // The background is stored under this key, and the size answered is that of the image, 120 by
    // 30, not that of the component.
    ASSERT_TRUE(component.GetImageSize("bg-image", w, h));
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 30);
    EXPECT_FALSE(component.GetImageSize("unknown", w, h));
    ASSERT_NE(component.GetBackgroundImage(), nullptr);
    EXPECT_EQ(component.GetBackgroundImage()->getPixelAt(5, 5), kGreen);
    EXPECT_EQ(Render(component).getPixelAt(60, 20), kGreen);
}

TEST(SmartComponentImages, SettingAKeyAgainReplacesItsPath)
{
    ImageFolder images;
    WriteBandedPng(images.folder.Path() / "one.png", 4, {kRed}, 4);
    WriteBandedPng(images.folder.Path() / "two.png", 4, {kGreen}, 4);
    SmartComponent component("c");
    ASSERT_TRUE(component.SetImage("k", "one.png"));
    ASSERT_TRUE(component.SetImage("k", "two.png"));
    // One entry means the second call replaced the path under "k" instead of adding another.
    ASSERT_EQ(component.mImagePaths.size(), 1u);
    EXPECT_EQ(component.GetImage("k")->getPixelAt(1, 1), kGreen);
}

TEST(SmartComponentImages, AStripWithoutFrameFilesIsCutIntoThem)
{
    ImageFolder images;
    std::vector<juce::Colour> bands;
    // Ten bands with red values 0, 20, up to 180, so a frame can be told by its colour.
    for (int i = 0; i < 10; ++i)
        bands.push_back(juce::Colour(static_cast<juce::uint8>(i * 20), 0, 0));
    WriteBandedPng(images.folder.Path() / "strip.png", 64, bands, 64);

    SmartComponent component("c");
    // The frame files do not exist yet, so this call cuts the 640 pixel high strip into ten files
    // of 64 rows. It answers true but sets no path for the key.
    EXPECT_TRUE(component.SetImageStrip("frames", "strip.png", 10));
    EXPECT_TRUE(component.GetImagePath("frames").empty());
    // Frame files are numbered from 1, with the number placed between the base name and the
    // extension.
    for (int n = 1; n <= 10; ++n)
    {
        const auto path = images.folder.Path() / ("strip" + std::to_string(n) + ".png");
        ASSERT_TRUE(boost::filesystem::exists(path)) << path;
        int w = 0;
        int h = 0;
        ASSERT_TRUE(BrivantImageManager::GetImageSize(path.string(), w, h));
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 64);
    }

    // The same call now finds the files and registers the key, so the frames can be fetched.
    EXPECT_TRUE(component.SetImageStrip("frames", "strip.png", 10));
    EXPECT_FALSE(component.GetImagePath("frames").empty());
    const juce::Image third = component.GetImageFromStrip("frames", 3);
    ASSERT_TRUE(third.isValid());
    // Frames count from 1: frame 3 is the band at index 2, whose red is 2 * 20 = 40.
    EXPECT_EQ(third.getPixelAt(10, 10).getRed(), 40);
    EXPECT_FALSE(component.GetImageFromStrip("unknown", 3).isValid());
}

TEST(SmartComponentImages, FrameCountsTheStripCannotHoldWriteNothing)
{
    ImageFolder images;
    WriteBandedPng(images.folder.Path() / "flat.png", 8, {kRed}, 8);
    SmartComponent component("c");
    // 0 frames; more frames than the strip's 8 rows (each would be an empty file, written in a loop).
    for (const unsigned count : {0u, 9u, 4000000000u})
    {
        EXPECT_TRUE(component.SetImageStrip("frames", "flat.png", count)) << count;
        EXPECT_FALSE(boost::filesystem::exists(images.folder.Path() / "flat1.png")) << count;
    }
    EXPECT_FALSE(component.SetImageStrip("frames", "", 3));
}

TEST(SmartComponentOpenGL, ANullLinkRendersNothing)
{
    SmartComponent parent("parent");
    SmartComponent* child = new SmartComponent("child");
    parent.addAndMakeVisible(child);
    // Marks the child as an OpenGL user before it is added, so the parent has something to render
    // although no context exists.
    child->SetUsesOpenGL(true);
    parent.AddChildSmartComponent(child);
    parent.RenderOpenGL(); // not showing, null link: no OpenGL call is made
    // There is no context to take over from the parent, so the pointer of the child stays null.
    child->InheritOpenGLContext();
    EXPECT_EQ(child->mOpenGLContext, nullptr);
}
