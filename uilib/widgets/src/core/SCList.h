#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    A vertical list of described components ("<name>_Item_<n>" children, or items added in code)
    with keyboard navigation, single, range and toggle selection, highlighting of selected items,
    per-item clean buttons ("<item>_Clean") and optional stacking that fits the list to its items.
*/
class SCList : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    // Description vocabulary.
    static constexpr const char* kTag = "sclist";
    static constexpr const char* kFitOnChildResizeAttribute = "fit-on-child-resize";
    static constexpr const char* kAllowEmptySelectionAttribute = "allow-empty-selection";
    static constexpr const char* kMultiSelectOrderAttribute = "multi-select-order";
    static constexpr const char* kActiveColourAttribute = "active-color";

    // Signals, both void(const std::string& list name, int index).
    static constexpr const char* kLastActiveSignal = "SCList_LastActive";
    static constexpr const char* kCleanItemSignal = "SCList_CleanItem";

    explicit SCList(const std::string& name);
    ~SCList() override;

    /** The UI builder's factory for "sclist". */
    static SCList* Create(const xml_tools::XmlNode* node, const std::string& name, const DeclarativeUI::BuildContext& context);

    // Selection.
    /** Highlights index, makes it (clamped to the items) current, appends it to the selection order. */
    void SelectItem(int index, bool emit);
    void HighlightItem(int index);
    void UnhighlightItem(int index);
    /** Restores every selected item's colour, empties the selection order; no current index. */
    void ClearSelection();
    /** Adds index to the selection or removes it, as the multi-select order says. */
    void ToggleItem(int index);
    const std::vector<int>& GetSelectedIndices() const { return mSelectionOrder; }
    int GetActiveIndex() const { return mCurrentIndex; }
    DeclarativeUI::SmartComponent* GetActiveItem() const;

    // Items.
    /** The component of item index; an index outside the items throws std::out_of_range. */
    DeclarativeUI::SmartComponent* GetItem(int index) const;
    /** Appends a component the list owns, below the last item. */
    void AddItem(DeclarativeUI::SmartComponent* component, bool shown);
    /** Appends components the list takes over, shown, each below the previous one; empties the vector. */
    void AddItems(std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>>& components);
    /** Removes up to n items from the end; resize fits the list's height to the new last item. */
    void RemoveLastItems(bool resize, size_t n);
    /** Shows or hides every item of that component; restacks when fitting. */
    void SetItemShown(DeclarativeUI::SmartComponent* component, bool shown);
    bool IsEmpty() const { return mItems.empty(); }
    size_t GetNbItems() const { return mItems.size(); }
    size_t GetNbVisibleItems() const;
    /** The item's direct child "<item name>_Clean", or null. */
    static DeclarativeUI::SmartComponent* GetCleanComponent(DeclarativeUI::SmartComponent* item);

    // Layout.
    /** Stacks the shown items from first on without gaps and fits the list's height to them. */
    void ReorganizeToFit(int first);
    void UpdateChildrenBounds() override;
    void UpdateAfterChildrenLoading() override;

    // Settings.
    void SetFitOnChildResize(bool fit) { mFitOnChildResize = fit; }
    bool GetFitOnChildResize() const { return mFitOnChildResize; }
    void SetAllowEmptySelection(bool allow) { mAllowEmptySelection = allow; }
    bool GetAllowEmptySelection() const { return mAllowEmptySelection; }
    void SetMultiSelectOrder(int order) { mMultiSelectOrder = order; }
    int GetMultiSelectOrder() const { return mMultiSelectOrder; }
    void SetActiveColour(juce::Colour colour);
    juce::Colour GetActiveColour() const { return mActiveColour; }

    bool keyStateChanged(bool isKeyDown) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityRequest(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    /** Moves the selection by key as the up, down, page up and page down keys do. */
    enum class NavigationKey
    {
        kUp,
        kDown,
        kPageUp,
        kPageDown
    };
    void Navigate(NavigationKey key);

protected:
    struct Item
    {
        bool shown = true;
        DeclarativeUI::SmartComponent* component = nullptr;
        bool owned = false;
    };

    bool IsItemIndex(int index) const { return index >= 0 && index < static_cast<int>(mItems.size()); }
    void SetItemColour(int index, juce::Colour colour);
    /** Detaches and (when owned) deletes the item at index; the record stays. */
    void ReleaseItem(Item& item);
    int BottomOfLastItem() const;

    std::vector<Item> mItems;
    int mCurrentIndex = -1;
    std::vector<int> mSelectionOrder;
    bool mFitOnChildResize = false;
    bool mReorganising = false;
    uint64_t mVisibleCount = 0;
    juce::Colour mActiveColour{0x00000000u};
    juce::Colour mSavedColour{0x00000000u};
    bool mHighlighting = false;
    bool mAllowEmptySelection = true;
    int mMultiSelectOrder = 1;

    boost::signals2::signal<void(const std::string&, int)> mLastActive;
    boost::signals2::signal<void(const std::string&, int)> mCleanItem;

private:
    void EmitLastActive() { mLastActive(getName().toStdString(), mCurrentIndex); }

    JUCE_DECLARE_NON_COPYABLE(SCList)
};
} // namespace Brivant::JuceBrivantLib
