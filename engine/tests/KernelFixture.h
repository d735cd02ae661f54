#pragma once
// A product kernel with a fixed clock, a control side on top of it, and memory streams.

#include "engine_testsupport/MemoryStreams.h"

#include <engine/Common/Kernel/HostClock.h>
#include <engine/Software/IHostNotifier.h>
#include <engine/Software/SoftwareKernelListener.h>
#include <engine/Software/TalvexKernelProgram.h>
#include <engine/Software/TalvexSynthKernel.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace talvexsynth::testing
{

/** A product kernel that can keep the messages of its ring instead of interpreting them. */
class RecordingKernel : public TalvexSynthKernel
{
public:
    using TalvexSynthKernel::TalvexSynthKernel;

    /** While true, the block renderer's ring drain only records. */
    bool recordOnly = false;
    std::vector<KernelMessage> recorded;

    int ProcessCommandsInFifo(int max) override;
    /** Moves every queued message into recorded without interpreting it. */
    std::vector<KernelMessage> TakeQueued();

    using SoftwareKernel::SetReportPositions;
    /** Who works on the audio side (a test holds it to stand for another thread's work). */
    ExclusiveAccess& AudioSide() { return mAccess; }
};

/** A kernel built and post-constructed at 44.1 kHz with a manual clock. */
std::unique_ptr<RecordingKernel> MakeKernel(ManualHostClock& clock);

/** Words of a queued message. */
std::vector<std::int16_t> WordsOf(const KernelMessage& message);

/** Renders one block into left and right (32 samples each). */
void RenderBlock(SoftwareKernel& kernel, float* left, float* right);

/** Records every report the kernel dispatches. */
struct RecordingListener : SoftwareKernelListener
{
    struct Info
    {
        int program, moduleId, parameter;
        std::vector<unsigned char> data;
    };
    struct Mapped
    {
        int program, moduleId, parameter, unit;
        float value;
        int request;
    };
    void KernelInfoMessage(int program, int moduleId, int parameter, const unsigned char* data, int length) override
    {
        infos.push_back({program, moduleId, parameter, std::vector<unsigned char>(data, data + length)});
    }
    void KernelMappedValue(int program, int moduleId, int parameter, int unit, float value, int request) override
    {
        mapped.push_back({program, moduleId, parameter, unit, value, request});
    }
    std::vector<Info> infos;
    std::vector<Mapped> mapped;
};

/** Records the key colours and the pressed state sent to the host. */
struct RecordingNotifier : IHostNotifier
{
    bool notifyNoteColor(std::int32_t key, std::uint8_t colour) override
    {
        if (key >= 0 && key < 128)
            colours[key] = colour;
        ++colourCalls;
        return true;
    }
    bool notifyControlsPressedState(bool on) override
    {
        pressed.push_back(on);
        return true;
    }
    int colours[128] = {};
    int colourCalls = 0;
    std::vector<bool> pressed;
};

/** The product kernel with its control side after InitializeDefault and one block. */
class DefaultInstrument : public ::testing::Test
{
protected:
    void SetUp() override;
    /** Renders one block into left and right and updates the meters. */
    void Render();
    void ResetMeters();
    int FreeVoices() const;
    /** The store's word of (p, slot). */
    int Word(int p, int slot, int word) const { return state->getParameter(p, slot, word); }

    ManualHostClock clock;
    std::unique_ptr<RecordingKernel> kernel;
    std::unique_ptr<TalvexKernelProgram> state;
    float left[32] = {};
    float right[32] = {};
    double sumLeft = 0.0;
    double sumRight = 0.0;
    float peak = 0.0f;
};

} // namespace talvexsynth::testing
