#pragma once

#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "presets/IPresetManager.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class BrowserCombobox;
class Button;
class OkCancelDialog;
class PresetBrowser;
class PresetBrowserController;
class PresetDatabaseModel;
class SmartFilledComponent;
class TextBox;

/**
    The panel beside the preset browser showing the metadata of the selected presets (name,
    instrument, playlists, sound designer, comment, type, pack, favourite, characteristics), with
    editing, favouriting and deletion. A field in which the presets differ shows the
    multiple-selection marker and is left as it is when saving. Factory presets are edited and
    deleted only in sound design mode. A new unsaved multi turns the panel into a save-as form
    whose Save button emits "SaveAs". Message thread only.
*/
class PresetInfoViewer : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetManager::IListener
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
        /** Marks the selected presets; false when a file did not take the mark. */
        bool SetFavorite(bool favorite);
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

    /** The builder's function of "preset-viewer". */
    static PresetInfoViewer* Create(const xml_tools::XmlNode* node, const std::string& name,
                                    IPresetManager& presetManager);

    PresetInfoViewer(const std::string& name, IPresetManager& presetManager);
    ~PresetInfoViewer() override;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void InitAsynchronouslyAtTheEnd() override;
    bool GetShouldSaveBounds() override { return false; }
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override;
    void OnPresetChanged(const PresetDataId&, bool) override {}

    /** Shows a record in the fields. */
    void ShowInfo(const InfoFields& record);
    /** Reads and shows the browser's selection; drops an edit in progress. */
    void ShowBrowserSelection();
    /** Applies view, edit or save-as state to the fields and buttons. */
    void UpdateEditState();
    /** Writes the edited fields to the selected presets. */
    void SaveEdits();
    /** Links the characteristics grid's selection to the selected presets. */
    void SaveCharacteristics();
    /** Shows a record of the store's new multi and asks for "SaveAs" on Save. */
    void EnterSaveAsMode();
    /** Selects the selection's characteristics in the grid, showing them as its items when asked. */
    void ShowCharacteristics(bool showItems);
    /** Shows every characteristic of the catalogue with the add item. */
    void FillAllCharacteristics();
    /** false: leaves edit mode; true: switches it when edit is allowed. */
    void SetEditMode(bool on);
    /** True when more than one result row is selected. */
    bool IsMultiRowSelection() const;
    bool CanEdit() const { return mModel.CanEdit(); }

    /** Slot "switch-edit-mode". */
    void SwitchEditMode(int value);
    /** Slot "delete-preset". */
    void DeletePreset(int value);
    /** Tells the user why the playlist file could not take what an edit or a deletion changed in it. */
    void ShowPlaylistFileError();
    /** Slot "component-event". */
    void OnComponentEvent();

    bool IsEditMode() const { return mEditMode; }
    bool IsSaveAsMode() const { return mSaveAsMode; }
    InfoModel& GetModel() { return mModel; }

    boost::signals2::signal<void()> mSaveAs;

private:
    IPresetManager& mPresetManager;
    PresetBrowser* mBrowser = nullptr;
    Button* mFavoriteButton = nullptr;
    Button* mEditSaveButton = nullptr;
    Button* mDeleteCancelButton = nullptr;
    SmartFilledComponent* mCharacteristicsGrid = nullptr;
    OkCancelDialog* mConfirmDialog = nullptr;
    InfoModel mModel;
    bool mEditMode = false;
    bool mSaveAsMode = false;
    TextBox* mNameEditor = nullptr;
    TextBox* mInstrumentEditor = nullptr;
    SmartFilledComponent* mPlaylistsViewer = nullptr;
    TextBox* mSoundDesignerEditor = nullptr;
    TextBox* mCommentEditor = nullptr;
    BrowserCombobox* mTypeSelector = nullptr;
    BrowserCombobox* mPackSelector = nullptr;
};
} // namespace Brivant::JuceBrivantLib
