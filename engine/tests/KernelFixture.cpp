/*
 * Builds a kernel that can either run or merely capture its queued messages, and a fixture that
 * renders it block by block while metering the output. The kernel is made and prepared first,
 * because the program state is constructed from it and queues its defaults there.
 */
#include "KernelFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace talvexsynth::testing
{

int RecordingKernel::ProcessCommandsInFifo(int max)
{
    if (!recordOnly)
        return TalvexSynthKernel::ProcessCommandsInFifo(max);
    int n = 0;
    KernelMessage message;
    // The limit is tested before the pop, so with max 2 and three messages queued, two are
    // recorded and the third stays in the FIFO.
    while (n < max && mToKernel.Pop(message))
    {
        recorded.push_back(message);
        ++n;
    }
    return n;
}

// Empties the FIFO in pop order, with no limit and without adding to recorded.
std::vector<KernelMessage> RecordingKernel::TakeQueued()
{
    std::vector<KernelMessage> messages;
    KernelMessage message;
    while (mToKernel.Pop(message))
        messages.push_back(message);
    return messages;
}

std::unique_ptr<RecordingKernel> MakeKernel(ManualHostClock& clock)
{
    auto kernel = std::make_unique<RecordingKernel>(&clock);
    kernel->PostConstruct();
    kernel->prepareToPlay(44100.0, 32);
    return kernel;
}

std::vector<std::int16_t> WordsOf(const KernelMessage& message)
{
    return std::vector<std::int16_t>(message.Words(), message.Words() + message.WordCount());
}

void RenderBlock(SoftwareKernel& kernel, float* left, float* right)
{
    float* outputs[2] = {left, right};
    kernel.processAudio(0, nullptr, 2, outputs, kBlockLength);
}

void DefaultInstrument::SetUp()
{
    kernel = MakeKernel(clock);
    state = std::make_unique<TalvexKernelProgram>(*kernel);
    state->InitializeDefault();
    Render(); // the queued default multi and programs reach the kernel
}

void DefaultInstrument::Render()
{
    RenderBlock(*kernel, left, right);
    for (int i = 0; i < kBlockLength; ++i)
    {
        // Squares accumulate across blocks: a sample of 0.5 adds 0.25.
        sumLeft += double(left[i]) * left[i];
        sumRight += double(right[i]) * right[i];
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
}

// The block rendered in SetUp is already metered, so call this before measuring later blocks
// alone.
void DefaultInstrument::ResetMeters()
{
    sumLeft = sumRight = 0.0;
    peak = 0.0f;
}

int DefaultInstrument::FreeVoices() const
{
    int n = 0;
    for (int v = 0; v < kNumVoices; ++v)
        n += kernel->VoiceAt(v).IsFree() ? 1 : 0;
    return n;
}

} // namespace talvexsynth::testing
