#pragma once
// One of the kernel's 32 voices: its own voice modules and its render step.

#include "engine/Common/ProgramStuff/ProgramGlobals.h"

#include <cstdint>

namespace talvexsynth
{

struct CKeyTrigg;
struct CKeyboardFollow;
struct KernelGlobals;
class KernelPools;

class Voice
{
public:
    static constexpr int kModuleTableSize = 53;
    static constexpr int kFreeProgram = 31;

    enum State
    {
        kSilent = 0,
        kOn = 1,
        kReleased = 2,
        kFinished = 3
    };

    /** Index, globals and pools; the voice starts free and silent. */
    void PostConstruct(int index, KernelGlobals* globals, KernelPools* pools);

    /**
        Builds the voice modules of programGlobals' connection list and wires them; 0, or -1 when
        a pool or the block pool is exhausted (the voice is then free again, without modules).
    */
    int Configure(ProgramGlobals* programGlobals, int note, int programIndex);

    /** Gives every voice module back; the voice becomes free and silent. */
    void Release();

    /** Average maximum amplitude of the VCAs that report one. */
    float Amplitude();

    /** Renders one block into the program's accumulation pairs (one pair per VCA). */
    void RenderAccumulate(const AccumulationPairs& pairs);

    /**
        Renders one block of voices of one program, in this order, into its accumulation pairs:
        the same result as RenderAccumulate on each in turn, but the modules of the kinds that
        process in groups run for all the voices at once. count is at most kNumVoices.
    */
    static void RenderAccumulateGroup(Voice* const* voices, int count, const AccumulationPairs& pairs);

    // Connection edits while the voice sounds (the program has already edited its list).
    /**
        A connection was inserted at index: opens the position, rearranges the module table by
        remap, builds new voice modules
        and connects the new position. 0, -1 (no module or block left) or -2 (kind without pool).
    */
    int AddConnection(int index, const std::uint8_t* remap);
    /** Before the connection at index is removed from the list: drops its reader, closes the position. */
    void RemoveConnection(int index);
    /** After the connection at index was overwritten (DropReader ran before): connects the new one. */
    int ReplaceConnection(int index);
    /** Drops the reader of position index (its descriptor is still in the list). */
    void DropReader(int index);
    /** Rearranges the module table by remap, gives back voice modules that no longer exist and builds new ones. */
    int UpdateModuleArray(const std::uint8_t* remap);
    /** Gives back the voice module of slot (its source lost its last output). */
    void ReleaseModule(int slot);

    int Index() const { return int(mFlags & 31u); }
    int ProgramIndex() const { return int((mFlags >> 17) & 31u); }
    void SetProgramIndex(int program) { mFlags = (mFlags & ~(31u << 17)) | (std::uint32_t(program & 31) << 17); }
    bool IsFree() const { return ProgramIndex() == kFreeProgram; }
    int GetState() const { return int((mFlags >> 22) & 7u); }
    void SetState(int state) { mFlags = (mFlags & ~(7u << 22)) | (std::uint32_t(state & 7) << 22); }
    int Note() const { return mNote; }
    void SetNote(int note) { mNote = std::uint8_t(note); }
    bool ReleasedFlag() const { return mReleasedFlag != 0; }
    void SetReleasedFlag(bool released) { mReleasedFlag = released ? 1 : 0; }
    std::int32_t SortKey() const { return mSortKey; }
    void SetSortKey(std::int32_t key) { mSortKey = key; }
    ProgramGlobals* GetProgramGlobals() const { return mProgramGlobals; }

    /** Module at a module index (voice modules, then program and top modules). */
    ModuleBase* Module(int index) const
    {
        return (index >= 0 && index < kModuleTableSize) ? mModules[index] : nullptr;
    }
    /** The voice's module of slot, nullptr when none. */
    ModuleBase* ModuleOfSlot(int slot) const;
    CKeyTrigg* KeyTrigger() const;
    CKeyboardFollow* KeyboardFollow() const;
    ConnectionBuffer ConnectionBufferAt(int position) const
    {
        return (position >= 0 && position < kMaxConnections) ? mConnectionBuffers[position] : nullptr;
    }

    /** Starts a note on the voice: state on, key trigger attack, keyboard follow glides to note. */
    void StartNote(int note, int velocity, bool retrigger);

private:
    void ConfigureModule(int index);
    bool ModuleRuns(int index) const;
    bool HasOutputs(int index) const;
    void ProcessModule(int index);
    /** The envelopes, then the keyboard follow; false when the rest of the block does not run. */
    bool BeginRender();
    /** The other voice modules of indices begin ... end - 1 that have outputs. */
    void RenderModules(int begin, int end);
    /** The VCAs into the pairs, then the key trigger. */
    void FinishRender(const AccumulationPairs& pairs);
    int ConnectPosition(int index);
    void CopyProgramModules();

    KernelGlobals* mGlobals = nullptr;
    KernelPools* mPools = nullptr;
    std::uint32_t mFlags = 0;
    std::uint8_t mNote = 0;
    std::uint8_t mReleasedFlag = 0;
    std::int32_t mSortKey = 0;
    ProgramGlobals* mProgramGlobals = nullptr;
    int mOwnModules = 0; ///< voice modules at the start of the module table
    ModuleBase* mModules[kModuleTableSize] = {};
    ConnectionBuffer mConnectionBuffers[kMaxConnections] = {};
};

/** Removes one reader from a connection's source buffer as a connection of that level added it. */
void RemoveReader(AnalogBuffer* buffer, bool voiceLevelSource);

} // namespace talvexsynth
