#pragma once
// A kernel a host can drive: message rings, reports, the block renderer and the MIDI entry points.

#include "KernelMessage.h"
#include "MessageRing.h"
#include "SoftwareKernelListener.h"

#include <Common/Kernel/BufferPool.h>
#include <Common/Kernel/KernelBase.h>

#include <atomic>
#include <cstdint>
#include <set>

namespace talvexsynth
{

class IHostClock;

/**
    Adds to the command interpreter what a host needs: the to-kernel and done rings, the report
    area and its rings, the listeners, processAudio, the direct MIDI entry points with hold, and the
    global tuning, tempo and detune settings. The product kernel supplies the top level and the
    programs.

    Threads: PostMessage, idle and the settings run on the control thread; processAudio, the MIDI
    entry points and HoldProg on the rendering thread. When the to-kernel ring is full, PostMessage
    interprets the oldest message itself: posting must then not overlap a block being rendered
    (the processor makes all its calls on one thread).
*/
class SoftwareKernel : public KernelBase
{
public:
    static constexpr int kRingSlots = 256;
    static constexpr int kReportAreaBytes = 2048;
    static constexpr int kDeferredSlots = 128;
    static constexpr float kOverallGainDb = 9.0f;
    /** 10^(9 / 20): the master output gain. */
    static constexpr float kOverallGain = 2.818383f;

    explicit SoftwareKernel(IHostClock* clock = nullptr);
    ~SoftwareKernel() override;

    using KernelBase::ReserveMessage;

    /** Queues one message for the audio side (control thread). */
    void PostMessage(const KernelMessage& message);
    /** Interprets up to max queued messages (audio thread). */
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
    /** Renders one block of blockSize (32) samples into the first numOutputs outputs. */
    virtual void processAudio(int numInputs, float** inputs, int numOutputs, float** outputs, int blockSize);
    virtual void handleMidiStart() {}
    virtual void handleMidiStop() {}

    /** Note routing with hold, run at once for every enabled, configured program. */
    void processMidiNoteEvent(int status, int note, int velocity);
    /** Pitch bend of programs 1 and 2, run at once. */
    void processMidiPitchWheel(int status, int lsb, int msb);
    /** Channel (0xDn) or polyphonic (0xAn) pressure, run at once for the programs on that channel. */
    void processAftertouch(int status, int data1, int data2);
    /** Controller 123 for every program, run at once. */
    void processAllNoteOff();
    /** Bend -1 ... 1 for programs 1 and 2 at the next block. */
    void postPitchWheel(float bend);

    /** Hold mode of kernel program 0-3: 0 none, 1 hold, 2 hold with mono release. */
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

protected:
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
    int mHoldMode[kNumKernelPrograms] = {};
    DeferredRing mDeferred[kNumKernelPrograms];
};

} // namespace talvexsynth
