#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{

namespace DeclarativeUI
{
class SmartComponent;
struct BuildContext;
} // namespace DeclarativeUI

/** The signal through which a tabbed group reports the end of a page change; a layout resizes then. */
constexpr const char* kTabbedGroupChangeFinishedSignal = "ChangeFinishedForComponent";

/**
    Lines up components one after another along one axis inside a container, sizes the container
    to them and keeps the arrangement current when items or the container change.
*/
class Layout : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    struct LayoutItem
    {
        DeclarativeUI::SmartComponent* component = nullptr;
        bool fixed = false;
        bool keepRatio = false;
        int32_t minLength = 0;
        float length = 0.0f;
    };

    struct LayoutAttribute
    {
        DeclarativeUI::SmartComponent* container = nullptr;
        std::vector<LayoutItem> items;
        DeclarativeUI::Signals* tabbedGroup = nullptr; ///< the tabbed group whose page changes end a resize
        bool horizontal = false;
        bool listenComps = true;
        bool fitToScreen = false;
        int32_t fixedHeight = -1;
        int32_t fixedWidth = -1;
    };

    Layout(const std::string& name, const LayoutAttribute& attribute);
    ~Layout() override;

    /** Reads a "layout" element. */
    static Layout* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context);
    /** Reads the attributes and "smartcomponent" children shared by layouts, animated layouts and component animators. */
    static LayoutAttribute GetLayoutAttribute(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityRequest(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void onAllComponentsLoaded() override;

    /** Shares the container's length among the items and places them. */
    virtual void Relayout(bool stretchBreadth);
    /** Packs the items at their current lengths and sizes the container. */
    virtual void ResizeLayout(DeclarativeUI::SmartComponent* trigger);
    virtual void SetItemBounds(DeclarativeUI::SmartComponent* item, int x, int y, int width, int height);
    virtual void SetLayoutSize(int width, int height);
    virtual int GetLayoutHeight(DeclarativeUI::SmartComponent* trigger);
    virtual int GetLayoutWidth(DeclarativeUI::SmartComponent* trigger);

    /** The first item record of component; throws std::out_of_range when there is none. */
    LayoutItem& GetItem(DeclarativeUI::SmartComponent* component);
    float GetTotalLength();
    void PlaceItem(DeclarativeUI::SmartComponent* item, int position, int length, int breadth);
    int GetItemLength(const DeclarativeUI::SmartComponent* component) const;
    void SetItemLength(DeclarativeUI::SmartComponent* component, int length);
    int GetItemBreadth(const DeclarativeUI::SmartComponent* component) const;
    int GetMaxItemHeight() const;
    int GetMaxItemWidth() const;

    DeclarativeUI::SmartComponent* GetContainer() const { return mContainer; }
    const std::vector<LayoutItem>& GetItems() const { return mItems; }

protected:
    static bool IsVisible(const LayoutItem& item);
    bool IsLengthFixed() const { return (mIsHorizontal ? mFixedWidth : mFixedHeight) >= 0; }
    /** The bottom of the union of the displays' user areas minus the container's top on screen. */
    int AvailableScreenLength() const;
    void SetContainerLength(int length);

    bool mIsInitialising = false;
    bool mIsHorizontal;
    int32_t mFixedHeight;
    int32_t mFixedWidth;
    bool mListenComps;
    bool mIsRelayouting = false;
    bool mIsResizingLayout = false;
    bool mFitToScreen;
    DeclarativeUI::SmartComponent* mContainer;
    std::vector<LayoutItem> mItems;
    DeclarativeUI::Signals* mTabbedGroup;
};
} // namespace Brivant::JuceBrivantLib
