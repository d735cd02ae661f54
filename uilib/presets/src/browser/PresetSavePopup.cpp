/*
 * Asks for the name, author, pack, type, comment and characteristics under which a preset is to be
 * saved. FillFromPreset loads the widgets and remembers who wants the answer; pressing OK checks
 * the entries, closes the popup, asks before an overwrite and passes the finished identity to that
 * listener, which does the saving. The identity starts as a copy of the preset handed in, so
 * whatever the form does not show is carried over unchanged, apart from the timestamp and the
 * factory flag.
 */
#include "browser/PresetSavePopup.h"

#include <algorithm>
#include <cctype>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "presets/IPresetManager.h"
#include "presetfiles/InstrumentTable.h"
#include "browser/BrowserCombobox.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/SmartFilledComponent.h"
#include "basictools/CException.h"
#include "dialogs/OkCancelDialog.h"
#include "foundation/Log.h"
#include "widgets/core/Button.h"
#include "widgets/core/TextBox.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Stands for a multi that has not been saved: FillFromPreset clears it from the name field and
// Accept refuses it.
constexpr const char* kNewMulti = "New Multi";
constexpr int kNameLength = 21;
constexpr int kSelectorLength = 16;
constexpr int kCommentLength = 250;

template <typename T>
T* FindDescendant(DeclarativeUI::SmartComponent& parent, const char* name)
{
    return dynamic_cast<T*>(parent.FindChildComponent(name, true));
}

// The parameter is an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for text outside ASCII.
std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
} // namespace

PresetSavePopup* PresetSavePopup::Create(const xml_tools::XmlNode* node, const std::string& name,
                                         IPresetManager& presetManager)
{
    // Without the attribute the parent is darkened. The node is read here without a check, so it
    // must not be null.
    bool darkening = true;
    if (const xml_tools::XmlAttribute* attribute = node->first_attribute("darkening-parent"))
        darkening = xml_tools::ParseBoolAttribute(attribute->value(), node->name(), "darkening-parent");
    return new PresetSavePopup(name, presetManager, darkening);
}

PresetSavePopup::PresetSavePopup(const std::string& name, IPresetManager& presetManager, bool darkeningParent)
    : BTopLevelComponent(name, true, false), mPresetManager(presetManager)
{
    SetDarkeningParent(darkeningParent);
}

// The buttons are null when loading never ran or failed, and then no listener was added that would
// have to be removed.
PresetSavePopup::~PresetSavePopup()
{
    if (mCancelButton != nullptr)
        mCancelButton->RemoveListener(this);
    if (mOkButton != nullptr)
        mOkButton->RemoveListener(this);
}

// Tells whether all nine child widgets were found and logs an error if not. Besides checking the
// layout at load time, it guards the methods that use the widgets, so past it they need no null
// checks of their own.
bool PresetSavePopup::IsMandatoryButtonsDefined()
{
    if (mNameEditor != nullptr && mAuthorEditor != nullptr && mPackSelector != nullptr && mTypeSelector != nullptr &&
        mCommentEditor != nullptr && mCharacteristicsGrid != nullptr && mInfoDialog != nullptr &&
        mCancelButton != nullptr && mOkButton != nullptr)
        return true;
    BrivantLog("internal", kLogError, "Missing mandatory button in PresetSavePopup. ", "PresetSavePopup", ":", __LINE__,
               " [ ", "IsMandatoryButtonsDefined", " ] ");
    return false;
}

void PresetSavePopup::UpdateAfterChildrenLoading()
{
    BTopLevelComponent::UpdateAfterChildrenLoading();
    mNameEditor = FindDescendant<TextBox>(*this, kNameEditor);
    mAuthorEditor = FindDescendant<TextBox>(*this, kAuthorEditor);
    mPackSelector = FindDescendant<BrowserCombobox>(*this, kPackSelector);
    mTypeSelector = FindDescendant<BrowserCombobox>(*this, kTypeSelector);
    mCommentEditor = FindDescendant<TextBox>(*this, kCommentEditor);
    mCharacteristicsGrid = FindDescendant<EditableSmartFilledComponent>(*this, kCharacteristicsGrid);
    mInfoDialog = FindDescendant<OkCancelDialog>(*this, kInfoDialog);
    mCancelButton = FindDescendant<Button>(*this, kCancelButton);
    mOkButton = FindDescendant<Button>(*this, kOkButton);
    if (!IsMandatoryButtonsDefined())
    {
        // No listener has been added yet, so the pointers are cleared before the throw to keep the
        // destructor from removing one.
        mCancelButton = nullptr;
        mOkButton = nullptr;
        throw CException("Missing mandatory button in PresetSavePopup", "src/PresetBrowser/PresetSavePopup", 41);
    }
    mNameEditor->SetInputRestrictions(kNameLength, valid_chars);
    mAuthorEditor->SetInputRestrictions(kNameLength, valid_chars);
    mPackSelector->SetInputRestrictions(kSelectorLength, valid_chars);
    mTypeSelector->SetInputRestrictions(kSelectorLength, valid_chars);
    mCommentEditor->SetInputRestrictions(kCommentLength, valid_chars);
    mCharacteristicsGrid->SetInputRestrictions(kSelectorLength, valid_chars);
    mCancelButton->AddListener(this);
    mOkButton->AddListener(this);
}

// Prepares the popup for one save. The listener and the preset are stored before the widget check,
// so they are replaced even when nothing can be shown. The listener is kept as a plain pointer and
// must live until the popup is answered.
void PresetSavePopup::FillFromPreset(const PresetDataId& preset, SavePopupListener* listener)
{
    mListener = listener;
    mPresetId = preset;
    if (!IsMandatoryButtonsDefined())
        return;
    std::string name = preset.name;
    // The placeholder name of an unsaved multi is cleared, so that the user has to type one. A
    // preset of another instrument with the same name keeps it.
    if (name == kNewMulti && preset.instrument == kMultiHostInstrument)
        name.clear();
    mAuthorEditor->SetText(preset.soundDesigner);

    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    const std::vector<std::string> packs = controller.getPackNameList(controller.isSoundDesignMode() ? 2 : 1);
    // The packs on offer depend on sound design mode. A preset from a pack outside that list is
    // proposed for "User" instead, for example one from "Factory" when that pack is not offered.
    const bool listed = std::find(packs.begin(), packs.end(), preset.bank) != packs.end();
    mPackSelector->SetText(listed ? preset.bank : "User");
    mTypeSelector->SetText(preset.type);
    mCommentEditor->SetText(preset.comment);
    mNameEditor->SetText(name);

    std::vector<std::string> characteristics;
    controller.getModel().getDatabase().execute("SELECT name FROM Characteristics ORDER BY LOWER(name) ASC",
                                                textListCallback, &characteristics);
    characteristics.push_back(SmartFilledComponent::kAddItemText);
    // The items have to be shown before the selection is set, because the selection marks names
    // within the list.
    mCharacteristicsGrid->ShowItems(characteristics, true, false);
    mCharacteristicsGrid->SetSelection(preset.characteristics);
    mNameEditor->SetFocus(true);
}

// Joins the subject and the text without a space, so "Preset" and "'s name is mandatory." give
// "Preset's name is mandatory."; a text that needs the space brings it along.
void PresetSavePopup::ShowMissingInformation(const std::string& subject, const std::string& title,
                                             const std::string& text)
{
    if (mInfoDialog == nullptr)
        return;
    mInfoDialog->SetTitle(title);
    // The same dialog also asks the overwrite question in Accept, whose label would otherwise
    // remain above the message.
    mInfoDialog->SetLabelText("");
    mInfoDialog->SetErrorMessage(subject + text, false);
    mInfoDialog->RunModal();
}

// Reads the form into a copy of the preset given to FillFromPreset. If widgets are missing, that
// copy is returned as it is.
PresetDataId PresetSavePopup::BuildPresetDataId()
{
    PresetDataId id = mPresetId;
    if (!IsMandatoryButtonsDefined())
        return id;
    id.name = mNameEditor->GetText();
    id.soundDesigner = mAuthorEditor->GetText();
    id.bank = mPackSelector->GetText();
    id.type = mTypeSelector->GetText();
    id.comment = mCommentEditor->GetText();
    id.characteristics = mCharacteristicsGrid->GetSelectedNames();
    id.timestamp = GetCurrentTimeInSeconds();
    id.factory = mPresetManager.IsSoundDesignerMode();
    if (id.factory)
        BrivantLog("preset", kLogNotice, "Sound Design Mode : save into Factory");
    return id;
}

// Checks the entries in order and stops at the first that fails, with a message and the popup
// still open. Only a complete form goes on to the overwrite question and the listener.
void PresetSavePopup::Accept()
{
    if (!IsMandatoryButtonsDefined())
        return;
    const std::string missing = "Missing information";
    const std::string mandatory = "'s name is mandatory.";
    const std::string pack = mPackSelector->GetText();
    if (mNameEditor->GetText().empty())
        return ShowMissingInformation("Preset", missing, mandatory);
    if (mNameEditor->GetText() == kNewMulti)
        return ShowMissingInformation("Preset Name", "Reserved Name",
                                      std::string(" '") + kNewMulti + "' is a reserved name.");
    if (mAuthorEditor->GetText().empty())
        return ShowMissingInformation("Author", missing, mandatory);
    if (pack.empty())
        return ShowMissingInformation("Bank", missing, mandatory);
    if (mTypeSelector->GetText().empty())
        return ShowMissingInformation("Type", missing, mandatory);
    // The comparison ignores case, so "FACTORY" is refused as well, while sound designers may use
    // the name.
    if (!mPresetManager.IsSoundDesignerMode() && Lowered(pack) == "factory")
        return ShowMissingInformation(pack, "Reserved bank name", " is a reserved bank name");

    // The popup closes before the overwrite question, so a refusal there ends the save and does
    // not lead back to the form. The widgets are read after this call, which therefore must leave
    // their contents in place.
    CloseComponent("");
    const PresetDataId id = BuildPresetDataId();
    if (mPresetManager.PresetExists(id))
    {
        mInfoDialog->SetTitle("Overwrite existing file ?");
        mInfoDialog->SetLabelText("The preset you chose already exists.\nAre you sure you want to overwrite it ?\nThis "
                                  "operation can not be reverted.",
                                  -1);
        mInfoDialog->SetSecondButtonEnabled(true);
        // A result of zero or less means that the overwrite was declined, and the listener then
        // hears nothing.
        if (mInfoDialog->RunModal() <= 0)
        {
            BrivantLog("preset", kLogInfo, "save action canceled by the user to not overwrite another preset ",
                       PresetDataIdToString(id));
            return;
        }
    }
    if (mListener != nullptr)
        mListener->OnSavePreset(id);
}

void PresetSavePopup::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    // Before loading, the button pointers are null, so a null component has to be ruled out before
    // it is compared with them.
    if (component != nullptr && component == mCancelButton)
        CloseComponent("");
    else if (component != nullptr && component == mOkButton)
        Accept();
    else
        BTopLevelComponent::onSmartComponentClicked(component, event);
}

BRIVANT_UI_REGISTRATION(preset_browser_save_popup)
{
    using DeclarativeUI::ElementRegistry;
    using DeclarativeUI::UIBuilder;
    ElementRegistry::RegisterComponent("preset-save-popup", [](const xml_tools::XmlNode* node, const std::string& name,
                                                               UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        IPresetManager* manager = builder.GetPresetManager();
        // The popup keeps a reference to the manager, so a missing one has to stop the creation
        // here.
        if (manager == nullptr)
            throw std::runtime_error("No preset manager for " + name);
        return PresetSavePopup::Create(node, name, *manager);
    });
}
} // namespace Brivant::JuceBrivantLib
