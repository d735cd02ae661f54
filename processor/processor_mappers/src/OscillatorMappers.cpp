/*
 * Translates the oscillator controls of one part into module words and connections of the synth
 * program. The wave and range mappers hand step tables to the discrete base class, while the
 * pulse-width mapper switches between a fixed width and an envelope or LFO connection. Oscillator
 * 1's wave and the pulse-width state depend on each other and meet in the parameter table:
 * choosing Rectangle or Square resends the cached mode and amount, and the pulse-width mapper
 * reads the wave back through that table. It therefore has to be registered under the same local
 * indices that the wave mapper resets.
 */
#include "OscillatorMappers.h"

#include "processor_mappers/ParameterMapping.h"

#include <engine/Software/SoftwareKernelProgram.h>

namespace Brivant::Processor
{
namespace
{
constexpr int kOscillator1Slot = 2;
constexpr int kOscillator2Slot = 3;
constexpr int kNoiseSlot = 26;
constexpr int kWaveWord = 12;
// Word 8 holds a fixed width, while input 2 is where an envelope or LFO connection arrives, so a
// mode change has to deal with both.
constexpr int kPulseWidthWord = 8;
constexpr int kPulseWidthInput = 2;
constexpr int kEnvelopeSlot = 7;
constexpr int kLfoFaderSlot = 29;
constexpr int kModeLocalIndex = 217;
constexpr int kAmountLocalIndex = 8;
constexpr int kRectangleStep = 2;
constexpr int kSquareStep = 3;
} // namespace

Vco1WaveMapper::Vco1WaveMapper(const juce::String& name, const juce::String& screenName, ParameterMapping* table,
                               talvexsynth::SoftwareKernelProgram* program, int programIndex)
    : ParameterMapperDiscrete(name, screenName, program, programIndex, kOscillator1Slot, kWaveWord, 4), mTable(table)
{
    // The repeated 1 makes the reverse lookup ambiguous: the inherited search would report
    // Rectangle for a stored Square, hence the GetParameter override.
    SetStepWords({3, 0, 1, 1});
}

void Vco1WaveMapper::SetParameter(int index, float value)
{
    ParameterMapperDiscrete::SetParameter(index, value);
    const int step = ClampedStepOf(value, mStepCount);
    if (step != kRectangleStep && step != kSquareStep)
        return;
    // ResetParameter leads to ParameterMapperPWMMod::Rectangle, which asks the table for the wave
    // while the table still caches the previous one. The flag makes GetParameter answer with the
    // new value; without it, a change from Saw to Rectangle would still read as Saw and oscillator
    // 1 would be cleared.
    mSetting = true;
    mValueBeingSet = value;
    // Mode goes before amount, because SetAmount picks its target from the mode.
    mTable->ResetParameter(PartHostIndex(kModeLocalIndex, mProgramIndex - 1));
    mTable->ResetParameter(PartHostIndex(kAmountLocalIndex, mProgramIndex - 1));
    mSetting = false;
}

float Vco1WaveMapper::GetParameter(int)
{
    if (mSetting)
        return mValueBeingSet;
    // Words 0 and 3 each belong to a single step: Saw is step 1 of 0 to 3, so 1/3, and Triangle is
    // 0. For word 1 the table falls back on its cached value, which still tells Rectangle (2/3)
    // from Square (1).
    switch (mProgram->getParameter(mProgramIndex, mSlot, mParameter))
    {
    case 0: return 1.0f / 3.0f;
    case 3: return 0.0f;
    default: return kNoLiveValue;
    }
}

juce::String Vco1WaveMapper::GetValueText(int, float value)
{
    static const char* const kTexts[4] = {"Triangle", "Saw", "Rectangle", "Square"};
    return StepText(value, kTexts, 4);
}

Vco1Range::Vco1Range(const juce::String& name, const juce::String& screenName,
                     talvexsynth::SoftwareKernelProgram* program, int programIndex)
    : ParameterMapperDiscrete(name, screenName, program, programIndex, kOscillator1Slot, 7, 4)
{
    SetStepWords({-1, 0, 1, 2});
}

juce::String Vco1Range::GetValueText(int, float value)
{
    static const char* const kTexts[4] = {"16'", "8'", "4'", "2'"};
    return StepText(value, kTexts, 4);
}

Vco2WaveMapper::Vco2WaveMapper(const juce::String& name, const juce::String& screenName,
                               talvexsynth::SoftwareKernelProgram* program, int programIndex)
    : ParameterMapperDiscrete(name, screenName, program, programIndex, kOscillator2Slot, kWaveWord, 4)
{
    SetStepWords({2, 0, 1, 5});
}

juce::String Vco2WaveMapper::GetValueText(int, float value)
{
    static const char* const kTexts[4] = {"Sine", "Saw", "Rectangle", "Noise"};
    return StepText(value, kTexts, 4);
}

// ---------------------------------------------------------------------------------------------

Vco2LowFreq::Vco2LowFreq(const juce::String& name, const juce::String& screenName,
                         talvexsynth::SoftwareKernelProgram* program, int programIndex)
    : ParameterMapper(name, screenName, true), mProgram(program), mProgramIndex(programIndex)
{
}

void Vco2LowFreq::SetParameter(int index, float value)
{
    const int on = RoundToWordRange(value);
    mProgram->setParameter(mProgramIndex, kOscillator2Slot, 17, on, -1, index);
    // The noise word is reduced to 0 or 1, and this dependent write passes -1 where the oscillator
    // write passes the host index.
    mProgram->setParameter(mProgramIndex, kNoiseSlot, 13, on != 0 ? 1 : 0, -1, -1);
}

float Vco2LowFreq::GetParameter(int)
{
    return float(mProgram->getParameter(mProgramIndex, kOscillator2Slot, 17));
}

juce::String Vco2LowFreq::GetValueText(int, float value)
{
    return RoundHalfAway(value) == 1 ? "On" : "Off";
}

// ---------------------------------------------------------------------------------------------

ParameterMapperPWMMod::ParameterMapperPWMMod(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program,
                                             int programIndex)
    : ParameterMapper({}, {}, true), mTable(table), mProgram(program), mProgramIndex(programIndex)
{
}

MapperConnection ParameterMapperPWMMod::EnvelopeInto(int destinationSlot) const
{
    return {kEnvelopeSlot, 0, 0, destinationSlot, kPulseWidthInput};
}

MapperConnection ParameterMapperPWMMod::LfoInto(int destinationSlot) const
{
    return {kLfoFaderSlot, 0, 0, destinationSlot, kPulseWidthInput};
}

bool ParameterMapperPWMMod::Rectangle() const
{
    // The wave is read through the table because the stored word cannot tell Rectangle from
    // Square. A wave of 2/3 gives 3 x 2/3 = 2 and matches; Square at 1 gives 3 and does not.
    const float wave = mTable->GetParameter(PartHostIndex(213, mProgramIndex - 1));
    return RoundHalfAway(3.0f * wave) == kRectangleStep;
}

// Works from mAmount, so a mode change carries the last amount over to its new place, be it a
// connection or the width word.
void ParameterMapperPWMMod::ApplyMode(int mode, int destinationSlot)
{
    const MapperConnection envelope = EnvelopeInto(destinationSlot);
    const MapperConnection lfo = LfoInto(destinationSlot);
    const int word = AmountWord(mAmount);
    switch (mode)
    {
    case 2:
        // The fixed width goes to 0 when a modulator takes over. The envelope connection is then
        // exchanged for the LFO one, which is added separately if ReplaceBy returns false.
        mProgram->setParameter(mProgramIndex, destinationSlot, kPulseWidthWord, 0.0f, -1, -1);
        if (!envelope.ReplaceBy(*mProgram, mProgramIndex, lfo, word, 1))
            lfo.Add(*mProgram, mProgramIndex, word, 1);
        break;
    case 1:
        // One removal is made: the envelope if it is connected, otherwise the LFO. The amount then
        // becomes the width itself.
        if (envelope.ExistsIn(*mProgram, mProgramIndex))
            envelope.Remove(*mProgram, mProgramIndex);
        else
            lfo.Remove(*mProgram, mProgramIndex);
        mProgram->setParameter(mProgramIndex, destinationSlot, kPulseWidthWord, FitWordValue(mAmount), -1, -1);
        break;
    case 0:
        mProgram->setParameter(mProgramIndex, destinationSlot, kPulseWidthWord, 0.0f, -1, -1);
        if (!lfo.ReplaceBy(*mProgram, mProgramIndex, envelope, word, 0))
            envelope.Add(*mProgram, mProgramIndex, word, 0);
        break;
    default: break;
    }
}

void ParameterMapperPWMMod::ClearOscillator1()
{
    // The current mode is not consulted: both possible connections and the fixed width are reset,
    // whichever mode was applied before.
    EnvelopeInto(kOscillator1Slot).Remove(*mProgram, mProgramIndex);
    LfoInto(kOscillator1Slot).Remove(*mProgram, mProgramIndex);
    mProgram->setParameter(mProgramIndex, kOscillator1Slot, kPulseWidthWord, 0.0f, -1, -1);
}

void ParameterMapperPWMMod::SetMode(int mode)
{
    // Stored before the range check, so a mode outside 0 to 2 changes no connection but still
    // replaces the previous mode.
    mMode = mode;
    if (mode < 0 || mode > 2)
        return;
    const bool rectangle = Rectangle();
    ApplyMode(mode, kOscillator2Slot);
    if (rectangle)
        ApplyMode(mode, kOscillator1Slot);
    else
        ClearOscillator1();
}

void ParameterMapperPWMMod::SetAmount(float value, int index)
{
    const bool rectangle = Rectangle();
    const int word = AmountWord(value);
    // With a mode outside 0 to 2, oscillator 2 is not written; the value is just kept in mAmount
    // for the next valid SetMode to apply.
    switch (mMode)
    {
    case 2:
    case 0:
    {
        auto into = [this](int slot) { return mMode == 2 ? LfoInto(slot) : EnvelopeInto(slot); };
        into(kOscillator2Slot).SetAmount(*mProgram, mProgramIndex, word);
        if (rectangle)
            into(kOscillator1Slot).SetAmount(*mProgram, mProgramIndex, word);
        break;
    }
    case 1:
        mProgram->setParameter(mProgramIndex, kOscillator2Slot, kPulseWidthWord, FitWordValue(value), -1, index);
        if (rectangle)
            mProgram->setParameter(mProgramIndex, kOscillator1Slot, kPulseWidthWord, FitWordValue(value), -1, index);
        break;
    default: break;
    }
    mAmount = value;
    if (!rectangle)
        ClearOscillator1();
}

void ParameterMapperPWMMod::SetParameter(int index, float value)
{
    const int local = LocalIndex(index);
    // Host values 0, 0.5 and 1 become modes 0, 1 and 2.
    if (local == kModeLocalIndex)
        SetMode(RoundHalfAway(2.0f * value));
    else if (local == kAmountLocalIndex)
        SetAmount(value, index);
}

float ParameterMapperPWMMod::ReadAmount()
{
    // Oscillator 2 is the one to read, since oscillator 1 is cleared while its wave is not
    // Rectangle.
    const MapperConnection envelope = EnvelopeInto(kOscillator2Slot);
    const MapperConnection lfo = LfoInto(kOscillator2Slot);
    const int pulseWidth = mProgram->getParameter(mProgramIndex, kOscillator2Slot, kPulseWidthWord);
    switch (mMode)
    {
    case 0: return WordValue(envelope.AmountIn(*mProgram, mProgramIndex));
    case 1: return WordValue(pulseWidth);
    case 2: return WordValue(lfo.AmountIn(*mProgram, mProgramIndex));
    default: break;
    }
    if (envelope.ExistsIn(*mProgram, mProgramIndex))
        return WordValue(envelope.AmountIn(*mProgram, mProgramIndex));
    if (lfo.ExistsIn(*mProgram, mProgramIndex))
        return WordValue(lfo.AmountIn(*mProgram, mProgramIndex));
    return WordValue(pulseWidth);
}

float ParameterMapperPWMMod::GetParameter(int index)
{
    const int local = LocalIndex(index);
    if (local == kModeLocalIndex)
    {
        // Reading the mode also rewrites mMode from the connections in the program, with the
        // envelope winning if both exist. ReadAmount, SetAmount and GetScreenName rely on that
        // field, so when connections have changed by another route, read the mode before the
        // amount.
        if (EnvelopeInto(kOscillator2Slot).ExistsIn(*mProgram, mProgramIndex))
            mMode = 0;
        else if (LfoInto(kOscillator2Slot).ExistsIn(*mProgram, mProgramIndex))
            mMode = 2;
        else
            mMode = 1;
        return StepValue(mMode, 3);
    }
    if (local == kAmountLocalIndex)
    {
        mAmount = ReadAmount();
        return mAmount;
    }
    return kNoLiveValue;
}

juce::String ParameterMapperPWMMod::GetName(int index)
{
    const int local = LocalIndex(index);
    if (local == kModeLocalIndex)
        return PartPrefix(mProgramIndex) + "OscPwmS";
    if (local == kAmountLocalIndex)
        return PartPrefix(mProgramIndex) + "OscPwmM";
    return {};
}

juce::String ParameterMapperPWMMod::GetScreenName(int index)
{
    const int local = LocalIndex(index);
    if (local == kModeLocalIndex)
        return "VCO PW Mode";
    if (local != kAmountLocalIndex)
        return {};
    switch (mMode)
    {
    case 0: return "Env1 PW Mod Amount";
    case 1: return "PW";
    case 2: return "LFO PW Mod Amount";
    default: return {};
    }
}

juce::String ParameterMapperPWMMod::GetValueText(int index, float value)
{
    if (LocalIndex(index) == kModeLocalIndex)
    {
        static const char* const kTexts[3] = {"Env 1 Mod", "Manual", "LFO Mod"};
        const juce::String text = StepText(value, kTexts, 3);
        if (text.isNotEmpty())
            return text;
    }
    return FormatValue(value);
}
} // namespace Brivant::Processor
