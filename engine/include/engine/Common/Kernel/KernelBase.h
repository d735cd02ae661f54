#pragma once
// The audio-side kernel: programs, voices, pools, the arpeggiator and the command interpreter.

#include "engine/Common/ModuleParamMapFunct/ArpeggioParamMap.h"
#include "engine/Common/ModuleParamMapFunct/MultiParamMap.h"
#include "engine/Common/ProgramStuff/Program.h"
#include "engine/Common/ProgramStuff/Voice.h"
#include "engine/Common/ProgramStuff/VoiceTree.h"
#include "engine/Common/SynthModules/Arpeggio.h"
#include "engine/Common/Kernel/KernelGlobals.h"
#include "engine/Common/Kernel/KernelMessenger.h"
#include "engine/Common/Kernel/KernelPools.h"

#include <cstdint>

namespace talvexsynth
{

/** Command codes of the interpreter (low byte of a command's first word). */
enum KernelCommand : int
{
    kCmdSetParameter = 12,
    kCmdConnectionAmount = 13,
    kCmdConnectionOffset = 14,
    kCmdAddConnection = 15,
    kCmdRemoveConnection = 16,
    kCmdReplaceConnection = 17,
    kCmdMidiEvent = 18,
    kCmdDisableProgram = 20,
    kCmdEnableProgram = 21,
    kCmdPresetChunk = 22,
    kCmdNoOp24 = 24,
    kCmdNoOp25 = 25,
    kCmdVoiceOn = 26,
    kCmdVoiceOff = 27,
    kCmdNewPreset = 32,
    kCmdPresetEnd = 34,
    kCmdJoystick = 35,
    kCmdPitchBend = 36,
    kCmdPolyPressure = 40,
    kCmdChannelPressure = 41
};

/** Report codes in the kernel-to-control report area. */
enum KernelReportCode : int
{
    kReportArpeggioNote = 18,
    kReportMappedValue = 19,
    kReportModuleInfo = 37
};

constexpr int kMappedValueReportSize = 16;
constexpr int kModuleInfoHeaderSize = 8;

/**
    Base of the software and product kernels. Everything that changes the kernel arrives as a batch
    of signed 16-bit command words (ProcessCommands). It runs on the rendering thread, or while no
    block renders. PostConstruct must be called once after construction.
*/
class KernelBase : public KernelMessenger
{
public:
    KernelBase();
    ~KernelBase() override;
    KernelBase(const KernelBase&) = delete;
    KernelBase& operator=(const KernelBase&) = delete;

    /** Module report: an 8-byte header and length bytes of payload; the payload's address or nullptr. */
    void* ReserveMessage(int program, int level, int kind, int instance, int parameter, int length) override;
    /** Reserves size bytes in the report area; nullptr when there is no room. */
    virtual void* ReserveMessage(int size) = 0;

    /** Deletes the programs. */
    virtual void PreDestruct();
    /** Stamps the block time, allocates the top modules, creates and initialises programs and voices. */
    virtual void PostConstruct();

    /** Fills the accumulation targets of the voices, indexed by program, bus and channel. */
    virtual void GetVcaAccumulationFloatBuffers(float* table[kNumKernelPrograms][kMaxAccumulationBuses][2]);
    virtual void CreatePrograms() = 0;
    virtual void DeletePrograms() = 0;
    virtual void ProcessTopModulesToRenderFirst() {}
    virtual void ProcessTopModulesToRenderLast() {}
    /** 0, -1 when a pool is empty, -2 for a kind without a pool. */
    virtual int AllocateTopModules() = 0;
    /** A top-level chunk (command 22 with program byte 0). */
    virtual void PresetChunk(int slot, int length, const std::int16_t* block);
    /** A top-level parameter (command 12 with program byte 0). */
    virtual void SetParameter(int slot, int parameter, int value, float& display, int& unit);
    virtual void CmdBootChunk() {}

    /**
        Interprets count command words. Returns the result of the last command that gives one
        (0 if none did), or -1 at an unknown command code (earlier commands keep their effect).
    */
    int ProcessCommands(const std::int16_t* words, int count, std::int64_t timed = 0);

    /** One MIDI note event given as a status byte (program = low nibble), bypassing the arpeggiator. */
    void CmdMidiEvent(int status, int note, int velocity);

    /** Sorts the active voices for this block; their number. */
    int SortVoices();

    Program* GetProgram(int index) const
    {
        return (index >= 0 && index < kNumKernelPrograms) ? mPrograms[index] : nullptr;
    }
    Voice& VoiceAt(int index) { return mVoices[index]; }
    const Voice& VoiceAt(int index) const { return mVoices[index]; }
    KernelGlobals& Globals() { return mGlobals; }
    const KernelGlobals& Globals() const { return mGlobals; }
    KernelPools& Pools() { return mPools; }
    Arpeggio& GetArpeggio() { return mArpeggio; }
    const VoiceTree& SortedVoices() const { return mVoiceTree; }
    /** The null-terminated list of shared top modules handed to every program. */
    ModuleBase* const* TopModuleList() const { return mTopModuleList; }

protected:
    /** Program of a program byte: 1-4 name programs 0-3; nullptr otherwise. */
    Program* ProgramOfByte(int programByte) const { return GetProgram(programByte - 1); }

    void CmdPresetEnd(int programByte);
    void CmdNewPreset(int programByte);
    /** Note-on or note-off for a program without the arpeggiator: assignment or release of a held note. */
    void PlayNote(Program& program, int statusNibble, int note, int velocity);
    void NoteOff(Program& program, int note);
    void PostMappedValue(int programByte, int level, int kind, int instance, int parameter, int unit,
                         std::int16_t requestA, std::int16_t requestB, float display);

    Arpeggio mArpeggio;
    KernelGlobals mGlobals;
    KernelPools mPools;
    Program* mPrograms[kNumKernelPrograms] = {};
    Voice mVoices[kNumVoices];
    ModuleBase* mTopModuleList[kMaxTopModules + 1] = {};
    int mVoiceCommandPart = 1;
    VoiceTree mVoiceTree;
    /** The multi record (its used bits choose the programs a preset end builds); set by the product. */
    const MultiParameters* mMultiRecord = nullptr;
    /** The arpeggiator's record; set by the product. */
    ArpeggioParameters* mArpeggioRecord = nullptr;
};

} // namespace talvexsynth
