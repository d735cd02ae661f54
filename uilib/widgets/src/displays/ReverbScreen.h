#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/** A reverb's room drawn as a box in perspective, sized by one parameter and filled as opaque as another. */
class ReverbScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /** The box's front and back faces in a widget of a size. */
    struct Faces
    {
        juce::Rectangle<int> front;
        juce::Rectangle<int> back;
    };

    static constexpr const char* kTag = "reverb-screen";
    static constexpr const char* kColourAttribute = "color";
    static constexpr int kParameterCount = 2;

    ReverbScreen(const std::string& name, const juce::Colour& colour,
                 DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~ReverbScreen() override = default;

    void DrawComponent(juce::Graphics& g) override;
    /** Re-reads the size and the opacity, whichever parameter changed. */
    void OnParameterChanged(uint32_t paramId) override;

    static Faces ComputeFaces(int width, int height, float size);

    float GetSize() const { return mSize; }
    float GetOpacity() const { return mOpacity; }
    juce::Colour GetColour() const { return mColour; }

    static juce::Colour ReadAttributes(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context);
    /** Builds the screen of a "reverb-screen" element. */
    static ReverbScreen* Create(const xml_tools::XmlNode* node, const std::string& name,
                                DeclarativeUI::BuildContext& context);

private:
    float mSize = 0.0f;
    float mOpacity = 0.0f;
    std::vector<uint32_t> mParamIds;
    juce::Colour mColour;
};
} // namespace Brivant::JuceBrivantLib
