#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "presets/IPresetManager.h"
#include "presetfiles/PresetData.h"

namespace Brivant::JuceBrivantLib
{
/**
    The menu through which a preset of the catalogue is picked: packs, then types, then presets, as
    nested submenus. It keeps the selected preset and the presets behind the entries of the last
    menu built (entry id n stands for item n - 1), so that a result maps back to a preset and next
    and previous walk the same order. Message thread only.
*/
class PresetPopupMenu : public IPresetManager::IListener
{
public:
    /** Runs a built menu modally and returns the chosen id (0 or less: dismissed). */
    using MenuRunner = std::function<int(juce::PopupMenu& menu, const juce::PopupMenu::Options& options)>;

    /** The default runner: JUCE's modal menu loop. */
    static int RunModal(juce::PopupMenu& menu, const juce::PopupMenu::Options& options);

    /** The instrument filter meaning every instrument. */
    static constexpr int kEveryInstrument = 20;

    /** mode: 0 Single presets only, 1 Multi presets only, 2 both. */
    PresetPopupMenu(IPresetManager& manager, int mode);
    ~PresetPopupMenu() override;
    PresetPopupMenu(const PresetPopupMenu&) = delete;
    PresetPopupMenu& operator=(const PresetPopupMenu&) = delete;

    void OnPresetManagerChanged() override;
    void OnCurrentPresetChanged() override {}

    /**
        Builds the menu of kind (0 packs, 1 types over all packs, else empty) and, when show is set,
        shows it and selects the chosen preset. Returns -1 when not shown, the chosen id (>= 1) when
        a preset was chosen, 0 or less otherwise. Throws std::runtime_error without a catalogue.
    */
    int Show(int kind, bool show);
    /** Clears the items, recomputes the instrument filter and builds the menu of kind. */
    juce::PopupMenu BuildMenu(int kind);

    /** Selects the item after the selected preset; nothing when it is the last or not listed. */
    std::optional<PresetDataId> SelectNext();
    /** Selects the item before the selected preset; nothing when it is the first or not listed. */
    std::optional<PresetDataId> SelectPrevious();

    void SetTargetComponent(juce::Component* component) { mTargetComponent = component; }
    void SetMinimumWidth(int width) { mMinimumWidth = width; }
    void SetStandardItemHeight(int height) { mStandardItemHeight = height; }
    void SetShowFilterSection(bool show) { mShowFilterSection = show; }
    bool GetShowFilterSection() const { return mShowFilterSection; }
    /** Replaces the modal menu loop (the default shows the JUCE menu). */
    void SetMenuRunner(MenuRunner runner) { mMenuRunner = std::move(runner); }

    const PresetDataId& GetSelectedPreset() const { return mSelectedPreset; }
    void SetSelectedPreset(const PresetDataId& preset) { mSelectedPreset = preset; }
    const std::vector<PresetDataId>& GetItems() const { return mItems; }
    int GetFilterCount() const { return mFilterCount; }
    int GetAllTypesCount() const { return mAllTypesCount; }
    int GetInstrumentFilter() const { return mInstrumentFilter; }
    int GetMode() const { return mMode; }

private:
    juce::PopupMenu BuildPackMenu();
    juce::PopupMenu BuildTypeMenu(const std::string& pack, int packKind);
    juce::PopupMenu BuildPresetEntries(const std::string& pack, int packKind, const std::string& type);
    juce::PopupMenu BuildFilterEntries();
    void AddEntries(juce::PopupMenu& menu, const std::vector<PresetDataId>& presets, bool tickSelected);
    void UpdateInstrumentFilter();
    std::optional<PresetDataId> SelectNeighbour(int step);

    IPresetManager& mManager;
    const int mMode;
    int mInstrumentFilter = 1;
    bool mShowFilterSection = true;
    PresetDataId mSelectedPreset;
    std::vector<PresetDataId> mItems;
    int mFilterCount = 0;
    int mAllTypesCount = 0;
    int mMinimumWidth = 0;
    int mStandardItemHeight = 0;
    juce::Component* mTargetComponent = nullptr;
    MenuRunner mMenuRunner;
};
} // namespace Brivant::JuceBrivantLib
