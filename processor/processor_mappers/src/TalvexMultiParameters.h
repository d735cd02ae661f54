#pragma once
// The multi-level host parameters (gain, balance, tuning, hold, play settings, test tone) and the
// modulation switches and depths that act on both parts.

#include "processor_mappers/MapperConnection.h"
#include "processor_mappers/ParameterMapper.h"

namespace talvexsynth
{
class TalvexKernelProgram;
}

namespace Brivant::Processor
{
class ParameterMapping;

/**
    Serves the multi settings of the kernel program and the kernel: 184, 185, 187, 188, 234, 235,
    976-979, 1010, 1012 and 1025-1029. Keeps no state of its own.
*/
class TalvexMultiParamsMapper : public ParameterMapper
{
public:
    TalvexMultiParamsMapper(talvexsynth::TalvexKernelProgram* program, ParameterMapping* table);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetName(int index) override;
    juce::String GetScreenName(int index) override;
    juce::String GetValueText(int index, float value) override;

    /** Master tune in Hz of a host value: 427 Hz ... 453 Hz. */
    static float float2tune(float x);
    static float tune2float(float hz);

private:
    void SetHold(int index, float value);

    talvexsynth::TalvexKernelProgram* mProgram;
    ParameterMapping* mTable;
    /** The kernel's test-tone flag as last set (the kernel does not give it back). */
    bool mTestTone = false;
};

/** The depth of one connection in part 1 and, outside single mode, in part 2. */
class ParameterMapperDoubleConnectionAmount : public ParameterMapper
{
public:
    ParameterMapperDoubleConnectionAmount(const juce::String& name, const juce::String& screenName,
                                          talvexsynth::TalvexKernelProgram* program, MapperConnection connection);

    void SetParameter(int index, float value) override;
    /** Part 1's amount when it has the connection, else the last value. */
    float GetParameter(int index) override;

protected:
    MapperConnection mConnection;
    float mLastValue = 0.0f;
    talvexsynth::TalvexKernelProgram* mProgram;
};

/** One depth for two connections (A then B) in part 1 and, outside single mode, in part 2. */
class ParameterMapper2DoubleConnectionAmount : public ParameterMapper
{
public:
    /** The last value before any set or read: the word 16000 as a host value. */
    static constexpr float kInitialValue = 16000.0f / 16384.0f;

    ParameterMapper2DoubleConnectionAmount(const juce::String& name, const juce::String& screenName,
                                           talvexsynth::TalvexKernelProgram* program, MapperConnection a,
                                           MapperConnection b);

    void SetParameter(int index, float value) override;
    /** Part 1's amount of A when it has that connection, else the last value. */
    float GetParameter(int index) override;

protected:
    MapperConnection mConnectionA;
    MapperConnection mConnectionB;
    float mLastValue = kInitialValue;
    talvexsynth::TalvexKernelProgram* mProgram;
};

/**
    Adds (amount 0, then the cached depth of the reset index applied again) or removes its
    connections in part 1 and, outside single mode, in part 2; on while part 1 has the first.
*/
class DoubleConnectionSwitch : public ParameterMapper
{
public:
    void SetParameter(int index, float value) override;
    /** 1.0 when part 1 has the first connection, else 0.0. */
    float GetParameter(int index) override;
    /** "On" above 0.5, else "Off". */
    juce::String GetValueText(int index, float value) override;

    void CreateConnection();
    void RemoveConnection();

protected:
    DoubleConnectionSwitch(const juce::String& name, const juce::String& screenName, ParameterMapping* table,
                           talvexsynth::TalvexKernelProgram* program, MapperConnection first,
                           const MapperConnection* second, int offset, int resetIndex);

private:
    MapperConnection mConnections[2];
    int mCount;
    int mOffset;
    int mResetIndex;
    ParameterMapping* mTable;
    talvexsynth::TalvexKernelProgram* mProgram;
};

/** The switch of the filter's pitch-bend or LFO route. */
class ParameterMapperDoubleConnectionSwitchVCF : public DoubleConnectionSwitch
{
public:
    ParameterMapperDoubleConnectionSwitchVCF(const juce::String& name, const juce::String& screenName,
                                             ParameterMapping* table, talvexsynth::TalvexKernelProgram* program,
                                             MapperConnection connection, int offset, int resetIndex);
};

/** The oscillator twin of the filter switch; it behaves identically. */
class ParameterMapperDoubleConnectionSwitchVCO : public ParameterMapperDoubleConnectionSwitchVCF
{
public:
    using ParameterMapperDoubleConnectionSwitchVCF::ParameterMapperDoubleConnectionSwitchVCF;
};

/** The switch of two connections (A then B); reads connection A of part 1. */
class ParameterMapper2DoubleConnectionSwitch : public DoubleConnectionSwitch
{
public:
    ParameterMapper2DoubleConnectionSwitch(const juce::String& name, const juce::String& screenName,
                                           ParameterMapping* table, talvexsynth::TalvexKernelProgram* program,
                                           MapperConnection a, MapperConnection b, int resetIndex, int offset);
};

/** The gate of the second program-level key trigger (slot 21, word 5) in both parts. */
class ParameterMapperLFOButton : public ParameterMapper
{
public:
    ParameterMapperLFOButton(const juce::String& name, const juce::String& screenName,
                             talvexsynth::TalvexKernelProgram* program);

    void SetParameter(int index, float value) override;
    /** Always kNoLiveValue: the table answers its cached value. */
    float GetParameter(int index) override;

private:
    talvexsynth::TalvexKernelProgram* mProgram;
};
} // namespace Brivant::Processor
