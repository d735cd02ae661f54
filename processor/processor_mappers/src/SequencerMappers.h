#pragma once
// The step sequencer's trigger switches and mode, trigger source, output routings and manual
// trigger button (sequencer module in slot 24 of each part).

#include "processor_mappers/ParameterMapper.h"

namespace Brivant::Processor
{
class ParameterMapping;

/**
    The 32 step-trigger switches (482-513) and the trigger mode (589) of one part. With the mode on,
    a step whose switch is off gets trigger word 1 (87 + step); with the mode off every word is 0.
*/
class SeqTrigStepMapper : public ParameterMapper
{
public:
    SeqTrigStepMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int programIndex);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    /** "PROG1_SeqTg1" ... "PROG1_SeqTg32" and "PROG1_SeqTgMd". */
    juce::String GetName(int index) override;

private:
    /** The host index of the part's trigger mode (589 or 950). */
    int ModeIndex() const;

    ParameterMapping* mTable;
    talvexsynth::SoftwareKernelProgram* mProgram;
    int mProgramIndex;
};

/** The source that clocks the sequencer: key triggers 22, 20 or the top level's 32 into (24, 0). */
class SeqTrigMapper : public ParameterMapperRouter
{
public:
    SeqTrigMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int programIndex);

    void SetParameter(int index, float value) override;

private:
    /** The previous choice (1 at construction). */
    int mPrevious = 1;
};

/** Routing j (0-2) of the sequencer's two outputs to one of nine destinations, with tag j ("PROG1_SqOut1S" ...). */
class SeqOutConnMapper : public ParameterMapperRouter
{
public:
    SeqOutConnMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int programIndex,
                     int output);

    /** Source and destination move the route and re-apply the cached amount; the second output's amount is 1.0. */
    void SetParameter(int index, float value) override;
    /** "Ouput %d Amount" for the amount, empty for the other two. */
    juce::String GetScreenName(int index) override;

private:
    int mOutput;
};

/** The gate of the manual trigger (slot 22, word 5). */
class ParameterMapperSeqManualButton : public ParameterMapper
{
public:
    ParameterMapperSeqManualButton(talvexsynth::SoftwareKernelProgram* program, int programIndex);

    void SetParameter(int index, float value) override;
    /** Always kNoLiveValue: the table answers its cached value. */
    float GetParameter(int index) override;

private:
    talvexsynth::SoftwareKernelProgram* mProgram;
    int mProgramIndex;
};
} // namespace Brivant::Processor
