#pragma once

#include <boost/signals2.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** Mouse tools of the histogram (slot "SwitchTool"). */
enum HistogramTool
{
    kHistogramDraw = 0,
    kHistogramLine = 1,
    kHistogramErase = 2,
    kHistogramScale = 3,
    kHistogramAutomatic = 4
};

/** Families of bars left editable (slot "SwitchRestriction"). */
enum HistogramRestriction
{
    kHistogramNoRestriction = 0,
    kHistogramOdd = 1,
    kHistogramEven = 2,
    kHistogramPowersOfTwo = 3,
    kHistogramThreeTimesPowersOfTwo = 4
};

/** Spectra the bars can be filled with. */
enum HistogramPreset
{
    kHistogramZero = 0,
    kHistogramSine = 1,
    kHistogramSawtooth = 2,
    kHistogramTriangle = 3,
    kHistogramSquare = 4,
    kHistogramTrianglePhases = 5
};

/**
    A bar graph with one bar per bound parameter, edited with drawing, line, erase and scale tools,
    filled with harmonic presets and replayed with a growing animation. In signed mode the bars grow
    from the middle line; a shift shows every value offset modulo 1.
*/
class Histogram : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr const char* kTag = "histogram";
    static constexpr int kAnimationPeriodMs = 50;
    static constexpr int kAnimationSteps = 10;

    Histogram(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              std::vector<uint32_t> paramIds, int barsCount, bool isSigned, float shift);
    ~Histogram() override;

    void OnParameterChanged(uint32_t paramId) override;
    void timerCallback() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void DrawComponent(juce::Graphics& g) override;

    /** Writes bar index (and its parameter, silently) unless respectLocks is set and the bar is locked. */
    void SetBarValue(int index, bool respectLocks, float value);
    void SetBarRange(int first, int last, float value);
    void SetBarLine(int first, int last, float firstValue, float lastValue);
    void ScaleBars(int y);
    void ApplyTool(int x, int y, const juce::MouseEvent& event);
    void SetRestriction(int restriction);
    void SetHarmonics(int preset);
    /** Starts the growing animation unless one runs. */
    void Animate();

    /** Bar index and value under a pointer position. */
    std::pair<int, float> MapPointer(int x, int y) const;

    int GetBarsCount() const { return mBarsCount; }
    bool IsSigned() const { return mIsSigned; }
    float GetShift() const { return mShift; }
    float GetDefaultValue() const { return mDefaultValue; }
    const std::vector<float>& GetBarValues() const { return mBarValues; }
    const std::vector<float>& GetScaleReference() const { return mScaleReference; }
    const std::vector<float>& GetAnimationTargets() const { return mAnimationTargets; }
    bool IsBarLocked(int index) const { return mLockedBars[static_cast<size_t>(index)]; }
    int GetTool() const { return mTool; }
    int GetRestriction() const { return mRestriction; }
    int GetAnimationStep() const { return mAnimationStep; }

    static Histogram* Create(const xml_tools::XmlNode* node, const std::string& name,
                             DeclarativeUI::BuildContext& context);

    boost::signals2::signal<void()> mAnimationTriggered;

private:
    float Wrap(float x) const;
    float DisplayValue(int index, float parameterValue) const;

    std::vector<uint32_t> mParamIds;
    int mBarsCount;
    bool mIsSigned;
    float mShift;
    float mDefaultValue;
    std::vector<float> mBarValues;
    std::vector<float> mScaleReference;
    std::vector<bool> mLockedBars;
    std::vector<float> mAnimationTargets;
    int mAnimationStep = 0;
    bool mIsPressed = false;
    bool mIsDragging = false;
    int mPressedIndex = -1;
    int mCurrentIndex = -1;
    float mPressValue = 0.0f;
    float mCurrentValue = 0.0f;
    float mReferenceY = 0.0f;
    int mTool = kHistogramDraw;
    int mRestriction = kHistogramNoRestriction;
};
} // namespace Brivant::JuceBrivantLib
