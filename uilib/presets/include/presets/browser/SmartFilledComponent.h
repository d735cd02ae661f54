#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "presets/browser/EditableButton.h"
#include "catalogue/SqlCondition.h"
#include "description/xml/xml_tools.h"
#include "skin/colours/BColour.h"
#include "widgets/core/Button.h"

namespace Brivant::JuceBrivantLib
{
class PresetBrowserController;

namespace DeclarativeUI
{
struct BuildContext;
class UIBuilder;
} // namespace DeclarativeUI

/**
    A filter grid: the names of one catalogue column shown as toggle items, with a selection of
    names and the names that still have presets under the other filters (the matching names).
    Items that do not match are shown dimmed, hidden or normally; selection changes are reported as
    a colour text on "UpdateListenersColor". The items are laid out a fixed number to a row, or
    flowing at their text width, and scale with the grid's width. The grid's selection restricts
    the preset query and its facet query lists the names that occur among the presets of a query.
*/
class SmartFilledComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    /** How items whose name is not matching look. */
    enum NotMatchingMode
    {
        kShowNotMatching = 0,
        kObscureNotMatching = 1,
        kHideNotMatching = 2
    };

    /** The text of the item through which a name is typed in. */
    static constexpr const char* kAddItemText = " + ";

    /** The grid's settings from its description. */
    struct SFilledComponentData
    {
        std::string table{};
        std::string column{};
        std::string filterColumn{};
        std::string filterValue{};
        std::string displayName{};
        int elemByRow = 0;
        int itemHeight = 20;
        int padding = 1;
        /** The grid's current width divided by its width when the interface was built. */
        float scale = 1.0f;
        juce::Colour itemActiveColour{kNoColour};
        juce::Colour textActiveColour{kNoColour};
        juce::Colour textHoverColour{kNoColour};
        juce::Colour itemHoverColour{kNoColour};
        juce::Colour itemBackgroundColour{kNoColour};
        int notMatching = kObscureNotMatching;
        Button::SIconAttribute icon{};
    };

    SmartFilledComponent(const std::string& name, const SFilledComponentData& data,
                         PresetBrowserController* controller);
    ~SmartFilledComponent() override;

    /** Reads the settings of a grid element; each attribute falls back to the element's style. */
    static SFilledComponentData ReadFilledComponentData(const xml_tools::XmlNode* node,
                                                        const DeclarativeUI::BuildContext& context);
    /** The builder's factory of "smartfilledcomponent"; throws without a catalogue controller. */
    static SmartFilledComponent* Create(const xml_tools::XmlNode* node, const std::string& name,
                                        DeclarativeUI::UIBuilder& builder);

    // ISmartComponentListener: clicks and double clicks on items.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    /** A double click on an item is passed on as a double click on the grid. */
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    /** The condition of the selected names: key comparisons joined by separator, empty for none. */
    virtual SqlCondition GetSelectionCondition(const std::string& separator);
    /** The distinct names of the grid's table among the presets that conditions selects. */
    virtual SqlCondition GetFacetQuery(const SqlCondition& conditions, const std::string& alias);
    /** Shows exactly these names (all of them matching when allMatching), then lays the grid out. */
    virtual void ShowItems(const std::vector<std::string>& names, bool allMatching, bool shown);
    /** The selected names in order, without the add item. */
    virtual std::vector<std::string> GetSelectedNames();
    /** Empties the selection. */
    virtual void ClearSelection();

    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateChildrenBounds() override;

    /** Reads every name of the grid's table; shows them when show is set. */
    void LoadItems(bool show);
    /** The items in use show these names. */
    void SetItems(const std::vector<std::string>& names, bool allMatching);
    /** Makes count items in use, creating the missing ones and hiding the surplus. */
    void CreateItems(std::size_t count);
    /** The item's text; the add item's text puts it in edit mode. Throws std::out_of_range past the items. */
    void SetItemName(int index, const std::string& name);
    /** The item of that name shows text instead; selection and matching still use the name. */
    void ReplaceItemName(const std::string& name, const std::string& text);
    /** Replaces the names marked matching. */
    void SetMatchingNames(const std::vector<std::string>& names);
    /** Replaces the selection and reports it. */
    void SetSelection(const std::vector<std::string>& names);
    /** Adds names to the selection; reports it when the selection was empty. */
    void AddToSelection(const std::vector<std::string>& names);
    /** Adds one name; reports it when the selection was empty. */
    void SelectName(const std::string& name);
    /** Removes one name; reports it when the selection became empty. */
    void DeselectName(const std::string& name);
    /** Replaces the selection without updating the items or reporting. */
    void SetSelectedNames(const std::set<std::string>& names) { mSelectedNames = names; }
    int GetNumSelected() const { return static_cast<int>(mSelectedNames.size()); }
    bool IsSelected(const std::string& name) const { return mSelectedNames.count(name) != 0; }
    bool IsMatching(const std::string& name) const { return mMatchingNames.count(name) != 0; }
    /** Emits the title colour: the item active colour while anything is selected, else the text colour. */
    void NotifySelectionChanged();

    /** The keys of the items in use, in order. */
    std::vector<std::string> GetItemNames() const;
    /** The text the item of that key shows. */
    std::string GetDisplayName(const std::string& name) const;
    std::size_t GetVisibleCount() const { return mVisibleCount; }
    /** Every item ever created, in use or not. */
    const std::vector<std::unique_ptr<EditableButton>>& GetItems() const { return mItems; }
    /** The item's key: its text, or the alias name for the item showing the alias text. */
    std::string GetItemKey(std::size_t index) const;

    /** Moves the keyboard cursor (-1: none) and redraws the items concerned. */
    void SetCurrentIndex(int index);
    int GetCurrentIndex() const { return mCurrentIndex; }
    /** Switches the cursor item's name in the selection when the item is enabled. */
    void ToggleCurrentItem();
    /** The first item from start (forward or backward) whose key is matching; -1 when none. */
    int FindMatchingItem(int start, bool forward) const;
    /** The item's top inside the grid; 0 outside the items in use. */
    int GetItemTop(int index) const;
    int GetScaledItemHeight() const;
    void SetTable(const std::string& table) { mData.table = table; }
    const std::string& GetTable() const { return mData.table; }
    void EmitMouseDownVoid() { mMouseDownVoid(); }

    /** Lays the items out elemByRow to a row; returns the rows. */
    int GetNumRowsFixed(int elemByRow);
    /** Lays the items out flowing at their text width; returns the rows. */
    int GetNumRowsFlow();
    /** Resizes the grid to its rows. */
    void UpdateHeight();

    /** The settings. */
    const SFilledComponentData& GetData() const { return mData; }
    float GetScale() const { return mData.scale; }
    int GetNotMatchingMode() const { return mData.notMatching; }
    bool GetShownFlag() const { return mShownFlag; }
    bool GetSingleSelectionOnClick() const { return mSingleSelectionOnClick; }
    void SetSingleSelectionOnClick(bool single) { mSingleSelectionOnClick = single; }

    /** Set while the grid is resized from outside or by itself: its own re-layout then does nothing. */
    bool mLayoutGuard = false;

    /** Carries the title colour as 8 upper-case hexadecimal digits AARRGGBB. */
    boost::signals2::signal<void(const std::string&)> mUpdateListenersColor;

protected:
    /** Applies selection, matching and the cursor to one item. Throws std::out_of_range past the items. */
    void UpdateItemState(std::size_t index);
    void UpdateAllItemStates();
    void ToggleName(const std::string& key, const EditableButton& item);
    void EmitColour(juce::Colour colour);

    PresetBrowserController* mController;
    int mNewItemWidth = 100;
    bool mSingleSelectionOnClick = true;
    SFilledComponentData mData;
    std::vector<std::unique_ptr<EditableButton>> mItems;
    std::size_t mVisibleCount = 0;
    std::string mItemNameCharacters;
    int mItemNameLength = 0;
    float mReferenceWidth = 1.0f;
    bool mInitialised = false;
    int mCurrentIndex = -1;
    bool mUpdatingItem = false;
    bool mShownFlag = false;
    std::set<std::string> mSelectedNames;
    std::set<std::string> mMatchingNames;
    std::string mAliasName;
    std::string mAliasText;
};

/** The characteristics grid: a preset matches when it has every selected characteristic. */
class FilterCharacteristicsHolder : public SmartFilledComponent
{
public:
    using SmartFilledComponent::SmartFilledComponent;

    /** The builder's factory of "filtercharacteristicsholder". */
    static FilterCharacteristicsHolder* Create(const xml_tools::XmlNode* node, const std::string& name,
                                               DeclarativeUI::UIBuilder& builder);

    SqlCondition GetSelectionCondition(const std::string& separator) override;
    SqlCondition GetFacetQuery(const SqlCondition& conditions, const std::string& alias) override;
};

/** A grid ending with an add item through which the user types a new name; every click adds or removes one name. */
class EditableSmartFilledComponent : public SmartFilledComponent
{
public:
    EditableSmartFilledComponent(const std::string& name, const SFilledComponentData& data,
                                 PresetBrowserController* controller);

    /** The builder's factory of "editablesmartfilledcomponent"; "edit-width" gives the add item's edit width. */
    static EditableSmartFilledComponent* Create(const xml_tools::XmlNode* node, const std::string& name,
                                                DeclarativeUI::UIBuilder& builder);

    /** Adds a name, selected and matching, before a new add item. */
    virtual void AddItem(const std::string& name);
    /** The add item widens while on and adds its typed name when switched off. */
    void onSmartComponentToggleStateChanged(DeclarativeUI::SmartComponent* component) override;

    /** The length and characters the items' editors accept, now and for items created later. */
    void SetInputRestrictions(int maxLength, const std::string& allowed);
    /** The width the add item takes while it is on. */
    void SetEditWidth(int width) { mNewItemWidth = width; }
};
} // namespace Brivant::JuceBrivantLib
