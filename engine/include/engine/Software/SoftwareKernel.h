#pragma once
// A kernel a host can drive: message rings, reports, the block renderer and the MIDI entry points.

#include "engine/Software/ExclusiveAccess.h"
#include "engine/Software/KernelMessage.h"
#include "engine/Software/MessageRing.h"
#include "engine/Software/SoftwareKernelListener.h"

#include <engine/Common/Kernel/BufferPool.h>
#include <engine/Common/Kernel/KernelBase.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <thread>

namespace talvexsynth
{

class IHostClock;

/**
    Adds to the command interpreter what a host needs: the to-kernel and done rings, the report
    area and its rings, the listeners, processAudio, the direct MIDI entry points with hold, and the
    global tuning, tempo and detune settings. The product kernel supplies the top level and the
    programs.

    Threads: PostMessage, idle and the settings run on the control side (one thread at a time);
    processAudio and the MIDI entry points on the rendering thread. One thread at a time works on
    the audio side: a block, or a MIDI entry point. When the to-kernel ring is full, PostMessage
    waits for room while another thread renders blocks; when nothing renders (the caller renders
    itself, nothing has rendered yet, or the renderer has stopped) it takes the audio side and
    interprets the oldest message itself, so that no message is lost and their order is kept. A
    block that finds the audio side taken renders silence, and a MIDI event on the rendering
    thread that finds it taken waits in a ring until the next block.
*/
class SoftwareKernel : public KernelBase
{
public:
    static constexpr int kRingSlots = 256;
    static constexpr int kReportAreaBytes = 2048;
    static constexpr int kDeferredSlots = 128;
    /** MIDI events kept for the next block while another thread works on the audio side. */
    static constexpr int kDirectEventSlots = 256;
    /** A renderer whose last block ended longer ago than this is taken as stopped. */
    static constexpr std::chrono::milliseconds kRendererIdle{250};
    /** The longest a poster waits for a renderer to make room. */
    static constexpr std::chrono::milliseconds kRoomWait{250};
    static constexpr float kOverallGainDb = 9.0f;
    /** 10^(9 / 20): the master output gain. */
    static constexpr float kOverallGain = 2.818383f;

    explicit SoftwareKernel(IHostClock* clock = nullptr);
    ~SoftwareKernel() override;

    using KernelBase::ReserveMessage;

    /** Queues one message for the audio side (control side). */
    void PostMessage(const KernelMessage& message);
    /** The calling thread renders from now on (the host's processing call marks itself). */
    void MarkRenderingThread();
    /** Interprets up to max queued messages (on the audio side). */
    virtual int ProcessCommandsInFifo(int max);
    /** Reserves size bytes for one report (audio thread); nullptr when there is no room. */
    void* ReserveMessage(int size) override;
    /** Publishes the reports reserved so far (audio thread). */
    void flushReservedMessages();
    /** Dispatches every published report to the listeners (control thread). */
    void idle();
    void processMessagesFromKernel() { idle(); }
    /** Dispatches one report by its code. */
    void processMessageKernel(const unsigned char* report, int length);

    void KernelInfoMessage(int program, int moduleId, int parameter, const unsigned char* data, int length);
    void KernelInfoMappedValue(int program, int moduleId, int parameter, int unitCode, float value, int request);

    /** A listener receives every report from now on (no duplicates). */
    void AddListener(SoftwareKernelListener* listener);

    /** Recomputes the rate-derived globals (between blocks). */
    virtual void prepareToPlay(double sampleRate, int blockSize);
    /**
        Renders one block of blockSize (32) samples into the first numOutputs outputs; a silent
        block while another thread works on the audio side.
    */
    virtual void processAudio(int numInputs, float** inputs, int numOutputs, float** outputs, int blockSize);
    virtual void handleMidiStart() {}
    virtual void handleMidiStop() {}

    /*
        The MIDI entry points run at once, after the messages queued before them (so that a note
        played right after a state reaches the state's programs). On the rendering thread while
        another thread works on the audio side, the event waits for the next block instead.
    */
    /** Note routing with hold for every enabled, configured program. */
    void processMidiNoteEvent(int status, int note, int velocity);
    /** Pitch bend of programs 1 and 2. */
    void processMidiPitchWheel(int status, int lsb, int msb);
    /** Channel (0xDn) or polyphonic (0xAn) pressure for the programs on that channel. */
    void processAftertouch(int status, int data1, int data2);
    /** Controller 123 for every program. */
    void processAllNoteOff();
    /** Controller 123 for every program, and the top-level effects drop their tails. */
    void processPanic();
    /** Bend -1 ... 1 for programs 1 and 2 at the next block. */
    void postPitchWheel(float bend);

    /**
        Hold mode of kernel program 0-3: 0 none, 1 hold, 2 hold with mono release. At once on the
        rendering thread (the hold pedal) or before anything rendered; from another thread it
        travels with the messages and takes effect when the audio side reads it.
    */
    void HoldProg(int program, int mode);
    int HoldProg(int program) const;

    float SetGlobalTune(float hz);
    float GetGlobalTune() const { return mGlobals.tuningReference; }
    void SetGlobalBpm(float bpm) { mGlobals.tempo = bpm; }
    float GetGlobalBpm() const { return mGlobals.tempo; }
    /** Detune amount 0-1 through the level curve; returns the linear gain. */
    float SetGlobalDetuneAmount(float amount);
    float GetGlobalDetuneAmount() const;

    void SetTestTone(bool on) { mTestTone = on ? 1 : 0; }
    /** Phase of the process-wide test tone, in samples. */
    static std::uint32_t TestTonePhase();

    float* MasterLeft() const { return mMasterLeft; }
    float* MasterRight() const { return mMasterRight; }
    SampleBlockPool& BlockPool() { return mBlockPool; }
    int QueuedMessages() const { return mToKernel.Size(); }
    int DoneMessages() const { return mDone.Size(); }
    int PendingReports() const { return mPendingReports.Size(); }
    int PublishedReports() const { return mPublishedReports.Size(); }
    const unsigned char* ReportArea() const { return mReportArea; }
    int ReportWritePosition() const { return mReportWrite; }
    int ReportReadPosition() const { return mReportRead.load(std::memory_order_acquire); }
    /** Blocks rendered silent because another thread worked on the audio side. */
    int SilentBlocks() const { return mSilentBlocks.load(std::memory_order_relaxed); }
    /** MIDI events waiting for the next block. */
    int WaitingEvents() const { return (mEventsTail - mEventsHead + kDirectEventSlots) % kDirectEventSlots; }

protected:
    enum class DirectKind : std::uint8_t
    {
        kNote,
        kPitchWheel,
        kAftertouch,
        kAllNotesOff,
        kPanic,
        kMidiStart,
        kMidiStop
    };
    /** One call of a MIDI entry point. */
    struct DirectEvent
    {
        DirectKind kind;
        std::uint8_t status;
        std::uint8_t data1;
        std::uint8_t data2;
    };

    /**
        Takes the audio side for a MIDI entry point and interprets the queued messages; false when
        the event was kept for the next block instead. LeaveDirect follows a true result.
    */
    bool EnterDirect(const DirectEvent& event);
    void LeaveDirect() { mAccess.Give(); }
    /** Runs one kept event through its entry point. */
    void RunDirectEvent(const DirectEvent& event);
    /** Interprets one message by its target. */
    void Interpret(const KernelMessage& message);
    /** Sets a hold mode on the audio side; mode 0 releases the deferred note-offs, posted or at once. */
    void ApplyHold(int program, int mode, bool postReleases);
    /** Waits for room in the to-kernel ring, or interprets its oldest message here. */
    void MakeRoom();
    /** Whether another thread renders blocks that will drain the ring (waited for since start). */
    bool RendererWillDrain(std::chrono::steady_clock::time_point start) const;
    /** Whether the calling thread renders, or nothing has rendered yet. */
    bool OnRenderingSide() const;

    /** Controller 123 for every program (on the audio side). */
    void StopAllPrograms();
    /** The top-level effects drop the signal they hold (on the audio side; the product kernel has them). */
    virtual void ClearTopEffectTails() {}
    /** Runs one two-word MIDI command stored as a 32-bit entry (word 0 low). */
    void RunCommand(std::uint32_t command);
    /** Sets the report positions (tests of the report area). */
    void SetReportPositions(int write, int read);

    struct DeferredRing
    {
        int head = 0;
        int tail = 0;
        std::uint32_t entries[kDeferredSlots] = {};
        bool IsEmpty() const { return head == tail; }
        bool IsFull() const { return (tail + 1) % kDeferredSlots == head; }
    };

    std::set<SoftwareKernelListener*> mListeners;
    SampleBlockPool mBlockPool;
    float* mMasterLeft = nullptr;
    float* mMasterRight = nullptr;
    MessageRing<KernelMessage, kRingSlots> mToKernel;
    MessageRing<KernelMessage, kRingSlots> mDone;
    unsigned char mReportArea[kReportAreaBytes] = {};
    int mReportWrite = 0;
    std::atomic<std::int32_t> mReportRead{0};
    MessageRing<std::int32_t, kRingSlots> mPendingReports;
    MessageRing<std::int32_t, kRingSlots> mPublishedReports;
    std::uint8_t mTestTone = 0;
    std::atomic<int> mHoldMode[kNumKernelPrograms] = {};
    DeferredRing mDeferred[kNumKernelPrograms];

    /** Who works on the audio side now. */
    ExclusiveAccess mAccess;
    std::atomic<std::thread::id> mRenderThread{};
    /** Steady-clock nanoseconds at the end of the last block; 0 before the first. */
    std::atomic<std::int64_t> mLastBlockEnd{0};
    std::atomic<int> mSilentBlocks{0};
    /** Kept MIDI events; only the rendering thread touches them. */
    DirectEvent mEvents[kDirectEventSlots] = {};
    int mEventsHead = 0;
    int mEventsTail = 0;
};

} // namespace talvexsynth
