#include "ConnectionMappers.h"

#include "processor_mappers/ParameterMapping.h"

#include <engine/Software/TalvexKernelProgram.h>

namespace Brivant::Processor
{
constexpr int ParameterMapperIncrementFilterSlope::FiltTypeTable[2][2];

namespace
{
constexpr int kKeyboardFollowSlot = 1;
constexpr int kPortamentoWord = 20;
constexpr int kNumStorePrograms = 4;

juce::String OnOffRounded(float value)
{
    return RoundHalfAway(value) == 1 ? "On" : "Off";
}

/** round(24 x value) / 24: whole semitones. */
float Semitones(float value)
{
    return float(RoundHalfAway(24.0f * value)) / 24.0f;
}

juce::String SemitoneText(float value)
{
    return juce::String::formatted("+/- %d semi-tones", RoundHalfAway(24.0f * value));
}
} // namespace

ParameterMapperConnectionAmount::ParameterMapperConnectionAmount(const juce::String& name,
                                                                 const juce::String& screenName,
                                                                 talvexsynth::TalvexKernelProgram* program,
                                                                 int programIndex, MapperConnection connection, int)
    : ParameterMapper(name, screenName, true),
      mProgramIndex(programIndex),
      mConnection(connection),
      mProgram(program)
{
}

void ParameterMapperConnectionAmount::SetParameter(int, float value)
{
    mLastValue = value;
    mConnection.SetAmount(*mProgram, mProgramIndex, AmountWord(value));
}

float ParameterMapperConnectionAmount::GetParameter(int)
{
    if (mConnection.ExistsIn(*mProgram, mProgramIndex))
        mLastValue = WordValue(mConnection.AmountIn(*mProgram, mProgramIndex));
    return mLastValue;
}

// ---------------------------------------------------------------------------------------------

ParameterMapperOscModAmount::ParameterMapperOscModAmount(const juce::String& name, const juce::String& screenName,
                                                         talvexsynth::TalvexKernelProgram* program, Route a, Route b,
                                                         int mode)
    : ParameterMapper(name, screenName, true), mProgram(program), mA(a), mB(b), mMode(mode)
{
}

void ParameterMapperOscModAmount::SetParameter(int, float value)
{
    mLastValue = value;
    const int word = AmountWord(value);
    int wordA = 0;
    int wordB = 0;
    switch (mMode)
    {
    case 0: wordB = word; break;
    case 1: wordA = wordB = word; break;
    case 2: wordA = word; break;
    default: return;
    }
    mA.connection.SetAmount(*mProgram, mA.programIndex, wordA);
    mB.connection.SetAmount(*mProgram, mB.programIndex, wordB);
}

float ParameterMapperOscModAmount::GetParameter(int)
{
    const Route& carrier = mMode == 0 ? mB : mA;
    if (!carrier.connection.ExistsIn(*mProgram, carrier.programIndex))
        return 0.0f;
    return WordValue(carrier.connection.AmountIn(*mProgram, carrier.programIndex));
}

// ---------------------------------------------------------------------------------------------

ParameterMapperOscMod3Switch::ParameterMapperOscMod3Switch(const juce::String& name, const juce::String& screenName,
                                                           ParameterMapperOscModAmount* amountA,
                                                           ParameterMapperOscModAmount* amountB, int part,
                                                           talvexsynth::TalvexKernelProgram*, ParameterMapping* table)
    : ParameterMapper(name, screenName, true), mAmountA(amountA), mAmountB(amountB), mPart(part), mTable(table)
{
}

void ParameterMapperOscMod3Switch::SetParameter(int, float value)
{
    const int mode = RoundHalfAway(2.0f * value);
    mAmountA->SetMode(mode);
    mTable->ResetParameter(92 * mPart - 86);
    mAmountB->SetMode(mode);
    mTable->ResetParameter(92 * mPart - 85);
}

float ParameterMapperOscMod3Switch::GetParameter(int)
{
    return float(mAmountB->GetMode()) * 0.5f;
}

juce::String ParameterMapperOscMod3Switch::GetValueText(int, float value)
{
    switch (RoundHalfAway(2.0f * value))
    {
    case 0: return "VCO 2";
    case 1: return "VCO 1 & 2";
    case 2: return "VCO 1";
    default: return {};
    }
}

// ---------------------------------------------------------------------------------------------

ParameterMapper2ConnectionAmount::ParameterMapper2ConnectionAmount(const juce::String& name,
                                                                   const juce::String& screenName,
                                                                   talvexsynth::TalvexKernelProgram* program,
                                                                   int programIndex, MapperConnection connection0,
                                                                   MapperConnection connection1, int)
    : ParameterMapper(name, screenName, true),
      mProgramIndex(programIndex),
      mConnection0(connection0),
      mConnection1(connection1),
      mProgram(program)
{
}

void ParameterMapper2ConnectionAmount::SetParameter(int, float value)
{
    mLastAmountWord = AmountWord(value);
    Selected().SetAmount(*mProgram, mProgramIndex, mLastAmountWord);
}

float ParameterMapper2ConnectionAmount::GetParameter(int)
{
    if (Selected().ExistsIn(*mProgram, mProgramIndex))
        mLastAmountWord = Selected().AmountIn(*mProgram, mProgramIndex);
    return WordValue(mLastAmountWord);
}

// ---------------------------------------------------------------------------------------------

ParameterMapper2ConnectionSwitch::ParameterMapper2ConnectionSwitch(
    const juce::String& name, const juce::String& screenName, talvexsynth::TalvexKernelProgram* program,
    int programIndex, Source source1, Source source0, int tag, int destinationSlot, int destinationInput, int offset,
    ParameterMapper2ConnectionAmount* amountMapper)
    : ParameterMapper(name, screenName, true),
      mProgramIndex(programIndex),
      mSource1(source1),
      mSource0(source0),
      mTag(tag),
      mDestinationSlot(destinationSlot),
      mDestinationInput(destinationInput),
      mOffset(offset),
      mAmountMapper(amountMapper),
      mProgram(program)
{
}

MapperConnection ParameterMapper2ConnectionSwitch::From(const Source& source) const
{
    return {source.slot, source.output, mTag, mDestinationSlot, mDestinationInput};
}

void ParameterMapper2ConnectionSwitch::SetParameter(int index, float value)
{
    const int choice = RoundHalfAway(value);
    if (choice == mChoice)
        return;
    mChoice = choice;
    const float amount = mAmountMapper->GetParameter(index);
    if (choice == 0 || choice == 1)
    {
        const Source& from = choice == 1 ? mSource0 : mSource1;
        const Source& to = choice == 1 ? mSource1 : mSource0;
        mAmountMapper->SetSelected(choice);
        From(from).ReplaceBy(*mProgram, mProgramIndex, From(to), AmountWord(amount), mOffset);
    }
    mAmountMapper->SetParameter(index, amount);
}

float ParameterMapper2ConnectionSwitch::GetParameter(int)
{
    mChoice = From(mSource0).ExistsIn(*mProgram, mProgramIndex) ? 0 : 1;
    return float(mChoice);
}

juce::String ParameterMapper2ConnectionSwitch::GetValueText(int, float value)
{
    return RoundHalfAway(value) == 1 ? "Env2" : "Env1";
}

// ---------------------------------------------------------------------------------------------

KeyFollow2EnvMapper::KeyFollow2EnvMapper(const juce::String& name, const juce::String& screenName,
                                         ParameterMapping*, talvexsynth::TalvexKernelProgram* program,
                                         int envelopeSlot, int programIndex)
    : ParameterMapper(name, screenName, true),
      mProgram(program),
      mEnvelopeSlot(envelopeSlot),
      mProgramIndex(programIndex)
{
}

MapperConnection KeyFollow2EnvMapper::Into(int input) const
{
    return {kKeyboardFollowSlot, 1, 0, mEnvelopeSlot, input};
}

void KeyFollow2EnvMapper::SetParameter(int, float value)
{
    const bool on = RoundHalfAway(value) == 1;
    for (const int input : {2, 3, 5})
    {
        if (on)
            Into(input).Add(*mProgram, mProgramIndex, 16384, 176);
        else
            Into(input).Remove(*mProgram, mProgramIndex);
    }
}

float KeyFollow2EnvMapper::GetParameter(int)
{
    return Into(2).ExistsIn(*mProgram, mProgramIndex) ? 1.0f : 0.0f;
}

juce::String KeyFollow2EnvMapper::GetValueText(int, float value)
{
    return OnOffRounded(value);
}

// ---------------------------------------------------------------------------------------------

ParameterMapperPanAmount::ParameterMapperPanAmount(const juce::String& name, const juce::String& screenName,
                                                   talvexsynth::TalvexKernelProgram* program, int programIndex)
    : ParameterMapper(name, screenName, true), mProgram(program), mProgramIndex(programIndex)
{
}

void ParameterMapperPanAmount::SetParameter(int, float value)
{
    constexpr int kMixerSlot = 9;
    const float level1 = value < 0.5f ? 1.0f : (1.0f - value) * 2.0f;
    const float level2 = value < 0.5f ? 2.0f * value : 1.0f;
    mProgram->setParameter(mProgramIndex, kMixerSlot, 7, FitWordValue(level1), -1, -1);
    mProgram->setParameter(mProgramIndex, kMixerSlot, 8, FitWordValue(level2), -1, -1);
}

float ParameterMapperPanAmount::GetParameter(int)
{
    const float a = mProgram->getFloatParameter(mProgramIndex, 9, 7);
    const float b = mProgram->getFloatParameter(mProgramIndex, 9, 8);
    return a == 1.0f ? b * 0.5f : (1.0f - a) * 0.5f + 0.5f;
}

// ---------------------------------------------------------------------------------------------

ParameterMapperIncrementFilterSlope::ParameterMapperIncrementFilterSlope(const juce::String& name,
                                                                         const juce::String& screenName,
                                                                         int filterSlot, int, int programIndex,
                                                                         ParameterMapping* table,
                                                                         talvexsynth::TalvexKernelProgram* program)
    : ParameterMapper(name, screenName, true),
      mFilterSlot(filterSlot),
      mProgramIndex(programIndex),
      mTable(table),
      mProgram(program)
{
}

void ParameterMapperIncrementFilterSlope::SetParameter(int, float value)
{
    const int step = ClampedStepOf(value, 2);
    mProgram->setParameter(mProgramIndex, mFilterSlot, kTypeWord, Row()[step], -1, -1);
    mTable->ResetParameter(92 * mProgramIndex - 79);
}

float ParameterMapperIncrementFilterSlope::GetParameter(int)
{
    return mProgram->getParameter(mProgramIndex, mFilterSlot, kTypeWord) == Row()[0] ? 0.0f : 1.0f;
}

juce::String ParameterMapperIncrementFilterSlope::GetValueText(int, float value)
{
    return RoundHalfAway(value) == 1 ? "24dB" : "12dB";
}

// ---------------------------------------------------------------------------------------------

LfoSyncMapper::LfoSyncMapper(const juce::String& name, const juce::String& screenName, ParameterMapping* table,
                             talvexsynth::TalvexKernelProgram* program, int programIndex, int slot, int parameter,
                             int steps)
    : ParameterMapperDiscrete(name, screenName, program, programIndex, slot, parameter, steps), mTable(table)
{
}

void LfoSyncMapper::SetParameter(int index, float value)
{
    ParameterMapperDiscrete::SetParameter(index, value);
    mTable->ResetParameter(92 * mProgramIndex - 92);
}

// ---------------------------------------------------------------------------------------------

ParameterMapperPortamentoAmount::ParameterMapperPortamentoAmount(const juce::String& name,
                                                                 const juce::String& screenName,
                                                                 talvexsynth::TalvexKernelProgram* program,
                                                                 ParameterMapping*)
    : ParameterMapper(name, screenName, true), mProgram(program)
{
}

void ParameterMapperPortamentoAmount::SetParameter(int index, float value)
{
    const float time = FitWordValue(value);
    if (mMode == 0 || mMode == 2)
        mProgram->setParameter(1, kKeyboardFollowSlot, kPortamentoWord, time, -1, index);
    if (mMode == 0)
        mProgram->setParameter(2, kKeyboardFollowSlot, kPortamentoWord, time, -1, index);
}

float ParameterMapperPortamentoAmount::GetParameter(int)
{
    return kNoLiveValue;
}

ParameterMapperPortamentoIncrement::ParameterMapperPortamentoIncrement(
    const juce::String& name, const juce::String& screenName, ParameterMapperPortamentoAmount* amountMapper,
    ParameterMapping* table, int amountIndex, talvexsynth::TalvexKernelProgram* program)
    : ParameterMapper(name, screenName, true),
      mAmountMapper(amountMapper),
      mTable(table),
      mAmountIndex(amountIndex),
      mProgram(program)
{
}

void ParameterMapperPortamentoIncrement::SetParameter(int, float value)
{
    const int mode = RoundHalfAway(2.0f * value);
    mAmountMapper->SetMode(mode);
    if (mode == 0)
    {
        const float time = FitWordValue(mTable->GetParameter(mAmountIndex));
        for (int p = 1; p <= kNumStorePrograms; ++p)
            mProgram->setParameter(p, kKeyboardFollowSlot, kPortamentoWord, time, -1, -1);
    }
    else if (mode == 1)
    {
        for (int p = 1; p <= kNumStorePrograms; ++p)
            mProgram->setParameter(p, kKeyboardFollowSlot, kPortamentoWord, 0, -1, -1);
    }
    else if (mode == 2)
    {
        const float time = FitWordValue(mTable->GetParameter(mAmountIndex));
        mProgram->setParameter(1, kKeyboardFollowSlot, kPortamentoWord, time, -1, -1);
        mProgram->setParameter(2, kKeyboardFollowSlot, kPortamentoWord, 0, -1, -1);
    }
}

float ParameterMapperPortamentoIncrement::GetParameter(int)
{
    return kNoLiveValue;
}

juce::String ParameterMapperPortamentoIncrement::GetValueText(int, float value)
{
    if (value < 0.25f)
        return "On";
    if (value < 0.75f)
        return "Off";
    return "Up";
}

// ---------------------------------------------------------------------------------------------

void TalvexVCFBendAmount::SetParameter(int index, float value)
{
    ParameterMapperDoubleConnectionAmount::SetParameter(index, Semitones(value));
}

juce::String TalvexVCFBendAmount::GetValueText(int, float value)
{
    return SemitoneText(value);
}

void TalvexVCOBendAmount::SetParameter(int index, float value)
{
    ParameterMapper2DoubleConnectionAmount::SetParameter(index, Semitones(value));
}

juce::String TalvexVCOBendAmount::GetValueText(int, float value)
{
    return SemitoneText(value);
}
} // namespace Brivant::Processor
