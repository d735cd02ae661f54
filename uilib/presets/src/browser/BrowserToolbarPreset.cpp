/*
 * Drives the toolbar that names the current preset and steps, loads, saves, imports and exports
 * presets. A load leaves a path and slot pending; timerCallback stages the file in mStagedPreset,
 * polls the manager's preload, then hands the preset over and emits the signals. A save resolves
 * which identity is meant, passes through the popup or goes straight on, and ends in OnSavePreset.
 * The buttons are looked up in UpdateAfterChildrenLoading, the browser and save popup in
 * InitAfterAllGUILoaded. Slot 0 stands for the whole preset, and slot n for child n - 1.
 */
#include "browser/BrowserToolbarPreset.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <stdexcept>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/PixelMath.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "browser/ErrorMessageDialog.h"
#include "presets/browser/PresetBrowser.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/SmartFilledComponent.h"
#include "basictools/CException.h"
#include "skin/images/BrivantImageManager.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "widgets/core/Button.h"
#include "widgets/core/ButtonControlled.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Quiet time after the last step or menu choice before the preset is read, so quick stepping does
// not load every preset passed on the way.
constexpr int kReloadDelayMs = 150;
constexpr int kPreloadPollMs = 20;
// With a 20 ms pause after each refusal, 599 attempts wait at least 11980 ms, about 12 seconds,
// before timerCallback stops asking.
constexpr std::uint64_t kMaxPreloadAttempts = 599;
constexpr const char* kNewMulti = "New Multi";

bool IsMulti(const PresetDataId& id)
{
    return id.mode == Multi;
}
} // namespace

// Macros in the extension are replaced and the popup height is evaluated as an expression before
// it becomes pixels. The unique_ptr owns the toolbar until the last line, so an exception from the
// evaluator destroys it; after release() the caller owns the raw pointer.
BrowserToolbarPreset* BrowserToolbarPreset::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                   IPresetManager& presetManager,
                                                   const DeclarativeUI::BuildContext& context,
                                                   DeclarativeUI::UIBuilder* builder)
{
    std::string extension;
    if (const xml_tools::XmlAttribute* attribute = node->first_attribute("extension"))
        extension = DeclarativeUI::ReplaceAll(attribute->value(), context.mMacros);
    auto toolbar = std::make_unique<BrowserToolbarPreset>(name, presetManager, extension,
                                                          static_cast<unsigned int>(context.mSlotIndex));
    if (const xml_tools::XmlAttribute* height = node->first_attribute("popup-item-height"))
        toolbar->SetPopupItemHeight(
            DeclarativeUI::ToPixels(DeclarativeUI::ExpressionEvaluator(height->value()).evaluate(context.mNumericConstants)));
    toolbar->SetUIBuilder(builder);
    return toolbar.release();
}

// Publishes the signals and slots under the strings by which connections find them, so renaming
// one breaks whatever connects to it. The toolbar then enters itself in the manager's listener set
// and leaves it in the destructor, which means the manager must outlive the toolbar.
BrowserToolbarPreset::BrowserToolbarPreset(const std::string& name, IPresetManager& presetManager,
                                           const std::string& extension, unsigned int slotIndex)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mPresetManager(presetManager),
      mSlotIndex(slotIndex),
      mExtension(extension),
      mTypeMenu(presetManager, 2)
{
    using namespace DeclarativeUI;
    RegisterSignal("LoadPreset", kSignalVoid, &mLoadPreset);
    RegisterSignal("LoadPresetMulti", kSignalVoid, &mLoadPresetMulti);
    RegisterSignal("StartLoadingSinglePolydeckOnAnotherInstrument", kSignalVoid, &mStartLoadingOnAnotherInstrument);
    RegisterSignal("ChangeCurrentPresetName", kSignalString, &mChangeCurrentPresetName);
    RegisterSignal("ChangeCurrentPresetMultiName", kSignalString, &mChangeCurrentPresetMultiName);
    RegisterSignal("ChangeCurrentInstrumentName", kSignalString, &mChangeCurrentInstrumentName);
    RegisterSignal("StartLoadPresetMulti", kSignalVoid, &mStartLoadPresetMulti);
    RegisterSignal("StopLoadPresetMulti", kSignalVoid, &mStopLoadPresetMulti);
    RegisterSignal("StartLoadPreset", kSignalVoid, &mStartLoadPreset);
    RegisterSignal("StopLoadPreset", kSignalVoid, &mStopLoadPreset);
    RegisterSignal("SlotX_PresetNameChanged", kSignalStringInt, &mSlotPresetNameChanged);
    RegisterSignal("SlotX_InstrumentNameChanged", kSignalStringInt, &mSlotInstrumentNameChanged);
    RegisterSignal("OpenAudioSettings", kSignalVoid, &mOpenAudioSettings);
    RegisterSignal("OpenAbout", kSignalVoid, &mOpenAbout);

    // UpdateAfterChildrenLoading connects to GetNext and GetPrevious by these exact names and
    // throws when the connection fails.
    RegisterSlot("GetNext", kSignalDouble, std::function<void(double)>([this](double v) { LoadNextPreset(v); }));
    RegisterSlot("GetPrevious", kSignalDouble, std::function<void(double)>([this](double v) { LoadPreviousPreset(v); }));
    RegisterSlot("NewPresetToLoad", kSignalStringInt, std::function<void(const std::string&, int)>(
                                                          [this](const std::string& path, int slot) { LoadPresetFileNow(path, slot); }));
    RegisterSlot("ConvertSingleToMulti", kSignalVoid, std::function<void()>([this] { mPresetManager.ConvertSingleToMulti(); }));
    RegisterSlot("ConvertSingleToMultiUsingSlots", kSignalVoid,
                 std::function<void()>([this] { ConvertSingleToMultiUsingSlots(); }));
    RegisterSlot("ResultListChanged", kSignalVoid, std::function<void()>([this] { UpdateTypeButtonText(); }));
    RegisterSlot("ResetSlot", kSignalInt, std::function<void(int)>([this](int slot) { ResetSlot(slot); }));
    // SaveSlot and SaveAs both force the popup; a save without it is reached only through the Save
    // entry of the settings menu.
    RegisterSlot("SaveSlot", kSignalInt, std::function<void(int)>([this](int slot) { SavePresetOfSlot(true, slot); }));
    RegisterSlot("SaveAs", kSignalVoid, std::function<void()>([this] { SavePresetOfSlot(true, 0); }));
    RegisterSlot("SetSlotEdited", kSignalInt, std::function<void(int)>([this](int slot) {
                     mPresetManager.SetCurrentSlot(static_cast<unsigned int>(slot));
                 }));
    RegisterSlot("SetAudioSettingsEnabled", kSignalInt,
                 std::function<void(int)>([this](int value) { SetAudioSettingsEnabled(value); }));
    RegisterSlot("SetPresetName", kSignalStringInt, std::function<void(const std::string&, int)>(
                                                        [this](const std::string& name, int slot) { SetPresetName(name, slot); }));
    mPresetManager.mListeners.insert(this);
}

BrowserToolbarPreset::~BrowserToolbarPreset()
{
    stopTimer();
    // Listeners were added to all five buttons or to none, because UpdateAfterChildrenLoading
    // drops the whole set when one is missing.
    if (IsMandatoryButtonsDefined())
        for (Button* button : {mTypeButton, mPresetNameButton, mSettingsButton, mNextButton, mPreviousButton})
            button->RemoveListener(this);
    mPresetManager.mListeners.erase(this);
}

// Not a silent query: each call that finds a button missing also writes an error to the log.
bool BrowserToolbarPreset::IsMandatoryButtonsDefined() const
{
    if (mTypeButton != nullptr && mPresetNameButton != nullptr && mSettingsButton != nullptr && mNextButton != nullptr &&
        mPreviousButton != nullptr)
        return true;
    BrivantLog("internal", kLogError, "Missing mandatory button in toolbar. ", "BrowserToolbarPreset", ":", __LINE__,
               " [ ", "IsMandatoryButtonsDefined", " ] ");
    return false;
}

void BrowserToolbarPreset::UpdateAfterChildrenLoading()
{
    const auto button = [this](const char* name) { return dynamic_cast<Button*>(FindChildComponent(name, false)); };
    mTypeButton = button("Toolbar_Preset_Type");
    mPresetNameButton = button("Toolbar_Preset_Preset");
    mSettingsButton = button("Toolbar_Settings_Button");
    mPreviousButton = button("Toolbar_Preset_Previous");
    mNextButton = button("Toolbar_Preset_Next");
    if (!IsMandatoryButtonsDefined())
    {
        // Dropping all five keeps a half-filled toolbar from acting on some buttons. The later
        // null checks then skip the button work, while loading and saving can still run.
        mTypeButton = mPresetNameButton = mSettingsButton = mPreviousButton = mNextButton = nullptr;
        return;
    }
    // The value signal exists on ButtonControlled only, so the connections are made when both
    // buttons are of that type; plain buttons are served by onSmartComponentClicked.
    auto* next = dynamic_cast<ButtonControlled*>(mNextButton);
    auto* previous = dynamic_cast<ButtonControlled*>(mPreviousButton);
    if (next != nullptr && previous != nullptr)
    {
        const auto connect = [this](ButtonControlled* source, const char* which, const char* slot) {
            if (!DeclarativeUI::SignalConnector(source, this).Connect("ParameterValueChanged", slot))
                throw CException(std::string("Cannot connect signal ") + "ParameterValueChanged" + " from ButtonControlled " +
                                     which + " to slot " + slot + " from BrowserToolbarPreset",
                                 "UpdateAfterChildrenLoading", __LINE__);
        };
        connect(next, "Next", "GetNext");
        connect(previous, "Previous", "GetPrevious");
    }
    for (Button* b : {mTypeButton, mPresetNameButton, mSettingsButton, mNextButton, mPreviousButton})
        b->AddListener(this);
    mTypeButton->mText = "ALL TYPES";
    mTypeButton->repaint();
    // Stored as a share of the toolbar's height so that menus scale with the window: a 20 pixel
    // item in a 40 pixel toolbar gives 0.5, and 40 pixel items once the toolbar is 80 high. A
    // toolbar without height gives 0 instead of a division by zero.
    mPopupItemHeightRatio = getHeight() > 0 ? static_cast<float>(mPopupItemHeight) / static_cast<float>(getHeight()) : 0.0f;
    LoadMenuIcons();
    // LoadMenuIcons may return early, and a single drawable may be null even when its path was
    // found, so the icons themselves are tested.
    const bool iconsLoaded = std::all_of(mMenuIcons.begin(), mMenuIcons.end(), [](juce::Drawable* d) { return d != nullptr; });
    if (iconsLoaded && GetCurrentInstrumentIndex() == kMultiHostInstrument)
        ApplyStudioLayout();
}

// Works in two passes: all seven paths are resolved first, and one without an image ends the
// method before any icon is assigned. The order of ids fixes the index that BuildSettingsMenu
// passes to Icon: index 2 is image 3, used for both exports, and index 3 is image 4, used for the
// import. Reordering the list moves icons to other entries.
void BrowserToolbarPreset::LoadMenuIcons()
{
    BrivantImageManager* images = BrivantImageManager::GetInstance();
    const int ids[] = {6, 7, 3, 4, 5, 8, 9};
    std::array<std::string, 7> names;
    for (size_t i = 0; i < names.size(); ++i)
    {
        names[i] = images->GetPredefinedImagePath(ids[i]);
        if (images->GetImagePath(names[i]).empty())
            return;
    }
    for (size_t i = 0; i < names.size(); ++i)
        mMenuIcons[i] = images->GetDrawable(names[i]);
}

// The menu takes ownership of the drawable it is given, so it gets a copy and the stored icon
// stays usable the next time the menu is built. A null result gives an entry without an icon.
std::unique_ptr<juce::Drawable> BrowserToolbarPreset::Icon(int index) const
{
    juce::Drawable* icon = mMenuIcons[static_cast<size_t>(index)];
    return icon != nullptr ? icon->createCopy() : nullptr;
}

// Hides the type button and closes the gap it leaves. With the type button at x = 10 and the name
// button at x = 110, the shift is 100, and a next button at x = 300 lands at 200. The shift is
// taken once, before the name button moves, so the three buttons keep their spacing.
void BrowserToolbarPreset::ApplyStudioLayout()
{
    mTypeButton->CloseComponent("");
    const int shift = mPresetNameButton->getX() - mTypeButton->getX();
    const auto move = [this](SmartComponent* child, int dx) {
        const juce::Rectangle<int> b = child->getBounds().translated(-dx, 0);
        child->setBounds(b);
        SetChildRelativeBounds(child, b.getX(), b.getY(), b.getWidth(), b.getHeight());
    };
    move(mPresetNameButton, shift);
    move(mPreviousButton, shift);
    move(mNextButton, shift);
    // The name button stays in place but is disabled, and its colours are set to zero alpha.
    // DrawOverChildren still uses its bounds and its text colour.
    mPresetNameButton->setEnabled(false);
    const juce::Colour clear(0x00ffffffu);
    mPresetNameButton->mDisabledColour = clear;
    mPresetNameButton->mForegroundColour = clear;
    mPresetNameButton->mHoverColour = clear;
    if (auto* library = dynamic_cast<Button*>(FindChildComponent("Toolbar_Preset_Lib", false)))
    {
        library->SetIconText("\xee\xa5\xaf");
        library->mTooltip = "Studio View";
    }
}

// Needs the complete component tree, as both lookups search it from the root. A null root ends in
// the first exception, before root is used for the popup. OnPresetManagerChanged comes last
// because it does nothing until mPresetBrowser is set.
void BrowserToolbarPreset::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    mPresetBrowser = root != nullptr ? dynamic_cast<PresetBrowser*>(root->FindChildComponent("Smart_preset_browser", true))
                                     : nullptr;
    if (mPresetBrowser == nullptr)
        throw std::runtime_error("Mandatory component preset browser not found in BrowserToolbarPreset");
    mPresetManager.GetPresetBrowserController().setSoundDesignMode(mPresetManager.IsSoundDesignerMode());
    mSavePopup = dynamic_cast<PresetSavePopup*>(root->FindChildComponent("PresetSavePopup", true));
    if (mSavePopup == nullptr)
        throw std::runtime_error("Mandatory component preset save popup not found in BrowserToolbarPreset");
    OnPresetManagerChanged();
}

void BrowserToolbarPreset::visibilityChanged()
{
    // With no load pending, the callback one second later only releases the step buttons and
    // checks that the database was loaded. Loads share this timer, so a wait already running is
    // restarted with this delay.
    startTimer(1000);
}

void BrowserToolbarPreset::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    // The menu opens only when the click left the button switched on; a click that switches it off
    // matches no other branch and does nothing.
    if (component == mSettingsButton && mSettingsButton->GetToggleState())
        ShowSettingsMenu();
    else if (component == mPresetNameButton)
    {
        // The menu call blocks until the menu closes, so the button looks pressed for exactly that
        // time.
        mPresetNameButton->SetToggleState(true);
        ShowResultsMenu();
        mPresetNameButton->SetToggleState(false);
    }
    else if (component == mTypeButton)
        ShowTypeMenu();
    else if (component == mNextButton)
        LoadNextPreset(1.0);
    else if (component == mPreviousButton)
        LoadPreviousPreset(1.0);
}

void BrowserToolbarPreset::LoadNextPreset(double value)
{
    LoadStep(value, true);
}

void BrowserToolbarPreset::LoadPreviousPreset(double value)
{
    LoadStep(value, false);
}

// Common path of both step directions. The comparison is written so that zero, negative values and
// NaN all fail it, and a negative index from the controller means there is nowhere to step. The
// selection is read back from the model in RestartPreviousNextReloadTimer, which is why that call
// closes the method.
void BrowserToolbarPreset::LoadStep(double value, bool next)
{
    if (!(value > 0.0))
        return;
    BrivantLog("preset", kLogNotice,
               next ? "Load Next Preset - val:" : "Load Previous Preset - val:", std::to_string(value));
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    const int index = next ? controller.getNextPresetIndex() : controller.getPreviousPresetIndex();
    if (index < 0)
        return;
    if (mPresetBrowser != nullptr)
    {
        mPresetBrowser->ShowSelectedRow(index);
        mPresetBrowser->mNewPresetToDisplay("", 0);
    }
    RestartPreviousNextReloadTimer();
}

// Takes the model's selected preset as the pending load for slot 0 and shows its name at once,
// ahead of the load. Restarting the timer merges quick steps: five clicks 50 ms apart lead to one
// callback, 150 ms after the fifth.
void BrowserToolbarPreset::RestartPreviousNextReloadTimer()
{
    PresetDatabaseModel& model = mPresetManager.GetPresetBrowserController().getModel();
    mPendingPresetPath = model.getSelectedFilePath();
    mPendingSlot = 0;
    const PresetDataId& selected = model.getSelectedPreset();
    BrivantLog("preset", kLogNotice, "PreviousNextReloadTimer Selected : ", selected.bank, ",", selected.name);
    if (mPresetNameButton != nullptr)
    {
        mPresetNameButton->mText = selected.name;
        mPresetNameButton->repaint();
    }
    stopTimer();
    startTimer(kReloadDelayMs);
}

// Loads without the delay used for stepping. Only the toolbar with slot index 0 may replace the
// whole preset, and requests are refused while preset info is being edited. Clearing mStagedPreset
// discards a load that is still being polled, since timerCallback would otherwise go on with the
// old staged preset and not read the new path.
void BrowserToolbarPreset::LoadPresetFileNow(const std::string& path, int slot)
{
    if (slot == 0 && mSlotIndex != 0)
    {
        BrivantLog("preset", kLogWarning, "Cannot load a preset on slot 0 in other toolbar than the main ones");
        return;
    }
    if (mPresetManager.mInfoEditing)
    {
        BrivantLog("preset", kLogWarning, "Do not load the preset when we changed its info through the info panel");
        return;
    }
    mStagedPreset = PresetData();
    mPendingPresetPath = path;
    mPendingSlot = slot;
    timerCallback();
}

// Uses the load path with an empty file path. StagePresetFile cannot open it, so for a nonzero
// slot it stages the current preset with that slot removed.
void BrowserToolbarPreset::ResetSlot(int slot)
{
    mStagedPreset = PresetData();
    mPendingPresetPath.clear();
    mPendingSlot = slot;
    timerCallback();
}

// Leaves mLastLoadedPath alone, because the next request is compared with it.
void BrowserToolbarPreset::ResetPendingLoad()
{
    mStagedPreset = PresetData();
    mPendingPresetPath.clear();
    mPendingSlot = 0;
    mPreloadDone = false;
}

// One pass of the load sequence, run by the timer or called directly. It stops the timer first and
// starts it again only while the preload is refused, so a finished or rejected load leaves no
// timer running.
void BrowserToolbarPreset::timerCallback()
{
    stopTimer();
    if (mNextButton != nullptr)
        mNextButton->SetToggleState(false);
    if (mPreviousButton != nullptr)
        mPreviousButton->SetToggleState(false);

    // Checked only while the toolbar is on screen, so the modal dialog cannot open for a hidden
    // one.
    if (isShowing() && !mPresetManager.GetPresetBrowserController().getModel().getDatabase().IsLoaded())
    {
        ErrorMessageDialog dialog("Error");
        dialog.SetErrorMessage("Some critical files are corrupted. Please reinstall your plugin.", true);
        dialog.RunModal();
    }
    if (!HasPendingLoad())
        return;
    // A filled staged preset means this is a polling pass: the file was read in an earlier pass
    // and must not be read again.
    if (!IsStagedPresetFilled())
    {
        mPresetManager.SetCurrentSlot(0);
        boost::system::error_code error;
        // A path that does not exist as given is tried below the presets root. With the root
        // /data/presets, the path User/Pad becomes /data/presets/User/Pad; the separator is added
        // only when neither side has one. The error_code overload keeps a failing lookup from
        // throwing.
        if (!mPendingPresetPath.empty() && !boost::filesystem::exists(mPendingPresetPath, error))
        {
            // The root carries no trailing separator.
            const std::string root = GetPresetsRootFolder();
            const bool separated = (!root.empty() && root.back() == '/') || mPendingPresetPath.front() == '/';
            mPendingPresetPath = root + (separated ? "" : "/") + mPendingPresetPath;
        }
        // Compared after the root was added, so a relative and a full path to the same file count
        // as equal. mLastLoadedPath is set by loads on slot 0 only, and
        // ConvertSingleToMultiUsingSlots clears it so that the same file can be loaded again.
        if (!mPendingPresetPath.empty() && mPendingPresetPath == mLastLoadedPath)
        {
            BrivantLog("preset", kLogWarning, "Preset already loaded : ", mPendingPresetPath);
            return;
        }
        StagePresetFile(mPendingSlot, mPendingPresetPath, GetCurrentInstrumentIndex());
    }
    // Each refusal schedules another pass and returns with the staged preset kept. Once 599
    // attempts have been refused, the next pass logs an error and goes on to LoadPreset without a
    // successful preload, so a slow preload cannot hold the toolbar for good.
    if (!mPreloadDone)
    {
        ++mPreloadAttempts;
        if (mPreloadAttempts <= kMaxPreloadAttempts)
        {
            if (!mPresetManager.PreloadPreset(mStagedPreset, static_cast<unsigned int>(mPendingSlot)))
            {
                startTimer(kPreloadPollMs);
                BrivantLog("preset", kLogInfo, "Waiting for preload to succeed");
                return;
            }
        }
        else
        {
            BrivantLog("preset", kLogError, "Preload takes too much time to succeed");
        }
    }
    mPreloadAttempts = 0;
    // A callback arriving before ResetPendingLoad then skips the preload instead of asking for it
    // again.
    mPreloadDone = true;
    mPresetManager.LoadPreset(mStagedPreset, static_cast<unsigned int>(mPendingSlot));
    // Uses the same test on the same staged preset as the start signals in StagePresetFile, so a
    // start for a multi is answered by the stop for a multi.
    if (IsMulti(mStagedPreset.id))
        mStopLoadPresetMulti();
    else
        mStopLoadPreset();
    if (mNextButton != nullptr)
        mNextButton->setEnabled(true);
    if (mPreviousButton != nullptr)
        mPreviousButton->setEnabled(true);
    NotifyPresetLoaded();
    // Comes last because the load and the stop signal still need the staged preset and slot. Until
    // it runs, ConvertSingleToMultiUsingSlots refuses to work.
    ResetPendingLoad();
}

// Fills mStagedPreset from a file and announces the load; nothing reaches the manager's state
// here. That state is still the old preset, which lets the method compare old and new instruments.
void BrowserToolbarPreset::StagePresetFile(int slot, const std::string& path, InstrumentIndex instrumentMode)
{
    const PresetData& current = mPresetManager.mState.preset;
    // A look that does not block on a fifo: the reader refuses what is no preset file, and names it.
    if (!CanOpenForReading(path))
    {
        // Without a readable file, a slot load stages the current preset minus that slot, so
        // loading it empties the slot and keeps the others. For slot 0 there is nothing to keep,
        // and an empty preset is staged.
        if (slot != 0)
        {
            mStagedPreset = current;
            PresetData::RemoveSlot(mStagedPreset, static_cast<unsigned int>(slot));
        }
        else
        {
            mStagedPreset = PresetData();
        }
        return;
    }
    mStagedPreset = PresetData();
    LoadPresetFile(path, mStagedPreset, true);
    mPendingSlot = slot;
    // A nonzero slot puts the file's preset on that slot in Multi mode. On slot 0 the file stands
    // for the whole preset, except that in the multi host a file of another instrument is put on
    // slot 1 in Single mode.
    if (slot != 0)
    {
        PresetData::LoadOnSlot(mStagedPreset, static_cast<unsigned int>(slot), Multi);
    }
    else
    {
        if (instrumentMode == kMultiHostInstrument && mStagedPreset.id.instrument != kMultiHostInstrument)
            PresetData::LoadOnSlot(mStagedPreset, 1, Single);
        mLastLoadedPath = path;
    }
    if (IsMulti(mStagedPreset.id))
        mStartLoadPresetMulti();
    else
        mStartLoadPreset();
    if (instrumentMode == kMultiHostInstrument)
    {
        const size_t slots = GetNbSlotsForInstrument(kMultiHostInstrument);
        // The signal is skipped only if both presets have the full number of children, at least
        // two, and agree in the first two instruments. Going from children A, B to A, C emits it,
        // as does a preset with too few children. The size tests come first, so children[1] is
        // read only when it exists.
        const bool sameInstruments = current.children.size() == slots && mStagedPreset.children.size() == slots &&
                                     slots >= 2 && current.children[0].instrument == mStagedPreset.children[0].instrument &&
                                     current.children[1].instrument == mStagedPreset.children[1].instrument;
        if (!sameInstruments)
            mStartLoadingOnAnotherInstrument();
    }
    // While the load runs, the step buttons follow the toolbar's own state; timerCallback enables
    // them when the load is done.
    if (mNextButton != nullptr)
        mNextButton->setEnabled(isEnabled());
    if (mPreviousButton != nullptr)
        mPreviousButton->setEnabled(isEnabled());
}

// The slot index counts from 1, so the toolbar of slot 2 reads children[1]. Index 0, or one past
// the children, gives the identity of the whole preset.
PresetDataId BrowserToolbarPreset::GetSlotPresetDataId() const
{
    const PresetData& current = mPresetManager.mState.preset;
    if (mSlotIndex > 0 && mSlotIndex <= current.children.size())
        return current.children[mSlotIndex - 1];
    return current.id;
}

// Follows the same rule for the groups, with the children of the whole preset as the fallback.
std::vector<PresetDataId> BrowserToolbarPreset::GetSlotPresetList() const
{
    const PresetData& current = mPresetManager.mState.preset;
    if (mSlotIndex > 0 && mSlotIndex <= current.groups.size())
        return current.groups[mSlotIndex - 1];
    return current.children;
}

void BrowserToolbarPreset::NotifyPresetLoaded()
{
    if (IsMulti(GetSlotPresetDataId()))
        mLoadPresetMulti();
    else
        mLoadPreset();
    EmitPresetNames();
}

// Sends the name of this toolbar's own slot, with the modified marker appended, through the multi
// or the single signal. Only the toolbar with index 0 goes on to report the slots, so several
// toolbars do not repeat them. The index sent there counts from 0, unlike the slot numbers used
// for loading and saving: slot 1 is reported as 0.
void BrowserToolbarPreset::EmitPresetNames()
{
    const PresetDataId slotPreset = GetSlotPresetDataId();
    const std::string text = slotPreset.name + mPresetManager.GetModifiedIndicator();
    if (IsMulti(slotPreset))
        mChangeCurrentPresetMultiName(text);
    else
        mChangeCurrentPresetName(text);
    if (mSlotIndex != 0)
        return;
    const PresetData& current = mPresetManager.mState.preset;
    if (IsMulti(current.id))
    {
        for (size_t i = 0; i < current.children.size(); ++i)
        {
            mSlotPresetNameChanged(current.children[i].name, static_cast<int>(i));
            mSlotInstrumentNameChanged(GetInstrumentName(current.children[i].instrument), static_cast<int>(i));
        }
    }
    else
    {
        mChangeCurrentInstrumentName(GetInstrumentName(current.GetInstrumentIndex()));
    }
}

void BrowserToolbarPreset::OnPresetManagerChanged()
{
    // Until InitAfterAllGUILoaded has found the browser, notifications are dropped; that method
    // calls this one itself to catch up.
    if (mPresetBrowser == nullptr)
        return;
    repaint();
    OnCurrentPresetChanged();
}

void BrowserToolbarPreset::OnCurrentPresetChanged()
{
    if (mPresetNameButton != nullptr)
    {
        mPresetNameButton->mText = GetSlotPresetDataId().name + mPresetManager.GetModifiedIndicator();
        mPresetNameButton->repaint();
    }
    if (mSlotIndex == 0)
    {
        const PresetData& current = mPresetManager.mState.preset;
        PresetDataId selection = current.id;
        // In the multi host a single preset is wrapped, and the browser is asked to select the
        // wrapped child instead of the host's own identity.
        if (current.id.instrument == kMultiHostInstrument && !IsMulti(current.id) && !current.children.empty())
            selection = current.children.front();
        if (mPresetBrowser != nullptr)
            mPresetBrowser->SelectPreset(selection);
    }
    NotifyPresetLoaded();
    setEnabled(true);
}

// A lighter update than OnCurrentPresetChanged: it refreshes names but emits no load signal and
// leaves the browser's selection alone. The button is repainted only when its text differs,
// whereas the name signals go out on every call. With useSlot the name comes from this toolbar's
// slot, otherwise from the argument.
void BrowserToolbarPreset::OnPresetChanged(const PresetDataId& preset, bool useSlot)
{
    if (mPresetNameButton != nullptr)
    {
        const std::string text = (useSlot ? GetSlotPresetDataId().name : preset.name) + mPresetManager.GetModifiedIndicator();
        if (mPresetNameButton->mText != text)
        {
            mPresetNameButton->mText = text;
            mPresetNameButton->repaint();
        }
    }
    EmitPresetNames();
}

void BrowserToolbarPreset::DrawOverChildren(juce::Graphics& g)
{
    if (mPresetNameButton == nullptr)
        return;
    g.setColour(mPresetNameButton->mTextColour);
    // The circles mark single or multi in the multi host only; other instruments get no mark.
    if (GetCurrentInstrumentIndex() != kMultiHostInstrument)
        return;
    const juce::Rectangle<int> bounds = mPresetNameButton->getBounds();
    const int h = bounds.getHeight();
    // All measures derive from the button's height. For x = 100, y = 0, width 200 and height 40,
    // the circle is 8 wide at left 288 and top 16, so it is centred vertically. A multi adds a
    // second one at left 284, overlapping the first by half.
    const float diameter = static_cast<float>(h / 5);
    const float left = static_cast<float>(bounds.getX() + bounds.getWidth() - h / 5 - h / 10);
    const float top = static_cast<float>(bounds.getY() + h / 2 - h / 10);
    g.drawEllipse(left, top, diameter, diameter, 1.5f);
    if (IsMulti(mPresetManager.mState.preset.id))
        g.drawEllipse(left - static_cast<float>(h / 10), top, diameter, diameter, 1.5f);
}

void BrowserToolbarPreset::SetPresetName(const std::string& name, int slot)
{
    mPresetManager.SetSlotPresetName(name, static_cast<unsigned int>(slot));
}

// Finds the identity a save is about and corrects slot to match. Outside the multi host only the
// whole preset can be saved, so slot becomes 0. In the host a single preset turns any slot into 1,
// and a multi keeps the slot asked for, with 0 meaning the multi itself. A slot past the children
// returns the outer identity with slot unchanged; BuildPresetDataForSave then refuses it.
PresetDataId BrowserToolbarPreset::ResolveSavePresetDataId(const PresetData& preset, int& slot)
{
    if (preset.id.instrument != kMultiHostInstrument)
    {
        slot = 0;
        return preset.id;
    }
    if (IsMulti(preset.id) && slot == 0)
        return preset.id;
    if (!IsMulti(preset.id))
        slot = 1;
    if (slot > 0 && static_cast<size_t>(slot) <= preset.children.size())
        return preset.children[static_cast<size_t>(slot - 1)];
    return preset.id;
}

// Works on a copy, so the current preset stays untouched if the save fails. For a multi, saving
// slot 2 replaces children[1] and keeps the outer identity. For a single in the host, the new
// identity goes into both places: the child keeps its own instrument, while the outer one is given
// the host instrument and Single mode.
PresetData BrowserToolbarPreset::BuildPresetDataForSave(const PresetDataId& newId, const PresetData& current, int slot)
{
    PresetData data = current;
    if (slot <= 0)
    {
        data.id = newId;
        return data;
    }
    const size_t child = static_cast<size_t>(slot - 1);
    if (!IsMulti(current.id))
    {
        data.id = newId;
        data.id.instrument = kMultiHostInstrument;
        data.id.mode = Single;
    }
    // A slot past the children has no identity to replace: the save is refused by an empty identity.
    if (child >= data.children.size())
        return PresetData();
    data.children[child] = newId;
    return data;
}

void BrowserToolbarPreset::SavePresetOfSlot(bool forcePopup, int slot)
{
    int effective = slot;
    PresetDataId id = ResolveSavePresetDataId(mPresetManager.mState.preset, effective);
    // Remembered in a member because OnSavePreset receives only an identity, and the popup may
    // leave time between the two calls.
    mSaveSlot = effective;
    bool openPopup = forcePopup || id.name == kNewMulti;
    // Outside sound designer mode a factory preset is not to be overwritten, so the user is led to
    // the popup to save under another identity.
    if (id.factory && !mPresetManager.IsSoundDesignerMode())
    {
        BrivantLog("preset", kLogNotice, "can t save factory preset, use save as instead");
        openPopup = true;
    }
    if (id.name.empty() || id.bank.empty())
    {
        BrivantLog("preset", kLogNotice, "can t save preset with no name or bank or type, use save as instead p b t ",
                   PresetDataIdToString(id));
        openPopup = true;
    }
    id.version = mPresetManager.GetInstrumentVersionString(id.instrument);
    if (openPopup && mSavePopup != nullptr)
    {
        mSavePopup->FillFromPreset(id, this);
        mSavePopup->OpenComponent("");
        return;
    }
    // Stamped only on the direct path; the popup receives the identity with its previous
    // timestamp.
    id.timestamp = GetCurrentTimeInSeconds();
    OnSavePreset(id);
}

// Common end of both save routes. It writes current version strings into every child and group
// member, then saves. Only a successful save touches the browser, so after a refusal or a failure
// the list and selection remain as they were.
void BrowserToolbarPreset::OnSavePreset(const PresetDataId& preset)
{
    PresetData data = BuildPresetDataForSave(preset, mPresetManager.mState.preset, mSaveSlot);
    for (PresetDataId& child : data.children)
        child.version = mPresetManager.GetInstrumentVersionString(child.instrument);
    for (auto& group : data.groups)
        for (PresetDataId& member : group)
            member.version = mPresetManager.GetInstrumentVersionString(member.instrument);
    // Also catches the empty preset that BuildPresetDataForSave returns for a slot past the
    // children.
    if (data.id.name.empty() || data.id.bank.empty())
        return;
    if (!mPresetManager.SavePreset(data, static_cast<unsigned int>(mSaveSlot)))
    {
        BrivantLog("preset", kLogError, "could not save preset ... ", PresetDataIdToString(data.id));
        return;
    }
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    controller.setPlaylistView(false);
    // Read back from the manager after the save, so the selection follows the state the manager
    // now holds and not the identity that was passed in.
    const PresetDataId saved = mPresetManager.mState.preset.id;
    const std::string path = controller.findPresetFile(saved);
    controller.refresh();
    if (mPresetBrowser != nullptr)
    {
        mPresetBrowser->UpdateResults(true);
        mPresetBrowser->SelectPresetByPath(saved, path);
    }
}

int BrowserToolbarPreset::GetMenuItemHeight() const
{
    // The product is truncated to whole pixels; a ratio of 0.5 and a height of 61 give 30.
    return static_cast<int>(static_cast<float>(getHeight()) * mPopupItemHeightRatio);
}

int BrowserToolbarPreset::InstrumentFilter() const
{
    const InstrumentIndex instrument = mPresetManager.mState.preset.id.instrument;
    return instrument == kMultiHostInstrument ? 20 : static_cast<int>(instrument);
}

// Fills packs as well as the menu, because HandleSettingsResult turns a chosen number back into a
// pack through the same list. Fixed entries use 1 to 6, banks start at 101 and sizes at 201. At
// most 100 banks are added, so the last bank number is 200. Changing a number here requires the
// same change in HandleSettingsResult.
juce::PopupMenu BrowserToolbarPreset::BuildSettingsMenu(std::vector<std::string>& packs)
{
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    packs = controller.getPackNames(controller.isSoundDesignMode() ? 2 : 1, 2, InstrumentFilter());
    juce::PopupMenu menu;
    menu.addItem(1, mPresetManager.IsSoundDesignerMode() ? "Save (SD)" : "Save", true, false, Icon(0));
    menu.addItem(2, "Save As...", true, false, Icon(1));
    menu.addItem(3, "Import...", true, false, Icon(3));
    menu.addItem(4, "Export Preset...", true, false, Icon(2));
    juce::PopupMenu banks;
    for (size_t i = 0; i < packs.size() && i < 100; ++i)
        banks.addItem(101 + static_cast<int>(i), packs[i]);
    menu.addSubMenu("Export Bank", banks, true, Icon(2));
    juce::PopupMenu sizes;
    // Without a builder the size submenu is still added, but empty. The resolution in use is shown
    // ticked.
    if (mUIBuilder != nullptr)
    {
        const std::vector<DeclarativeUI::Resolution> resolutions = mUIBuilder->GetResolutions();
        for (size_t i = 0; i < resolutions.size(); ++i)
            sizes.addItem(201 + static_cast<int>(i), resolutions[i].name, true,
                          resolutions[i].name == mUIBuilder->GetCurrentResolution());
    }
    menu.addSubMenu("Resize Window", sizes, true, Icon(6));
    if (mAudioSettingsEnabled)
        menu.addItem(5, "Audio Settings", true, false, Icon(5));
    menu.addItem(6, "About", true, false, Icon(4));
    return menu;
}

void BrowserToolbarPreset::ShowSettingsMenu()
{
    std::vector<std::string> packs;
    juce::PopupMenu menu = BuildSettingsMenu(packs);
    mSettingsButton->SetToggleState(true);
    // Blocks until the menu closes and returns 0 when it is dismissed, which matches no branch in
    // HandleSettingsResult.
    const int result = menu.showMenu(juce::PopupMenu::Options()
                                         .withTargetComponent(mSettingsButton)
                                         .withMinimumWidth(mSettingsButton->getWidth())
                                         .withStandardItemHeight(GetMenuItemHeight()));
    mSettingsButton->SetToggleState(false);
    HandleSettingsResult(result, packs);
}

void BrowserToolbarPreset::ExportPresets(const std::string& initialName, const std::string& title,
                                         const std::vector<PresetData>& presets)
{
    const juce::File initial =
        juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(juce::String(initialName));
    juce::FileChooser chooser(title, initial, FilePatterns(), true);
    // Cancelling the chooser writes nothing; the argument makes the chooser warn before an
    // existing file is overwritten.
    if (chooser.browseForFileToSave(true))
        mPresetManager.ExportPresets(chooser.getResult().getFullPathName().toStdString(), presets);
}

void BrowserToolbarPreset::HandleSettingsResult(int result, const std::vector<std::string>& packs)
{
    const PresetData& current = mPresetManager.mState.preset;
    const std::string instrument = GetInstrumentName(current.GetInstrumentIndex());
    const std::string stamp = juce::Time::getCurrentTime().formatted("%Y%m%d_%Hh%M").toStdString();
    const std::string origin = current.id.factory ? "Factory" : "User";
    if (result == 1 || result == 2)
    {
        // Save passes false and may skip the popup, while Save As always asks for it; both start
        // from slot 0, which SavePresetOfSlot may correct.
        SavePresetOfSlot(result == 2, 0);
    }
    else if (result == 3)
    {
        juce::FileChooser chooser("Import Presets", juce::File(), FilePatterns(), true);
        if (!chooser.browseForFileToOpen())
            return;
        const std::string bundle = chooser.getResult().getFullPathName().toStdString();
        // What was saved before a failure stays; the browser shows it.
        try
        {
            mPresetManager.ImportPresets(bundle);
        }
        catch (const std::exception& error)
        {
            BrivantLog("preset", kLogError, "Import : could not import ", bundle, " : ", error.what());
        }
        if (mPresetBrowser != nullptr)
        {
            PresetDatabaseModel& model = mPresetManager.GetPresetBrowserController().getModel();
            mPresetBrowser->UpdateResults(true);
            mPresetBrowser->SelectPresetByPath(model.getSelectedPreset(), model.getSelectedFilePath());
        }
    }
    else if (result == 4)
    {
        ExportPresets(instrument + "_Preset_" + current.id.name + "_" + stamp,
                      "Export Preset " + origin + "/" + current.id.bank + "/" + current.id.name, {current});
    }
    else if (result > 100 && result - 101 < static_cast<int>(packs.size()))
    {
        // Undoes the numbering of the menu: result 103 is packs[2].
        const std::string& pack = packs[static_cast<size_t>(result - 101)];
        PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
        std::vector<PresetData> presets;
        for (const PresetDataId& id :
             controller.getPresetListByPackAndType(2, pack, controller.isSoundDesignMode() ? 2 : 1, "", InstrumentFilter()))
        {
            // A preset whose file cannot be read is left out of the bundle.
            PresetData preset;
            if (mPresetManager.ReadPreset(id, preset))
                presets.push_back(preset);
        }
        ExportPresets(instrument + "_Bank_" + pack + "_" + stamp, "Export Bank " + origin + "/" + pack, presets);
    }
    else if (result > 200 && mUIBuilder != nullptr)
    {
        // The list is fetched again after the menu closed, so the index is checked against its
        // present length.
        const std::vector<DeclarativeUI::Resolution> resolutions = mUIBuilder->GetResolutions();
        if (result - 201 < static_cast<int>(resolutions.size()))
            mUIBuilder->SetCurrentResolution(resolutions[static_cast<size_t>(result - 201)].name);
    }
    else if (result == 5)
    {
        mOpenAudioSettings();
    }
    else if (result == 6)
    {
        mOpenAbout();
    }
}

void BrowserToolbarPreset::ShowResultsMenu()
{
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    const std::vector<PresetResultRow>& rows = controller.getResultRows();
    juce::PopupMenu menu;
    // Numbers are the row index plus 1, since 0 means the menu was dismissed. Rows without a name
    // are skipped but still count: for rows A, unnamed, B the entries are 1 and 3, and 3 selects
    // row 2.
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].preset.name.empty())
            menu.addItem(static_cast<int>(i) + 1, rows[i].preset.name);
    juce::Component* target = mPresetNameButton != nullptr ? static_cast<juce::Component*>(mPresetNameButton) : this;
    const int result = menu.showMenu(juce::PopupMenu::Options()
                                         .withTargetComponent(target)
                                         .withMinimumWidth(target->getWidth())
                                         .withStandardItemHeight(GetMenuItemHeight()));
    if (result <= 0)
        return;
    // The rows are asked for again, because the list may have changed while the menu was open.
    if (result <= static_cast<int>(controller.getResultRows().size()))
        controller.selectResult(result - 1);
    RestartPreviousNextReloadTimer();
}

// The chosen number falls into one of three ranges. With 4 filter entries and 10 entries under all
// types, 1 to 4 keep the present filters, 5 to 14 clear them, and 15 upward narrow the browser to
// the type of the chosen preset. In each case the preset is then selected by its file and loaded
// after the usual delay.
void BrowserToolbarPreset::ShowTypeMenu()
{
    if (mPresetBrowser == nullptr || mTypeButton == nullptr)
        return;
    mTypeMenu.SetTargetComponent(mTypeButton);
    mTypeMenu.SetMinimumWidth(mTypeButton->getWidth());
    mTypeMenu.SetStandardItemHeight(GetMenuItemHeight());
    mTypeButton->SetToggleState(true);
    const int chosen = mTypeMenu.Show(1, true);
    mTypeButton->SetToggleState(false);
    if (chosen < 1)
        return;
    const PresetDataId id = mTypeMenu.GetSelectedPreset();
    const int filterCount = mTypeMenu.GetFilterCount();
    const int allTypesEnd = filterCount + mTypeMenu.GetAllTypesCount();
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    if (chosen > filterCount && chosen <= allTypesEnd)
    {
        mTypeButton->mText = "ALL TYPES";
        mTypeButton->repaint();
        mPresetBrowser->ClearAllFilters(true);
    }
    else if (chosen > allTypesEnd)
    {
        // The playlist and old filters are cleared before the type is set, so the type is the only
        // filter left when the results are rebuilt.
        mPresetBrowser->ClearPlaylistSelection();
        mPresetBrowser->ClearAllFilters(true);
        if (SmartFilledComponent* types = controller.getTypesFilter())
            types->SetSelection({id.type});
        mPresetBrowser->UpdateResults(true);
        mTypeButton->mText = id.type;
        mTypeButton->repaint();
    }
    mPresetBrowser->SelectPresetByPath(id, controller.findPresetFile(id));
    RestartPreviousNextReloadTimer();
}

// The caption follows a fixed precedence: a selected playlist gives its name, a mixed filter gives
// FILTER, one type gives that type, and nothing gives ALL TYPES. One type Bass alone shows Bass;
// Bass with a pack selected or a search text shows FILTER, as do two types.
void BrowserToolbarPreset::UpdateTypeButtonText()
{
    if (mTypeButton == nullptr)
        return;
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    PlaylistComponent* playlists = controller.getPlaylistFilter();
    // A grid that is not registered counts as having no selection.
    const auto selected = [](SmartFilledComponent* grid) { return grid != nullptr ? grid->GetNumSelected() : 0; };
    std::string caption;
    if (playlists != nullptr && playlists->mSelectedPlaylist != -1)
    {
        caption = playlists->GetPlaylistInfo(playlists->mSelectedPlaylist).name;
    }
    else
    {
        SmartFilledComponent* types = controller.getTypesFilter();
        const std::vector<std::string> typeNames = types != nullptr ? types->GetSelectedNames() : std::vector<std::string>();
        const bool searching = mPresetBrowser != nullptr && !mPresetBrowser->GetSearchText().empty();
        if (typeNames.size() > 1 || searching || selected(controller.getFactoryPacksFilter()) > 0 ||
            selected(controller.getUserPacksFilter()) > 0 || selected(controller.getCharacteristicsFilter()) > 0 ||
            selected(controller.getInstrumentsFilter()) > 0)
            caption = "FILTER";
        else if (typeNames.size() == 1)
            caption = typeNames.front();
        else
            caption = "ALL TYPES";
    }
    mTypeButton->mText = caption;
    mTypeButton->repaint();
}

void BrowserToolbarPreset::ConvertSingleToMultiUsingSlots()
{
    // A staged preset is waiting to be handed to the manager and would replace the result of the
    // conversion.
    if (IsStagedPresetFilled())
    {
        BrivantLog("preset", kLogWarning, "Cannot convert to multi during a preset load");
        return;
    }
    mPresetManager.ConvertSingleOnSlot1ToMulti();
    if (mPresetBrowser != nullptr)
        mPresetBrowser->ClearSelection();
    mLastLoadedPath.clear();
}

BRIVANT_UI_REGISTRATION(preset_browser_toolbar)
{
    using DeclarativeUI::ElementRegistry;
    using DeclarativeUI::UIBuilder;
    // Ties the element name used in descriptions to Create. The manager is checked here because
    // Create takes it by reference and the toolbar keeps that reference for its whole life.
    ElementRegistry::RegisterComponent("browser_toolbar_preset", [](const xml_tools::XmlNode* node,
                                                                    const std::string& name,
                                                                    UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        IPresetManager* manager = builder.GetPresetManager();
        if (manager == nullptr)
            throw std::runtime_error("No preset manager for " + name);
        return BrowserToolbarPreset::Create(node, name, *manager, builder.GetBuildContext(), &builder);
    });
}
} // namespace Brivant::JuceBrivantLib
