/*
 * Keeps the current preset and carries it between the parameter wrapper, the preset files and the
 * browser catalogue. Loading applies the values through the wrapper, then records the preset in
 * mState and notifies the listeners; saving captures the values, writes the file, enters it in the
 * catalogue and then records it the same way. The wrapper must be set before LoadPreset or
 * SavePreset, which throw otherwise, while the browser controller is optional for storing and
 * looking up. Notifications may be posted from another thread and reach the listeners through the
 * message listener.
 */
#include "presets/IPresetManager.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <stdexcept>

#include "IPresetManagerMessageListener.h"
#include "presets/IPresetParamWrapper.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetArchive.h"
#include "presetfiles/PresetFiles.h"
#include "presetfiles/ReplacementFile.h"
#include "presets/browser/PresetBrowserController.h"
#include "basictools/CException.h"
#include "foundation/Log.h"
#include "foundation/Timing.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
const char* const kChannel = "preset";
// The line that callers of CheckParamWrapper have always been told.
constexpr int kParamWrapperCheckLine = 272;
} // namespace

InstrumentIndex GetCurrentInstrumentIndex()
{
    return 0;
}

IPresetManager::IPresetManager() = default;

IPresetManager::~IPresetManager()
{
    // Notifications still queued for the message listener are dropped with it.
    mMessageListener.reset();
    mPresetBrowserController.reset();
}

bool IPresetManager::IsSoundDesignerMode()
{
    return false;
}

bool IPresetManager::IsLinkedUpdateSuspended()
{
    return false;
}

void IPresetManager::OnSlotOperation(bool /*starting*/, unsigned int /*slot*/) {}

void IPresetManager::OnSlotConvertedToMulti(unsigned int /*slot*/) {}

std::string IPresetManager::GetInstrumentVersionString(InstrumentIndex instrument)
{
    return std::to_string(GetInstrumentVersion(instrument));
}

void IPresetManager::LoadPresetOnSlot(const PresetData& preset, unsigned int slot)
{
    if (slot != 0 && preset.id.mode != Single)
    {
        LoadPresetOnCurrentMultiSlot(preset, slot);
        return;
    }
    // The caller may pass mState.preset itself, which needs no copy.
    if (&preset != &mState.preset)
        mState.preset = preset;
    // Keeps one group entry per child: 3 children with 1 group gain 2 default groups, 1 child with
    // 3 groups loses the last 2.
    if (slot == 0)
        mState.preset.groups.resize(mState.preset.children.size());
    mState.modified = false;
    PostManagerMessage(kNotifyCurrentPresetChanged);
}

bool IPresetManager::PreloadPreset(const PresetData& /*preset*/, unsigned int /*slot*/)
{
    return true;
}

bool IPresetManager::LoadPreset(const PresetData& preset, unsigned int slot)
{
    CheckParamWrapper();
    mPresetParamWrapper->OnBeforeLoadPreset();
    // Both names are required; a refused preset leaves the parameters and mState untouched, though
    // the wrapper has already had its OnBeforeLoadPreset call.
    if (preset.id.name.empty() || preset.id.bank.empty())
    {
        BrivantLog(kChannel, kLogError, "can not load a preset that has no bank nor preset name : ",
                   PresetDataIdToString(preset.id));
        return false;
    }

    std::string description = PresetDataIdToString(preset.id);
    for (const PresetDataId& child : preset.children)
        description += "\n Single - " + PresetDataIdToString(child);
    {
        // The braces end the timer's life here, so it covers applying the values and recording the
        // preset but not building the description.
        const CTiming timer("IPresetManager: Load Preset " + description, true);
        // The values go in first because LoadPresetOnSlot can call the listeners directly, and
        // they should find the new values in place.
        mPresetParamWrapper->ApplyPreset(preset, slot);
        LoadPresetOnSlot(preset, slot);
    }
    return true;
}

bool IPresetManager::SavePreset(const PresetData& preset, unsigned int slot)
{
    CheckParamWrapper();
    mPresetParamWrapper->OnBeforeSavePreset();
    // The values come from the current parameters, while identity, children and groups come from
    // the caller; the values inside the given preset are not used.
    PresetData snapshot = mPresetParamWrapper->CaptureCurrentPreset(slot);
    snapshot.id = preset.id;
    snapshot.children = preset.children;
    snapshot.groups = preset.groups;
    if (!SavePresetToStore(snapshot, slot))
        return false;
    // Reached only after the file was written, so a failed save keeps the current preset and its
    // modified mark. The parameters already hold these values and are not applied again.
    LoadPresetOnSlot(snapshot, slot);
    return true;
}

void IPresetManager::SetCurrentSlot(unsigned int slot)
{
    mCurrentSlot = slot;
}

bool IPresetManager::GetPreference(const std::string& /*key*/, float& /*value*/)
{
    return false;
}

void IPresetManager::SetPreference(const std::string& /*key*/, float /*value*/) {}

PresetBrowserController& IPresetManager::GetPresetBrowserController()
{
    if (mPresetBrowserController == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *mPresetBrowserController;
}

std::unique_ptr<PresetBrowserController> IPresetManager::CreatePresetBrowserController(
    const std::string& databasePath, const std::vector<std::string>& instrumentNames,
    const std::string& multiInstrumentName, bool asynchronous)
{
    return std::make_unique<PresetBrowserController>(databasePath, instrumentNames, multiInstrumentName, true,
                                                     asynchronous);
}

void IPresetManager::SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller)
{
    // Destroys the old controller while the member is null; move assignment alone would install
    // the new one before deleting the old.
    mPresetBrowserController.reset();
    mPresetBrowserController = std::move(controller);
}

void IPresetManager::SetCurrentPresetDataId(const PresetDataId& id)
{
    mState.preset.id = id;
}

std::string IPresetManager::GetModifiedIndicator() const
{
    return mState.modified ? "*" : "";
}

bool IPresetManager::ReadPreset(const PresetDataId& id, PresetData& preset)
{
    if (mPresetBrowserController == nullptr)
        return false;
    const std::string path = mPresetBrowserController->findPresetFile(id);
    if (path.empty())
        return false;
    // A file that cannot be read leaves preset as it was.
    PresetData stored;
    if (!LoadPresetFile(path, stored, true))
        return false;
    preset = std::move(stored);
    return true;
}

bool IPresetManager::PresetExists(const PresetDataId& id)
{
    // Asks the catalogue only: without a controller the answer is false, even if a file is on
    // disk.
    return mPresetBrowserController != nullptr && !mPresetBrowserController->findPresetFile(id).empty();
}

void IPresetManager::PostManagerMessage(std::int32_t code)
{
    IPresetManagerMessageListener* listener = nullptr;
    {
        // The first notification may come from any thread.
        const std::lock_guard<std::mutex> lock(mMessageListenerMutex);
        if (mMessageListener == nullptr)
            mMessageListener = std::make_unique<IPresetManagerMessageListener>(this);
        // The pointer is used after the lock is released, because a listener called directly below
        // may post again and std::mutex can't be locked twice by one thread.
        listener = mMessageListener.get();
    }
    // On the message thread the listeners have run by the time this returns; from another thread
    // the message is queued, and JUCE takes ownership of the allocated object.
    if (juce::MessageManager::existsAndIsCurrentThread())
        listener->handleMessage(IPresetManagerMessageListener::Message(code));
    else
        listener->postMessage(new IPresetManagerMessageListener::Message(code));
}

void IPresetManager::DeliverManagerMessage(std::int32_t code)
{
    if (code != kNotifyPresetChanged && code != kNotifyCurrentPresetChanged && code != kNotifyPresetManagerChanged)
        return;
    // Copied because a listener may trigger another NotifyPresetChanged, which overwrites the
    // pending members during the loop.
    const PresetDataId changed = mPendingChangedPreset;
    const bool flag = mPendingFlag;
    // A listener may register or unregister listeners, itself included, while it is called.
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
    {
        // If listener A unregisters B, B is skipped without its pointer being followed; one
        // registered during the loop waits for the next notification.
        if (mListeners.count(listener) == 0)
            continue;
        if (code == kNotifyPresetChanged)
            listener->OnPresetChanged(changed, flag);
        else if (code == kNotifyCurrentPresetChanged)
            listener->OnCurrentPresetChanged();
        else
            listener->OnPresetManagerChanged();
    }
}

void IPresetManager::NotifyPresetChanged(const PresetDataId& preset, bool isChild)
{
    // Without listeners nothing is posted and the pending values stay as they were.
    if (mListeners.empty())
        return;
    mPendingChangedPreset = preset;
    mPendingFlag = isChild;
    PostManagerMessage(kNotifyPresetChanged);
}

void IPresetManager::CheckParamWrapper() const
{
    if (mPresetParamWrapper == nullptr)
        throw CException("You need to define a mPresetParamWrapper to use this function ", __FILE__,
                         kParamWrapperCheckLine);
}

bool IPresetManager::SavePresetToStore(const PresetData& preset, unsigned int slot)
{
    return StorePreset(preset, slot, [](const PresetData& copy, const std::string& folder) {
               // Reduces the result to created or failed, so kTaken can only come from
               // CreatePresetInStore.
               return SavePresetData(copy, folder) ? PresetCreation::kCreated : PresetCreation::kFailed;
           }) == PresetCreation::kCreated;
}

PresetCreation IPresetManager::CreatePresetInStore(const PresetData& preset, unsigned int slot)
{
    return StorePreset(preset, slot, CreatePresetData);
}

PresetCreation IPresetManager::StorePreset(
    const PresetData& preset, unsigned int slot,
    const std::function<PresetCreation(const PresetData&, const std::string&)>& write)
{
    // Works on a copy, so the caller's preset keeps its factory flag and its slots.
    PresetData copy = preset;
    if (!IsSoundDesignerMode())
        copy.id.factory = false;
    PresetData::ExtractSlotToSingle(copy, slot);
    // The instrument is read after the extraction, from the preset that is really written.
    const std::string folder = GetInstrumentFolder(copy.id.instrument);
    const PresetCreation written = write(copy, folder);
    if (written == PresetCreation::kFailed)
        BrivantLog(kChannel, kLogError, "could not save to file ", PresetDataIdToString(copy.id));
    // The catalogue learns of a preset only once its file exists. kTaken passes through without a
    // log line, so that the caller can try another name, as ImportPresets does.
    if (written == PresetCreation::kCreated && mPresetBrowserController != nullptr)
        mPresetBrowserController->addOrUpdatePreset(copy.id, GetPresetFilePath(copy.id, folder), 0, true);
    return written;
}

std::string IPresetManager::GetInstrumentFolder(InstrumentIndex instrument) const
{
    // A root of /presets and an instrument named Piano give /presets/Piano.
    return mPresetsRootFolder + "/" + GetInstrumentFullName(instrument);
}

void IPresetManager::SetPresetsRoot(const std::string& folder)
{
    mPresetsRootFolder = folder;
    // Setting the root also touches the disk: it clears temporary files left below the folder.
    RemoveStaleTemporaryFilesBelow(folder);
}

std::ostream& operator<<(std::ostream& stream, const IPresetManager& manager)
{
    return stream << EncodePresetManagerArchive(manager.mState);
}

std::istream& operator>>(std::istream& stream, IPresetManager& manager)
{
    // Reads raw characters, white space included, up to the end of the stream, so nothing stored
    // after the archive is left for a later read.
    const std::string text(std::istreambuf_iterator<char>(stream), {});
    DecodePresetManagerArchive(manager.mState, text);
    return stream;
}
} // namespace Brivant::JuceBrivantLib
