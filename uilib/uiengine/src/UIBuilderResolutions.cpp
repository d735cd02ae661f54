// Switching a built UI between the resolutions of its description.
#include <algorithm>
#include <climits>

#include "uiengine/SmartComponent.h"
#include "uiengine/UIBuilder.h"
#include "foundation/Log.h"
#include "skin/images/BrivantImageManager.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
namespace
{
/** The display holding the root's screen position (JUCE 7 answers a pointer, possibly null). */
const juce::Displays::Display* DisplayOf(const SmartComponent* root)
{
    return juce::Desktop::getInstance().getDisplays().getDisplayForPoint(root->getScreenPosition());
}

// Spreads the indices evenly over 0 to 1: with three values they give 0, 0.5 and 1. A single value
// is handled apart, as it would divide by zero.
float TargetValue(int index, int count)
{
    return count == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
}
} // namespace

// Applies a resolution in order: size parameter, image set, default font, then the root's size.
// Asking for the current name again does nothing.
void UIBuilder::SetCurrentResolution(const std::string& name)
{
    const juce::Displays::Display* display = DisplayOf(mRoot);
    const double scale = display != nullptr && display->scale > 0.0 ? display->scale : 1.0;
    if (name == mContext.mCurrentResolution)
        return;
    // Set before the parameter is written, so a nested call with the same name returns at the test
    // above.
    mContext.mCurrentResolution = name;
    const auto& resolutions = mContext.mResolutions;
    const auto found = std::find_if(resolutions.begin(), resolutions.end(),
                                    [&](const Resolution& r) { return r.name == name; });
    if (found == resolutions.end())
    {
        BrivantLog("gui", kLogError, "Resolution ", name, " not found in UIBuilder");
        // An unknown name takes the size of the last resolution and leaves parameter, images and
        // font alone.
        if (!resolutions.empty())
            mRoot->setSize(static_cast<int>(resolutions.back().width / scale), static_cast<int>(resolutions.back().height / scale));
        return;
    }
    const int index = static_cast<int>(found - resolutions.begin());
    if (mContext.mSizeParameter != kNoParameter)
    {
        std::unique_ptr<IParameterController> controller(CreateParameterController(mContext.mSizeParameter, nullptr, nullptr));
        const float target = TargetValue(index, controller->GetNbValues());
        if (controller->GetValue() != target)
            controller->SetValue(target, true);
    }
    BrivantImageManager::GetInstance()->SetSize(found->path);

    BLookAndFeel* lookAndFeel = CSingleton<BLookAndFeel>::getInstance();
    const juce::Font font = lookAndFeel->GetDefaultFont();
    // The last resolution is the reference for the font. A 12 point font at scale 2 and full width
    // stays at 12 * 2 / 2 * 1 = 12; at half that width it becomes 6.
    const double widthRatio = resolutions.back().width != 0
                                  ? static_cast<double>(found->width) / static_cast<double>(resolutions.back().width)
                                  : 1.0;
    lookAndFeel->SetDefaultFont(font.withPointHeight(static_cast<float>(font.getHeightInPoints() * 2.0 / scale * widthRatio)));

    const int width = static_cast<int>(found->width / scale);
    int height = static_cast<int>(found->height / scale);
    // Keeps the proportions of a root that is taller than its description. A 400 by 300 root going
    // to 800 by 500 at scale 1 gets 300 * 800 / 400 = 600, not 500.
    if (mRoot->getWidth() > 0)
        height = std::max(height, static_cast<int>(mRoot->getHeight() * (found->width / scale) / mRoot->getWidth()));
    // Stays unlimited when the UI is not embedded and no display is found. Only the height is
    // limited; the width is applied as it is.
    int limit = INT_MAX;
    if (mContext.mEmbedded)
        limit = mRoot->GetMaximumHeight();
    else if (display != nullptr)
        limit = display->userArea.getHeight() - 23 - mRoot->getY();
    mRoot->setSize(width, std::min(height, limit));
    mRoot->SetCurrentSize(name, found->path);
}

// The area is in the units of the resolutions, before division by scale. The parameter's own
// resolution wins if it fits, then the last in the list that fits, then the first.
void UIBuilder::SetBestResolutionForArea(int maxWidth, int maxHeight, float scale)
{
    const auto& resolutions = mContext.mResolutions;
    if (resolutions.empty() || scale <= 0.0f)
        return;
    // Strictly smaller: a resolution 1920 wide does not fit an area 1920 wide.
    const auto fits = [&](const Resolution& r) { return r.width < maxWidth && r.height < maxHeight; };
    const auto apply = [&](const Resolution& r) {
        mRoot->setSize(static_cast<int>(r.width / scale), static_cast<int>(r.height / scale));
        mRoot->SetCurrentSize(r.name, r.path);
    };
    if (mContext.mSizeParameter != kNoParameter)
    {
        std::unique_ptr<IParameterController> controller(CreateParameterController(mContext.mSizeParameter, nullptr, nullptr));
        const int index = controller->GetValueIndex();
        // The parameter may have more values than there are resolutions, so its index is checked
        // before use.
        if (index >= 0 && index < static_cast<int>(resolutions.size()) && fits(resolutions[static_cast<size_t>(index)]))
        {
            apply(resolutions[static_cast<size_t>(index)]);
            return;
        }
    }
    size_t chosen = 0;
    // The last match wins, so the order of the list matters: widths 800, 1200 and 1600 in an area
    // 1300 wide choose 1200, if the heights fit. When nothing fits, index 0 remains.
    for (size_t i = 0; i < resolutions.size(); ++i)
        if (fits(resolutions[i]))
            chosen = i;
    BrivantLog("gui", kLogNotice, "[XML] Set Current size to ", resolutions[chosen].name);
    if (mContext.mSizeParameter != kNoParameter)
    {
        std::unique_ptr<IParameterController> controller(CreateParameterController(mContext.mSizeParameter, nullptr, nullptr));
        controller->SetValue(TargetValue(static_cast<int>(chosen), controller->GetNbValues()), true);
    }
    apply(resolutions[chosen]);
}

void UIBuilder::FitToDisplay()
{
    const juce::Displays::Display* display = DisplayOf(mRoot);
    if (display == nullptr)
        return;
    const auto scale = static_cast<float>(display->scale);
    // JUCE gives the user area in logical pixels, so it is scaled up to compare with the
    // resolutions: 1440 by 900 at scale 2 becomes 2880 by 1800.
    SetBestResolutionForArea(static_cast<int>(display->userArea.getWidth() * scale),
                             static_cast<int>(display->userArea.getHeight() * scale), scale);
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
