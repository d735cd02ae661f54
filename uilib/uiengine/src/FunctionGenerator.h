/*
 * Declares the waveform codes, the settings read from an element and the timer-driven generator
 * that uses them. The settings are copied into the generator at construction, so later edits to
 * the struct change nothing. The click and parameter callbacks are empty: the timer alone moves
 * the value.
 */
#pragma once

#include <juce_events/juce_events.h>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
struct BuildContext;

/** The waveforms of the function generator. */
enum FunctionType
{
    kFunctionSquare = 0,
    kFunctionLinear,
    kFunctionExponential,
    kFunctionSine,
    kFunctionCosine,
    kFunctionPureSine,
    kFunctionPureCosine,
    kFunctionRandom
};

/** The code of a waveform name; any other text throws. */
int GetFunctionType(const std::string& name);

struct FunctionGeneratorAttributes
{
    // Both times are in milliseconds, as incrementTime becomes the interval of the JUCE timer.
    int functionTime = 0;
    int incrementTime = 0;
    // The period when the rate parameter is 0; it has no effect with a single parameter.
    int maxTime = 10000;
    int functionType = kFunctionSquare;
    bool reverse = false;
    float lowerBound = 0.0f;
    float upperBound = 1.0f;
};

/** Reads the attributes of a "function-generator" element. */
FunctionGeneratorAttributes GetFunctionGeneratorAttributes(const xml_tools::XmlNode* node);

/** Writes a periodic waveform into a parameter on every tick; a second parameter sets the period. */
class FunctionGenerator : public IViewControlled, public ISmartComponentListener, public Slots, public juce::Timer
{
public:
    FunctionGenerator(const std::string& name, const FunctionGeneratorAttributes& attributes,
                      IParameterControllerGenerator* generator, const std::vector<unsigned int>& paramIds);
    ~FunctionGenerator() override;

    static FunctionGenerator* Create(const xml_tools::XmlNode* node, const std::string& name, BuildContext& context);

    void OnParameterChanged(uint32_t) override {}
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void timerCallback() override;

    float GetCurrentValue() const { return mCurrentValue; }
    int GetTicksPerPeriod() const { return mTicksPerPeriod; }
    int GetFunctionTime() const { return mFunctionTime; }
    int GetCurrentFunctionType() const { return mCurrentFunctionType; }

private:
    float ValueAt(int n) const;
    float StartValue() const;
    void FollowRateParameter(bool squareFallback);

    // Also the state of the square wave, which picks the next bound by comparing with it.
    float mCurrentValue = 0.0f;
    // The step to compute next; once above mTicksPerPeriod it triggers a restart.
    int mTickCounter = 0;
    int mIncrementTime;
    int mFunctionTime;
    int mMaxTime;
    bool mReverse;
    float mLowerBound;
    float mUpperBound;
    int mTicksPerPeriod = 0;
    // The waveform in use: square while a rate parameter leaves at most one tick per period,
    // otherwise mFunctionType.
    int mCurrentFunctionType;
    int mFunctionType;
    // The output comes first, then the optional rate.
    std::vector<unsigned int> mParamIds;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
