#pragma once
// The mapper between one or more host parameters and the control-side program store, and the
// three general mappers: one continuous word, one stepped word, one modulation route.

#include "processor_mappers/MapperConnection.h"
#include "processor_mappers/MapperValues.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <vector>

namespace talvexsynth
{
class SoftwareKernelProgram;
}

namespace Brivant::Processor
{
class ParameterMapping;

/**
    Turns host values into edits of the program store and reads live values back; gives names and
    value texts. One mapper may serve several host indices: every operation receives the index it
    is called for. The host table counts its registrations and deletes the mapper with the last.
*/
class ParameterMapper
{
public:
    ParameterMapper(const juce::String& name, const juce::String& screenName, bool canGiveValueText);
    virtual ~ParameterMapper() = default;
    ParameterMapper(const ParameterMapper&) = delete;
    ParameterMapper& operator=(const ParameterMapper&) = delete;

    /** Applies a host value. */
    virtual void SetParameter(int index, float value) = 0;
    /** The live value, or kNoLiveValue. */
    virtual float GetParameter(int index) = 0;
    /** The internal name. */
    virtual juce::String GetName(int index);
    /** The display name. */
    virtual juce::String GetScreenName(int index);
    /** Whether GetValueText gives the parameter's text. */
    virtual bool CanGiveValueText(int index);
    /** The text of a value ("%.3f" by default). */
    virtual juce::String GetValueText(int index, float value);

    /** One more registration. */
    void AddReference() { ++mReferenceCount; }
    /** One registration less; the count left. */
    int RemoveReference() { return --mReferenceCount; }
    int ReferenceCount() const { return mReferenceCount; }

protected:
    int mReferenceCount = 0;
    juce::String mName;
    juce::String mScreenName;
    bool mCanGiveValueText;
};

/** Told by the host table whenever the value of a host index changed inside the engine. */
class MapperManagerListener
{
public:
    /** A value of -1.0 asks for a fresh read of index. */
    virtual void parameterHasChanged(int index, float value) = 0;

protected:
    ~MapperManagerListener() = default;
};

/** One module parameter word, continuous value (16384 = 1.0). */
class ParameterMapperNormal : public ParameterMapper
{
public:
    ParameterMapperNormal(const juce::String& name, const juce::String& screenName,
                          talvexsynth::SoftwareKernelProgram* program, int programIndex, int slot, int parameter);

    void SetParameter(int index, float value) override;
    /**
        word / 16384. A word of -16384 is a live value of -1.0 (the bipolar curve points reach it);
        it is answered as the float just above -1.0 so the table does not take it for "no value".
    */
    float GetParameter(int index) override;

    int ModuleSlot() const { return mSlot; }
    int ParameterIndex() const { return mParameter; }
    int ProgramIndex() const { return mProgramIndex; }

protected:
    talvexsynth::SoftwareKernelProgram* mProgram;
    int mSlot;
    int mParameter;
    int mProgramIndex;
};

/** One module parameter word with n steps, each step writing its step word (0 ... n - 1 unless changed). */
class ParameterMapperDiscrete : public ParameterMapper
{
public:
    ParameterMapperDiscrete(const juce::String& name, const juce::String& screenName,
                            talvexsynth::SoftwareKernelProgram* program, int programIndex, int slot, int parameter,
                            int steps);

    /** Writes the word of the value's step (steps outside the table are taken as the nearest end). */
    void SetParameter(int index, float value) override;
    /** The first step whose word is the stored word, as a host value; kNoLiveValue when none is. */
    float GetParameter(int index) override;
    /** "On" / "Off" by the step word for two steps, else the step word. */
    juce::String GetValueText(int index, float value) override;

    int ModuleSlot() const { return mSlot; }
    int ParameterIndex() const { return mParameter; }
    int ProgramIndex() const { return mProgramIndex; }
    int StepCount() const { return mStepCount; }
    int StepWord(int i) const { return mStepWords[std::size_t(i)]; }

protected:
    /** Gives the steps the words in order (as many as there are steps). */
    void SetStepWords(std::initializer_list<int> words);
    /** The step of the word stored now, -1 when no step has it. */
    int StoredStep() const;

    talvexsynth::SoftwareKernelProgram* mProgram;
    int mSlot;
    int mParameter;
    int mProgramIndex;
    int mStepCount;
    std::vector<int> mStepWords;
};

/**
    One modulation route chosen among up to 16 sources and 16 destinations, with an amount. Up to
    three host indices (source selector, destination selector, amount; -1 for none) drive it. The
    choice lives in the program's connection list; while no connection exists the table's cached
    values stand in for it. An entry with a negative slot or port is the "none" choice.
*/
class ParameterMapperRouter : public ParameterMapper
{
public:
    static constexpr int kMaxEntries = 16;

    ParameterMapperRouter(const juce::String& name, const juce::String& screenName, ParameterMapping* mapping,
                          talvexsynth::SoftwareKernelProgram* program, int programIndex, int sourceIndex,
                          int destinationIndex, int amountIndex, int tag);

    /** Appends a source (ignored beyond 16). */
    void AddSource(int slot, int output);
    /** Appends a destination (ignored beyond 16). */
    void AddDestination(int slot, int input, int offset);
    /** 0: "%.3f" of the value; 1: "%+.3f" of 2 x value - 1; any other: empty. */
    void SetTextMode(int mode) { mTextMode = mode; }

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    /** The name followed by "S", "D" or "A" for the three roles. */
    juce::String GetName(int index) override;
    juce::String GetValueText(int index, float value) override;

    int SourceIndex() const { return mSourceIndex; }
    int DestinationIndex() const { return mDestinationIndex; }
    int AmountIndex() const { return mAmountIndex; }

protected:
    struct Source
    {
        int slot;
        int output;
    };
    struct Destination
    {
        int slot;
        int input;
        int offset;
    };

    /** The current choice from the table's cache (source 0, destination 0 or amount 1.0 without an index). */
    void CachedChoice(int& source, int& destination, float& amount) const;
    /**
        The given pair first (when asked), then every source and destination in list order: the first
        existing connection sets source, destination and amount. False when none exists.
    */
    bool findConnection(int& source, int& destination, float& amount, bool givenPairFirst) const;
    bool Exists(int source, int destination) const;
    /** Both entries exist and neither is the "none" choice. */
    bool Valid(int source, int destination) const;
    /** The connection of source i and destination j (both within the lists). */
    MapperConnection Route(int source, int destination) const;

    void removeConnection(int source, int destination);
    void makeConnection(int source, int destination, float amount);
    void setAmount(int source, int destination, float amount);

    ParameterMapping* mMapping;
    talvexsynth::SoftwareKernelProgram* mProgram;
    int mTag;
    int mProgramIndex;
    int mSourceIndex;
    int mDestinationIndex;
    int mAmountIndex;
    int mSourceCount = 0;
    int mDestinationCount = 0;
    int mTextMode = 0;
    Source mSources[kMaxEntries] = {};
    Destination mDestinations[kMaxEntries] = {};
};
} // namespace Brivant::Processor
