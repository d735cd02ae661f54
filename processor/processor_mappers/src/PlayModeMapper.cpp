/*
 * Connects four host parameters to the play settings of the kernel program, scaling 0 to 1 values
 * to mode numbers and passing the split key as a plain number. Changing one mode can affect how
 * others read, so the mapper announces those through the table without setting them.
 */
#include "PlayModeMapper.h"

#include "processor_mappers/ParameterMapping.h"

#include <engine/Software/TalvexKernelProgram.h>

namespace Brivant::Processor
{
// The extern declaration in the header gives this const array external linkage; without it the
// name would be local to this source.
const char* const note_string[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

namespace
{
constexpr int kMultiMode = 971;
constexpr int kSplitKey = 972;
constexpr int kPolyMode = 973;
constexpr int kArpeggioMode = 974;
} // namespace

PlayModeMapper::PlayModeMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program)
    : ParameterMapper({}, {}, true), mTable(table), mProgram(program)
{
}

void PlayModeMapper::SetParameter(int index, float value)
{
    switch (index)
    {
    case kSplitKey: mProgram->SetSplitKey(TruncToWordRange(value)); break;
    case kMultiMode:
        mProgram->SetMultiMode(RoundToWordRange(2.0f * value));
        // Sends the marker rather than a number, which asks for no particular value.
        mTable->ParameterHasChanged(kPolyMode, kNoLiveValue);
        mTable->ParameterHasChanged(kArpeggioMode, kNoLiveValue);
        break;
    case kArpeggioMode:
        mProgram->SetArpegioMode(RoundToWordRange(4.0f * value));
        mTable->ParameterHasChanged(kPolyMode, kNoLiveValue);
        break;
    default:
        // Reached for any index not listed above, so register this mapper for its own four only. A
        // value of 0.5 gives mode 2.
        mProgram->SetPolyMode(RoundToWordRange(4.0f * value));
        mTable->ParameterHasChanged(kArpeggioMode, kNoLiveValue);
        break;
    }
}

float PlayModeMapper::GetParameter(int index)
{
    switch (index)
    {
    case kMultiMode: return float(mProgram->GetMultiMode()) * 0.5f;
    case kSplitKey: return float(mProgram->GetSplitKey());
    case kPolyMode: return float(mProgram->GetPolyMode()) * 0.25f;
    case kArpeggioMode: return float(mProgram->GetArpegioMode()) * 0.25f;
    default: return kNoLiveValue;
    }
}

juce::String PlayModeMapper::GetName(int index)
{
    switch (index)
    {
    case kMultiMode: return "MultiMod";
    case kSplitKey: return "SplitKey";
    case kPolyMode: return "PolyMod";
    case kArpeggioMode: return "ArpegMod";
    default: return mName;
    }
}

juce::String PlayModeMapper::GetValueText(int index, float value)
{
    if (index != kSplitKey)
        return FormatValue(value);
    const int key = TruncToInt(value);
    // A negative remainder would index before the table. Key 70 gives 70 % 12 = 10 and 70 / 12 - 1
    // = 4, so A#4.
    if (key < 0)
        return {};
    return juce::String(note_string[key % 12]) + juce::String(key / 12 - 1);
}
} // namespace Brivant::Processor
