/*
 * Turns mouse gestures, typed text and a timed reset into values of a bound parameter, and keeps
 * the drawn frame or text in step with that parameter. DisplayPosition reads the controller and
 * flips the value when mReverse is set; SetValueFromGui flips it back, snaps it to a step or
 * precision, writes it and emits the signals. A press opens an edit and stores the start position,
 * drags are measured from that position, and the release closes the edit and starts the reset
 * timer. Create reads the description into an SSliderAttribute, constructs the slider from it, and
 * FinishCreate then adds images, size and parameter bindings.
 */
#include "widgets/core/Slider.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "description/PixelMath.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "core/ParameterBindingAttributes.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::UIBuilderUtils::GetAttribute;

namespace
{
/** The largest step number typed into a discrete slider's text: offsets stay within an int. */
constexpr int kLargestTypedStep = 1000000000;

// The index of a name here is stored directly as the style code, so the order must match the
// values of the style constants such as kRotaryKnob.
const char* const kStyleNames[] = {"kRotaryKnob",       "kVerticalFader",   "kVerticalBar",
                                   "kVerticalFaderAndBar", "kHorizontalFader", "kHorizontalBar",
                                   "kHorizontalFaderAndBar", "kDraggableText", "kDraggableIcon"};

float Clamp01(float value)
{
    return juce::jlimit(0.0f, 1.0f, value);
}

// Splits 0..1 into count equal bins. With count 5, 0.5 gives 2; 1.0 would give 5, one past the
// end, so it is held at 4. A count below 1 gives 0.
int DiscreteIndexOf(float value, int count)
{
    return count < 1 ? 0 : juce::jmin(count - 1, static_cast<int>(static_cast<float>(count) * value));
}

/** The number after the last "_" of a file name without its extension; 0 when there is none. */
int FrameCountFromFileName(const std::string& path)
{
    // "knob_64.png" gives 64, while "knob.png", "knob_.png" and "knob_a2.png" all give 0. The
    // digits test comes first because getIntValue alone would accept a text that merely starts
    // with digits.
    const juce::String stem = juce::File(juce::String(path)).getFileNameWithoutExtension();
    const int underscore = stem.lastIndexOfChar('_');
    if (underscore < 0)
        return 0;
    const juce::String digits = stem.substring(underscore + 1);
    if (digits.isEmpty() || !digits.containsOnly("0123456789"))
        return 0;
    return digits.getIntValue();
}
} // namespace

// TimerReset ---------------------------------------------------------------------------------

void TimerReset::Start()
{
    stopTimer();
    // Counts 10 ms steps, rounded up: 25 ms makes 3. The start position is taken here once, so
    // that the ramp stays linear while the callback itself changes the slider's value. A reset
    // time of zero or less starts no timer.
    mSteps = static_cast<int>(std::ceil(static_cast<double>(mResetTime) / 10.0));
    mStartValue = mSlider->DisplayPosition();
    if (mResetTime > 0)
        startTimer(juce::jmin(mResetTime, 10));
}

// Moves the slider one step along a straight line from mStartValue to the default. With 30 ms, a
// start of 0.9 and a default of 0.3, the three ticks set 0.7, 0.5 and 0.3. The last tick runs with
// mSteps at 1, where the first term vanishes and exactly the default remains.
void TimerReset::timerCallback()
{
    // Each tick is a single shot: the timer is stopped here and restarted below with a newly
    // computed interval, or left stopped once the default is reached.
    stopTimer();
    const float d = mSlider->GetParameterController().GetDefaultValue();
    const float total = static_cast<float>(std::ceil(static_cast<double>(mResetTime) / 10.0));
    const float value = total > 0.0f ? static_cast<float>(mSteps - 1) * (mStartValue - d) / total + d : d;
    mSlider->SetValueFromGui(value);
    if (mSteps >= 2)
    {
        // The difference can be zero or negative, as on the first tick of a 100 ms reset (100 - 10
        // * 10), so the interval is held between 1 and 10 ms.
        startTimer(juce::jmax(1, juce::jmin(mResetTime - 10 * mSteps, 10)));
        --mSteps;
    }
}

// Slider -------------------------------------------------------------------------------------

Slider::Slider(const std::string& name, const SSliderAttribute& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId)
    : SmartComponent(name), IViewControlled(generator, parameterId, this), mReset(this)
{
    // mReset only holds a pointer to this slider; its reset time is set in Construct when the
    // description gives one.
    Construct(attributes);
}

// Binds several parameters instead of one; everything after the base construction is shared
// through Construct.
Slider::Slider(const std::string& name, const SSliderAttribute& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& parameterIds)
    : SmartComponent(name), IViewControlled(generator, parameterIds, this), mReset(this)
{
    Construct(attributes);
}

// Copies the attributes, then derives state from the controller, so order matters:
// UpdateDiscreteSteps needs mDiscreteValueOffset, and OnParameterChanged needs the style, frame
// count and direction to choose the first frame or text.
void Slider::Construct(const SSliderAttribute& attributes)
{
    mFrameCount = attributes.frameCount;
    mStyle = attributes.style;
    mReverse = attributes.reverse;
    mCircular = attributes.circular;
    mFaderCursorSize = attributes.faderCursorSize;
    mFineTune = attributes.fineTune;
    mDiscreteValueOffset = attributes.discreteValueOffset;
    mStartPoint = attributes.startPoint;
    mShowGhost = attributes.showGhost;
    // A width outside 0..1 becomes the full width instead of the nearest bound: both -0.2 and 1.5
    // give 1.
    mInnerWidth = attributes.innerWidth < 0.0f || attributes.innerWidth > 1.0f ? 1.0f : attributes.innerWidth;
    mShift = attributes.shift;
    mFollowMouse = attributes.followMouse;
    mFocusedBackground = kNoColour;
    mFocusedBorder = kNoColour;
    mClickOnMouseDown = true;

    // This style alone gets a text editor here, hidden until a double click opens it. Other code
    // therefore tests mEditor for null before using it.
    if (mStyle == kDraggableText)
    {
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        mEditor = std::make_unique<juce::TextEditor>("");
        mEditor->setInputRestrictions(6, "-0.123456789");
        mEditor->setSelectAllWhenFocused(true);
        mEditor->setColour(juce::TextEditor::textColourId, juce::Colour(0xffff0000u));
        mEditor->setColour(juce::TextEditor::highlightColourId, juce::Colour(255, 153, 0).withAlpha(0.4f));
        mEditor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        addChildComponent(mEditor.get());
    }

    UpdateDiscreteSteps();
    DeclarativeUI::IParameterController& controller = GetParameterController();
    mMapping = controller.GetMapping();
    mGuiOldValueNormalized = DisplayPosition();
    mFineTuneRemainder = Remainder(MappedValue(mGuiOldValueNormalized));
    OnParameterChanged(controller.GetParamId());

    RegisterSignal(kValueScaledChangedSignal, DeclarativeUI::kSignalDoubleDouble, &mValueScaledChanged);

    // A mapping from the description replaces the controller's mapping whole, including its
    // precision. The precision attributes must therefore be applied after it, or they would be
    // overwritten.
    if (attributes.mappingGiven)
        mMapping = attributes.mapping;
    // -1 means that no precision was given and the mapping keeps its own. Without a fine-tune
    // precision both precisions become equal, so Remainder is zero and fine tuning rounds no finer
    // than a normal drag.
    if (attributes.precision != -1)
    {
        mMapping.mPrecision = attributes.precision;
        mMapping.mSecondaryPrecision = attributes.fineTunePrecision != -1 ? attributes.fineTunePrecision : attributes.precision;
    }
    if (attributes.automaticResetMs != -1)
        mReset.SetResetTime(attributes.automaticResetMs);
}

Slider::~Slider()
{
    // The timer goes first because its callback uses the slider. The modal state is then left and
    // the editor destroyed while the slider is still a complete component.
    mReset.stopTimer();
    if (mEditor != nullptr && isCurrentlyModal())
        exitModalState(0);
    mEditor.reset();
    mValueScaledChanged.disconnect_all_slots();
}

// Caches the number of values of a discrete parameter, or -1 for a continuous one; SetValueFromGui
// and the text editor branch on its sign. An offset on a continuous parameter throws, and since
// Construct calls this, the slider's construction fails.
void Slider::UpdateDiscreteSteps()
{
    DeclarativeUI::IParameterController& controller = GetParameterController();
    if (controller.IsDiscrete())
        mDiscreteStepCount = static_cast<float>(controller.GetNbValues());
    else if (mDiscreteValueOffset != 0)
        throw CException("The slider attribute discrete-value-offset can be used only for discrete parameters.",
                         "Slider", __LINE__);
    else
        mDiscreteStepCount = -1.0f;
}

// kDraggableIcon counts as vertical, so a press on it can set the value from the mouse height.
// kRotaryKnob and kDraggableText are in neither group: a press leaves their value alone and a drag
// uses the vertical distance.
bool Slider::IsVerticalStyle() const
{
    return mStyle == kVerticalFader || mStyle == kVerticalBar || mStyle == kVerticalFaderAndBar || mStyle == kDraggableIcon;
}

bool Slider::IsHorizontalStyle() const
{
    return mStyle == kHorizontalFader || mStyle == kHorizontalBar || mStyle == kHorizontalFaderAndBar;
}

// The position as the user sees it. With mReverse a parameter value of 0.2 is shown at 0.8;
// SetValueFromGui expects positions in this same direction.
float Slider::DisplayPosition()
{
    const float value = GetParameterController().GetValue();
    return mReverse ? 1.0f - value : value;
}

// Value arithmetic ---------------------------------------------------------------------------

std::string Slider::DecimalText(float value, int precision)
{
    // Precision -1 picks the decimals from the magnitude, so that about three digits show: 0.5
    // gives "0.500", 5 gives "5.00", 12.34 gives "12.3" and 250 gives "250".
    if (precision == -1)
    {
        const float magnitude = std::fabs(value);
        precision = value == 0.0f ? 2 : magnitude < 1.0f ? 3 : magnitude < 10.0f ? 2 : magnitude < 100.0f ? 1 : 0;
    }
    // The limit keeps the text well inside the buffer: the largest float has 39 digits before the
    // point and at most 30 follow.
    precision = juce::jlimit(0, 30, precision);
    const double scale = std::pow(10.0, precision);
    double x = std::round(static_cast<double>(value) * scale) / scale;
    // Rounding -0.004 to two decimals yields negative zero, which would print as "-0.00".
    // Replacing such tiny results by 0.0 drops the sign.
    if (std::fabs(x) < std::ldexp(1.0, -52))
        x = 0.0;
    char text[512];
    std::snprintf(text, sizeof(text), "%.*f", precision, x);
    return text;
}

// Rounds through the text form, so a rounded value is exactly what reading its displayed text back
// gives.
float Slider::Decimal(float value, int precision)
{
    return std::strtof(DecimalText(value, precision).c_str(), nullptr);
}

// Converts a normalised position to the displayed unit. A curve without its own range yields a
// fraction that is scaled to the mapping's limits: with limits -60 and 12, a fraction of 0.5 gives
// 0.5 * 72 - 60 = -24. A curve with its own range already yields the final value.
float Slider::MappedValue(float position) const
{
    const MappingTools::IPotardMapping& curve = mMapping.GetCurve();
    float q = curve.ToValue(Clamp01(position));
    if (!curve.HasOwnRange())
        q = q * (mMapping.mMax - mMapping.mMin) + mMapping.mMin;
    return q;
}

float Slider::PositionOf(float mapped) const
{
    const MappingTools::IPotardMapping& curve = mMapping.GetCurve();
    float argument = mapped;
    if (!curve.HasOwnRange())
    {
        // The limits are sorted for jlimit because mMin may be larger than mMax in a descending
        // mapping. Equal limits give 0 and avoid a division by zero.
        const float low = juce::jmin(mMapping.mMin, mMapping.mMax);
        const float high = juce::jmax(mMapping.mMin, mMapping.mMax);
        argument = mMapping.mMax == mMapping.mMin
                       ? 0.0f
                       : (juce::jlimit(low, high, mapped) - mMapping.mMin) / (mMapping.mMax - mMapping.mMin);
    }
    return Clamp01(curve.ToPosition(argument));
}

// The part of a value that the normal precision loses and the fine one keeps. With precisions 0
// and 1, 8.3 gives 8.3 - 8 = 0.3. Zero means that the normal precision shows the value in full.
float Slider::Remainder(float mapped) const
{
    return Decimal(mapped, mMapping.mSecondaryPrecision) - Decimal(mapped, mMapping.mPrecision);
}

// The common path for changes made by mouse, text or timer. Takes a position as displayed, undoes
// mReverse, snaps it, writes it to the active parameters and then emits both signals with the
// snapped value.
void Slider::SetValueFromGui(const float& position)
{
    float p = mReverse ? 1.0f - position : position;
    if (mDiscreteStepCount > 0.0f)
    {
        const int n = static_cast<int>(mDiscreteStepCount);
        // The position is binned into n equal parts, then spread so that the last step lands on 1.
        // With n = 5, 0.7 falls in bin 3 and becomes 3 / 4 = 0.75. The bounds catch a position of
        // 1 and positions outside 0..1, and a single step gives 0 instead of dividing by zero.
        const int index = juce::jmin(static_cast<int>(p * static_cast<float>(n)), n - 1);
        p = n == 1 ? 0.0f : static_cast<float>(juce::jmax(index, 0)) / static_cast<float>(n - 1);
    }
    else if (mMapping.mPrecision != -1)
    {
        // Rounding happens on the mapped value, since the precision counts decimals of the
        // displayed unit and not of the position. With a precision of -1 this branch is skipped
        // and the position passes unrounded.
        const float v = MappedValue(p);
        float r = Decimal(v, mMapping.mPrecision);
        // While fine tuning, the fine precision applies. Otherwise the fraction noted at the press
        // is added back, so a normal drag keeps an earlier fine adjustment: with precisions 0 and
        // 1 and a remainder of 0.3, 7.8 becomes 8 + 0.3 = 8.3.
        if (mFineTuneActive)
            r = Decimal(v, mMapping.mSecondaryPrecision);
        else if (mFineTuneRemainder != 0.0f)
            r += mFineTuneRemainder;
        p = PositionOf(r);
    }
    SetActiveParamsValue(p, true);
    const int id = static_cast<int>(GetParameterController().GetParamId());
    // The scaled signal carries two doubles, hence the id's conversion; its second argument is in
    // the mapped unit, while the other signal carries the normalised value.
    mValueScaledChanged(static_cast<double>(id), static_cast<double>(MappedValue(p)));
    mValueChangedWithParamId(id, p);
}

// Returns how many pixels of drag cover the whole range, and also sets mFineTuneActive, which
// SetValueFromGui reads. It must therefore run before the value is set. A 100 pixel drag moves 100
// / 250 = 0.4 normally and 100 / 4000 = 0.025 in fine tuning.
float Slider::GetDragSensitivity(const juce::MouseEvent& event)
{
    // When following the mouse, the slider's own length is the full range, so the value travels as
    // far as the pointer does. Fine tuning is not available in this mode.
    if (mFollowMouse && mStyle != kDraggableText && mStyle != kDraggableIcon)
    {
        mFineTuneActive = false;
        return static_cast<float>(IsHorizontalStyle() ? getWidth() : getHeight());
    }
    // Ctrl is tested explicitly: JUCE's popup-menu modifier is the right button alone on this platform.
    if (mFineTune && (event.mods.isCtrlDown() || event.mods.isPopupMenu()))
    {
        mFineTuneActive = true;
        return 4000.0f;
    }
    mFineTuneActive = false;
    return 250.0f;
}

// Mouse --------------------------------------------------------------------------------------

bool Slider::IsMidiHighlighted()
{
    // The count is tested first so that a slider without parameters does not ask for a controller.
    return GetNbParams() > 0 && GetMidiAssignable(GetParameterController().GetParamId()).IsHighlighted();
}

// Closes the gesture that mouseDown opened, on the controller it was opened on, by looking up the
// stored id rather than using the current controller. Does nothing when no gesture is open.
void Slider::EndPendingEdit()
{
    if (mEditParamId == DeclarativeUI::kNoParameter)
        return;
    const uint32_t id = mEditParamId;
    // Cleared before EndEdit, so a call that comes back here during EndEdit finds no open gesture
    // and cannot end it twice.
    mEditParamId = DeclarativeUI::kNoParameter;
    for (auto& record : mRecords)
        if (record.paramId == id && record.controller != nullptr)
        {
            record.controller->EndEdit();
            return;
        }
}

void Slider::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    DeclarativeUI::IParameterController& controller = GetParameterController();
    // One gesture at a time: a press while one is open (a forwarded press) begins no other.
    if (mEditParamId == DeclarativeUI::kNoParameter)
    {
        // The edit is opened before the press can change the value below, so that this change
        // belongs to the gesture.
        controller.BeginEdit();
        mEditParamId = controller.GetParamId();
    }
    // Noted before the press moves the slider, because SetValueFromGui adds this remainder to the
    // new value.
    mFineTuneRemainder = Remainder(MappedValue(DisplayPosition()));
    controller.HandleMouseDown(event.mods.isRightButtonDown());
    // A highlighted slider keeps its value, but the gesture is already open; mouseUp closes it as
    // usual.
    if (IsMidiHighlighted())
        return;
    if (IsVerticalStyle() || IsHorizontalStyle())
    {
        const bool vertical = IsVerticalStyle();
        const float size = static_cast<float>(vertical ? getHeight() : getWidth());
        // Vertical positions grow upwards while y grows downwards: in a slider 200 pixels high, a
        // press at y = 50 gives 1 - 50 / 200 = 0.75. A slider without size gives 0.
        const float p = size <= 0.0f ? 0.0f
                        : vertical   ? Clamp01(1.0f - static_cast<float>(event.y) / size)
                                     : Clamp01(static_cast<float>(event.x) / size);
        if (!mPressOnCursorKeepsValue)
            SetValueFromGui(p);
        else
        {
            // The cursor size belongs to the height noted after loading and scales with the
            // current one. A 20 pixel cursor at a reference height of 200 is 40 pixels at 400, so
            // in a vertical slider a press within 20 / 400 = 0.05 of the current position keeps
            // the value.
            const float reference = mReferenceHeight > 0 ? static_cast<float>(mReferenceHeight) : static_cast<float>(getHeight());
            const float c = reference > 0.0f ? static_cast<float>(mFaderCursorSize) * static_cast<float>(getHeight()) / reference
                                             : 0.0f;
            if (c > 0.0f && size > 0.0f && std::fabs(p - DisplayPosition()) > c * 0.5f / size)
                SetValueFromGui(p);
        }
    }
    // Read again after the possible jump, so the following drag starts from where the press put
    // the slider.
    mGuiOldValueNormalized = DisplayPosition();
    SmartComponent::mouseDown(event);
}

void Slider::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mDragSuspended || IsMidiHighlighted())
    {
        SmartComponent::mouseDrag(event);
        return;
    }
    // Must come before SetValueFromGui, as this call also decides whether fine tuning is active
    // for this event.
    const float s = GetDragSensitivity(event);
    const float d = IsHorizontalStyle() ? static_cast<float>(event.getDistanceFromDragStartX())
                                        : -static_cast<float>(event.getDistanceFromDragStartY());
    // The distance is the total since the press and is added to the position stored then, so
    // rounding in SetValueFromGui does not build up over many drag events. Zero sensitivity, as in
    // a mouse-following slider without size, gives no movement.
    const float offset = s > 0.0f ? d * (1.0f / s) : 0.0f;
    float v = mGuiOldValueNormalized + offset;
    // A circular slider wraps instead of stopping: 1.3 becomes 0.3, and -0.2 becomes 1 - 0.2 =
    // 0.8. Exactly 1 is left as it is, so the end of the range can still be reached.
    if (mCircular)
    {
        if (v > 1.0f)
            v = std::fmod(v, 1.0f);
        else if (v < 0.0f)
            v = 1.0f - std::fmod(-v, 1.0f);
    }
    SetValueFromGui(Clamp01(v));
    BrivantLog("gui_event", kLogNotice, "Slider::MouseDrag mGuiOldValueNormalized=", mGuiOldValueNormalized,
               " - mParamFloatValue=", DisplayPosition(), "\n[LOG] ## sensitivity = ", s, "\n[LOG] ## mouseDiff = ", offset,
               "\n[LOG] ## offset = ", d);
    SmartComponent::mouseDrag(event);
}

void Slider::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
    {
        // A press that began a gesture ends it, even when the slider was disabled meanwhile.
        EndPendingEdit();
        return;
    }
    EndPendingEdit();
    SmartComponent::mouseUp(event);
    // Started last, after the edit is closed, so the ramp begins at the position where the user
    // let go.
    mReset.Start();
}

// Either opens the text editor or resets the value, never both. The editor comes first when the
// parameter cannot be reset or when mTypeValue is set.
void Slider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (IsMidiHighlighted())
        return;
    DeclarativeUI::IParameterController& controller = GetParameterController();
    if ((mEditor != nullptr && !controller.IsResettable()) || mTypeValue)
    {
        if (isEnabled())
        {
            OpenValueEditor();
            SmartComponent::mouseDoubleClick(event);
        }
        return;
    }
    if (controller.IsResettable())
    {
        // With Ctrl the value stays but loses its fine part: with the remainder cleared, setting
        // the same position again rounds it to the normal precision, so 8.3 becomes 8 at precision
        // 0.
        if (event.mods.isCtrlDown())
        {
            mFineTuneActive = false;
            mFineTuneRemainder = 0.0f;
            SetValueFromGui(DisplayPosition());
        }
        else
        {
            // The default is in the parameter's direction while SetValueFromGui takes a displayed
            // position, so it is flipped here first. For a reversed slider a default of 0.25 is
            // passed as 0.75 and stored as 0.25.
            const float d = controller.GetDefaultValue();
            SetValueFromGui(mReverse ? 1.0f - d : d);
        }
    }
    SmartComponent::mouseDoubleClick(event);
}

// Value editor -------------------------------------------------------------------------------

void Slider::OpenValueEditor()
{
    if (mEditor == nullptr)
        return;
    if (mFocusedBackground != kNoColour)
        mEditor->setColour(juce::TextEditor::backgroundColourId, mFocusedBackground);
    mEditor->setText(GetValueText(GetParameterController().GetParamId()), true);
    mEditor->setVisible(true);
    // Runs at each opening without a matching removal; JUCE's listener list ignores a listener
    // that it already holds.
    mEditor->addListener(this);
    // The modal state makes JUCE report clicks elsewhere to inputAttemptWhenModal, which closes
    // the editor. The test avoids entering that state twice.
    if (!isCurrentlyModal())
        enterModalState(false);
    mEditor->grabKeyboardFocus();
    mEditor->setCaretVisible(true);
}

// Undoes what OpenValueEditor did to colour, modal state and visibility. The text is not applied
// here; that happens in textEditorReturnKeyPressed before this call.
void Slider::CloseValueEditor()
{
    if (mEditor == nullptr)
        return;
    if (mFocusedBackground != kNoColour)
        mEditor->setColour(juce::TextEditor::backgroundColourId, mBackgroundColour);
    if (isCurrentlyModal())
        exitModalState(0);
    mEditor->setVisible(false);
    mEditor->setCaretVisible(false);
}

void Slider::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    const std::string text = editor.getText().toStdString();
    try
    {
        float position = 0.0f;
        if (mDiscreteStepCount > 0.0f)
        {
            // The typed number includes the offset shown by GetValueText. With 5 values and an
            // offset of 1, typing 3 gives 2 / 4 = 0.5. The bound on the input also covers the
            // later binning: with two values and no offset, 1000000000 becomes 2000000000 there,
            // which still fits an int before it is held at the last step.
            const int n = CheckedNumbers::RequireInt(text, -kLargestTypedStep, kLargestTypedStep, "value");
            position = mDiscreteStepCount == 1.0f
                           ? 0.0f
                           : static_cast<float>(juce::jmax(n - mDiscreteValueOffset, 0)) / (mDiscreteStepCount - 1.0f);
        }
        else
            // "nan" and "inf" are refused like a text that is no number.
            position = PositionOf(CheckedNumbers::RequireFloat(text, -FLT_MAX, FLT_MAX, "value"));
        SetValueFromGui(position);
    }
    catch (const std::invalid_argument&)
    {
        std::cout << "std::invalid_argument" << std::endl;
    }
    catch (const std::out_of_range&)
    {
        std::cout << "std::out_of_range" << std::endl;
    }
    // Reached after a refused text too: the parameter then keeps its value and the editor closes
    // all the same.
    CloseValueEditor();
}

// A click outside the open editor cancels the input, because the typed text is dropped without
// being read.
void Slider::inputAttemptWhenModal()
{
    if (mEditor != nullptr && mEditor->isVisible())
        CloseValueEditor();
}

// Parameter ----------------------------------------------------------------------------------

void Slider::OnParameterChanged(uint32_t /*paramId*/)
{
    // Chooses what to draw from the current position: a label for discrete draggable text, a frame
    // for an image strip, otherwise a plain repaint. The id is unused, since the value is read
    // from the controller.
    DeclarativeUI::IParameterController& controller = GetParameterController();
    const float v = DisplayPosition();
    if (mStyle == kDraggableText)
    {
        if (controller.IsDiscrete())
        {
            const std::vector<std::string> texts = controller.GetTextArray();
            const int index = DiscreteIndexOf(v, controller.GetNbValues());
            // The label index is checked against the text array because its size may differ from
            // the number of values; without a matching label the old text stays.
            if (index >= 0 && index < static_cast<int>(texts.size()) && texts[static_cast<size_t>(index)] != mText)
                mText = texts[static_cast<size_t>(index)];
        }
        repaint();
        return;
    }
    if (mFrameCount >= 1)
    {
        // Frames are numbered from 1: with 64 frames, position 0.5 gives 32 + 1 = 33. Small
        // changes that stay within one frame cause no repaint.
        const int frame = DiscreteIndexOf(v, mFrameCount) + 1;
        if (frame != mCurrentFrame)
        {
            mCurrentFrame = frame;
            repaint();
        }
        return;
    }
    mCurrentFrame = 1;
    repaint();
}

// Keeps a second position beside the parameter's own, with its own frame number, and does nothing
// unless mShowGhost is set. The value is stored before the tests below, so a negative one still
// replaces the earlier ghost.
void Slider::SetGhostValue(float value)
{
    if (!mShowGhost)
        return;
    mGhostValue = value;
    if (value < 0.0f || mStyle == kDraggableText)
        return;
    if (mFrameCount >= 1)
    {
        const int frame = DiscreteIndexOf(value, mFrameCount) + 1;
        if (frame != mGhostFrame)
        {
            mGhostFrame = frame;
            repaint();
        }
        return;
    }
    mGhostFrame = 1;
    repaint();
}

std::string Slider::GetValueText(uint32_t /*parameterId*/)
{
    DeclarativeUI::IParameterController& controller = GetParameterController();
    // Discrete values are shown as step number plus offset: with 5 values and an offset of 1,
    // position 0.5 reads "3". The text editor subtracts the same offset again.
    if (controller.IsDiscrete())
        return std::to_string(DiscreteIndexOf(DisplayPosition(), controller.GetNbValues()) + mDiscreteValueOffset);
    const float v = MappedValue(controller.GetValue());
    // The extra decimals appear only when they carry something: with precisions 0 and 1, 8.3 reads
    // "8.3" but 8.0 reads "8".
    const int precision = Remainder(v) != 0.0f ? mMapping.mSecondaryPrecision : mMapping.mPrecision;
    return DecimalText(Decimal(v, precision), precision);
}

// Only stores the colours. UpdateAfterChildrenLoading and OpenValueEditor apply them to the
// editor, so they should be set before loading ends.
void Slider::SetFocusedColours(juce::Colour background, juce::Colour border)
{
    mFocusedBackground = background;
    mFocusedBorder = border;
}

// Tree hooks and properties ------------------------------------------------------------------

void Slider::UpdateAfterChildrenLoading()
{
    if (mEditor != nullptr)
    {
        if (mFocusedBackground != kNoColour || mFocusedBorder != kNoColour)
        {
            // Selected text takes the background colour and the selection takes the border colour,
            // so the pair reads as inverted text.
            mEditor->setColour(juce::TextEditor::highlightedTextColourId,
                               mFocusedBackground != kNoColour ? mFocusedBackground : mBackgroundColour);
            mEditor->setColour(juce::TextEditor::outlineColourId, mFocusedBorder);
            mEditor->setColour(juce::CaretComponent::caretColourId, mFocusedBorder);
            mEditor->setColour(juce::TextEditor::highlightColourId, mFocusedBorder);
        }
        mEditor->setColour(juce::TextEditor::textColourId, mTextColour);
        mEditor->applyFontToAllText(GetFont());
    }
    // The height at this moment is the one that faderCursorSize refers to; mouseDown scales the
    // cursor by the current height over it.
    mReferenceHeight = getHeight();
}

void Slider::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (mEditor == nullptr)
        return;
    mEditor->setBounds(getLocalBounds());
    mEditor->setIndents(0, 0);
    juce::Font font = GetFont();
    // A font taller than the editor is shrunk to fit: at an editor height of 12, a 20 pixel font
    // becomes 14. Smaller fonts keep their height.
    font.setHeight(juce::jmin(static_cast<float>(mEditor->getHeight() + 2), font.getHeight()));
    mEditor->applyFontToAllText(font);
}

std::map<std::string, std::string> Slider::GetProperties()
{
    std::map<std::string, std::string> properties = SmartComponent::GetProperties();
    char text[64];
    // Saves the controller's own value, not the displayed position, so the text does not depend on
    // mReverse and SetProperties can write it back without flipping.
    std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(GetParameterController().GetValue()));
    properties[kSliderValueProperty] = text;
    return properties;
}

bool Slider::SetProperties(const std::map<std::string, std::string>& properties)
{
    // Returns false when the base class refuses the properties or when the slider value is absent;
    // in both cases the parameter is left unchanged.
    if (!SmartComponent::SetProperties(properties))
        return false;
    const auto it = properties.find(kSliderValueProperty);
    if (it == properties.end())
        return false;
    SetActiveParamsValue(CheckedNumbers::ReadFloat(it->second, -FLT_MAX, FLT_MAX), false);
    return true;
}

// Description --------------------------------------------------------------------------------

bool Slider::StoreImageStrip(Slider& slider, const std::string& path, int frameCount)
{
    // The count is held at zero or above before the cast, since a negative int would turn into a
    // huge unsigned number.
    if (!slider.SetImageStrip(kImageKey, path, static_cast<unsigned>(juce::jmax(frameCount, 0))))
        return false;
    // A strip without frame files is only cut into them by the first call; the second one stores it.
    if (slider.GetImagePath(kImageKey).empty())
        slider.SetImageStrip(kImageKey, path, static_cast<unsigned>(juce::jmax(frameCount, 0)));
    return true;
}

Slider::SSliderAttribute Slider::GetSliderAttribute(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context)
{
    SSliderAttribute attributes;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(node);
    const auto boolean = [&](const xml_tools::XmlAttribute* a) { return xml_tools::ParseBoolAttribute(a->value(), tag, a->name()); };
    // Attributes read through this helper may be expressions over the context's numeric constants.
    // The mapping limits, the precisions, inner-width and shift-px are read as plain numbers
    // instead.
    const auto evaluate = [&](const xml_tools::XmlAttribute* a) {
        return DeclarativeUI::ExpressionEvaluator(a->value()).evaluate(context.mNumericConstants);
    };

    // Read before the image, because the check for a missing image-nb below depends on the style.
    if (const auto* a = GetAttribute("style", node, style))
    {
        const std::string value = a->value();
        int code = -1;
        for (int i = 0; i < static_cast<int>(std::size(kStyleNames)); ++i)
            if (value == kStyleNames[i])
                code = i;
        // An unknown name is logged and falls back to a knob, so a wrong style does not stop the
        // creation.
        if (code == -1)
        {
            BrivantLog("description", kLogWarning, "unknown style :", value, ", set it to default value kRotaryKnob");
            code = kRotaryKnob;
        }
        attributes.style = code;
    }
    if (const auto* a = GetAttribute("image", node, style))
    {
        attributes.imagePath = DeclarativeUI::ReplaceAll(std::string(a->value()), context.mMacros);
        if (const auto* count = GetAttribute("image-nb", node, style))
            attributes.frameCount = CheckedNumbers::RequireInt(DeclarativeUI::ReplaceAll(std::string(count->value()), context.mMacros),
                                                               INT_MIN, INT_MAX, "image-nb");
        else
        {
            // Without image-nb the count comes from the file name. A knob needs one of the two;
            // other styles go on with 0, which FinishCreate treats as a single image.
            attributes.frameCount = FrameCountFromFileName(attributes.imagePath);
            if (attributes.frameCount == 0 && attributes.style == kRotaryKnob)
                xml_tools::RequiredAttribute(node, "image-nb");
        }
    }
    const auto* mapping = GetAttribute("mapping", node, style);
    const auto* minimum = GetAttribute("mapping-min", node, style);
    const auto* maximum = GetAttribute("mapping-max", node, style);
    // Any one of the three attributes asks for a mapping, and then both limits are required. The
    // curve alone may be left out and is then "linear". Its precision of -1 may be replaced later
    // in Construct.
    if (mapping != nullptr || minimum != nullptr || maximum != nullptr)
    {
        xml_tools::RequiredAttribute(minimum, "mapping-min");
        xml_tools::RequiredAttribute(maximum, "mapping-max");
        attributes.mapping = MappingTools::Mapping(mapping != nullptr ? mapping->value() : "linear", -1,
                                                   CheckedNumbers::RequireFloat(minimum->value(), -FLT_MAX, FLT_MAX, "mapping-min"),
                                                   CheckedNumbers::RequireFloat(maximum->value(), -FLT_MAX, FLT_MAX, "mapping-max"));
        attributes.mappingGiven = true;
    }
    if (const auto* a = GetAttribute("mapping-precision", node, style)) attributes.precision = std::stoi(a->value());
    // Takes effect only together with mapping-precision, since Construct reads it inside the
    // branch for that attribute.
    if (const auto* a = GetAttribute("mapping-precision-finetune", node, style))
        attributes.fineTunePrecision = std::stoi(a->value());
    if (const auto* a = GetAttribute("automatic-reset-ms", node, style)) attributes.automaticResetMs = DeclarativeUI::ToPixels(evaluate(a));
    if (const auto* a = GetAttribute("fader-cursor-size", node, style)) attributes.faderCursorSize = DeclarativeUI::ToPixels(evaluate(a));
    if (const auto* a = GetAttribute("style-reverse", node, style)) attributes.reverse = boolean(a);
    if (const auto* a = GetAttribute("discrete-value-offset", node, style))
        attributes.discreteValueOffset = DeclarativeUI::ToPixels(evaluate(a));
    if (const auto* a = GetAttribute("origin", node, style)) attributes.startPoint = static_cast<float>(evaluate(a));
    if (const auto* a = GetAttribute("fine-tune", node, style)) attributes.fineTune = boolean(a);
    if (const auto* a = GetAttribute("follow-mouse", node, style)) attributes.followMouse = boolean(a);
    if (const auto* a = GetAttribute("circular", node, style)) attributes.circular = boolean(a);
    if (const auto* a = GetAttribute("show-ghost", node, style))
        attributes.showGhost = xml_tools::GetBoolAttributeWithConstants(a, tag, context.mNumericConstants);
    if (const auto* a = GetAttribute("inner-width", node, style)) attributes.innerWidth = CheckedNumbers::RequireFloat(a->value(), -FLT_MAX, FLT_MAX, "inner-width");
    if (const auto* a = GetAttribute("shift-px", node, style)) attributes.shift = DeclarativeUI::ToPixels(CheckedNumbers::RequireFloat(a->value(), -FLT_MAX, FLT_MAX, "shift-px"));
    return attributes;
}

void Slider::FinishCreate(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder,
                          DeclarativeUI::BuildContext& context, const SSliderAttribute& attributes,
                          const DeclarativeUI::ParameterAttributes& parameters, const std::string& kind)
{
    // More than one frame means a strip, and one or fewer a single image. Without an image path
    // nothing is loaded and no error is raised. An image that cannot be loaded throws.
    if (attributes.frameCount > 1 || attributes.imagePath.empty())
    {
        if (!attributes.imagePath.empty() && !StoreImageStrip(*this, attributes.imagePath, attributes.frameCount))
            throw CException("Can't find image strip " + attributes.imagePath + " for " + kind + " " + name, "Create",
                             __LINE__);
    }
    else if (!SetImage(kImageKey, attributes.imagePath))
        throw CException("Can't find image " + attributes.imagePath + " for " + kind + " " + name, "Create", __LINE__);
    // Comes after the image is stored, because the size is taken from it.
    SmartComponent::SetSizeFromImage(kImageKey);
    ApplyParameterBindingAttributes(node, name, context, parameters, this);
    InitMidiAssignables(builder.GetMidiAssignmentManager(), this);
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(this, this);
}

Slider* Slider::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder,
                       DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const SSliderAttribute attributes = GetSliderAttribute(node, context);
    // Held by a unique_ptr until the end, so the slider is deleted if FinishCreate throws; release
    // then hands ownership to the caller.
    auto slider = std::make_unique<Slider>(name, attributes, &builder, parameters.id);
    const auto* background = GetAttribute("focused-bg-color", node, style);
    const auto* border = GetAttribute("focused-border-color", node, style);
    // The focus colours are applied as a pair: with one of the two attributes alone, both stay at
    // kNoColour.
    if (background != nullptr && border != nullptr)
        slider->SetFocusedColours(BColour::GetColourFromAttribute(background, context),
                                  BColour::GetColourFromAttribute(border, context));
    if (GetAttribute("type-value", node, style) != nullptr)
        slider->mTypeValue = true;
    slider->FinishCreate(node, name, builder, context, attributes, parameters, "slider");
    return slider.release();
}

// Both tags share one factory, so "knob" and "fader" differ in name alone and the style attribute
// decides how the slider behaves. The lambda adds the builder's context, which the registered
// signature does not carry.
BRIVANT_UI_REGISTRATION(widgets_slider)
{
    const auto create = [](const xml_tools::XmlNode* node, const std::string& name,
                           DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        return Slider::Create(node, name, builder, builder.GetBuildContext());
    };
    DeclarativeUI::ElementRegistry::RegisterComponent("knob", create);
    DeclarativeUI::ElementRegistry::RegisterComponent("fader", create);
}
} // namespace Brivant::JuceBrivantLib
