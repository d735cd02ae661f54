#pragma once
// A kernel in miniature for tests: globals at 44.1 kHz, the block pool, the module pools, 32 voices,
// four programs, the global key trigger and the block order of the renderer.

#include <engine/Common/Kernel/HostClock.h>
#include <engine/Common/Kernel/KernelGlobals.h>
#include <engine/Common/Kernel/KernelPools.h>
#include <engine/Common/ProgramStuff/Program.h>
#include <engine/Common/ProgramStuff/VoiceTree.h>
#include <engine/Common/SynthModules/CKeyTrigg.h>
#include <engine/Software/TalvexSynthProgram.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace talvexsynth::testing
{

/** The product's program: program key triggers render after the voices. */
class TestProgram : public TalvexSynthProgram
{
};

/** One connection by fields, for building lists. */
struct Link
{
    int sourceSlot;
    int sourceOutput;
    int destinationSlot;
    int destinationInput;
    std::int16_t amount = 0x4000;
    std::uint16_t offset = 0; ///< curve (bits 0-3) and scale index (bits 4-15)
};

/** A chunk block: two block words, then the chunk (header words and parameters). */
std::vector<std::int16_t> MakeChunkBlock(int slot, const std::vector<std::int16_t>& parameters, int version = 2);

class EngineHarness
{
public:
    EngineHarness();
    ~EngineHarness();

    /** Sends a chunk with the given parameter words (word 3 onwards) to a program slot. */
    void SendChunk(int program, int slot, const std::vector<std::int16_t>& parameters);
    /** Sends a program header: assignment mode, legato, unison count and maximum polyphony. */
    void SendHeader(int program, int mode, int unison, int polyphony, bool legato = false);
    /** Sends a connection list (sorted here, as the control side does) in one or two pieces. */
    void SendConnections(int program, const std::vector<Link>& links, int firstPieceCount = -1);
    /**
        An analog voice: two saw oscillators following the key, a mixer, the low-pass ladder swept
        by the second envelope, and the VCA shaped by the first envelope (through a silent tremolo).
        With phasers, one sits before the filter and one after it.
    */
    void SendAnalogVoice(int program, bool phasers = false);
    /** Builds and connects the program's modules; the program is enabled. */
    int Configure(int program);
    /**
        Renders one block in the kernel's order (no effects): program by program, each program's
        voices as a group, or one by one with voicesAlone.
    */
    void RenderBlock();

    Voice& VoiceAt(int i) { return voices[i]; }
    TestProgram& ProgramAt(int i) { return programs[i]; }

    ManualHostClock clock;
    SampleBlockPool blockPool;
    KernelGlobals globals;
    KernelPools pools;
    Voice voices[kNumVoices];
    TestProgram programs[kNumKernelPrograms];
    Program* programTable[kNumKernelPrograms];
    KeyTriggParameters topTriggerRecord;
    CKeyTrigg* topTrigger = nullptr;
    ModuleBase* topModules[2] = {};
    VoiceTree tree;
    float accumulation[kNumKernelPrograms][kMaxAccumulationBuses][2][kBlockLength] = {};
    AccumulationPairs pairs[kNumKernelPrograms] = {};
    bool voicesAlone = false;
};

} // namespace talvexsynth::testing
