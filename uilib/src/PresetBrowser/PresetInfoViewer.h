#pragma once

#include <string>
#include <vector>

namespace Brivant::JuceBrivantLib
{
class BrowserCombobox;
class PresetBrowserController;
class PresetDatabaseModel;

/**
    The preset info viewer: shows and edits the metadata of the presets selected in the browser.
    This form holds the record of one selection that the catalogue reads and writes.
*/
class PresetInfoViewer
{
public:
    /** The text that stands in a field whose value differs between the selected presets. */
    static constexpr const char* kMultipleSelection = "Multiple Selection";

    /** The metadata of the selected presets; a field holding kMultipleSelection differs between them. */
    struct InfoFields
    {
        std::string name;
        std::vector<std::string> keyIds;
        std::string comment;
        std::string packName;
        std::string packId;
        std::string instrumentName;
        std::string soundDesigner;
        std::string typeId;
        std::string typeName;
        std::string favorite;
        std::string filePath;
        bool hasFactory = false;

        /** Empties every field. */
        void Clear() { *this = InfoFields(); }
    };

    /**
        The metadata of the presets selected in the browser, read in one query and folded into one
        record, with the writes of edits, favourites, characteristics and deletions back to the
        catalogue. Message thread only.
    */
    class InfoModel
    {
    public:
        explicit InfoModel(PresetBrowserController& controller);

        /** Replaces the record with the presets of those result rows; nothing for an empty selection. */
        void LoadSelection(const std::vector<int>& rows);
        /** Appends the distinct characteristic names of the selected presets, by name. */
        void GetSelectionCharacteristics(std::vector<std::string>& names);
        /** "(" + the key ids joined by ", " + ")". */
        std::string GetKeyIdList() const;
        /** Writes the edited record to every selected preset, then cleans and refreshes the catalogue. */
        void ApplyEdits(const InfoFields& edited, bool updateCharacteristics);
        /** Links exactly these characteristic names to every selected preset. */
        bool SetCharacteristics(const std::vector<std::string>& names);
        /** Deletes every selected preset with its file. */
        void DeleteSelection();
        size_t GetSelectionCount() const { return info.keyIds.size(); }
        /** Removes packs, types, designers and characteristics no preset uses, in their own transaction. */
        void RemoveUnusedEntries();
        void SetFavorite(bool favorite);
        /** True in sound design mode or when no factory preset is selected. */
        bool CanEdit() const;
        /** True for one selected preset, or when the edited comment is not the multiple-selection marker. */
        bool IsCommentWritable(const InfoFields& edited) const;
        /** The key of the pack (type) of that name; empty when there is none. */
        std::string FindPackKey(const std::string& name);
        std::string FindTypeKey(const std::string& name);
        /** Enters a new pack ("Packs") or type ("Types") typed into the combo box. */
        void CommitComboEntry(BrowserCombobox& combobox, const std::string& table);

        bool IsBrowserAttached() const;
        PresetBrowserController& GetController() { return controller; }
        PresetDatabaseModel& GetDatabaseModel();
        const InfoFields& GetInfo() const { return info; }

        /** Folds one value into a field: the first value stays, a differing one gives the marker. */
        static void MergeInfoValue(std::string& field, const std::string& value);
        /** The row callback of the selection query; its context is an InfoFields. */
        static int presetInfoCallback(void* context, int count, char** values, char** names);

    private:
        std::string FindKey(const std::string& table, const std::string& name);

        PresetBrowserController& controller;
        InfoFields info;
    };
};
} // namespace Brivant::JuceBrivantLib
