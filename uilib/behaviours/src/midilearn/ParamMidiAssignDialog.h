#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
class Button;
class IMidiAssignmentManager;

/**
    The callout that shows and edits the MIDI assignment of one parameter in the current
    configuration: controller and channel, the driven range (MIN and MAX sliders), the relative
    flag and an "UNASSIGN" button. It binds the manager's assignment-changed parameter (index 0),
    refreshing when it announces the shown parameter or -1, and the MIDI-learn parameter (index 1),
    closing when learn mode ends. Never modal; message thread only.
*/
class ParamMidiAssignDialog : public DeclarativeUI::SmartComponent,
                              public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::IViewControlled,
                              public juce::Button::Listener,
                              public juce::Slider::Listener
{
public:
    // Description tag and texts.
    static constexpr const char* kTag = "dialog_midi_assign";
    static constexpr const char* kComponentName = "Midi_Assignment_Dialog";
    static constexpr const char* kListenerName = "Midi_Assignment_Dialog_Listener";
    static constexpr const char* kTitle = "MIDI Control Setup";
    static constexpr const char* kLearningText = "Learning...";
    static constexpr const char* kAssignedText = "ASSIGNED TO:";
    static constexpr const char* kUnassignedText = "UNASSIGNED";
    static constexpr const char* kUnassignText = "UNASSIGN";
    static constexpr const char* kRelativeText = "Is Relative";
    static constexpr int kWidth = 310;
    static constexpr int kHeight = 120;

    ParamMidiAssignDialog(IMidiAssignmentManager* manager, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<uint32_t>& paramIds);
    ~ParamMidiAssignDialog() override;

    /** The builder's factory for "dialog_midi_assign"; binds the manager's assignment-changed and MIDI-learn parameters. */
    static ParamMidiAssignDialog* Create(const xml_tools::XmlNode* node, const std::string& name,
                                         IMidiAssignmentManager* manager, DeclarativeUI::BuildContext& context);

    /** The parameter to show; the dialog refreshes on the next announcement or UpdateAssignmentText. */
    void SetParamId(uint32_t paramId) { mParamId = paramId; }
    uint32_t GetParamId() const { return mParamId; }
    /** Places the dialog beside target, left of it or else right of it, above it or else below it. */
    void PlaceNextToComponent(juce::Component& target);
    /** Shows the shown parameter's name and assignment from the manager. */
    void UpdateAssignmentText();

    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void OnParameterChanged(uint32_t paramId) override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    bool IsPlacedLeft() const { return mPlacedLeft; }
    bool IsPlacedAbove() const { return mPlacedAbove; }
    int GetController() const { return mController; }
    int GetChannel() const { return mChannel; }
    juce::Label& GetParamNameLabel() { return *mParamNameLabel; }
    juce::Label& GetStatusLabel() { return *mStatusLabel; }
    juce::Label& GetAssignmentLabel() { return *mAssignmentLabel; }
    juce::Label& GetMinLabel() { return *mMinLabel; }
    juce::Label& GetMaxLabel() { return *mMaxLabel; }
    juce::TextButton& GetUnassignButton() { return *mUnassignButton; }
    juce::ToggleButton& GetRelativeToggle() { return *mRelativeToggle; }
    juce::Slider& GetMinSlider() { return *mMinSlider; }
    juce::Slider& GetMaxSlider() { return *mMaxSlider; }
    Button& GetQuitButton() { return *mQuitButton; }
    juce::BubbleMessageComponent& GetBubble() { return mBubble; }

private:
    /** The bound value of the record at index. */
    float BoundValue(int index);
    void SetLabelColours(juce::Colour colour);

    std::unique_ptr<juce::Label> mTitleLabel;
    std::unique_ptr<Button> mQuitButton;
    juce::BubbleMessageComponent mBubble;
    std::unique_ptr<juce::Label> mParamNameLabel;
    std::unique_ptr<juce::Label> mLearningLabel;
    std::unique_ptr<juce::Label> mStatusLabel;
    std::unique_ptr<juce::Label> mAssignmentLabel;
    std::unique_ptr<juce::Label> mMinLabel;
    std::unique_ptr<juce::Label> mMaxLabel;
    std::unique_ptr<juce::TextButton> mUnassignButton;
    std::unique_ptr<juce::ToggleButton> mRelativeToggle;
    std::unique_ptr<juce::Slider> mMinSlider;
    std::unique_ptr<juce::Slider> mMaxSlider;
    IMidiAssignmentManager* mManager;
    uint32_t mParamId = DeclarativeUI::kNoParameter;
    int mController = -1;
    int mChannel = -1;
    bool mPlacedLeft = true;
    bool mPlacedAbove = true;

    JUCE_DECLARE_NON_COPYABLE(ParamMidiAssignDialog)
};
} // namespace Brivant::JuceBrivantLib
