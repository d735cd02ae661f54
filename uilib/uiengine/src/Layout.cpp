/*
 * Arranges child components in a row or column inside a container and keeps the sizes of both
 * sides in step. Create parses an XML node into attributes, the constructor starts listening to
 * the components, and onAllComponentsLoaded does the first arrangement once sizes are final.
 * Afterwards a container resize runs Relayout, which spreads the space over the items, while an
 * item resize mainly runs ResizeLayout, which fits the container around them. Both cause further
 * resizes, so two flags, mIsRelayouting and mIsResizingLayout, stop these from starting new
 * passes. Item lengths are kept as floats, apart from the pixel sizes, so that proportions survive
 * rounding.
 */
#include "Layout.h"

#include <climits>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "description/BuildContext.h"
#include "description/PixelMath.h"
#include "uiengine/SmartComponent.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;
using DeclarativeUI::ToPixels;

namespace
{
bool BoolWithConstants(const xml_tools::XmlAttribute* attribute, const xml_tools::XmlNode* node,
                       const DeclarativeUI::BuildContext& context)
{
    return xml_tools::GetBoolAttributeWithConstants(attribute, DeclarativeUI::UIBuilderUtils::NodeName(node),
                                                    context.mNumericConstants);
}
} // namespace

// Turns the node into plain data and throws on unknown names or contradictory attributes. The
// order matters: the container has to be found before the fixed sizes and items that depend on it,
// and the direction has to be known before the children are checked.
Layout::LayoutAttribute Layout::GetLayoutAttribute(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context)
{
    LayoutAttribute result;
    if (context.mHosted || context.mEmbedded)
        if (const auto* ignore = node->first_attribute("ignore-if-hosted"))
            if (BoolWithConstants(ignore, node, context))
                return result;

    if (const auto* component = node->first_attribute("component"))
    {
        const std::string name = DeclarativeUI::ReplaceAll(std::string(component->value()), context.mMacros);
        result.container = context.mRoot != nullptr ? context.mRoot->FindChildComponent(name, true, 0) : nullptr;
        if (result.container == nullptr)
            BRIVANT_THROW("The layout component " + name + " has not been found.");
    }
    if (const auto* group = node->first_attribute("tabbed-group"))
    {
        const std::string name = DeclarativeUI::ReplaceAll(std::string(group->value()), context.mMacros);
        // The lookup result passes through dynamic_cast, so a listener of another kind ends up as
        // null and is reported in the same way as an unknown name.
        const auto it = context.mListeners.find(name);
        // A tabbed group is the listener that reports the end of its page changes.
        auto* source = it != context.mListeners.end() ? dynamic_cast<DeclarativeUI::Signals*>(it->second) : nullptr;
        result.tabbedGroup = source != nullptr && source->HasSignal(kTabbedGroupChangeFinishedSignal) ? source : nullptr;
        if (result.tabbedGroup == nullptr)
            BRIVANT_THROW("The layout component " + name + " has not been found.");
    }
    if (const auto* a = node->first_attribute("horizontal"))
        result.horizontal = BoolWithConstants(a, node, context);
    // Parsed without the context's numeric constants, unlike the other boolean attributes here.
    if (const auto* a = node->first_attribute("listen-comps"))
        result.listenComps = xml_tools::ParseBoolAttribute(a->value(), DeclarativeUI::UIBuilderUtils::NodeName(node), a->name());
    const auto requireContainer = [&](const char* attribute) {
        if (result.container == nullptr)
            BRIVANT_THROW(std::string("The layout attribute ") + attribute + " needs a component");
    };
    // A true value freezes the height the container has at this moment, in pixels. The number in
    // the XML is a switch, not a size.
    if (const auto* a = node->first_attribute("fixed-height"))
        if (BoolWithConstants(a, node, context))
        {
            requireContainer("fixed-height");
            result.fixedHeight = result.container->getHeight();
        }
    if (const auto* a = node->first_attribute("fixed-width"))
        if (BoolWithConstants(a, node, context))
        {
            requireContainer("fixed-width");
            result.fixedWidth = result.container->getWidth();
        }
    if (const auto* a = node->first_attribute("fit-to-screen"))
        result.fitToScreen = BoolWithConstants(a, node, context);

    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(child);
        if (tag != "smartcomponent")
            throw CException("[LAYOUT] Unknown node " + tag, "GetLayoutAttribute", 590);
        const xml_tools::XmlAttribute* title = xml_tools::RequiredAttribute(child, "title");
        const std::string name = DeclarativeUI::ReplaceAll(std::string(title->value()), context.mMacros);
        LayoutItem item;
        // Items are searched below the container, so a layout with children but no component
        // attribute throws here. Parsed items therefore imply a container.
        item.component = result.container != nullptr ? result.container->FindChildComponent(name, true, 0) : nullptr;
        if (item.component == nullptr)
            BRIVANT_THROW("The layout child component " + name + " has not been found.");

        // The direction-neutral name wins: when fixed-length is present, fixed-width and
        // fixed-height are not looked at, not even for the direction check. The min-length group
        // below works the same way.
        if (const auto* a = child->first_attribute("fixed-length"))
            item.fixed = BoolWithConstants(a, child, context);
        else if (const auto* w = child->first_attribute("fixed-width"))
        {
            if (!result.horizontal)
                BRIVANT_THROW("Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length instead "
                              "of fixed-width or fixed-height.");
            item.fixed = BoolWithConstants(w, child, context);
        }
        else if (const auto* h = child->first_attribute("fixed-height"))
        {
            if (result.horizontal)
                BRIVANT_THROW("Can't have items with fixed-height in an horizontal layout. Prefer to use fixed-length "
                              "instead of fixed-width or fixed-height.");
            item.fixed = BoolWithConstants(h, child, context);
        }
        if (const auto* a = child->first_attribute("min-length"))
            item.minLength = CheckedNumbers::RequireInt(a->value(), INT_MIN, INT_MAX, "min-length");
        else if (const auto* w = child->first_attribute("min-width"))
        {
            if (!result.horizontal)
                BRIVANT_THROW("Can't have items with min-width in a vertical layout. Prefer to use min-length instead of "
                              "min-width or min-height.");
            item.minLength = CheckedNumbers::RequireInt(w->value(), INT_MIN, INT_MAX, "min-width");
        }
        else if (const auto* h = child->first_attribute("min-height"))
        {
            if (result.horizontal)
                BRIVANT_THROW("Can't have items with min-height in an horizontal layout. Prefer to use min-length instead "
                              "of min-width or min-height.");
            item.minLength = CheckedNumbers::RequireInt(h->value(), INT_MIN, INT_MAX, "min-height");
        }
        if (const auto* a = child->first_attribute("keep-ratio"))
        {
            item.keepRatio = BoolWithConstants(a, child, context);
            // A ratio item derives its length from its breadth, which leaves no room for a second
            // rule. Only effective settings conflict: fixed-length set to false or a min-length of
            // 0 passes.
            if (item.keepRatio && (item.fixed || item.minLength > 0))
                BRIVANT_THROW("Layout item  " + name +
                              ": can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")");
        }
        // A first value only; onAllComponentsLoaded measures again when all components have their
        // sizes.
        item.length = static_cast<float>(result.horizontal ? item.component->getWidth() : item.component->getHeight());
        result.items.push_back(item);
    }
    return result;
}

// Returns a bare pointer to a new object. When parsing throws, no Layout has been created.
Layout* Layout::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context)
{
    return new Layout(name, GetLayoutAttribute(node, context));
}

Layout::Layout(const std::string& name, const LayoutAttribute& attribute)
    : ISmartComponentListener(name),
      mIsHorizontal(attribute.horizontal),
      mFixedHeight(attribute.fixedHeight),
      mFixedWidth(attribute.fixedWidth),
      mListenComps(attribute.listenComps),
      mFitToScreen(attribute.fitToScreen),
      mContainer(attribute.container),
      mItems(attribute.items),
      mTabbedGroup(attribute.tabbedGroup)
{
    // Registers on each item and on the container. These registrations are undone in the
    // destructor or, when a component dies first, in onSmartComponentDeleted.
    for (LayoutItem& item : mItems)
    {
        item.component->SetIsResizing(false);
        item.component->AddListener(this);
    }
    if (mContainer != nullptr)
        mContainer->AddListener(this);
    // The container can be null by the time this slot runs; ResizeLayout returns at once in that
    // case.
    RegisterSlot("resizelayout", DeclarativeUI::kSignalVoid, std::function<void()>([this] { ResizeLayout(mContainer); }));
    // The index refers to the order of the items in the XML. That item then sets the breadth of
    // the layout, and an index out of range is ignored.
    RegisterSlot("resize-end", DeclarativeUI::kSignalInt, std::function<void(int)>([this](int index) {
                     if (index >= 0 && index < static_cast<int>(mItems.size()))
                         ResizeLayout(mItems[static_cast<size_t>(index)].component);
                 }));
}

// The stored pointers are used here, so they must still be valid; onSmartComponentDeleted drops
// them when a component goes before the layout does.
Layout::~Layout()
{
    for (LayoutItem& item : mItems)
        item.component->RemoveListener(this);
    if (mContainer != nullptr)
        mContainer->RemoveListener(this);
    mItems.clear();
    mContainer = nullptr;
}

// Reads the requested flag, not the component's actual visible state.
bool Layout::IsVisible(const LayoutItem& item)
{
    return item.component->mRequestedVisible;
}

// Length runs along the layout and breadth across it. A component of 200 by 50 has length 200 and
// breadth 50 in a horizontal layout, and the reverse in a vertical one.
int Layout::GetItemLength(const SmartComponent* component) const
{
    return mIsHorizontal ? component->getWidth() : component->getHeight();
}

int Layout::GetItemBreadth(const SmartComponent* component) const
{
    return mIsHorizontal ? component->getHeight() : component->getWidth();
}

void Layout::SetItemLength(SmartComponent* component, int length)
{
    if (mIsHorizontal)
        component->setSize(length, component->getHeight());
    else
        component->setSize(component->getWidth(), length);
}

void Layout::SetContainerLength(int length)
{
    if (mContainer != nullptr)
        SetItemLength(mContainer, length);
}

int Layout::GetMaxItemHeight() const
{
    int result = 0;
    for (const LayoutItem& item : mItems)
        if (mFixedHeight != 0 || IsVisible(item))
            result = std::max(result, item.component->getHeight());
    return result;
}

int Layout::GetMaxItemWidth() const
{
    int result = 0;
    for (const LayoutItem& item : mItems)
        if (mFixedWidth != 0 || IsVisible(item))
            result = std::max(result, item.component->getWidth());
    return result;
}

// Throws std::out_of_range for null or a component that is not an item. onSmartComponentResized
// relies on this to ignore foreign components.
Layout::LayoutItem& Layout::GetItem(SmartComponent* component)
{
    if (component == nullptr)
        throw std::out_of_range("nullptr");
    for (LayoutItem& item : mItems)
        if (item.component == component)
            return item;
    throw std::out_of_range(component->getName().toStdString());
}

// Distance from the container's top to the lowest edge of all displays' usable areas. With bottoms
// at 1040 and 1400 and the container at 100, the result is 1300. It can be zero or negative when
// the container sits at or below that edge.
int Layout::AvailableScreenLength() const
{
    // Starting from an empty rectangle is harmless, as getUnion returns the other one when one
    // side is empty.
    juce::Rectangle<int> area;
    for (const juce::Displays::Display& display : juce::Desktop::getInstance().getDisplays().displays)
        area = area.getUnion(display.userArea);
    const int top = mContainer != nullptr ? mContainer->getScreenY() : 0;
    return area.getBottom() - top;
}

// Adds the stored float lengths, not pixel sizes, and leaves out hidden items. The screen limit
// applies to vertical layouts only, since it measures downwards.
float Layout::GetTotalLength()
{
    float sum = 0.0f;
    for (const LayoutItem& item : mItems)
        if (IsVisible(item))
            sum += item.length;
    if (mFitToScreen && !mIsHorizontal)
        sum = std::min(sum, static_cast<float>(AvailableScreenLength()));
    return sum;
}

int Layout::GetLayoutWidth(SmartComponent* /*trigger*/)
{
    // Zero counts as a fixed width; only negative values mean that the width is computed.
    if (mFixedWidth >= 0)
        return mFixedWidth;
    if (mIsHorizontal)
    {
        int sum = 0;
        for (const LayoutItem& item : mItems)
            if (IsVisible(item))
                sum += item.component->getWidth();
        // Keeps the width at one pixel or more when no item is visible.
        return std::max(sum, 1);
    }
    // Across the layout hidden items count too, so the width does not jump when a wide item is
    // shown or hidden. GetLayoutHeight does the same for horizontal layouts.
    int widest = 0;
    for (const LayoutItem& item : mItems)
        widest = std::max(widest, item.component->getWidth());
    return widest;
}

int Layout::GetLayoutHeight(SmartComponent* /*trigger*/)
{
    if (mFixedHeight >= 0)
        return mFixedHeight;
    if (mIsHorizontal)
    {
        int highest = 0;
        for (const LayoutItem& item : mItems)
            highest = std::max(highest, item.component->getHeight());
        return highest;
    }
    int sum = 0;
    for (const LayoutItem& item : mItems)
        if (IsVisible(item))
            sum += item.component->getHeight();
    if (mFitToScreen)
    {
        // A quarter of the container's width is the floor for the cap, which matters near the
        // bottom of the screen: at width 800 with 150 pixels left the cap is 200, with 900 left it
        // is 900.
        const int cap = std::max(mContainer != nullptr ? mContainer->getWidth() / 4 : 0, AvailableScreenLength());
        sum = std::min(sum, cap);
    }
    return std::max(sum, 1);
}

// Position and length run along the layout, and this is where they become x, y, width and height.
// The container and the item get the same rectangle and must stay in agreement.
void Layout::PlaceItem(SmartComponent* item, int position, int length, int breadth)
{
    if (mContainer == nullptr)
        return;
    if (mIsHorizontal)
    {
        mContainer->SetChildRelativeBounds(item, position, 0, length, breadth);
        SetItemBounds(item, position, 0, length, breadth);
    }
    else
    {
        mContainer->SetChildRelativeBounds(item, 0, position, breadth, length);
        SetItemBounds(item, 0, position, breadth, length);
    }
}

void Layout::SetItemBounds(SmartComponent* item, int x, int y, int width, int height)
{
    item->setBounds(x, y, width, height);
}

void Layout::SetLayoutSize(int width, int height)
{
    if (mContainer != nullptr)
        mContainer->setSize(width, height);
}

// Fits the items to the container's current length. Ratio items follow the container's breadth,
// fixed items keep their size, and the remaining ones share what is left in proportion to their
// lengths. With stretchBreadth false each item keeps its own breadth.
void Layout::Relayout(bool stretchBreadth)
{
    if (mContainer == nullptr)
        return;
    // While this is set, onSmartComponentResized ignores items, so placing one does not start
    // another pass.
    mIsRelayouting = true;
    const float total = GetTotalLength();
    const int containerLength = GetItemLength(mContainer);
    const int containerBreadth = GetItemBreadth(mContainer);
    // Positive when the items are too long for the container, negative when there is space to
    // fill.
    float excess = total - static_cast<float>(containerLength);
    float flexible = 0.0f;
    for (LayoutItem& item : mItems)
    {
        // Scales the length by container breadth over item breadth: 100 long and 50 broad in a
        // container of 80 becomes 160. Zero factors are skipped to avoid dividing by zero or
        // losing the length for good. The growth is added to the excess, so the flexible items pay
        // for it.
        if (item.keepRatio)
        {
            const int breadth = GetItemBreadth(item.component);
            if (breadth != containerBreadth)
            {
                const float old = item.length;
                if (containerBreadth != 0)
                    item.length *= static_cast<float>(containerBreadth);
                if (breadth != 0)
                    item.length /= static_cast<float>(breadth);
                if (IsVisible(item))
                    excess += item.length - old;
            }
        }
        else if (!item.fixed && IsVisible(item))
            flexible += item.length;
    }
    // The new sum of the flexible lengths. With 300 flexible and an excess of 60 it is 240, and
    // with an excess of -60 it is 360. It cannot drop below 0.
    const float target = std::max(0.0f, flexible - std::min(flexible, excess));
    // Hidden flexible items are scaled as well, so they keep their proportion to the others until
    // they are shown again.
    for (LayoutItem& item : mItems)
    {
        if (item.fixed || item.keepRatio)
            continue;
        // When the target falls below one pixel, lengths shrink to shares that add up to about 1
        // instead of 0: 100 and 200 become 0.33 and 0.67. A later target of 240 turns these back
        // into 80 and 160, which would be impossible from zeros.
        if (flexible >= 1.0f && target >= 1.0f)
            item.length = item.length * target / flexible;
        else if (flexible >= 1.0f)
            item.length = item.length / flexible;
        else if (target >= 1.0f)
            item.length = item.length * target;
    }

    int position = 0;
    float accumulated = 0.0f;
    // Carries the gap between ideal and real positions to the next flexible item, so rounding does
    // not add up. Three items of 33.4 become 33, 34 and 33. It also absorbs a minimum: an item of
    // 30 forced to 50 leaves -20, and a following 100 gets 80.
    float carry = 0.0f;
    for (LayoutItem& item : mItems)
    {
        int length = 0;
        if (item.fixed)
            length = GetItemLength(item.component);
        else if (item.keepRatio)
            length = ToPixels(item.length);
        else
            length = std::max(item.minLength, ToPixels(std::round(static_cast<double>(item.length + carry))));
        const int breadth = stretchBreadth ? containerBreadth : GetItemBreadth(item.component);
        PlaceItem(item.component, position, length, breadth);
        // Reads the size back, since the component's real length is what the next position has to
        // build on.
        if (item.fixed)
            item.length = static_cast<float>(GetItemLength(item.component));
        // A hidden item is placed but takes no room, so its successor gets the same position.
        if (IsVisible(item))
        {
            accumulated += item.length;
            position += GetItemLength(item.component);
            carry = accumulated - static_cast<float>(position);
        }
    }
    mIsRelayouting = false;
}

// Sizes the container around its items, the opposite direction to Relayout. The length comes from
// the items or the fixed size, the breadth from the trigger. A null trigger or container makes it
// do nothing.
void Layout::ResizeLayout(SmartComponent* trigger)
{
    if (trigger == nullptr || mContainer == nullptr)
        return;
    // Tells onSmartComponentResized to ignore items and not to set the container's length again
    // while this pass changes sizes.
    mIsResizingLayout = true;
    const int width = mIsHorizontal ? GetLayoutWidth(trigger) : trigger->getWidth();
    const int height = mIsHorizontal ? trigger->getHeight() : GetLayoutHeight(trigger);
    // The qualified name calls the BDrawable version directly and bypasses any override. It comes
    // before the loop, which reads the container's breadth for the items.
    mContainer->BDrawable::SetParentBounds(width, height);
    int position = 0;
    for (LayoutItem& item : mItems)
    {
        SmartComponent* component = item.component;
        if (mIsHorizontal)
        {
            mContainer->SetChildRelativeBounds(component, position, 0, component->getWidth(), mContainer->getHeight());
            SetItemBounds(component, position, 0, component->getWidth(), mContainer->getHeight());
        }
        else
        {
            mContainer->SetChildRelativeBounds(component, 0, position, mContainer->getWidth(), component->getHeight());
            SetItemBounds(component, 0, position, mContainer->getWidth(), component->getHeight());
        }
        if (IsVisible(item))
        {
            position += GetItemLength(component);
            BrivantLog("gui", kLogInfo, mIsHorizontal ? "update width of layout " : "update height of layout ", position,
                       " by adding component ", component->getName().toStdString());
        }
    }
    // The container is resized after its items are in place, since its own resize may run Relayout
    // on them.
    SetLayoutSize(width, height);
    mIsResizingLayout = false;
}

// Needs to run once the components exist with their real sizes: it links the tabbed group,
// measures the items and arranges them for the first time.
void Layout::onAllComponentsLoaded()
{
    mIsInitialising = true;
    if (mTabbedGroup != nullptr)
    {
        DeclarativeUI::SignalConnector connector(mTabbedGroup, this);
        if (!connector.Connect(kTabbedGroupChangeFinishedSignal, "resize-end"))
        {
            // Reset by hand because the throw skips the reset at the end.
            mIsInitialising = false;
            BRIVANT_THROW("Cannot connect signal ChangeFinishedForComponent from TabbedGroup to slot resize-end from Layout");
        }
    }
    for (LayoutItem& item : mItems)
        item.length = static_cast<float>(GetItemLength(item.component));
    if (mContainer != nullptr)
    {
        // Giving the container the items' total first means that a Relayout caused by this resize
        // finds next to no excess and leaves the proportions alone.
        SetContainerLength(ToPixels(GetTotalLength()));
        ResizeLayout(mContainer);
    }
    mIsInitialising = false;
}

// Handles three cases: the container changed, an item changed while the length is free, or an item
// changed while the length is fixed. With listen-comps off, nothing is followed.
void Layout::onSmartComponentResized(SmartComponent* component)
{
    if (!mListenComps)
        return;
    if (component == mContainer)
    {
        Relayout(true);
        // With a fixed length, the container's new size becomes the fixed length from now on;
        // otherwise later passes would return to the old one.
        if (IsLengthFixed())
        {
            (mIsHorizontal ? mFixedWidth : mFixedHeight) = GetItemLength(mContainer);
            return;
        }
        // The container is set to the items' total, which can differ from the requested length.
        // The flag lets the nested callback run Relayout but keeps it from coming back here, which
        // ends the recursion.
        if (!mIsResizingLayout)
        {
            mIsResizingLayout = true;
            SetContainerLength(ToPixels(GetTotalLength()));
            mIsResizingLayout = false;
        }
        return;
    }
    // The change was caused by a running pass, which already accounts for it.
    if (mIsRelayouting || mIsResizingLayout)
        return;
    LayoutItem* resized = nullptr;
    try
    {
        resized = &GetItem(component);
    }
    catch (const std::out_of_range&)
    {
        return;
    }
    const auto newLength = static_cast<float>(GetItemLength(component));
    if (!IsLengthFixed())
    {
        resized->length = newLength;
        ResizeLayout(component);
        return;
    }
    float sum = 0.0f;
    for (const LayoutItem& item : mItems)
        sum += item.length;
    const float old = resized->length;
    // The new length stops at sum - 1, so the other items keep about one pixel between them and
    // with it their proportions. With a sum of 400, a request for 500 is cut to 399.
    const float delta = std::max(0.0f, std::min(sum - 1.0f, newLength)) - old;
    const float rest = sum - old;
    // The others give up space in proportion to their lengths. From 100, 100, 200 with the first
    // growing to 160, delta is 60 and rest 300, which gives 160, 80, 160 and the same sum. A rest
    // of 0 would divide by zero.
    for (LayoutItem& item : mItems)
    {
        if (&item == resized)
            item.length += delta;
        else if (rest > 0.0f)
            item.length -= delta * item.length / rest;
    }
    // Breadths are left alone here because the resized item may have a new one, which ResizeLayout
    // then passes on to the container and the other items.
    Relayout(false);
    ResizeLayout(component);
}

// With a tabbed group, visibility changes are not followed one by one; the arrangement waits for
// the group's finished signal, which reaches the resize-end slot. The request is answered with
// true in either case.
bool Layout::onSmartComponentVisibilityRequest(SmartComponent* component, bool /*visible*/)
{
    if (mTabbedGroup == nullptr && mListenComps)
        onSmartComponentResized(component);
    return true;
}

void Layout::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mContainer)
    {
        // The items may outlive their container; nothing is arranged without one.
        mContainer = nullptr;
        return;
    }
    // Losing one item dissolves the whole layout: the remaining components are released and the
    // lists emptied, so the destructor touches no dead pointer. The deleted component itself is
    // not called, as it is already going away.
    for (LayoutItem& item : mItems)
        if (item.component != component)
            item.component->RemoveListener(this);
    if (mContainer != nullptr)
        mContainer->RemoveListener(this);
    mItems.clear();
    mContainer = nullptr;
}
} // namespace Brivant::JuceBrivantLib

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
// Picks the Layout objects out of the general listener list, in list order. Other listener types,
// and null entries, fail the cast and are left out. The pointers are borrowed, so they last only
// as long as the layouts do.
std::vector<Layout*> UIBuilder::GetLayouts() const
{
    std::vector<Layout*> layouts;
    for (ISmartComponentListener* listener : mLayouts)
        if (auto* layout = dynamic_cast<Layout*>(listener))
            layouts.push_back(layout);
    return layouts;
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
