#pragma once

#include <boost/signals2.hpp>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class Button;
class Combobox;
class IPresetManager;
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    Organises an instrument's voices into groups through each voice's group combo box and edit
    button. One group is the edited group: its voices' edit buttons are on, the others off. An edit
    button's click edits its voice's group; a group combo box's click opens an "Assign To" menu
    that moves the voice into an existing or a new group.
*/
class GroupVoiceManager : public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "groupvoicemanager";
    static constexpr const char* kNbVoicesAttribute = "nb-voices";
    static constexpr const char* kGroupPrefixAttribute = "group-prefix";
    static constexpr const char* kChildrenNode = "children";
    static constexpr const char* kGroupComponentAttribute = "group_component";
    static constexpr const char* kEditComponentAttribute = "edit_component";
    static constexpr const char* kCurrentEditedGroupChangedSignal = "CurrentEditedGroupChanged";
    static constexpr const char* kEditGroup1Slot = "EditGroup1";
    static constexpr const char* kMenuHeader = "Assign To";
    static constexpr const char* kNewGroupItem = "Create New group";

    /** One voice: its position when added, its edit button and its group combo box (neither owned). */
    struct VoiceEntry
    {
        int mVoiceIdx = 0;
        Button* mEditButton = nullptr;
        Combobox* mGroupCombobox = nullptr;
    };

    GroupVoiceManager(const std::string& name, int nbVoices, IPresetManager* presetManager,
                      DeclarativeUI::IParameterControllerGenerator* generator, unsigned int paramId);
    ~GroupVoiceManager() override;

    /** Reads a "groupvoicemanager" element with its voices; throws on every description error. */
    static GroupVoiceManager* Create(const xml_tools::XmlNode* node, const std::string& name, IPresetManager* presetManager,
                                     DeclarativeUI::BuildContext& context);

    /** Appends a voice and listens to its widgets; more voices than groups throws. */
    void AddVoice(Combobox* groupCombobox, Button* editButton);
    /** The voice's group, 0 (logged) for an invalid voice or group. */
    int GetVoiceGroup(int voice);
    /** The groups of all voices, ascending. */
    std::set<int> GetUsedGroups();
    /** The smallest group not in used, or -1. */
    int GetFirstFreeGroup(const std::set<int>& used) const;
    /** Switches the edit buttons of the edited group on, the others off, and signals the edited group. */
    void NotifyGroupChanged();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    /** The edited group becomes the group of the first voice. */
    void onAllComponentsLoaded() override;
    void OnParameterChanged(uint32_t paramId) override;

    int GetCurrentEditedGroup() const { return mCurrentEditedGroup; }
    int GetNbVoices() const { return mNbVoices; }
    const std::vector<VoiceEntry>& GetVoices() const { return mVoices; }
    void SetGroupPrefix(const std::string& prefix) { mGroupPrefix = prefix; }

    /** Shows the "Assign To" menu at the combo box and returns the chosen result id (0: dismissed). */
    std::function<int(juce::PopupMenu& menu, Combobox& combobox)> mShowMenu;

private:
    void OpenAssignMenu(int voice);
    void DetachAll(const DeclarativeUI::SmartComponent* except);

    IPresetManager* mPresetManager;
    int32_t mNbVoices;
    std::vector<VoiceEntry> mVoices;
    int32_t mCurrentEditedGroup = -1;
    std::string mGroupPrefix = "G";
    boost::signals2::signal<void(int)> mCurrentEditedGroupChanged;
};
} // namespace Brivant::JuceBrivantLib
