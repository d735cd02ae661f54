#pragma once
// A product kernel with its control side and the host parameter table, for the mapper tests.

#include <processor_mappers/TalvexParameters.h>

#include <engine/Common/Kernel/HostClock.h>
#include <engine/Software/KernelMessage.h>
#include <engine/Software/TalvexKernelProgram.h>
#include <engine/Software/TalvexSynthKernel.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Brivant::Processor::Testing
{
/** A product kernel whose queued messages a test can take instead of rendering them. */
class ProbeKernel : public talvexsynth::TalvexSynthKernel
{
public:
    using talvexsynth::TalvexSynthKernel::TalvexSynthKernel;

    /** Removes and returns every queued message. */
    std::vector<talvexsynth::KernelMessage> TakeQueued();
    bool TestToneOn() const { return mTestTone != 0; }
};

/** A set-parameter message as posted (command 12). */
struct SetParameterMessage
{
    int program;
    int parameter;
    int value;
    int request;
};

/** Every change notice the table passed on. */
class RecordingListener : public MapperManagerListener
{
public:
    void parameterHasChanged(int index, float value) override { notices.emplace_back(index, value); }

    std::vector<std::pair<int, float>> notices;
};

/** The default instrument: kernel, kernel program after InitializeDefault, table after InitSpecific. */
struct MapperRig
{
    /** With withTable false, no table is made (Table() must not be used). */
    explicit MapperRig(bool withTable = true);
    ~MapperRig();

    /** Drops queued messages and recorded notices. */
    void Clear();
    /** The set-parameter messages queued since the last Clear, in order. */
    std::vector<SetParameterMessage> SetParameterMessages();

    int Word(int program, int slot, int word) const { return program_->getParameter(program, slot, word); }
    bool Has(int program, MapperConnection c) const { return c.ExistsIn(*program_, program); }
    int Amount(int program, MapperConnection c) const { return c.AmountIn(*program_, program); }
    /** The offset word of an existing connection, -1 when it does not exist. */
    int Offset(int program, MapperConnection c) const;
    int ConnectionCount(int program) const { return program_->Connections(program).Count(); }

    talvexsynth::TalvexKernelProgram& Program() { return *program_; }
    TalvexParameters& Table() { return *table_; }
    ProbeKernel& Kernel() { return *kernel_; }

    talvexsynth::ManualHostClock clock;
    RecordingListener listener;

private:
    std::unique_ptr<ProbeKernel> kernel_;
    std::unique_ptr<talvexsynth::TalvexKernelProgram> program_;
    std::unique_ptr<TalvexParameters> table_;
    std::vector<talvexsynth::KernelMessage> taken_;
};
} // namespace Brivant::Processor::Testing
