#pragma once

#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "presetfiles/PresetData.h"
#include "description/xml/xml_tools.h"
#include "uiengine/BTopLevelComponent.h"

namespace Brivant::JuceBrivantLib
{
class BrowserCombobox;
class Button;
class EditableSmartFilledComponent;
class IPresetManager;
class OkCancelDialog;
class TextBox;

/** Receives the identity under which the current preset is to be saved. */
class SavePopupListener
{
public:
    virtual void OnSavePreset(const PresetDataId& preset) = 0;

protected:
    ~SavePopupListener() = default;
};

/**
    The save-as form: name, author, pack, type, comment and characteristics of a preset, with OK
    and Cancel. OK checks the fields, closes the form, asks before overwriting an existing preset
    and hands the identity to the listener, which saves; the form itself writes nothing.
*/
class PresetSavePopup : public BTopLevelComponent
{
public:
    static constexpr const char* kNameEditor = "Save Preset Name Editor";
    static constexpr const char* kAuthorEditor = "Save Author Name Editor";
    static constexpr const char* kPackSelector = "Save Pack Selector";
    static constexpr const char* kTypeSelector = "Save Type Selector";
    static constexpr const char* kCommentEditor = "Save Comment Name Editor";
    static constexpr const char* kCharacteristicsGrid = "Save Viewer Characteristics";
    static constexpr const char* kInfoDialog = "missing save as information dialog";
    static constexpr const char* kCancelButton = "Save Buttons Cancel";
    static constexpr const char* kOkButton = "Save Buttons Ok";

    /** The builder's function of "preset-save-popup"; "darkening-parent" defaults to true. */
    static PresetSavePopup* Create(const xml_tools::XmlNode* node, const std::string& name,
                                   IPresetManager& presetManager);

    PresetSavePopup(const std::string& name, IPresetManager& presetManager, bool darkeningParent);
    ~PresetSavePopup() override;

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    /** True when all nine children were found; otherwise logs the missing-child line. */
    bool IsMandatoryButtonsDefined();
    /** Fills the form from a preset; listener receives the accepted identity. */
    void FillFromPreset(const PresetDataId& preset, SavePopupListener* listener);
    /** Shows the information dialog with title and the error subject + text, Ok disabled. */
    void ShowMissingInformation(const std::string& subject, const std::string& title, const std::string& text);
    /** The identity the form describes. */
    PresetDataId BuildPresetDataId();
    /** Checks the form, closes it, asks before an overwrite and hands the identity over. */
    void Accept();

    const PresetDataId& GetPresetId() const { return mPresetId; }
    TextBox* GetNameEditor() const { return mNameEditor; }
    TextBox* GetAuthorEditor() const { return mAuthorEditor; }
    BrowserCombobox* GetPackSelector() const { return mPackSelector; }
    BrowserCombobox* GetTypeSelector() const { return mTypeSelector; }
    TextBox* GetCommentEditor() const { return mCommentEditor; }
    EditableSmartFilledComponent* GetCharacteristicsGrid() const { return mCharacteristicsGrid; }
    OkCancelDialog* GetInfoDialog() const { return mInfoDialog; }

private:
    IPresetManager& mPresetManager;
    SavePopupListener* mListener = nullptr;
    TextBox* mNameEditor = nullptr;
    TextBox* mAuthorEditor = nullptr;
    BrowserCombobox* mPackSelector = nullptr;
    BrowserCombobox* mTypeSelector = nullptr;
    TextBox* mCommentEditor = nullptr;
    EditableSmartFilledComponent* mCharacteristicsGrid = nullptr;
    OkCancelDialog* mInfoDialog = nullptr;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    PresetDataId mPresetId;
};
} // namespace Brivant::JuceBrivantLib
