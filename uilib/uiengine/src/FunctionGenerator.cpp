/*
 * Drives a parameter with a waveform from a JUCE timer. Create reads and checks the XML
 * attributes, the constructor derives the ticks per period and starts the timer, and each callback
 * computes one value and writes it to the first parameter. When a second parameter is given, its
 * value is read again on every tick and replaces the configured period.
 */
#include "FunctionGenerator.h"

#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <map>

#include "description/BuildContext.h"
#include "uiengine/ParametersAttributes.h"
#include "description/PixelMath.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
int GetFunctionType(const std::string& name)
{
    static const std::map<std::string, int> types{
        {"square", kFunctionSquare},       {"linear", kFunctionLinear},         {"exponential", kFunctionExponential},
        {"sine", kFunctionSine},           {"cosine", kFunctionCosine},         {"pure-sine", kFunctionPureSine},
        {"pure-cosine", kFunctionPureCosine}, {"random", kFunctionRandom}};
    const auto it = types.find(name);
    if (it == types.end())
        BRIVANT_THROW("Invalid function type : " + name);
    return it->second;
}

FunctionGeneratorAttributes GetFunctionGeneratorAttributes(const xml_tools::XmlNode* node)
{
    FunctionGeneratorAttributes result;
    const auto required = [&](const char* name)
    {
        const xml_tools::XmlAttribute* a = xml_tools::RequiredAttribute(node, name);
        return std::string(a->value());
    };
    result.incrementTime = CheckedNumbers::ReadInt(required("increment-time"), INT_MIN, INT_MAX);
    // The increment must stay below half of this time: 1000 allows 1 to 499, which leaves at least
    // two ticks per period.
    result.functionTime = CheckedNumbers::ReadInt(required("function-time"), INT_MIN, INT_MAX);
    // A period of no tick would divide by zero.
    if (result.incrementTime >= result.functionTime / 2 || result.incrementTime <= 0)
        BRIVANT_THROW("Invalid increment time for this action");
    result.functionType = GetFunctionType(required("function-type"));
    if (const auto* a = node->first_attribute("reverse"))
        result.reverse = xml_tools::ParseBoolAttribute(a->value(), UIBuilderUtils::NodeName(node), "reverse");
    if (const auto* a = node->first_attribute("max-time"))
        result.maxTime = CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX);
    if (const auto* min = node->first_attribute("min-val"))
    {
        const xml_tools::XmlAttribute* max = xml_tools::RequiredAttribute(node, "max-val");
        result.lowerBound = CheckedNumbers::ReadFloat(min->value(), -FLT_MAX, FLT_MAX);
        result.upperBound = CheckedNumbers::ReadFloat(max->value(), -FLT_MAX, FLT_MAX);
        if (result.upperBound < result.lowerBound)
            BRIVANT_THROW("Invalid range : min is higher than max");
        // Bounds of -0.5 and 1.5 become 0 and 1. The negated tests also replace a NaN, for which a
        // plain comparison would be false.
        if (!(result.lowerBound > 0.0f))
            result.lowerBound = 0.0f;
        if (!(result.upperBound < 1.0f))
            result.upperBound = 1.0f;
    }
    return result;
}

FunctionGenerator* FunctionGenerator::Create(const xml_tools::XmlNode* node, const std::string& name, BuildContext& context)
{
    const ParameterAttributes parameters = ReadParametersAttributes(node, name, context);
    const FunctionGeneratorAttributes attributes = GetFunctionGeneratorAttributes(node);
    // The order matters: the first id is written, the second sets the rate. The single id is used
    // when the list is empty.
    std::vector<unsigned int> ids(parameters.ids.begin(), parameters.ids.end());
    if (ids.empty())
        ids.push_back(parameters.id);
    return new FunctionGenerator(name, attributes, context.mGenerator, ids);
}

FunctionGenerator::FunctionGenerator(const std::string& name, const FunctionGeneratorAttributes& attributes,
                                     IParameterControllerGenerator* generator, const std::vector<unsigned int>& paramIds)
    : IViewControlled(generator, std::vector<uint32_t>(paramIds.begin(), paramIds.end()), nullptr),
      ISmartComponentListener(name),
      mIncrementTime(attributes.incrementTime),
      mFunctionTime(attributes.functionTime),
      mMaxTime(attributes.maxTime),
      mReverse(attributes.reverse),
      mLowerBound(attributes.lowerBound),
      mUpperBound(attributes.upperBound),
      mCurrentFunctionType(attributes.functionType),
      mFunctionType(attributes.functionType),
      mParamIds(paramIds)
{
    if (mParamIds.size() >= 3)
        BRIVANT_THROW("Too many parameters attached to this function, only 2 parameters can be used");
    if (mIncrementTime <= 0)
        BRIVANT_THROW("Invalid increment time for this action");
    // This replaces the configured period before the ticks are derived from it; the waveform is
    // left alone until the first tick.
    if (mParamIds.size() == 2)
        FollowRateParameter(false);
    mCurrentValue = mReverse ? mUpperBound : mLowerBound;
    mTickCounter = 0;
    mTicksPerPeriod = static_cast<int>(std::floor(static_cast<double>(mFunctionTime) / mIncrementTime));
    startTimer(mIncrementTime);
}

FunctionGenerator::~FunctionGenerator()
{
    // Stopped here because the timer base is destroyed after this class's members, and a callback
    // must not find them gone.
    stopTimer();
}

// Rate 0 gives a period of mMaxTime and rate 1 a single increment. With an increment of 100, a
// maximum of 10000 and a rate of 0.5, the period is 100 + 0.5 * 9900 = 5050, or 50 ticks.
void FunctionGenerator::FollowRateParameter(bool squareFallback)
{
    const float x = GetParameterController(mParamIds[1]).GetValue();
    mFunctionTime = ToPixels(static_cast<float>(mIncrementTime) + (1.0f - x) * static_cast<float>(mMaxTime - mIncrementTime));
    mTicksPerPeriod = ToPixels(std::floor(static_cast<double>(mFunctionTime) / mIncrementTime));
    // One tick cannot carry a curve, so the output toggles between the bounds until the rate drops
    // and the chosen waveform returns.
    if (squareFallback)
        mCurrentFunctionType = mTicksPerPeriod > 1 ? mFunctionType : kFunctionSquare;
}

// For linear, exponential, sine and cosine this equals ValueAt(0): with bounds 0.2 and 0.8, sine
// starts at 0.5 and cosine at 0.8.
float FunctionGenerator::StartValue() const
{
    const float m = mLowerBound;
    const float big = mUpperBound;
    switch (mCurrentFunctionType)
    {
        case kFunctionCosine: return big;
        case kFunctionSine: return (big - m) * 0.5f + m;
        case kFunctionSquare: return mCurrentValue == m ? big : m;
        default: return mReverse ? big : m;
    }
}

float FunctionGenerator::ValueAt(int n) const
{
    const float m = mLowerBound;
    const float big = mUpperBound;
    const float count = static_cast<float>(mTicksPerPeriod > 0 ? mTicksPerPeriod : 1);
    const float fraction = static_cast<float>(n) / count;
    const float angle = static_cast<float>(n) * 6.2831855f / count;
    switch (mCurrentFunctionType)
    {
        // No phase is used: each tick picks the upper bound if mCurrentValue is exactly the lower
        // one, and the lower bound otherwise.
        case kFunctionSquare: return mCurrentValue == m ? big : m;
        case kFunctionLinear: return mReverse ? big - (big - m) * fraction : m + (big - m) * fraction;
        case kFunctionExponential:
        {
            const auto e = static_cast<float>(std::exp(static_cast<double>(static_cast<float>(n) * -5.0f / count)));
            // At the last tick e is exp(-5), about 0.0067, so the curve covers some 99.3 percent
            // of the range before it restarts.
            float value = mReverse ? m + (big - m) * e : m + (big - m) * (1.0f - e);
            if (m > value)
                value = m;
            else if (value > big)
                value = big;
            return value;
        }
        case kFunctionSine:
            return static_cast<float>((big + m) * 0.5 + static_cast<double>(big - m) * std::sin(static_cast<double>(angle)) * 0.5);
        case kFunctionCosine:
            return static_cast<float>((big + m) * 0.5 + static_cast<double>(big - m) * std::cos(static_cast<double>(angle)) * 0.5);
        // Centred on zero with the whole range as amplitude: bounds 0 and 1 swing from -1 to 1,
        // where the plain sine stays between the bounds.
        case kFunctionPureSine: return static_cast<float>(static_cast<double>(big - m) * std::sin(static_cast<double>(angle)));
        case kFunctionPureCosine: return static_cast<float>(static_cast<double>(big - m) * std::cos(static_cast<double>(angle)));
        case kFunctionRandom: return m + (big - m) * juce::Random::getSystemRandom().nextFloat();
        default: return mCurrentValue;
    }
}

void FunctionGenerator::timerCallback()
{
    if (mParamIds.size() == 2)
        FollowRateParameter(true);
    // The counter runs up to mTicksPerPeriod itself, so a linear ramp reaches its far bound: with
    // 10 ticks, n goes from 0 to 10 and the next call takes StartValue. A rate change that
    // shortens the period below the counter also restarts the wave.
    if (mTickCounter > mTicksPerPeriod)
    {
        mTickCounter = 0;
        mCurrentValue = StartValue();
        mTickCounter = 1;
    }
    else
    {
        mCurrentValue = ValueAt(mTickCounter);
        ++mTickCounter;
    }
    SetParamValue(mParamIds.front(), mCurrentValue, true);
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
