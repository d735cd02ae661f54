#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/**
    An XY pad of two parameters for a vowel filter: dragging anywhere moves the handle; a ring and
    a translucent disc centred on the pad reach out to it. Drawn in the component's foreground colour.
*/
class VocalFilterComponentXY : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "vocalfilter";
    static constexpr int kParameterCount = 2;
    static constexpr int kMargin = 10;

    VocalFilterComponentXY(const std::string& name, const std::vector<uint32_t>& ids,
                           DeclarativeUI::IParameterControllerGenerator* generator);
    ~VocalFilterComponentXY() override = default;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    /** Re-reads both values while the pad is showing, whichever parameter changed. */
    void OnParameterChanged(uint32_t paramId) override;

    /** Side of the pad's square. */
    int SquareSide() const;
    /** Vertical offset that centres the square in a wide pad. */
    int SquareOffset() const;
    /** Centre of the handle. */
    juce::Point<float> HandleCentre() const;
    /** The ring's line thickness at the current height. */
    float RingThickness() const;
    /** The handle's diameter, fixed by the first paint of any pad. */
    static float HandleDiameter();

    float GetX() const { return mX; }
    float GetYFromTop() const { return mYFromTop; }
    bool IsDragging() const { return mDragging; }

    /** Builds the pad of a "vocalfilter" element. */
    static VocalFilterComponentXY* Create(const xml_tools::XmlNode* node, const std::string& name,
                                          DeclarativeUI::BuildContext& context);

private:
    float Scale() const;

    std::vector<uint32_t> mParamIds;
    float mX = 0.5f;
    float mYFromTop = 0.5f;
    bool mDragging = false;
    int mReferenceHeight = 0;
};
} // namespace Brivant::JuceBrivantLib
