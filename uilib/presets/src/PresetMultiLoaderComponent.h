#pragma once

#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "presets/IPresetManager.h"
#include "presetfiles/PresetData.h"
#include "PresetPopupMenu.h"
#include "browser/PresetSavePopup.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}
class Button;
class PresetLoaderComponent;

/**
    Edits the presets of the children of a multi preset: one row per child, each a preset loader
    with optional previous, next, save and single buttons and a group badge. Rows showing the same
    preset form a group; a preset picked for one row goes to every row of its group, and one group
    at a time is the current group. The rows are descendants found by name once the tree is built.
*/
class PresetMultiLoaderComponent : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public IPresetManager::IListener,
                                   public SavePopupListener
{
public:
    /** One row of the component. */
    struct SChild
    {
        int index = 0;
        Button* next = nullptr;
        Button* previous = nullptr;
        Button* save = nullptr;
        Button* single = nullptr;
        PresetLoaderComponent* loader = nullptr;
        PresetDataId preset;
        DeclarativeUI::SmartComponent* groupBadge = nullptr;
        int group = -1;
    };

    static constexpr const char* kNbChildAttribute = "nb-child";
    static constexpr const char* kSavePopupName = "PresetSavePopup";

    /** The builder's function of "presetmultiloader": "nb-child" (an expression) is required. */
    static PresetMultiLoaderComponent* Create(const xml_tools::XmlNode* node, const std::string& name,
                                              IPresetManager& presetManager, const DeclarativeUI::BuildContext& context);

    PresetMultiLoaderComponent(const std::string& name, IPresetManager& presetManager, int numberOfChildren,
                               unsigned int slot);
    ~PresetMultiLoaderComponent() override;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    void OnPresetManagerChanged() override;
    void OnCurrentPresetChanged() override;
    void OnPresetChanged(const PresetDataId& preset, bool flag) override;
    void OnSavePreset(const PresetDataId& preset) override;

    /** Slot "presetchanged": the row loader named loaderName picked a preset. */
    void PresetChanged(const std::string& loaderName);
    /** Slots "EditPreviousGroup" (-1) and "EditNextGroup" (+1). */
    void EditGroup(int direction);
    /** Rebuilds the rows from the manager's current preset. */
    void Refresh();

    const std::vector<SChild>& GetChildren() const { return mChildren; }
    int GetCurrentGroup() const { return mCurrentGroup; }
    int GetSavingRow() const { return mSavingRow; }
    /** Replaces the modal loop of the group menu. */
    void SetGroupMenuRunner(PresetPopupMenu::MenuRunner runner) { mGroupMenuRunner = std::move(runner); }

private:
    PresetDataId GetSlotPreset() const;
    IPresetManager::ChildrenList GetSlotList() const;
    void NumberGroups();
    void SendSingleState();
    void WriteBack();
    /** Entry j: the row position of the first row of group j, or -1. */
    std::vector<int> BuildGroupTable() const;
    void ShowGroupMenu(SChild& row);
    void StepPreset(SChild& row, bool forward);
    void ApplyToGroup(SChild& row);
    void RestorePresets(const std::vector<PresetDataId>& presets);
    void StopListening(SChild& row);
    SChild* FindRow(const DeclarativeUI::SmartComponent* component);

    IPresetManager& mPresetManager;
    PresetSavePopup* mSavePopup = nullptr;
    int mSavingRow = -1;
    unsigned int mSlot = 0;
    std::vector<SChild> mChildren;
    int mNumberOfChildren = 0;
    int mCurrentGroup = -1;
    PresetPopupMenu::MenuRunner mGroupMenuRunner;

    boost::signals2::signal<void(int, int)> mChildrenStateChanged;
    boost::signals2::signal<void(const std::string&)> mCurrentGroupPresetName;
    boost::signals2::signal<void(const std::string&)> mCurrentGroupId;
};
} // namespace Brivant::JuceBrivantLib
