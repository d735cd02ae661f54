/*
 * Shows the voices of one preset slot as numbered rows, groups rows that share a preset, and
 * carries picks, steps, group changes and saves back to the preset manager.
 * UpdateAfterChildrenLoading has to build the rows before InitAfterAllGUILoaded fills them through
 * Refresh, which copies the manager's state into them, derives the groups and emits the state
 * signals. In the other direction, a pick or a step ends in ApplyToGroup, which loads the preset
 * into the rows of the group and writes the list back. The signals describe the group held in
 * mCurrentGroup.
 */
#include "PresetMultiLoaderComponent.h"

#include <array>
#include <climits>
#include <exception>
#include <stdexcept>

#include "description/BuildContext.h"
#include "description/ExpressionEvaluator.h"
#include "PresetLoaderComponent.h"
#include "basictools/CException.h"
#include "foundation/Log.h"
#include "widgets/core/Button.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
const char* const kChannel = "gui";
const char* const kPresetChangedSlot = "presetchanged";

template <typename... Parts>
void LogNotice(const Parts&... parts)
{
    BrivantLog(kChannel, kLogNotice, parts...);
}

template <typename... Parts>
void LogError(const Parts&... parts)
{
    BrivantLog(kChannel, kLogError, parts...);
}

// Gives null both when no descendant has the name and when it has another type, so callers need a
// single check.
template <typename T>
T* FindDescendant(const DeclarativeUI::SmartComponent& parent, const std::string& name)
{
    return dynamic_cast<T*>(parent.FindChildComponent(name, true));
}

/** The components of a row whose clicks the multi loader receives. */
std::array<DeclarativeUI::SmartComponent*, 5> ListenedComponents(const PresetMultiLoaderComponent::SChild& row)
{
    // Entries may be null, since a layout can leave these components out.
    return {row.next, row.previous, row.save, row.single, row.groupBadge};
}

void OpenIf(DeclarativeUI::SmartComponent* component, bool open)
{
    if (component != nullptr)
        component->OpenOrClose(open ? 1 : 0);
}
} // namespace

PresetMultiLoaderComponent* PresetMultiLoaderComponent::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                               IPresetManager& presetManager,
                                                               const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlAttribute* count = node != nullptr ? node->first_attribute(kNbChildAttribute) : nullptr;
    // The attribute is checked before count is dereferenced on the next line.
    xml_tools::RequiredAttribute(count, kNbChildAttribute);
    const double children = DeclarativeUI::ExpressionEvaluator(count->value()).evaluate(context.mNumericConstants);
    // The count may be an expression over the context's constants. A count of zero or less gives a
    // component without rows, because UpdateAfterChildrenLoading returns early for it.
    return new PresetMultiLoaderComponent(name, presetManager,
                                          CheckedNumbers::ToInt(children, INT_MIN, DeclarativeUI::kMaxElementCount),
                                          static_cast<unsigned int>(context.mSlotIndex));
}

PresetMultiLoaderComponent::PresetMultiLoaderComponent(const std::string& name, IPresetManager& presetManager,
                                                       int numberOfChildren, unsigned int slot)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mPresetManager(presetManager),
      mSlot(slot),
      mNumberOfChildren(numberOfChildren),
      mGroupMenuRunner(PresetPopupMenu::RunModal)
{
    // The manager holds a plain pointer to this listener from here on; the destructor erases it
    // again.
    mPresetManager.mListeners.insert(this);
    using DeclarativeUI::kSignalIntInt;
    using DeclarativeUI::kSignalString;
    using TextSlot = std::function<void(const std::string&)>;
    RegisterSignal("Children_State_Changed", kSignalIntInt, &mChildrenStateChanged);
    RegisterSignal("CurrentGroupChanged_PresetName", kSignalString, &mCurrentGroupPresetName);
    RegisterSignal("CurrentGroupChanged_Id", kSignalString, &mCurrentGroupId);
    RegisterSlot(kPresetChangedSlot, kSignalString, TextSlot([this](const std::string& text) { PresetChanged(text); }));
    // Both group slots ignore their text; only the direction, -1 or 1, matters to EditGroup.
    RegisterSlot("EditPreviousGroup", kSignalString, TextSlot([this](const std::string&) { EditGroup(-1); }));
    RegisterSlot("EditNextGroup", kSignalString, TextSlot([this](const std::string&) { EditGroup(1); }));
}

// Every registration made on other objects is undone here, so that neither a row's components nor
// the manager call a destroyed listener.
PresetMultiLoaderComponent::~PresetMultiLoaderComponent()
{
    for (SChild& row : mChildren)
        StopListening(row);
    mPresetManager.mListeners.erase(this);
    mChildrenStateChanged.disconnect_all_slots();
    mCurrentGroupPresetName.disconnect_all_slots();
    mCurrentGroupId.disconnect_all_slots();
}

void PresetMultiLoaderComponent::StopListening(SChild& row)
{
    for (DeclarativeUI::SmartComponent* component : ListenedComponents(row))
        if (component != nullptr)
            component->RemoveListener(this);
}

void PresetMultiLoaderComponent::UpdateAfterChildrenLoading()
{
    // Rows are built once. A second call would otherwise add the listeners and rows again.
    if (!mChildren.empty() || mNumberOfChildren <= 0)
        return;
    for (int n = 1; n <= mNumberOfChildren; ++n)
    {
        // Component names count from 1 while row indexes count from 0: row 0 uses
        // "PresetMultiLoader_Button_next1".
        const std::string number = std::to_string(n);
        SChild row;
        row.index = n - 1;
        row.next = FindDescendant<Button>(*this, "PresetMultiLoader_Button_next" + number);
        row.previous = FindDescendant<Button>(*this, "PresetMultiLoader_Button_previous" + number);
        row.save = FindDescendant<Button>(*this, "PresetMultiLoader_Button_save" + number);
        row.single = FindDescendant<Button>(*this, "PresetMultiLoader_Button_Single" + number);
        row.groupBadge = FindDescendant<DeclarativeUI::SmartComponent>(*this, "PresetMultiLoader_SC_Group" + number);
        for (DeclarativeUI::SmartComponent* component : ListenedComponents(row))
            if (component != nullptr)
                component->AddListener(this);

        row.loader = FindDescendant<PresetLoaderComponent>(*this, "PresetMultiLoader_Preset_Single" + number);
        if (row.loader == nullptr)
        {
            // The row is not in mChildren yet, so the destructor would not reach it; its listeners
            // have to be removed before the throw.
            StopListening(row);
            BRIVANT_THROW("The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single" + number);
        }
        // The loader is mandatory, unlike the buttons, so other methods use row.loader without a
        // null check.
        row.loader->SetShowFilterSection(false);
        // This connection carries a pick in the row's menu to PresetChanged, with the loader's
        // name as the text.
        if (!DeclarativeUI::SignalConnector(row.loader, this).Connect("ComponentChanged", kPresetChangedSlot))
        {
            StopListening(row);
            BRIVANT_THROW(std::string("Cannot connect signal ") + "ComponentChanged" +
                          " from PresetLoaderComponent to slot " + kPresetChangedSlot +
                          " from PresetMultiLoaderComponent");
        }
        mChildren.push_back(row);
    }
}

void PresetMultiLoaderComponent::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    // The search starts at the root because the save popup need not be a descendant of this
    // component. A null root counts as a missing popup.
    mSavePopup = root != nullptr ? FindDescendant<PresetSavePopup>(*root, kSavePopupName) : nullptr;
    if (mSavePopup == nullptr)
        throw std::runtime_error("Mandatory component preset save popup not found in PresetMultiLoaderComponent");
    Refresh();
}

// Clears the pointers to a component that is going away, so that Refresh, FindRow and
// StopListening skip it afterwards.
void PresetMultiLoaderComponent::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    for (SChild& row : mChildren)
    {
        if (row.next == component)
            row.next = nullptr;
        if (row.previous == component)
            row.previous = nullptr;
        if (row.save == component)
            row.save = nullptr;
        if (row.single == component)
            row.single = nullptr;
        if (row.groupBadge == component)
            row.groupBadge = nullptr;
    }
}

// Slot 2 reads children[1]. Slot 0, or a slot beyond the children, gives the identity of the whole
// preset.
PresetDataId PresetMultiLoaderComponent::GetSlotPreset() const
{
    const PresetData& current = mPresetManager.mState.preset;
    if (mSlot > 0 && mSlot <= current.children.size())
        return current.children[mSlot - 1];
    return current.id;
}

// Returns a copy and resizes nothing, unlike the manager's GetCurrentSlotChildren. A slot without
// a group entry falls back to the top-level children.
IPresetManager::ChildrenList PresetMultiLoaderComponent::GetSlotList() const
{
    const PresetData& current = mPresetManager.mState.preset;
    if (mSlot > 0 && mSlot <= current.groups.size())
        return current.groups[mSlot - 1];
    return current.children;
}

void PresetMultiLoaderComponent::OnPresetManagerChanged()
{
    LogNotice("PresetMultiLoaderComponent : the preset manager has changed ");
    Refresh();
}

void PresetMultiLoaderComponent::OnCurrentPresetChanged()
{
    Refresh();
}

// Overwrites the rows with the manager's state and emits the signals again. The loaders are set
// without notification, since a "ComponentChanged" here would apply the presets back to the
// manager.
void PresetMultiLoaderComponent::Refresh()
{
    const PresetDataId slotPreset = GetSlotPreset();
    LogNotice("PresetMultiLoaderComponent : the current preset has changed ", PresetDataIdToString(slotPreset));
    const IPresetManager::ChildrenList list = GetSlotList();
    const bool filled = !list.empty();
    const bool canSave = filled && mPresetManager.CanSavePreset();
    for (SChild& row : mChildren)
    {
        const auto index = static_cast<std::size_t>(row.index);
        // A list shorter than the rows is filled up with the slot's own preset. With an empty
        // list, each row shows that preset and its controls are closed.
        row.preset = index < list.size() ? list[index] : slotPreset;
        row.loader->SetPreset(row.preset, false);
        row.loader->setEnabled(filled);
        OpenIf(row.next, filled);
        OpenIf(row.previous, filled);
        OpenIf(row.groupBadge, filled);
        OpenIf(row.save, canSave);
    }
    NumberGroups();
    SendSingleState();
}

// Group numbers are derived from the preset names, in order of first appearance: rows named A, B,
// A, C get groups 0, 1, 0, 2 and badges 1, 2, 1, 3. The current group goes back to that of the
// first row.
void PresetMultiLoaderComponent::NumberGroups()
{
    mCurrentGroup = -1;
    const bool single = GetSlotPreset().mode == Single;
    int groups = 0;
    for (std::size_t i = 0; i < mChildren.size(); ++i)
    {
        SChild& row = mChildren[i];
        // A Single has one voice group, so all rows share group 0 whatever their names.
        if (single)
        {
            row.group = 0;
        }
        else
        {
            row.group = -1;
            // Looking only at earlier rows is enough, as each of them already has its final
            // number.
            for (std::size_t earlier = 0; earlier < i && row.group < 0; ++earlier)
                if (mChildren[earlier].preset.name == row.preset.name)
                    row.group = mChildren[earlier].group;
            if (row.group < 0)
                row.group = groups++;
        }
        if (row.groupBadge != nullptr)
        {
            row.groupBadge->mText = std::to_string(row.group + 1);
            row.groupBadge->repaint();
        }
    }
    if (!mChildren.empty())
        mCurrentGroup = mChildren.front().group;
}

// Tells the interface which rows are active: for a Multi those of the current group, for a Single
// row 0 alone.
void PresetMultiLoaderComponent::SendSingleState()
{
    LogNotice("PresetMultiLoaderComponent : send single state changed ");
    const PresetMode mode = GetSlotPreset().mode;
    for (const SChild& row : mChildren)
    {
        if (mode == Multi)
            mChildrenStateChanged(row.index, row.group == mCurrentGroup ? 1 : 0);
        else if (mode == Single)
            mChildrenStateChanged(row.index, row.index == 0 ? 1 : 0);
    }
    // The first row of the current group speaks for all of it, so name and number are sent once.
    // The number counts from 1, as on the badges.
    for (const SChild& row : mChildren)
    {
        if (row.group != mCurrentGroup)
            continue;
        mCurrentGroupPresetName(row.preset.name + mPresetManager.GetModifiedIndicator());
        mCurrentGroupId(std::to_string(row.group + 1));
        break;
    }
}

void PresetMultiLoaderComponent::RestorePresets(const std::vector<PresetDataId>& presets)
{
    for (std::size_t i = 0; i < mChildren.size() && i < presets.size(); ++i)
    {
        mChildren[i].preset = presets[i];
        mChildren[i].loader->SetPreset(presets[i], false);
    }
}

// Called through the signal connection and directly by StepPreset and OnSavePreset. The first
// loader with the name wins, and an unknown name is ignored.
void PresetMultiLoaderComponent::PresetChanged(const std::string& loaderName)
{
    for (SChild& row : mChildren)
    {
        if (row.loader->getName().toStdString() == loaderName)
        {
            ApplyToGroup(row);
            return;
        }
    }
}

void PresetMultiLoaderComponent::ApplyToGroup(SChild& picked)
{
    // A pick changes the loader's selection but not row.preset, so this list still holds the
    // presets from before the pick.
    std::vector<PresetDataId> before;
    for (const SChild& row : mChildren)
        before.push_back(row.preset);
    const int group = picked.group;
    // A copy is needed, because the loop below calls SetPreset on this same loader while using the
    // preset.
    const PresetDataId preset = picked.loader->GetSelectedPreset();
    try
    {
        for (SChild& row : mChildren)
        {
            if (row.group != group)
                continue;
            // The row index doubles as the group number on the manager's side: each row is one
            // voice of the slot.
            mPresetManager.ApplyPresetToSlot(preset, static_cast<unsigned int>(row.index));
            row.loader->SetPreset(preset, false);
            row.preset = preset;
        }
    }
    catch (const std::exception& error)
    {
        LogError("PresetMultiLoaderComponent : cannot apply ", preset.name, " : ", error.what());
        // The rows go back to the earlier presets, and returning here skips WriteBack, so the list
        // is not updated after a failure.
        RestorePresets(before);
        return;
    }
    WriteBack();
    SendSingleState();
}

// Replaces the entries that have a row and keeps the others: with 4 entries and 2 rows, entries 2
// and 3 stay as they were. The list does not grow.
void PresetMultiLoaderComponent::WriteBack()
{
    IPresetManager::ChildrenList list = mPresetManager.GetCurrentSlotChildren();
    for (std::size_t i = 0; i < list.size() && i < mChildren.size(); ++i)
        list[i] = mChildren[i].preset;
    mPresetManager.SetCurrentSlotChildren(list);
}

PresetMultiLoaderComponent::SChild* PresetMultiLoaderComponent::FindRow(const DeclarativeUI::SmartComponent* component)
{
    // Without this test, a null component would match a row whose optional button is missing.
    if (component == nullptr)
        return nullptr;
    for (SChild& row : mChildren)
        if (component == row.next || component == row.previous || component == row.save || component == row.single ||
            component == row.groupBadge)
            return &row;
    return nullptr;
}

void PresetMultiLoaderComponent::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                         const juce::MouseEvent&)
{
    SChild* row = FindRow(component);
    // The single button is listened to, but its click needs no action here; EditGroup reads its
    // toggle state later.
    if (row == nullptr || component == row->single)
        return;
    if (component == row->groupBadge)
    {
        ShowGroupMenu(*row);
    }
    else if (component == row->previous || component == row->next)
    {
        StepPreset(*row, component == row->next);
    }
    else if (component == row->save)
    {
        // The row is remembered because the save is completed later, in OnSavePreset, which
        // receives only the new identity.
        mSavingRow = row->index;
        if (mSavePopup != nullptr)
        {
            mSavePopup->FillFromPreset(row->loader->GetSelectedPreset(), this);
            mSavePopup->OpenComponent("");
        }
    }
}

// An empty result means there is no preset to step to, and the row stays unchanged.
void PresetMultiLoaderComponent::StepPreset(SChild& row, bool forward)
{
    std::optional<PresetDataId> preset;
    try
    {
        PresetPopupMenu& popup = row.loader->GetPopup();
        preset = forward ? popup.SelectNext() : popup.SelectPrevious();
    }
    catch (const std::runtime_error& error)
    {
        LogError("PresetMultiLoaderComponent : cannot step to another preset : ", error.what());
        return;
    }
    if (!preset)
        return;
    // Notification stays off because PresetChanged is called directly on the next line; with it
    // on, the signal would apply the preset a second time.
    row.loader->SetPreset(*preset, false);
    PresetChanged(row.loader->getName().toStdString());
}

// Maps each group number to the first row that holds it, or -1 for an unused number. Rows in
// groups 0, 1, 0, 2 give the table 0, 1, 3, -1. It has one entry per row, enough for each voice to
// have its own group.
std::vector<int> PresetMultiLoaderComponent::BuildGroupTable() const
{
    std::vector<int> table(mChildren.size(), -1);
    for (std::size_t i = 0; i < mChildren.size(); ++i)
    {
        const int group = mChildren[i].group;
        if (group < 0 || static_cast<std::size_t>(group) >= table.size())
            continue;
        // Only the first row of a group is entered, so later rows do not replace it as the source
        // for copies.
        bool held = false;
        for (int entry : table)
            held = held || (entry >= 0 && mChildren[static_cast<std::size_t>(entry)].group == group);
        if (!held)
            table[static_cast<std::size_t>(group)] = static_cast<int>(i);
    }
    return table;
}

void PresetMultiLoaderComponent::ShowGroupMenu(SChild& row)
{
    const std::vector<int> table = BuildGroupTable();
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    int firstEmpty = -1;
    for (std::size_t j = 0; j < table.size(); ++j)
    {
        if (table[j] < 0)
        {
            if (firstEmpty < 0)
                firstEmpty = static_cast<int>(j);
            continue;
        }
        const std::string number = std::to_string(j + 1);
        // Item ids are the group number plus 1, because JUCE returns 0 when a menu is dismissed.
        // For the table 0, 1, 3, -1 the groups get ids 1 to 3 and the new group gets 4.
        menu.addItem(static_cast<int>(j) + 1,
                     juce::String("G" + number + ": " + mChildren[static_cast<std::size_t>(table[j])].preset.name));
    }
    menu.addSeparator();
    menu.addItem(firstEmpty + 1, "Create New group");

    // The runner is a replaceable function; without one the menu counts as dismissed.
    const int choice = mGroupMenuRunner ? mGroupMenuRunner(menu, juce::PopupMenu::Options().withTargetComponent(row.groupBadge))
                                        : 0;
    if (choice < 1 || static_cast<std::size_t>(choice) > table.size())
        return;
    const int entry = table[static_cast<std::size_t>(choice - 1)];
    if (entry >= 0)
    {
        // The voice copy needs the parameter link: refuse before anything changes.
        try
        {
            mPresetManager.CheckParamWrapper();
        }
        catch (const std::exception& error)
        {
            LogError("PresetMultiLoaderComponent : cannot assign a voice to a group : ", error.what());
            return;
        }
    }
    LogNotice("Assign Voice to group ", entry >= 0 ? mChildren[static_cast<std::size_t>(entry)].group : -1,
              " not yet assigned");
    row.group = choice - 1;
    if (row.groupBadge != nullptr)
    {
        row.groupBadge->mText = std::to_string(choice);
        row.groupBadge->repaint();
    }
    // An unused number only gives the row a group of its own. There is no voice to copy, so its
    // preset stays.
    if (entry < 0)
        return;

    const SChild& first = mChildren[static_cast<std::size_t>(entry)];
    LogNotice("Copy voice ", first.index, " to ", row.index, " onto group ", choice - 1);
    const int from = first.index;
    row.loader->SetPreset(first.preset, false);
    row.preset = first.preset;
    // The list is written and the signals are sent before the parameters of the source row are
    // copied over those of this row.
    WriteBack();
    SendSingleState();
    mPresetManager.AssignVoiceToGroup(from, row.index);
}

// Moves the current group to the next usable one in the given direction, wrapping around at the
// ends. It changes what the signals describe, not the presets.
void PresetMultiLoaderComponent::EditGroup(int direction)
{
    const std::vector<int> table = BuildGroupTable();
    const int size = static_cast<int>(table.size());
    int current = -1;
    for (int j = 0; j < size && current < 0; ++j)
        if (table[static_cast<std::size_t>(j)] >= 0 &&
            mChildren[static_cast<std::size_t>(table[static_cast<std::size_t>(j)])].group == mCurrentGroup)
            current = j;

    // A row qualifies when it belongs to another group and its single button is either missing or
    // switched on.
    const auto eligible = [this](int row) {
        if (row < 0)
            return false;
        const SChild& child = mChildren[static_cast<std::size_t>(row)];
        return child.group != mCurrentGroup && (child.single == nullptr || child.single->GetToggleState());
    };
    int found = -1;
    if (size > 0)
    {
        // Without a current entry, the search starts just outside the range: going forward from
        // size - 1, the first step lands on 0, and going backward from 0 it lands on size - 1.
        int position = current >= 0 ? current : (direction > 0 ? size - 1 : 0);
        for (int step = 0; step < size && found < 0; ++step)
        {
            // Adding size keeps the position from going negative, as the remainder in C++ takes
            // the sign of the dividend: with size 4, stepping back from 0 gives -1, then 3.
            position = ((position + direction) % size + size) % size;
            if (eligible(table[static_cast<std::size_t>(position)]))
                found = table[static_cast<std::size_t>(position)];
        }
    }
    if (found < 0)
    {
        LogNotice("PresetMultiLoaderComponent : No free group - dont change the active one's");
        return;
    }
    mCurrentGroup = mChildren[static_cast<std::size_t>(found)].group;
    SendSingleState();
}

void PresetMultiLoaderComponent::OnPresetChanged(const PresetDataId& preset, bool flag)
{
    // The manager sets the flag when it reports a child and clears it when it reports the whole
    // preset; only the former concerns a row.
    if (!flag)
        return;
    for (SChild& row : mChildren)
    {
        // Name and bank must both match. Several rows can hold the same preset, so the loop goes
        // on after a match.
        if (row.preset.name != preset.name || row.preset.bank != preset.bank)
            continue;
        row.loader->UpdateDisplayedName();
        if (row.group == mCurrentGroup)
            mCurrentGroupPresetName(row.preset.name + mPresetManager.GetModifiedIndicator());
    }
}

void PresetMultiLoaderComponent::OnSavePreset(const PresetDataId& preset)
{
    const bool validRow = mSavingRow >= 0 && static_cast<std::size_t>(mSavingRow) < mChildren.size();
    SChild* row = validRow ? &mChildren[static_cast<std::size_t>(mSavingRow)] : nullptr;
    const PresetDataId stored = row != nullptr ? row->loader->GetSelectedPreset() : PresetDataId();
    try
    {
        // The saved preset combines the row's stored preset with the live parameters of its group,
        // and then takes the new identity.
        PresetData created = mPresetManager.CreateGroupPreset(stored, mSavingRow);
        created.id = preset;
        if (!preset.name.empty() && !preset.bank.empty())
        {
            mPresetManager.SavePresetToStore(created, 0);
            if (row != nullptr)
            {
                row->loader->SetPreset(preset, false);
                // Applying the saved preset to the whole group keeps its rows on one name;
                // otherwise NumberGroups would split them on the next refresh.
                PresetChanged(row->loader->getName().toStdString());
            }
        }
    }
    catch (const std::exception& error)
    {
        LogError("PresetMultiLoaderComponent : cannot save ", preset.name, " : ", error.what());
    }
    // Runs after success and failure alike, so the rows end up showing what the manager holds.
    Refresh();
}
} // namespace Brivant::JuceBrivantLib
