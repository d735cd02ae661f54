#pragma once

#include <cstdint>
#include <string>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    A level meter: one parameter, taken as a linear amplitude, shown as a bar on a piecewise
    decibel scale from -70 dB to 0 dB. A plain meter follows every change; a go-back-to-zero meter
    samples every 40 ms, jumps to new highs and falls back linearly; a peak meter follows the value
    and shows a marker that holds and then falls. The bar is a colour fill or part of a picture.
*/
class VuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr const char* kTag = "vumeter";
    static constexpr const char* kForegroundImageKey = "fg-image";
    /** The sampling period of the falling modes, in milliseconds. */
    static constexpr int kTickPeriod = 40;

    static VuMeter* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context);

    VuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
            bool vertical, bool goBackToZero, int timeToZeroMs, bool showPeak, int timeShowPeakMs);
    ~VuMeter() override;

    void DrawComponent(juce::Graphics& g) override;
    virtual void OnParameterChanged(uint32_t paramId) override;
    void timerCallback() override;

    /** The bar position of a linear amplitude: 0 at -70 dB and below, 1 at 0 dB, rising further above. */
    static float LevelToPosition(float value);

    float GetLevel() const { return mLevel; }
    float GetPeak() const { return mPeak; }
    int GetCountdown() const { return mCountdown; }
    int GetFallTicks() const { return mFallTicks; }
    int GetHoldTicks() const { return mHoldTicks; }
    bool IsVertical() const { return mVertical; }
    bool GoesBackToZero() const { return mGoBackToZero; }
    bool ShowsPeak() const { return mShowPeak; }

private:
    float CurrentPosition();
    /** Draws part of the picture matching rectangle, or fills it with the background colour. */
    void FillPart(juce::Graphics& g, const juce::Image* picture, const juce::Rectangle<int>& rectangle, bool atLeastOnePixel);

    bool mVertical;
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    float mDecrement = 0.0f;
    bool mGoBackToZero;
    int mFallTicks;
    int mCountdown = 0;
    bool mShowPeak;
    int mHoldTicks;
};
} // namespace Brivant::JuceBrivantLib
