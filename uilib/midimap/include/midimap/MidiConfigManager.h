#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "midimap/MidiAssignmentConfig.h"

namespace Brivant::JuceBrivantLib
{
/** Maps a parameter name to a parameter identifier; may be empty. */
using ParamIdResolver = std::function<int(const std::string& name)>;

/**
    The controller map: the working set of configurations (one of them current, edited by MIDI
    learn), the reference set read as a fallback, and the takeover state of every controller slot.
    Configurations are looked up by their stored names; a missing one reads as an all-unassigned
    configuration with an empty name. Message thread only.
*/
class MidiConfigManager
{
public:
    using ConfigList = std::vector<MidiAssignmentConfig>;

    /**
        The most configurations a set takes from files: each holds every controller slot (about
        50 KB), so a file naming configurations by the thousand would claim memory without bound.
    */
    static constexpr std::size_t kMaxLoadedConfigs = 256;
    /** The most bytes of a MIDI configuration file: kMaxLoadedConfigs configurations of every slot take under 60 MB. */
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    MidiConfigManager();
    virtual ~MidiConfigManager() = default;

    /** Removes the named configuration; the current one moves to the configuration that followed it. */
    virtual void RemoveConfig(const std::string& name);
    /** Stores config in the working set under name (replacing a configuration of that name). */
    virtual void SetConfig(const std::string& name, const MidiAssignmentConfig& config);
    virtual bool ConfigExists(const std::string& name) const;
    /** The named configuration of the working set; valid until the set changes. */
    virtual const MidiAssignmentConfig& GetConfig(const std::string& name) const;
    /** The stored names of the working set, in list order. */
    virtual std::vector<std::string> GetConfigNames() const;
    virtual int GetMidiConfigNb() const;
    virtual const MidiAssignmentConfig& GetCurrentConfig() const;
    virtual const std::string GetCurrentConfigName() const;
    /** Selects the current configuration (empty when name is not in the working set). */
    virtual void SetCurrentConfigName(const std::string& name);
    /**
        Writes the working set (or only the configurations named configName when it is not empty)
        and the current name to the MIDI configuration file at path; the previous file stays
        whole until the new one is complete. False (logged) on failure.
    */
    virtual bool SaveMIDIConfigs(const std::string& path, const std::string& configName);
    /** Merges the file's configurations into the working set and selects the one it names. */
    virtual bool LoadWorkingConfigs(const std::string& path);
    virtual const std::string GetReferenceConfigName() const;
    /** Selects the reference configuration (empty when name is not in the reference set). */
    virtual void SetReferenceConfigName(const std::string& name);
    /** Merges the file's configurations into the reference set, resolving "param" names with resolver. */
    virtual bool LoadReferenceConfigs(const std::string& path, ParamIdResolver resolver);
    virtual const MidiAssignmentConfig& GetReferenceConfig() const;
    virtual bool ReferenceConfigExists(const std::string& name) const;
    /** Index of the first configuration of list named name, or -1. */
    virtual int FindConfigIndex(const std::string& name, const ConfigList& list) const;
    virtual bool ConfigExistsInList(const std::string& name, const ConfigList& list) const;
    /** Overwrites the configuration named name with config, or appends config. */
    virtual void SetConfigInList(const std::string& name, const MidiAssignmentConfig& config, ConfigList& list);
    /** The configuration named name, or the empty configuration. */
    virtual const MidiAssignmentConfig& GetConfigInList(const std::string& name, const ConfigList& list) const;
    /**
        Reads the MIDI configuration file at path into the working set (reference false) or the
        reference set, then selects the configuration the file names. False (logged) on failure;
        configurations stored before the failure stay.
    */
    virtual bool LoadMIDIConfigs(const std::string& path, bool reference, ParamIdResolver resolver);

    /** Assigns the slot to paramId (controller 0-129) or unassigns paramId's first slot (controller -1). */
    bool SetMIDICCAssigned(int paramId, int controller, int channel);
    /** The first slot of the current configuration driving paramId, channel-major; -1, -1 when none. */
    void FindAssignmentOfParam(int paramId, int& controller, int& channel) const;
    void SetMIDICCRelative(bool relative, int controller, int channel);
    /** The slot's assignment in the current configuration, else (useReference) in the reference one. */
    void GetMIDICCAssignment(int controller, int channel, int& paramId, float& min, float& max, bool& relative,
                             int& takeover, bool useReference) const;
    /** The slot index after the range checks; -1 when a check failed and its assertion returned. */
    static int GetControllerIndex(int controller, int channel);
    /**
        One takeover step for an incoming normalised controller value: true when value (the
        parameter's current value on entry) now holds the value to give the parameter.
    */
    bool ApplyTakeover(int controller, int channel, int mode, float& value, float incoming);
    void ResetControllerState(int controller, int channel);
    void ResetControllerStates();

    /** The takeover state of a slot index (for inspection). */
    const MidiControllerState& GetControllerState(int index) const { return mControllerStates[index]; }

protected:
    /** Makes name the selected name of list (empty when list has no such configuration); a change resets the takeover states. */
    void SelectConfig(const std::string& name, std::string& selected, const ConfigList& list);

    /** Copies the current configuration, lets change edit the copy, stores it under its own name. */
    template <typename Change>
    void ModifyCurrentConfig(Change change)
    {
        MidiAssignmentConfig copy = GetCurrentConfig();
        change(copy);
        SetConfig(copy.GetName(), copy);
    }

    const MidiAssignmentConfig mEmptyConfig{};
    std::string mCurrentConfigName;
    ConfigList mConfigs;
    std::string mReferenceConfigName;
    ConfigList mReferenceConfigs;
    std::vector<MidiControllerState> mControllerStates;
};
} // namespace Brivant::JuceBrivantLib
