#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/**
    The display of a two-LFO modulator: crossed axes turning with the modulator, a dot at its
    output and a fading trail of its last 50 positions that shrinks back into the dot once the
    values stop changing. Display only; bound to x, y and the cosine and sine of the rotation.
*/
class GalaxyScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr const char* kTag = "galaxy-screen";
    static constexpr const char* kBackgroundColourAttribute = "background-color";
    static constexpr const char* kAxisColourAttribute = "axis-color";
    static constexpr int kTrailLength = 50;
    static constexpr int kTimerMs = 70;

    GalaxyScreen(const std::string& name, const std::pair<juce::Colour, juce::Colour>& colours,
                 DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~GalaxyScreen() override;

    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void OnParameterChanged(uint32_t paramId) override;
    void timerCallback() override;

    /** Takes the dot and rotation from the parameters when both coordinates changed; restarts the trail's collapse. */
    void UpdateFromParameters();
    /** The square area and the dot size from the current size. */
    void UpdateGeometry();
    /** Draws text on one line from the origin, through transform. */
    static void DrawTransformedText(juce::Graphics& g, const std::string& text, const juce::AffineTransform& transform);
    /** clamp(int(n v), 0, n - 1). */
    static int ValueToIndex(int n, float v);
    /** The angle of the "+" end of the first axis for a rotation's cosine and sine. */
    static float LabelAngle(float c, float s);

    float GetMargin() const { return mMargin; }
    float GetAreaSize() const { return mAreaSize; }
    float GetAreaSlack() const { return mAreaSlack; }
    float GetDotSize() const { return mDotSize; }
    int GetCountdown() const { return mCountdown; }
    const std::vector<float>& GetTrailX() const { return mTrailX; }
    const std::vector<float>& GetTrailY() const { return mTrailY; }
    juce::Colour GetBackgroundColour() const { return mBackgroundColour; }
    juce::Colour GetAxisColour() const { return mAxisColour; }

    /** The "background-color" and "axis-color" of a node, each with the style fallback. */
    static std::pair<juce::Colour, juce::Colour> ReadGalaxyScreenAttributes(const xml_tools::XmlNode* node,
                                                                            const DeclarativeUI::BuildContext& context);
    /** Builds the screen of a "galaxy-screen" element. */
    static GalaxyScreen* Create(const xml_tools::XmlNode* node, const std::string& name,
                                DeclarativeUI::BuildContext& context);

private:
    float ParameterValue(size_t index);

    std::vector<uint32_t> mParamIds;
    juce::Colour mBackgroundColour;
    juce::Colour mAxisColour;
    float mPointX = 0.5f;
    float mPointY = 0.5f;
    float mAxisCos = 1.0f;
    float mAxisSin = 0.0f;
    std::vector<float> mTrailX = std::vector<float>(kTrailLength, 0.0f);
    std::vector<float> mTrailY = std::vector<float>(kTrailLength, 0.0f);
    int mTrailLength = kTrailLength;
    int mCountdown = 0;
    float mMargin = 0.0f;
    float mAreaSize = 0.0f;
    float mAreaSlack = 0.0f;
    float mDotSize = 0.0f;
    int mWidth = 0;
    int mHeight = 0;
};
} // namespace Brivant::JuceBrivantLib
