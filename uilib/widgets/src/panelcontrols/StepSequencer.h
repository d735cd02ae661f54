#pragma once

#include <array>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
class IMidiAssignmentManager;
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    A row of N bipolar step bars under a header of step numbers, with a highlighted current step
    and its fading trail, a sequence length and per-step link and accent flags. Every value lives
    in a parameter: N step values, the current step, N link flags, N accent flags and the length.
    The mouse draws the step values with the tool chosen through "selectCurrentTool".
*/
class StepSequencer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "step-sequencer";
    static constexpr const char* kSelectCurrentToolSlot = "selectCurrentTool";

    /** Mouse tools: draw, line, reset a step, and the one-shot random and reset of all steps. */
    enum Tool
    {
        kToolDraw = 0,
        kToolLine = 1,
        kToolResetStep = 2,
        kToolRandomise = 3,
        kToolResetAll = 4
    };

    /** The attributes of a "step-sequencer" element. */
    struct SStepSequencerAttribute
    {
        juce::Colour offColour{0x00000000u};
        juce::Colour accentColour{0x00000000u};
        juce::Colour currentColour{0x00000000u};
        juce::Colour stepBackgroundColour{0x00000000u};
        juce::Colour lengthOverColour{0x00000000u};
        juce::Colour currentTextColour{0x00000000u};
        int32_t maxStep = 0;
    };

    /** At least 2 steps and 3 N + 2 parameters; fewer throw. */
    StepSequencer(const std::string& name, const SStepSequencerAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~StepSequencer() override = default;

    /** Builds a "step-sequencer" element. */
    static StepSequencer* Create(const xml_tools::XmlNode* node, const std::string& name,
                                 IMidiAssignmentManager* midiManager, DeclarativeUI::BuildContext& context);
    /** Reads the attributes, each also from the node's predefined style; "max-step" is required. */
    static SStepSequencerAttribute ReadAttributes(const xml_tools::XmlNode* node,
                                                  const DeclarativeUI::BuildContext& context);

    // juce::Component
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    // SmartComponent
    void DrawComponent(juce::Graphics& g) override;
    /** Lays the grid out from the size. */
    void UpdateChildrenBounds() override;
    // IViewControlled
    /** Reloads the state and repaints, whichever parameter changed. */
    void OnParameterChanged(uint32_t paramId) override;

    /** Chooses the mouse tool; the one-shot tools apply at once. */
    void SelectCurrentTool(int tool);
    /** Reads the steps, flags, current step and length from the parameters. */
    void UpdateFromParameters();
    /** Applies the current tool at (x, y) relative to the grid's top-left corner. */
    void ApplyMouseEdit(int x, int y);

    float GetStepValue(int step) const { return mStepValues[static_cast<size_t>(step)]; }
    int GetLinkFlag(int step) const { return mLinkFlags[static_cast<size_t>(step)]; }
    int GetAccentFlag(int step) const { return mAccentFlags[static_cast<size_t>(step)]; }
    int GetCurrentStep() const { return mCurrentStep; }
    int GetLastStep() const { return mLastStep; }
    int GetCurrentTool() const { return mCurrentTool; }
    int GetStepCount() const { return mStepCount; }
    /** The left x of a step's column. */
    int ColumnX(int step) const;
    /** The width of a step's column, keeping a free pixel between columns. */
    int ColumnWidth(int step) const;

private:
    enum ColourIndex
    {
        kOff = 0,
        kAccent,
        kCurrent,
        kStepBackground,
        kLengthOver,
        kCurrentText
    };

    float ReadValue(int index);
    void WriteStep(int step, float value);
    void DrawStep(juce::Graphics& g, int step);
    void DrawCurrentStepTrail(juce::Graphics& g, int step, int barRight);
    void DrawStepHeader(juce::Graphics& g, int step);
    /** The bar of a step: its rectangle in the step area. */
    juce::Rectangle<int> BarOf(int step) const;

    std::vector<float> mStepValues;
    std::vector<int> mLinkFlags;
    std::vector<int> mAccentFlags;
    int mCurrentTool = kToolDraw;
    int mAnchorStep = 0;
    float mAnchorValue = 0.0f;
    int mPointerStep = 0;
    float mPointerValue = 0.0f;
    int mCurrentStep = 0;
    int mLastStep = 0;
    std::vector<uint32_t> mParamIds;
    std::array<juce::Colour, 6> mColours;
    int mGridLeft = 0;
    int mGridTop = 0;
    int mHeaderHeight = 0;
    int mStepCount;
    float mStepWidth = 0.0f;
    int mCurrentStepIndex;
    int mFirstLinkIndex;
    int mFirstAccentIndex;
    int mLengthIndex;
};
} // namespace Brivant::JuceBrivantLib
