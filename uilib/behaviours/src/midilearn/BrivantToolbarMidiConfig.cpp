#include "midilearn/BrivantToolbarMidiConfig.h"

#include <algorithm>

#include "description/BuildContext.h"
#include "description/TextTools.h"
#include "midimap/IMidiAssignmentManager.h"
#include "dialogs/OkCancelDialog.h"
#include "foundation/Log.h"
#include "widgets/core/Button.h"
#include "widgets/core/ButtonControlled.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kSourceName = "BrivantToolbarMidiConfig";
constexpr const char* kMenuTitle = "MIDI Controller Configs";
constexpr const char* kSaveText = "Save Current Config... ";
constexpr const char* kDeleteText = "Delete Current Config";
constexpr const char* kImportText = "Import Config";
constexpr const char* kExportText = "Export Current Config";
constexpr const char* kSaveMessage = "Please choose a new name \nfor this MIDI configuration";
constexpr const char* kDeleteMessage = "Are you sure you want to delete this config?";
constexpr const char* kNameInUseMessage = "This config name is already in use. Overwrite ?";
constexpr const char* kOverwriteText = "Overwrite";
constexpr int kDialogWidth = 300;
constexpr int kDialogMargin = 20;
constexpr int kMaxNameLength = 32;

/**
    The name typed into the save dialog: its editor's current text (the "Overwrite" button may
    follow an edit made after the last check), else the collected result.
*/
std::string ConfigNameOf(BrivantDialog* dialog)
{
    if (juce::TextEditor* editor = dialog->GetTextEditor(0))
        return editor->getText().toStdString();
    return dialog->GetAttribute(BrivantToolbarMidiConfig::kConfigNameKey);
}
} // namespace

BrivantToolbarMidiConfig::BrivantToolbarMidiConfig(const std::string& name, IMidiAssignmentManager* manager,
                                                   const std::string& extension,
                                                   DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name),
      IViewControlled(generator, paramId, this),
      ISmartComponentListener(name + "_Listener"),
      mExtension(extension),
      mManager(manager)
{
}

BrivantToolbarMidiConfig::~BrivantToolbarMidiConfig()
{
    if (mMidiMenuButton != nullptr)
        mMidiMenuButton->RemoveListener(this);
}

BrivantToolbarMidiConfig* BrivantToolbarMidiConfig::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                           IPresetManager* /*presetManager*/,
                                                           IMidiAssignmentManager* manager,
                                                           DeclarativeUI::BuildContext& context)
{
    std::string extension;
    if (const xml_tools::XmlAttribute* attribute = node->first_attribute(kExtensionAttribute))
        extension = DeclarativeUI::ReplaceAll(std::string(attribute->value()), context.mMacros);
    return new BrivantToolbarMidiConfig(name, manager, extension, context.mGenerator,
                                        static_cast<uint32_t>(manager->GetAssignChangedParamId()));
}

void BrivantToolbarMidiConfig::UpdateAfterChildrenLoading()
{
    mAssignOnButton = dynamic_cast<ButtonControlled*>(FindChildComponent(kAssignOnName, false));
    mMidiMenuButton = dynamic_cast<Button*>(FindChildComponent(kMidiMenuName, false));
    if (mMidiMenuButton != nullptr)
        mMidiMenuButton->AddListener(this);
}

void BrivantToolbarMidiConfig::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component == mMidiMenuButton)
    {
        ShowMidiConfigMenu();
        return;
    }
    BrivantLog("gui", kLogError, "assert fail  => ", "false", "\n", "at file : ", kSourceName, " +", __LINE__, "\n",
               kSourceName, ":", __LINE__, " [ ", "onSmartComponentClicked", " ] ", "No widgets contains the event");
}

juce::PopupMenu BrivantToolbarMidiConfig::BuildMidiConfigMenu() const
{
    const bool hasConfigs = mManager->GetMidiConfigNb() > 0;
    juce::PopupMenu menu;
    menu.addSectionHeader(kMenuTitle);
    menu.addItem(kSaveItem, kSaveText);
    menu.addItem(kDeleteItem, kDeleteText, hasConfigs);
    menu.addSeparator();
    menu.addItem(kImportItem, kImportText);
    menu.addItem(kExportItem, kExportText, hasConfigs);
    menu.addSeparator();
    const std::vector<std::string> names = mManager->GetConfigNames();
    const std::string current = mManager->GetCurrentConfigName();
    for (size_t i = 0; i < names.size(); ++i)
        menu.addItem(kFirstConfigItem + static_cast<int>(i), ToJuceString(names[i]), true,
                     names[i] == current);
    return menu;
}

void BrivantToolbarMidiConfig::ShowMidiConfigMenu()
{
    if (mMidiMenuButton == nullptr)
        return;
    const int chosen = BuildMidiConfigMenu().showAt(mMidiMenuButton, 0, 0, 0, getHeight() / 2);
    HandleMidiConfigMenuResult(chosen);
}

void BrivantToolbarMidiConfig::HandleMidiConfigMenuResult(int id)
{
    if (id == kSaveItem)
    {
        OkCancelDialog dialog(kSaveText, kSaveMessage, [this](BrivantDialog* d) { return OnSaveConfigName(d); }, "", "");
        dialog.setSize(kDialogWidth, 130);
        dialog.SetLabelText(kSaveMessage, 50);
        dialog.mRowInset = kDialogMargin;
        dialog.AddTextEditor(kConfigNameKey, "", mManager->GetCurrentConfigName(), 25, kMaxNameLength,
                             [](BrivantDialog*) { return true; }, false);
        dialog.RunModal();
    }
    else if (id == kDeleteItem)
    {
        const int count = mManager->GetMidiConfigNb();
        if (count < 1)
            BrivantLog("gui", kLogError, "assert fail  => ", "mMidiAssignMgr.GetMidiConfigNb() > 0", "\n", "at file : ",
                       kSourceName, " +", __LINE__, "\n\n", "[LOG] ## ", "mMidiAssignMgr.GetMidiConfigNb()", " = ", count);
        OkCancelDialog dialog(kDeleteText, kDeleteMessage, [this](BrivantDialog* d) { return DeleteCurrentConfig(d); },
                              "", "");
        dialog.setSize(kDialogWidth, 80);
        dialog.SetLabelText(kDeleteMessage, 25);
        dialog.mRowInset = kDialogMargin;
        dialog.RunModal();
    }
    else if (id == kImportItem)
    {
        juce::FileChooser chooser("Import MIDI Configuration File ", juce::File(), GetFileFilter(), true);
        if (chooser.browseForFileToOpen())
            ImportConfigFile(chooser.getResult());
    }
    else if (id == kExportItem)
    {
        const juce::File home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
        juce::FileChooser chooser("Export MIDI Configuration", juce::File(home.getFullPathName() + juce::File::getSeparatorString()),
                                  GetFileFilter(), true);
        if (chooser.browseForFileToSave(true))
            ExportConfigFile(chooser.getResult());
    }
    else if (id >= kFirstConfigItem)
    {
        const std::vector<std::string> names = mManager->GetConfigNames();
        const size_t position = static_cast<size_t>(id - kFirstConfigItem);
        if (position >= names.size())
            return;
        mManager->SetCurrentConfigName(names[position]);
        AnnounceAllChanged();
    }
}

void BrivantToolbarMidiConfig::ImportConfigFile(const juce::File& file)
{
    mManager->LoadWorkingConfigs(file.getFullPathName().toStdString());
}

void BrivantToolbarMidiConfig::ExportConfigFile(const juce::File& file)
{
    // The save replaces the file only once the new one is complete.
    mManager->SaveMIDIConfigs(file.getFullPathName().toStdString(), mManager->GetCurrentConfigName());
}

std::string BrivantToolbarMidiConfig::GetFileFilter() const
{
    return mExtension.empty() ? std::string("*") : "*." + mExtension;
}

bool BrivantToolbarMidiConfig::OnSaveConfigName(BrivantDialog* dialog)
{
    const std::string name = dialog->GetAttribute(kConfigNameKey);
    if (mManager->ConfigExists(name))
    {
        dialog->SetErrorMessage(kNameInUseMessage, true);
        // One "Overwrite" button however often Ok meets a name in use.
        bool hasOverwrite = false;
        for (int i = 0; i < dialog->GetNumButtons(); ++i)
            hasOverwrite = hasOverwrite || dialog->GetButton(i)->getButtonText() == kOverwriteText;
        if (!hasOverwrite)
            dialog->AddButton(kOverwriteText, [this](BrivantDialog* d) { return SaveConfigAs(d); });
        return false;
    }
    SaveConfigAs(dialog);
    return true;
}

bool BrivantToolbarMidiConfig::SaveConfigAs(BrivantDialog* dialog)
{
    const std::string name = ConfigNameOf(dialog);
    auto copy = std::make_unique<MidiAssignmentConfig>(mManager->GetCurrentConfig());
    copy->SetName(name);
    mManager->SetConfig(name, *copy);
    mManager->SetCurrentConfigName(name);
    AnnounceAllChanged();
    return true;
}

bool BrivantToolbarMidiConfig::DeleteCurrentConfig(BrivantDialog* /*dialog*/)
{
    mManager->RemoveConfig(mManager->GetCurrentConfigName());
    AnnounceAllChanged();
    return true;
}

void BrivantToolbarMidiConfig::AnnounceAllChanged()
{
    SetActiveParamsValue(-1.0f, false);
}
} // namespace Brivant::JuceBrivantLib
