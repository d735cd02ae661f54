#pragma once
// One part of the instrument: parameter records, program modules, connections and voice assignment.

#include "engine/Common/ProgramStuff/KbEventList.h"
#include "engine/Common/ProgramStuff/ProgramGlobals.h"
#include "engine/Common/ProgramStuff/ProgramHeaderParameters.h"
#include "engine/Common/ProgramStuff/Voice.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;
class KernelPools;

class Program
{
public:
    using KbEventList = talvexsynth::KbEventList;

    Program();
    virtual ~Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /** Index, the kernel's 32 voices, globals and pools; key range 0-127, polyphony 32, priority 0. */
    void InitGlobal(int index, Voice* voices, KernelGlobals* globals, KernelPools* pools);

    /** Reads a chunk into the record of slot (0-31; other slots are ignored). */
    void PresetChunk(int slot, int length, const std::int16_t* block);

    /** Stores one parameter of slot (0-31) and reports its display value and unit. */
    void SetParameter(int slot, int parameter, std::int16_t value, float& display, int& unit);

    /** Recounts the input and output connections of every record. */
    void UpdateParamInOutCounters();

    /**
        Builds and connects the program modules; topModules is the kernel's null-terminated list
        of shared top modules. 0, or -1 when a pool or the block pool is exhausted.
    */
    int Configure(ModuleBase* const* topModules);

    /** Stops every voice of the program, clears the note lists, gives the program modules back. */
    void Release();

    /** Stops every voice of the program and clears the note lists; stays configured. */
    void StopAllVoices();

    /** Frees a voice after its release has finished. */
    void RemoveVoice(Voice& voice);

    /** Starts note n with velocity v on as many voices as the unison count asks; -1 on failure. */
    int AssignVoices(int note, int velocity);

    /** Note-off in the monophonic modes (maximum polyphony 1). */
    void MonoNoteOffEvent(int note);

    /** Note-off in the polyphonic modes. */
    void PolyNoteOffEvent(int note);

    /** Processes the program modules of render pass 0 (before the voices) or 1 (after). */
    void ProcessProgModules(int pass);

    // Connection edits while voices sound: the serial descriptor is read from words[at].
    int AddConnection(int index, const std::int16_t* words, int at);
    int RemoveConnection(int index);
    int ReplaceConnection(int index, const std::int16_t* words, int at);
    int SetConnectionAmount(int index, std::int16_t amount) { return Manager().SetConnectionAmount(index, amount); }
    int SetConnectionOffset(int index, std::uint16_t value) { return Manager().SetConnectionOffset(index, value); }

    /** Configure hook of the product program. */
    virtual void ChildConfigure() {}
    virtual void GetVcaAccumulationFloatBuffers() {}
    virtual void GetOutputAnalogBuffers() {}
    virtual void GetOutputFloatBuffers() {}
    virtual void SetJoystickCoords(int, int) {}

    int Index() const { return mIndex; }
    int MidiChannel() const { return mMidiChannel; }
    void SetMidiChannel(int channel) { mMidiChannel = channel; }
    bool IsConfigured() const { return mConfigured; }
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    int ActiveVoices() const { return mActiveVoices; }
    float PitchBend() const { return mGlobals.pitchBend; }
    void SetPitchBend(float bend) { mGlobals.pitchBend = bend; }
    float ChannelPressure() const { return mGlobals.channelPressure; }
    void SetChannelPressure(float pressure) { mGlobals.channelPressure = pressure; }

    ProgramGlobals& Globals() { return mGlobals; }
    ProgramParameters& Parameters() { return mGlobals.parameters; }
    ModuleManager& Manager() { return mGlobals.manager; }
    const ModuleManager& Manager() const { return mGlobals.manager; }
    ProgramHeaderParameters& Header() { return mGlobals.parameters.As<ProgramHeaderParameters>(kSlotProgramHeader); }
    const KbEventList& HeldKeys() const { return mHeldKeys; }
    const KbEventList& ReleasedNotes() const { return mReleasedNotes; }
    ConnectionBuffer ConnectionBufferAt(int position) const
    {
        return (position >= 0 && position < kMaxConnections) ? mConnectionBuffers[position] : nullptr;
    }
    /** The program's module of slot (program or top level), nullptr when none. */
    ModuleBase* ModuleOfSlot(int slot) const;

protected:
    void StopVoice(Voice& voice);
    void SetProgramTriggers(int state);
    bool OwnsVoice(const Voice& voice) const { return !voice.IsFree() && voice.ProgramIndex() == mIndex; }
    int ShareCount() const;
    void PlaceTopModules();
    int RebuildProgramModules(const std::uint8_t* remap, int oldVoiceModules);
    int ConnectProgramPosition(int index);

    int mIndex = -1;
    int mMidiChannel = 0;
    bool mConfigured = false;
    bool mEnabled = false;
    int mActiveVoices = 0;
    ProgramGlobals mGlobals;
    ConnectionBuffer mConnectionBuffers[kMaxConnections] = {};
    KernelGlobals* mKernelGlobals = nullptr;
    KernelPools* mPools = nullptr;
    KbEventList mHeldKeys;
    KbEventList mReleasedNotes;
    Voice* mVoices = nullptr;
    ModuleBase* mKernelTopModules[kMaxTopModules + 1] = {};
    int mOwnProgramModules = 0; ///< program modules at the start of the program-module table
};

} // namespace talvexsynth
