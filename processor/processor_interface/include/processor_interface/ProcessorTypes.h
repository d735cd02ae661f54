#pragma once

#include <cstddef>
#include <cstdint>

namespace Brivant::Processor
{
/** What a processor offers: its parameter count and audio channel counts. */
struct ProcessorInfo
{
    uint32_t numParameters = 0;
    uint32_t numOutputs = 0;
    uint32_t numInputs = 0;
};

/** The processing set-up a host passes before rendering. */
struct SetUp
{
    float sampleRate = 44100.0f;
};

/** The host's transport context of one processing call. */
struct ProcessContext
{
    /** Passed on unchanged; hosts write 0. */
    uint32_t state = 0;
    /** Sample rate in Hz, passed on (the processor takes its rate from SetUp). */
    float sampleRate = 44100.0f;
    /** Tempo in beats per minute. */
    float tempo = 120.0f;
    /** Passed on unchanged; hosts write 0. */
    uint8_t flag = 0;
};

/** A counted array of packets. */
template <typename Packet>
struct Stream
{
    uint32_t count = 0;
    Packet* packets = nullptr;
};

/** One timed parameter change. */
struct ParameterPacket
{
    uint32_t index = 0;
    int32_t sampleOffset = 0;
    float value = 0.0f;
};

/** One timed MIDI message. */
struct MIDIPacket
{
    /** Status, data 1, data 2 and a fourth byte that is carried but not read. */
    uint8_t midiData[4] = {0, 0, 0, 0};
    int32_t sampleOffset = 0;
    /** Number of valid bytes in midiData. */
    uint64_t length = 0;
};

/** A block of bytes under an id (parameter data in, messages out). */
struct MessagePacket
{
    uint32_t id = 0;
    /** Bytes at data; data belongs to the side that hands the packet over. */
    uint64_t size = 0;
    const void* data = nullptr;
};

/** Parameter data handed in by the host; laid out as a message packet. */
using ParameterDataPacket = MessagePacket;

/**
    The data of one processing call. Everything belongs to the host except the three output
    streams, which the processor writes and which point into the processor's own buffers until
    its next Process call.
*/
struct ProcessData
{
    ProcessContext context;
    float** outputs = nullptr;
    float** inputs = nullptr;
    uint32_t numInputs = 0;
    uint32_t numOutputs = 0;
    int32_t numSamples = 0;
    Stream<MIDIPacket> midiIn;
    Stream<ParameterPacket> parametersIn;
    Stream<ParameterDataPacket> parameterData;
    mutable Stream<ParameterPacket> parametersOut;
    mutable Stream<MessagePacket> messagesOut;
    mutable Stream<MIDIPacket> midiOut;
};

/**
    The description of one parameter. The processor writes only the name and, for stepped
    parameters, the step count; the caller initialises every other field.
*/
struct ParamInfo
{
    char name[256] = {};
    float minValue = 0.0f;
    float maxValue = 1.0f;
    int32_t stepCount = 0;
    float defaultValue = 0.0f;
    int32_t flags = 1;
    uint64_t userData = 0;
};
} // namespace Brivant::Processor
