#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
class BrivantDialog;
class Button;
class ButtonControlled;
class IMidiAssignmentManager;
class IPresetManager;

/**
    The MIDI part of a toolbar: a container of described children of which it uses the learn
    switch "Toolbar_MidiConfig_AssignOn" and the button "Toolbar_MidiConfig_MidiMenu". The button
    opens the menu "MIDI Controller Configs": save the current configuration under a name, delete
    it, import and export configuration files, and choose among the stored configurations. It binds
    the manager's assignment-changed parameter and sets it to -1 after every change of the current
    configuration. Message thread only.
*/
class BrivantToolbarMidiConfig : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::IViewControlled,
                                 public DeclarativeUI::ISmartComponentListener
{
public:
    // Description vocabulary.
    static constexpr const char* kTag = "toolbar_midiconfig";
    static constexpr const char* kExtensionAttribute = "extension";
    static constexpr const char* kAssignOnName = "Toolbar_MidiConfig_AssignOn";
    static constexpr const char* kMidiMenuName = "Toolbar_MidiConfig_MidiMenu";
    /** Result key of the name editor of the save dialog. */
    static constexpr const char* kConfigNameKey = "midiconfig";

    /** Menu item ids; the stored configurations follow from kFirstConfigItem on, in list order. */
    enum MenuItem
    {
        kSaveItem = 1,
        kDeleteItem = 2,
        kImportItem = 3,
        kExportItem = 4,
        kFirstConfigItem = 5
    };

    BrivantToolbarMidiConfig(const std::string& name, IMidiAssignmentManager* manager, const std::string& extension,
                             DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~BrivantToolbarMidiConfig() override;

    /** The builder's factory for "toolbar_midiconfig"; the preset manager is not used. */
    static BrivantToolbarMidiConfig* Create(const xml_tools::XmlNode* node, const std::string& name,
                                            IPresetManager* presetManager, IMidiAssignmentManager* manager,
                                            DeclarativeUI::BuildContext& context);

    /** Finds the two children and listens to the menu button. */
    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void OnParameterChanged(uint32_t /*paramId*/) override {}

    /** Shows the menu at the menu button and carries out the chosen item. */
    void ShowMidiConfigMenu();
    /** The menu as ShowMidiConfigMenu shows it. */
    juce::PopupMenu BuildMidiConfigMenu() const;
    /** Carries out the menu item id (0: dismissed). */
    void HandleMidiConfigMenuResult(int id);

    /** Save dialog's Ok: asks before overwriting a stored configuration, else saves. */
    bool OnSaveConfigName(BrivantDialog* dialog);
    /** Stores the current assignments under the dialog's name and makes that configuration current. */
    bool SaveConfigAs(BrivantDialog* dialog);
    /** Removes the current configuration. */
    bool DeleteCurrentConfig(BrivantDialog* dialog);

    /** Merges a chosen configuration file into the working set. */
    void ImportConfigFile(const juce::File& file);
    /** Writes the current configuration to a chosen file. */
    void ExportConfigFile(const juce::File& file);
    /** The file choosers' pattern: "*." and the extension, or "*" without one. */
    std::string GetFileFilter() const;

    const std::string& GetExtension() const { return mExtension; }
    ButtonControlled* GetAssignOnButton() const { return mAssignOnButton; }
    Button* GetMidiMenuButton() const { return mMidiMenuButton; }

private:
    /** Announces that every assignment may have changed. */
    void AnnounceAllChanged();

    std::string mExtension;
    IMidiAssignmentManager* mManager;
    ButtonControlled* mAssignOnButton = nullptr;
    Button* mMidiMenuButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE(BrivantToolbarMidiConfig)
};
} // namespace Brivant::JuceBrivantLib
