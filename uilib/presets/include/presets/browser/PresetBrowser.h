#pragma once

#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "presetfiles/PresetData.h"
#include "presets/browser/PresetBrowserResultList.h"
#include "catalogue/SqlCondition.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class Button;
class IPresetManager;
class PresetBrowserController;
class SmartSearchBar;
class ZoomableComponent;

/**
    The preset browser panel: finds its filter grids, search bar, result list, header and footer,
    registers the grids with the catalogue's controller and turns every search, filter, sort,
    selection, favourite and playlist change into controller calls and one refresh of the list.
    "NewPresetSelected" carries the selected preset's file path, "NewPresetToDisplay" tells that
    the selection to show changed. Only the first panel that loads on a controller registers with it.
*/
class PresetBrowser : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ISmartComponentListener,
                      public PresetBrowserResultList::IListener,
                      public PresetBrowserResultListHeader::IListener
{
public:
    static constexpr const char* kColumn2Preference = "Pref_presetbrowserresultlist_column2_type";
    /** The second column of a playlist item whose preset is not found. */
    static constexpr const char* kMissingPresetInfo = "Missing";

    PresetBrowser(const std::string& name, IPresetManager& manager, PresetBrowserController& controller);
    ~PresetBrowser() override;

    /** The builder's factory of "presetbrowser"; "highlight-color" and "darker-color-coef" are optional. */
    static PresetBrowser* Create(const xml_tools::XmlNode* node, const std::string& name, IPresetManager& manager,
                                 const DeclarativeUI::BuildContext& context);

    void UpdateAfterChildrenLoading() override;
    bool GetShouldSaveBounds() override { return false; }
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // PresetBrowserResultList::IListener
    void OnRowMoved(int target, int source) override;
    void OnSelectionChanged(const std::vector<int>& rows) override;
    void OnFavoriteChanged(int row, const PresetBrowserResultList::Row& entry) override;
    // PresetBrowserResultListHeader::IListener
    void OnColumn2TypeChanged(int type) override;
    void OnSortChanged(int column, bool ascending) override;

    /** The one refresh of list, header and footer; requery runs the controller's query first. */
    void UpdateResults(bool requery);
    /** Selects a result row and tells the interface. */
    void SelectRow(int row);
    /** Shows one row (none for -1) as the list's selection and counts it; no signal. */
    void ShowSelectedRow(int row);
    void ClearSelection();
    void SelectPresetByPath(const PresetDataId& id, const std::string& path);
    void SelectPreset(const PresetDataId& id);
    bool SelectNextPreset();
    bool SelectPreviousPreset();
    /** Empties the search, every filter and the playlist choice, then queries again. */
    void ClearAllFilters(bool updateResults);
    /** Records one preset file in the catalogue and refreshes. */
    void AddPreset(const PresetData& data, const std::string& path);
    void SetHighlightColour(juce::Colour colour);
    void SetDarkerColourCoef(float coefficient);
    juce::Colour GetHighlightColour() const { return mHighlightColour; }
    float GetDarkerColourCoef() const { return mDarkerColourCoef; }
    void SetHighlightedRow(int row);
    /** Auto-scrolls the filter viewport to y, given in relativeTo's coordinates when relativeTo is given. */
    void AutoScrollFilters(int y, int activeBorder, int maxSpeed, juce::Component* relativeTo);
    void ClearSearchText();
    /** The controller's result joins and conditions for the search, with the panel's ordering. */
    SqlCondition GetResultQuery(const std::string& search);
    /** Listens to the descendant of that name when there is one. */
    void ListenToChild(const std::string& name);

    PresetBrowserResultList* GetResultList() const { return mResultList; }
    PresetBrowserResultListHeader* GetHeader() const { return mHeader; }
    PresetBrowserResultListFooter* GetFooter() const { return mFooter; }
    SmartSearchBar* GetSearchBar() const { return mSearchBar; }
    PresetBrowserController& GetController() { return mController; }
    IPresetManager& GetPresetManager() { return mPresetManager; }
    const std::vector<std::string>& GetInstrumentKeys() const;
    bool HasSingleInstrument() const;
    bool IsSoundDesignMode() const;
    void SetSoundDesignMode(bool on);
    std::vector<std::string> getUserPackNames();
    std::vector<std::string> getTypeNames();
    std::string getInstrumentName(int key);
    std::string GetSelectedPresetFilePath() const;
    std::string GetSelectedPresetName() const;
    std::string GetSearchText() const;
    void ClearPlaylistSelection();

    int GetPrimarySortColumn() const { return mPrimarySortColumn; }
    bool IsPrimaryDescending() const { return mPrimaryDescending; }
    int GetSecondarySortColumn() const { return mSecondarySortColumn; }
    bool IsSecondaryDescending() const { return mSecondaryDescending; }

    /** One list row per result row of the controller, its second column of the current column type. */
    std::vector<PresetBrowserResultList::Row> BuildListRows();

    static juce::Colour sHighlightColour;
    static float sDarkerColourCoef;

    boost::signals2::signal<void(const std::string&, int)> mNewPresetSelected;
    boost::signals2::signal<void(const std::string&, int)> mNewPresetToDisplay;

private:
    void LoadMandatoryComponents();
    std::vector<std::int32_t> GetSelectedKeys() const;
    std::vector<int> FindRowsOfKeys(const std::vector<std::int32_t>& keys) const;
    int ResultCount() const;
    void FilterWithPanelSort(const std::string& search);
    /** Shows the row the controller stepped to; false for none. */
    bool ShowSteppedRow(int index);

    IPresetManager& mPresetManager;
    PresetBrowserController& mController;
    PresetBrowserResultList* mResultList = nullptr;
    PresetBrowserResultListHeader* mHeader = nullptr;
    PresetBrowserResultListFooter* mFooter = nullptr;
    bool mUpdating = false;
    Button* mClearFilterButton = nullptr;
    SmartSearchBar* mSearchBar = nullptr;
    ZoomableComponent* mFilterViewport = nullptr;
    bool mPrimaryDescending = false;
    int mPrimarySortColumn = 1;
    bool mSecondaryDescending = false;
    int mSecondarySortColumn = 2;
    juce::Colour mHighlightColour{0xff808080u};
    float mDarkerColourCoef = 0.5f;
};
} // namespace Brivant::JuceBrivantLib
