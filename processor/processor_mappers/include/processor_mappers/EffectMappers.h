#pragma once
// The insert-effect lines of the two parts: the selector that wires one of the effect modules
// between two fixed ends of a part's voice path, and the mappers of the effect types.

#include "processor_mappers/MapperConnection.h"
#include "processor_mappers/ParameterMapper.h"

#include <memory>

namespace talvexsynth
{
class SoftwareKernelProgram;
}

namespace Brivant::Processor
{
class ParameterMapping;

/** The ten modulation sources of the insert effects ({-1, -1}: none). */
struct EffectModSource
{
    int slot;
    int output;
};
extern const EffectModSource sEffectModSources[10];
extern const char* const sEffectModSourceNames[10];
extern const char* const sEffectTypeNames[6];

/** The local index of a line parameter: part 2 and line 2 brought back to part 1, line 1. */
int EffectLineLocalIndex(int hostIndex);

/**
    Chooses one of up to 16 module entries to insert between a fixed upstream end and a fixed
    downstream end of one program; an entry with slot -1 is the direct connection. The choice lives
    in the program's connection list (tag 0, amount 1.0).
*/
class ModuleSelectorMapper : public ParameterMapper
{
public:
    static constexpr int kMaxEntries = 16;

    ModuleSelectorMapper(const juce::String& name, const juce::String& screenName,
                         talvexsynth::SoftwareKernelProgram* program, int programIndex, int sourceSlot,
                         int sourceOutput, int destinationSlot, int destinationInput);

    /** Appends an entry (ignored beyond 16). */
    void addModule(int slot, int input, int output);

    /** Wires entry round((count - 1) x value), unwiring the others first, unless it is wired already. */
    void SetParameter(int index, float value) override;
    /** j / (count - 1) of the first wired entry j, 0 when none is. */
    float GetParameter(int index) override;

    int EntryCount() const { return mEntryCount; }

protected:
    struct Entry
    {
        int slot;
        int input;
        int output;
    };

    /** Whether every connection of entry i exists. */
    bool testConnection(int i) const;
    void makeConnection(int i);
    void removeConnection(int i);
    /** The first wired entry, -1 when none is. */
    int FirstWiredEntry() const;
    /** The entry of a host value, within the entries. */
    int EntryOf(float value) const;

    talvexsynth::SoftwareKernelProgram* mProgram;
    int mProgramIndex;
    int mSourceSlot;
    int mSourceOutput;
    int mDestinationSlot;
    int mDestinationInput;
    Entry mEntries[kMaxEntries] = {};
    int mEntryCount = 0;

private:
    MapperConnection Upstream(const Entry& entry) const;
    MapperConnection Downstream(const Entry& entry) const;
};

/** One row of an effect mapper's table, keyed by local index. */
struct EffectParameter
{
    enum Kind
    {
        kLevel,        ///< word = int16(trunc(value x 16384))
        kSwitch,       ///< word = trunc(value)
        kStep4,        ///< word = round(3 x value)
        kChorusType,   ///< step of 4, read back only for words 0-3
        kPhaserStages, ///< word = round(4 x value) + 2, read back for words 2-6
        kAmount,       ///< modulation amount into an input
        kSource,       ///< modulation source of an input
    };
    enum Text
    {
        kPlain,   ///< "%.3f"
        kPercent, ///< "%.1f%%" of 100 x value
        kDelayMs, ///< "%.1f ms" of 3500 x value
        kRateHz,  ///< "%.2f Hz" of 5 x value
        kStages,  ///< "%d Stages" of round(3 x value) + 1
    };

    int local;
    const char* screenName;
    Kind kind;
    /** The module word, or for kAmount and kSource the modulated input. */
    int word;
    Text text;
    bool ownText;
    /** For kSource: the local index of the paired amount ("Md") parameter. */
    int amountLocal = -1;

    /** The range of the module word that host values 0 ... 1 give; false when no module word is set. */
    bool WordRange(int& low, int& high) const;
};

/** The table of the effect line mapper of a voice effect module kind; nullptr (count 0) for others. */
const EffectParameter* EffectModuleParameters(int kind, int& count);

/**
    The base of the effect-type mappers of one part and line: a table of parameters of the line's
    effect module, each a word, a switch, a step, or a modulation source or amount. Parameters the
    table does not list are ignored, read as kNoLiveValue, have an empty screen name and "%.3f".
*/
class EffectLineMapper : public ParameterMapper
{
public:
    EffectLineMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part, int line,
                     int moduleSlot, const EffectParameter* parameters, int count);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetScreenName(int index) override;
    bool CanGiveValueText(int index) override;
    juce::String GetValueText(int index, float value) override;

    /** The line switches to this effect. */
    virtual void NotifyConnect() {}
    /** The line leaves this effect. */
    virtual void NotifyDisconnect() {}

    int ModuleSlot() const { return mModuleSlot; }

protected:
    /** A level: the value limited to 0 ... 1. */
    void setEffectParam(int word, float value);
    float getEffectValue(int word) const;
    void setEffectOnOffParam(int word, float value);
    float getEffectOnOffParam(int word) const;
    void setEffectEnumParam(int n, int word, float value);
    float getEffectEnumParam(int n, int word) const;

    /** Chooses source round(9 x value) for input, then applies the paired amount's cached value again. */
    void selectModulation(int input, float value, int amountLocal);
    float getSelectedModulation(int input) const;
    void setModAmount(int input, float value);
    float getModAmount(int input) const;
    bool testConnection(int source, int input) const;
    void makeConnection(int source, int input);
    void removeConnection(int source, int input);

    const EffectParameter* Find(int hostIndex) const;
    int ProgramIndex() const { return mPart + 1; }
    int Word(int word) const;

    ParameterMapping* mTable;
    talvexsynth::SoftwareKernelProgram* mProgram;
    int mPart;
    int mLine;
    int mModuleSlot;

private:
    MapperConnection Modulation(int source, int input) const;

    const EffectParameter* mParameters;
    int mParameterCount;
};

class EffectChorusFlangerMapper : public EffectLineMapper
{
public:
    EffectChorusFlangerMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part, int line);
};

class EffectDistoMapper : public EffectLineMapper
{
public:
    EffectDistoMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part, int line);
};

class EffectParamEQMapper : public EffectLineMapper
{
public:
    EffectParamEQMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part, int line);
};

class EffectPhaserMapper : public EffectLineMapper
{
public:
    EffectPhaserMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part, int line);
};

/** The ring modulator takes the line's audio on input 1; input 0 is the key trigger while it is selected. */
class EffectRingModMapper : public EffectLineMapper
{
public:
    EffectRingModMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part, int line);

    /** Adds the key trigger (slot 0, output 0) into input 0. */
    void NotifyConnect() override;
    /** Removes the key trigger connection. */
    void NotifyDisconnect() override;
};

/** A bit crusher line mapper that no selector creates: its parameters do nothing. */
class EffectBitCrusherMapper : public EffectLineMapper
{
public:
    EffectBitCrusherMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part, int line);
};

/** A reverb line mapper that no selector creates: its parameters do nothing. */
class EffectFxReverbMapper : public EffectLineMapper
{
public:
    EffectFxReverbMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part, int line);
};

/**
    Owns the 117 host parameters of one part's effect line (22 generic, 95 named): the type
    (local 249) rewires the line and re-announces every parameter of it; every other parameter goes
    to the mapper of the current type. Line 1 sits between the voice mixer (9/0) and filter 1 (4/0),
    line 2 between filter 2 (5/0) and the VCA (8/0).
*/
class EffectSelectorMapper : public ModuleSelectorMapper
{
public:
    static constexpr int kTypeLocal = 249;
    static constexpr int kNumTypes = 6;

    EffectSelectorMapper(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int part, int line);
    ~EffectSelectorMapper() override;

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetName(int index) override;
    juce::String GetScreenName(int index) override;
    bool CanGiveValueText(int index) override;
    juce::String GetValueText(int index, float value) override;

    int CurrentType() const { return mCurrentType; }
    /** The host index of local line index local (48-69 or 249-343) for this part and line. */
    int HostIndex(int local) const;

private:
    EffectLineMapper* Current() const;

    ParameterMapping* mTable;
    int mPart;
    int mLine;
    int mCurrentType = 0;
    std::unique_ptr<EffectLineMapper> mEffects[kNumTypes];
};
} // namespace Brivant::Processor
