/*
 * Turns host values into words or connections of the synth program and reads them back. The normal
 * mapper passes a value to one word, the discrete mapper goes through a table of step words, and
 * the router moves a connection among lists of sources and destinations. When the program holds
 * nothing that matches a step or route, GetParameter returns kNoLiveValue, which the parameter
 * table answers with its cached value. The router also reads that cache for its current choices,
 * so it depends on the table storing a new value after SetParameter returns, not before.
 */
#include "processor_mappers/ParameterMapper.h"

#include "processor_mappers/ParameterMapping.h"

#include <engine/Software/SoftwareKernelProgram.h>

#include <cmath>

namespace Brivant::Processor
{
ParameterMapper::ParameterMapper(const juce::String& name, const juce::String& screenName, bool canGiveValueText)
    : mName(name), mScreenName(screenName), mCanGiveValueText(canGiveValueText)
{
}

juce::String ParameterMapper::GetName(int)
{
    return mName;
}

juce::String ParameterMapper::GetScreenName(int)
{
    return mScreenName;
}

bool ParameterMapper::CanGiveValueText(int)
{
    return mCanGiveValueText;
}

juce::String ParameterMapper::GetValueText(int, float value)
{
    return FormatValue(value);
}

// ---------------------------------------------------------------------------------------------

ParameterMapperNormal::ParameterMapperNormal(const juce::String& name, const juce::String& screenName,
                                             talvexsynth::SoftwareKernelProgram* program, int programIndex,
                                             int slot, int parameter)
    : ParameterMapper(name, screenName, false),
      mProgram(program),
      mSlot(slot),
      mParameter(parameter),
      mProgramIndex(programIndex)
{
}

void ParameterMapperNormal::SetParameter(int index, float value)
{
    mProgram->setParameter(mProgramIndex, mSlot, mParameter, FitWordValue(value), -1, index);
}

float ParameterMapperNormal::GetParameter(int)
{
    const float value = mProgram->getFloatParameter(mProgramIndex, mSlot, mParameter);
    // A genuine reading that happens to equal the marker is moved by one float step towards 0;
    // otherwise the table would take it for a missing value and return its cache instead.
    return value == kNoLiveValue ? std::nextafter(kNoLiveValue, 0.0f) : value;
}

// ---------------------------------------------------------------------------------------------

ParameterMapperDiscrete::ParameterMapperDiscrete(const juce::String& name, const juce::String& screenName,
                                                 talvexsynth::SoftwareKernelProgram* program, int programIndex,
                                                 int slot, int parameter, int steps)
    : ParameterMapper(name, screenName, true),
      mProgram(program),
      mSlot(slot),
      mParameter(parameter),
      mProgramIndex(programIndex),
      mStepCount(steps < 1 ? 1 : steps),
      mStepWords(std::size_t(mStepCount))
{
    // Each step starts out writing its own number, so a mapper whose words are 0, 1, 2 and so on
    // needs no SetStepWords call.
    for (int i = 0; i < mStepCount; ++i)
        mStepWords[std::size_t(i)] = i;
}

void ParameterMapperDiscrete::SetParameter(int index, float value)
{
    const int step = ClampedStepOf(value, mStepCount);
    mProgram->setParameter(mProgramIndex, mSlot, mParameter, StepWord(step), -1, index);
}

void ParameterMapperDiscrete::SetStepWords(std::initializer_list<int> words)
{
    // Surplus words are ignored, and steps without a new word keep the one they had.
    std::size_t i = 0;
    for (const int word : words)
        if (i < mStepWords.size())
            mStepWords[i++] = word;
}

int ParameterMapperDiscrete::StoredStep() const
{
    // The lowest matching step wins, so words used twice cannot be told apart: with 3, 0, 1, 1 a
    // stored 1 gives step 2, not 3. A word outside the table gives -1.
    const int word = mProgram->getParameter(mProgramIndex, mSlot, mParameter);
    for (int j = 0; j < mStepCount; ++j)
        if (StepWord(j) == word)
            return j;
    return -1;
}

float ParameterMapperDiscrete::GetParameter(int)
{
    const int step = StoredStep();
    return step < 0 ? kNoLiveValue : StepValue(step, mStepCount);
}

juce::String ParameterMapperDiscrete::GetValueText(int, float value)
{
    // Apart from the two-step On/Off case, the text shows the word written to the program, not the
    // step number.
    const int word = StepWord(ClampedStepOf(value, mStepCount));
    if (mStepCount == 2)
        return word != 0 ? "On" : "Off";
    return juce::String(word);
}

// ---------------------------------------------------------------------------------------------

ParameterMapperRouter::ParameterMapperRouter(const juce::String& name, const juce::String& screenName,
                                             ParameterMapping* mapping, talvexsynth::SoftwareKernelProgram* program,
                                             int programIndex, int sourceIndex, int destinationIndex,
                                             int amountIndex, int tag)
    : ParameterMapper(name, screenName, true),
      mMapping(mapping),
      mProgram(program),
      mTag(tag),
      mProgramIndex(programIndex),
      mSourceIndex(sourceIndex),
      mDestinationIndex(destinationIndex),
      mAmountIndex(amountIndex)
{
}

void ParameterMapperRouter::AddSource(int slot, int output)
{
    // Entries beyond kMaxEntries are dropped silently. Call order numbers the steps and the count
    // scales the host value, so add all entries before the first set or read.
    if (mSourceCount < kMaxEntries)
        mSources[mSourceCount++] = {slot, output};
}

void ParameterMapperRouter::AddDestination(int slot, int input, int offset)
{
    if (mDestinationCount < kMaxEntries)
        mDestinations[mDestinationCount++] = {slot, input, offset};
}

bool ParameterMapperRouter::Valid(int source, int destination) const
{
    // An entry with a negative slot, output or input still takes up a step but cannot be
    // connected, so choosing it leaves the route unconnected.
    if (source < 0 || source >= mSourceCount || destination < 0 || destination >= mDestinationCount)
        return false;
    const Source& s = mSources[source];
    const Destination& d = mDestinations[destination];
    return s.slot >= 0 && s.output >= 0 && d.slot >= 0 && d.input >= 0;
}

MapperConnection ParameterMapperRouter::Route(int source, int destination) const
{
    // Indexes the arrays unchecked; callers test Valid first.
    const Source& s = mSources[source];
    const Destination& d = mDestinations[destination];
    return {s.slot, s.output, mTag, d.slot, d.input};
}

bool ParameterMapperRouter::Exists(int source, int destination) const
{
    return Valid(source, destination) && Route(source, destination).ExistsIn(*mProgram, mProgramIndex);
}

void ParameterMapperRouter::CachedChoice(int& source, int& destination, float& amount) const
{
    // An index of -1 means the router has no such parameter: source and destination then stay at
    // entry 0 and the amount at full, 1.
    source = mSourceIndex == -1 ? 0 : ClampedStepOf(mMapping->GetCacheValue(mSourceIndex), mSourceCount);
    destination =
        mDestinationIndex == -1 ? 0 : ClampedStepOf(mMapping->GetCacheValue(mDestinationIndex), mDestinationCount);
    amount = mAmountIndex == -1 ? 1.0f : mMapping->GetCacheValue(mAmountIndex);
}

bool ParameterMapperRouter::findConnection(int& source, int& destination, float& amount, bool givenPairFirst) const
{
    auto take = [this, &source, &destination, &amount](int i, int j) {
        source = i;
        destination = j;
        amount = WordValue(Route(i, j).AmountIn(*mProgram, mProgramIndex));
        return true;
    };
    // The preferred pair matters when several routes exist at once: a set then acts on the cached
    // choice, not on whichever route the scan meets first.
    if (givenPairFirst && Exists(source, destination))
        return take(source, destination);
    // Sources form the outer loop, so source 0 with destination 1 is found before source 1 with
    // destination 0. If nothing is found, the caller's three values stay untouched.
    for (int i = 0; i < mSourceCount; ++i)
        for (int j = 0; j < mDestinationCount; ++j)
            if (Exists(i, j))
                return take(i, j);
    return false;
}

void ParameterMapperRouter::removeConnection(int source, int destination)
{
    if (Valid(source, destination))
        Route(source, destination).Remove(*mProgram, mProgramIndex);
}

void ParameterMapperRouter::makeConnection(int source, int destination, float amount)
{
    if (Valid(source, destination))
        Route(source, destination)
            .Add(*mProgram, mProgramIndex, AmountWord(amount), mDestinations[destination].offset);
}

void ParameterMapperRouter::setAmount(int source, int destination, float amount)
{
    if (Valid(source, destination))
        Route(source, destination).SetAmount(*mProgram, mProgramIndex, AmountWord(amount));
}

void ParameterMapperRouter::SetParameter(int index, float value)
{
    int source = 0;
    int destination = 0;
    float amount = 1.0f;
    // The cache still holds the choices from before this set. A route found in the program then
    // overrides them, including the amount.
    CachedChoice(source, destination, amount);
    const bool found = findConnection(source, destination, amount, true);

    if (index == mSourceIndex)
    {
        // The old route has to go before the new one is made, or both would remain. With source 0
        // on destination 1 at amount 0.25, choosing source 2 removes 0 to 1 and makes 2 to 1,
        // again at 0.25.
        if (found)
            removeConnection(source, destination);
        makeConnection(ClampedStepOf(value, mSourceCount), destination, amount);
    }
    else if (index == mDestinationIndex)
    {
        if (found)
            removeConnection(source, destination);
        // If the chosen entry is not valid, nothing is made here. A later valid choice finds no
        // route and starts again from the cached source and amount.
        makeConnection(source, ClampedStepOf(value, mDestinationCount), amount);
    }
    else if (index == mAmountIndex)
    {
        setAmount(source, destination, value);
    }
}

float ParameterMapperRouter::GetParameter(int index)
{
    int source = 0;
    int destination = 0;
    float amount = 0.0f;
    // The search ignores the cached choice here, so a read reports the first route the program
    // really contains.
    if (!findConnection(source, destination, amount, false))
        return kNoLiveValue;
    if (index == mSourceIndex)
        return StepValue(source, mSourceCount);
    if (index == mDestinationIndex)
        return StepValue(destination, mDestinationCount);
    if (index == mAmountIndex)
        return amount;
    return kNoLiveValue;
}

juce::String ParameterMapperRouter::GetName(int index)
{
    if (index == mSourceIndex)
        return mName + "S";
    if (index == mDestinationIndex)
        return mName + "D";
    if (index == mAmountIndex)
        return mName + "A";
    return mName;
}

juce::String ParameterMapperRouter::GetValueText(int, float value)
{
    if (mTextMode == 0)
        return FormatValue(value);
    // Shows 0 to 1 as a signed range: 0.75 gives 2 x 0.75 - 1 and reads +0.500.
    if (mTextMode == 1)
        return juce::String::formatted("%+.3f", double(2.0f * value - 1.0f));
    return {};
}
} // namespace Brivant::Processor
