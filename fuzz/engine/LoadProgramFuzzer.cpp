// Feeds arbitrary bytes to the chunk store's program loader and lets the kernel take the result.
// The first byte chooses the store program (0 the multi, 1-4 the programs). A load that succeeds
// must save and load back to the same stream. The instrument lives from input to input, and so do
// the module storages its programs take (an oscillator's phases run on across configures): the
// seeds carried_phase_1 ... 3 (libFuzzer runs seeds smallest first) leave a phase far out of its
// range and then take that oscillator to a sync period near int's end.

#include "engine_testsupport/MemoryStreams.h"

#include <engine/Common/Kernel/HostClock.h>
#include <engine/Software/TalvexKernelProgram.h>
#include <engine/Software/TalvexSynthKernel.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{
struct Instrument
{
    Instrument()
    {
        kernel = std::make_unique<TalvexSynthKernel>(&clock);
        kernel->PostConstruct();
        state = std::make_unique<TalvexKernelProgram>(*kernel);
        state->InitializeDefault();
        Render();
    }

    void Render()
    {
        float* outputs[2] = {left, right};
        kernel->processAudio(0, nullptr, 2, outputs, 32);
        kernel->idle();
    }

    ManualHostClock clock;
    std::unique_ptr<TalvexSynthKernel> kernel;
    std::unique_ptr<TalvexKernelProgram> state;
    float left[32] = {};
    float right[32] = {};
};

std::vector<std::uint8_t> Saved(const TalvexKernelProgram& state, int p)
{
    MemoryOutputStream out;
    if (p == 0)
        state.SaveMulti(out);
    else
        state.SaveProgram(p, out);
    return out.bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Instrument* instrument = new Instrument();
    if (size == 0)
        return 0;
    const int p = data[0] % 5;
    MemoryInputStream in(std::vector<std::uint8_t>(data + 1, data + size));
    const int result = instrument->state->LoadProgram(p, in);
    instrument->Render();
    if (result == 0)
    {
        const std::vector<std::uint8_t> first = Saved(*instrument->state, p);
        MemoryInputStream again(first);
        if (instrument->state->LoadProgram(p, again) != 0 || Saved(*instrument->state, p) != first)
            __builtin_trap();
        instrument->Render();
    }
    // Notes on the loaded program, then silence for the next input.
    instrument->kernel->processMidiNoteEvent(0x90, 60, 100);
    instrument->Render();
    instrument->kernel->processAllNoteOff();
    instrument->Render();
    return 0;
}
