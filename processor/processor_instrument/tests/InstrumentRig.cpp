/*
 * Drives the instrument as a host would and takes its state blobs apart and together again.
 * ProbeKernel counts what reaches the kernel and can replace the sound with a predictable ramp.
 * BlobWriter produces the little-endian layout that SplitBlob walks, and JoinBlob uses it to
 * rebuild a blob from edited sections. ProcessorRig queues notes in its host buffers until the
 * next Process call consumes them, and PlayChord builds on that to measure peak and level.
 */
#include "InstrumentRig.h"

#include <processor_common/ChunkTags.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Brivant::Processor::Testing
{
void ProbeKernel::processAudio(int numInputs, float** inputs, int numOutputs, float** outputs, int blockSize)
{
    ++blocks;
    if (!ramp)
    {
        TalvexSynthKernel::processAudio(numInputs, inputs, numOutputs, outputs, blockSize);
        return;
    }
    for (int i = 0; i < blockSize; ++i)
    {
        // The count was raised above, hence the minus one: the third block runs from 64 to 95. The
        // step is a fixed 32, so the ramp is continuous only while blockSize is 32.
        const float value = float((blocks - 1) * 32 + i);
        if (numOutputs > 0)
            outputs[0][i] = value;
        if (numOutputs > 1)
            outputs[1][i] = -value;
    }
}

void ProbeKernel::handleMidiStart()
{
    // Counts and then forwards, so the kernel still reacts as it does without the probe.
    ++starts;
    TalvexSynthKernel::handleMidiStart();
}

void ProbeKernel::handleMidiStop()
{
    ++stops;
    TalvexSynthKernel::handleMidiStop();
}

BlobWriter& BlobWriter::Int(int32_t value)
{
    // The cast to unsigned makes the shift well defined for negative values: -1 gives four bytes
    // of FF.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    return *this;
}

BlobWriter& BlobWriter::Float(float value)
{
    int32_t word = 0;
    // Copies the bit pattern instead of converting the number, so 1.0f is written as 00 00 80 3F.
    std::memcpy(&word, &value, 4);
    return Int(word);
}

BlobWriter& BlobWriter::Text(const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    // The closing zero is what SplitBlob looks for to find the end of a section name.
    bytes.push_back(0);
    return *this;
}

BlobWriter& BlobWriter::Append(const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

BlobWriter& BlobWriter::Chunk(const char (&tag)[5], const Bytes& body)
{
    // The 12-byte header holds magic, tag and body length. SplitBlob relies on this order when it
    // reads the tag at offset 4 and the length at offset 8.
    Int(kChunkMagic).Int(MakeChunkTag(tag)).Int(int32_t(body.size()));
    return Append(body);
}

Bytes StateOf(TalvexAudioFilter& filter)
{
    juce::MemoryBlock block;
    filter.getStateInformation(block);
    const auto* data = static_cast<const uint8_t*>(block.getData());
    return Bytes(data, data + block.getSize());
}

namespace
{
// Bytes past the end count as zero, so a cut-off word still gives a value without reading outside
// the blob.
uint32_t WordAt(const Bytes& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}
} // namespace

BlobSections SplitBlob(const Bytes& blob)
{
    BlobSections sections;
    // Skips the leading float that JoinBlob writes as 0.
    size_t at = 4;
    for (int s = 0; s < 3; ++s)
    {
        while (at < blob.size() && blob[at] != 0)
            sections.names[s].push_back(char(blob[at++]));
        ++at;
        const size_t start = at;
        while (at + 12 <= blob.size())
        {
            const uint32_t tag = WordAt(blob, at + 4);
            // Moves past the chunk before testing its tag, so the end chunk stays part of the
            // stream and JoinBlob need not add one.
            at += 12 + WordAt(blob, at + 8);
            if (tag == uint32_t(kChunkTagEnd))
                break;
        }
        // A chunk length can point beyond the blob, so the end is held to its size.
        sections.streams[s] = Bytes(blob.begin() + long(start), blob.begin() + long(std::min(at, blob.size())));
        // The count is skipped unread, so the next section is found only if this one has no
        // records.
        at += 4; // the section's record count
    }
    sections.end = at;
    return sections;
}

Bytes JoinBlob(const BlobSections& sections)
{
    BlobWriter writer;
    writer.Float(0.0f);
    for (int s = 0; s < 3; ++s)
        writer.Text(sections.names[s]).Append(sections.streams[s]).Int(0);
    return writer.bytes;
}

ProcessorRig::ProcessorRig(float sampleRate) : processor(std::make_unique<TalvexSynthProcessor>())
{
    // Init comes before the set-up, and the destructor pairs it with Terminate.
    processor->Init(nullptr);
    SetUp setup;
    setup.sampleRate = sampleRate;
    processor->SetUpProcessing(setup);
}

ProcessorRig::~ProcessorRig()
{
    processor->Terminate();
}

const ProcessData& ProcessorRig::Process(int32_t frames)
{
    const ProcessData& data = host.Call(frames);
    processor->Process(data);
    // Packets are dropped only after Process has read them; without this the same notes would be
    // sent again with the next call.
    host.ClearPackets();
    last = &data;
    return data;
}

void ProcessorRig::AddNote(uint8_t status, uint8_t key, uint8_t velocity)
{
    MIDIPacket packet;
    packet.midiData[0] = status;
    packet.midiData[1] = key;
    packet.midiData[2] = velocity;
    packet.length = 3;
    host.midi.push_back(packet);
}

std::vector<std::pair<uint32_t, float>> ProcessorRig::ParameterReport() const
{
    std::vector<std::pair<uint32_t, float>> report;
    // Before the first Process call there is no report, and the result is empty.
    if (last != nullptr)
        for (uint32_t i = 0; i < last->parametersOut.count; ++i)
            report.emplace_back(last->parametersOut.packets[i].index, last->parametersOut.packets[i].value);
    return report;
}

Sound PlayChord(ProcessorRig& rig, const std::vector<uint8_t>& keys, int calls, int release, int32_t frames)
{
    Sound sound;
    double sum = 0.0;
    for (int call = 0; call < calls; ++call)
    {
        // Call 0 counts as the press even if release is 0, and a release of calls or more leaves
        // the keys held.
        if (call == 0 || call == release)
            for (uint8_t key : keys)
                rig.AddNote(call == 0 ? 0x90 : 0x80, key, call == 0 ? 110 : 0);
        rig.Process(frames);
        if (call == 0)
            continue;
        for (size_t i = 0; i < rig.host.left.size(); ++i)
            for (float s : {rig.host.left[i], rig.host.right[i]})
            {
                ++sound.samples;
                if (!std::isfinite(s))
                {
                    ++sound.nonFinite;
                    // Kept out of peak and sum, since a single NaN would turn the whole level into
                    // NaN.
                    continue;
                }
                sound.peak = std::max(sound.peak, std::fabs(s));
                sum += double(s) * s;
            }
    }
    // Both channels count: 30 calls of 512 frames give 29 * 512 * 2 = 29696 samples. The lower
    // bound of 1 avoids a division by zero when no finite sample was seen, and the level is then
    // 0.
    sound.rms = std::sqrt(sum / double(std::max(1L, sound.samples - sound.nonFinite)));
    return sound;
}

std::vector<uint32_t> ProcessorRig::ReportedIndices() const
{
    std::vector<uint32_t> indices;
    for (const auto& [index, value] : ParameterReport())
        indices.push_back(index);
    return indices;
}
} // namespace Brivant::Processor::Testing
