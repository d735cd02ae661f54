#pragma once

#include <boost/signals2.hpp>

#include <memory>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/SmartComponent.h"
#include "basictools/math/mapping/Mapping.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class Slider;

/** Glides a slider back to its parameter's default after release, in steps of at most 10 ms. */
class TimerReset : public juce::Timer
{
public:
    explicit TimerReset(Slider* slider) : mSlider(slider) {}
    ~TimerReset() override { stopTimer(); }

    void Start();
    void timerCallback() override;
    void SetResetTime(int milliseconds) { mResetTime = milliseconds; }
    int GetResetTime() const { return mResetTime; }

private:
    Slider* mSlider;
    int mResetTime = 0;
    int mSteps = 0;
    float mStartValue = 0.0f;
};

/**
    The parameter-bound continuous control: film-strip knob, fader, bar, draggable text or icon.
    Drags turn into normalised values with a fixed sensitivity and a fine-tune mode, quantised to
    the parameter's steps or to a decimal precision of the mapped value.
*/
class Slider : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               public juce::TextEditor::Listener
{
public:
    enum Style
    {
        kRotaryKnob = 0,
        kVerticalFader,
        kVerticalBar,
        kVerticalFaderAndBar,
        kHorizontalFader,
        kHorizontalBar,
        kHorizontalFaderAndBar,
        kDraggableText,
        kDraggableIcon
    };

    static constexpr const char* kValueScaledChangedSignal = "ValueScaledChanged";
    static constexpr const char* kSliderValueProperty = "slidervalue";
    static constexpr const char* kImageKey = "image";

    /** The slider settings of a description element. */
    struct SSliderAttribute
    {
        std::string imagePath;
        int frameCount = 0;
        int style = kRotaryKnob;
        MappingTools::Mapping mapping{"linear", -1, 0.0f, 1.0f};
        bool mappingGiven = false;
        int precision = -1;
        int fineTunePrecision = -1;
        int automaticResetMs = -1;
        int faderCursorSize = 0;
        bool reverse = false;
        int discreteValueOffset = 0;
        float startPoint = 0.0f;
        bool fineTune = true;
        bool followMouse = false;
        bool circular = false;
        bool showGhost = false;
        float innerWidth = 1.0f;
        int shift = 0;
    };

    Slider(const std::string& name, const SSliderAttribute& attributes, DeclarativeUI::IParameterControllerGenerator* generator,
           uint32_t parameterId);
    Slider(const std::string& name, const SSliderAttribute& attributes, DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<uint32_t>& parameterIds);
    ~Slider() override;

    // juce::Component
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void inputAttemptWhenModal() override;

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void SetSizeFromImage(const std::string& key) override;
    std::map<std::string, std::string> GetProperties() override;
    bool SetProperties(const std::map<std::string, std::string>& properties) override;

    void OnParameterChanged(uint32_t paramId) override;
    void SetGhostValue(float value) override;
    /** The display text of the value, by precision. */
    virtual std::string GetValueText(uint32_t parameterId);
    std::string GetParamValueText(uint32_t parameterId) override { return GetValueText(parameterId); }

    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override { CloseValueEditor(); }
    void textEditorFocusLost(juce::TextEditor&) override { CloseValueEditor(); }

    /** Sets a normalised display position: quantised, written to the active parameters, signalled. */
    virtual void SetValueFromGui(const float& position);
    /** Pixels of mouse travel for the full range; switches fine tune on or off. */
    virtual float GetDragSensitivity(const juce::MouseEvent& event);

    void SetFocusedColours(juce::Colour background, juce::Colour border);
    /** Ends the change gesture begun by the last press, if it is still open. */
    void EndPendingEdit();

    /** Stores an image strip under "image", cutting it into frame files first when needed; false when it is missing. */
    static bool StoreImageStrip(Slider& slider, const std::string& path, int frameCount);
    static SSliderAttribute GetSliderAttribute(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context);
    /** Builds the slider of a "knob" or "fader" element. */
    static Slider* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder,
                          DeclarativeUI::BuildContext& context);

    /** Decimal(v, p): v rounded to p decimals (automatic for -1) through its printed text. */
    static float Decimal(float value, int precision);
    /** The printed text of Decimal(v, p). */
    static std::string DecimalText(float value, int precision);

    /** The mapped value of a position, in the mapping's units. */
    float MappedValue(float position) const;
    /** The position of a mapped value. */
    float PositionOf(float mapped) const;
    /** Fine-tune digits of a mapped value: Decimal at the fine precision minus Decimal at the precision. */
    float Remainder(float mapped) const;
    /** The parameter value as shown (reversed when the slider is). */
    float DisplayPosition();

    int GetStyle() const { return mStyle; }
    int GetCurrentFrame() const { return mCurrentFrame; }
    int GetGhostFrame() const { return mGhostFrame; }
    bool IsFineTuneActive() const { return mFineTuneActive; }
    bool IsReversed() const { return mReverse; }
    float GetDiscreteStepCount() const { return mDiscreteStepCount; }
    const MappingTools::Mapping& GetMapping() const { return mMapping; }
    juce::TextEditor* GetValueEditor() const { return mEditor.get(); }
    TimerReset& GetReset() { return mReset; }
    void OpenValueEditor();
    void CloseValueEditor();

    /** Written by the click-and-drag selector. */
    bool mDragSuspended = false;
    bool mPressOnCursorKeepsValue = true;
    bool mTypeValue = false;

    boost::signals2::signal<void(double, double)> mValueScaledChanged;

protected:
    void Construct(const SSliderAttribute& attributes);
    /** The end of a Create: image or strip ("<kind>" in the error texts), size, binding, MIDI and tooltip. */
    void FinishCreate(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder,
                      DeclarativeUI::BuildContext& context, const SSliderAttribute& attributes,
                      const DeclarativeUI::ParameterAttributes& parameters, const std::string& kind);
    /** Sets the discrete step count from the current parameter; throws for an offset on a continuous one. */
    void UpdateDiscreteSteps();
    bool IsMidiHighlighted();
    bool DrawUnderMidiHighlight(juce::Graphics& g);
    void DrawFilmStrip(juce::Graphics& g, float value);
    void DrawFaderCursor(juce::Graphics& g, float value);
    void DrawBars(juce::Graphics& g, float value);
    bool IsVerticalStyle() const;
    bool IsHorizontalStyle() const;

    int mFrameCount = 0;
    int mCurrentFrame = 1;
    float mDiscreteStepCount = -1.0f;
    float mGuiOldValueNormalized = 0.0f;
    int mStyle = kRotaryKnob;
    bool mReverse = false;
    bool mCircular = false;
    bool mFineTune = true;
    bool mFollowMouse = false;
    bool mShowGhost = false;
    int mFaderCursorSize = 0;
    int mDiscreteValueOffset = 0;
    float mStartPoint = 0.0f;
    float mInnerWidth = 1.0f;
    int mShift = 0;
    MappingTools::Mapping mMapping{"linear", -1, 0.0f, 1.0f};
    float mFineTuneRemainder = 0.0f;
    bool mFineTuneActive = false;
    TimerReset mReset;
    std::unique_ptr<juce::TextEditor> mEditor;
    juce::Colour mFocusedBackground;
    juce::Colour mFocusedBorder;
    float mGhostValue = -1.0f;
    int mGhostFrame = 1;
    int mReferenceHeight = 0;
    // The parameter whose change gesture the last press began, or none.
    uint32_t mEditParamId = DeclarativeUI::kNoParameter;
};
} // namespace Brivant::JuceBrivantLib
