/*
 * Converts host values to effect parameter words of a kernel program and back. Static tables for
 * chorus, delay, reverb and phaser say which word a host index drives and how its value and text
 * are formed; FxMapper looks up the row and acts on its kind. FxSelectorMapper owns one such
 * mapper per effect kind, handles the kind index itself and passes value and text calls on to the
 * current mapper. Indices of the second effect are folded onto those of the first, so both use the
 * same tables. The values live in the program, while the selector remembers only the current kind.
 */
#include "processor_mappers/FxMappers.h"

#include "processor_mappers/MapperValues.h"
#include "processor_mappers/ParameterMapping.h"
#include "ParameterRows.h"

#include <engine/Common/Parameters/ModulesConf.h>
#include <engine/Software/TalvexKernelProgram.h>

namespace Brivant::Processor
{
// Same order as the mappers in mKinds: none, chorus, delay, reverb, phaser. Reordering one means
// reordering the other.
const char* const sMultiEffectTypeNames[5] = {"No Effect", "Stereo Chorus", "Stereo Delay", "Stereo Reverb",
                                              "Stereo Phaser"};
// Translates a list position to the program's effect kind; the array below goes the other way. The
// two must stay inverses, or a kind that was just written would read back as a different list
// position.
const int FxSelectorMapper::sIndex2EffectKind[kNumKinds] = {0, 1, 2, 3, 4};
const int FxSelectorMapper::sEffectKind2Index[kNumKinds] = {0, 1, 2, 3, 4};

namespace
{
constexpr int kMultiProgram = 0;
constexpr int kGenericFirst = 189;
constexpr int kGenericLast = 199;
constexpr int kSwitchFirst = 981;
constexpr int kSwitchLast = 994;

using F = FxParameter;

// A row holds the local index, screen name, conversion kind, parameter number, text format, the
// answer for CanGiveValueText and, for kLevelTwice, a second parameter number. Rows use the first
// effect's indices. The same index may drive another word in another table: 190 is parameter 10
// here but 7 in the delay.
const FxParameter kChorus[] = {
    {189, "Chorus Dry/Wet", F::kLevel, 17, F::kPercent, true},
    {190, "Chorus Depth", F::kLevel, 10, F::kPlain, true},
    {191, "Chorus Rate", F::kLevel, 9, F::kPlain, false},
    {192, "Chorus Delay Time", F::kLevel, 8, F::kPlain, false},
    {193, "Chorus Feedback", F::kLevel, 12, F::kPlain, true},
    {194, "Chorus Spread", F::kLevel, 13, F::kPlain, true},
    {199, "Chorus Output", F::kLevel, 18, F::kPlain, false},
    {987, "Chorus Bypass", F::kSwitch, 19, F::kPlain, false},
    {988, "Chorus Midi Sync", F::kSwitch, 16, F::kPlain, false},
};

// Two rows behave specially: 197 is kNone, so it has a name but writes and reads nothing, and 985
// is kSwitchBlind, so it is written but reports kNoLiveValue when read.
const FxParameter kDelay[] = {
    {189, "Delay Dry/Wet", F::kLevel, 17, F::kPercent, true},
    {190, "Delay Time 1", F::kLevel, 7, F::kTimeMs, true},
    {191, "Delay Feedback 1", F::kLevel, 9, F::kPlain, true},
    {192, "Delay Cross Feedback 1", F::kLevel, 11, F::kPlain, true},
    {193, "Delay Time 2", F::kLevel, 8, F::kTimeMs, true},
    {194, "Delay Feedback 2", F::kLevel, 10, F::kPlain, true},
    {195, "Delay Cross Feedback 2", F::kLevel, 12, F::kPlain, true},
    {196, "Delay Damping", F::kLevel, 14, F::kPlain, false},
    {197, "Delay ?? ", F::kNone, 0, F::kPlain, true},
    {199, "Delay Output", F::kLevel, 19, F::kPlain, false},
    {981, "Delay Bypass", F::kSwitch, 20, F::kPlain, false},
    {984, "Delay Sync", F::kSwitch, 18, F::kPlain, false},
    {985, "", F::kSwitchBlind, 16, F::kPlain, true},
};

// The kLevelTwice rows send one host value to two parameters, 7 and 8 for the size, 9 and 10 for
// the damping. Reading uses the first of the pair only.
const FxParameter kReverb[] = {
    {189, "Reverb Dry/Wet", F::kLevel, 13, F::kPercent, true},
    {190, "Reverb Size", F::kLevelTwice, 7, F::kPlain, true, 8},
    {191, "Reverb High Damping", F::kLevelTwice, 9, F::kPlain, false, 10},
    {192, "Reverb Pre-Delay", F::kLevel, 12, F::kPlain, false},
    {193, "Reverb Low Damping", F::kLevel, 11, F::kPlain, false},
    {199, "Reverb Output", F::kLevel, 15, F::kPlain, false},
    {994, "Reverb Bypass", F::kSwitch, 16, F::kPlain, false},
};

const FxParameter kPhaser[] = {
    {189, "Phaser Dry/Wet", F::kLevel, 25, F::kPercent, true},
    {190, "Phaser Rate 1", F::kLevel, 12, F::kPlain, false},
    {191, "Phaser Depth 1", F::kLevel, 10, F::kPlain, true},
    {192, "Phaser Feedback 1", F::kLevel, 8, F::kPlain, true},
    {193, "Phaser Rate 2", F::kLevel, 17, F::kPlain, false},
    {194, "Phaser Depth 2", F::kLevel, 15, F::kPlain, true},
    {195, "Phaser Feedback 2", F::kLevel, 13, F::kPlain, true},
    {199, "Phaser Output", F::kLevel, 28, F::kPlain, false},
    {989, "Phaser ", F::kSwitch, 29, F::kPlain, false},
    {990, "Phaser ", F::kStep4, 11, F::kPlain, false},
    {991, "Phaser ", F::kStep4, 16, F::kPlain, false},
    {992, "Phaser Link", F::kSwitch, 22, F::kPlain, false},
    {993, "Phaser Midi Sync", F::kSwitch, 20, F::kPlain, false},
};

template <std::size_t N>
constexpr int CountOf(const FxParameter (&)[N])
{
    return int(N);
}

// Builds the kind-independent end of a parameter name from the local index: 189 gives "DW", 190
// gives "P1", 198 gives "P9" and 199 gives "Out". An index outside the known ranges gives an empty
// string.
juce::String FxSuffix(int local)
{
    if (local == kGenericFirst)
        return "DW";
    if (local == kGenericLast)
        return "Out";
    if (local > kGenericFirst && local < kGenericLast)
        return "P" + juce::String(local - kGenericFirst);
    if (local == FxSelectorMapper::kKindLocal)
        return "Typ";
    // Indexed by local - 981, so it needs exactly one entry for each index from 981 to 994; 994
    // picks entry 13, "Rbp".
    static constexpr const char* kSwitches[] = {"Dbp", "Don1", "Don2", "Dsync", "Dlink", "Ddisp", "Fbp",
                                                "Fsync", "Pbp", "Pshp1", "Pshp2", "Plink", "Psync", "Rbp"};
    if (local >= kSwitchFirst && local <= kSwitchLast)
        return kSwitches[local - kSwitchFirst];
    return {};
}
} // namespace

// Gives the inclusive word limits for a row's kind. For kNone it returns false and leaves low and
// high untouched, so callers must check the result before using them.
bool FxParameter::WordRange(int& low, int& high) const
{
    switch (kind)
    {
        case kLevel:
        case kLevelTwice: low = 0, high = kFullLevelWord; return true;
        case kSwitch:
        case kSwitchBlind: low = 0, high = 1; return true;
        case kStep4: low = 0, high = 3; return true;
        case kNone: break;
    }
    return false;
}

// The returned table has static storage and is not to be freed. An unlisted kind gives nullptr
// with count 0, so a loop over count stays valid.
const FxParameter* FxBodyParameters(int bodyKind, int& count)
{
    switch (bodyKind)
    {
        case talvexsynth::kKindChorus: count = CountOf(kChorus); return kChorus;
        case talvexsynth::kKindDelay: count = CountOf(kDelay); return kDelay;
        case talvexsynth::kKindReverb: count = CountOf(kReverb); return kReverb;
        case talvexsynth::kKindAnalogDualPhaser: count = CountOf(kPhaser); return kPhaser;
        default: count = 0; return nullptr;
    }
}

// Folds the second effect's host indices onto the first's: 200 to 210 become 189 to 199, and 995
// to 1009 become 980 to 994. Host 201 thus finds the row for 190. Other indices pass unchanged.
int FxLocalIndex(int hostIndex)
{
    if (hostIndex >= 200 && hostIndex <= 210)
        return hostIndex - 11;
    if (hostIndex >= 995 && hostIndex <= 1009)
        return hostIndex - 15;
    return hostIndex;
}

// ---------------------------------------------------------------------------------------------

FxMapper::FxMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect,
                   const FxParameter* parameters, int count)
    : ParameterMapper({}, {}, true),
      mTable(table),
      mProgram(program),
      mEffect(effect),
      mParameters(parameters),
      mParameterCount(count)
{
}

const FxParameter* FxMapper::Find(int hostIndex) const
{
    return FindRow(mParameters, mParameterCount, FxLocalIndex(hostIndex));
}

// All effect writes go through here. The parameter number and its chunk word are both passed; the
// getters read that same chunk word, so a written value is found again.
void FxMapper::Write(int p, int word)
{
    mProgram->setParameter(kMultiProgram, Slot(), p, word, FxChunkWord(p), -1);
}

void FxMapper::setFxValue(int p, float value)
{
    Write(p, LevelWord(value));
}

float FxMapper::getFxValue(int p) const
{
    return WordValue(mProgram->getParameter(kMultiProgram, Slot(), FxChunkWord(p)));
}

// Truncates instead of rounding: 0.99 still writes 0, and 1.0 writes 1.
void FxMapper::setFxOnOff(int p, float value)
{
    Write(p, TruncToWordRange(value));
}

float FxMapper::getFxOnOff(int p) const
{
    return float(mProgram->getParameter(kMultiProgram, Slot(), FxChunkWord(p)));
}

// Spreads n steps evenly over 0 to 1 and clamps the result. With n = 4, 0.5 gives 1.5, which
// rounds to word 2 and reads back as about 0.667.
void FxMapper::setFxEnum(int n, int p, float value)
{
    Write(p, ClampedStepOf(value, n));
}

float FxMapper::getFxEnum(int n, int p) const
{
    return StepValue(mProgram->getParameter(kMultiProgram, Slot(), FxChunkWord(p)), n);
}

// An index without a row in this effect's table is ignored, because the host can address
// parameters that the current effect kind does not have.
void FxMapper::SetParameter(int index, float value)
{
    const FxParameter* p = Find(index);
    if (p == nullptr)
        return;
    switch (p->kind)
    {
        case FxParameter::kLevel: setFxValue(p->parameter, value); break;
        case FxParameter::kLevelTwice:
            setFxValue(p->parameter, value);
            setFxValue(p->second, value);
            break;
        case FxParameter::kSwitch:
        case FxParameter::kSwitchBlind: setFxOnOff(p->parameter, value); break;
        case FxParameter::kStep4: setFxEnum(4, p->parameter, value); break;
        case FxParameter::kNone: break;
    }
}

// Returns kNoLiveValue both for a missing row and for kinds that cannot be read back, so callers
// must not take the result for a parameter value unchecked.
float FxMapper::GetParameter(int index)
{
    const FxParameter* p = Find(index);
    if (p == nullptr)
        return kNoLiveValue;
    switch (p->kind)
    {
        case FxParameter::kLevel:
        case FxParameter::kLevelTwice: return getFxValue(p->parameter);
        case FxParameter::kSwitch: return getFxOnOff(p->parameter);
        case FxParameter::kStep4: return getFxEnum(4, p->parameter);
        case FxParameter::kSwitchBlind:
        case FxParameter::kNone: break;
    }
    return kNoLiveValue;
}

juce::String FxMapper::GetScreenName(int index)
{
    const FxParameter* p = Find(index);
    return p != nullptr ? juce::String(p->screenName) : juce::String();
}

bool FxMapper::CanGiveValueText(int index)
{
    const FxParameter* p = Find(index);
    return p != nullptr ? p->ownText : mCanGiveValueText;
}

// A missing row is formatted as plain. Delay times scale 0 to 1 onto 0 to 4000 ms, so 0.25 reads
// "1000 ms".
juce::String FxMapper::GetValueText(int index, float value)
{
    const FxParameter* p = Find(index);
    switch (p != nullptr ? p->text : FxParameter::kPlain)
    {
        case FxParameter::kPercent: return PercentText(value);
        case FxParameter::kTimeMs: return juce::String::formatted("%.0f ms", double(4000.0f * value));
        case FxParameter::kPlain: break;
    }
    return FormatValue(value);
}

// With an empty table no index finds a row: writes do nothing, reads give kNoLiveValue and screen
// names are empty.
FxBypassMapper::FxBypassMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect)
    : FxMapper(table, program, effect, nullptr, 0)
{
}

FxChorusMapper::FxChorusMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect)
    : FxMapper(table, program, effect, kChorus, CountOf(kChorus))
{
}

FxDelayMapper::FxDelayMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect)
    : FxMapper(table, program, effect, kDelay, CountOf(kDelay))
{
}

FxReverbMapper::FxReverbMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect)
    : FxMapper(table, program, effect, kReverb, CountOf(kReverb))
{
}

FxPhaserMapper::FxPhaserMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect)
    : FxMapper(table, program, effect, kPhaser, CountOf(kPhaser))
{
}

// ---------------------------------------------------------------------------------------------

FxSelectorMapper::FxSelectorMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program, int effect)
    : ParameterMapper({}, {}, true),
      mTable(table),
      mProgram(program),
      mEffect(effect),
      mCurrentIndex(sEffectKind2Index[0])
{
    mKinds[sEffectKind2Index[0]] = std::make_unique<FxBypassMapper>(table, program, effect);
    mKinds[sEffectKind2Index[1]] = std::make_unique<FxChorusMapper>(table, program, effect);
    mKinds[sEffectKind2Index[2]] = std::make_unique<FxDelayMapper>(table, program, effect);
    mKinds[sEffectKind2Index[3]] = std::make_unique<FxReverbMapper>(table, program, effect);
    mKinds[sEffectKind2Index[4]] = std::make_unique<FxPhaserMapper>(table, program, effect);
}

FxSelectorMapper::~FxSelectorMapper() = default;

// A program kind outside 0 to kNumKinds - 1 is treated as no effect, which keeps the array lookup
// in bounds.
int FxSelectorMapper::IndexOfProgramKind() const
{
    const int kind = mProgram->GetEffectKind(mEffect);
    return kind >= 0 && kind < kNumKinds ? sEffectKind2Index[kind] : sEffectKind2Index[0];
}

void FxSelectorMapper::SetParameter(int index, float value)
{
    if (FxLocalIndex(index) == kKindLocal)
    {
        // Five kinds make steps of 0.25, so 0.5 selects position 2, the delay. The new kind must
        // be stored and sent to the program before the announcements below, which read values back
        // through the table.
        mCurrentIndex = ClampedStepOf(value, kNumKinds);
        mProgram->SetEffectKind(mEffect, sIndex2EffectKind[mCurrentIndex]);
        // The same host indices now belong to another effect, so their old values are stale and
        // each is announced again. The offsets undo FxLocalIndex: for effect 1 the loops cover 200
        // to 210 and 996 to 1009.
        auto announce = [this](int host) { mTable->ParameterHasChanged(host, mTable->GetParameter(host)); };
        for (int local = kGenericFirst; local <= kGenericLast; ++local)
            announce(local + 11 * mEffect);
        for (int local = kSwitchFirst; local <= kSwitchLast; ++local)
            announce(local + 15 * mEffect);
    }
    Current().SetParameter(index, value);
}

float FxSelectorMapper::GetParameter(int index)
{
    if (FxLocalIndex(index) == kKindLocal)
    {
        // Reading the kind also updates mCurrentIndex, so a kind changed directly in the program
        // is picked up here; until then the selector keeps its earlier choice.
        mCurrentIndex = IndexOfProgramKind();
        return StepValue(mCurrentIndex, kNumKinds);
    }
    return Current().GetParameter(index);
}

// Does not depend on the current kind, so names stay stable while screen names change with the
// effect. Effect 0 with index 189 gives "FX1DW", effect 1 with index 996 gives "FX2Dbp".
juce::String FxSelectorMapper::GetName(int index)
{
    return "FX" + juce::String(mEffect + 1) + FxSuffix(FxLocalIndex(index));
}

juce::String FxSelectorMapper::GetScreenName(int index)
{
    return Current().GetScreenName(index);
}

bool FxSelectorMapper::CanGiveValueText(int index)
{
    return Current().CanGiveValueText(index);
}

juce::String FxSelectorMapper::GetValueText(int index, float value)
{
    return Current().GetValueText(index, value);
}
} // namespace Brivant::Processor
