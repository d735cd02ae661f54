/*
 * Turns the host's parameter, state, audio, event and report calls into calls on one filter and
 * its kernel. Parameter values arrive normalized, are scaled for the filter and scaled back when
 * read. State and parameter calls wait for exclusive access to the control side, while Process
 * tries once and, if it is taken, renders anyway and keeps changes for a later call. Parameter
 * writes, text requests and note notices leave flags and data in the shared reports, which the
 * SendOutput methods hand out during a Process call that holds the access.
 */
#include "processor_instrument/TalvexSynthProcessor.h"

#include "TalvexAudioFilter.h"

#include <processor_mappers/MapperValues.h>

#include <engine/Software/ExclusiveAccess.h>
#include <engine/Software/SoftwareKernel.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>

namespace Brivant::Processor
{
namespace
{
constexpr uint32_t kNumFilterParameters = 1030;
constexpr uint32_t kSplitKeyIndex = 972;
constexpr float kSplitKeySteps = 97.0f;
constexpr uint32_t kUnusedIndex = 1011;

constexpr uint32_t kPart1Effect1Type = 249;
constexpr uint32_t kPart1Effect2Type = 344;
constexpr uint32_t kPart1SequencerTriggerMode = 589;
constexpr uint32_t kMultiEffect1Type = 980;
constexpr uint32_t kMultiEffect2Type = 995;
constexpr uint32_t kTextRequest = 1026;
constexpr uint32_t kAftertouch = 1027;
constexpr uint32_t kPanic = 1028;
constexpr uint32_t kPresetLoading = 1029;

constexpr int kMaxNoteReports = 128;
constexpr int kLineReportSize = 256;
constexpr int kMultiEffectReportSize = 256;
constexpr int kSequencerReportSize = 128;
constexpr int kColourCount = 128;

// Parameters the host sees as 0 to 1 and the filter as -1 to 1; Scale and Normalized both ask
// here, so the two directions stay in step.
bool IsBipolar(uint32_t index)
{
    return index == 596 || index == 598 || index == 599 || index == 606 || index == 608 || index == 609;
}

struct StepCount
{
    uint32_t index;
    int32_t steps;
};

// Discrete parameters and their number of positions. The split key's 98 matches Scale, which
// yields the whole numbers -1 to 96.
constexpr StepCount kStepCounts[] = {{579, 5},  {940, 5},  {581, 129}, {942, 129}, {582, 32}, {943, 32},
                                     {972, 98}, {973, 5},  {974, 5},   {975, 4},   {976, 3},  {977, 3},
                                     {1010, 31}};

// Cuts text longer than 255 characters and always ends the name with a zero.
void CopyName(char (&name)[256], const char* text)
{
    std::snprintf(name, sizeof(name), "%s", text);
}

const int kParameterChorusFlangerUpdate[] = {260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 329, 330, 331};
const int kParameterDistortionUpdate[] = {280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 332};
const int kParameterParamEqUpdate[] = {300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 334, 335, 336, 337, 338};
const int kParameterPhaserUpdate[] = {310, 311, 312, 313, 314, 315, 316, 317, 318, 319, 339, 340, 341, 342};
const int kParameterRingModUpdate[] = {320, 321, 322, 323, 324, 325, 326, 327, 328, 329, 343};
const int kOtherParameterUpdate[] = {974, 973, 235, 234};
const int kOtherInternalParameterUpdate[] = {1022, 1021, 1024, 1023, 1014, 1013, 1016, 1015, 1018, 1017, 1020, 1019};

struct IndexList
{
    const int* indices;
    int count;
};

template <std::size_t N>
constexpr IndexList ListOf(const int (&indices)[N])
{
    return {indices, int(N)};
}

/** The lists of effect types 1-5 (type 0 has none). */
const IndexList kFxParameterUpdate[6] = {{nullptr, 0},
                                         ListOf(kParameterChorusFlangerUpdate),
                                         ListOf(kParameterDistortionUpdate),
                                         ListOf(kParameterParamEqUpdate),
                                         ListOf(kParameterPhaserUpdate),
                                         ListOf(kParameterRingModUpdate)};

// One slot for each entry of the two lists, 4 + 12 = 16. It sizes both the remembered values and
// the change report, so a longer list enlarges both.
constexpr int kChangeReportSize = int(std::size(kOtherParameterUpdate) + std::size(kOtherInternalParameterUpdate));
} // namespace

/** What the processor reports after each Process call. */
struct TalvexSynthProcessor::Reports
{
    // The values seen by the last comparison, stored by position in the two update lists and not
    // by parameter index.
    float lastValues[kChangeReportSize];
    ParameterPacket changeReport[kChangeReportSize];
    MessagePacket message;
    char messageText[kMessageSize] = {};
    bool messagePending = false;
    MIDIPacket noteReport[kMaxNoteReports];
    int32_t noteReportCount = 0;
    uint8_t noteColours[kColourCount] = {};
    ParameterPacket colourReport[kColourCount];
    bool coloursChanged = false;
    int32_t effectLineRequest = 0;
    int32_t effectType = 0;
    // Holds 22 line values plus the effect type's list, 37 entries with the longest list. The add
    // helper checks no bounds, so longer ranges or lists must still fit.
    ParameterPacket effectLineReport[kLineReportSize];
    int32_t multiEffectRequest = 0;
    ParameterPacket multiEffectReport[kMultiEffectReportSize];
    bool sequencerRequest = false;
    ParameterPacket sequencerReport[kSequencerReportSize];

    /** The one-message MIDI buffer of ProcessEvents, allocated once. */
    juce::MidiBuffer eventMidi;

    Reports()
    {
        eventMidi.ensureSize(64);
        // NaN marks a value as not yet reported, so the first comparison sends all of them.
        std::fill(std::begin(lastValues), std::end(lastValues), std::numeric_limits<float>::quiet_NaN());
        message.id = kMessageId;
        message.size = kMessageSize;
        message.data = messageText;
    }
};

/** Who uses the control side, and what Process calls without it keep for later. */
struct TalvexSynthProcessor::ControlSide
{
    /** Parameter changes and pedal moves kept at most; later ones are dropped. */
    static constexpr int kWaitingCapacity = 16384;
    /** The index of a kept hold pedal move (value 1 down, 0 up). */
    static constexpr uint32_t kHoldPedal = 0xFFFFFFFFu;

    talvexsynth::ExclusiveAccess access;
    /** The thread inside Process; none outside it. */
    std::atomic<std::thread::id> processThread{};
    /** Whether the running Process call holds the access; only that call's thread uses it. */
    bool processHasControl = false;
    // Allocated once at full size, so keeping a change during Process needs no memory allocation.
    std::unique_ptr<ParameterPacket[]> waiting{new ParameterPacket[kWaitingCapacity]};
    // Has no lock of its own: changes must be kept and applied by the thread inside Process, and
    // ProcessEvents relies on being called from there.
    int waitingCount = 0;

    /** A call from inside a Process call that runs without the control side (any thread may ask). */
    bool InProcessWithoutIt() const
    {
        // Relaxed order is enough because a thread compares the stored id only with its own: it
        // always sees its own store, and another thread's id or none can never match.
        return processThread.load(std::memory_order_relaxed) == std::this_thread::get_id() && !processHasControl;
    }
    void Keep(uint32_t index, float value)
    {
        if (waitingCount < kWaitingCapacity)
            waiting[std::size_t(waitingCount++)] = ParameterPacket{index, 0, value};
    }
};

namespace
{
/** Holds the control side for one host call; waits while another thread holds it. */
class ControlScope
{
public:
    // Taking in the constructor and giving back in the destructor covers each early return of the
    // calling method.
    explicit ControlScope(talvexsynth::ExclusiveAccess& access) : mAccess(access) { mAccess.Take(); }
    ~ControlScope() { mAccess.Give(); }
    ControlScope(const ControlScope&) = delete;
    ControlScope& operator=(const ControlScope&) = delete;

private:
    talvexsynth::ExclusiveAccess& mAccess;
};

constexpr int kControllerHold = 64;

// The mask drops the channel, so 0xB0 and 0xB5 with controller 64 both count as the pedal.
bool IsHoldPedal(uint8_t status, uint8_t controller)
{
    return (status & 0xF0) == 0xB0 && controller == kControllerHold;
}
} // namespace

TalvexSynthProcessor::TalvexSynthProcessor()
    : NKSHostNotifier(nullptr, nullptr),
      mFilter(std::make_unique<TalvexAudioFilter>()),
      mReports(std::make_unique<Reports>()),
      mControl(std::make_unique<ControlSide>())
{
    // The kernel and parameter table must exist before the host can call in. The notifier comes
    // after them, when the reports its callbacks write to have been built.
    mFilter->PostConstruct();
    mFilter->SetNoteNotifier(this);
}

TalvexSynthProcessor::~TalvexSynthProcessor()
{
    mFilter->releaseResources();
    // Destroyed here in the body, while the reports and control side still exist, because the
    // filter was given this object as its note notifier.
    mFilter.reset();
}

bool TalvexSynthProcessor::Process(const ProcessData& data)
{
    ControlSide& control = *mControl;
    mFilter->GetKernel()->MarkRenderingThread();
    /** Marks the call and holds the control side when it is free, for the call's whole length. */
    struct Call
    {
        explicit Call(ControlSide& side) : control(side)
        {
            control.processThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
            // Never waits, so a long state load on another thread can't stall the audio. The
            // result holds for the whole call, even if the access becomes free meanwhile.
            control.processHasControl = control.access.TryTake();
        }
        ~Call()
        {
            if (control.processHasControl)
                control.access.Give();
            control.processHasControl = false;
            control.processThread.store(std::thread::id(), std::memory_order_relaxed);
        }
        ControlSide& control;
    } call(control);
    // Kept changes go in before the base class handles this call's data, so older changes can't
    // overwrite newer ones.
    if (control.processHasControl)
        ApplyWaitingChanges();
    return IHighLevelProcessor::Process(data);
}

// Replays the kept changes in the order they arrived. The caller must hold the control side, which
// is why this goes to ApplyParameter directly and not through SetParameter.
void TalvexSynthProcessor::ApplyWaitingChanges()
{
    ControlSide& control = *mControl;
    for (int i = 0; i < control.waitingCount; ++i)
    {
        const ParameterPacket& change = control.waiting[std::size_t(i)];
        // The pedal's marker can't clash with a parameter, since SetParameter keeps only indices
        // below kNumParameters.
        if (change.index == ControlSide::kHoldPedal)
            mFilter->processHold(change.value != 0.0f);
        else
            ApplyParameter(change.index, change.value);
    }
    control.waitingCount = 0;
}

bool TalvexSynthProcessor::SetUpProcessing(const SetUp& setup)
{
    // The block size is given as 0; ProcessReplacing passes the real frame count with each buffer.
    mFilter->prepareToPlay(double(setup.sampleRate), 0);
    return true;
}

// Meant to be called twice: size 0 asks for the length, then a buffer of exactly that length gets
// the blob. The blob is built anew each time, so if its length changed in between, the second call
// returns false with the new length in size.
bool TalvexSynthProcessor::GetState(uint8_t* data, size_t& size) const
{
    const ControlScope scope(mControl->access);
    juce::MemoryBlock blob;
    mFilter->getStateInformation(blob);
    if (size == 0)
    {
        size = blob.getSize();
        return true;
    }
    if (size != blob.getSize() || data == nullptr)
    {
        size = blob.getSize();
        return false;
    }
    std::memcpy(data, blob.getData(), size);
    return true;
}

bool TalvexSynthProcessor::SetState(const uint8_t* data, size_t size)
{
    const ControlScope scope(mControl->access);
    return mFilter->setStateInformation(data, size);
}

// From the host's range to the filter's. A bipolar 0.25 becomes -0.5; a split key of 0 becomes -1,
// 1 becomes 96 and 0.5 gives 47.5, rounded to 48.
float TalvexSynthProcessor::Scale(uint32_t index, float normalized) const
{
    if (IsBipolar(index))
        return (normalized - 0.5f) * 2.0f;
    if (index == kSplitKeyIndex)
        return std::round(normalized * kSplitKeySteps - 1.0f);
    return normalized;
}

// The inverse of Scale: a bipolar -0.5 gives 0.25, and split key 48 gives 49 / 97, about 0.505,
// which Scale turns back into 48. Change both together.
float TalvexSynthProcessor::Normalized(uint32_t index, float value) const
{
    if (IsBipolar(index))
        return value * 0.5f + 0.5f;
    if (index == kSplitKeyIndex)
        return (std::round(value) + 1.0f) / kSplitKeySteps;
    return value;
}

bool TalvexSynthProcessor::GetParameter(uint32_t index, float& value) const
{
    if (index >= kNumParameters)
        return false;
    const ControlScope scope(mControl->access);
    // Note colours live in the reports and not in the filter, and are returned as plain numbers
    // from 0 to 255, not normalized.
    if (index >= kFirstColourIndex)
        value = float(mReports->noteColours[index - kFirstColourIndex]);
    else
        value = Normalized(index, mFilter->getParameter(int(index)));
    return true;
}

bool TalvexSynthProcessor::SetParameter(uint32_t index, float value)
{
    // Waiting for the access here would block the audio thread, so the change is kept. It is
    // stored unscaled, because ApplyParameter scales it when it is replayed.
    if (mControl->InProcessWithoutIt())
    {
        if (index < kNumParameters)
            mControl->Keep(index, value);
        return true;
    }
    // A Process call that already holds the access may come through here too, so the access has to
    // let its holder take it again.
    const ControlScope scope(mControl->access);
    ApplyParameter(index, value);
    return true;
}

// Sets one value and starts what hangs on it. The caller must hold the control side. Reports are
// only requested here; SendOutputParameterChange builds them later from the filter's values at
// that time.
void TalvexSynthProcessor::ApplyParameter(uint32_t index, float value)
{
    if (index >= kFirstColourIndex && index < kNumParameters)
    {
        // Keeps the low 8 bits, so 300 is stored as 44. The change flag stays unset, so a colour
        // written by the host is not reported back to it.
        mReports->noteColours[index - kFirstColourIndex] = uint8_t(TruncToInt(value) & 0xFF);
        return;
    }
    const float v = Scale(index, value);
    mFilter->setParameter(int(index), v);

    Reports& reports = *mReports;
    switch (index)
    {
        case kPart1Effect1Type:
        case kPart1Effect2Type:
            // One request is held at a time, so a later change replaces one not yet reported. The
            // type picks the extra list: 0.6 gives 3, the fourth entry of kFxParameterUpdate.
            reports.effectLineRequest = index == kPart1Effect1Type ? 1 : 2;
            reports.effectType = RoundHalfAway(5.0f * v);
            break;
        case kPart1SequencerTriggerMode: reports.sequencerRequest = true; break;
        case kMultiEffect1Type: reports.multiEffectRequest = 1; break;
        case kMultiEffect2Type: reports.multiEffectRequest = 2; break;
        case kTextRequest: RequestText(value); break;
        case kAftertouch:
            // Channel pressure, taken from the host's value and cut to a whole number: 0.5 gives
            // 63.
            mFilter->GetKernel()->processAftertouch(0xD0, TruncToInt(value * 127.0f) & 0xFF, 0);
            break;
        case kPanic: mFilter->GetKernel()->processPanic(); break;
        case kPresetLoading:
            // Only exactly 1 suspends and exactly 0 resumes; values in between change nothing.
            // While suspended, no audio is rendered, note-ons are dropped and no parameter reports
            // go out.
            if (!IsSuspended() && value == 1.0f)
                mSuspended.store(true, std::memory_order_relaxed);
            else if (IsSuspended() && value == 0.0f)
                mSuspended.store(false, std::memory_order_relaxed);
            break;
        default: break;
    }
}

// The value is itself a parameter index, not a normalized number: 235.0 asks for the text of
// parameter 235. The answer waits in the reports until SendOutputMessageChange collects it.
void TalvexSynthProcessor::RequestText(float value)
{
    // Written as a negated comparison so that NaN is refused as well as values from 1030 up;
    // neither sends a message.
    if (!(value < float(kNumFilterParameters)))
        return;
    Reports& reports = *mReports;
    reports.messagePending = true;
    // The message is sent at its full fixed size, so the end of a longer earlier text must not
    // remain. A negative index leaves it empty, and that empty text is still sent.
    std::memset(reports.messageText, 0, sizeof(reports.messageText));
    const int k = TruncToInt(value);
    if (k < 0 || k >= int(kNumFilterParameters))
        return;
    // A display text held by the filter goes first; the parameter's own formatting is used only
    // when that text is empty.
    const char* display = mFilter->GetDisplayText(k);
    if (display[0] != 0)
    {
        std::snprintf(reports.messageText, sizeof(reports.messageText), "%s", display);
        return;
    }
    const juce::String text = mFilter->getParameterText(k);
    std::snprintf(reports.messageText, sizeof(reports.messageText), "%s", text.toRawUTF8());
}

bool TalvexSynthProcessor::GetParameterInfo(uint32_t index, ParamInfo& info) const
{
    uint32_t id = 0;
    // The id can be dropped because it always equals the index.
    return GetParameterInfoByIdx(index, id, info);
}

bool TalvexSynthProcessor::GetParameterInfoByIdx(uint32_t index, uint32_t& id, ParamInfo& info) const
{
    if (index >= kNumParameters)
        return false;
    const ControlScope scope(mControl->access);
    id = index;
    if (index == kUnusedIndex)
    {
        CopyName(info.name, "UNUSED");
    }
    else if (index < kFirstColourIndex)
    {
        CopyName(info.name, mFilter->getParameterName(int(index)).toRawUTF8());
    }
    else
    {
        char name[32];
        // Numbered from 1, so the first colour index is NoteColor1.
        std::snprintf(name, sizeof(name), "NoteColor%u", index - kFirstColourIndex + 1);
        CopyName(info.name, name);
    }
    // Only listed parameters get a step count; for the others the field keeps what the caller put
    // there.
    for (const StepCount& step : kStepCounts)
        if (step.index == index)
            info.stepCount = step.steps;
    return true;
}

void TalvexSynthProcessor::ProcessReplacing(float**, float** outputs, int32_t frames, const ProcessContext& context)
{
    if (IsSuspended() || outputs == nullptr)
        return;
    // The tempo is set ahead of the block so that the block is rendered with it.
    mFilter->GetKernel()->SetGlobalBpm(context.tempo);
    // Refers to the host's two channels without copying, so the filter renders straight into them;
    // outputs must hold two valid pointers.
    juce::AudioBuffer<float> buffer(outputs, 2, frames);
    juce::MidiBuffer noMidi;
    mFilter->processBlock(buffer, noMidi);
}

// Hands each MIDI event to the filter in its own call with an empty audio buffer, at position 0.
// Events therefore act in list order, ahead of the audio rendered next, and their offsets within
// the block are not used.
int32_t TalvexSynthProcessor::ProcessEvents(Vst2::VstEvents* events)
{
    if (events == nullptr)
        return 0;
    // The list holds numEvents pointers from its events field on.
    Vst2::VstEvent* const* list = events->events;
    juce::AudioBuffer<float> noAudio;
    juce::MidiBuffer& midi = mReports->eventMidi;
    for (int32_t i = 0; i < events->numEvents; ++i)
    {
        const Vst2::VstEvent* event = list[i];
        if (event == nullptr || event->type != Vst2::kVstMidiType)
            continue;
        const auto* midiEvent = reinterpret_cast<const Vst2::VstMidiEvent*>(event);
        const auto status = uint8_t(midiEvent->midiData[0]);
        // While suspended no new notes start, but other messages such as 0x80 note-offs still
        // reach the filter.
        if (IsSuspended() && (status & 0xF0) == 0x90)
            continue;
        // The pedal sets parameters: without the control side it waits for the next call.
        if (!mControl->processHasControl && IsHoldPedal(status, uint8_t(midiEvent->midiData[1])))
        {
            // Controller values from 64 up mean down, so 63 is kept as 0 and 64 as 1.
            mControl->Keep(ControlSide::kHoldPedal, uint8_t(midiEvent->midiData[2]) > 63 ? 1.0f : 0.0f);
            continue;
        }
        const juce::MidiMessage message(status, uint8_t(midiEvent->midiData[1]), uint8_t(midiEvent->midiData[2]));
        // The buffer is reused for each event; clearing it keeps its storage and stops the
        // previous message from being played again.
        midi.clear();
        midi.addEvent(message, 0);
        mFilter->processBlock(noAudio, midi);
    }
    return 0;
}

// Sends at most one kind of report per call, in a fixed order: effect line, multi effect,
// sequencer, colours, then changed values. Requests further down stay set for later calls. The
// packets point into the shared reports, so the caller must read them before the next report of
// that kind is built.
bool TalvexSynthProcessor::SendOutputParameterChange(ParameterPacket*& packets, int32_t& count)
{
    count = 0;
    if (!mControl->processHasControl)
        return false;
    mFilter->GetKernel()->idle();
    if (IsSuspended())
        return false;

    Reports& reports = *mReports;
    auto add = [&](ParameterPacket* buffer, int index, float value) {
        buffer[count] = ParameterPacket{uint32_t(index), 0, value};
        ++count;
    };
    auto addFilterValues = [&](ParameterPacket* buffer, int first, int last) {
        for (int index = first; index <= last; ++index)
            add(buffer, index, mFilter->getParameter(index));
    };
    auto addList = [&](ParameterPacket* buffer, const IndexList& list) {
        for (int i = 0; i < list.count; ++i)
            add(buffer, list.indices[i], mFilter->getParameter(list.indices[i]));
    };

    if (reports.effectLineRequest != 0)
    {
        const int n = reports.effectLineRequest;
        addFilterValues(reports.effectLineReport, 22 * n + 26, 22 * n + 47);
        if (reports.effectType >= 1 && reports.effectType <= 5)
            addList(reports.effectLineReport, kFxParameterUpdate[reports.effectType]);
        reports.effectLineRequest = 0;
        packets = reports.effectLineReport;
        return true;
    }
    if (reports.multiEffectRequest != 0)
    {
        const int n = reports.multiEffectRequest;
        // Effect 1 sends 189 to 199 and 981 to 994, effect 2 sends 200 to 210 and 996 to 1009: 25
        // values in either case.
        addFilterValues(reports.multiEffectReport, 11 * n + 178, 11 * n + 188);
        addFilterValues(reports.multiEffectReport, 15 * n + 966, 15 * n + 979);
        reports.multiEffectRequest = 0;
        packets = reports.multiEffectReport;
        return true;
    }
    if (reports.sequencerRequest)
    {
        addFilterValues(reports.sequencerReport, 482, 513);
        reports.sequencerRequest = false;
        packets = reports.sequencerReport;
        return true;
    }
    if (reports.coloursChanged)
    {
        for (int key = 0; key < kColourCount; ++key)
            add(reports.colourReport, int(kFirstColourIndex) + key, float(reports.noteColours[key]));
        reports.coloursChanged = false;
        packets = reports.colourReport;
        return true;
    }

    int position = 0;
    // Slots are matched by call order, so the two loops below must run in the same order each
    // time. A NaN value is sent again on each pass, since it equals nothing. Changes that happen
    // while another report goes first are not lost, as the stored values stay old until this
    // point.
    auto report = [&](int index, float value) {
        float& last = reports.lastValues[position++];
        if (value != last || std::isnan(value) || std::isnan(last))
            add(reports.changeReport, index, value);
        last = value;
    };
    for (const int index : kOtherParameterUpdate)
        report(index, mFilter->getParameter(index));
    for (const int index : kOtherInternalParameterUpdate)
        report(index, mFilter->GetDisplayValue(index));
    packets = reports.changeReport;
    // True even when nothing changed; the count is then 0.
    return true;
}

bool TalvexSynthProcessor::SendOutputMessageChange(MessagePacket*& packets, int32_t& count)
{
    if (!mControl->processHasControl)
        return false;
    Reports& reports = *mReports;
    reports.message.id = kMessageId;
    reports.message.size = kMessageSize;
    reports.message.data = reports.messageText;
    if (!reports.messagePending)
        return false;
    // Cleared as the message is handed out, so each request is answered once. Two requests before
    // this point give one message with the later text.
    reports.messagePending = false;
    packets = &reports.message;
    count = 1;
    return true;
}

bool TalvexSynthProcessor::SendOutputMidiChange(MIDIPacket*& packets, int32_t& count)
{
    if (!mControl->processHasControl)
        return false;
    Reports& reports = *mReports;
    if (reports.noteReportCount == 0)
        return false;
    packets = reports.noteReport;
    count = reports.noteReportCount;
    // Resets only the count. The packets stay in place until the next note notice overwrites them
    // from the start, so the caller must read them before that.
    reports.noteReportCount = 0;
    return true;
}

bool TalvexSynthProcessor::notifyNotePressed(int32_t key, bool pressed)
{
    Reports& reports = *mReports;
    // At most 128 notices are held between two SendOutputMidiChange calls; further ones are
    // dropped and still answered with true.
    if (reports.noteReportCount >= kMaxNoteReports)
        return true;
    MIDIPacket& packet = reports.noteReport[reports.noteReportCount++];
    // Builds a three-byte note message on the first channel, with fixed velocity 64 for a press
    // and 0 for a release.
    packet.midiData[0] = pressed ? 0x90 : 0x80;
    packet.midiData[1] = uint8_t(key & 0x7F);
    packet.midiData[2] = pressed ? 64 : 0;
    packet.midiData[3] = 0;
    packet.sampleOffset = 0;
    packet.length = 3;
    return true;
}

bool TalvexSynthProcessor::notifyNoteColor(int32_t key, uint8_t colour)
{
    if (key < 0 || key >= kColourCount)
        return true;
    mReports->noteColours[key] = colour;
    // A single flag covers all keys: one changed colour makes the next colour report send all 128.
    mReports->coloursChanged = true;
    return true;
}
} // namespace Brivant::Processor
