#pragma once
// Test helpers of the instrument: recording notifier, a filter over a ramp kernel, blob pieces and
// a processor driven like a host.

#include "processor_testsupport/HostBuffers.h"

#include <TalvexAudioFilter.h>
#include <processor_core/nks/NKSHostNotifier.h>
#include <processor_instrument/TalvexSynthProcessor.h>

#include <engine/Software/TalvexSynthKernel.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Brivant::Processor::Testing
{
using Bytes = std::vector<uint8_t>;

/** Records the note and colour notices it receives. */
class RecordingNotifier : public NKSHostNotifier
{
public:
    RecordingNotifier() : NKSHostNotifier(nullptr, nullptr) {}

    bool notifyNotePressed(int32_t key, bool pressed) override
    {
        presses.emplace_back(key, pressed);
        return true;
    }
    bool notifyNoteColor(int32_t key, uint8_t colour) override
    {
        colours.emplace_back(key, colour);
        return true;
    }

    std::vector<std::pair<int, bool>> presses;
    std::vector<std::pair<int, int>> colours;
};

/**
    A product kernel that counts its blocks and MIDI start and stop calls; with ramp set, its blocks
    are a ramp instead of the instrument: block n holds 32 n ... 32 n + 31 (right: negated).
*/
class ProbeKernel : public talvexsynth::TalvexSynthKernel
{
public:
    explicit ProbeKernel(bool rampBlocks) : ramp(rampBlocks) {}

    void processAudio(int numInputs, float** inputs, int numOutputs, float** outputs, int blockSize) override;
    void handleMidiStart() override;
    void handleMidiStop() override;

    bool ramp;
    int blocks = 0;
    int starts = 0;
    int stops = 0;
};

/** The product filter over a probe kernel, post-constructed. */
class TestFilter : public TalvexAudioFilter
{
public:
    explicit TestFilter(bool ramp = false) : mRamp(ramp) { PostConstruct(); }

    talvexsynth::SoftwareKernel* CreateSoftwareKernel() override { return new ProbeKernel(mRamp); }
    ProbeKernel& Probe() { return static_cast<ProbeKernel&>(*GetKernel()); }

private:
    bool mRamp;
};

/** Pieces of a state blob and of chunk streams, little-endian. */
struct BlobWriter
{
    Bytes bytes;

    BlobWriter& Int(int32_t value);
    BlobWriter& Float(float value);
    BlobWriter& Text(const std::string& text);
    BlobWriter& Append(const Bytes& more);
    /** One framed chunk. */
    BlobWriter& Chunk(const char (&tag)[5], const Bytes& body);
};

/** The state blob of a filter. */
Bytes StateOf(TalvexAudioFilter& filter);

/** The three sections of a blob: the chunk streams of the multi, program 2 and program 1. */
struct BlobSections
{
    std::string names[3];
    Bytes streams[3];
    /** Bytes after the three sections' record counts. */
    size_t end = 0;
};
BlobSections SplitBlob(const Bytes& blob);

/** A blob built from three chunk streams under three names, each section with no records. */
Bytes JoinBlob(const BlobSections& sections);

/** A processor initialised at a sample rate (44.1 kHz unless given), driven through Process like a host. */
struct ProcessorRig
{
    explicit ProcessorRig(float sampleRate = 44100.0f);
    ~ProcessorRig();

    /** One Process call of frames frames with the packets added so far; the packets are then dropped. */
    const ProcessData& Process(int32_t frames = 32);
    void AddNote(uint8_t status, uint8_t key, uint8_t velocity);
    /** The parameter report of the last call as (index, value) pairs. */
    std::vector<std::pair<uint32_t, float>> ParameterReport() const;
    std::vector<uint32_t> ReportedIndices() const;

    std::unique_ptr<TalvexSynthProcessor> processor;
    HostBuffers host;
    const ProcessData* last = nullptr;
};

/** What a run of Process calls gave: its peak and level over the finite samples, and the others counted. */
struct Sound
{
    long samples = 0;
    long nonFinite = 0;
    float peak = 0.0f;
    double rms = 0.0;
};

/**
    A chord of keys at velocity 110 pressed with the first of calls Process calls of frames
    frames and released with call release. The first call is left out: it ends with the block
    before the notes (the output is a block late).
*/
Sound PlayChord(ProcessorRig& rig, const std::vector<uint8_t>& keys, int calls, int release, int32_t frames);
} // namespace Brivant::Processor::Testing
