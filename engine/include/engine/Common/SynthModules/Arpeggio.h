#pragma once
// The arpeggiator (kind 61): plays the held keys one at a time, in the order they were pressed.

#include "engine/Common/ModuleParamMapFunct/ArpeggioParamMap.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

/**
    One instance lives in the kernel. The command interpreter feeds it every note event of the
    parts, the block renderer asks it once per block for the release of the last note and the start
    of the next one. Until the first DoConfigure every operation does nothing.
*/
class Arpeggio
{
public:
    static constexpr int kMaxKeys = 32;

    enum Order
    {
        kOrderUp = 0,
        kOrderDown = 1,
        kOrderUpDown = 2,
        kOrderRandom = 3
    };

    /** Run change reported by ModeChanged. */
    enum RunChange
    {
        kRunUnchanged = 0,
        kRunSwitchedOn = 1,
        kRunSwitchedOff = 2
    };

    Arpeggio();

    /** Binds the record and the globals and forgets the held keys and the pattern. */
    void DoConfigure(ArpeggioParameters* parameters, KernelGlobals* globals);

    /** One note event: status 9 note-on, 8 note-off (a note-on with velocity 0 is a note-off). */
    void DoMIDIevent(int program, int status, int key, int velocity);

    /**
        One block. releaseWord and noteWord are MIDI commands (bits 0-7 command 18, 12-15 status,
        16-23 key, 24-31 velocity) or 0: the release of the sounding note and the next note.
    */
    void DoProcess(int program, std::uint32_t& releaseWord, std::uint32_t& noteWord);

    /** Whether the arpeggiator plays program 0 or 1 (0 for any other program). */
    int GetRun(int program) const;

    /** The program's run change since it was last asked (kRunUnchanged, kRunSwitchedOn, kRunSwitchedOff). */
    int ModeChanged(int program);

    /** The held keys in pressing order; count receives the number held. */
    const int* GetActiveNotes(int& count) const;

    /** All notes off: no key held, the pattern starts again. */
    void Stop();

    /** One step of the random generator: a value in [0, 1). */
    double computeValeurAleat();

    /** Samples per step at the current rate, tempo and sample rate. */
    int StepPeriod() const;

    /** MIDI command word for the renderer. */
    static std::uint32_t MakeWord(int status, int key, int velocity)
    {
        return 18u | (std::uint32_t(status & 0xF) << 12) | (std::uint32_t(key & 0xFF) << 16)
               | (std::uint32_t(velocity & 0xFF) << 24);
    }

    int HeldCount() const { return mHeldCount; }
    int LastNote() const { return mLastNote; }

private:
    void ResetSteps();
    void RebuildList();
    /** Chooses the next note; false when the order chooses none. */
    bool ProcessNextNote(int& key, int& velocity);

    KernelGlobals* mGlobals = nullptr;
    ArpeggioParameters* mParameters = nullptr;
    int mKeys[kMaxKeys] = {};
    int mVelocities[kMaxKeys] = {};
    int mListKeys[kMaxKeys] = {};
    int mListVelocities[kMaxKeys] = {};
    int mHeldCount = 0;
    int mHeldCountCopy = 0;
    int mStepIndex = 0;
    int mOctave = 0;
    int mDirection = 1;
    int mRestart = 1;
    int mLastNote = -1;
    float mElapsed = 0.0f;
    std::uint32_t mRandomState = 0;
    int mPreviousRun[2] = {};
    int mRunChanged[4] = {};
};

} // namespace talvexsynth
