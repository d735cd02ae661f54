#include "actions/GroupVoiceManager.h"

#include <memory>

#include "description/BuildContext.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "description/UIBuilderUtils.h"
#include "description/PixelMath.h"
#include "presets/IPresetManager.h"
#include "actions/ActionAttributes.h"
#include "basictools/CException.h"
#include "foundation/Log.h"
#include "widgets/core/Button.h"
#include "widgets/core/Combobox.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

GroupVoiceManager::GroupVoiceManager(const std::string& name, int nbVoices, IPresetManager* presetManager,
                                     DeclarativeUI::IParameterControllerGenerator* generator, unsigned int paramId)
    : ISmartComponentListener(name + "_Listener"),
      IViewControlled(generator, paramId, nullptr),
      mPresetManager(presetManager),
      mNbVoices(nbVoices)
{
    RegisterSignal(kCurrentEditedGroupChangedSignal, DeclarativeUI::kSignalInt, &mCurrentEditedGroupChanged);
    RegisterSlot(kEditGroup1Slot, DeclarativeUI::kSignalVoid, std::function<void()>([this] { onAllComponentsLoaded(); }));
    mShowMenu = [](juce::PopupMenu& menu, Combobox& combobox) { return menu.showAt(&combobox); };
}

GroupVoiceManager::~GroupVoiceManager()
{
    DetachAll(nullptr);
    mVoices.clear();
    mCurrentEditedGroupChanged.disconnect_all_slots();
}

void GroupVoiceManager::DetachAll(const SmartComponent* except)
{
    for (VoiceEntry& entry : mVoices)
    {
        if (entry.mEditButton != nullptr && entry.mEditButton != except)
            entry.mEditButton->RemoveListener(this);
        if (entry.mGroupCombobox != nullptr && entry.mGroupCombobox != except)
            entry.mGroupCombobox->RemoveListener(this);
    }
}

GroupVoiceManager* GroupVoiceManager::Create(const xml_tools::XmlNode* node, const std::string& name,
                                             IPresetManager* presetManager, DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlAttribute* voices = xml_tools::RequiredAttribute(node, kNbVoicesAttribute);
    const int nbVoices =
        DeclarativeUI::ToPixels(DeclarativeUI::ExpressionEvaluator(voices->value()).evaluate(context.mNumericConstants));
    const uint32_t paramId = DeclarativeUI::ReadParametersAttributes(node, name, context).id;
    auto manager = std::make_unique<GroupVoiceManager>(name, nbVoices, presetManager, context.mGenerator, paramId);
    if (const xml_tools::XmlAttribute* prefix = node->first_attribute(kGroupPrefixAttribute))
        manager->SetGroupPrefix(prefix->value());

    DeclarativeUI::BuildContext working = context;
    const auto resolve = [&](const xml_tools::XmlNode* child, const char* attribute)
    {
        const std::string componentName = DeclarativeUI::ReplaceAll(
            std::string(xml_tools::RequiredAttribute(child, attribute)->value()), working.mMacros);
        SmartComponent* component = ActionAttributes::FindInRoot(working, componentName);
        if (component == nullptr)
            throw CException("Child component " + componentName + " not found for GroupVoiceManager " + name, "Create", __LINE__);
        return std::make_pair(componentName, component);
    };
    for (const DeclarativeUI::NodeAliasMap& copy : DeclarativeUI::UIBuilderUtils::ReplaceNodeGetListOfAliasMap(node, working))
    {
        DeclarativeUI::UIBuilderUtils::ReplaceConstants(copy, working.mMacros);
        for (const xml_tools::XmlNode* child = copy.node->first_node(kChildrenNode); child != nullptr;
             child = child->next_sibling(kChildrenNode))
        {
            const auto group = resolve(child, kGroupComponentAttribute);
            auto* combobox = dynamic_cast<Combobox*>(group.second);
            if (combobox == nullptr)
                throw CException("Child component " + group.first + " should be a combobox for GroupVoiceManager " + name,
                                 "Create", __LINE__);
            const auto edit = resolve(child, kEditComponentAttribute);
            auto* button = dynamic_cast<Button*>(edit.second);
            if (button == nullptr)
                throw CException("Child component " + edit.first + " should be a button for GroupVoiceManager " + name,
                                 "Create", __LINE__);
            manager->AddVoice(combobox, button);
        }
    }
    return manager.release();
}

void GroupVoiceManager::AddVoice(Combobox* groupCombobox, Button* editButton)
{
    if (editButton != nullptr)
        editButton->AddListener(this);
    if (groupCombobox != nullptr)
        groupCombobox->AddListener(this);
    mVoices.push_back(VoiceEntry{static_cast<int>(mVoices.size()), editButton, groupCombobox});
    if (static_cast<int>(mVoices.size()) > mNbVoices)
        BRIVANT_THROW("Too many children [" + std::to_string(mVoices.size()) + "] for component " + GetListenerName() +
                      "[Max=" + std::to_string(mNbVoices) + "]");
}

int GroupVoiceManager::GetVoiceGroup(int voice)
{
    // A voice index past the voices added so far is as invalid as one past the groups.
    if (voice < 0 || voice >= mNbVoices || voice >= static_cast<int>(mVoices.size()))
    {
        BrivantLog("parameters", kLogError, "GroupVoiceManager : Invalid Voice Idx : ", voice);
        return 0;
    }
    Combobox* combobox = mVoices[static_cast<size_t>(voice)].mGroupCombobox;
    const int group = combobox != nullptr ? combobox->GetCurrentParamIndex() : -1;
    if (group >= 0 && group < mNbVoices)
        return group;
    BrivantLog("parameters", kLogError, "GroupVoiceManager : Invalid Value for GroupID recorded for combobox ",
               combobox != nullptr ? combobox->getName().toStdString() : std::string(), " : ", group);
    return 0;
}

std::set<int> GroupVoiceManager::GetUsedGroups()
{
    std::set<int> used;
    // A copy: reading a combo box must not invalidate the walk.
    const std::vector<VoiceEntry> voices = mVoices;
    for (const VoiceEntry& entry : voices)
        used.insert(GetVoiceGroup(entry.mVoiceIdx));
    return used;
}

int GroupVoiceManager::GetFirstFreeGroup(const std::set<int>& used) const
{
    for (int group = 0; group < mNbVoices; ++group)
        if (used.count(group) == 0)
            return group;
    return -1;
}

void GroupVoiceManager::NotifyGroupChanged()
{
    BrivantLog("gui", kLogNotice, "GroupVoiceManager : GroupChanged ");
    const std::vector<VoiceEntry> voices = mVoices;
    for (const VoiceEntry& entry : voices)
    {
        if (entry.mEditButton == nullptr)
            continue;
        const int group = entry.mGroupCombobox != nullptr ? entry.mGroupCombobox->GetCurrentParamIndex() : -1;
        entry.mEditButton->SetToggleState(group == mCurrentEditedGroup);
    }
    mCurrentEditedGroupChanged(mCurrentEditedGroup);
}

void GroupVoiceManager::OnParameterChanged(uint32_t)
{
    const int group = GetParameterController(GetParamIdFromIndex(0)).GetValueIndex();
    if (group == mCurrentEditedGroup)
        return;
    mCurrentEditedGroup = group;
    NotifyGroupChanged();
}

void GroupVoiceManager::onAllComponentsLoaded()
{
    if (!mVoices.empty())
        mCurrentEditedGroup = GetVoiceGroup(0);
    NotifyGroupChanged();
}

void GroupVoiceManager::onSmartComponentDeleted(SmartComponent* component)
{
    // Every voice is forgotten; the remaining widgets must not call a forgotten manager back.
    DetachAll(component);
    mVoices.clear();
}

void GroupVoiceManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    for (size_t i = 0; i < mVoices.size(); ++i)
    {
        const VoiceEntry entry = mVoices[i];
        if (entry.mEditButton != nullptr && component == entry.mEditButton)
        {
            mCurrentEditedGroup = GetVoiceGroup(static_cast<int>(i));
            NotifyGroupChanged();
        }
        else if (entry.mGroupCombobox != nullptr && component == entry.mGroupCombobox)
        {
            OpenAssignMenu(static_cast<int>(i));
            return;
        }
    }
}

void GroupVoiceManager::OpenAssignMenu(int voice)
{
    Combobox* combobox = mVoices[static_cast<size_t>(voice)].mGroupCombobox;
    const std::set<int> used = GetUsedGroups();
    juce::PopupMenu menu;
    menu.addSectionHeader(kMenuHeader);
    for (const int group : used)
        menu.addItem(group + 1, mGroupPrefix + std::to_string(group + 1), true, false);
    if (static_cast<int>(used.size()) != mNbVoices)
    {
        menu.addSeparator();
        menu.addItem(mNbVoices + 1, kNewGroupItem, true, false);
    }
    const int choice = (mShowMenu ? mShowMenu(menu, *combobox) : 0) - 1;

    int group = choice;
    if (choice == mNbVoices)
    {
        group = GetFirstFreeGroup(used);
        BrivantLog("gui", kLogNotice, "Assign Voice ", voice, " to NEW group ", group);
        if (mPresetManager != nullptr && group >= 0)
            mPresetManager->AssignVoiceToGroup(mCurrentEditedGroup, group);
    }
    else
        BrivantLog("gui", kLogNotice, "Assign Voice ", voice, " to group ", choice);
    if (group < 0)
        return;
    // The voices may have been forgotten while the menu was open.
    if (voice >= static_cast<int>(mVoices.size()) || mVoices[static_cast<size_t>(voice)].mGroupCombobox != combobox)
        return;
    combobox->SwitchToIdx(group);
    mCurrentEditedGroup = group;
    NotifyGroupChanged();
}
} // namespace Brivant::JuceBrivantLib
