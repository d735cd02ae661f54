#pragma once
// The two global effects of the multi (effect slots 35 and 36): the selector of the effect's kind
// and the mappers of the kinds.

#include "processor_mappers/ParameterMapper.h"

#include <memory>

namespace talvexsynth
{
class TalvexKernelProgram;
}

namespace Brivant::Processor
{
class ParameterMapping;

extern const char* const sMultiEffectTypeNames[5];

/** The local index of a global effect parameter: effect 2 brought back to effect 1. */
int FxLocalIndex(int hostIndex);

/** One row of a kind mapper's table, keyed by local index. */
struct FxParameter
{
    enum Kind
    {
        kLevel,       ///< word p + 10 = int16(trunc(value x 16384))
        kLevelTwice,  ///< kLevel into p and then into second; reads p
        kSwitch,      ///< word p + 10 = trunc(value)
        kSwitchBlind, ///< kSwitch that reads kNoLiveValue
        kStep4,       ///< word p + 10 = round(3 x value)
        kNone,        ///< ignored, reads kNoLiveValue
    };
    enum Text
    {
        kPlain,   ///< "%.3f"
        kPercent, ///< "%.1f%%" of 100 x value
        kTimeMs,  ///< "%.0f ms" of 4000 x value
    };

    int local;
    const char* screenName;
    Kind kind;
    int parameter;
    Text text;
    bool ownText;
    int second = -1;

    /** The range of the words that host values 0 ... 1 give; false when no word is set. */
    bool WordRange(int& low, int& high) const;
};

/** The chunk word of an effect slot that holds its body's parameter p. */
constexpr int FxChunkWord(int p)
{
    return p + 10;
}

/** The table of the kind mapper of an effect body kind (chorus, delay, reverb, stereo phaser); nullptr (count 0) for others. */
const FxParameter* FxBodyParameters(int bodyKind, int& count);

/**
    The base of the kind mappers of one global effect: a table of the effect slot's parameters.
    Parameter p lives in chunk word p + 10. Parameters the table does not list are ignored, read as
    kNoLiveValue, have an empty screen name and "%.3f".
*/
class FxMapper : public ParameterMapper
{
public:
    FxMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect,
             const FxParameter* parameters, int count);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetScreenName(int index) override;
    bool CanGiveValueText(int index) override;
    juce::String GetValueText(int index, float value) override;

protected:
    /** A level: the value limited to 0 ... 1. */
    void setFxValue(int p, float value);
    float getFxValue(int p) const;
    void setFxOnOff(int p, float value);
    float getFxOnOff(int p) const;
    void setFxEnum(int n, int p, float value);
    float getFxEnum(int n, int p) const;

    const FxParameter* Find(int hostIndex) const;
    int Slot() const { return 35 + mEffect; }

    ParameterMapping* mTable;
    talvexsynth::TalvexKernelProgram* mProgram;
    int mEffect;

private:
    void Write(int p, int word);

    const FxParameter* mParameters;
    int mParameterCount;
};

/** No effect: every value is ignored and every read answers kNoLiveValue. */
class FxBypassMapper : public FxMapper
{
public:
    FxBypassMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect);
};

class FxChorusMapper : public FxMapper
{
public:
    FxChorusMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect);
};

class FxDelayMapper : public FxMapper
{
public:
    FxDelayMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect);
};

class FxReverbMapper : public FxMapper
{
public:
    FxReverbMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect);
};

class FxPhaserMapper : public FxMapper
{
public:
    FxPhaserMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect);
};

/**
    Owns the 26 host parameters of one global effect: the kind (local 980) goes to the program
    state, which rebuilds the slot's chunk, and every other parameter of the effect is then read
    again and announced; all other parameters go to the mapper of the current kind.
*/
class FxSelectorMapper : public ParameterMapper
{
public:
    static constexpr int kKindLocal = 980;
    static constexpr int kNumKinds = 5;
    static const int sIndex2EffectKind[kNumKinds];
    static const int sEffectKind2Index[kNumKinds];

    FxSelectorMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect);
    ~FxSelectorMapper() override;

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetName(int index) override;
    juce::String GetScreenName(int index) override;
    bool CanGiveValueText(int index) override;
    juce::String GetValueText(int index, float value) override;

    int CurrentIndex() const { return mCurrentIndex; }

private:
    FxMapper& Current() const { return *mKinds[mCurrentIndex]; }
    /** The selector index of the kind the program state holds (0 for a kind outside the table). */
    int IndexOfProgramKind() const;

    ParameterMapping* mTable;
    talvexsynth::TalvexKernelProgram* mProgram;
    int mEffect;
    int mCurrentIndex;
    std::unique_ptr<FxMapper> mKinds[kNumKinds];
};
} // namespace Brivant::Processor
