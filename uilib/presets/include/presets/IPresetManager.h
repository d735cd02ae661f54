#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "presetfiles/PresetData.h"
#include "presetfiles/PresetFiles.h"

namespace Brivant::JuceBrivantLib
{
class IPresetManagerMessageListener;
class IPresetParamWrapper;
class PresetBrowserController;

/** The instrument this program runs as: none (0). */
InstrumentIndex GetCurrentInstrumentIndex();

/**
    The preset store's manager: the current preset with its modified mark and current slot, the
    listeners told about changes, the link to the parameter values and, optionally, the preset
    catalogue's controller. Used on the JUCE message thread; only PostManagerMessage may be called
    from another thread, and then the listeners run later on the message thread.
*/
class IPresetManager
{
public:
    /** The current preset and whether it has unsaved changes. */
    using SPresetState = PresetManagerState;

    /** An observer of the manager, always called on the message thread. */
    class IListener
    {
    public:
        virtual ~IListener() = default;
        /** Something of the manager other than the current preset changed. */
        virtual void OnPresetManagerChanged() = 0;
        /** Another preset became current, or the current one changed shape. */
        virtual void OnCurrentPresetChanged() = 0;
        /** A preset (the current one or one of its children) was renamed or modified. */
        virtual void OnPresetChanged(const PresetDataId& preset, bool isChild) {}
    };

    /** The identities held on the slots of a multi, or by one slot's group. */
    using ChildrenList = std::vector<PresetDataId>;

    /** The notification codes of PostManagerMessage. */
    enum NotificationCode : std::int32_t
    {
        kNotifyPresetChanged = 0,
        kNotifyCurrentPresetChanged = 1,
        kNotifyPresetManagerChanged = 2
    };

    IPresetManager();
    virtual ~IPresetManager();
    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    /** True when the current preset may be saved. */
    virtual bool CanSavePreset() = 0;
    /** True when presets are saved as factory presets; false here. */
    virtual bool IsSoundDesignerMode();
    /** True while linked views must not propagate parameter changes; false here. */
    virtual bool IsLinkedUpdateSuspended();
    /** Called with true before and false after each group operation on a slot. */
    virtual void OnSlotOperation(bool starting, unsigned int slot);
    /** Called at the end of ConvertSingleToMulti. */
    virtual void OnSlotConvertedToMulti(unsigned int slot);
    /** The version text of an instrument's presets. */
    virtual std::string GetInstrumentVersionString(InstrumentIndex instrument);
    /** Makes preset current, whole (slot 0 or a Single) or on one slot of the current multi. */
    virtual void LoadPresetOnSlot(const PresetData& preset, unsigned int slot);
    /** True when preset can be loaded now. */
    virtual bool PreloadPreset(const PresetData& preset, unsigned int slot);
    /** Applies preset's values to the parameters and makes it current; false (logged) without name or bank. */
    virtual bool LoadPreset(const PresetData& preset, unsigned int slot);
    /** Saves the live parameter values under preset's identity, children and groups, then makes it current. */
    virtual bool SavePreset(const PresetData& preset, unsigned int slot);
    /** Makes the current Single a multi named "New Multi", marked modified. */
    virtual void ConvertSingleOnSlot1ToMulti();
    /** Stores the slot that slot-dependent operations address. */
    virtual void SetCurrentSlot(unsigned int slot);
    /** Makes the current slot's preset a multi whose every group takes the sound of group 0. */
    virtual void ConvertSingleToMulti();
    /** Loads a stored preset's values into one group of the current slot. */
    virtual bool ApplyPresetToSlot(const PresetDataId& preset, unsigned int group);
    /**
        Saves the presets of a bundle as user presets; returns those that are in the store as it
        ends: saved, or found there byte for byte (an import of the bundle cut short saved them).
        A preset that could not be saved is not among them.
    */
    virtual std::vector<PresetData> ImportPresets(const std::string& path);
    /** Writes presets (the current one with its live values) as one bundle; true when it is in place. */
    virtual bool ExportPresets(const std::string& path, const std::vector<PresetData>& presets);
    /** A stored preference; false here, where none is stored. */
    virtual bool GetPreference(const std::string& key, float& value);
    /** Stores a preference; nothing here. */
    virtual void SetPreference(const std::string& key, float value);

    /** The catalogue's controller; std::runtime_error while there is none. */
    PresetBrowserController& GetPresetBrowserController();
    /** A new controller of the catalogue at databasePath, handed to the caller. */
    std::unique_ptr<PresetBrowserController> CreatePresetBrowserController(const std::string& databasePath,
                                                                           const std::vector<std::string>& instrumentNames,
                                                                           const std::string& multiInstrumentName,
                                                                           bool asynchronous);
    /** Replaces the catalogue's controller. */
    void SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller);

    /** Copies id into the current preset's identity; no notification. */
    void SetCurrentPresetDataId(const PresetDataId& id);
    /** "*" while the current preset has unsaved changes, else "". */
    std::string GetModifiedIndicator() const;
    /** Reads the stored file of id that the catalogue knows; false without a catalogue or a file. */
    bool ReadPreset(const PresetDataId& id, PresetData& preset);
    /** True when the catalogue knows a file for id. */
    bool PresetExists(const PresetDataId& id);
    /** Tells the listeners one notification code: at once on the message thread, else later there. */
    void PostManagerMessage(std::int32_t code);
    /** Tells the listeners that a preset changed; nothing when there is no listener. */
    void NotifyPresetChanged(const PresetDataId& preset, bool isChild);
    /** Throws a CException when there is no parameter wrapper. */
    void CheckParamWrapper() const;
    /** Writes preset (one slot of it for slot n) as a user preset below the presets root. */
    bool SavePresetToStore(const PresetData& preset, unsigned int slot);
    /** As SavePresetToStore, as a new file that replaces nothing: kTaken when its file is there by then. */
    PresetCreation CreatePresetInStore(const PresetData& preset, unsigned int slot);

    /** Renames the child on slot (1-based) of the current preset. */
    void SetSlotPresetName(const std::string& name, unsigned int slot);
    /** The identity that the current slot addresses. */
    PresetDataId& GetCurrentSlotPresetDataId();
    /** The children list that the current slot addresses. */
    ChildrenList& GetCurrentSlotChildren();
    /** Replaces the children list of the current slot and marks the preset modified. */
    void SetCurrentSlotChildren(const ChildrenList& children);
    /** Marks the current preset modified and tells the listeners which child changed (-1: none). */
    void MarkPresetModified(std::int32_t childIndex);
    /** Copies the live values of one group onto another on the current slot. */
    bool AssignVoiceToGroup(std::int32_t fromGroup, std::int32_t toGroup);
    /** A Single made of a stored preset and the live values of one group of the current slot. */
    PresetData CreateGroupPreset(const PresetDataId& preset, std::int32_t group);

    /** pack, or a variant of it that the catalogue does not hold. */
    std::string MakeUniquePackName(const std::string& pack);
    /** name, or a variant of it that no preset of the catalogue has. */
    std::string MakeUniquePresetName(const std::string& name);

    /**
        Sets the folder below which SavePresetToStore writes ("./" until set), and removes what
        interrupted saves left below it.
    */
    void SetPresetsRoot(const std::string& folder);
    /** The folder below which SavePresetToStore writes. */
    const std::string& GetPresetsRoot() const { return mPresetsRootFolder; }
    /** The folder of an instrument's presets below the presets root, where SavePresetToStore writes them. */
    std::string GetInstrumentFolder(InstrumentIndex instrument) const;

    /** The registered observers; listeners insert and erase themselves. */
    std::set<IListener*> mListeners;
    /** The current preset and its modified mark. */
    SPresetState mState;
    /** The slot of a multi that slot-dependent operations address; 0: the preset as a whole. */
    unsigned int mCurrentSlot = 0;
    /** The link to the parameter values. */
    std::unique_ptr<IPresetParamWrapper> mPresetParamWrapper;
    /** Set while the preset browser rewrites a preset's information. */
    bool mInfoEditing = false;

private:
    friend class IPresetManagerMessageListener;

    void DeliverManagerMessage(std::int32_t code);
    /** The preset (or its slot) as a user preset, written below its instrument's folder by write. */
    PresetCreation StorePreset(const PresetData& preset, unsigned int slot,
                               const std::function<PresetCreation(const PresetData&, const std::string&)>& write);
    void LoadPresetOnCurrentMultiSlot(const PresetData& preset, unsigned int slot);
    bool CurrentSlotIsHostSlot() const;

    std::unique_ptr<IPresetManagerMessageListener> mMessageListener;
    std::mutex mMessageListenerMutex;
    std::string mPresetsRootFolder = "./";
    std::unique_ptr<PresetBrowserController> mPresetBrowserController;
    PresetDataId mPendingChangedPreset;
    bool mPendingFlag = false;
};

/** Writes the manager's state (current preset and modified mark) as a text archive. */
std::ostream& operator<<(std::ostream& stream, const IPresetManager& manager);
/** Reads the manager's state from a text archive. */
std::istream& operator>>(std::istream& stream, IPresetManager& manager);
} // namespace Brivant::JuceBrivantLib
