/*
 * Draws one curve that is the sum of several sine partials, with amplitudes and phases taken from
 * parameters. OnParameterChanged stores each new value and asks for a repaint, and every paint
 * recomputes the chain from samples through pixel rows to a path. The "Animate" slot starts a
 * timer that changes a common scale for the curve's height, so it grows out of the middle line.
 */
#include "displays/AdditiveWaveformDisplay.h"

#include <algorithm>
#include <cmath>

#include "description/BuildContext.h"
#include "uiengine/Easing.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr int kAnimationPeriodMs = 50;
constexpr float kAnimationSteps = 10.0f;
} // namespace

// The order of the ids matters: OnParameterChanged tells from an id's position in this list which
// partial it drives.
AdditiveWaveformDisplay::AdditiveWaveformDisplay(const std::string& name,
                                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                                 const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds)
{
    RegisterSlot("Animate", DeclarativeUI::kSignalVoid, std::function<void()>([this] { Animate(); }));
}

AdditiveWaveformDisplay::~AdditiveWaveformDisplay()
{
    stopTimer();
}

void AdditiveWaveformDisplay::Animate()
{
    // A request during a running animation is ignored, so the curve does not jump back to the
    // start.
    if (isTimerRunning())
        return;
    mAnimationStep = 0;
    startTimer(kAnimationPeriodMs);
}

void AdditiveWaveformDisplay::timerCallback()
{
    // The step runs from 0, so step 5 gives 0.5 and step 10 gives 1, about 550 ms after the start.
    // The eased value, not the step count, ends the animation.
    const float f = static_cast<float>(mAnimationStep) / kAnimationSteps;
    mAnimationScale = DeclarativeUI::ApplyEasing(DeclarativeUI::kEasingInOutQuart, f);
    if (mAnimationScale >= 1.0f)
    {
        stopTimer();
        mAnimationScale = 1.0f;
    }
    ++mAnimationStep;
    repaint();
}

void AdditiveWaveformDisplay::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
}

void AdditiveWaveformDisplay::OnParameterChanged(uint32_t paramId)
{
    const auto it = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    if (it == mParamIds.end())
        return;
    const size_t position = static_cast<size_t>(it - mParamIds.begin());
    // Ids past the two groups are ignored, which also keeps both array indices in range. The first
    // kPartialCount positions are amplitudes and the next kPartialCount are phases, so position
    // kPartialCount is the phase of the first partial.
    if (position >= 2 * kPartialCount)
        return;
    const float value = GetParameterController(paramId).GetValue();
    if (position < kPartialCount)
        mAmplitudes[position] = value;
    else
        mPhases[position - kPartialCount] = value;
    repaint();
}

float AdditiveWaveformDisplay::GetLineThickness() const
{
    // Before (or without) a reference height the line keeps its built thickness.
    return mReferenceHeight > 0 ? 2.0f * static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 2.0f;
}

// Computes one sample for each pixel column, and none when the width is zero.
std::vector<float> AdditiveWaveformDisplay::ComputeSamples() const
{
    const int w = getWidth();
    std::vector<float> samples;
    if (w <= 0)
        return samples;
    samples.reserve(static_cast<size_t>(w));
    const float span = static_cast<float>(w) - GetLineThickness();
    for (int i = 0; i < w; ++i)
    {
        // At width 202 and thickness 2 the span is 200, so column 100 gives t = 0.5 and column 200
        // completes the cycle. A span of zero would divide by zero, so t stays 0 then.
        const float t = span != 0.0f ? static_cast<float>(i) / span : 0.0f;
        float sum = 0.0f;
        for (int k = 1; k <= kPartialCount; ++k)
        {
            const double a = mAmplitudes[static_cast<size_t>(k - 1)];
            const double phase = mPhases[static_cast<size_t>(k - 1)];
            // Partial k runs through k cycles across the span. The phase counts in cycles too, so
            // 0.25 shifts a partial by a quarter of its own period.
            sum += static_cast<float>(a * std::sin(kTwoPi * (k * static_cast<double>(t) + phase)));
        }
        samples.push_back(sum);
    }
    return samples;
}

std::vector<int> AdditiveWaveformDisplay::ComputeColumnYs() const
{
    const int h = getHeight();
    const std::vector<float> samples = ComputeSamples();
    float peak = 0.0f;
    for (const float s : samples)
        if (std::fabs(s) > std::fabs(peak))
            peak = s;
    // The floor of 1 means that loud curves are scaled down to fit, while quiet ones keep their
    // size and are not blown up.
    const float norm = std::max(1.0f, std::fabs(peak));
    const int h2 = h / 2;
    // Leaves room for the line at top and bottom. With height 100 and thickness 2, r is 48 and the
    // middle is 50, so at full scale a normalised 1 lands on row 98 and -1 on row 2; positive
    // samples point downwards.
    const int r = static_cast<int>(static_cast<float>(h) - 2.0f * GetLineThickness()) / 2;
    std::vector<int> ys;
    ys.reserve(samples.size());
    for (const float s : samples)
        ys.push_back(static_cast<int>(s / norm * static_cast<float>(r) * mAnimationScale + static_cast<float>(h2)));
    return ys;
}

juce::Path AdditiveWaveformDisplay::BuildCurvePath() const
{
    juce::Path path;
    // Starts at mid-height on the left edge, the level to which DrawComponent later closes the
    // filled shape.
    path.startNewSubPath(0.0f, static_cast<float>(getHeight()) * 0.5f);
    const std::vector<int> ys = ComputeColumnYs();
    for (size_t i = 0; i < ys.size(); ++i)
        path.lineTo(static_cast<float>(i), static_cast<float>(ys[i]));
    return path;
}

void AdditiveWaveformDisplay::DrawComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float thickness = GetLineThickness();
    juce::Path path = BuildCurvePath();
    const float h2 = static_cast<float>(h / 2);
    g.setColour(juce::Colour(kCentreLineColour));
    g.drawLine(0.0f, h2, static_cast<float>(w), h2, thickness);
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, w, h);
    g.setColour(mForegroundColour);
    g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // The path is extended and closed only after it has been stroked. Doing this earlier would
    // draw the closing edges as part of the curve.
    path.lineTo(static_cast<float>(w), static_cast<float>(h) * 0.5f);
    path.closeSubPath();
    g.setColour(mForegroundColour.withAlpha(0.15f));
    g.fillPath(path);
}

AdditiveWaveformDisplay* AdditiveWaveformDisplay::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                         DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    // A node that yields no id list falls back to its single id, which then sits at position 0 and
    // drives the first amplitude.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    return new AdditiveWaveformDisplay(name, context.mGenerator, ids);
}

BRIVANT_UI_REGISTRATION(widgets_additive_waveform_display)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        AdditiveWaveformDisplay::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                          DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return AdditiveWaveformDisplay::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
