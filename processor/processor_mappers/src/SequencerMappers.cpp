/*
 * Turns host parameter changes for one part's step sequencer into words of kernel slots 24 and 22,
 * or into routes between slots. The step triggers and the manual button write words directly,
 * while the clock source and the output routes go through ParameterMapperRouter, which gets its
 * sources and destinations at construction. The parameter table links them: a step write asks it
 * for the trigger mode, and a moved route asks it to send the amount again. Program numbers start
 * at 1 here but PartHostIndex takes a part starting at 0, hence the repeated "- 1".
 */
#include "SequencerMappers.h"

#include "processor_mappers/ParameterMapping.h"

#include <engine/Software/SoftwareKernelProgram.h>

namespace Brivant::Processor
{
namespace
{
constexpr int kSequencerSlot = 24;
constexpr int kManualTriggerSlot = 22;
constexpr int kGateWord = 5;
// Words 87-118 hold the 32 triggers, just below the step values that start at word 119.
constexpr int kFirstTriggerWord = 87;
constexpr int kNumSteps = 32;
constexpr int kFirstStepIndex = 482;
constexpr int kModeIndex = 589;
} // namespace

SeqTrigStepMapper::SeqTrigStepMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program,
                                     int programIndex)
    : ParameterMapper({}, {}, true), mTable(table), mProgram(program), mProgramIndex(programIndex)
{
}

int SeqTrigStepMapper::ModeIndex() const
{
    // Gives 589 for program 1 and 950 for program 2, since a part's block is 361 indices long.
    return 361 * mProgramIndex + 228;
}

void SeqTrigStepMapper::SetParameter(int index, float value)
{
    const int local = LocalIndex(index);
    if (local == kModeIndex)
    {
        const bool on = RoundHalfAway(value) != 0;
        // A mode change rewrites all 32 words without looking at the individual switches: 1
        // throughout when on, 0 when off.
        for (int i = 0; i < kNumSteps; ++i)
            mProgram->setParameter(mProgramIndex, kSequencerSlot, kFirstTriggerWord + i, on ? 1 : 0, -1, -1);
        // With the mode on, GetParameter derives a switch from its word, so the table is told that
        // the 32 switches changed; the words just written read back as off.
        if (on)
            for (int i = 0; i < kNumSteps; ++i)
                mTable->ParameterHasChanged(PartHostIndex(kFirstStepIndex + i, mProgramIndex - 1), kNoLiveValue);
        return;
    }
    const int step = local - kFirstStepIndex;
    if (step < 0 || step >= kNumSteps)
        return;
    const bool mode = RoundHalfAway(mTable->GetParameter(ModeIndex())) != 0;
    const bool on = RoundHalfAway(value) != 0;
    // The word is the inverse of the switch: with the mode on, value 1 writes 0 and value 0 writes
    // 1. Local index 485 is step 3 and lands in word 90.
    mProgram->setParameter(mProgramIndex, kSequencerSlot, kFirstTriggerWord + step, mode && !on ? 1 : 0, -1, index);
}

float SeqTrigStepMapper::GetParameter(int index)
{
    const int step = LocalIndex(index) - kFirstStepIndex;
    if (step < 0 || step >= kNumSteps)
        return kNoLiveValue;
    // With the mode off the words are 0 whatever the switches say, so a word cannot tell the
    // switch position and no live value is given.
    if (RoundHalfAway(mTable->GetCacheValue(ModeIndex())) == 0)
        return kNoLiveValue;
    return mProgram->getParameter(mProgramIndex, kSequencerSlot, kFirstTriggerWord + step) == 0 ? 1.0f : 0.0f;
}

juce::String SeqTrigStepMapper::GetName(int index)
{
    const int local = LocalIndex(index);
    if (local == kModeIndex)
        return PartPrefix(mProgramIndex) + "SeqTgMd";
    const int step = local - kFirstStepIndex;
    if (step >= 0 && step < kNumSteps)
        return PartPrefix(mProgramIndex) + "SeqTg" + juce::String(step + 1);
    return {};
}

// ---------------------------------------------------------------------------------------------

SeqTrigMapper::SeqTrigMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int programIndex)
    : ParameterMapperRouter(PartPrefix(programIndex) + "SqPlM", PartPrefix(programIndex) + "SqPlM", table, program,
                            programIndex, PartHostIndex(578, programIndex - 1), -1, -1, 0)
{
    AddSource(22, 0);
    AddSource(20, 0);
    AddSource(32, 0);
    AddDestination(kSequencerSlot, 0, 0);
}

void SeqTrigMapper::SetParameter(int index, float value)
{
    const int choice = RoundHalfAway(2.0f * value);
    // The three choices sit at host values 0, 0.5 and 1. Leaving choice 0, whose source is slot
    // 22, clears the manual trigger's gate before the route moves, so a gate held at that moment
    // does not stay set.
    if ((choice == 1 || choice == 2) && mPrevious == 0)
        mProgram->setParameter(mProgramIndex, kManualTriggerSlot, kGateWord, 0, -1, -1);
    if (choice >= 0 && choice <= 2)
        ParameterMapperRouter::SetParameter(index, value);
    mPrevious = choice;
}

// ---------------------------------------------------------------------------------------------

SeqOutConnMapper::SeqOutConnMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program,
                                   int programIndex, int output)
    : ParameterMapperRouter(PartPrefix(programIndex) + "SqOut" + juce::String(output + 1), {}, table, program,
                            programIndex, PartHostIndex(586 + output, programIndex - 1),
                            PartHostIndex(583 + output, programIndex - 1), PartHostIndex(45 + output, programIndex - 1),
                            output),
      mOutput(output)
{
    AddSource(kSequencerSlot, 0);
    AddSource(kSequencerSlot, 1);
    AddDestination(-1, -1, 0);
    AddDestination(2, 0, 49);
    AddDestination(3, 0, 49);
    AddDestination(2, 2, 1);
    AddDestination(3, 2, 1);
    AddDestination(4, 1, 65);
    AddDestination(5, 1, 65);
    AddDestination(5, 2, 0);
    AddDestination(8, 2, 1);
}

void SeqOutConnMapper::SetParameter(int index, float value)
{
    if (index == mAmountIndex)
    {
        int source = 0;
        int destination = 0;
        float amount = 1.0f;
        // An amount belongs to a connection, so the cached source and destination are looked up to
        // find the one that receives it.
        CachedChoice(source, destination, amount);
        findConnection(source, destination, amount, true);
        setAmount(source, destination, source == 1 ? 1.0f : value);
        return;
    }
    ParameterMapperRouter::SetParameter(index, value);
    // The reset follows the router's call because the amount has to reach the new route, not the
    // one just left.
    if (index == mSourceIndex || index == mDestinationIndex)
        mMapping->ResetParameter(mAmountIndex);
}

juce::String SeqOutConnMapper::GetScreenName(int index)
{
    if (index == mAmountIndex)
        return juce::String::formatted("Ouput %d Amount", mOutput + 1);
    return {};
}

// ---------------------------------------------------------------------------------------------

ParameterMapperSeqManualButton::ParameterMapperSeqManualButton(talvexsynth::SoftwareKernelProgram* program,
                                                               int programIndex)
    : ParameterMapper(PartPrefix(programIndex) + "SeqTrBt", "Seq Trig Button", false),
      mProgram(program),
      mProgramIndex(programIndex)
{
}

void ParameterMapperSeqManualButton::SetParameter(int index, float value)
{
    mProgram->setParameter(mProgramIndex, kManualTriggerSlot, kGateWord, FitWordValue(value), -1, index);
}

float ParameterMapperSeqManualButton::GetParameter(int)
{
    return kNoLiveValue;
}
} // namespace Brivant::Processor
