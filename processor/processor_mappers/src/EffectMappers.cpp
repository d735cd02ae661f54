/*
 * Maps the host parameters of the two effect lines of each part onto module words and connections
 * in a SoftwareKernelProgram. Static tables give one row per parameter of an effect;
 * EffectLineMapper turns a host index into a local one, finds the row and acts on its kind.
 * ModuleSelectorMapper splices one of several modules between a fixed source and destination.
 * EffectSelectorMapper builds on it, owns one line mapper per effect type and forwards each call
 * to the current one. That choice, mCurrentType, is refreshed whenever the type parameter is set
 * or read, so the meaning of the other indices depends on it.
 */
#include "processor_mappers/EffectMappers.h"

#include "processor_mappers/MapperValues.h"
#include "processor_mappers/ParameterMapping.h"
#include "ParameterRows.h"

#include <engine/Common/Parameters/ModulesConf.h>
#include <engine/Software/SoftwareKernelProgram.h>

#include <algorithm>

namespace Brivant::Processor
{
// Slot and output of each modulation source, in the step order of the source parameters. Entry 0
// means no source: its -1 values are never turned into a connection, because the connection
// helpers reject source 0.
const EffectModSource sEffectModSources[10] = {{-1, -1}, {1, 0},  {7, 0},  {6, 0}, {25, 4},
                                               {25, 5},  {29, 0}, {24, 0}, {1, 4}, {1, 6}};
// Runs parallel to sEffectModSources, so a source must be inserted or moved in both arrays at the
// same position.
const char* const sEffectModSourceNames[10] = {"None",   "Key Follow",       "Envelope 1",       "Envelope 2",
                                               "Galaxy X Rotated", "Galaxy Y Rotated", "LFO", "Sequencer",
                                               "Velocity", "Aftertouch"};
// Order matches the entries and mEffects indices set up in the EffectSelectorMapper constructor: 0
// is the direct path, 5 the ring modulator.
const char* const sEffectTypeNames[6] = {"No Effect", "Chorus/Flanger", "Distortion", "Param EQ", "Phaser",
                                         "Ring Mod"};

namespace
{
// Must equal the length of sEffectModSources: it bounds the loops over that array and is also the
// step count used to convert a source parameter to and from its value.
constexpr int kNumModSources = 10;
constexpr int kModulationTag = 0;
// Amount word given to every connection added in this file; a modulation depth is then set
// separately through its amount parameter.
constexpr int kUnitAmount = 0x4000;
// Local indices 48 to 69 are 22 slots reused by every effect type, and 249 to 343 are 95 slots
// reserved by name for particular effects. The strides 22 and 95 in the index conversions are
// these range sizes, so a changed bound needs changed strides.
constexpr int kGenericFirst = 48;
constexpr int kGenericLast = 69;
constexpr int kNamedFirst = 249;
constexpr int kNamedLast = 343;

/** The host index of a line's local index for part 0 or 1 and line 0 or 1. */
int LineHostIndex(int local, int part, int line)
{
    if (local >= kGenericFirst && local <= kGenericLast)
        return local + 92 * part + 22 * line;
    if (local >= kNamedFirst && local <= kNamedLast)
        return local + 361 * part + 95 * line;
    // An index outside both ranges belongs to no line and passes through unchanged.
    return local;
}

using P = EffectParameter;

// Columns are local index, screen name, kind, word, text format, whether the row formats its own
// text and, for sources, the local index of the matching amount. For kAmount and kSource the word
// column holds a module input instead of a parameter word. An amount and its source must name the
// same input: rows 50 and 260 both use input 2, and row 260 points back to 50.
const EffectParameter kChorusFlanger[] = {
    {48, "Chorus Flanger Dry/Wet", P::kLevel, 17, P::kPercent, true},
    {49, "Chorus Flanger Delay", P::kLevel, 8, P::kDelayMs, false},
    {50, "Chorus Flanger Delay Modulation Amount", P::kAmount, 2, P::kPlain, true},
    {51, "Chorus Flanger Feedback", P::kLevel, 12, P::kPercent, true},
    {52, "Chorus Flanger Feedback Modulation Amount", P::kAmount, 5, P::kPlain, true},
    {53, "Chorus Flanger Rate", P::kLevel, 9, P::kRateHz, false},
    {54, "Chorus Flanger Rate Modulation Amount", P::kAmount, 3, P::kPlain, true},
    {55, "Chorus Flanger Amount", P::kLevel, 10, P::kPlain, true},
    {56, "Chorus Flanger Amount Modulation Amount", P::kAmount, 4, P::kPlain, true},
    {57, "Chorus Flanger Spread", P::kLevel, 13, P::kPlain, true},
    {69, "Chorus Flanger Output", P::kLevel, 18, P::kPlain, false},
    {260, "Chorus Flanger Delay Modulation Source", P::kSource, 2, P::kPlain, true, 50},
    {261, "Chorus Flanger Feedback  Modulation Source", P::kSource, 5, P::kPlain, true, 52},
    {262, "Chorus Flanger Rate  Modulation Source", P::kSource, 3, P::kPlain, true, 54},
    {263, "Chorus Flanger Amount  Modulation Source", P::kSource, 4, P::kPlain, true, 56},
    {329, "Chorus Flanger Bypass", P::kSwitch, 19, P::kPlain, false},
    {330, "Chorus Flanger Sync", P::kSwitch, 16, P::kPlain, false},
    {331, "Chorus Flanger Type", P::kChorusType, 7, P::kStages, true},
};

// Only two levels can be modulated here, drive and feedback. Generic indices without a row, such
// as 54, are ignored when written and give kNoLiveValue when read.
const EffectParameter kDistortion[] = {
    {48, "Distortion Dry/Wet", P::kLevel, 14, P::kPercent, true},
    {49, "Distortion Drive", P::kLevel, 8, P::kPlain, true},
    {50, "Distortion Drive Modulation Amount", P::kAmount, 2, P::kPlain, true},
    {51, "Distortion Feedback", P::kLevel, 7, P::kPlain, true},
    {52, "Distortion Feedback Modulation Amount", P::kAmount, 3, P::kPlain, true},
    {53, "Distortion Symetry", P::kLevel, 15, P::kPlain, true},
    {67, "Distortion Quality", P::kSwitch, 12, P::kPlain, true},
    {69, "Distortion Output", P::kLevel, 17, P::kPlain, false},
    {280, "Distortion Drive Modulation Source", P::kSource, 2, P::kPlain, true, 50},
    {281, "Distortion Feedback Modulation Source", P::kSource, 3, P::kPlain, true, 52},
    {332, "Distortion Bypass", P::kSwitch, 18, P::kPlain, false},
};

// The source rows follow a regular pattern: source 300 + n drives input 2 + n and has its amount
// at 50 + 2n. For n = 9 that is source 309, input 11, amount 68.
const EffectParameter kParamEQ[] = {
    {48, "EQ Dry/Wet", P::kLevel, 21, P::kPercent, true},
    {49, "EQ LF shelf cutoff", P::kLevel, 7, P::kPlain, false},
    {50, "EQ LF shelf cutoff Modulation Amount", P::kAmount, 2, P::kPlain, true},
    {51, "EQ LF shelf gain", P::kLevel, 8, P::kPlain, false},
    {52, "EQ LF shelf gain Modulation Amount", P::kAmount, 3, P::kPlain, true},
    {53, "EQ Peak 1 frequency", P::kLevel, 9, P::kPlain, false},
    {54, "EQ Peak 1 frequency Modulation Amount", P::kAmount, 4, P::kPlain, true},
    {55, "EQ Peak 1 gain", P::kLevel, 10, P::kPlain, false},
    {56, "EQ Peak 1 gain Modulation Amount", P::kAmount, 5, P::kPlain, true},
    {57, "EQ Peak 1 Q", P::kLevel, 11, P::kPlain, false},
    {58, "EQ Peak 1 Q Modulation Amount", P::kAmount, 6, P::kPlain, true},
    {59, "EQ Peak 2 frequency", P::kLevel, 12, P::kPlain, false},
    {60, "EQ Peak 2 frequency Modulation Amount", P::kAmount, 7, P::kPlain, true},
    {61, "EQ Peak 2 gain", P::kLevel, 13, P::kPlain, false},
    {62, "EQ Peak 2 gain Modulation Amount", P::kAmount, 8, P::kPlain, true},
    {63, "EQ Peak 2 Q", P::kLevel, 14, P::kPlain, false},
    {64, "EQ Peak 2 Q Modulation Amount", P::kAmount, 9, P::kPlain, true},
    {65, "EQ HF shelf cutoff", P::kLevel, 15, P::kPlain, false},
    {66, "EQ HF shelf cutoff Modulation Amount", P::kAmount, 10, P::kPlain, true},
    {67, "EQ HF shelf gain", P::kLevel, 16, P::kPlain, false},
    {68, "EQ HF shelf gain Modulation Amount", P::kAmount, 11, P::kPlain, true},
    {69, "EQ Output", P::kLevel, 23, P::kPlain, false},
    {300, "EQ LF shelf cutoff Modulation Source", P::kSource, 2, P::kPlain, true, 50},
    {301, "EQ LF shelf gain Modulation Source", P::kSource, 3, P::kPlain, true, 52},
    {302, "EQ Peak 1 frequency Modulation Source", P::kSource, 4, P::kPlain, true, 54},
    {303, "EQ Peak 1 gain Modulation Source", P::kSource, 5, P::kPlain, true, 56},
    {304, "EQ Peak 1 Q Modulation Source", P::kSource, 6, P::kPlain, true, 58},
    {305, "EQ Peak 2 frequency Modulation Source", P::kSource, 7, P::kPlain, true, 60},
    {306, "EQ Peak 2 gain Modulation Source", P::kSource, 8, P::kPlain, true, 62},
    {307, "EQ Peak 2 Q Modulation Source", P::kSource, 9, P::kPlain, true, 64},
    {308, "EQ HF shelf cutoff Modulation Source", P::kSource, 10, P::kPlain, true, 66},
    {309, "EQ HF shelf gain Modulation Source", P::kSource, 11, P::kPlain, true, 68},
    {334, "EQ bypass", P::kSwitch, 24, P::kPlain, false},
    {335, "EQ LF Shelf On/Off", P::kSwitch, 17, P::kPlain, false},
    {336, "EQ Peak 1 On/Off", P::kSwitch, 18, P::kPlain, false},
    {337, "EQ Peak 2 On/Off", P::kSwitch, 19, P::kPlain, false},
    {338, "EQ HF Shelf On/Off", P::kSwitch, 20, P::kPlain, false},
};

// Inputs don't follow the row order here: the sweep rate, listed last, is modulated through input
// 2, and the three before it use inputs 3 to 5. Amount 56 and source 313 have to agree on that 2.
const EffectParameter kPhaser[] = {
    {48, "Phaser Dry/Wet", P::kLevel, 13, P::kPercent, true},
    {49, "Phaser Sweep Start", P::kLevel, 9, P::kPlain, false},
    {50, "Phaser Sweep Start Modulation Amount", P::kAmount, 3, P::kPlain, true},
    {51, "Phaser Feedback", P::kLevel, 8, P::kPlain, true},
    {52, "Phaser Feedback Modulation Amount", P::kAmount, 4, P::kPlain, true},
    {53, "Phaser Sweep Amount", P::kLevel, 10, P::kPlain, true},
    {54, "Phaser Sweep Amount Modulation Amount", P::kAmount, 5, P::kPlain, true},
    {55, "Phaser Sweep Rate", P::kLevel, 11, P::kPlain, false},
    {56, "Phaser Sweep Rate Modulation Amount", P::kAmount, 2, P::kPlain, true},
    {69, "Phaser Output", P::kLevel, 18, P::kPlain, false},
    {310, "Phaser Sweep Start Modulation Source", P::kSource, 3, P::kPlain, true, 50},
    {311, "Phaser Feedback Modulation Source", P::kSource, 4, P::kPlain, true, 52},
    {312, "Phaser Sweep Amount Modulation Source", P::kSource, 5, P::kPlain, true, 54},
    {313, "Phaser Sweep Rate Modulation Source", P::kSource, 2, P::kPlain, true, 56},
    {339, "Phaser Bypass", P::kSwitch, 19, P::kPlain, false},
    {340, "Phaser LFO Shape", P::kStep4, 14, P::kPlain, false},
    {341, "Phaser Stages Number", P::kPhaserStages, 7, P::kPlain, false},
    {342, "Phaser Sync", P::kSwitch, 17, P::kPlain, false},
};

// Attack at 53 and decay at 55 have no modulation, so locals 54 and 56 have no rows. Modulation
// uses inputs 3 and 4; inputs 0 and 1 are taken by the trigger and by the signal path that
// EffectSelectorMapper wires.
const EffectParameter kRingMod[] = {
    {48, "RingMod Dry/Wet", P::kLevel, 15, P::kPercent, true},
    {49, "Ring Mod freq", P::kLevel, 7, P::kPlain, false},
    {50, "Ring Mod Mod freq Modulation Amount", P::kAmount, 3, P::kPlain, true},
    {51, "Ring Mod amount", P::kLevel, 8, P::kPlain, true},
    {52, "Ring Mod Mod amount Modulation Amount", P::kAmount, 4, P::kPlain, true},
    {53, "Ring Mod Attack", P::kLevel, 10, P::kPlain, true},
    {55, "Ring Mod Decay", P::kLevel, 12, P::kPlain, true},
    {69, "Ring Mod Output", P::kLevel, 16, P::kPlain, false},
    {320, "Ring Mod Mod freq Modulation Source", P::kSource, 3, P::kPlain, true, 50},
    {321, "Ring Mod Mod amount Modulation Source", P::kSource, 4, P::kPlain, true, 52},
    {343, "", P::kSwitch, 17, P::kPlain, false},
};

// Takes the array by reference, so the length comes from its type; passing a plain pointer fails
// to compile rather than giving a wrong count.
template <std::size_t N>
constexpr int CountOf(const EffectParameter (&)[N])
{
    // The mappers keep counts as int, hence the conversion from size_t.
    return int(N);
}

/** The suffix of a named line parameter (local 250-343). */
juce::String NamedSuffix(int local)
{
    struct Family
    {
        int first;
        int count;
        const char* name;
    };
    // Each family numbers its members from 1, so local 263 becomes "ChorusFlangerModSource4". The
    // last family has 8 members, not 10, and ends at 327, just before the switch names begin.
    static constexpr Family kFamilies[] = {
        {250, 10, "BitCrusherModSource"}, {260, 10, "ChorusFlangerModSource"}, {270, 10, "DelayModSource"},
        {280, 10, "DistortionModSource"}, {290, 10, "FxReverbModSource"},      {300, 10, "ParamEqModSource"},
        {310, 10, "PhaserModSource"},     {320, 8, "RingModModSource"},
    };
    for (const Family& family : kFamilies)
        if (local >= family.first && local < family.first + family.count)
            return juce::String(family.name) + juce::String(local - family.first + 1);
    // One name for each local index from 328 to 343, sixteen in all and in index order. Local 341
    // reads entry 13, "PhaserStages". Removing a name would shift those after it and let the last
    // index read past the end.
    static constexpr const char* kSwitches[] = {
        "BitCrusherBypass", "ChorusFlangerByPass", "ChorusFlangerSync", "ChorusFlangerType",
        "DistortionByPass", "FxReverbByPass",      "ParamEqByPass",     "ParamEqFilter1On",
        "ParamEqFilter2On", "ParamEqFilter3On",    "ParamEqFilter4On",  "PhaserByPass",
        "PhaserLfoShape",   "PhaserStages",        "PhaserSync",        "RingModByPass",
    };
    if (local >= 328 && local <= kNamedLast)
        return kSwitches[local - 328];
    // An index in neither group, such as 249, gets an empty suffix.
    return {};
}

/** The suffix of any local line index. */
juce::String LineSuffix(int local)
{
    if (local == kGenericFirst)
        return "DW";
    if (local == kGenericLast)
        return "Out";
    if (local > kGenericFirst && local < kGenericLast)
    {
        // Pairs of indices share a number: 49 gives "Pr1", 50 "Md1", 51 "Pr2" and 68 "Md10". The
        // names depend on position alone, so a pair is called "Pr" and "Md" even where an effect's
        // table puts no modulation amount in the second place.
        const int n = (local - 49) / 2 + 1;
        return ((local - 49) % 2 == 0 ? "Pr" : "Md") + juce::String(n);
    }
    // Tested before NamedSuffix so that the type selector gets its own suffix.
    if (local == EffectSelectorMapper::kTypeLocal)
        return "Typ";
    return NamedSuffix(local);
}
} // namespace

// Gives the inclusive range of module words a row can hold. Amounts and sources live in
// connections rather than in a word, so they return false and leave low and high untouched;
// callers must check the result before using them.
bool EffectParameter::WordRange(int& low, int& high) const
{
    switch (kind)
    {
        case kLevel: low = 0, high = kFullLevelWord; return true;
        case kSwitch: low = 0, high = 1; return true;
        case kStep4:
        case kChorusType: low = 0, high = 3; return true;
        // Five stage settings are stored as words 2 to 6, the same offset of 2 that
        // EffectLineMapper adds on writing and subtracts on reading.
        case kPhaserStages: low = 2, high = 6; return true;
        case kAmount:
        case kSource: break;
    }
    return false;
}

// Returns a pointer to a static table, which the caller must not free. The count is set on every
// path, so an unknown kind gives a null pointer with count 0.
const EffectParameter* EffectModuleParameters(int kind, int& count)
{
    switch (kind)
    {
        case talvexsynth::kKindChorus: count = CountOf(kChorusFlanger); return kChorusFlanger;
        case talvexsynth::kKindDistortion: count = CountOf(kDistortion); return kDistortion;
        case talvexsynth::kKindParamEQ: count = CountOf(kParamEQ); return kParamEQ;
        case talvexsynth::kKindAnalogPhaser: count = CountOf(kPhaser); return kPhaser;
        case talvexsynth::kKindRingMod: count = CountOf(kRingMod); return kRingMod;
        default: count = 0; return nullptr;
    }
}

int EffectLineLocalIndex(int hostIndex)
{
    const int local = LocalIndex(hostIndex);
    if (local >= 70 && local <= 91)
        return local - 22;
    if (local >= 344 && local <= 438)
        return local - 95;
    return local;
}

// ---------------------------------------------------------------------------------------------

ModuleSelectorMapper::ModuleSelectorMapper(const juce::String& name, const juce::String& screenName,
                                           talvexsynth::SoftwareKernelProgram* program, int programIndex,
                                           int sourceSlot, int sourceOutput, int destinationSlot,
                                           int destinationInput)
    : ParameterMapper(name, screenName, true),
      mProgram(program),
      mProgramIndex(programIndex),
      mSourceSlot(sourceSlot),
      mSourceOutput(sourceOutput),
      mDestinationSlot(destinationSlot),
      mDestinationInput(destinationInput)
{
}

// The order of calls fixes the step number of each entry, so it is part of the parameter's
// meaning. Entries beyond kMaxEntries are dropped without notice.
void ModuleSelectorMapper::addModule(int slot, int input, int output)
{
    if (mEntryCount < kMaxEntries)
        mEntries[mEntryCount++] = {slot, input, output};
}

// Connection that feeds the entry. A negative slot marks the entry without a module, whose single
// connection runs straight from source to destination.
MapperConnection ModuleSelectorMapper::Upstream(const Entry& entry) const
{
    if (entry.slot < 0)
        return {mSourceSlot, mSourceOutput, kModulationTag, mDestinationSlot, mDestinationInput};
    return {mSourceSlot, mSourceOutput, kModulationTag, entry.slot, entry.input};
}

// Valid only for an entry with a module; callers test the slot first, since the direct entry has
// no second connection.
MapperConnection ModuleSelectorMapper::Downstream(const Entry& entry) const
{
    return {entry.slot, entry.output, kModulationTag, mDestinationSlot, mDestinationInput};
}

// An entry with a module counts as wired only when both of its connections exist; one half alone
// reads as not wired.
bool ModuleSelectorMapper::testConnection(int i) const
{
    const Entry& entry = mEntries[i];
    if (entry.slot < 0)
        return Upstream(entry).ExistsIn(*mProgram, mProgramIndex);
    return Upstream(entry).ExistsIn(*mProgram, mProgramIndex) && Downstream(entry).ExistsIn(*mProgram, mProgramIndex);
}

void ModuleSelectorMapper::makeConnection(int i)
{
    const Entry& entry = mEntries[i];
    // The output is connected before the input, and removeConnection takes the two away in the
    // opposite order. The direct entry skips this step.
    if (entry.slot >= 0)
        Downstream(entry).Add(*mProgram, mProgramIndex, kUnitAmount, 0);
    Upstream(entry).Add(*mProgram, mProgramIndex, kUnitAmount, 0);
}

void ModuleSelectorMapper::removeConnection(int i)
{
    const Entry& entry = mEntries[i];
    Upstream(entry).Remove(*mProgram, mProgramIndex);
    if (entry.slot >= 0)
        Downstream(entry).Remove(*mProgram, mProgramIndex);
}

// Returns the lowest wired entry, or -1 when none is complete.
int ModuleSelectorMapper::FirstWiredEntry() const
{
    for (int j = 0; j < mEntryCount; ++j)
        if (testConnection(j))
            return j;
    return -1;
}

int ModuleSelectorMapper::EntryOf(float value) const
{
    return ClampedStepOf(value, mEntryCount);
}

void ModuleSelectorMapper::SetParameter(int, float value)
{
    // With no entries there is no step to choose and mEntries holds nothing valid to test.
    if (mEntryCount == 0)
        return;
    const int i = EntryOf(value);
    // Selecting the entry that is already wired leaves its connections alone instead of removing
    // and adding them again.
    if (testConnection(i))
        return;
    // Clears every wired entry, not just the first, so that no earlier path stays in parallel with
    // the new one.
    for (int j = 0; j < mEntryCount; ++j)
        if (testConnection(j))
            removeConnection(j);
    makeConnection(i);
}

float ModuleSelectorMapper::GetParameter(int)
{
    const int j = FirstWiredEntry();
    // Nothing wired reads as 0, the same value as entry 0.
    return j < 0 ? 0.0f : StepValue(j, mEntryCount);
}

// ---------------------------------------------------------------------------------------------

EffectLineMapper::EffectLineMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part,
                                   int line, int moduleSlot, const EffectParameter* parameters, int count)
    : ParameterMapper({}, {}, true),
      mTable(table),
      mProgram(program),
      mPart(part),
      mLine(line),
      mModuleSlot(moduleSlot),
      mParameters(parameters),
      mParameterCount(count)
{
}

// Translates the host index first, so this works for either part and line without consulting mPart
// or mLine. Null means the effect has no such parameter, and the public methods each handle that
// case.
const EffectParameter* EffectLineMapper::Find(int hostIndex) const
{
    return FindRow(mParameters, mParameterCount, EffectLineLocalIndex(hostIndex));
}

int EffectLineMapper::Word(int word) const
{
    return mProgram->getParameter(ProgramIndex(), mModuleSlot, word);
}

void EffectLineMapper::setEffectParam(int word, float value)
{
    mProgram->setParameter(ProgramIndex(), mModuleSlot, word, LevelWord(value), -1, -1);
}

float EffectLineMapper::getEffectValue(int word) const
{
    return WordValue(Word(word));
}

void EffectLineMapper::setEffectOnOffParam(int word, float value)
{
    mProgram->setParameter(ProgramIndex(), mModuleSlot, word, TruncToWordRange(value), -1, -1);
}

// Returns the word unscaled, so word 1 reads as 1.0, unlike a level, which goes through WordValue.
float EffectLineMapper::getEffectOnOffParam(int word) const
{
    return float(Word(word));
}

// Stores the step number itself as the word, with n the number of steps. The reader must be given
// the same n or the value will not come back as it was set.
void EffectLineMapper::setEffectEnumParam(int n, int word, float value)
{
    mProgram->setParameter(ProgramIndex(), mModuleSlot, word, ClampedStepOf(value, n), -1, -1);
}

float EffectLineMapper::getEffectEnumParam(int n, int word) const
{
    return StepValue(Word(word), n);
}

// Indexes sEffectModSources directly, so callers must pass a source from 1 to 9. The input comes
// from the word column of an amount or source row.
MapperConnection EffectLineMapper::Modulation(int source, int input) const
{
    const EffectModSource& from = sEffectModSources[source];
    return {from.slot, from.output, kModulationTag, mModuleSlot, input};
}

// Source 0 and out-of-range sources are never connected, which also keeps Modulation from being
// called with them.
bool EffectLineMapper::testConnection(int source, int input) const
{
    return source > 0 && source < kNumModSources && Modulation(source, input).ExistsIn(*mProgram, ProgramIndex());
}

void EffectLineMapper::makeConnection(int source, int input)
{
    if (source > 0 && source < kNumModSources)
        Modulation(source, input).Add(*mProgram, ProgramIndex(), kUnitAmount, 0);
}

void EffectLineMapper::removeConnection(int source, int input)
{
    if (source > 0 && source < kNumModSources)
        Modulation(source, input).Remove(*mProgram, ProgramIndex());
}

void EffectLineMapper::selectModulation(int input, float value, int amountLocal)
{
    const int k = ClampedStepOf(value, kNumModSources);
    // Choosing the source already connected returns before the reset, so repeating a value keeps
    // the depth the user set.
    if (k > 0 && testConnection(k, input))
        return;
    for (int source = 1; source < kNumModSources; ++source)
        if (testConnection(source, input))
            removeConnection(source, input);
    if (k > 0)
        makeConnection(k, input);
    // Comes last because setModAmount writes only to connections that exist. The amount's local
    // index has to be turned back into a host index for this part and line, since the table works
    // with host indices.
    mTable->ResetParameter(LineHostIndex(amountLocal, mPart, mLine));
}

// The connections themselves are the only record of the choice. The lowest connected source wins,
// and none reads as 0, "None".
float EffectLineMapper::getSelectedModulation(int input) const
{
    for (int source = 1; source < kNumModSources; ++source)
        if (testConnection(source, input))
            return StepValue(source, kNumModSources);
    return 0.0f;
}

// The depth belongs to the connection, not to the module, so without a connected source the value
// has nowhere to go and the program stays unchanged.
void EffectLineMapper::setModAmount(int input, float value)
{
    const int word = AmountWord(value);
    for (int source = 1; source < kNumModSources; ++source)
        if (testConnection(source, input))
            Modulation(source, input).SetAmount(*mProgram, ProgramIndex(), word);
}

float EffectLineMapper::getModAmount(int input) const
{
    for (int source = 1; source < kNumModSources; ++source)
        if (testConnection(source, input))
            return WordValue(Modulation(source, input).AmountIn(*mProgram, ProgramIndex()));
    // No source means no depth to read; kNoLiveValue leaves the answer to the table's cached
    // value.
    return kNoLiveValue;
}

void EffectLineMapper::SetParameter(int index, float value)
{
    const EffectParameter* p = Find(index);
    if (p == nullptr)
        return;
    switch (p->kind)
    {
        case EffectParameter::kLevel: setEffectParam(p->word, value); break;
        case EffectParameter::kSwitch: setEffectOnOffParam(p->word, value); break;
        case EffectParameter::kStep4:
        case EffectParameter::kChorusType: setEffectEnumParam(4, p->word, value); break;
        case EffectParameter::kPhaserStages:
            // Steps 0 to 4 become words 2 to 6, so the middle step 2 is stored as 4.
            mProgram->setParameter(ProgramIndex(), mModuleSlot, p->word, ClampedStepOf(value, 5) + 2, -1, -1);
            break;
        case EffectParameter::kAmount: setModAmount(p->word, value); break;
        case EffectParameter::kSource: selectModulation(p->word, value, p->amountLocal); break;
    }
}

float EffectLineMapper::GetParameter(int index)
{
    const EffectParameter* p = Find(index);
    if (p == nullptr)
        return kNoLiveValue;
    switch (p->kind)
    {
        case EffectParameter::kLevel: return getEffectValue(p->word);
        case EffectParameter::kSwitch: return getEffectOnOffParam(p->word);
        case EffectParameter::kStep4: return getEffectEnumParam(4, p->word);
        case EffectParameter::kChorusType:
        {
            const int word = Word(p->word);
            // A word outside 0 to 3 has no matching step and is reported as no live value instead
            // of being scaled.
            return word >= 0 && word <= 3 ? StepValue(word, 4) : kNoLiveValue;
        }
        case EffectParameter::kPhaserStages:
        {
            const int word = Word(p->word);
            // Reverses the write: word 4 gives (4 - 2) / 4 = 0.5, and words 2 and 6 give the ends
            // 0 and 1. Anything outside that range has no value on the parameter's scale.
            return word >= 2 && word <= 6 ? float(word - 2) / 4.0f : kNoLiveValue;
        }
        case EffectParameter::kAmount: return getModAmount(p->word);
        case EffectParameter::kSource: return getSelectedModulation(p->word);
    }
    return kNoLiveValue;
}

juce::String EffectLineMapper::GetScreenName(int index)
{
    const EffectParameter* p = Find(index);
    return p != nullptr ? juce::String(p->screenName) : juce::String();
}

bool EffectLineMapper::CanGiveValueText(int index)
{
    const EffectParameter* p = Find(index);
    // An index without a row falls back to the mapper's general flag.
    return p != nullptr ? p->ownText : mCanGiveValueText;
}

juce::String EffectLineMapper::GetValueText(int index, float value)
{
    const EffectParameter* p = Find(index);
    // An index without a row is treated as plain text, so p is not dereferenced below. A value of
    // 0.5 reads "1750.0 ms" as a delay and "2.50 Hz" as a rate.
    switch (p != nullptr ? p->text : EffectParameter::kPlain)
    {
        case EffectParameter::kPercent: return PercentText(value);
        case EffectParameter::kDelayMs: return juce::String::formatted("%.1f ms", double(3500.0f * value));
        case EffectParameter::kRateHz: return juce::String::formatted("%.2f Hz", double(5.0f * value));
        // Steps count from 0 but the text counts from 1, so step 3 reads "4 Stages".
        case EffectParameter::kStages: return juce::String::formatted("%d Stages", StepOf(value, 4) + 1);
        case EffectParameter::kPlain: break;
    }
    return FormatValue(value);
}

// ---------------------------------------------------------------------------------------------

EffectChorusFlangerMapper::EffectChorusFlangerMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program,
                                                     int part, int line)
    : EffectLineMapper(table, program, part, line, 12 + line, kChorusFlanger, CountOf(kChorusFlanger))
{
}

// Each effect type has two adjacent module slots, one per line: here 14 and 15. The slot formula
// must agree with the addModule call for the same type in EffectSelectorMapper; otherwise the
// parameters would be written to a module other than the one in the signal path.
EffectDistoMapper::EffectDistoMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part,
                                     int line)
    : EffectLineMapper(table, program, part, line, 14 + line, kDistortion, CountOf(kDistortion))
{
}

EffectParamEQMapper::EffectParamEQMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program,
                                         int part, int line)
    : EffectLineMapper(table, program, part, line, 16 + line, kParamEQ, CountOf(kParamEQ))
{
}

EffectPhaserMapper::EffectPhaserMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part,
                                       int line)
    : EffectLineMapper(table, program, part, line, 18 + line, kPhaser, CountOf(kPhaser))
{
}

EffectRingModMapper::EffectRingModMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program,
                                         int part, int line)
    : EffectLineMapper(table, program, part, line, 10 + line, kRingMod, CountOf(kRingMod))
{
}

// Adds a connection the other effects don't have, from slot 0, output 0 to input 0 of this module.
// The selector feeds the signal into input 1, which leaves input 0 free for it.
void EffectRingModMapper::NotifyConnect()
{
    const MapperConnection trigger{0, 0, kModulationTag, mModuleSlot, 0};
    trigger.Add(*mProgram, ProgramIndex(), kUnitAmount, 0);
}

void EffectRingModMapper::NotifyDisconnect()
{
    // Must name the same endpoints and tag as NotifyConnect so that it refers to the connection
    // added there.
    const MapperConnection trigger{0, 0, kModulationTag, mModuleSlot, 0};
    trigger.Remove(*mProgram, ProgramIndex());
}

// Has no rows and no module slot, so no index is matched and the -1 is never used to reach the
// program.
EffectBitCrusherMapper::EffectBitCrusherMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program,
                                               int part, int line)
    : EffectLineMapper(table, program, part, line, -1, nullptr, 0)
{
}

EffectFxReverbMapper::EffectFxReverbMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program,
                                           int part, int line)
    : EffectLineMapper(table, program, part, line, -1, nullptr, 0)
{
}

// ---------------------------------------------------------------------------------------------

EffectSelectorMapper::EffectSelectorMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program,
                                           int part, int line)
    : ModuleSelectorMapper({}, {}, program, part + 1, line == 0 ? 9 : 5, 0, line == 0 ? 4 : 8, 0),
      mTable(table),
      mPart(part),
      mLine(line)
{
    addModule(-1, -1, -1);
    addModule(12 + line, 0, 0);
    addModule(14 + line, 0, 0);
    addModule(16 + line, 0, 0);
    addModule(18 + line, 0, 0);
    // The signal enters the ring modulator at input 1, not 0 as for the others, because
    // NotifyConnect uses input 0.
    addModule(10 + line, 1, 0);
    mEffects[1] = std::make_unique<EffectChorusFlangerMapper>(table, program, part, line);
    mEffects[2] = std::make_unique<EffectDistoMapper>(table, program, part, line);
    mEffects[3] = std::make_unique<EffectParamEQMapper>(table, program, part, line);
    mEffects[4] = std::make_unique<EffectPhaserMapper>(table, program, part, line);
    mEffects[5] = std::make_unique<EffectRingModMapper>(table, program, part, line);
}

EffectSelectorMapper::~EffectSelectorMapper() = default;

int EffectSelectorMapper::HostIndex(int local) const
{
    return LineHostIndex(local, mPart, mLine);
}

// Null for "No Effect" as well as for a type outside the array, so each caller checks before
// forwarding.
EffectLineMapper* EffectSelectorMapper::Current() const
{
    return mCurrentType >= 0 && mCurrentType < kNumTypes ? mEffects[mCurrentType].get() : nullptr;
}

void EffectSelectorMapper::SetParameter(int index, float value)
{
    if (EffectLineLocalIndex(index) == kTypeLocal)
    {
        const int type = EntryOf(value);
        const bool changed = type != mCurrentType;
        // The leaving effect is told while mCurrentType still names it and before the path is
        // rewired, so the ring modulator can drop its extra connection.
        if (changed)
            if (EffectLineMapper* leaving = Current())
                leaving->NotifyDisconnect();
        // Runs even when the type is unchanged, so the path is rewired if the program no longer
        // matches mCurrentType.
        ModuleSelectorMapper::SetParameter(index, value);
        if (changed)
        {
            // Has to be updated before Current is asked for the entering effect and before the
            // table hears of the changes, since calls that come back here are forwarded by this
            // field.
            mCurrentType = type;
            if (EffectLineMapper* entering = Current())
                entering->NotifyConnect();
            // The same host indices now stand for another effect's parameters, so every index of
            // both ranges is announced. kNoLiveValue is passed because no new value is known at
            // this point.
            for (int local = kGenericFirst; local <= kGenericLast; ++local)
                mTable->ParameterHasChanged(HostIndex(local), kNoLiveValue);
            for (int local = kNamedFirst; local <= kNamedLast; ++local)
                mTable->ParameterHasChanged(HostIndex(local), kNoLiveValue);
        }
    }
    if (EffectLineMapper* effect = Current())
        effect->SetParameter(index, value);
}

float EffectSelectorMapper::GetParameter(int index)
{
    if (EffectLineLocalIndex(index) == kTypeLocal)
    {
        const float d = ModuleSelectorMapper::GetParameter(index);
        // Reading the type also adopts it, which brings mCurrentType in line with the wiring found
        // in the program. No connect or disconnect notice is sent here; only a set does that.
        mCurrentType = EntryOf(d);
        return d;
    }
    EffectLineMapper* effect = Current();
    // With no effect there is no module to read, so the other indices have no live value.
    return effect != nullptr ? effect->GetParameter(index) : kNoLiveValue;
}

juce::String EffectSelectorMapper::GetName(int index)
{
    return PartPrefix(mPart + 1) + "Ef" + juce::String(mLine + 1) + LineSuffix(EffectLineLocalIndex(index));
}

juce::String EffectSelectorMapper::GetScreenName(int index)
{
    if (EffectLineLocalIndex(index) == kTypeLocal)
        return "Effect Selector";
    EffectLineMapper* effect = Current();
    return effect != nullptr ? effect->GetScreenName(index) : juce::String();
}

// The type index isn't treated apart here or in GetValueText: it goes to the current effect like
// any other. With no effect the answer is true and the text is empty.
bool EffectSelectorMapper::CanGiveValueText(int index)
{
    EffectLineMapper* effect = Current();
    return effect != nullptr ? effect->CanGiveValueText(index) : true;
}

juce::String EffectSelectorMapper::GetValueText(int index, float value)
{
    EffectLineMapper* effect = Current();
    return effect != nullptr ? effect->GetValueText(index, value) : juce::String();
}
} // namespace Brivant::Processor
