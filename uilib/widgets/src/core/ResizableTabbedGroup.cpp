#include "core/ResizableTabbedGroup.h"

#include "description/ExpressionEvaluator.h"
#include "uiengine/SmartComponent.h"
#include "uiengine/UIBuilder.h"
#include "widgets/core/Button.h"
#include "description/PixelMath.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

void ResizableTabbedGroupBase::SetBaseComponent(juce::Component* component, int width, int height)
{
    mBaseComponent = component;
    if (component == nullptr)
        return;
    mBaseWidth = width > 0 ? width : component->getWidth();
    mBaseHeight = height > 0 ? height : component->getHeight();
}

void ResizableTabbedGroupBase::GetResizableAttribute(const xml_tools::XmlNode* node, DeclarativeUI::UIBuilder& builder)
{
    if (const xml_tools::XmlAttribute* base = node->first_attribute("base-component"))
        mBaseComponent = builder.FindComponent(base->value());
    const auto integer = [&](const char* name, int& field) {
        if (const xml_tools::XmlAttribute* a = node->first_attribute(name))
            field = DeclarativeUI::ToPixels(
                DeclarativeUI::ExpressionEvaluator(a->value()).evaluate(builder.GetBuildContext().mNumericConstants));
    };
    integer("base-w", mBaseWidth);
    integer("base-h", mBaseHeight);
    integer("resize-flags", mResizeFlags);
}

void ResizableTabbedGroupBase::ApplyPageSize(juce::Component* page)
{
    mCurrentPage = page;
    juce::Component* base = mBaseComponent.getComponent();
    if (base == nullptr)
        return;
    const int width = (mResizeFlags & kFollowWidth) != 0 ? mBaseWidth + (page != nullptr ? page->getWidth() : 0)
                                                         : base->getWidth();
    const int height = (mResizeFlags & kFollowHeight) != 0 ? mBaseHeight + (page != nullptr ? page->getHeight() : 0)
                                                           : base->getHeight();
    base->setSize(width, height);
}

void ResizableTabbedGroupBase::PageResized(juce::Component* component, juce::Component* offPage,
                                           const Connections& connections)
{
    juce::Component* shown = nullptr;
    if (offPage != nullptr && offPage->isVisible())
        shown = offPage;
    for (auto it = connections.begin(); shown == nullptr && it != connections.end(); ++it)
        if (it->second != nullptr && it->second->isVisible())
            shown = it->second;
    if (component != nullptr && component == shown)
        ApplyPageSize(component);
}

bool ResizableTabbedGroupBase::ForgetDeletedBase(juce::Component* component)
{
    if (component == mCurrentPage)
        mCurrentPage = nullptr;
    if (component == nullptr || component != mBaseComponent.getComponent())
        return false;
    mBaseComponent = nullptr;
    return true;
}

void ResizableTabbedGroupBase::ListenToBase(DeclarativeUI::ISmartComponentListener* group, juce::Component* component,
                                            int width, int height)
{
    DetachFromBase(group);
    ResizableTabbedGroupBase::SetBaseComponent(component, width, height);
    if (auto* smart = dynamic_cast<SmartComponent*>(component))
        smart->AddListener(group);
}

void ResizableTabbedGroupBase::DetachFromBase(DeclarativeUI::ISmartComponentListener* group)
{
    if (auto* smart = dynamic_cast<SmartComponent*>(mBaseComponent.getComponent()))
        smart->RemoveListener(group);
}

// Unbound ----------------------------------------------------------------------------------------

ResizableTabbedGroup::ResizableTabbedGroup(const std::string& name, bool selectOnMouseEntry)
    : TabbedGroup(name, selectOnMouseEntry)
{
}

ResizableTabbedGroup::~ResizableTabbedGroup()
{
    DetachFromBase(this);
}

void ResizableTabbedGroup::SetBaseComponent(juce::Component* component, int width, int height)
{
    ListenToBase(this, component, width, height);
}

void ResizableTabbedGroup::SetActive(int index)
{
    TabbedGroup::SetActive(index);
    if (mConnections.size() != 1)
        ApplyPageSize(mConnections[static_cast<size_t>(index)].second);
}

void ResizableTabbedGroup::SetSingleToggleState(bool on)
{
    TabbedGroup::SetSingleToggleState(on);
    if (!mConnections.empty())
        ApplyPageSize(on ? mConnections[0].second : mOffPage);
}

void ResizableTabbedGroup::onSmartComponentResized(SmartComponent* component)
{
    PageResized(component, mOffPage, mConnections);
}

void ResizableTabbedGroup::onSmartComponentDeleted(SmartComponent* component)
{
    if (!ForgetDeletedBase(component))
        TabbedGroup::onSmartComponentDeleted(component);
}

// Bound ------------------------------------------------------------------------------------------

ResizableTabbedGroupControlled::ResizableTabbedGroupControlled(const std::string& name, bool selectOnMouseEntry,
                                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                                               uint32_t paramId)
    : TabbedGroupControlled(name, selectOnMouseEntry, generator, paramId)
{
}

ResizableTabbedGroupControlled::~ResizableTabbedGroupControlled()
{
    DetachFromBase(this);
}

void ResizableTabbedGroupControlled::SetBaseComponent(juce::Component* component, int width, int height)
{
    ListenToBase(this, component, width, height);
}

void ResizableTabbedGroupControlled::OnParameterChanged(uint32_t)
{
    const int page = GetParameterPage();
    SetActiveTab(page);
    if (mConnections.size() == 1)
        ApplyPageSize(page > 0 ? mConnections[0].second : mOffPage);
    else
        ApplyPageSize(mConnections[static_cast<size_t>(page)].second);
}

void ResizableTabbedGroupControlled::onSmartComponentResized(SmartComponent* component)
{
    PageResized(component, mOffPage, mConnections);
}

void ResizableTabbedGroupControlled::onSmartComponentDeleted(SmartComponent* component)
{
    if (!ForgetDeletedBase(component))
        TabbedGroup::onSmartComponentDeleted(component);
}
} // namespace Brivant::JuceBrivantLib
