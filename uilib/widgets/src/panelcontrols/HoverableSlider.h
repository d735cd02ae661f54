#pragma once

#include <string>

#include "widgets/core/Slider.h"

namespace Brivant::JuceBrivantLib
{
class IMidiAssignmentManager;

/**
    The film-strip knob with a second, usually larger strip shown while the mouse is over it, and
    a round hit area. Away from the mouse the normal frame is drawn at its size relative to the
    hover frame, centred, so that the knob keeps its size inside the larger component.
*/
class HoverableSlider : public Slider
{
public:
    static constexpr const char* kTag = "hoverable_knob";
    static constexpr const char* kHoverImageKey = "hover-image";

    static HoverableSlider* Create(const xml_tools::XmlNode* node, const std::string& name,
                                   IMidiAssignmentManager* midiManager, DeclarativeUI::BuildContext& context);

    HoverableSlider(const std::string& name, const SSliderAttribute& attributes,
                    DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId);
    ~HoverableSlider() override;

    /** Only the strip changes: the change shows at the next repaint. */
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    /** Inside the circle of half the width (scaled by the hit radius), then as the knob decides. */
    bool hitTest(int x, int y) override;
    void DrawComponent(juce::Graphics& g) override;

    const std::string& GetCurrentStripKey() const { return mCurrentKey; }
    float GetHitRadius() const { return mHitRadius; }
    /** The squared share of the half width that counts as a hit; ignored unless positive. */
    void SetHitRadius(float radius);

private:
    std::string mCurrentKey = kImageKey;
    float mHitRadius = 1.0f;
};
} // namespace Brivant::JuceBrivantLib
