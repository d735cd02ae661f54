/*
 * Serves the host parameters that belong to both parts or to the kernel as a whole. One mapper
 * dispatches on the host index to kernel calls for gain, tuning, hold and play settings; the
 * others keep modulation connections of the two parts in step. Switches add or remove connections
 * and depth mappers set their amounts, so a switch that turns on has the table send the depth
 * again. Connections are read from part 1 alone, while writes to them reach part 2 as well unless
 * the multi mode is 0.
 */
#include "TalvexMultiParameters.h"

#include "processor_mappers/ParameterMapping.h"

#include <engine/Software/SoftwareKernel.h>
#include <engine/Software/TalvexKernelProgram.h>

#include <cmath>

namespace Brivant::Processor
{
namespace
{
struct MultiName
{
    int index;
    const char* name;
    const char* screenName;
};

// GetName hands these strings out unchanged. LoadMultiCache matches stored records by exact name,
// so changing a spelling would keep existing records from being found.
constexpr MultiName kMultiNames[] = {
    {184, "Volume", "Volume"},
    {185, "Balance", "Balance"},
    {187, "MasTune", "Master Tune"},
    {188, "MasDTune", "Detune"},
    {234, "PROG1_Hhold", "Hold"},
    {235, "PROG2_Hold", "Hold"},
    {976, "PlPrio", "PlPrio"},
    {977, "UniVPN", "UniVPN"},
    {978, "PWheel", "Pitch Wheel"},
    {979, "HoldPedal", "Hold Pedal"},
    {1010, "Polyphon", "Polyphon"},
    {1012, "A440on", "A440on"},
    {1025, "TOOLTIP_TEXT", "TOOLTIP_TEXT"},
    {1026, "TOOLTIP_UPDATE", "TOOLTIP_UPDATE"},
    {1027, "AFTERTOUCH", "AFTERTOUCH"},
    {1028, "PANIC", "PANIC"},
    {1029, "PresetLoading", "PresetLoading"},
};

const MultiName* FindMultiName(int index)
{
    for (const MultiName& entry : kMultiNames)
        if (entry.index == index)
            return &entry;
    return nullptr;
}

constexpr int kMultiModeIndex = 971;
constexpr int kLayerMode = 1;

/** A balance whose two part gains fit in 16-bit words (-1 ... 2); NaN gives 0. */
float FitBalance(float value)
{
    // Both comparisons below are false for NaN, so without this test it would pass through
    // unclamped.
    if (std::isnan(value))
        return 0.0f;
    return value < -1.0f ? -1.0f : (value > 2.0f ? 2.0f : value);
}

/** Whether an edit of part 1 is made in part 2 too. */
bool BothParts(const talvexsynth::TalvexKernelProgram& program)
{
    return program.GetMultiMode() != 0;
}

/** The amount word of the connections in part 1 and, outside single mode, in part 2. */
void SetAmounts(talvexsynth::TalvexKernelProgram& program, const MapperConnection* connections, int count, int word)
{
    // With a multi mode of 0, part 2 keeps the amounts it has; they change at the next write made
    // in another mode.
    const int last = BothParts(program) ? 2 : 1;
    for (int p = 1; p <= last; ++p)
        for (int i = 0; i < count; ++i)
            connections[i].SetAmount(program, p, word);
}

/** Adds (amount 0) or removes the connections in part 1 and, outside single mode, in part 2. */
void Switch(talvexsynth::TalvexKernelProgram& program, const MapperConnection* connections, int count, bool on,
            int offset)
{
    const int last = BothParts(program) ? 2 : 1;
    for (int p = 1; p <= last; ++p)
        for (int i = 0; i < count; ++i)
        {
            if (on)
                connections[i].Add(program, p, 0, offset);
            else
                connections[i].Remove(program, p);
        }
}
} // namespace

TalvexMultiParamsMapper::TalvexMultiParamsMapper(talvexsynth::TalvexKernelProgram* program, ParameterMapping* table)
    : ParameterMapper({}, {}, true), mProgram(program), mTable(table)
{
}

float TalvexMultiParamsMapper::float2tune(float x)
{
    // Maps 0, 0.5 and 1 to 427, 440 and 453 Hz; 0.75 gives 0.25 * 26 + 440 = 446.5 Hz.
    return (x - 0.5f) * 26.0f + 440.0f;
}

float TalvexMultiParamsMapper::tune2float(float hz)
{
    // Inverse of float2tune: 446.5 Hz gives 6.5 / 26 + 0.5 = 0.75.
    return (hz - 440.0f) / 26.0f + 0.5f;
}

void TalvexMultiParamsMapper::SetHold(int index, float value)
{
    const bool on = value > 0.5f;
    if (index == 979)
    {
        // The pedal drives both parts, then reports its value for both hold switches so that the
        // table knows they moved with it.
        mProgram->SetHoldProg(0, on);
        mProgram->SetHoldProg(1, on);
        mTable->ParameterHasChanged(235, value);
        mTable->ParameterHasChanged(234, value);
        return;
    }
    const int part = index == 234 ? 0 : 1;
    mProgram->SetHoldProg(part, on);
    // The cached mode is doubled and rounded, so 0.5 gives 1, the layer mode. There a hold is
    // copied to the other part: writing 234 also holds the second part and reports 235.
    if (RoundHalfAway(2.0f * mTable->GetCacheValue(kMultiModeIndex)) == kLayerMode)
    {
        mProgram->SetHoldProg(1 - part, on);
        mTable->ParameterHasChanged(part == 0 ? 235 : 234, value);
    }
}

void TalvexMultiParamsMapper::SetParameter(int index, float value)
{
    talvexsynth::SoftwareKernel& kernel = mProgram->Kernel();
    switch (index)
    {
    case 184: mProgram->SetMasterGain(FitWordValue(value)); break;
    case 185: mProgram->SetBalance(FitBalance(value)); break;
    case 187: kernel.SetGlobalTune(float2tune(value)); break;
    case 188: kernel.SetGlobalDetuneAmount(value); break;
    case 234:
    case 235:
    case 979: SetHold(index, value); break;
    // Priority, unison and polyphony spread the host range over whole numbers. A value of 0.5
    // gives priority 1, unison 1 + 2 = 3 and polyphony 15 + 2 = 17; GetParameter reverses the same
    // arithmetic.
    case 976: mProgram->SetPriority(RoundToWordRange(2.0f * value)); break;
    case 977: mProgram->SetUnison(RoundToWordRange(2.0f * value) + 2); break;
    case 978: mProgram->SetPitchWheel(value); break;
    case 1010: mProgram->SetMaxPoly(RoundToWordRange(30.0f * value) + 2); break;
    case 1012:
        mTestTone = value > 0.5f;
        kernel.SetTestTone(mTestTone);
        break;
    // Indices 1025-1029 have names but end up here, so writing them changes nothing.
    default: break;
    }
}

float TalvexMultiParamsMapper::GetParameter(int index)
{
    const talvexsynth::SoftwareKernel& kernel = mProgram->Kernel();
    switch (index)
    {
    case 184: return mProgram->GetMasterGain();
    case 185: return mProgram->GetBalance();
    case 187: return tune2float(kernel.GetGlobalTune());
    case 188: return kernel.GetGlobalDetuneAmount();
    // 0.75 and 0.25 lie on either side of the 0.5 threshold in SetHold, so writing back a value
    // read here keeps the state.
    case 234: return mProgram->GetHoldProg(0) ? 0.75f : 0.25f;
    case 235: return mProgram->GetHoldProg(1) ? 0.75f : 0.25f;
    case 976: return float(mProgram->GetPriotiry()) * 0.5f;
    case 977: return float(mProgram->GetUnison() - 2) * 0.5f;
    case 978: return mProgram->GetPitchWheel();
    // Reads as held only while both parts are, so releasing one part's hold also releases the
    // pedal reading.
    case 979: return mProgram->GetHoldProg(0) && mProgram->GetHoldProg(1) ? 1.0f : 0.0f;
    case 1010: return float(mProgram->GetMaxPoly() - 2) / 30.0f;
    case 1012: return mTestTone ? 0.75f : 0.25f;
    default: return kNoLiveValue;
    }
}

juce::String TalvexMultiParamsMapper::GetName(int index)
{
    const MultiName* entry = FindMultiName(index);
    return entry != nullptr ? juce::String(entry->name) : juce::String();
}

juce::String TalvexMultiParamsMapper::GetScreenName(int index)
{
    const MultiName* entry = FindMultiName(index);
    return entry != nullptr ? juce::String(entry->screenName) : juce::String();
}

juce::String TalvexMultiParamsMapper::GetValueText(int index, float value)
{
    if (index == 187)
        return juce::String::formatted("%.2f Hz", double(float2tune(value)));
    // The centre 0.5 shows "+0%", 0.75 shows "+50%" and 0 shows "-100%". Fractions are cut towards
    // zero, so 0.498 still shows "+0%".
    if (index == 978)
        return juce::String::formatted("%+d%%", TruncToInt((value - 0.5f) * 200.0f));
    return FormatValue(value);
}

// ---------------------------------------------------------------------------------------------

ParameterMapperDoubleConnectionAmount::ParameterMapperDoubleConnectionAmount(const juce::String& name,
                                                                             const juce::String& screenName,
                                                                             talvexsynth::TalvexKernelProgram* program,
                                                                             MapperConnection connection)
    : ParameterMapper(name, screenName, true), mConnection(connection), mProgram(program)
{
}

void ParameterMapperDoubleConnectionAmount::SetParameter(int, float value)
{
    // Remembered first, because GetParameter falls back on it while part 1 lacks the connection.
    mLastValue = value;
    SetAmounts(*mProgram, &mConnection, 1, AmountWord(value));
}

float ParameterMapperDoubleConnectionAmount::GetParameter(int)
{
    // Reading the live amount also refreshes the fallback, so the last depth seen is still
    // answered after the connection is removed.
    if (mConnection.ExistsIn(*mProgram, 1))
        mLastValue = WordValue(mConnection.AmountIn(*mProgram, 1));
    return mLastValue;
}

// ---------------------------------------------------------------------------------------------

ParameterMapper2DoubleConnectionAmount::ParameterMapper2DoubleConnectionAmount(
    const juce::String& name, const juce::String& screenName, talvexsynth::TalvexKernelProgram* program,
    MapperConnection a, MapperConnection b)
    : ParameterMapper(name, screenName, true), mConnectionA(a), mConnectionB(b), mProgram(program)
{
}

void ParameterMapper2DoubleConnectionAmount::SetParameter(int, float value)
{
    mLastValue = value;
    // SetAmounts walks a contiguous array, so the two members are gathered into one.
    const MapperConnection connections[2] = {mConnectionA, mConnectionB};
    SetAmounts(*mProgram, connections, 2, AmountWord(value));
}

float ParameterMapper2DoubleConnectionAmount::GetParameter(int)
{
    // Connection A stands for both, as SetParameter gives them the same word.
    if (mConnectionA.ExistsIn(*mProgram, 1))
        mLastValue = WordValue(mConnectionA.AmountIn(*mProgram, 1));
    return mLastValue;
}

// ---------------------------------------------------------------------------------------------


DoubleConnectionSwitch::DoubleConnectionSwitch(const juce::String& name, const juce::String& screenName,
                                               ParameterMapping* table, talvexsynth::TalvexKernelProgram* program,
                                               MapperConnection first, const MapperConnection* second, int offset,
                                               int resetIndex)
    : ParameterMapper(name, screenName, true),
      mConnections{first, second != nullptr ? *second : MapperConnection()},
      mCount(second != nullptr ? 2 : 1),
      mOffset(offset),
      mResetIndex(resetIndex),
      mTable(table),
      mProgram(program)
{
}

void DoubleConnectionSwitch::CreateConnection()
{
    // The order matters: the connections start at amount 0 and the reset then brings the depth
    // back. The other way round, the zero would overwrite the depth and the switch would turn on
    // without modulation.
    Switch(*mProgram, mConnections, mCount, true, mOffset);
    mTable->ResetParameter(mResetIndex);
}

void DoubleConnectionSwitch::RemoveConnection()
{
    Switch(*mProgram, mConnections, mCount, false, mOffset);
}

void DoubleConnectionSwitch::SetParameter(int, float value)
{
    if (RoundHalfAway(value) != 0)
        CreateConnection();
    else
        RemoveConnection();
}

float DoubleConnectionSwitch::GetParameter(int)
{
    // Part 1 is switched in every multi mode, so it is the one to ask; part 2 may lag behind after
    // a change made in mode 0.
    return mConnections[0].ExistsIn(*mProgram, 1) ? 1.0f : 0.0f;
}

juce::String DoubleConnectionSwitch::GetValueText(int, float value)
{
    return value > 0.5f ? "On" : "Off";
}

ParameterMapperDoubleConnectionSwitchVCF::ParameterMapperDoubleConnectionSwitchVCF(
    const juce::String& name, const juce::String& screenName, ParameterMapping* table,
    talvexsynth::TalvexKernelProgram* program, MapperConnection connection, int offset, int resetIndex)
    : DoubleConnectionSwitch(name, screenName, table, program, connection, nullptr, offset, resetIndex)
{
}

// The last two integers come in the opposite order from the VCF switch: reset index first, then
// offset. Both are plain ints, so swapped arguments compile without complaint. The base class
// copies the second connection, so the address of b need not outlast the call.
ParameterMapper2DoubleConnectionSwitch::ParameterMapper2DoubleConnectionSwitch(
    const juce::String& name, const juce::String& screenName, ParameterMapping* table,
    talvexsynth::TalvexKernelProgram* program, MapperConnection a, MapperConnection b, int resetIndex, int offset)
    : DoubleConnectionSwitch(name, screenName, table, program, a, &b, offset, resetIndex)
{
}

// ---------------------------------------------------------------------------------------------

ParameterMapperLFOButton::ParameterMapperLFOButton(const juce::String& name, const juce::String& screenName,
                                                   talvexsynth::TalvexKernelProgram* program)
    : ParameterMapper(name, screenName, true), mProgram(program)
{
}

void ParameterMapperLFOButton::SetParameter(int, float value)
{
    // Both parts are written in every multi mode, unlike the connection helpers above.
    mProgram->setParameter(1, 21, 5, FitWordValue(value), -1, -1);
    mProgram->setParameter(2, 21, 5, FitWordValue(value), -1, -1);
}

float ParameterMapperLFOButton::GetParameter(int)
{
    return kNoLiveValue;
}
} // namespace Brivant::Processor
