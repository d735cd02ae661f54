/*
 * Runs the synthesizer's audio side: messages from other threads queue in mToKernel, and
 * processAudio interprets them before it renders a block. Work on the audio state is guarded by
 * mAccess, which is taken by the renderer, by a thread that delivers MIDI directly, or by a poster
 * that has to make room in a full queue. Reports go the other way: bytes are reserved in
 * mReportArea, published at the end of a block and handed to the listeners by idle. While a
 * program has a hold mode set, its note releases wait in mDeferred.
 */
#include "engine/Software/SoftwareKernel.h"

#include <engine/Common/Kernel/HostClock.h>
#include <Common/Parameters/ParamMath.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace talvexsynth
{

namespace
{
/** Phase of the test tone, one counter for the whole process. */
std::atomic<std::uint32_t> phase_sin_a440{0};

constexpr int kLastReportByte = SoftwareKernel::kReportAreaBytes - 1;
constexpr int kArpeggioSlot = 40;

std::uint32_t MidiCommand(int program, int status, int note, int velocity)
{
    // The status nibble sits in the top four bits of the low word and the program below it.
    // Note-on 0x90 for program 1, note 60, velocity 100 gives 18 + 256 + 36864 = 0x9112 below and
    // 0x643C above, so 0x643C9112.
    const std::uint32_t w0 = std::uint32_t(18 + 256 * program + 4096 * ((status >> 4) & 0xF)) & 0xFFFF;
    const std::uint32_t w1 = std::uint32_t((note & 0xFF) + 256 * (velocity & 0xFF));
    return w0 | (w1 << 16);
}

void ClearBuffer(float* buffer, int samples)
{
    if (buffer && samples > 0)
        std::memset(buffer, 0, sizeof(float) * std::size_t(samples));
}

std::int64_t SteadyNanoseconds(std::chrono::steady_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}
} // namespace

SoftwareKernel::SoftwareKernel(IHostClock* clock)
{
    mVoiceCommandPart = 1;
    mGlobals.blockPool = &mBlockPool;
    // A null clock selects the shared monotonic one.
    mGlobals.SetHostClock(clock ? clock : &MonotonicHostClock::Instance());
    mPools.CreatePools();
}

SoftwareKernel::~SoftwareKernel()
{
    while (mDone.Discard())
    {
    }
}

void SoftwareKernel::PostMessage(const KernelMessage& message)
{
    // Room is made before the push, so a full ring delays the poster instead of losing the
    // message. This call can therefore wait, or interpret an older message on the calling thread.
    if (mToKernel.IsFull())
        MakeRoom();
    mToKernel.Push(message);
    // Finished messages are dropped here, on the posting side, which keeps space in mDone for the
    // renderer's next pushes.
    while (mDone.Discard())
    {
    }
}

void SoftwareKernel::MarkRenderingThread()
{
    mRenderThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool SoftwareKernel::OnRenderingSide() const
{
    const std::thread::id renderer = mRenderThread.load(std::memory_order_relaxed);
    // A default thread id means that no block has been started yet; until then every thread counts
    // as the rendering side.
    return renderer == std::this_thread::get_id() || renderer == std::thread::id();
}

bool SoftwareKernel::RendererWillDrain(std::chrono::steady_clock::time_point start) const
{
    // The renderer must not wait for itself to drain the ring.
    if (OnRenderingSide())
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - start > kRoomWait)
        return false;
    const std::int64_t last = mLastBlockEnd.load(std::memory_order_acquire);
    // Zero means no block has finished yet. Otherwise the renderer counts as alive while its last
    // block ended less than kRendererIdle ago.
    return last != 0 && SteadyNanoseconds(now) - last < std::chrono::nanoseconds(kRendererIdle).count();
}

void SoftwareKernel::MakeRoom()
{
    const auto start = std::chrono::steady_clock::now();
    // The ring is tested again on every round because the renderer may empty it meanwhile, which
    // ends the wait without any work here.
    for (int attempt = 0; mToKernel.IsFull(); ++attempt)
    {
        // With nothing rendering, the oldest message is interpreted here, while no block can run:
        // no message is lost and the order of all of them is kept.
        if (!RendererWillDrain(start) && mAccess.TryTake())
        {
            KernelMessage oldest;
            // The renderer may have drained the ring between the test and TryTake, so an empty
            // ring is accepted.
            if (mToKernel.Pop(oldest))
                Interpret(oldest);
            mAccess.Give();
            return;
        }
        ExclusiveAccess::Pause(attempt);
    }
}

void SoftwareKernel::Interpret(const KernelMessage& message)
{
    // Held releases run at once here (false), because the caller is already interpreting on the
    // audio side.
    if (message.GetTarget() == KernelMessage::Target::kHoldMode)
        ApplyHold(message.Word(0), message.Word(1), false);
    else
        ProcessCommands(message.Words(), message.WordCount());
}

int SoftwareKernel::ProcessCommandsInFifo(int max)
{
    // The bound max ends the loop even when another thread posts as fast as messages are handled.
    int processed = 0;
    // Each message is read where it lies in the ring; its slot is given back once it is done.
    while (processed < max)
    {
        const KernelMessage* message = mToKernel.Front();
        if (!message)
            break;
        Interpret(*message);
        mDone.Push(*message); // dropped when the done ring is full
        mToKernel.Discard();
        ++processed;
    }
    return processed;
}

// Reserves size contiguous bytes for a report, or returns null when the area or the entry rings
// have no room. The caller fills the bytes afterwards; idle cannot see them until
// flushReservedMessages publishes their entry. Reports are read back in the order of reservation,
// since an entry holds a size and not a position.
void* SoftwareKernel::ReserveMessage(int size)
{
    if (size <= 0 || size > kLastReportByte)
        return nullptr;
    const int r = mReportRead.load(std::memory_order_acquire);
    const int w = mReportWrite;
    // A ring with kRingSlots slots holds one entry less, which leaves one slot free to tell full
    // from empty.
    const int freeEntries = kRingSlots - 1 - mPendingReports.Size();
    int at;
    bool wraps = false;
    if (w < r)
    {
        // The comparison is strict because equal positions mean an empty area. With read at 40 and
        // write at 30, 9 bytes fit (39 < 40) but 10 would make the full area look empty.
        if (!(w + size < r))
            return nullptr;
        at = w;
    }
    else if (w + size <= kLastReportByte)
        at = w;
    else
    {
        // The report does not fit behind the write position, so it must fit wholly in front of the
        // read position. The bytes left at the end go unused for this lap.
        if (!(size < r))
            return nullptr;
        at = 0;
        wraps = true;
    }
    // A wrap needs two entries, the mark and the size. Checking both first prevents a mark from
    // being queued without its report.
    if (freeEntries < (wraps ? 2 : 1))
        return nullptr;
    // The -1 tells idle to go back to the start of the area before it reads the next size.
    if (wraps)
        mPendingReports.Push(-1);
    mPendingReports.Push(size);
    mReportWrite = at + size;
    return mReportArea + at;
}

void SoftwareKernel::flushReservedMessages()
{
    // Entries that find no room in the published ring stay pending, in order, for the next flush.
    while (!mPendingReports.IsEmpty() && !mPublishedReports.IsFull())
    {
        std::int32_t entry = 0;
        mPendingReports.Pop(entry);
        mPublishedReports.Push(entry);
    }
}

void SoftwareKernel::idle()
{
    std::int32_t entry = 0;
    while (mPublishedReports.Pop(entry))
    {
        const int r = mReportRead.load(std::memory_order_relaxed);
        if (entry < 0)
        {
            // The wrap mark carries no bytes; it just moves the read position to 0, as
            // ReserveMessage did for the write position.
            mReportRead.store(0, std::memory_order_release);
            continue;
        }
        if (r + entry <= kReportAreaBytes)
            processMessageKernel(mReportArea + r, entry);
        // The position moves on after the listeners return. Doing it earlier would let
        // ReserveMessage hand out bytes that are still being read.
        mReportRead.store(r + entry, std::memory_order_release);
    }
}

void SoftwareKernel::processMessageKernel(const unsigned char* report, int length)
{
    if (!report || length < 1)
        return;
    switch (report[0])
    {
        case kReportArpeggioNote:
            if (length >= 4)
            {
                // The listener gets the note first, then the status without its channel bits. A
                // report with bytes 0x90 and 60 at positions 1 and 2 arrives as {60, 0x90}.
                const unsigned char data[2] = {report[2], std::uint8_t(report[1] & 0xF0)};
                KernelInfoMessage(0, kArpeggioSlot, 0, data, 2);
            }
            break;
        case kReportMappedValue:
            if (length >= kMappedValueReportSize)
            {
                // The request comes as two little-endian 16-bit halves, joined below with requestB
                // on top.
                const int requestA = report[8] | (report[9] << 8);
                const int requestB = report[10] | (report[11] << 8);
                float value = 0.0f;
                // The float is copied bytewise because a report has no guaranteed alignment.
                std::memcpy(&value, report + 12, sizeof(float));
                const int slot = ModulesConf::GetModuleId(report[2], report[3], report[4]);
                KernelInfoMappedValue(report[1], slot, report[5], report[6], value,
                                      int(std::uint32_t(requestB) << 16 | std::uint32_t(requestA)));
            }
            break;
        case kReportModuleInfo:
            if (length >= kModuleInfoHeaderSize)
            {
                // The stated payload length is cut to the bytes that really follow the header, so
                // a listener is not sent past the end of the report.
                int payload = report[6] | (report[7] << 8);
                if (payload > length - kModuleInfoHeaderSize)
                    payload = length - kModuleInfoHeaderSize;
                const int slot = ModulesConf::GetModuleId(report[2], report[3], report[4]);
                KernelInfoMessage(report[1], slot, report[5], report + kModuleInfoHeaderSize, payload);
            }
            break;
        default: std::printf("Unknown kernel message : %d\n", report[0]); break;
    }
}

void SoftwareKernel::KernelInfoMessage(int program, int moduleId, int parameter, const unsigned char* data,
                                       int length)
{
    for (SoftwareKernelListener* listener : mListeners)
        listener->KernelInfoMessage(program, moduleId, parameter, data, length);
}

void SoftwareKernel::KernelInfoMappedValue(int program, int moduleId, int parameter, int unitCode, float value,
                                           int request)
{
    for (SoftwareKernelListener* listener : mListeners)
        listener->KernelMappedValue(program, moduleId, parameter, unitCode, value, request);
}

void SoftwareKernel::AddListener(SoftwareKernelListener* listener)
{
    if (listener)
        mListeners.insert(listener);
}

void SoftwareKernel::SetReportPositions(int write, int read)
{
    // The entry rings are left alone, so this fits only a moment without queued reports: their
    // sizes would be counted from the new position.
    mReportWrite = write;
    mReportRead.store(read, std::memory_order_release);
}

void SoftwareKernel::prepareToPlay(double sampleRate, int)
{
    mGlobals.SetSampleRate(sampleRate);
}

void SoftwareKernel::processAudio(int, float**, int numOutputs, float** outputs, int blockSize)
{
    if (blockSize < 0)
        blockSize = 0;
    // A longer request is cut to kBlockLength, and the output past that stays as the caller left
    // it.
    if (blockSize > kBlockLength)
        blockSize = kBlockLength;
    // Outputs are cleared before access is tried, so a block that cannot get it is silent. It also
    // silences outputs beyond the first two, which receive no signal below.
    for (int o = 0; outputs && o < numOutputs; ++o)
        ClearBuffer(outputs[o], blockSize);
    // The thread is marked even if the block is skipped, since EnterDirect and RendererWillDrain
    // use the mark to decide who may wait.
    MarkRenderingThread();
    if (!mAccess.TryTake())
    {
        mSilentBlocks.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    mGlobals.blockTime = mGlobals.CurrentHostTime();

    // Queued messages come before the MIDI events kept from earlier blocks, and both come before
    // the arpeggio and voices, so they take effect in this block.
    ProcessCommandsInFifo(kRingSlots);
    // MIDI that came while another thread worked on the audio side, in the order it came.
    while (mEventsHead != mEventsTail)
    {
        // The event is copied and its slot freed before it runs. The handler calls EnterDirect
        // while this block holds mAccess, so the loop relies on TryTake succeeding again for the
        // thread that already has it.
        const DirectEvent event = mEvents[mEventsHead];
        mEventsHead = (mEventsHead + 1) % kDirectEventSlots;
        RunDirectEvent(event);
    }
    ProcessTopModulesToRenderFirst();

    std::uint32_t words[2] = {};
    mArpeggio.DoProcess(0, words[0], words[1]);
    for (int b = 0; b < kNumKernelPrograms; ++b)
    {
        const int change = mArpeggio.ModeChanged(b);
        int held = 0;
        const int* keys = mArpeggio.GetActiveNotes(held);
        // When the arpeggio's run state changes with keys held, those keys are released with
        // velocity 0. If it was switched off they are struck again at velocity 85, so they go on
        // as ordinary notes. The arpeggio's own words are then skipped for this program in this
        // block.
        if (change != Arpeggio::kRunUnchanged && held > 0)
        {
            for (int k = 0; k < held; ++k)
            {
                CmdMidiEvent(0x90 + b, keys[k], 0);
                if (change == Arpeggio::kRunSwitchedOff)
                    CmdMidiEvent(0x90 + b, keys[k], 85);
            }
            continue;
        }
        Program* program = mPrograms[b];
        if (!program || !program->IsConfigured() || !program->IsEnabled() || !mArpeggio.GetRun(b))
            continue;
        for (const std::uint32_t word : words)
        {
            if (word == 0)
                continue;
            // A full report area costs only the listener's notice; the note itself is still played
            // below.
            if (auto* report = static_cast<unsigned char*>(ReserveMessage(4)))
            {
                report[0] = std::uint8_t(word & 0xFF);
                report[1] = std::uint8_t((word >> 8) & 0xFF);
                report[2] = std::uint8_t((word >> 16) & 0xFF);
                report[3] = std::uint8_t(word >> 24);
            }
            // The channel bits are replaced by the program index: for b = 1 the word 0x643C9012
            // gives status 0x91, note 60, velocity 100.
            const int status = int((word >> 8) & 0xF0) | b;
            CmdMidiEvent(status, int((word >> 16) & 0xFF), int(word >> 24));
        }
    }

    // This first pass comes before the voices and the second, with 1, after them, once the
    // program's buses have been filled.
    for (Program* program : mPrograms)
        if (program && program->IsConfigured())
            program->ProcessProgModules(0);
    const int active = SortVoices();

    float* table[kNumKernelPrograms][kMaxAccumulationBuses][2] = {};
    GetVcaAccumulationFloatBuffers(table);
    AccumulationPairs pairs[kNumKernelPrograms] = {};
    for (int p = 0; p < kNumKernelPrograms; ++p)
        for (int bus = 0; bus < kMaxAccumulationBuses; ++bus)
            for (int c = 0; c < 2; ++c)
            {
                // The whole bus is cleared, not just blockSize samples, because voices add into it
                // and last block's sound would otherwise remain.
                ClearBuffer(table[p][bus][c], kBlockLength);
                pairs[p][bus][c] = table[p][bus][c];
            }
    // Program by program, each program's voices in the tree's order (the order their VCAs add
    // into its buses) and rendered as a group; voices of different programs share nothing.
    for (int p = 0; p < kNumKernelPrograms; ++p)
    {
        Program* program = GetProgram(p);
        if (!program || !program->IsConfigured())
            continue;
        Voice* group[kNumVoices];
        int count = 0;
        // The sorted voices start at index 1. Their order is kept within the group because it
        // decides the order of the floating-point sums.
        for (int i = 1; i <= active && count < kNumVoices; ++i)
            if (mVoiceTree[i]->ProgramIndex() == p)
                group[count++] = mVoiceTree[i];
        Voice::RenderAccumulateGroup(group, count, pairs[p]);
    }
    for (Program* program : mPrograms)
        if (program && program->IsConfigured())
            program->ProcessProgModules(1);
    ProcessTopModulesToRenderLast();

    // The gain is applied once to the master buffers before they are copied; the test tone is
    // added later and is not scaled by it.
    for (float* master : {mMasterLeft, mMasterRight})
        if (master)
            for (int i = 0; i < blockSize; ++i)
                master[i] *= kOverallGain;
    if (outputs && numOutputs >= 1 && mMasterLeft && outputs[0])
        std::memcpy(outputs[0], mMasterLeft, sizeof(float) * std::size_t(blockSize));
    if (outputs && numOutputs >= 2 && mMasterRight && outputs[1])
        std::memcpy(outputs[1], mMasterRight, sizeof(float) * std::size_t(blockSize));

    if (mTestTone && blockSize > 0)
    {
        const std::uint32_t phase = phase_sin_a440.load(std::memory_order_relaxed);
        for (int i = 0; i < blockSize; ++i)
        {
            // The sample counter wraps at 32 bits and is read as signed, so the sine's argument
            // turns negative halfway through its range.
            const double n = double(std::int32_t(phase + std::uint32_t(i)));
            // With 6.283 for a full turn this is a 440 Hz sine of amplitude 0.2, added to what the
            // outputs already hold.
            const float t = float(0.2 * std::sin(double(mGlobals.inverseSampleRate) * (n * 6.283 * 440.0)));
            if (outputs && numOutputs >= 1 && outputs[0])
                outputs[0][i] += t;
            if (outputs && numOutputs >= 2 && outputs[1])
                outputs[1][i] += t;
        }
        phase_sin_a440.store(phase + std::uint32_t(blockSize), std::memory_order_relaxed);
    }

    // Finished voices are removed after the mix, so their last samples are still heard.
    for (Voice& voice : mVoices)
        if (voice.GetState() == Voice::kFinished)
            if (Program* program = GetProgram(voice.ProgramIndex()))
                program->RemoveVoice(voice);
    // Reports become visible to idle once the block is complete, their bytes having been written
    // before this point.
    flushReservedMessages();
    // RendererWillDrain reads this time to tell a working renderer from a stopped one; a skipped
    // block does not refresh it.
    mLastBlockEnd.store(SteadyNanoseconds(std::chrono::steady_clock::now()), std::memory_order_release);
    mAccess.Give();
}

std::uint32_t SoftwareKernel::TestTonePhase()
{
    return phase_sin_a440.load(std::memory_order_relaxed);
}

void SoftwareKernel::RunCommand(std::uint32_t command)
{
    // The low half is the command word and the high half its argument, the layout MidiCommand
    // builds.
    const std::int16_t words[2] = {std::int16_t(command & 0xFFFF), std::int16_t(command >> 16)};
    ProcessCommands(words, 2);
}

bool SoftwareKernel::EnterDirect(const DirectEvent& event)
{
    // On true the caller holds mAccess and must end with LeaveDirect. On false the event was
    // queued or dropped, and the caller must return without touching the audio state.
    if (!mAccess.TryTake())
    {
        if (mRenderThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
        {
            // The rendering thread never waits: the event is kept for the next block (dropped
            // when that many are already waiting).
            const int next = (mEventsTail + 1) % kDirectEventSlots;
            // One slot stays empty, because equal head and tail mean that no event waits.
            if (next != mEventsHead)
            {
                mEvents[mEventsTail] = event;
                mEventsTail = next;
            }
            return false;
        }
        mAccess.Take();
    }
    // Messages posted before this event are interpreted first, so a parameter change sent ahead of
    // a note affects that note.
    ProcessCommandsInFifo(kRingSlots);
    return true;
}

void SoftwareKernel::RunDirectEvent(const DirectEvent& event)
{
    switch (event.kind)
    {
        case DirectKind::kNote: processMidiNoteEvent(event.status, event.data1, event.data2); break;
        case DirectKind::kPitchWheel: processMidiPitchWheel(event.status, event.data1, event.data2); break;
        case DirectKind::kAftertouch: processAftertouch(event.status, event.data1, event.data2); break;
        case DirectKind::kAllNotesOff: processAllNoteOff(); break;
        case DirectKind::kPanic: processPanic(); break;
        case DirectKind::kMidiStart: handleMidiStart(); break;
        case DirectKind::kMidiStop: handleMidiStop(); break;
    }
}

void SoftwareKernel::processMidiNoteEvent(int status, int note, int velocity)
{
    if (!EnterDirect({DirectKind::kNote, std::uint8_t(status), std::uint8_t(note), std::uint8_t(velocity)}))
        return;
    // A note-on with velocity 0 is a release under MIDI, so it takes the release path and can be
    // held back.
    const bool noteOn = (status & 0xF0) == 0x90 && velocity > 0;
    for (int k = 0; k < kNumKernelPrograms; ++k)
    {
        Program* program = mPrograms[k];
        if (!program || !program->IsEnabled() || !program->IsConfigured())
            continue;
        const std::uint32_t command = MidiCommand(k, status, note, velocity);
        DeferredRing& deferred = mDeferred[k];
        if (noteOn)
        {
            const ProgramHeaderParameters& header = program->Header();
            // The key range limits note-ons only. A release outside it still passes, so a note
            // begun before the range changed can end.
            if (note < header.LowKey() || note > header.HighKey())
                continue;
            // Mode 2 takes the newest held release and runs it before the new note starts; older
            // ones stay queued.
            if (mHoldMode[k].load(std::memory_order_relaxed) == 2 && !deferred.IsEmpty())
            {
                // Adding kDeferredSlots - 1 steps back by one without a negative remainder: tail 0
                // becomes the last slot.
                deferred.tail = (deferred.tail + kDeferredSlots - 1) % kDeferredSlots;
                RunCommand(deferred.entries[deferred.tail]);
            }
            RunCommand(command);
        }
        else if (mHoldMode[k].load(std::memory_order_relaxed) != 0)
        {
            // A full ring runs its oldest release early instead of dropping one, so no note is
            // left without its release.
            if (deferred.IsFull())
            {
                const std::uint32_t oldest = deferred.entries[deferred.head];
                deferred.head = (deferred.head + 1) % kDeferredSlots;
                RunCommand(oldest);
            }
            deferred.entries[deferred.tail] = command;
            deferred.tail = (deferred.tail + 1) % kDeferredSlots;
        }
        else
            RunCommand(command);
    }
    LeaveDirect();
}

void SoftwareKernel::HoldProg(int program, int mode)
{
    if (program < 0 || program >= kNumKernelPrograms)
        return;
    // When this thread may act for the renderer and gets access, the mode changes at once.
    // Otherwise it travels as a message and takes its place behind those already posted.
    if (OnRenderingSide() && mAccess.TryTake())
    {
        ApplyHold(program, mode, true);
        mAccess.Give();
        return;
    }
    PostMessage(KernelMessageHoldMode(program, mode));
}

void SoftwareKernel::ApplyHold(int program, int mode, bool postReleases)
{
    if (program < 0 || program >= kNumKernelPrograms)
        return;
    mHoldMode[program].store(mode, std::memory_order_relaxed);
    // Any other mode keeps the releases waiting, also when it changes from one nonzero mode to
    // another.
    if (mode != 0)
        return;
    // The releases reach the program at the next block, in the order they were played: posted
    // from the rendering thread, run now when the audio side reads the setting at a block.
    DeferredRing& deferred = mDeferred[program];
    while (!deferred.IsEmpty())
    {
        const std::uint32_t command = deferred.entries[deferred.head];
        deferred.head = (deferred.head + 1) % kDeferredSlots;
        if (postReleases)
            PostMessage(KernelMessageRaw(&command, 1, 1));
        else
            RunCommand(command);
    }
}

int SoftwareKernel::HoldProg(int program) const
{
    return (program >= 0 && program < kNumKernelPrograms) ? mHoldMode[program].load(std::memory_order_relaxed) : 0;
}

void SoftwareKernel::processMidiPitchWheel(int status, int lsb, int msb)
{
    if (!EnterDirect({DirectKind::kPitchWheel, std::uint8_t(status), std::uint8_t(lsb), std::uint8_t(msb)}))
        return;
    // The two 7-bit halves form a value around zero: 64 and 0 give 0, 127 and 127 give 8191.
    // Scaled, the centre is 16384, the lowest position 0 and the highest 32766.
    const auto v = std::int16_t(msb * 128 + lsb - 8192);
    const int w = int((double(v) * (1.0 / 8192.0) + 1.0) * 16384.0);
    // The bend goes to programs 1 and 2; the channel in status is not looked at.
    for (int p = 1; p <= 2; ++p)
    {
        const std::int16_t words[2] = {std::int16_t(kCmdPitchBend + 256 * p), std::int16_t(w)};
        ProcessCommands(words, 2);
    }
    LeaveDirect();
}

void SoftwareKernel::postPitchWheel(float bend)
{
    // NaN is replaced first because clamp would let it through, and converting it to an integer is
    // undefined.
    if (std::isnan(bend))
        bend = 0.0f;
    bend = std::clamp(bend, -1.0f, 1.0f);
    // Full bend gives 2 * 16384 = 32768, which fits an unsigned 16-bit word but not a signed one.
    const auto w = std::uint16_t(int((bend + 1.0f) * 16384.0f));
    for (int p = 1; p <= 2; ++p)
    {
        const std::uint32_t command = std::uint32_t(kCmdPitchBend + 256 * p) | (std::uint32_t(w) << 16);
        PostMessage(KernelMessageRaw(&command, 1, 1));
    }
}

void SoftwareKernel::processAftertouch(int status, int data1, int data2)
{
    // Other statuses leave before EnterDirect, so they neither wait for access nor take an event
    // slot.
    if ((status & 0xF0) != 0xD0 && (status & 0xF0) != 0xA0)
        return;
    if (!EnterDirect({DirectKind::kAftertouch, std::uint8_t(status), std::uint8_t(data1), std::uint8_t(data2)}))
        return;
    int code;
    int word1;
    switch (status & 0xF0)
    {
        case 0xD0:
            code = kCmdChannelPressure;
            // Pressure goes in the high byte, with 255 where polyphonic pressure has the key.
            // Pressure 64 gives 16639 here, and 16384 + 60 = 16444 for key 60 in the other case.
            word1 = (data1 & 0xFF) * 256 + 255;
            break;
        case 0xA0:
            code = kCmdPolyPressure;
            word1 = (data2 & 0xFF) * 256 + (data1 & 0xFF);
            break;
        default: LeaveDirect(); return;
    }
    for (int k = 0; k < kNumKernelPrograms; ++k)
    {
        Program* program = mPrograms[k];
        // Pressure reaches only programs on the sender's channel, unlike notes and pitch bend,
        // which are not filtered by channel here.
        if (!program || !program->IsEnabled() || !program->IsConfigured() || program->MidiChannel() != (status & 0xF))
            continue;
        const std::int16_t words[2] = {std::int16_t(code + 256 * k), std::int16_t(std::uint16_t(word1))};
        ProcessCommands(words, 2);
    }
    LeaveDirect();
}

void SoftwareKernel::processAllNoteOff()
{
    if (!EnterDirect({DirectKind::kAllNotesOff, 0, 0, 0}))
        return;
    StopAllPrograms();
    LeaveDirect();
}

void SoftwareKernel::processPanic()
{
    if (!EnterDirect({DirectKind::kPanic, 0, 0, 0}))
        return;
    StopAllPrograms();
    // This is what sets panic apart from all notes off: the effect tails are cut as well as the
    // notes.
    ClearTopEffectTails();
    LeaveDirect();
}

void SoftwareKernel::StopAllPrograms()
{
    for (int k = 0; k < kNumKernelPrograms; ++k)
    {
        // The high byte is a control change, 0xB0 + k, with controller 123, all notes off. It is
        // sent without asking whether the program is enabled.
        const std::int16_t words[2] = {std::int16_t(std::uint16_t(kCmdMidiEvent + 256 * (0xB0 + k))), 123};
        ProcessCommands(words, 2);
    }
}

float SoftwareKernel::SetGlobalTune(float hz)
{
    mGlobals.tuningReference = hz;
    return hz;
}

float SoftwareKernel::SetGlobalDetuneAmount(float amount)
{
    const float db = LevelCurveDb(amount);
    // Multiplying by 0.05 divides by 20, the factor for amplitudes: -20 dB gives a gain of 0.1.
    mGlobals.detuneGain = float(std::pow(10.0, double(db * 0.05f)));
    return mGlobals.detuneGain;
}

float SoftwareKernel::GetGlobalDetuneAmount() const
{
    // Turns the gain back into decibels and then into the control's position by three straight
    // lines. They meet at the limits: -80 dB gives 0.05 on both sides and -12 dB gives 0.5. A gain
    // of 1, or 0 dB, gives 0.75.
    const double db = 20.0 * std::log10(double(mGlobals.detuneGain));
    if (db < -80.0)
        return float((db + 100.0) / 400.0);
    if (db < -12.0)
        return float((db + 87.55556) / 151.11111);
    return float((db + 36.0) / 48.0);
}

} // namespace talvexsynth
