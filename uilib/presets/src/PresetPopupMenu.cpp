/*
 * Builds nested JUCE popup menus from the preset browser controller and turns the id the menu loop
 * returns back into a preset. The build functions append their preset lists to mItems through
 * AddEntries, so menu ids and list positions grow together. The next and previous steps walk that
 * same list, starting from the selected preset. A change of the preset manager empties the list,
 * and the next step then rebuilds it without showing a menu.
 */
#include "PresetPopupMenu.h"

#include <algorithm>

#include "presets/browser/PresetBrowserController.h"
#include "foundation/Log.h"
#include "foundation/Timing.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
const char* const kChannel = "gui";
constexpr int kMaximumColumns = 5;

// The pack kinds of the catalogue's queries.
constexpr int kFactoryPacks = 0;
constexpr int kUserPacks = 1;
constexpr int kEveryPack = 2;

/**
    True when both name the same preset of the catalogue: same instrument, pack, name, factory flag
    and mode. The catalogue stamps its menu rows with the time they were read and leaves their
    characteristics out, and favourites and comments change while a preset is selected, so whole
    identities would match only within one menu build and one second.
*/
bool IsSamePreset(const PresetDataId& a, const PresetDataId& b)
{
    return a.instrument == b.instrument && a.bank == b.bank && a.name == b.name && a.factory == b.factory &&
           a.mode == b.mode;
}
} // namespace

int PresetPopupMenu::RunModal(juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    return menu.showMenu(options);
}

PresetPopupMenu::PresetPopupMenu(IPresetManager& manager, int mode)
    : mManager(manager), mMode(mode), mMenuRunner(RunModal)
{
    // The manager holds a plain pointer to this object until the destructor erases it, so the
    // manager must outlive the menu.
    mManager.mListeners.insert(this);
}

PresetPopupMenu::~PresetPopupMenu()
{
    mManager.mListeners.erase(this);
}

void PresetPopupMenu::OnPresetManagerChanged()
{
    // The selected preset is kept, so after the rebuild in SelectNeighbour it can be found again
    // by identity.
    mItems.clear();
}

void PresetPopupMenu::UpdateInstrumentFilter()
{
    const PresetData& current = mManager.mState.preset;
    PresetDataId id = current.id;
    const unsigned int slot = mManager.mCurrentSlot;
    // Slots count from 1 and 0 means no slot: with slot 2 and three children the filter follows
    // children[1]. A slot beyond the children keeps the preset's own id. Since id is a copy, the
    // manager's state isn't touched.
    if (id.instrument == 1 && slot > 0 && slot <= current.children.size())
        id = current.children[slot - 1];
    mInstrumentFilter = id.instrument == 0 ? kEveryInstrument : static_cast<int>(id.instrument);
}

juce::PopupMenu PresetPopupMenu::BuildMenu(int kind)
{
    // Both steps must precede the build: ids are numbered from the size of mItems, and the
    // catalogue queries take mInstrumentFilter as an argument.
    mItems.clear();
    UpdateInstrumentFilter();
    if (kind == 0)
        return BuildPackMenu();
    if (kind == 1)
        return BuildTypeMenu("", kEveryPack);
    return {};
}

int PresetPopupMenu::Show(int kind, bool show)
{
    // The menu is built even when it isn't shown, because building is what fills mItems;
    // SelectNeighbour relies on this.
    juce::PopupMenu menu = BuildMenu(kind);
    if (!show)
        return -1;

    juce::PopupMenu::Options options;
    if (mTargetComponent != nullptr)
        options = options.withTargetComponent(mTargetComponent)
                      .withItemThatMustBeVisible(0)
                      .withMinimumWidth(mMinimumWidth)
                      .withMaximumNumColumns(kMaximumColumns)
                      .withStandardItemHeight(mStandardItemHeight);
    // An empty runner counts as a dismissed menu.
    int result = mMenuRunner ? mMenuRunner(menu, options) : 0;

    // The sign is tested first, since a negative result cast to size_t would exceed the list size.
    // With 5 items, 6 is logged and becomes 0, while 0 and negative results are returned
    // unchanged. The same path catches a list that was emptied while the menu was open.
    if (result > 0 && static_cast<std::size_t>(result) > mItems.size())
    {
        BrivantLog(kChannel, kLogError, "could not find the preset from index ", result);
        result = 0;
    }
    else if (result > 0)
    {
        mSelectedPreset = mItems[static_cast<std::size_t>(result - 1)];
        BrivantLog(kChannel, kLogNotice, "presetselected on popupmenu : Name [ ", mSelectedPreset.name, " ] - Pack [ ",
                   mSelectedPreset.bank, " ]");
    }
    return result;
}

juce::PopupMenu PresetPopupMenu::BuildPackMenu()
{
    Brivant::CTiming timing("Popup Menu : Pack", true);
    PresetBrowserController& controller = mManager.GetPresetBrowserController();
    const std::vector<std::string> factoryPacks = controller.getPackNames(kFactoryPacks, mMode, mInstrumentFilter);
    const std::vector<std::string> userPacks = controller.getPackNames(kUserPacks, mMode, mInstrumentFilter);

    juce::PopupMenu menu;
    // Built first, so these presets stand ahead of the single packs in mItems and in the order
    // that next and previous follow.
    juce::PopupMenu allPacks = BuildTypeMenu("", kEveryPack);
    if (allPacks.containsAnyActiveItems())
        menu.addSubMenu("ALL PACKS", allPacks, true, nullptr, false);
    menu.addSeparator();

    const auto addPacks = [this, &menu](const std::vector<std::string>& packs, int packKind, bool factory) {
        for (const std::string& pack : packs)
        {
            juce::PopupMenu types = BuildTypeMenu(pack, packKind);
            if (!types.containsAnyActiveItems())
                continue;
            // The factory flag is compared too, so that a user pack and a factory pack with the
            // same name aren't both ticked.
            const bool ticked = pack == mSelectedPreset.bank && mSelectedPreset.factory == factory;
            menu.addSubMenu(juce::String(pack), types, true, nullptr, ticked);
        }
    };
    addPacks(factoryPacks, kFactoryPacks, true);
    menu.addSeparator();
    addPacks(userPacks, kUserPacks, false);
    return menu;
}

juce::PopupMenu PresetPopupMenu::BuildTypeMenu(const std::string& pack, int packKind)
{
    Brivant::CTiming timing("Popup Menu : Types", true);
    PresetBrowserController& controller = mManager.GetPresetBrowserController();
    const std::vector<std::string> types = controller.getTypeList(mMode, pack, packKind, mInstrumentFilter);

    juce::PopupMenu menu;
    if (mShowFilterSection)
    {
        juce::PopupMenu filter = BuildFilterEntries();
        if (filter.containsAnyActiveItems())
            menu.addSubMenu("FILTER", filter, true, nullptr, false);
    }
    // Must be read after the filter entries and before the entries over all types, as the next
    // count is taken from it.
    mFilterCount = static_cast<int>(mItems.size());

    juce::PopupMenu allTypes = BuildPresetEntries(pack, packKind, "");
    if (allTypes.getNumItems() > 0)
        menu.addSubMenu("ALL TYPES", allTypes, true, nullptr, false);
    // Only the entries appended since mFilterCount was taken are counted: 12 items before and 40
    // after give 28.
    mAllTypesCount = static_cast<int>(mItems.size()) - mFilterCount;
    menu.addSeparator();

    for (const std::string& type : types)
    {
        juce::PopupMenu presets = BuildPresetEntries(pack, packKind, type);
        if (presets.getNumItems() > 0)
            menu.addSubMenu(juce::String(type), presets, true, nullptr, type == mSelectedPreset.type);
    }
    return menu;
}

void PresetPopupMenu::AddEntries(juce::PopupMenu& menu, const std::vector<PresetDataId>& presets, bool tickSelected)
{
    // Ids continue from the items already listed. With 10 items, the presets A, an unnamed one and
    // C take the ids 11, 12 and 13. The unnamed one gets no menu entry but still uses up its id
    // and its place, so 13 leads to mItems[12], which is C.
    int id = static_cast<int>(mItems.size()) + 1;
    for (const PresetDataId& preset : presets)
    {
        if (!preset.name.empty())
            menu.addItem(id, juce::String(preset.name), true, tickSelected && IsSamePreset(preset, mSelectedPreset));
        ++id;
    }
    // Appending after the loop keeps the list in step with the ids given out. The presets argument
    // must not be mItems itself, because a vector can't insert its own range.
    mItems.insert(mItems.end(), presets.begin(), presets.end());
}

juce::PopupMenu PresetPopupMenu::BuildPresetEntries(const std::string& pack, int packKind, const std::string& type)
{
    PresetBrowserController& controller = mManager.GetPresetBrowserController();
    // Without any pack or type restriction the whole list is queried directly; an empty type
    // together with a pack still goes through the pack and type query.
    const std::vector<PresetDataId> presets =
        packKind == kEveryPack && pack.empty() && type.empty()
            ? controller.getPresetList(mMode, mInstrumentFilter)
            : controller.getPresetListByPackAndType(mMode, pack, packKind, type, mInstrumentFilter);
    juce::PopupMenu menu;
    AddEntries(menu, presets, true);
    return menu;
}

juce::PopupMenu PresetPopupMenu::BuildFilterEntries()
{
    PresetBrowserController& controller = mManager.GetPresetBrowserController();
    const std::vector<PresetResultRow>& rows = controller.getResultRows();
    // The count is raised to 0 before the cast, as a negative one would turn into a huge size_t,
    // and is then capped at the rows present: 3 rows and 5 results give 3.
    const std::size_t count =
        std::min(rows.size(), static_cast<std::size_t>(std::max(0, controller.getSelection().getNumResults())));
    std::vector<PresetDataId> presets;
    presets.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        presets.push_back(rows[i].getPresetDataId());

    juce::PopupMenu menu;
    AddEntries(menu, presets, false);
    return menu;
}

std::optional<PresetDataId> PresetPopupMenu::SelectNeighbour(int step)
{
    // An empty list, as after a manager change, is refilled in the order of the pack menu; a list
    // left by another kind of menu is used as it is.
    if (mItems.empty())
        Show(0, false);
    // The same preset can be listed several times, under the filter, all types and its own type;
    // the search stops at the first one.
    const auto found = std::find_if(mItems.begin(), mItems.end(),
                                    [&](const PresetDataId& item) { return IsSamePreset(item, mSelectedPreset); });
    if (found == mItems.end())
        return std::nullopt;
    // Signed arithmetic lets a step back from position 0 give -1, which the range test rejects.
    // With 3 items, a step forward from position 2 gives 3 and is rejected as well; the selection
    // then stays as it was.
    const auto index = static_cast<std::ptrdiff_t>(found - mItems.begin()) + step;
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(mItems.size()))
        return std::nullopt;
    mSelectedPreset = mItems[static_cast<std::size_t>(index)];
    return mSelectedPreset;
}

std::optional<PresetDataId> PresetPopupMenu::SelectNext()
{
    return SelectNeighbour(1);
}

std::optional<PresetDataId> PresetPopupMenu::SelectPrevious()
{
    return SelectNeighbour(-1);
}
} // namespace Brivant::JuceBrivantLib
