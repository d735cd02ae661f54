#include "core/SCList.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "skin/colours/BColour.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

SCList::SCList(const std::string& name) : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    RegisterSignal(kLastActiveSignal, DeclarativeUI::kSignalStringInt, &mLastActive);
    RegisterSignal(kCleanItemSignal, DeclarativeUI::kSignalStringInt, &mCleanItem);
    setWantsKeyboardFocus(true);
}

SCList::~SCList()
{
    for (Item& item : mItems)
        ReleaseItem(item);
    mItems.clear();
    mSelectionOrder.clear();
    mLastActive.disconnect_all_slots();
    mCleanItem.disconnect_all_slots();
}

void SCList::ReleaseItem(Item& item)
{
    if (item.component == nullptr)
        return;
    item.component->RemoveListener(this);
    if (SmartComponent* clean = GetCleanComponent(item.component))
        clean->RemoveListener(this);
    removeChildComponent(item.component);
    if (item.owned)
        delete item.component;
    item.component = nullptr;
}

SCList* SCList::Create(const xml_tools::XmlNode* node, const std::string& name, const DeclarativeUI::BuildContext& context)
{
    auto list = std::make_unique<SCList>(name);
    const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(node);
    const auto flag = [&](const char* attribute, auto apply) {
        if (const xml_tools::XmlAttribute* a = node->first_attribute(attribute))
            apply(xml_tools::ParseBoolAttribute(a->value(), tag, attribute));
    };
    flag(kFitOnChildResizeAttribute, [&](bool value) { list->SetFitOnChildResize(value); });
    flag(kAllowEmptySelectionAttribute, [&](bool value) { list->SetAllowEmptySelection(value); });
    flag(kMultiSelectOrderAttribute, [&](bool value) { list->SetMultiSelectOrder(value ? 1 : 0); });
    if (const xml_tools::XmlAttribute* a = node->first_attribute(kActiveColourAttribute))
        list->SetActiveColour(BColour::GetColourFromAttribute(a, context));
    return list.release();
}

// ---------------------------------------------------------------------------------------------
// Selection

void SCList::SetItemColour(int index, juce::Colour colour)
{
    SmartComponent* component = mItems[static_cast<size_t>(index)].component;
    if (component == nullptr)
        return;
    component->mBackgroundColour = colour;
    component->repaint();
}

void SCList::SelectItem(int index, bool emit)
{
    if (mItems.empty())
        return; // no item to make current
    HighlightItem(index);
    mCurrentIndex = std::clamp(index, 0, static_cast<int>(mItems.size()) - 1);
    mSelectionOrder.push_back(mCurrentIndex);
    if (emit)
        EmitLastActive();
}

void SCList::HighlightItem(int index)
{
    if (!mHighlighting || !IsItemIndex(index))
        return;
    SmartComponent* component = mItems[static_cast<size_t>(index)].component;
    if (component == nullptr)
        return;
    if (mSavedColour.getARGB() == 0)
        mSavedColour = component->mBackgroundColour;
    SetItemColour(index, mActiveColour);
}

void SCList::UnhighlightItem(int index)
{
    if (mHighlighting && IsItemIndex(index))
        SetItemColour(index, mSavedColour);
}

void SCList::ClearSelection()
{
    for (int index : mSelectionOrder)
        UnhighlightItem(index);
    mSelectionOrder.clear();
    mCurrentIndex = -1;
}

void SCList::ToggleItem(int index)
{
    if (!IsItemIndex(index))
        return;
    const auto found = std::find(mSelectionOrder.begin(), mSelectionOrder.end(), index);
    if (found != mSelectionOrder.end())
    {
        if (mSelectionOrder.size() == 1 && !mAllowEmptySelection)
            return;
        UnhighlightItem(index);
        mSelectionOrder.erase(found);
        if (mSelectionOrder.empty())
        {
            mCurrentIndex = -1;
            return;
        }
        if (index == mCurrentIndex || mMultiSelectOrder == 1)
            mCurrentIndex = mSelectionOrder.back();
        EmitLastActive();
        return;
    }
    if (mMultiSelectOrder == 1)
    {
        SelectItem(index, true);
        return;
    }
    mSelectionOrder.push_back(index);
    EmitLastActive();
}

SmartComponent* SCList::GetActiveItem() const
{
    return IsItemIndex(mCurrentIndex) ? mItems[static_cast<size_t>(mCurrentIndex)].component : nullptr;
}

void SCList::SetActiveColour(juce::Colour colour)
{
    mActiveColour = colour;
    mHighlighting = colour.getARGB() != 0;
}

// ---------------------------------------------------------------------------------------------
// Items

SmartComponent* SCList::GetItem(int index) const
{
    if (!IsItemIndex(index))
        throw std::out_of_range("SCList::GetItem: index " + std::to_string(index) + " out of range (size = " +
                                std::to_string(mItems.size()) + ")");
    return mItems[static_cast<size_t>(index)].component;
}

int SCList::BottomOfLastItem() const
{
    if (mItems.empty() || mItems.back().component == nullptr)
        return 0;
    return mItems.back().component->getBottom();
}

void SCList::AddItem(SmartComponent* component, bool shown)
{
    if (component == nullptr)
    {
        BrivantLog("gui", kLogWarning, "Attemp to insert a nullptr in SCList ", GetListenerName());
        return;
    }
    component->setBounds(0, BottomOfLastItem(), getWidth(), component->getHeight());
    component->setVisible(shown);
    addChildComponent(component, -1);
    mItems.push_back(Item{shown, component, true});
    component->AddListener(this);
    if (component->getBottom() > getHeight() && mFitOnChildResize && shown)
        setSize(getWidth(), component->getBottom());
}

void SCList::AddItems(std::vector<std::unique_ptr<SmartComponent>>& components)
{
    for (auto& owned : components)
    {
        if (owned == nullptr)
            continue;
        SmartComponent* component = owned.release();
        component->setBounds(0, BottomOfLastItem(), getWidth(), component->getHeight());
        addChildComponent(component, -1);
        component->setVisible(true);
        component->AddListener(this);
        mItems.push_back(Item{true, component, true});
    }
    components.clear();
}

void SCList::RemoveLastItems(bool resize, size_t n)
{
    for (size_t i = 0; i < n && !mItems.empty(); ++i)
    {
        ReleaseItem(mItems.back());
        mItems.pop_back();
    }
    // The selection never names an item that is gone.
    const int count = static_cast<int>(mItems.size());
    mSelectionOrder.erase(std::remove_if(mSelectionOrder.begin(), mSelectionOrder.end(),
                                         [count](int index) { return index >= count; }),
                          mSelectionOrder.end());
    if (mCurrentIndex >= count)
        mCurrentIndex = mSelectionOrder.empty() ? -1 : mSelectionOrder.back();
    if (resize)
        setSize(getWidth(), BottomOfLastItem());
}

void SCList::SetItemShown(SmartComponent* component, bool shown)
{
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        Item& item = mItems[i];
        if (item.component != component || component == nullptr)
            continue;
        const bool changed = item.shown != shown;
        item.shown = shown;
        component->setVisible(shown);
        if (mFitOnChildResize && changed)
            ReorganizeToFit(static_cast<int>(i));
    }
}

size_t SCList::GetNbVisibleItems() const
{
    return static_cast<size_t>(std::min<uint64_t>(mItems.size(), mVisibleCount));
}

SmartComponent* SCList::GetCleanComponent(SmartComponent* item)
{
    if (item == nullptr)
        return nullptr;
    return item->FindChildComponent(item->getName().toStdString() + "_Clean", false, 0);
}

// ---------------------------------------------------------------------------------------------
// Layout

void SCList::UpdateAfterChildrenLoading()
{
    const std::string prefix = getName().toStdString() + "_Item_";
    for (int n = 1;; ++n)
    {
        SmartComponent* child = FindChildComponent(prefix + std::to_string(n), false, 0);
        if (child == nullptr)
            break;
        const bool known = std::any_of(mItems.begin(), mItems.end(), [child](const Item& item) { return item.component == child; });
        if (known)
            continue;
        mItems.push_back(Item{true, child, false});
        ++mVisibleCount;
        child->AddListener(this);
        if (SmartComponent* clean = GetCleanComponent(child))
            clean->AddListener(this);
    }
}

void SCList::ReorganizeToFit(int first)
{
    if (first < 0 || mReorganising)
        return;
    mReorganising = true;
    int y = 0;
    bool valid = true;
    if (first > 0)
    {
        const auto previous = static_cast<size_t>(first - 1);
        if (previous >= mItems.size() || mItems[previous].component == nullptr)
        {
            BrivantLog("gui", kLogError, "SCList: ReorganizeToFit called with invalid index ", first,
                       " (size = ", mItems.size(), ")");
            valid = false;
        }
        else
            y = mItems[previous].component->getBottom();
    }
    if (valid)
    {
        const auto counts = [](const Item& item) {
            return item.component != nullptr && item.shown && item.component->isVisible();
        };
        // The visible count covers the whole list, the keyboard's bounds depend on it.
        mVisibleCount = static_cast<uint64_t>(std::count_if(mItems.begin(), mItems.end(), counts));
        for (size_t i = static_cast<size_t>(first); i < mItems.size(); ++i)
        {
            if (!counts(mItems[i]))
                continue;
            SmartComponent* component = mItems[i].component;
            if (component->getY() != y)
                component->setTopLeftPosition(component->getX(), y);
            y += component->getHeight();
        }
        setSize(getWidth(), y);
    }
    mReorganising = false;
}

void SCList::UpdateChildrenBounds()
{
    if (!mFitOnChildResize)
    {
        SmartComponent::UpdateChildrenBounds();
        return;
    }
    for (const Item& item : mItems)
        if (item.component != nullptr)
            item.component->setSize(getWidth(), item.component->getHeight());
    UpdateDrawablesBounds();
    mHeightChanged(getHeight());
    mWidthChanged(getWidth());
}

// ---------------------------------------------------------------------------------------------
// Input

bool SCList::keyStateChanged(bool /*isKeyDown*/)
{
    if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::upKey))
        Navigate(NavigationKey::kUp);
    else if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::downKey))
        Navigate(NavigationKey::kDown);
    else if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::pageUpKey))
        Navigate(NavigationKey::kPageUp);
    else if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::pageDownKey))
        Navigate(NavigationKey::kPageDown);
    return true;
}

void SCList::Navigate(NavigationKey key)
{
    const int old = mCurrentIndex;
    const int n = static_cast<int>(GetNbVisibleItems());
    const int page = static_cast<int>(std::ceil(static_cast<float>(n) / 10.0f));
    int target = 0;
    const char* text = "";
    switch (key)
    {
        case NavigationKey::kUp:
            target = std::max(old - 1, 0);
            text = "Upkey pressed on SCList ";
            break;
        case NavigationKey::kDown:
            target = std::min(old + 1, n - 1);
            text = "Downkey pressed on SCList ";
            break;
        case NavigationKey::kPageUp:
            target = std::max(old - page, 0);
            text = "pageUpKey pressed on SCList ";
            break;
        case NavigationKey::kPageDown:
            target = std::min(old + page, n - 1);
            text = "pageDownKey pressed on SCList ";
            break;
    }
    ClearSelection();
    SelectItem(target, true);
    BrivantLog("gui", kLogNotice, text, getName().toStdString(), ", current idx = ", mCurrentIndex);
}

void SCList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        const int index = static_cast<int>(i);
        SmartComponent* item = mItems[i].component;
        if (item == nullptr)
            continue;
        if (GetCleanComponent(item) == component)
        {
            mCleanItem(getName().toStdString(), index);
            continue;
        }
        if (item != component)
            continue;
        if (event.mods.isCommandDown())
            ToggleItem(index);
        else if (event.mods.isShiftDown() && mCurrentIndex >= 0)
        {
            const int anchor = mCurrentIndex;
            ClearSelection();
            for (int j = std::min(index, anchor); j <= std::max(index, anchor); ++j)
            {
                if (j == anchor)
                    continue;
                HighlightItem(j);
                mCurrentIndex = j;
                mSelectionOrder.push_back(j);
            }
            SelectItem(anchor, true);
        }
        else
        {
            ClearSelection();
            SelectItem(index, true);
        }
    }
}

void SCList::onSmartComponentResized(SmartComponent* component)
{
    if (!mFitOnChildResize || mReorganising || component == nullptr)
        return;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        if (mItems[i].component == component)
        {
            ReorganizeToFit(static_cast<int>(i));
            return;
        }
    }
}

bool SCList::onSmartComponentVisibilityRequest(SmartComponent* component, bool visible)
{
    // Only items count: a clean button shown or hidden is not an item coming or going.
    const bool isItem = std::any_of(mItems.begin(), mItems.end(), [component](const Item& item) { return item.component == component; });
    if (isItem && component->isVisible() != visible)
    {
        if (visible)
            ++mVisibleCount;
        else if (mVisibleCount > 0)
            --mVisibleCount;
    }
    return true;
}

void SCList::onSmartComponentDeleted(SmartComponent* component)
{
    for (Item& item : mItems)
        if (item.component == component)
            item.component = nullptr;
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_sclist)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        SCList::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name,
           DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return SCList::Create(node, name, builder.GetBuildContext());
        });
}
