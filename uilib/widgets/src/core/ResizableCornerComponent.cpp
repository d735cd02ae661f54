#include "core/ResizableCornerComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/UIBuilder.h"
#include "foundation/Timing.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

namespace
{
int TruncateToInt(double value)
{
    return CheckedNumbers::ToInt(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                 std::numeric_limits<int>::min());
}

int LowestUserAreaBottom()
{
    int bottom = 0;
    const juce::RectangleList<int> areas = juce::Desktop::getInstance().getDisplays().getRectangleList(true);
    for (const juce::Rectangle<int>& area : areas)
        bottom = std::max(bottom, area.getBottom());
    return bottom;
}
} // namespace

juce::Rectangle<int> ResizableCornerComponent::SizeLimits::Constrain(juce::Rectangle<int> wanted,
                                                                     juce::Rectangle<int> previous) const
{
    int w = std::max(std::min(wanted.getWidth(), mLargestWidth), mSmallestWidth);
    int h = std::max(std::min(wanted.getHeight(), mLargestHeight), mSmallestHeight);
    const double a = mAspectRatio;
    if (w > 0 && h > 0 && a > 0.0)
    {
        const double previousRatio =
            previous.getHeight() >= 1 ? std::abs(static_cast<double>(previous.getWidth()) / previous.getHeight()) : 0.0;
        const double newRatio = std::abs(static_cast<double>(w) / h);
        if (previousRatio > newRatio)
        {
            w = TruncateToInt(h * a);
            if (w < mSmallestWidth || w > mLargestWidth)
            {
                w = std::clamp(w, mSmallestWidth, std::max(mSmallestWidth, mLargestWidth));
                h = TruncateToInt(w / a + 0.5);
            }
        }
        else
        {
            h = TruncateToInt(w / a);
            if (h < mSmallestHeight || h > mLargestHeight)
            {
                h = std::clamp(h, mSmallestHeight, std::max(mSmallestHeight, mLargestHeight));
                w = TruncateToInt(a * h + 0.5);
            }
        }
    }
    return {wanted.getX(), wanted.getY(), w, h};
}

ResizableCornerComponent::ResizableCornerComponent(const std::string& name, const std::string& attachedName,
                                                   bool uniform, bool vertical, int smallestWidth, int smallestHeight,
                                                   int largestHeight)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mLowestDisplayBottom(&LowestUserAreaBottom),
      mAttachedName(attachedName), mUniform(uniform), mVertical(vertical), mSmallestWidth(smallestWidth),
      mSmallestHeight(smallestHeight), mLargestHeight(largestHeight), mLimits(std::make_unique<SizeLimits>())
{
    mLimits->mSmallestWidth = smallestWidth;
    mLimits->mSmallestHeight = smallestHeight;
    setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
}

ResizableCornerComponent::~ResizableCornerComponent()
{
    if (mListenedParent != nullptr)
        mListenedParent->RemoveListener(this);
}

ResizableCornerComponent* ResizableCornerComponent::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                           const DeclarativeUI::BuildContext& context)
{
    const auto number = [&](const char* attribute, int fallback) {
        const xml_tools::XmlAttribute* a = node->first_attribute(attribute);
        return a == nullptr ? fallback
                            : TruncateToInt(DeclarativeUI::ExpressionEvaluator(a->value()).evaluate(context.mNumericConstants));
    };
    const xml_tools::XmlAttribute* attached = node->first_attribute(kAttachedAttribute);
    const xml_tools::XmlAttribute* mode = node->first_attribute(kModeAttribute);
    const std::string modeText = mode != nullptr ? mode->value() : "";
    return new ResizableCornerComponent(name, attached != nullptr ? attached->value() : "", modeText == "uniform",
                                        modeText == "vertical", number(kMinWidthAttribute, 0),
                                        number(kMinHeightAttribute, 0),
                                        number(kMaxHeightAttribute, std::numeric_limits<int>::max()));
}

SmartComponent* ResizableCornerComponent::Parent() const
{
    return dynamic_cast<SmartComponent*>(getParentComponent());
}

void ResizableCornerComponent::UpdateAfterChildrenLoading()
{
    SmartComponent* parent = Parent();
    if (parent == nullptr)
        return;
    mLoadWidth = parent->getWidth();
    mLoadHeight = parent->getHeight();
    if (mListenedParent != nullptr && mListenedParent != parent)
        mListenedParent->RemoveListener(this);
    mListenedParent = parent;
    parent->AddListener(this);
}

void ResizableCornerComponent::mouseDown(const juce::MouseEvent& /*event*/)
{
    SmartComponent* parent = Parent();
    if (parent == nullptr)
        return;
    mPressBounds = parent->getBounds();
    // The limits and the ratio are those of the size at load, whatever size earlier drags left.
    if (mUniform)
        mLimits->SetAspectRatio(mLoadHeight > 0 ? static_cast<double>(mLoadWidth) / mLoadHeight : 0.0);
    const int available = mLowestDisplayBottom() - parent->getScreenY();
    // The parent keeps at least one pixel each way.
    mLimits->mSmallestWidth = std::max(mSmallestWidth, 1);
    mLimits->mSmallestHeight = std::max(std::min(mSmallestHeight, available), 1);
    mLimits->mLargestHeight = std::min(mLargestHeight, available);
}

void ResizableCornerComponent::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent* parent = Parent();
    if (parent == nullptr)
        return;
    const juce::Point<int> offset = event.getOffsetFromDragStart();
    juce::Rectangle<int> wanted(mPressBounds.getX(), mPressBounds.getY(), mPressBounds.getWidth() + offset.x,
                                mPressBounds.getHeight() + offset.y);
    if (mVertical)
        wanted.setWidth(mPressBounds.getWidth());
    parent->setBounds(mLimits->Constrain(wanted, parent->getBounds()));
}

void ResizableCornerComponent::mouseUp(const juce::MouseEvent& /*event*/)
{
    if (Parent() == nullptr)
        return;
    Brivant::CTiming timing("Reload Cache after ResizableCornerComponent change", true);
}

void ResizableCornerComponent::DrawComponent(juce::Graphics& g)
{
    getLookAndFeel().drawCornerResizer(g, getWidth(), getHeight(), isMouseOverOrDragging(), isMouseButtonDown());
}

void ResizableCornerComponent::onSmartComponentClicked(SmartComponent* /*component*/, const juce::MouseEvent& /*event*/)
{
}

void ResizableCornerComponent::onSmartComponentResized(SmartComponent* component)
{
    if (component == nullptr || component != getParentComponent())
        return;
    setTopLeftPosition(component->getWidth() - getWidth(), component->getHeight() - getHeight());
}

void ResizableCornerComponent::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mListenedParent)
        mListenedParent = nullptr;
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_resizable_corner)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        ResizableCornerComponent::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name,
           DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return ResizableCornerComponent::Create(node, name, builder.GetBuildContext());
        });
}
