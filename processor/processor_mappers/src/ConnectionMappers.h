#pragma once
// Per-part controls that are not one module word: modulation depths and switches, the oscillator
// modulation mode, the oscillator mixer, the filter slope, the LFO sync, portamento and the
// pitch-bend depths.

#include "processor_mappers/MapperConnection.h"
#include "processor_mappers/ParameterMapper.h"
#include "TalvexMultiParameters.h"

namespace talvexsynth
{
class TalvexKernelProgram;
}

namespace Brivant::Processor
{
class ParameterMapping;

/** The depth of one connection of one part. */
class ParameterMapperConnectionAmount : public ParameterMapper
{
public:
    ParameterMapperConnectionAmount(const juce::String& name, const juce::String& screenName,
                                    talvexsynth::TalvexKernelProgram* program, int programIndex,
                                    MapperConnection connection, int offset);

    void SetParameter(int index, float value) override;
    /** The connection's amount when it exists (kept as the last value), else the last value. */
    float GetParameter(int index) override;

private:
    int mProgramIndex;
    MapperConnection mConnection;
    float mLastValue = 0.0f;
    talvexsynth::TalvexKernelProgram* mProgram;
};

/**
    The depth of one modulation source into both oscillators: connection A (oscillator 1) and B
    (oscillator 2). Mode 0 puts the depth on B only, 1 on both, 2 on A only.
*/
class ParameterMapperOscModAmount : public ParameterMapper
{
public:
    /** One connection with the program it lives in and its offset word. */
    struct Route
    {
        int programIndex;
        MapperConnection connection;
        int offset;
    };

    ParameterMapperOscModAmount(const juce::String& name, const juce::String& screenName,
                                talvexsynth::TalvexKernelProgram* program, Route a, Route b, int mode);

    void SetParameter(int index, float value) override;
    /** The amount of the connection that carries the depth in the current mode (B in mode 0, else A). */
    float GetParameter(int index) override;

    void SetMode(int mode) { mMode = mode; }
    int GetMode() const { return mMode; }

private:
    talvexsynth::TalvexKernelProgram* mProgram;
    Route mA;
    Route mB;
    float mLastValue = 0.0f;
    int mMode;
};

/** "VCO Mod Select": the mode of the LFO and envelope depth mappers, re-applying both depths. */
class ParameterMapperOscMod3Switch : public ParameterMapper
{
public:
    ParameterMapperOscMod3Switch(const juce::String& name, const juce::String& screenName,
                                 ParameterMapperOscModAmount* amountA, ParameterMapperOscModAmount* amountB,
                                 int part, talvexsynth::TalvexKernelProgram* program, ParameterMapping* table);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetValueText(int index, float value) override;

private:
    ParameterMapperOscModAmount* mAmountA;
    ParameterMapperOscModAmount* mAmountB;
    int mPart;
    ParameterMapping* mTable;
};

/** The amount of whichever of two alternative connections is selected. */
class ParameterMapper2ConnectionAmount : public ParameterMapper
{
public:
    ParameterMapper2ConnectionAmount(const juce::String& name, const juce::String& screenName,
                                     talvexsynth::TalvexKernelProgram* program, int programIndex,
                                     MapperConnection connection0, MapperConnection connection1, int offset);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;

    /** Selects connection 0 or 1. */
    void SetSelected(int selected) { mSelected = selected == 1 ? 1 : 0; }
    int GetSelected() const { return mSelected; }

private:
    const MapperConnection& Selected() const { return mSelected == 1 ? mConnection1 : mConnection0; }

    int mProgramIndex;
    MapperConnection mConnection0;
    MapperConnection mConnection1;
    int mSelected = 0;
    int mLastAmountWord = 16000;
    talvexsynth::TalvexKernelProgram* mProgram;
};

/** "Filter envelope modulation source": moves one route between two sources, keeping its amount. */
class ParameterMapper2ConnectionSwitch : public ParameterMapper
{
public:
    struct Source
    {
        int slot;
        int output;
    };

    ParameterMapper2ConnectionSwitch(const juce::String& name, const juce::String& screenName,
                                     talvexsynth::TalvexKernelProgram* program, int programIndex, Source source1,
                                     Source source0, int tag, int destinationSlot, int destinationInput, int offset,
                                     ParameterMapper2ConnectionAmount* amountMapper);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetValueText(int index, float value) override;

private:
    MapperConnection From(const Source& source) const;

    int mProgramIndex;
    Source mSource1;
    Source mSource0;
    int mTag;
    int mDestinationSlot;
    int mDestinationInput;
    int mOffset;
    /** 2 until the first set or read. */
    int mChoice = 2;
    ParameterMapper2ConnectionAmount* mAmountMapper;
    talvexsynth::TalvexKernelProgram* mProgram;
};

/** Keyboard follow of one envelope: three connections from the keyboard follower. */
class KeyFollow2EnvMapper : public ParameterMapper
{
public:
    KeyFollow2EnvMapper(const juce::String& name, const juce::String& screenName, ParameterMapping* table,
                        talvexsynth::TalvexKernelProgram* program, int envelopeSlot, int programIndex);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetValueText(int index, float value) override;

private:
    MapperConnection Into(int input) const;

    talvexsynth::TalvexKernelProgram* mProgram;
    int mEnvelopeSlot;
    int mProgramIndex;
};

/** "Oscillator Mixer": a crossfade of the voice mixer's two oscillator levels (words 7 and 8 of slot 9). */
class ParameterMapperPanAmount : public ParameterMapper
{
public:
    ParameterMapperPanAmount(const juce::String& name, const juce::String& screenName,
                             talvexsynth::TalvexKernelProgram* program, int programIndex);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;

private:
    talvexsynth::TalvexKernelProgram* mProgram;
    int mProgramIndex;
};

/** "Filter slope": the filter type of one filter slot (word 11), then the resonance applied again. */
class ParameterMapperIncrementFilterSlope : public ParameterMapper
{
public:
    /** Filter-type words by filter slot - 4 and by step. */
    static constexpr int FiltTypeTable[2][2] = {{4, 5}, {0, 1}};

    /** wordIndex is not used: the type is always word 11. */
    ParameterMapperIncrementFilterSlope(const juce::String& name, const juce::String& screenName, int filterSlot,
                                        int wordIndex, int programIndex, ParameterMapping* table,
                                        talvexsynth::TalvexKernelProgram* program);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetValueText(int index, float value) override;

private:
    static constexpr int kTypeWord = 11;
    const int* Row() const { return FiltTypeTable[mFilterSlot == 4 ? 0 : 1]; }

    int mFilterSlot;
    int mProgramIndex;
    ParameterMapping* mTable;
    talvexsynth::TalvexKernelProgram* mProgram;
};

/** "LFO Sync": the discrete rule, then the LFO rate applied again in the new sync state. */
class LfoSyncMapper : public ParameterMapperDiscrete
{
public:
    LfoSyncMapper(const juce::String& name, const juce::String& screenName, ParameterMapping* table,
                  talvexsynth::TalvexKernelProgram* program, int programIndex, int slot, int parameter, int steps);

    void SetParameter(int index, float value) override;

private:
    ParameterMapping* mTable;
};

/** "Portamento": word 20 of the keyboard follower, written as the switch's mode allows. */
class ParameterMapperPortamentoAmount : public ParameterMapper
{
public:
    ParameterMapperPortamentoAmount(const juce::String& name, const juce::String& screenName,
                                    talvexsynth::TalvexKernelProgram* program, ParameterMapping* table);

    void SetParameter(int index, float value) override;
    /** Always kNoLiveValue: the table answers its cached value. */
    float GetParameter(int index) override;

    void SetMode(int mode) { mMode = mode; }
    int GetMode() const { return mMode; }

private:
    talvexsynth::TalvexKernelProgram* mProgram;
    int mMode = 0;
};

/** "Portamento Switch": 0 "On" (both parts), 1 "Off", 2 "Up" (part 1 only). */
class ParameterMapperPortamentoIncrement : public ParameterMapper
{
public:
    ParameterMapperPortamentoIncrement(const juce::String& name, const juce::String& screenName,
                                       ParameterMapperPortamentoAmount* amountMapper, ParameterMapping* table,
                                       int amountIndex, talvexsynth::TalvexKernelProgram* program);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetValueText(int index, float value) override;

private:
    ParameterMapperPortamentoAmount* mAmountMapper;
    ParameterMapping* mTable;
    int mAmountIndex;
    talvexsynth::TalvexKernelProgram* mProgram;
};

/** The filter's pitch-bend depth, in whole semitones of 24. */
class TalvexVCFBendAmount : public ParameterMapperDoubleConnectionAmount
{
public:
    using ParameterMapperDoubleConnectionAmount::ParameterMapperDoubleConnectionAmount;

    void SetParameter(int index, float value) override;
    /** "+/- %d semi-tones". */
    juce::String GetValueText(int index, float value) override;
};

/** The oscillators' pitch-bend depth, in whole semitones of 24. */
class TalvexVCOBendAmount : public ParameterMapper2DoubleConnectionAmount
{
public:
    using ParameterMapper2DoubleConnectionAmount::ParameterMapper2DoubleConnectionAmount;

    void SetParameter(int index, float value) override;
    juce::String GetValueText(int index, float value) override;
};
} // namespace Brivant::Processor
