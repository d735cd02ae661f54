#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "DeclarativeUI/SmartComponent.h"
#include "PresetBrowser/SqlCondition.h"

namespace Brivant::JuceBrivantLib
{
class PresetBrowserController;

/**
    A filter grid of catalogue names: its selection restricts the preset query, its facet query tells
    which names still occur among the presets of another query. This form keeps the names, the
    selection and the matching marks as data; the items themselves are drawn elsewhere.
*/
class SmartFilledComponent : public DeclarativeUI::SmartComponent
{
public:
    /** The grid's settings from its description. */
    struct SFilledComponentData
    {
        std::string table;
        std::string column;
        std::string filterColumn;
        std::string filterValue;
        std::string displayName;
        int elemByRow = 0;
        int itemHeight = 20;
        int padding = 0;
        float scale = 1.0f;
    };

    SmartFilledComponent(const std::string& name, const SFilledComponentData& data,
                         PresetBrowserController* controller);
    ~SmartFilledComponent() override;

    /** The condition of the selected names: key comparisons joined by separator, empty for none. */
    virtual SqlCondition GetSelectionCondition(const std::string& separator);
    /** The distinct names of the grid's table among the presets that conditions selects. */
    virtual SqlCondition GetFacetQuery(const SqlCondition& conditions, const std::string& alias);
    /** Reads every name of the grid's table; shows them when show is set. */
    void LoadItems(bool show);
    /** Shows exactly these names. */
    virtual void ShowItems(const std::vector<std::string>& names, bool keepSelection, bool animate);
    /** Replaces the names marked matching. */
    void SetMatchingNames(const std::vector<std::string>& names);
    /** Empties the selection. */
    virtual void ClearSelection();
    /** Replaces the selection. */
    void SetSelectedNames(const std::set<std::string>& names) { mSelectedNames = names; }
    /** The selected names. */
    const std::set<std::string>& GetSelectedNames() const { return mSelectedNames; }
    /** The names shown. */
    const std::vector<std::string>& GetItemNames() const { return mItemNames; }
    /** True when the name is shown and marked matching. */
    bool IsMatching(const std::string& name) const { return mMatchingNames.count(name) != 0; }
    /** Shows the item of name under text. */
    void ReplaceItemName(const std::string& name, const std::string& text);
    /** The text an item is shown with. */
    std::string GetDisplayName(const std::string& name) const;
    /** The rows that the items take with elemByRow items a row. */
    int GetNumRowsFixed(int elemByRow) const;
    /** The rows that the items take when they flow; one item a row in this form. */
    int GetNumRowsFlow() const;
    /** The item holding the keyboard cursor, -1 when none. */
    int GetCurrentIndex() const { return mCurrentIndex; }
    /** Moves the keyboard cursor (-1: none). */
    void SetCurrentIndex(int index) { mCurrentIndex = index; }
    /** The first item from start (forward or backward) whose name is matching; -1 when none. */
    int FindMatchingItem(int start, bool forward) const;
    /** Adds the cursor item's name to the selection, or removes it when it is there. */
    void ToggleCurrentItem();
    /** The settings. */
    const SFilledComponentData& GetData() const { return mData; }
    /** Set while the controller resizes the grid, so that the grid's own layout leaves the size alone. */
    bool mLayoutGuard = false;

protected:
    SFilledComponentData mData;
    PresetBrowserController* mController;
    std::vector<std::string> mItemNames;
    std::set<std::string> mSelectedNames;
    std::set<std::string> mMatchingNames;
    std::map<std::string, std::string> mDisplayNames;
    int mCurrentIndex = -1;
};

/** The characteristics grid: a preset matches when it has every selected characteristic. */
class FilterCharacteristicsHolder : public SmartFilledComponent
{
public:
    using SmartFilledComponent::SmartFilledComponent;

    SqlCondition GetSelectionCondition(const std::string& separator) override;
    SqlCondition GetFacetQuery(const SqlCondition& conditions, const std::string& alias) override;
    /** The number of selected names. */
    int GetNumSelected() const { return static_cast<int>(mSelectedNames.size()); }
};
} // namespace Brivant::JuceBrivantLib
