#pragma once

#include <cstdint>

// The few VST 2 plug-in interface records this library exchanges, declared here with only the
// fields it uses.
namespace Brivant::Vst2
{
/** Event type of a MIDI event. */
constexpr int32_t kVstMidiType = 1;
/** Flag of an event that is played live. */
constexpr int32_t kVstMidiEventIsRealtime = 1;
/** Host callback opcode of vendor-specific requests. */
constexpr int32_t kAudioMasterVendorSpecific = 35;

/** The common head of every event. */
struct VstEvent
{
    int32_t type = 0;
    int32_t byteSize = 0;
    int32_t deltaFrames = 0;
    int32_t flags = 0;
    char data[16] = {};
};

/** A MIDI event; same size as VstEvent. */
struct VstMidiEvent
{
    int32_t type = kVstMidiType;
    int32_t byteSize = 0;
    int32_t deltaFrames = 0;
    int32_t flags = 0;
    int32_t noteLength = 0;
    int32_t noteOffset = 0;
    char midiData[4] = {};
    char detune = 0;
    char noteOffVelocity = 0;
    char reserved1 = 0;
    char reserved2 = 0;
};

static_assert(sizeof(VstMidiEvent) == sizeof(VstEvent), "a MIDI event is read through the common head");

/** A list of events: the count, a reserved word, then numEvents event pointers. */
struct VstEvents
{
    int32_t numEvents = 0;
    intptr_t reserved = 0;
    VstEvent* events[2] = {};
};

/** The plug-in's record as the host sees it; opaque to this library. */
struct AEffect;

/** The host's callback. */
using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                         float opt);

/** The plug-in object of a VST 2 build, reduced to what the NKS notifier asks of it. */
class AudioEffectX
{
public:
    /** The plug-in's record handed to the host callback. */
    virtual AEffect* getAeffect() = 0;
    /** The host's answer to a capability query (positive: yes, 0: unknown, negative: no). */
    virtual intptr_t canHostDo(char* text) = 0;

    virtual ~AudioEffectX() = default;
};
} // namespace Brivant::Vst2
