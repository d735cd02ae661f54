#pragma once

#include <optional>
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

/**
    Shows and edits a MIDI zone, a start and a stop value, over a keyboard drawn by its child
    "<name>_Child": shades what lies outside the zone, marks both ends and lets either be dragged.
    Optional split parameters are copied into the matching end whenever they change, so that two
    zones sharing a split point stay joined.
*/
class RangeSelector : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "rangeselector";
    /** Pixels within which a press grabs a marker. */
    static constexpr int kGrabDistance = 10;

    /** paramIds: start, stop, then the split stop and split start when given; images: start and stop markers. */
    RangeSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  std::vector<uint32_t> paramIds, std::vector<juce::Image> images);
    ~RangeSelector() override;

    /** Builds a "rangeselector" element. */
    static RangeSelector* Create(const xml_tools::XmlNode* node, const std::string& name,
                                 DeclarativeUI::BuildContext& context);

    // juce::Component
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    // SmartComponent
    /** Finds the keyboard child and listens to its mouse events; throws without it. */
    void UpdateAfterChildrenLoading() override;
    void DrawOverChildren(juce::Graphics& g) override;
    // IViewControlled
    /** Copies a changed split parameter into its end of the zone. */
    void OnParameterChanged(uint32_t paramId) override;

    void SetSplitStopParamId(int paramId) { mSplitStopParamId = static_cast<uint32_t>(paramId); }
    void SetSplitStartParamId(int paramId) { mSplitStartParamId = static_cast<uint32_t>(paramId); }
    void SetSelectorColour(juce::Colour colour) { mSelectorColour = colour; }
    /** The x of a zone parameter's value over the keyboard child. */
    float ValueToX(uint32_t paramId);
    /** The value of an x over the keyboard child, limited to [0, 1]. */
    float XToValue(int x) const;
    /** Writes value to the dragged parameter inside a gesture, without notification. */
    void SetDraggedParamValue(float value);

    bool IsDragging() const { return mIsDragging; }
    uint32_t GetDraggedParamId() const { return mDraggedParamId; }
    DeclarativeUI::SmartComponent* GetKeyboardChild() const { return mKeyboardChild; }
    juce::Colour GetSelectorColour() const { return mSelectorColour; }
    const std::vector<juce::Image>& GetSelectorImages() const { return mSelectorImages; }

private:
    void SetDrawingEnabledOfChild(bool enabled);

    DeclarativeUI::SmartComponent* mKeyboardChild = nullptr;
    bool mIsDragging = false;
    uint32_t mDraggedParamId = 0;
    std::optional<uint32_t> mSplitStopParamId;
    std::optional<uint32_t> mSplitStartParamId;
    std::vector<juce::Image> mSelectorImages;
    juce::Colour mSelectorColour{0x00ffffffu};
};
} // namespace Brivant::JuceBrivantLib
