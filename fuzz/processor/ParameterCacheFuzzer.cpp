// Reads arbitrary bytes as the parameter caches of a program ('cach') or a multi ('cmul'), then
// reads every parameter back. First byte: bit 0 the part, bit 1 multi instead of program; second
// byte: the preset version.
#include <processor_mappers/TalvexParameters.h>

#include <engine/Common/Kernel/HostClock.h>
#include <engine/Software/TalvexKernelProgram.h>
#include <engine/Software/TalvexSynthKernel.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace
{
struct Instrument
{
    Instrument()
    {
        kernel = std::make_unique<talvexsynth::TalvexSynthKernel>(&clock);
        kernel->PostConstruct();
        kernel->prepareToPlay(44100.0, 32);
        program = std::make_unique<talvexsynth::TalvexKernelProgram>(*kernel);
        program->InitializeDefault();
        table = std::make_unique<Brivant::Processor::TalvexParameters>(program.get(), nullptr);
        table->InitSpecific();
    }

    talvexsynth::ManualHostClock clock;
    std::unique_ptr<talvexsynth::TalvexSynthKernel> kernel;
    std::unique_ptr<talvexsynth::TalvexKernelProgram> program;
    std::unique_ptr<Brivant::Processor::TalvexParameters> table;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The engine reports on standard output.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Instrument instrument;
    if (size < 2)
        return 0;
    Brivant::Processor::TalvexParameters& table = *instrument.table;
    juce::MemoryInputStream body(data + 2, size - 2, false);
    if ((data[0] & 2) != 0)
        table.LoadMultiCache(&body, data[1]);
    else
        table.LoadProgramCache(data[0] & 1, &body, data[1]);
    table.ResetMultiParameters();
    for (int i = 0; i < table.GetCount(); ++i)
    {
        table.GetParameter(i);
        table.getParameterText(i);
    }
    return 0;
}
