/*
 * Turns held keys into a timed sequence of single notes. DoMIDIevent keeps pressed keys in fixed
 * slots, and RebuildList packs them into the list that ProcessNextNote steps through by key and
 * octave. DoProcess advances the elapsed count by 32 per call and, once StepPeriod is reached,
 * outputs a release for the last note and a word for the next one. A change to the slots must end
 * in RebuildList, since stepping reads the packed list together with mHeldCount.
 */
#include "engine/Common/SynthModules/Arpeggio.h"

#include "engine/Common/Kernel/KernelGlobals.h"

#include <cmath>

namespace talvexsynth
{

namespace
{
constexpr int kStatusNoteOff = 8;
constexpr int kStatusNoteOn = 9;
constexpr int kHighestKey = 127;
constexpr double kLongestPeriod = 1.0e9;
} // namespace

Arpeggio::Arpeggio()
{
    DoConfigure(nullptr, nullptr);
}

void Arpeggio::DoConfigure(ArpeggioParameters* parameters, KernelGlobals* globals)
{
    mParameters = parameters;
    mGlobals = globals;
    mHeldCount = 0;
    mHeldCountCopy = 0;
    mStepIndex = 0;
    mOctave = 0;
    mLastNote = -1;
    mElapsed = 0.0f;
    mDirection = 1;
    mRestart = 1;
    mPreviousRun[0] = mPreviousRun[1] = 0;
    mRunChanged[0] = mRunChanged[1] = 0;
    for (int i = 0; i < kMaxKeys; ++i)
        mKeys[i] = mVelocities[i] = 0;
    // With no keys held this moves mStepIndex from 0 to -1, so the first upward step lands on
    // entry 0.
    RebuildList();
}

void Arpeggio::ResetSteps()
{
    mStepIndex = -1;
    mOctave = 0;
    mDirection = 1;
    mRestart = 1;
}

// The list keeps slot order. mHeldCount must already match the number of filled slots, because it
// bounds the step index here.
void Arpeggio::RebuildList()
{
    int n = 0;
    for (int i = 0; i < kMaxKeys; ++i)
        if (mKeys[i] != 0)
        {
            mListKeys[n] = mKeys[i];
            mListVelocities[n] = mVelocities[i];
            ++n;
        }
    if (mStepIndex >= mHeldCount)
        mStepIndex = -1;
}

// Gives the step length in samples, or 0 until configured. Synced at 120 bpm and 48 kHz, division
// 2 means 4 steps per second, or 12000 samples, and division -2 means one step per second, or
// 48000 samples.
int Arpeggio::StepPeriod() const
{
    if (!mParameters || !mGlobals)
        return 0;
    const double sampleRate = mGlobals->sampleRate;
    double period;
    if (mParameters->sync != 0)
    {
        const double division = mParameters->division;
        const double bpm = mGlobals->tempo;
        const double stepsPerSecond = division > 0.0 ? division * bpm / 60.0 : bpm / (-60.0 * division);
        period = (1.0 / stepsPerSecond) / (1.0 / sampleRate);
    }
    else
        period = (sampleRate / double(mParameters->tempo)) * 60.0;
    // A zero tempo or rate would give no step at all; a rate beyond one step per sample gives 1.
    if (!(period < kLongestPeriod))
        period = kLongestPeriod;
    if (!(period >= 1.0))
        period = 1.0;
    return int(period);
}

void Arpeggio::DoMIDIevent(int program, int status, int key, int velocity)
{
    if (!mParameters)
        return;
    if (program == 0 && mParameters->runProgram0 == 0 && mParameters->runProgram1 != 0)
        return;
    // Key 0 is refused because a zero marks a free slot.
    if (key <= 0 || key > kHighestKey)
        return;
    if (status == kStatusNoteOn && velocity > 0)
    {
        int freeSlot = -1;
        for (int i = 0; i < kMaxKeys; ++i)
        {
            if (mKeys[i] == key)
                return; // already held
            if (mKeys[i] == 0 && freeSlot < 0)
                freeSlot = i;
        }
        if (freeSlot < 0)
            return; // 32 keys held: the new one is not arpeggiated
        mKeys[freeSlot] = key;
        mVelocities[freeSlot] = velocity;
        ++mHeldCount;
        // Every slot before the first free one is filled, so the slot number equals the new key's
        // list position; the shift keeps the index on the same key.
        if (freeSlot <= mStepIndex)
            ++mStepIndex;
        // Makes the next DoProcess play the first key at once instead of after a full period.
        if (mHeldCount == 1)
            mElapsed = float(StepPeriod());
    }
    else if (status == kStatusNoteOff || status == kStatusNoteOn)
    {
        for (int i = 0; i < kMaxKeys; ++i)
            if (mKeys[i] == key)
            {
                mKeys[i] = mVelocities[i] = 0;
                if (mHeldCount > 0)
                    --mHeldCount;
                if (i <= mStepIndex)
                    --mStepIndex;
                break;
            }
        if (mHeldCount == 0)
            ResetSteps();
    }
    else
        return;
    RebuildList();
}

// Needs mParameters set and at least one held key. An unknown order returns false and leaves the
// step state alone.
bool Arpeggio::ProcessNextNote(int& key, int& velocity)
{
    const int n = mHeldCount;
    const int range = mParameters->octaveRange < 0 ? 0 : mParameters->octaveRange;
    int i = mStepIndex;
    switch (mParameters->order)
    {
        case kOrderUp:
            ++i;
            if (i >= n)
            {
                i = 0;
                mOctave = (mOctave + 1) % (range + 1);
            }
            break;
        case kOrderDown:
            if (!mRestart)
                --i;
            // After a reset the index is -1 and the octave 0, so both wrap and the run begins at
            // the last entry in the highest octave.
            if (i < 0)
            {
                i = n - 1;
                mOctave = mOctave == 0 ? range : mOctave - 1;
            }
            break;
        case kOrderUpDown:
        {
            // Turns without repeating the end notes: three keys with range 0 give entries 0, 1, 2,
            // 1, 0, 1. With a larger range the turns come only at the top of the last octave and
            // the bottom of octave 0.
            const int previous = i;
            i += mDirection;
            if (i >= n && mOctave == range)
            {
                i = previous - mDirection;
                mDirection = -mDirection;
            }
            if (i < 0 && mOctave == 0)
            {
                i -= 2 * mDirection;
                mDirection = -mDirection;
            }
            if (i >= n)
            {
                mOctave = (mOctave + 1) % (range + 1);
                i = 0;
            }
            else if (i < 0 && mDirection == -1)
            {
                --mOctave;
                i = n - 1;
            }
            break;
        }
        case kOrderRandom:
        {
            const double u1 = computeValeurAleat();
            const double u2 = computeValeurAleat();
            i = int(double(n) * u1);
            mOctave = int(double(range + 1) * u2);
            break;
        }
        default: return false;
    }
    // A single held key in up-and-down order can leave the index outside the list.
    if (i < 0 || i >= n)
        i = 0;
    if (mOctave < 0)
        mOctave = 0;
    mStepIndex = i;
    mRestart = 0;
    key = mListKeys[i] + 12 * mOctave;
    // The division rounds up to whole octaves: 128 and 140 both become 116.
    if (key > kHighestKey)
        key -= 12 * ((key - kHighestKey + 11) / 12); // keys above 127 fold down by octaves
    velocity = mListVelocities[i];
    return true;
}

void Arpeggio::DoProcess(int, std::uint32_t& releaseWord, std::uint32_t& noteWord)
{
    releaseWord = 0;
    noteWord = 0;
    if (!mParameters)
        return;
    const int run[2] = {mParameters->runProgram0 != 0 ? 1 : 0, mParameters->runProgram1 != 0 ? 1 : 0};
    for (int p = 0; p < 2; ++p)
    {
        if (run[p] != mPreviousRun[p])
            mRunChanged[p] = run[p] ? kRunSwitchedOn : kRunSwitchedOff;
        mPreviousRun[p] = run[p];
    }
    mHeldCountCopy = mHeldCount;
    mElapsed += 32.0f;
    if (mHeldCount == 0)
    {
        if (mLastNote >= 0)
        {
            // Both words carry a note-on with velocity 0, which MIDI treats as a release.
            releaseWord = noteWord = MakeWord(kStatusNoteOn, mLastNote, 0);
            mLastNote = -1;
        }
        return;
    }
    const float period = float(StepPeriod());
    if (mElapsed >= period)
    {
        // Keeping the remainder stops the steps from drifting: counted from 0 with a period of
        // 100, the fourth call reaches 128 and carries 28 over.
        mElapsed -= period;
        if (mLastNote >= 0)
            releaseWord = MakeWord(kStatusNoteOff, mLastNote, 0);
        int key = 0, velocity = 0;
        if (ProcessNextNote(key, velocity))
        {
            mLastNote = key;
            noteWord = MakeWord(kStatusNoteOn, key, velocity);
        }
        else
            mLastNote = -1;
    }
}

int Arpeggio::GetRun(int program) const
{
    if (!mParameters)
        return 0;
    if (program == 0)
        return mParameters->runProgram0 != 0 ? 1 : 0;
    if (program == 1)
        return mParameters->runProgram1 != 0 ? 1 : 0;
    return 0;
}

// Reading clears the stored change, so a switch is reported once.
int Arpeggio::ModeChanged(int program)
{
    if (program < 0 || program >= 4)
        return kRunUnchanged;
    const int change = mRunChanged[program];
    mRunChanged[program] = kRunUnchanged;
    return change;
}

const int* Arpeggio::GetActiveNotes(int& count) const
{
    count = mHeldCount;
    return mListKeys;
}

// mLastNote is kept, so the next DoProcess can still release the sounding note.
void Arpeggio::Stop()
{
    for (int i = 0; i < kMaxKeys; ++i)
        mKeys[i] = mVelocities[i] = 0;
    mHeldCount = 0;
    ResetSteps();
    RebuildList();
}

// The state wraps modulo 2^32 and is read as signed, which maps it to 0 up to but not including 1.
// The random order relies on that upper limit to keep its index below n.
double Arpeggio::computeValeurAleat()
{
    mRandomState = mRandomState * 196314165u + 907633515u;
    return (double(std::int32_t(mRandomState)) * (1.0 / 2147483648.0) + 1.0) * 0.5;
}

} // namespace talvexsynth
