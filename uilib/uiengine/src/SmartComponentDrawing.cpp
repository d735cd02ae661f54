// Painting, buffer and snapshot images, and the named images of SmartComponent.
#include "uiengine/SmartComponent.h"

#include "skin/colours/BColour.h"
#include "skin/images/BrivantImageManager.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
void SmartComponent::paint(juce::Graphics& g)
{
    // JUCE paints a parent before its children, so the parent's flags are up to date here. Taking
    // in the parent's own mParentDrawsSnapshot passes the state down to grandchildren. Under a
    // parent of another class the flag keeps its last value.
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
        mParentDrawsSnapshot = parent->mDrawFromSnapshot || parent->mParentDrawsSnapshot;
    if (mDrawFromSnapshot)
    {
        // The snapshot is stretched from its own pixel size to the present bounds, so it still
        // fills the component after a resize. An invalid snapshot paints nothing, and live drawing
        // is skipped either way.
        if (mSnapshot.isValid())
            g.drawImage(mSnapshot, 0, 0, getWidth(), getHeight(), 0, 0, mSnapshot.getWidth(), mSnapshot.getHeight());
        return;
    }
    if (mParentDrawsSnapshot)
        return;
    DrawComponent(g);
}

void SmartComponent::paintOverChildren(juce::Graphics& g)
{
    // The snapshot was taken of the whole component, overlay included, so drawing the overlay
    // again would double it.
    if (!mDrawFromSnapshot)
        DrawOverChildren(g);
}

void SmartComponent::DrawComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // A valid buffer image replaces all the drawing below, text and border included. It is copied
    // pixel for pixel without scaling, at the size it had when CreateBufferImage ran.
    if (mBufferImage != nullptr && mBufferImage->isValid())
    {
        g.drawImage(*mBufferImage, 0, 0, w, h, 0, 0, w, h);
        return;
    }

    // The false argument leaves children out: hovering over a child does not count as hovering
    // here.
    const bool mouseOver = isMouseOver(false);
    DrawBackground(g, isMouseButtonDown(), mouseOver ? mHoverColour : kNoColour);

    juce::Image* image = GetImage("bg-image");
    juce::Image* hoverImage = GetImage("bg-image-hover");
    const std::string path = GetImagePath("bg-image");
    BrivantImageManager* images = BrivantImageManager::GetInstance();
    if (BrivantImageManager::IsSvg(path))
    {
        if (juce::Drawable* drawable = images->GetDrawable(path))
        {
            g.setColour(mTextColour);
            drawable->replaceColour(juce::Colours::black, mTextColour);
            drawable->drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)),
                                 juce::RectanglePlacement(36), 1.0f);
        }
    }
    else
    {
        // The hover image needs both the mouse over the component and a valid image; otherwise the
        // normal background is kept.
        juce::Image* shown = (mouseOver && hoverImage != nullptr && hoverImage->isValid()) ? hoverImage : image;
        if (shown != nullptr && shown->isValid())
            g.drawImage(*shown, 0, 0, w, h, 0, 0, shown->getWidth(), shown->getHeight(), false);
    }

    DrawBorder(g);
    DrawText(g);
    for (auto& drawable : mDrawables)
        drawable->Draw(g);
    // The foreground colour goes on last through the background painter, so it lies over the
    // border, text and drawables as a tint.
    if (mForegroundColour != kNoColour)
        DrawBackground(g, isMouseButtonDown(), mForegroundColour);
}

void SmartComponent::SetDrawFromSnapshot(bool on)
{
    if (on)
    {
        // The snapshot is taken at the primary display's scale to stay sharp: a 200 x 100
        // component at scale 2 gives a 400 x 200 image. With no display the scale is 1. An empty
        // component keeps whatever snapshot it had.
        const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        const float scale = display != nullptr ? static_cast<float>(display->scale) : 1.0f;
        if (getWidth() > 0 && getHeight() > 0)
            mSnapshot = createComponentSnapshot(getLocalBounds(), true, scale);
    }
    // The flag is set after the capture, because with it on paint would draw the stored image
    // instead of the live content being captured.
    mDrawFromSnapshot = on;
    setPaintingIsUnclipped(on);
}

void SmartComponent::CreateBufferImage()
{
    // The Graphics object draws into the old image, so it must go before that image is replaced.
    mBufferGraphics.reset();
    // A side of zero is raised to 1, since an image needs at least one pixel each way. The last
    // argument clears the pixels to transparent.
    mBufferImage = std::make_unique<juce::Image>(juce::Image::ARGB, juce::jmax(1, getWidth()), juce::jmax(1, getHeight()), true);
    mBufferGraphics = std::make_unique<juce::Graphics>(*mBufferImage);
}

std::string SmartComponent::GetImagePath(const std::string& key) const
{
    // Keys are searched in order and an unknown key gives an empty string, which the callers here
    // take as "no image".
    for (const auto& entry : mImagePaths)
        if (entry.first == key)
            return entry.second;
    return {};
}

bool SmartComponent::SetImage(const std::string& key, const std::string& path)
{
    if (path.empty())
        return false;
    BrivantImageManager* images = BrivantImageManager::GetInstance();
    std::string resolved;
    if (!images->FindImage(path, resolved, false))
        return false;
    // A known key has its path replaced in place, which keeps one entry a key and lets
    // GetImagePath stop at the first match.
    for (auto& entry : mImagePaths)
    {
        if (entry.first == key)
        {
            entry.second = resolved;
            return true;
        }
    }
    if (!images->GetImagePath(resolved).empty())
        mImagePaths.emplace_back(key, resolved);
    return true;
}

juce::Image* SmartComponent::GetImage(const std::string& key)
{
    const std::string path = GetImagePath(key);
    if (path.empty())
        return nullptr;
    BrivantImageManager* images = BrivantImageManager::GetInstance();
    juce::Image* image = images->GetCachedImage(path);
    // A miss in the cache loads the image and looks again. The second look can still give null, so
    // callers must test the pointer.
    if (image == nullptr)
    {
        images->ReloadImage(path);
        image = images->GetCachedImage(path);
    }
    return image;
}

bool SmartComponent::GetImageSize(const std::string& key, int& width, int& height)
{
    // For a key with no path, width and height are left untouched.
    const std::string path = GetImagePath(key);
    if (path.empty())
        return false;
    return BrivantImageManager::GetImageSize(BrivantImageManager::GetInstance()->GetImagePath(path), width, height);
}

juce::Image SmartComponent::GetImageFromStrip(const std::string& key, int index)
{
    const std::string path = GetImagePath(key);
    if (path.empty())
        return {};
    return BrivantImageManager::GetInstance()->GetImageStripFrame(path, index);
}

bool SmartComponent::SetImageStrip(const std::string& key, const std::string& path, unsigned frameCount)
{
    if (path.empty())
        return false;
    BrivantImageManager* images = BrivantImageManager::GetInstance();
    std::string resolved;
    if (!images->FindImage(path, resolved, true))
        return false;
    if (!GetImagePath(key).empty())
    {
        images->ReloadImageStrip(resolved);
        return true;
    }
    images->ReloadImageStrip(resolved);
    // The highest frame number stands for the whole set: if that frame is there, the strip is
    // taken as already cut.
    if (images->GetImageStripFrame(resolved, static_cast<int>(frameCount)).isValid())
    {
        mImagePaths.emplace_back(key, resolved);
        return true;
    }

    // No frame files yet: cut the strip into them.
    images->ReloadImage(resolved);
    juce::Image* strip = images->GetCachedImage(resolved);
    // A strip holds at most a frame a pixel row: a larger count (the loop writes a file a frame) cuts nothing.
    if (strip == nullptr || !strip->isValid() || frameCount == 0 || frameCount > static_cast<unsigned>(strip->getHeight()))
        return true;
    // Integer division drops the remainder: a strip 100 pixels high with 3 frames gives frames of
    // 33, and the bottom row is unused. The test above keeps the height at 1 or more.
    const int frameHeight = strip->getHeight() / static_cast<int>(frameCount);
    std::string base;
    std::string extension;
    BrivantImageManager::SplitExtension(images->GetImagePath(resolved), base, extension);
    juce::PNGImageFormat png;
    for (unsigned n = 1; n <= frameCount; ++n)
    {
        // File names count from 1 but rows from 0: with a frame height of 33, frame 2 starts at
        // row 33 and goes to the file ending in 2.png.
        const juce::Image frame = strip->getClippedImage(
            juce::Rectangle<int>(0, static_cast<int>(n - 1) * frameHeight, strip->getWidth(), frameHeight));
        const juce::File file(juce::String(base + std::to_string(n) + ".png"));
        // A JUCE FileOutputStream appends to an existing file, so an old frame is deleted first.
        file.deleteFile();
        juce::FileOutputStream stream(file, 16384);
        if (stream.openedOk())
            png.writeImageToStream(frame, stream);
    }
    return true;
}

bool SmartComponent::SetBackgroundImage(const std::string& path)
{
    if (!SetImage("bg-image", path))
        return false;
    SetSizeFromImage("bg-image");
    return true;
}

bool SmartComponent::SetBackgroundImageHover(const std::string& path)
{
    return SetImage("bg-image-hover", path);
}

void SmartComponent::SetSizeFromImage(const std::string& key)
{
    int width = 0;
    int height = 0;
    if (!GetImageSize(key, width, height))
        return;
    // A side that already has a size is kept and an empty one comes from the image: 120 x 0 with a
    // 64 x 48 image becomes 120 x 48.
    setSize(getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
