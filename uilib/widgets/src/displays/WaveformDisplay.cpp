/*
 * Draws one period of a chosen waveform across the component's width, as a glowing line over a
 * faint fill. Create ties each parameter id to a name, and OnParameterChanged uses that name to
 * store either the shape or the phase. At paint time GenerateShape makes one sample per pixel
 * column, ComputeColumnYs turns the samples into pixel rows and BuildWavePath joins them. The path
 * is rebuilt on each paint, so a change needs just a repaint. Larger samples land lower on the
 * screen, so 1 is near the bottom edge.
 */
#include "displays/WaveformDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "skin/colours/BColour.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr int kMargin = 5;
} // namespace

WaveformDisplay::WaveformDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    // The loop below pairs the lists by index; a repeated id keeps its last name.
    if (ids.size() != names.size())
        throw std::runtime_error("The lists of param id and param name must have the same size");
    for (size_t i = 0; i < ids.size(); ++i)
        mParamNames[static_cast<int>(ids[i])] = names[i];
}

void WaveformDisplay::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    UpdateChildrenBounds();
}

void WaveformDisplay::OnParameterChanged(uint32_t paramId)
{
    const auto it = mParamNames.find(static_cast<int>(paramId));
    if (it == mParamNames.end())
        return;
    const float v = GetParameterController(paramId).GetValue();
    // The shape index is cut, not rounded: 0.74 gives 2, and 4 takes a value of 1.
    if (it->second == kShapeParameter)
        mShape = static_cast<int>(v * 4.0f);
    else if (it->second == kPhaseParameter)
        mPhase = v;
    repaint();
}

float WaveformDisplay::Phase(int i, int count, float offset) const
{
    // Wraps the position into one period: column 50 of 100 with phase 0.75 and offset 0.5 makes
    // 1.75, which wraps to 0.75.
    return std::fmod(static_cast<float>(i) / static_cast<float>(count) + mPhase + offset, 1.0f);
}

void WaveformDisplay::GenerateSine(std::vector<float>& samples, int count) const
{
    // Sine is periodic and needs no wrapping. Without mCentered the sign is flipped, so at phase 0
    // the drawn line first climbs, since smaller samples sit higher.
    const float direction = mCentered ? 1.0f : -1.0f;
    for (int i = 0; i < count; ++i)
        samples.push_back(
            std::sin((static_cast<float>(i) / static_cast<float>(count) + mPhase) * kTwoPi * direction));
}

void WaveformDisplay::GenerateTriangle(std::vector<float>& samples, int count) const
{
    // Samples run from -1 at t = 0 to 1 at t = 0.5 and back. At phase 0 the centred form reaches 1
    // in the middle column, the other at the left edge.
    const float offset = mCentered ? 0.0f : 0.5f;
    for (int i = 0; i < count; ++i)
    {
        const float t = Phase(i, count, offset);
        samples.push_back(t < 0.5f ? 4.0f * t - 1.0f : 3.0f - 4.0f * t);
    }
}

void WaveformDisplay::GenerateSawUp(std::vector<float>& samples, int count) const
{
    // The jump from 1 to -1 falls where t wraps: half a period of offset moves it from the edges
    // to the middle column at phase 0.
    const float offset = mCentered ? 0.5f : 0.0f;
    for (int i = 0; i < count; ++i)
        samples.push_back(2.0f * Phase(i, count, offset) - 1.0f);
}

void WaveformDisplay::GenerateSawDown(std::vector<float>& samples, int count) const
{
    // Each sample is the negative of the one GenerateSawUp gives, with the jump at the same
    // column.
    const float offset = mCentered ? 0.5f : 0.0f;
    for (int i = 0; i < count; ++i)
        samples.push_back(1.0f - 2.0f * Phase(i, count, offset));
}

void WaveformDisplay::GenerateSquare(std::vector<float>& samples, int count) const
{
    // At phase 0 the centred form starts at 1 and drops to -1 at the middle; the other does the
    // reverse.
    const float offset = mCentered ? 0.0f : 0.5f;
    for (int i = 0; i < count; ++i)
        samples.push_back(Phase(i, count, offset) < 0.5f ? 1.0f : -1.0f);
}

std::vector<float> WaveformDisplay::GenerateShape(int count) const
{
    std::vector<float> samples;
    // A negative width would turn into a huge size in the reserve call.
    if (count <= 0)
        return samples;
    samples.reserve(static_cast<size_t>(count));
    switch (mShape)
    {
        case kSine: GenerateSine(samples, count); break;
        case kTriangle: GenerateTriangle(samples, count); break;
        case kSawUp: GenerateSawUp(samples, count); break;
        case kSawDown: GenerateSawDown(samples, count); break;
        case kSquare: GenerateSquare(samples, count); break;
        default: break;
    }
    return samples;
}

int WaveformDisplay::ValueToY(int height, float value, float scale)
{
    // No margin is applied: at height 100 and scale 1, -1 maps to 0, 0.5 to 75 and 1 to 100. The
    // scale must not be zero.
    return static_cast<int>(value / scale * static_cast<float>(height) * 0.5f + static_cast<float>(height) * 0.5f);
}

std::pair<float, float> WaveformDisplay::GetLineWidths() const
{
    // Before the reference height is known the widths are those of the reference size.
    const float r = mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    return {6.0f * r, 32.0f * r};
}

std::vector<int> WaveformDisplay::ComputeColumnYs() const
{
    const std::vector<float> samples = GenerateShape(getWidth());
    std::vector<int> ys;
    if (samples.empty())
        return ys;
    float peak = samples.front();
    for (const float v : samples)
        if (std::fabs(v) > std::fabs(peak))
            peak = v;
    // Samples beyond 1 are shrunk to fit, but smaller ones are not enlarged. At height 110 half is
    // 50, so -1, 0 and 1 become rows 5, 55 and 105.
    const float scale = std::max(1.0f, std::fabs(peak));
    const float half = static_cast<float>(getHeight() - 2 * kMargin) * 0.5f;
    ys.reserve(samples.size());
    for (const float v : samples)
        ys.push_back(static_cast<int>(v / scale * half + half) + kMargin);
    return ys;
}

juce::Path WaveformDisplay::BuildWavePath() const
{
    juce::Path path;
    const std::vector<int> ys = ComputeColumnYs();
    if (ys.empty())
        return path;
    // Starting left of the component keeps the stroke's lead-in and the fill's left side out of
    // view.
    path.startNewSubPath(-100.0f, static_cast<float>(getHeight()));
    path.lineTo(-50.0f, static_cast<float>(ys.front()));
    for (size_t i = 0; i < ys.size(); ++i)
        path.lineTo(static_cast<float>(i), static_cast<float>(ys[i]));
    return path;
}

void WaveformDisplay::DrawComponent(juce::Graphics& g)
{
    SmartComponent::DrawComponent(g);
    juce::Graphics::ScopedSaveState state(g);
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(mAxisColour);
    g.drawLine(0.0f, static_cast<float>(h / 2), static_cast<float>(w), static_cast<float>(h / 2));
    if (mCentered)
        g.drawLine(static_cast<float>(w / 2), 0.0f, static_cast<float>(w / 2), static_cast<float>(h));
    g.setColour(mWaveColour);
    juce::Path path = BuildWavePath();
    if (path.isEmpty())
        return;
    const auto [lineWidth, glowWidth] = GetLineWidths();
    // The glow gets a copy before the corner is added; otherwise the line would also run to the
    // bottom right. With the corner, the fill closes along the bottom edge.
    BLookAndFeel::getInstance()->DrawGlowingPath(g, juce::Path(path), mWaveColour, lineWidth, glowWidth);
    path.lineTo(static_cast<float>(w), static_cast<float>(h));
    g.setColour(mWaveColour.withAlpha(0.15f));
    g.fillPath(path, juce::AffineTransform());
}

WaveformDisplay* WaveformDisplay::Create(const xml_tools::XmlNode* node, const std::string& name,
                                         DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    std::vector<uint32_t> ids = parameters.ids;
    std::vector<std::string> names = parameters.names;
    if (ids.empty())
    {
        ids = {parameters.id};
        names = {parameters.name};
    }
    else if (names.size() != ids.size())
        names = parameters.titles; // an untitled child is known by its parameter's name, filled in below
    // Pads missing names with empty strings, so the constructor's size check passes and the loop
    // below can fill them from the controllers.
    names.resize(ids.size());
    // Held in a unique_ptr so that an exception while attributes are read frees the display;
    // release then hands it to the caller.
    auto display = std::make_unique<WaveformDisplay>(name, context.mGenerator, ids, names);
    for (auto& [id, parameterName] : display->mParamNames)
        if (parameterName.empty())
            parameterName = display->GetParameterController(static_cast<uint32_t>(id)).GetName();
    if (const xml_tools::XmlAttribute* colour = node->first_attribute("wave-color"))
        display->mWaveColour = BColour::GetColourFromAttribute(colour, context);
    if (const xml_tools::XmlAttribute* centered = node->first_attribute("centered"))
        display->mCentered = xml_tools::ParseBoolAttribute(centered->value(), name, "centered");
    if (const xml_tools::XmlAttribute* colour = node->first_attribute("axis-color"))
        display->mAxisColour = BColour::GetColourFromAttribute(colour, context);
    return display.release();
}

BRIVANT_UI_REGISTRATION(widgets_waveform_display)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        WaveformDisplay::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return WaveformDisplay::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
