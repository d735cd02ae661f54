#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "presets/IPresetManager.h"
#include "PresetPopupMenu.h"
#include "browser/PresetSavePopup.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
class UIBuilder;
} // namespace DeclarativeUI
class Button;
class PresetBrowser;

/**
    The bar above a preset browser: the current preset's name, previous and next, and the save
    commands. It serves one slot (0: the whole preset; n: child n of the host's multi). A preset
    chosen with previous or next is shown at once and loaded by the timer 150 ms later, so quick
    repeated clicks load only the last choice. Message thread only.
*/
class BrowserToolbarPreset : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public IPresetManager::IListener,
                             public SavePopupListener,
                             public juce::Timer
{
public:
    /** The builder's function of "browser_toolbar_preset". */
    static BrowserToolbarPreset* Create(const xml_tools::XmlNode* node, const std::string& name,
                                        IPresetManager& presetManager, const DeclarativeUI::BuildContext& context,
                                        DeclarativeUI::UIBuilder* builder);

    BrowserToolbarPreset(const std::string& name, IPresetManager& presetManager, const std::string& extension,
                         unsigned int slotIndex);
    ~BrowserToolbarPreset() override;

    void visibilityChanged() override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void DrawOverChildren(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void OnPresetManagerChanged() override;
    void OnCurrentPresetChanged() override;
    void OnPresetChanged(const PresetDataId& preset, bool useSlot) override;
    void timerCallback() override;
    void OnSavePreset(const PresetDataId& preset) override;

    /** True when the five buttons were found; otherwise logs the missing-button line. */
    bool IsMandatoryButtonsDefined() const;
    void LoadNextPreset(double value);
    void LoadPreviousPreset(double value);
    /** Makes the controller's selection the pending load, shown now and loaded 150 ms later. */
    void RestartPreviousNextReloadTimer();
    /** Prepares the file at path (or the emptied slot) as the next load. */
    void StagePresetFile(int slot, const std::string& path, InstrumentIndex instrumentMode);
    void NotifyPresetLoaded();
    void EmitPresetNames();
    /** Slot "NewPresetToLoad": loads the file on the slot now. */
    void LoadPresetFileNow(const std::string& path, int slot);
    /** Slot "ResetSlot": empties a slot of the current multi now. */
    void ResetSlot(int slot);
    /** The identity the toolbar shows: its slot's child, or the current preset. */
    PresetDataId GetSlotPresetDataId() const;
    /** The identities of the toolbar's slot group, or the current preset's children. */
    std::vector<PresetDataId> GetSlotPresetList() const;
    void SetPresetName(const std::string& name, int slot);

    /** The settings menu as it opens now (ids: 1 save, 2 save as, 3 import, 4 export, 101+ packs,
        201+ resolutions, 5 audio settings, 6 about). */
    juce::PopupMenu BuildSettingsMenu(std::vector<std::string>& packs);
    /** Runs the settings menu's choice; packs are the ones the menu listed. */
    void HandleSettingsResult(int result, const std::vector<std::string>& packs);
    void ShowSettingsMenu();
    /** The result rows with a name, by row number; a choice selects that row and loads it later. */
    void ShowResultsMenu();
    /** The type menu: a pick loads that preset later; an "ALL TYPES" pick clears the filters, a type's pick selects that type. */
    void ShowTypeMenu();
    /** The type button's caption: the playlist, "FILTER", the one selected type or "ALL TYPES". */
    void UpdateTypeButtonText();
    PresetPopupMenu& GetTypeMenu() { return mTypeMenu; }
    /** Makes the current single a multi of the host unless a load is in progress. */
    void ConvertSingleToMultiUsingSlots();
    /** The standard item height of the menus: the toolbar's height times the item-height ratio. */
    int GetMenuItemHeight() const;

    /** Saves now, or opens the save popup for the preset of slot. */
    void SavePresetOfSlot(bool forcePopup, int slot);
    /** The identity a save of slot works on; slot becomes the slot actually saved. */
    static PresetDataId ResolveSavePresetDataId(const PresetData& preset, int& slot);
    /** The current preset with newId in place of the identity that slot addresses. */
    static PresetData BuildPresetDataForSave(const PresetDataId& newId, const PresetData& current, int slot);

    void SetPopupItemHeight(int height) { mPopupItemHeight = height; }
    void SetUIBuilder(DeclarativeUI::UIBuilder* builder) { mUIBuilder = builder; }
    unsigned int GetSlotIndex() const { return mSlotIndex; }
    const std::string& GetExtension() const { return mExtension; }
    const std::string& GetPendingPresetPath() const { return mPendingPresetPath; }
    int GetPendingSlot() const { return mPendingSlot; }
    const std::string& GetLastLoadedPath() const { return mLastLoadedPath; }
    const PresetData& GetStagedPreset() const { return mStagedPreset; }
    bool IsAudioSettingsEnabled() const { return mAudioSettingsEnabled; }
    /** Slot "SetAudioSettingsEnabled": the settings menu offers "Audio Settings" for a value above 0. */
    void SetAudioSettingsEnabled(int value) { mAudioSettingsEnabled = value > 0; }
    bool HasPendingLoad() const { return mPendingSlot != 0 || !mPendingPresetPath.empty(); }

    boost::signals2::signal<void()> mLoadPreset;
    boost::signals2::signal<void()> mLoadPresetMulti;
    boost::signals2::signal<void()> mStartLoadingOnAnotherInstrument;
    boost::signals2::signal<void(const std::string&)> mChangeCurrentPresetName;
    boost::signals2::signal<void(const std::string&)> mChangeCurrentPresetMultiName;
    boost::signals2::signal<void(const std::string&)> mChangeCurrentInstrumentName;
    boost::signals2::signal<void()> mStartLoadPresetMulti;
    boost::signals2::signal<void()> mStopLoadPresetMulti;
    boost::signals2::signal<void()> mStartLoadPreset;
    boost::signals2::signal<void()> mStopLoadPreset;
    boost::signals2::signal<void(const std::string&, int)> mSlotPresetNameChanged;
    boost::signals2::signal<void(const std::string&, int)> mSlotInstrumentNameChanged;
    boost::signals2::signal<void()> mOpenAudioSettings;
    boost::signals2::signal<void()> mOpenAbout;

private:
    bool IsStagedPresetFilled() const { return !mStagedPreset.id.name.empty() && !mStagedPreset.id.bank.empty(); }
    void ResetPendingLoad();
    /** Loads the seven settings menu icons when every one of them resolves. */
    void LoadMenuIcons();
    /** The studio view's layout of the host: no type button, the name button in its place. */
    void ApplyStudioLayout();
    /** A copy of the icon for a menu item, or none. */
    std::unique_ptr<juce::Drawable> Icon(int index) const;
    void ExportPresets(const std::string& initialName, const std::string& title, const std::vector<PresetData>& presets);
    std::string FilePatterns() const { return mExtension.empty() ? "*" : "*." + mExtension; }
    /** The instrument whose presets the menus list: the current one, or any for the host. */
    int InstrumentFilter() const;
    /** One step to the next (or previous) result row, loaded after the reload delay. */
    void LoadStep(double value, bool next);

    IPresetManager& mPresetManager;
    Button* mTypeButton = nullptr;
    Button* mPresetNameButton = nullptr;
    Button* mSettingsButton = nullptr;
    Button* mNextButton = nullptr;
    Button* mPreviousButton = nullptr;
    PresetBrowser* mPresetBrowser = nullptr;
    bool mAudioSettingsEnabled = false;
    PresetSavePopup* mSavePopup = nullptr;
    int mSaveSlot = 0;
    unsigned int mSlotIndex;
    bool mPreloadDone = false;
    std::uint64_t mPreloadAttempts = 0;
    int mPopupItemHeight = 0;
    float mPopupItemHeightRatio = 0.0f;
    std::string mExtension;
    PresetData mStagedPreset;
    std::string mLastLoadedPath;
    int mPendingSlot = 0;
    std::string mPendingPresetPath;
    PresetPopupMenu mTypeMenu;
    /** Save, save as, export, import, about, audio settings, resize; owned by the image manager. */
    std::array<juce::Drawable*, 7> mMenuIcons{};
    DeclarativeUI::UIBuilder* mUIBuilder = nullptr;
};
} // namespace Brivant::JuceBrivantLib
