/*
 * Shows one picture per bar and turns mouse strokes into parameter values. The constructor settles
 * which ids the bars carry, UpdateAfterChildrenLoading builds them once at the width the drawer
 * then has, and later resizes scale that first layout. DrawStroke and the double-click look up a
 * bar by its index and set the parameter behind it, and OnParameterChanged moves the picture to
 * match. Indices (FindNearestBar, mLockedBar) and ids (mBars, mBaseX, PlaceBar) are different
 * numbers, translated through mBarIds.
 */
#include "panelcontrols/KeplinWaveDrawer.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
KeplinWaveDrawer* KeplinWaveDrawer::Create(const xml_tools::XmlNode* node, const std::string& name,
                                           DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const xml_tools::XmlAttribute* image = xml_tools::RequiredAttribute(node, "image");
    const xml_tools::XmlAttribute* count = xml_tools::RequiredAttribute(node, "nb-sliders");
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    // A negative count is let through and makes the bank inert. The upper bound matters because an
    // inert bank builds as many bars as this number says.
    return new KeplinWaveDrawer(name, context.mGenerator, ids, image->value(), CheckedNumbers::ReadInt(count->value(), INT_MIN, DeclarativeUI::kMaxElementCount));
}

KeplinWaveDrawer::KeplinWaveDrawer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& paramIds, const std::string& image, int barCount)
    : SmartComponent(name),
      IViewControlled(generator, paramIds, this),
      mBarIds(paramIds.begin(), paramIds.end()),
      mBarCount(barCount),
      mInert(barCount < 0 || static_cast<size_t>(barCount) != paramIds.size()),
      mModifiers([] { return juce::ModifierKeys::getCurrentModifiersRealtime(); })
{
    // These ids are plain positions from 0, not parameter ids, so the code must test mInert before
    // using one to reach a parameter. A negative count leaves no bars.
    if (mInert)
    {
        mBarIds.clear();
        for (int i = 0; i < barCount; ++i)
            mBarIds.push_back(i);
    }
    const size_t slash = image.rfind('/');
    // The image attribute names one picture, of which just the folder is kept: "a/b/1.png" gives
    // "a/b". Text without a slash is taken as the folder itself.
    mImageFolder = slash == std::string::npos ? image : image.substr(0, slash);
}

KeplinWaveDrawer::~KeplinWaveDrawer() = default;

DeclarativeUI::SmartComponent* KeplinWaveDrawer::GetBar(int barId) const
{
    const auto it = mBars.find(barId);
    return it != mBars.end() ? it->second : nullptr;
}

float KeplinWaveDrawer::Scale() const
{
    return mInitialWidth > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mInitialWidth) : 1.0f;
}

void KeplinWaveDrawer::UpdateAfterChildrenLoading()
{
    if (mBuilt)
        return;
    // The base positions and Scale both refer to this width, so it must be stored before the bars
    // are laid out.
    mInitialWidth = getWidth();
    const std::string name = getName().toStdString();
    for (size_t i = 0; i < mBarIds.size(); ++i)
    {
        const std::string number = std::to_string(i + 1);
        auto bar = std::make_unique<DeclarativeUI::SmartComponent>(name + "Slider" + number);
        const std::string path = mImageFolder + "/" + number + ".png";
        if (!bar->SetImage("bg-image", path))
            throw CException("Can't find image " + path + " for " + kTag + " " + name, "UpdateAfterChildrenLoading", __LINE__);
        bar->SetSizeFromImage("bg-image");
        // Clicks have to pass through the pictures to the drawer, which handles the strokes.
        bar->setInterceptsMouseClicks(false, false);
        // Released after the image check, so a missing picture still frees its bar when the
        // exception is thrown.
        DeclarativeUI::SmartComponent* raw = bar.release();
        addAndMakeVisible(raw);
        AddChildSmartComponent(raw);
        mBars[mBarIds[i]] = raw;
        // Bars are spread over 98% of the width: at 400 pixels with 8 bars they stand 49 apart,
        // and the fourth at 147. The division is sound because mBarCount equals the number of ids
        // whenever this loop runs.
        mBaseX[mBarIds[i]] = static_cast<int>(std::roundf(static_cast<float>(mInitialWidth) * 0.98f * static_cast<float>(i) /
                                                          static_cast<float>(mBarCount)));
    }
    mBuilt = true;
    // Place the bars now: the drawer is already at its size and may not be resized before it shows.
    UpdateChildrenBounds();
}

void KeplinWaveDrawer::UpdateChildrenBounds()
{
    if (!mBuilt)
        return;
    const float s = Scale();
    for (const int32_t id : mBarIds)
    {
        // The transform scales a bar's position as well as its size, so PlaceBar works in unscaled
        // units.
        if (DeclarativeUI::SmartComponent* bar = GetBar(id))
            bar->setTransform(juce::AffineTransform::scale(s));
        PlaceBar(id);
    }
}

void KeplinWaveDrawer::PlaceBar(int barId)
{
    DeclarativeUI::SmartComponent* bar = GetBar(barId);
    if (bar == nullptr)
        return;
    float v = 0.5f;
    if (!mInert)
        v = GetParameterController(static_cast<uint32_t>(barId)).GetValue();
    const float d = 1.0f - v;
    const float s = Scale();
    const auto x = static_cast<int>((1.0f + 0.015f * d) * static_cast<float>(mBaseX.at(barId)));
    // A value of 1 puts the bar at the top and 0 rests it on the bottom edge. At scale 2, with a
    // drawer 400 high, a bar 50 high and value 0.25, y is 0.75 * (200 - 50), cut to 112. The x
    // above drifts right by up to 1.5% as the bar sinks, which gives the perspective.
    const auto y = static_cast<int>(d * (static_cast<float>(getHeight()) / s - static_cast<float>(bar->getHeight())));
    bar->setTopLeftPosition(x, y);
}

int KeplinWaveDrawer::FindNearestBar(int mx, int my) const
{
    if (mBarIds.empty())
        return -1;
    const float s = Scale();
    // Applies the same drift as PlaceBar, but by the mouse height and not by each bar's value, so
    // bars are compared where they would stand at that depth.
    const float depth = getHeight() > 0 ? 1.0f + 0.015f * static_cast<float>(my) / static_cast<float>(getHeight()) : 1.0f;
    const float t = static_cast<float>(mx) / s;
    int best = 0;
    float bestDistance = 0.0f;
    for (size_t i = 0; i < mBarIds.size(); ++i)
    {
        const auto x = static_cast<int>(static_cast<float>(mBaseX.at(mBarIds[i])) * depth);
        const float distance = std::fabs(t - static_cast<float>(x));
        // On a tie the lower index wins.
        if (i == 0 || distance < bestDistance)
        {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return juce::jlimit(0, static_cast<int>(mBarIds.size()) - 1, best);
}

void KeplinWaveDrawer::DrawStroke(const juce::MouseEvent& event)
{
    // Before the bars exist there is nothing to draw on.
    if (mInert || !mBuilt)
        return;
    const float height = static_cast<float>(getHeight());
    // The top edge is 1: y = 50 in a height of 200 gives 0.75. The limit keeps drags that leave
    // the drawer within range.
    const float value = 1.0f - (height > 0.0f ? juce::jlimit(0.0f, 1.0f, static_cast<float>(event.y) / height) : 0.0f);
    const bool command = mModifiers().isCommandDown();
    const int count = static_cast<int>(mBarIds.size());
    int target = -1;
    // With the command key held, the first bar hit stays the target wherever the mouse goes. The
    // lock is dropped by the first stroke event without the key, not by releasing the mouse, so it
    // can carry over to the next press.
    if (mLockedBar >= 0 && mLockedBar < count)
    {
        if (command)
            target = mLockedBar;
        else
        {
            mLockedBar = -1;
            target = FindNearestBar(event.x, event.y);
        }
    }
    else
    {
        target = FindNearestBar(event.x, event.y);
        if (command)
            mLockedBar = target;
    }
    if (target < 0)
        return;
    SetParamValue(static_cast<uint32_t>(mBarIds[static_cast<size_t>(target)]), value, true);
}

void KeplinWaveDrawer::mouseDown(const juce::MouseEvent& event)
{
    DrawStroke(event);
}

void KeplinWaveDrawer::mouseDrag(const juce::MouseEvent& event)
{
    DrawStroke(event);
}

void KeplinWaveDrawer::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (mInert || !mBuilt)
        return;
    // Takes a bar's id, whereas FindNearestBar returns an index that must go through mBarIds
    // first.
    const auto reset = [this](int32_t id) {
        const auto parameter = static_cast<uint32_t>(id);
        SetParamValue(parameter, GetParameterController(parameter).GetDefaultValue(), true);
    };
    if (mModifiers().isShiftDown())
    {
        for (const int32_t id : mBarIds)
            reset(id);
        return;
    }
    const int nearest = FindNearestBar(event.x, event.y);
    if (nearest >= 0)
        reset(mBarIds[static_cast<size_t>(nearest)]);
}

void KeplinWaveDrawer::OnParameterChanged(uint32_t paramId)
{
    // In an inert bank a parameter id could equal a bar's position number and move an unrelated
    // bar. Calls that come before the bars exist end in PlaceBar, which finds no bar.
    if (!mInert)
        PlaceBar(static_cast<int>(paramId));
}

BRIVANT_UI_REGISTRATION(widgets_keplin_wave_drawer)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        KeplinWaveDrawer::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return KeplinWaveDrawer::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
