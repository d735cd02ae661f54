#pragma once
// The instrument's control state: play modes of the two parts, default multi and program, effect
// kinds and note colours, on top of the chunk store.

#include "engine/Software/SoftwareKernelProgram.h"

namespace talvexsynth
{

/**
    The two parts are store programs 1 and 2 (kernel programs 0 and 1). Multi modes: 0 single
    (program 1 only), 1 layer (both, whole keyboard), 2 split (program 1 from the split key up,
    program 2 below). Control thread only; InitializeDefault must run once before use.
*/
class TalvexKernelProgram : public SoftwareKernelProgram
{
public:
    static constexpr int kDefaultConnections = 45;
    static constexpr int kNumEffects = 3;

    explicit TalvexKernelProgram(SoftwareKernel& kernel);

    /** Builds and sends the default multi and the default program of both parts. */
    virtual void InitializeDefault();
    /** Writes the default program into program i + 1 (i = 0 or 1); nothing is posted. */
    virtual void InitDefaultProgram(int i);
    /** Loads the default connections into program p and sends every chunk of it. */
    virtual void SendChunkForProg(int p);
    /** Loads the default connection list into program p. */
    void InitConnections(int p);
    /** The multi-area words of the default multi, without sending. */
    void InitKernelChunks();

    void SetMasterGain(float gain);
    float GetMasterGain() const;
    void SetBalance(float balance);
    float GetBalance() const;
    void SetMultiMode(int mode);
    int GetMultiMode() const { return mMultiMode; }
    void SetSplitKey(int key);
    int GetSplitKey() const { return mSplitKey; }
    void SetPolyMode(int mode);
    int GetPolyMode() const { return mPolyMode; }
    void SetArpegioMode(int mode);
    int GetArpegioMode() const { return mArpegioMode; }
    void SetPriority(int priority);
    int GetPriotiry() const { return mPriority; }
    void SetUnison(int unison);
    int GetUnison() const { return mUnison; }
    void SetMaxPoly(int voices);
    int GetMaxPoly() const { return mMaxPoly; }
    /** Hold pedal of part 0 or 1. */
    void SetHoldProg(int part, bool on);
    bool GetHoldProg(int part) const;
    /** Pitch-wheel position 0-1 (0.5 = centre). */
    void SetPitchWheel(float position);
    float GetPitchWheel() const { return mPitchWheel; }
    /** Body of effect 0-2: 0 none, 1 chorus, 2 delay, 3 reverb, 4 stereo phaser. */
    void SetEffectKind(int effect, int kind);
    int GetEffectKind(int effect) const;

    void UpdateProgramModes();
    /** Writes the header of program part + 1 for a play mode, stops its notes and sends the header. */
    void UpdateProgramMode(int part, int mode);
    /** Sends the colour of every key to the notifier. */
    void UpdateNoteColours();

    /** Loads a multi stream; 0, or the load's failure. */
    int LoadMulti(PresetInputStream& in);
    /** Writes the multi chunks (slots 33-37 and 40); 0, or the first failing status. */
    int SaveMulti(PresetOutputStream& out) const;
    /** Sends the stored multi chunk again. */
    void ResetMulti();

private:
    static constexpr int kSlotMulti = 33;
    static constexpr int kSlotMixer = 34;
    static constexpr int kSlotArpeggio = 40;

    /** Stores the low 16 bits of value at a word of a multi-area chunk, without posting. */
    void StoreWord(int slot, int word, int value);
    void SetKeyRange(int p, int low, int high);
    int HoldMode(bool on) const;
    void SendColours();

    int mMultiMode = 0;
    int mPolyMode = 3;
    int mArpegioMode = 0;
    int mMaxPoly = 32;
    int mPriority = 2;
    int mUnison = 2;
    int mSplitKey = 60;
    float mPitchWheel = 0.5f;
    bool mHold[2] = {false, false};
};

} // namespace talvexsynth
