/*
 * Reads the presets selected in the result list into one merged record and writes edits, favourite
 * marks and deletions back through the controller. LoadSelection fills info, and the methods that
 * act on the selection use the keys it collected there, so it has to run before them. A field in
 * which the selected presets differ holds kMultipleSelection, which is a marker and not a value to
 * store.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "browser/BrowserCombobox.h"
#include "catalogue/Database.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/PresetInfoViewer.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Must equal the number of columns in LoadSelection's SELECT, since a row with another count is
// skipped whole.
constexpr int kInfoColumns = 11;

// A database NULL arrives as a null pointer, from which a std::string must not be built, so it is
// read as empty text.
std::string Value(char** values, int index)
{
    return values[index] != nullptr ? values[index] : "";
}
} // namespace

PresetInfoViewer::InfoModel::InfoModel(PresetBrowserController& owner) : controller(owner)
{
    info.Clear();
}

// Folds one row into the merged field. Names "Pad", "Pad" and "Bass" give "Pad", "Pad" and then
// the marker, which stays because later values differ from it.
void PresetInfoViewer::InfoModel::MergeInfoValue(std::string& field, const std::string& value)
{
    if (field.empty())
        field = value;
    else if (field != value)
        field = kMultipleSelection;
}

// Runs once per result row. Keys are collected one by one, while the other columns are merged, and
// the indices follow the order of the SELECT. It returns 0 even for a row it skips, because
// another value would stop the query.
int PresetInfoViewer::InfoModel::presetInfoCallback(void* context, int count, char** values, char**)
{
    if (context == nullptr || values == nullptr || count != kInfoColumns)
        return 0;
    auto& fields = *static_cast<InfoFields*>(context);
    // Columns: pID, comment, pName, pack_id, iName, sdName, type_id, tName, pkName, pFav, pPath.
    fields.keyIds.push_back(Value(values, 0));
    MergeInfoValue(fields.comment, Value(values, 1));
    MergeInfoValue(fields.name, Value(values, 2));
    MergeInfoValue(fields.packId, Value(values, 3));
    MergeInfoValue(fields.instrumentName, Value(values, 4));
    MergeInfoValue(fields.soundDesigner, Value(values, 5));
    MergeInfoValue(fields.typeId, Value(values, 6));
    MergeInfoValue(fields.typeName, Value(values, 7));
    MergeInfoValue(fields.packName, Value(values, 8));
    MergeInfoValue(fields.favorite, Value(values, 9));
    MergeInfoValue(fields.filePath, Value(values, 10));
    return 0;
}

// Replaces the record with that of the given result rows; with no rows or no results the previous
// record stays. The inner joins leave out a preset that has no matching type, instrument, designer
// or pack, so there can be fewer keys than rows.
void PresetInfoViewer::InfoModel::LoadSelection(const std::vector<int>& rows)
{
    const std::vector<PresetResultRow>& results = controller.getResultRows();
    if (rows.empty() || results.empty())
        return;
    info.Clear();
    // Indices past the result rows select nothing.
    std::string keys;
    for (int row : rows)
    {
        if (row < 0 || row >= static_cast<int>(results.size()))
            continue;
        // Rows 0 and 2 with the keys 7 and 12 give "7, 12".
        keys += (keys.empty() ? "" : ", ") + std::to_string(results[static_cast<size_t>(row)].key);
    }
    Database& database = controller.getModel().getDatabase();
    database.execute("SELECT pi.key_id AS pID, pi.comment, pi.name AS pName,  pack AS pack_id, i.name AS iName, "
                     "sd.name AS sdName, pi.type AS type_id, t.name AS tName, p.name AS pkName, pi.favorite AS pFav, "
                     "pi.file_path AS pPath FROM Preset_Id pi INNER JOIN Types t ON t.key_id = pi.type INNER JOIN "
                     "Instruments i ON i.key_id = pi.instrument_key INNER JOIN Sound_Designers sd ON sd.key_id = "
                     "pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id IN (" +
                         keys + ")",
                     presetInfoCallback, &info);
    // One factory pack among the selected presets is enough to set hasFactory, on which CanEdit
    // depends.
    std::vector<std::string> factory;
    database.execute("SELECT factory FROM Packs WHERE key_id IN ( SELECT DISTINCT pack FROM Preset_Id WHERE key_id IN (" +
                         keys + "))",
                     textListCallback, &factory);
    for (const std::string& flag : factory)
        if (flag == "1")
            info.hasFactory = true;
}

// The keys "7" and "12" give "(7, 12)", and an empty selection gives "()".
std::string PresetInfoViewer::InfoModel::GetKeyIdList() const
{
    // The keys are the catalogue's own numbers; each is written back as one.
    std::string list;
    for (const std::string& key : info.keyIds)
        list += (list.empty() ? "" : ", ") + std::to_string(ReadDecimalInteger(key.c_str()));
    return "(" + list + ")";
}

void PresetInfoViewer::InfoModel::GetSelectionCharacteristics(std::vector<std::string>& names)
{
    controller.getModel().getDatabase().execute(
        "SELECT DISTINCT c.name FROM Characteristics c INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = "
        "c.key_id WHERE pc.preset_key IN " +
            GetKeyIdList() + " ORDER BY c.name ASC",
        textListCallback, &names);
}

// With several presets selected, a marker still in the comment box means that no common comment
// was typed, and writing it would replace each preset's own. For a single preset the text is taken
// as it stands.
bool PresetInfoViewer::InfoModel::IsCommentWritable(const InfoFields& edited) const
{
    return info.keyIds.size() == 1 || edited.comment != kMultipleSelection;
}

void PresetInfoViewer::InfoModel::ApplyEdits(const InfoFields& edited, bool updateCharacteristics)
{
    const bool updateComment = IsCommentWritable(edited);
    std::vector<std::pair<std::string, std::string>> moves;
    for (const std::string& key : info.keyIds)
    {
        // Each preset starts from a fresh copy, so a change made to the copy for one key cannot
        // reach the next.
        InfoFields copy = edited;
        // An update can rename or move the preset's file. The path is read on both sides of the
        // call to learn the old and new place for the playlists.
        const std::string before = controller.getPresetFilePath(key);
        controller.updatePresetInfo(copy, key, updateComment, updateCharacteristics);
        const std::string after = controller.getPresetFilePath(key);
        if (!before.empty() && !after.empty() && before != after)
            moves.emplace_back(before, after);
    }
    controller.removeUnusedEntries(false);
    // The playlist items of renamed or moved presets name them where they are now.
    controller.movePresetsInPlaylists(moves);
    controller.refresh();
}

bool PresetInfoViewer::InfoModel::SetCharacteristics(const std::vector<std::string>& names)
{
    controller.addCharacteristics(names);
    for (const std::string& key : info.keyIds)
        controller.linkPresetToCharacteristics(names, key, true);
    return true;
}

// The path must be read before the deletion. Looking it up again afterwards is the test of
// success: a preset whose path is still found counts as not deleted and keeps its playlist items.
void PresetInfoViewer::InfoModel::DeleteSelection()
{
    std::vector<std::string> deleted;
    for (const std::string& key : info.keyIds)
    {
        const std::string path = controller.getPresetFilePath(key);
        controller.deletePreset(key, path);
        if (!path.empty() && controller.getPresetFilePath(key).empty())
            deleted.push_back(path);
    }
    // The playlist items of the deleted presets go with them.
    controller.removeDeletedPresetsFromPlaylists(deleted);
}

void PresetInfoViewer::InfoModel::RemoveUnusedEntries()
{
    controller.removeUnusedEntries(true);
}

bool PresetInfoViewer::InfoModel::SetFavorite(bool favorite)
{
    return controller.setFavorite(info.keyIds, favorite);
}

// Outside sound design mode, a single factory preset in the selection locks the whole selection.
bool PresetInfoViewer::InfoModel::CanEdit() const
{
    return controller.isSoundDesignMode() || !info.hasFactory;
}

// Gives empty text for an empty name and also for an unknown one, since without a row the callback
// does not run. A table name cannot be a bound parameter, which is why it is joined into the
// statement.
std::string PresetInfoViewer::InfoModel::FindKey(const std::string& table, const std::string& name)
{
    std::string key;
    if (name.empty())
        return key;
    // The table is one of the two fixed names below; the name is bound.
    controller.getModel().getDatabase().execute("SELECT key_id FROM " + table + " WHERE name = ?", {name},
                                                textCallback, &key);
    return key;
}

std::string PresetInfoViewer::InfoModel::FindPackKey(const std::string& name)
{
    return FindKey("Packs", name);
}

std::string PresetInfoViewer::InfoModel::FindTypeKey(const std::string& name)
{
    return FindKey("Types", name);
}

// Turns a name typed into the pack or type selector into a catalogue entry, so that FindPackKey or
// FindTypeKey can find its key afterwards. A listed item needs nothing, and empty text or the
// marker is not a name.
void PresetInfoViewer::InfoModel::CommitComboEntry(BrowserCombobox& combobox, const std::string& table)
{
    if (combobox.HasSelectedItemText())
        return;
    const std::string text = combobox.GetText();
    if (text.empty() || text == kMultipleSelection)
        return;
    // The NOT EXISTS clause keeps a name that is already there from being inserted twice, so the
    // text is bound once as the value and once for the check.
    if (table == "Packs")
        controller.getModel().getDatabase().execute(
            "INSERT INTO Packs (name, factory) SELECT ?, ? WHERE NOT EXISTS (SELECT 1 FROM Packs WHERE name = ?)",
            {text, std::int64_t{controller.isSoundDesignMode() ? 1 : 0}, text});
    else if (table == "Types")
        controller.getTypeKey(text);
    else
        return;
    combobox.ReloadItemsAllPacks();
    const std::vector<std::string>& items = combobox.GetItems();
    // The reloaded list may lack the new name; it is then put back as text, because the caller
    // reads the selector again.
    if (std::find(items.begin(), items.end(), text) == items.end())
        combobox.SetText(text);
}

bool PresetInfoViewer::InfoModel::IsBrowserAttached() const
{
    return controller.isBrowserAttached();
}

PresetDatabaseModel& PresetInfoViewer::InfoModel::GetDatabaseModel()
{
    return controller.getModel();
}
} // namespace Brivant::JuceBrivantLib
