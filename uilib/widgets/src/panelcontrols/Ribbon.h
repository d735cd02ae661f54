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
    A relative touch strip over one parameter, like a pitch ribbon: the press point stands for
    0.5, dragging left or right bends the value down or up from there, and the release returns it
    to 0.5. A cursor picture shows the touch position until a second after the last change.
*/
class Ribbon : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr const char* kTag = "ribbon";
    static constexpr const char* kImageKey = "image";
    /** How long the cursor stays after the last change, in milliseconds. */
    static constexpr int kCursorDuration = 1000;

    static Ribbon* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context);

    Ribbon(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~Ribbon() override;

    // juce::Component: no SmartComponent mouse handling, so no signals and no listener calls.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    /** Draws only the cursor. */
    void DrawComponent(juce::Graphics& g) override;

    virtual void OnParameterChanged(uint32_t paramId) override;
    void timerCallback() override;

    /** Width of the strip less the cursor's: the pixels over which the value moves. */
    int GetRange();
    /** The x that stands for 0.5: the press x, or the middle of the range without a press. */
    int GetStart();
    bool IsCursorShown() const { return mShown; }
    int GetPressX() const { return mPressX; }

private:
    int CursorWidth();

    bool mShown = false;
    int mPressX = -1;
};
} // namespace Brivant::JuceBrivantLib
