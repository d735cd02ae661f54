#pragma once
// The header of every synthesis module and the kind dispatch.
//
// Module contract. A module is a plain object (no virtual functions) drawn from a pool; it begins
// with ModuleBase and is reached only through the dispatch below, which switches on its kind.
// A module class C of kind K supplies:
//   void DoConfigure(ModuleParameters* parameters, KernelGlobals* globals);
//       bind globals and record (BindHeader), prepare output buffers (LargeAnalogBuffer::PostConstruct
//       or AnalogBuffer::ResetSmall), derive the initial state from the record;
//   void DoCleanUp();
//       give back every pool block of its large buffers and drop its state;
//   void DoProcess(const ConnectionDescriptor* connections, AnalogBuffer* const* buffers,
//                  const std::uint8_t* counts);
//       one block of 32 samples. connections points at the first connection into the module
//       (contiguous, ordered by input port), buffers at the matching source buffers, counts at
//       one count per input port; all three are nullptr when nothing connects into the module.
//       A source buffer may be nullptr (its source has no such output) and must then be skipped;
//   AnalogBuffer* OutputBuffer(int port);  nullptr for a port the kind does not have;
// and, where its carried state could leave the finite range (its case in Process then calls it
// after DoProcess, through ProcessKeepingFinite):
//   void KeepFinite();
//       when the block left the state or the output NaN or infinite, the state of a fresh module
//       (FiniteState.h has the tests) and a silent block;
// and, for the effects a slot hosts (their case in ClearTail calls it):
//   void ClearTail();
//       drop the signal the module holds, as a fresh module starts, and silence its block.
// Its parameter readers (PresetChunk, GetMappedValue) live in ModuleParamMapFunct and are
// registered in PresetChunkCallbacks.cpp; its storage is listed in Kernel/PoolElementTypes.h and
// its cases are added to the switches of ModuleBase.cpp.

#include "engine/Common/Connections/ConnectionDescriptor.h"
#include "engine/Common/Parameters/ModuleParameters.h"
#include "engine/Common/Parameters/ModulesConf.h"
#include "engine/Common/SynthModules/AnalogBuffer.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

using ConnectionBuffer = AnalogBuffer*;

struct ModuleBase;

/** A module with the connection walk its Process takes. */
struct GroupMember
{
    ModuleBase* module;
    const ConnectionDescriptor* connections;
    ConnectionBuffer const* buffers;
    const std::uint8_t* counts;
};

struct ModuleBase
{
    /** Header flag bit 1: the module can report an amplitude. */
    static constexpr std::uint32_t kFlagAmplitudeAvailable = 2;

    KernelGlobals* globals;
    ModuleParameters* parameters;
    /** Bits 0-2 flags, bits 3-8 kind, bits 11-16 owner index. */
    std::uint32_t header;

    int Kind() const { return int((header >> 3) & 63u); }
    int OwnerIndex() const { return int((header >> 11) & 63u); }

    /** Binds globals and record and writes the kind (kind x 8, all other bits 0). */
    void BindHeader(int kind, ModuleParameters* record, KernelGlobals* kernelGlobals)
    {
        globals = kernelGlobals;
        parameters = record;
        header = std::uint32_t(kind & 63) << 3;
    }

    /** Forgets everything: a module fresh from its pool, before any configure. */
    void ResetHeader()
    {
        globals = nullptr;
        parameters = nullptr;
        header = 0;
    }

    /** Runs the kind's DoConfigure, then stores ownerIndex & 63 in bits 11-16. */
    void Configure(int kind, ModuleParameters* record, int ownerIndex, KernelGlobals* kernelGlobals);

    /**
        Processes one block. A kind whose carried state could leave the finite range (the audio
        filters, oscillators and effects) then runs its KeepFinite: when the block left its state
        or its output NaN or infinite, the module takes the state of a fresh one and the block is
        silenced, so that one bad block never poisons the blocks after it.
    */
    void Process(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    /**
        True for the kinds that process several voices' modules together (their per-sample chains
        are long and serial, so running voices side by side lets them overlap).
    */
    static bool ProcessesInGroups(int kind);

    /**
        Processes one block of every member, all modules of one kind: the same result as Process
        on each in turn (KeepFinite included). The members share no state.
    */
    static void ProcessGroup(const GroupMember* members, int count);

    /** Runs the kind's DoCleanUp before the module goes back to its pool. */
    void CleanUp();

    /**
        Effects a slot can host, and the slot itself: the module drops the signal it still holds, so
        that its tail ends at once. Other kinds are left as they are.
    */
    void ClearTail();

    /** The port-th output buffer, or nullptr when the kind has no such port. */
    AnalogBuffer* GetOutputBuffer(int port);

    /** VCA only: the accumulation buffer it adds into (a) and the one that receives a copy (b). */
    void SetAccumulationBuffers(float* a, float* b);

    /** Envelope only: the stage of the envelope; -1 for every other kind. */
    int EnvelopeStage();

    /** VCA only: the largest sample it accumulated in the last block (0 for other kinds). */
    float GetMaxAmplitude();

    void SampleRateChanged() {}
    void InputConnectionAdded(int, int) {}
    void InputConnectionRemoved(int, int) {}
    void OutputConnectionAdded(int, int) {}
    void OutputConnectionRemoved(int, int) {}

    /**
        Sums the control-rate modulations of inputCount ports into sums[0 ... inputCount - 1].
        Returns the number of connections walked.
    */
    static int ProcessModulationsSmall(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                                       const std::uint8_t* counts, int inputCount, float* sums);

    /** Combined trigger state (0 idle, 1 attack, 2 held, 3 release) of input port 0. */
    static int ProcessTrig(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                           const std::uint8_t* counts);
};

/**
    Reports length bytes of payload to the control side through the kernel in module's globals,
    addressed by the program, level, kind and instance of its record (parameter 0). False when
    there is no kernel or no room.
*/
bool ReportToControl(const ModuleBase& module, const void* payload, int length);

/** Trigger states carried by key-trigger outputs. */
enum TriggerState : int
{
    kTriggerIdle = 0,
    kTriggerAttack = 1,
    kTriggerHeld = 2,
    kTriggerRelease = 3
};

/** Output port of an array of buffers, nullptr outside it. */
template <typename Buffer, int N>
inline AnalogBuffer* PortOf(Buffer (&outputs)[N], int port)
{
    return (port >= 0 && port < N) ? &outputs[port] : nullptr;
}

/**
    Position of the first connection of input port within a module's connection walk,
    given its counts; also gives the count of that port.
*/
inline int FirstConnectionOfPort(const std::uint8_t* counts, int port)
{
    int position = 0;
    for (int i = 0; i < port; ++i)
        position += counts[i];
    return position;
}

} // namespace talvexsynth
