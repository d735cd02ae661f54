/*
 * Connects callers that use any buffer length to a kernel that renders 32 frames at a time, with a
 * render cache holding the frames not yet handed out. MIDI goes straight to the kernel, parameters
 * go through the table, and mapped values come back from the kernel as display texts.
 * PostConstruct creates the kernel; the kernel program and the table are left to the derived
 * class, so calls that need them do nothing or return a neutral value until they exist.
 */
#include "BrivantAudioFilter.h"

#include "BTPresetStreams.h"

#include <processor_mappers/MapperValues.h>
#include <processor_mappers/ParameterMapping.h>
#include <processor_core/nks/NKSHostNotifier.h>
#include <processor_common/BrivantFindFolder.h>

#include <engine/Software/SoftwareKernel.h>
#include <engine/Software/TalvexKernelProgram.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Brivant
{
namespace
{
constexpr int kControllerHold = 64;
constexpr int kControllerAllNotesOff = 123;

/** The display text of a value in a unit; empty for units without one. */
void FormatDisplayText(char* text, int unit, float value)
{
    using Processor::TruncToInt;
    const int size = BrivantAudioFilter::kDisplayTextSize;
    // Clears the previous text first, so a unit without a format ends up empty rather than stale.
    text[0] = 0;
    switch (unit)
    {
        case 0: std::snprintf(text, size, "%d db", TruncToInt(value)); break;
        case 1: std::snprintf(text, size, "%.2f Hz", double(value)); break;
        case 2: std::snprintf(text, size, "%d bpm", TruncToInt(value)); break;
        // The sign selects the form: 4 gives "Tempo * 4" and -4 gives "Tempo / 4", with 0 and 1
        // caught first. A NaN matches no branch and leaves the text empty.
        case 3:
            if (value == 0.0f)
                std::snprintf(text, size, "%s", "Stopped");
            else if (value == 1.0f)
                std::snprintf(text, size, "%s", "Tempo");
            else if (value > 0.0f)
                std::snprintf(text, size, "Tempo * %d", TruncToInt(value));
            else if (value < 0.0f)
                std::snprintf(text, size, "Tempo / %d", TruncToInt(-value));
            break;
        case 4:
        case 7:
        case 8: std::snprintf(text, size, "%f", double(value)); break;
        case 5: std::snprintf(text, size, "%d ms", TruncToInt(value)); break;
        case 6: std::snprintf(text, size, "%+d semitone", TruncToInt(value)); break;
        case 9: std::snprintf(text, size, "%d%%", TruncToInt(value)); break;
        case 10: std::snprintf(text, size, "%d deg", TruncToInt(value)); break;
        default: break;
    }
}
} // namespace

bool BrivantAudioFilter::ColourNotifier::notifyNoteColor(int32_t key, uint8_t colour)
{
    return target != nullptr && target->notifyNoteColor(key, colour);
}

bool BrivantAudioFilter::ColourNotifier::notifyControlsPressedState(bool pressed)
{
    return target != nullptr && target->notifyControlsPressedState(pressed);
}

// A negative count becomes 0 before it sizes the texts; this relies on mNumParameters being
// declared ahead of mDisplayTexts.
BrivantAudioFilter::BrivantAudioFilter(int numParameters)
    : mNumParameters(std::max(numParameters, 0)), mDisplayTexts(std::size_t(mNumParameters))
{
    for (auto& text : mDisplayTexts)
        text.fill(0);
}

BrivantAudioFilter::~BrivantAudioFilter()
{
    // Users go before what they use: the table works on the kernel program, which works on the
    // kernel. PreDestruct needs the kernel still alive, and there is none if PostConstruct never
    // ran.
    mParameterTable.reset();
    mKernelProgram.reset();
    if (mKernel)
        mKernel->PreDestruct();
    mKernel.reset();
}

// Kept out of the constructor because CreateSoftwareKernel is pure virtual and can only be reached
// once the derived object exists.
void BrivantAudioFilter::PostConstruct()
{
    BrivantFindFolder::getInstance();
    mKernel.reset(CreateSoftwareKernel());
    mKernel->PostConstruct();
    mKernel->AddListener(this);
}

bool BrivantAudioFilter::IsTableIndex(int index) const
{
    return mParameterTable != nullptr && index >= 0 && index < mParameterTable->GetCount();
}

void BrivantAudioFilter::setKernelParameter(int index, float value)
{
    if (IsTableIndex(index))
        mParameterTable->SetParameter(index, value);
}

// Only this entry is closed during a load; setKernelParameter still reaches the table then.
void BrivantAudioFilter::setParameter(int index, float value)
{
    if (!mLoading)
        setKernelParameter(index, value);
}

float BrivantAudioFilter::getParameter(int index)
{
    return IsTableIndex(index) ? mParameterTable->GetParameter(index) : 0.0f;
}

juce::String BrivantAudioFilter::getParameterName(int index)
{
    return mParameterTable ? mParameterTable->getParameterName(index) : juce::String();
}

juce::String BrivantAudioFilter::getParameterScreenName(int index)
{
    return mParameterTable ? mParameterTable->getParameterScreenName(index) : juce::String();
}

juce::String BrivantAudioFilter::getParameterText(int index)
{
    return mParameterTable ? mParameterTable->getParameterText(index) : juce::String();
}

void BrivantAudioFilter::KernelMappedValue(int, int, int, int unitCode, float value, int index)
{
    if (index >= 0 && index < mNumParameters)
        FormatDisplayText(mDisplayTexts[std::size_t(index)].data(), unitCode, value);
}

const char* BrivantAudioFilter::GetDisplayText(int index) const
{
    if (index < 0 || index >= mNumParameters)
        return "";
    // Points into the filter's own storage, so the content changes with the next mapped value for
    // this index.
    return mDisplayTexts[std::size_t(index)].data();
}

// May be called before the kernel program exists: the notifier is remembered, and a later call can
// pass it on. Null detaches the program as well.
void BrivantAudioFilter::SetNoteNotifier(NKSHostNotifier* notifier)
{
    mNoteNotifier = notifier;
    mColourNotifier.target = notifier;
    if (mKernelProgram)
        mKernelProgram->SetNotifier(notifier != nullptr ? &mColourNotifier : nullptr);
}

void BrivantAudioFilter::prepareToPlay(double sampleRate, int blockSize)
{
    if (mKernel)
        mKernel->prepareToPlay(sampleRate, blockSize);
}

void BrivantAudioFilter::sendKernelEvent(const juce::MidiMessage& message, int)
{
    const int size = message.getRawDataSize();
    if (size < 1 || !mKernel)
        return;
    const uint8_t* raw = message.getRawData();
    const int status = raw[0];
    // Missing data bytes count as 0, as for the two-byte channel pressure message.
    const int data1 = size > 1 ? raw[1] : 0;
    const int data2 = size > 2 ? raw[2] : 0;
    switch (status & 0xF0)
    {
        case 0x80:
        case 0x90: mKernel->processMidiNoteEvent(status, data1, data2); return;
        case 0xE0: mKernel->processMidiPitchWheel(status, data1, data2); return;
        case 0xB0:
            if (data1 == kControllerHold)
                processHold(data2 > 63);
            else if (data1 == kControllerAllNotesOff)
                mKernel->processAllNoteOff();
            return;
        case 0xA0:
        case 0xD0: mKernel->processAftertouch(status, data1, data2); return;
        default: break;
    }
    // System messages have no channel, so the whole status byte is compared; masked, both would be
    // 0xF0.
    if (status == 0xFA)
        mKernel->handleMidiStart();
    else if (status == 0xFC)
        mKernel->handleMidiStop();
}

// Takes what the cache still holds before rendering more. With an empty cache, 40 frames render
// two blocks and leave 24; the next call then starts reading at 32 - 24 = 8.
void BrivantAudioFilter::FillFromCache(float* const* outputs, int numOutputs, int start, int count)
{
    RenderCache& cache = mRenderCache;
    while (count > 0)
    {
        if (cache.frames == 0)
        {
            mKernel->processAudio(0, nullptr, 2, cache.channels, kKernelBlock);
            cache.frames = kKernelBlock;
        }
        const int n = std::min(cache.frames, count);
        const int from = kKernelBlock - cache.frames;
        // A null or absent channel is skipped, yet its frames are used up, so both channels stay
        // in step.
        for (int channel = 0; channel < numOutputs && channel < 2; ++channel)
            if (outputs[channel] != nullptr)
                std::memcpy(outputs[channel] + start, cache.channels[channel] + from, sizeof(float) * std::size_t(n));
        cache.frames -= n;
        start += n;
        count -= n;
    }
}

void BrivantAudioFilter::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (!mKernel)
        return;
    // Events are not placed within the buffer: they all reach the kernel before it renders, and
    // frames already in the cache play out without them.
    for (const juce::MidiMessageMetadata event : midi)
        sendKernelEvent(event.getMessage(), event.samplePosition);

    const int frames = buffer.getNumSamples();
    const int channels = std::min(buffer.getNumChannels(), 2);
    // Checked after the MIDI loop, so a buffer without frames still delivers its events.
    if (frames <= 0)
        return;
    float* outputs[2] = {nullptr, nullptr};
    for (int channel = 0; channel < channels; ++channel)
        outputs[channel] = buffer.getWritePointer(channel);
    FillFromCache(outputs, channels, 0, frames);
}

// Shares the cache with processBlock, so either one continues the stream where the other stopped.
void BrivantAudioFilter::secureProcessAudio(int, float**, int numOutputs, float** outputs, int frames)
{
    if (!mKernel || outputs == nullptr || frames <= 0)
        return;
    FillFromCache(outputs, std::min(numOutputs, 2), 0, frames);
}

int BrivantAudioFilter::LoadProgram(int program, juce::InputStream& stream)
{
    if (!mKernelProgram)
        return -1;
    BTPresetInputStream words(stream);
    return mKernelProgram->LoadProgram(program, words);
}

int BrivantAudioFilter::SaveProgram(int program, juce::OutputStream& stream) const
{
    if (!mKernelProgram)
        return -1;
    BTPresetOutputStream words(stream);
    return mKernelProgram->SaveProgram(program, words);
}
} // namespace Brivant
