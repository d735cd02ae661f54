/*
 * Edits and paints a row of steps, each with a value, a link flag and an accent flag, held in one
 * flat list of parameters. The parameters are the truth: mouse and tool edits write to them
 * through WriteStep, then UpdateFromParameters copies them into the member arrays that painting
 * reads. UpdateChildrenBounds sets the grid measures shared by mouse handling and drawing, so
 * neither has a usable grid before the first layout. Create reads the attributes, and the
 * constructor checks that the ids are enough for the number of steps.
 */
#include "panelcontrols/StepSequencer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
int Flag(float value)
{
    // Doubling and truncating puts the threshold at 0.5: 0.49 gives 0, 0.5 gives 1, and 1.0 gives
    // 2, which is cut to 1.
    return std::clamp(static_cast<int>(2.0f * value), 0, 1);
}

constexpr int kTrailSteps = 5;
} // namespace

// For n steps the ids hold n values, the current step, n links, n accents and the length. With 16
// steps these start at 0, 16, 17, 33 and 49, which makes 50 ids. The colours are listed in the
// order of the constants that index mColours, so the two must change together.
StepSequencer::StepSequencer(const std::string& name, const SStepSequencerAttribute& attributes,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds)
    : SmartComponent(name),
      IViewControlled(generator, paramIds, this),
      mParamIds(paramIds),
      mColours{attributes.offColour,           attributes.accentColour,     attributes.currentColour,
               attributes.stepBackgroundColour, attributes.lengthOverColour, attributes.currentTextColour},
      mStepCount(attributes.maxStep),
      mCurrentStepIndex(attributes.maxStep),
      mFirstLinkIndex(attributes.maxStep + 1),
      mFirstAccentIndex(2 * attributes.maxStep + 1),
      mLengthIndex(3 * attributes.maxStep + 1)
{
    mClickOnMouseDown = true;
    // Both checks come before the first read, because ReadValue indexes the id list directly.
    if (mStepCount < 2)
        BRIVANT_THROW("Invalid number of steps, must be at least 2");
    if (static_cast<int64_t>(mParamIds.size()) < 3 * static_cast<int64_t>(mStepCount) + 2)
        BRIVANT_THROW("Invalid number of parameters, missing lenght param");
    const auto n = static_cast<size_t>(mStepCount);
    // The arrays need their full size before UpdateFromParameters, which assigns by index and does
    // not grow them.
    mStepValues.assign(n, 0.0f);
    mLinkFlags.assign(n, 0);
    mAccentFlags.assign(n, 0);
    UpdateFromParameters();
    RegisterSlot(kSelectCurrentToolSlot, DeclarativeUI::kSignalInt,
                 std::function<void(int)>([this](int tool) { SelectCurrentTool(tool); }));
    mCurrentTool = kToolDraw;
}

// Parameters ----------------------------------------------------------------------------------

float StepSequencer::ReadValue(int index)
{
    return GetParameterController(mParamIds[static_cast<size_t>(index)]).GetValue();
}

void StepSequencer::WriteStep(int step, float value)
{
    // Only the parameter is written. mStepValues keeps the old value until UpdateFromParameters
    // runs, so callers refresh after their last write.
    SetParamValue(mParamIds[static_cast<size_t>(step)], value, true);
}

void StepSequencer::UpdateFromParameters()
{
    const int n = mStepCount;
    for (int i = 0; i < n; ++i)
    {
        const auto slot = static_cast<size_t>(i);
        mStepValues[slot] = ReadValue(i);
        mLinkFlags[slot] = Flag(ReadValue(mFirstLinkIndex + i));
        mAccentFlags[slot] = Flag(ReadValue(mFirstAccentIndex + i));
    }
    // The value is spread over the steps: with 16 steps, 0.5 gives index 8, and 1.0 gives 16,
    // which is cut to 15.
    mCurrentStep = std::clamp(static_cast<int>(static_cast<float>(n) * ReadValue(mCurrentStepIndex)), 0, n - 1);
    // This is the index of the last step within the length, itself included, so a length value of
    // 0 still leaves one step.
    mLastStep = std::clamp(static_cast<int>(static_cast<float>(n) * ReadValue(mLengthIndex)), 0, n - 1);
}

void StepSequencer::OnParameterChanged(uint32_t /*paramId*/)
{
    UpdateFromParameters();
    repaint();
}

void StepSequencer::SelectCurrentTool(int tool)
{
    // Randomise and reset-all act at once and are also kept as the current tool. The mouse then
    // changes no step until another tool is chosen, because ApplyMouseEdit has no case for them.
    mCurrentTool = tool;
    if (tool != kToolRandomise && tool != kToolResetAll)
        return;
    for (int i = 0; i < mStepCount; ++i)
        WriteStep(i, tool == kToolRandomise ? juce::Random::getSystemRandom().nextFloat() : 0.5f);
    UpdateFromParameters();
    repaint();
}

// Layout --------------------------------------------------------------------------------------

void StepSequencer::UpdateChildrenBounds()
{
    const int w = getWidth();
    const int h = getHeight();
    // The left margin holds the value labels and the top one the step numbers. At 408 by 200 with
    // 16 steps, the grid starts at x 16 and y 28 and a step is 24.5 wide; the fraction is kept so
    // that the columns fill the whole width.
    mGridLeft = static_cast<int>(w * 0.04);
    mStepWidth = static_cast<float>(w - mGridLeft) / static_cast<float>(mStepCount);
    mGridTop = static_cast<int>(h * 0.14);
    mHeaderHeight = static_cast<int>(h * 0.1);
    // The argument is ignored; the call rereads all the parameters and repaints.
    OnParameterChanged(0);
}

int StepSequencer::ColumnX(int step) const
{
    // Each column starts one pixel after its cell, which leaves a gap between neighbours. With a
    // grid at 16 and steps 24.5 wide, step 1 starts at 16 + 24 + 1 = 41.
    return mGridLeft + static_cast<int>(static_cast<float>(step) * mStepWidth) + 1;
}

int StepSequencer::ColumnWidth(int step) const
{
    const int w = static_cast<int>(mStepWidth);
    const int start = static_cast<int>(static_cast<float>(step) * mStepWidth);
    const int next = static_cast<int>(static_cast<float>(step + 1) * mStepWidth);
    // Cells are 24 or 25 pixels wide when a step is 24.5, due to truncation. Step 0 spans 0 to 24
    // and gets 23; step 1 spans 24 to 49 and gets 24. Either way exactly one pixel stays free
    // before the next column.
    return start + w - 1 < next - 1 ? w : w - 1;
}

// Mouse ---------------------------------------------------------------------------------------

void StepSequencer::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const int x = event.x - mGridLeft;
    const int y = event.y - mGridTop;
    // A press in the label margin or in the header starts no edit. The width test also keeps the
    // division below from using a zero before the first layout.
    if (x < 0 || y < 0 || mStepWidth <= 0.0f)
        return;
    const int area = getHeight() - mGridTop;
    // The anchor must be set before ApplyMouseEdit, as the line tool draws from it. The limit puts
    // a press on the far right edge in the last column.
    mAnchorStep = std::min(static_cast<int>(static_cast<float>(x) / mStepWidth), mStepCount - 1);
    mAnchorValue = area > 0 ? static_cast<float>(area - y) / static_cast<float>(area) : 0.0f;
    // The edit begins on every step and not just the pressed one, because a drag can move on to
    // other columns. mouseUp ends it on all of them.
    for (int i = 0; i < mStepCount; ++i)
        GetParameterController(mParamIds[static_cast<size_t>(i)]).BeginEdit();
    ApplyMouseEdit(x, y);
    UpdateFromParameters();
    repaint();
    SmartComponent::mouseDown(event);
}

void StepSequencer::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // The same order as in mouseDown: write the parameters, refresh the copies, then repaint from
    // these.
    ApplyMouseEdit(event.x - mGridLeft, event.y - mGridTop);
    UpdateFromParameters();
    repaint();
    SmartComponent::mouseDrag(event);
}

void StepSequencer::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    for (int i = 0; i < mStepCount; ++i)
        GetParameterController(mParamIds[static_cast<size_t>(i)]).EndEdit();
    SmartComponent::mouseUp(event);
}

void StepSequencer::ApplyMouseEdit(int x, int y)
{
    // A drag that goes left of or above the grid writes nothing, while one past the right edge
    // stays on the last step.
    if (x < 0 || y < 0 || mStepWidth <= 0.0f)
        return;
    const int area = getHeight() - mGridTop;
    mPointerStep = std::min(static_cast<int>(static_cast<float>(x) / mStepWidth), mStepCount - 1);
    // The top of the grid is 1 and the bottom 0: with an area of 172, y = 43 gives 129 / 172 =
    // 0.75. A drag below the component would give a negative value, which is cut to 0.
    mPointerValue = area > 0 ? std::clamp(static_cast<float>(area - y) / static_cast<float>(area), 0.0f, 1.0f) : 0.0f;
    switch (mCurrentTool)
    {
        case kToolDraw:
            WriteStep(mPointerStep, mPointerValue);
            break;
        case kToolLine:
        {
            // With one column there is no slope, and hi - lo would be a zero divisor below.
            if (mAnchorStep == mPointerStep)
            {
                WriteStep(mPointerStep, mPointerValue);
                break;
            }
            // The ends are sorted by column, each keeping its own value, so a line can be drawn in
            // either direction.
            const bool anchorFirst = mAnchorStep < mPointerStep;
            const int lo = anchorFirst ? mAnchorStep : mPointerStep;
            const int hi = anchorFirst ? mPointerStep : mAnchorStep;
            const float from = anchorFirst ? mAnchorValue : mPointerValue;
            const float to = anchorFirst ? mPointerValue : mAnchorValue;
            // Both ends are included. From step 2 at 0.2 to step 6 at 1.0, the steps get 0.2, 0.4,
            // 0.6, 0.8 and 1.0.
            for (int k = 0; k <= hi - lo; ++k)
                WriteStep(lo + k, from + static_cast<float>(k) * (to - from) / static_cast<float>(hi - lo));
            break;
        }
        case kToolResetStep:
            WriteStep(mPointerStep, 0.5f);
            break;
        default:
            break;
    }
}

// Painting ------------------------------------------------------------------------------------

juce::Rectangle<int> StepSequencer::BarOf(int step) const
{
    const int area = getHeight() - mGridTop;
    const int centre = mGridTop + area / 2;
    const float value = mStepValues[static_cast<size_t>(step)];
    // A link flag of 1 widens the bar by one pixel, which closes the gap to the next column, so
    // linked steps look joined.
    const int width = ColumnWidth(step) + mLinkFlags[static_cast<size_t>(step)];
    if (value >= 0.5f)
    {
        // Bars grow from the centre line. With the grid top at 28 and an area of 172 the centre is
        // 114; 0.75 gives a top of 71 and a height of 43, while 0.25 hangs 43 pixels below the
        // centre. At 0.5 the height is 0.
        const int top = mGridTop + static_cast<int>(static_cast<float>(area) * (1.0f - value));
        return {ColumnX(step), top, width, centre - top};
    }
    return {ColumnX(step), centre, width, static_cast<int>(static_cast<float>(area) * (0.5f - value))};
}

void StepSequencer::DrawComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The labels are sized from the left margin they stand in, and name the values 1, 0.5 and 0 as
    // +1, 0 and -1.
    const int labelHeight = (2 * mGridLeft) / 3;
    g.setColour(mTextColour);
    g.setFont(static_cast<float>(labelHeight));
    const int labelWidth = mGridLeft - 3;
    g.drawText("+1", 0, mGridTop, labelWidth, labelHeight, juce::Justification::right);
    g.drawText("0", 0, mGridTop + (h - mGridTop - labelHeight) / 2, labelWidth, labelHeight, juce::Justification::right);
    g.drawText("-1", 0, h - labelHeight, labelWidth, labelHeight, juce::Justification::right);

    g.setFont(static_cast<float>(static_cast<int>(mGridTop * 0.45)));
    // Steps go from left to right because the trail of the current step is laid over the columns
    // before it, which must already be painted.
    for (int i = 0; i < mStepCount; ++i)
    {
        DrawStep(g, i);
        DrawStepHeader(g, i);
    }

    // The centre line and the frame around the headers come last, or the columns would cover them.
    // The frame ends after the last step of the length.
    const int area = h - mGridTop;
    g.setColour(mColours[kCurrent]);
    g.fillRect(mGridLeft + 1, mGridTop + area / 2, w - mGridLeft, 2);
    g.drawRect(mGridLeft, 0, static_cast<int>(static_cast<float>(mLastStep + 1) * mStepWidth), mHeaderHeight, 2);
}

void StepSequencer::DrawStep(juce::Graphics& g, int step)
{
    const int area = getHeight() - mGridTop;
    g.setColour(mColours[kStepBackground]);
    g.fillRect(ColumnX(step), mGridTop, ColumnWidth(step), area);
    // Steps beyond the length show only their background, so neither their value nor a
    // current-step mark appears there.
    if (step > mLastStep)
        return;
    const juce::Rectangle<int> bar = BarOf(step);
    g.setColour(mAccentFlags[static_cast<size_t>(step)] != 0 ? mColours[kAccent] : mColours[kOff]);
    g.fillRect(bar);
    if (step != mCurrentStep)
        return;
    // The highlight is partly transparent, so the accent or plain colour of the bar still shows
    // through.
    g.setColour(mColours[kCurrent].withAlpha(0.75f));
    g.fillRect(bar);
    g.setColour(mColours[kCurrent]);
    g.drawRect(bar, 2);
    DrawCurrentStepTrail(g, step, ColumnX(step) + bar.getWidth());
}

void StepSequencer::DrawCurrentStepTrail(juce::Graphics& g, int step, int barRight)
{
    const auto right = static_cast<float>(barRight);
    // The fade spans five step widths ending at the bar's right edge, from transparent to the
    // current colour at 0.3.
    const float start = right - kTrailSteps * mStepWidth;
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, start, static_cast<float>(mGridTop),
                                           mColours[kCurrent].withAlpha(0.3f), right, static_cast<float>(mGridTop),
                                           false));
    // For the first five steps the fade would begin left of the grid, so the fill starts at the
    // grid instead. With steps 24.5 wide and the grid at 16, step 4 would begin at 15.5 and step 5
    // begins at 40. The gradient keeps its own start, so its slope stays the same.
    const int left = step > kTrailSteps - 1 ? static_cast<int>(start) : mGridLeft;
    g.fillRect(left, mGridTop, barRight - left, getHeight() - mGridTop);
}

void StepSequencer::DrawStepHeader(juce::Graphics& g, int step)
{
    const int x = ColumnX(step);
    const int width = ColumnWidth(step);
    g.setColour(mColours[kOff]);
    g.fillRect(x, 0, width, mHeaderHeight);
    if (step <= mLastStep)
    {
        g.setColour(mColours[kLengthOver]);
        // The extra pixel covers the gap, so the headers within the length form one unbroken band.
        g.fillRect(x, 0, width + 1, mHeaderHeight);
    }
    const bool current = step == mCurrentStep;
    if (current)
    {
        g.setColour(mColours[kCurrent].withAlpha(0.75f));
        g.fillRect(x, 0, width, mHeaderHeight);
        g.setColour(mColours[kCurrent]);
        g.drawRect(x, 0, width, mHeaderHeight, 2);
    }
    g.setColour(current ? mColours[kCurrentText] : mTextColour);
    g.drawText(std::to_string(step + 1), x, 0, width, mHeaderHeight, juce::Justification::centred);
}

// Building ------------------------------------------------------------------------------------

StepSequencer::SStepSequencerAttribute StepSequencer::ReadAttributes(const xml_tools::XmlNode* node,
                                                                     const DeclarativeUI::BuildContext& context)
{
    using DeclarativeUI::UIBuilderUtils::GetAttribute;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    SStepSequencerAttribute attributes;
    const xml_tools::XmlAttribute* maxStep = GetAttribute("max-step", node, style);
    // The attribute may come from the node or its predefined style, so the result of that lookup
    // is what gets checked.
    xml_tools::RequiredAttribute(maxStep, "max-step");
    // Within a quarter of an int: the layout of the ids multiplies it by three.
    attributes.maxStep = CheckedNumbers::ReadInt(maxStep->value(), INT_MIN / 4, INT_MAX / 4);
    // Each name is paired with the field it fills; a colour that is not given keeps the value the
    // struct starts with.
    const std::pair<const char*, juce::Colour*> colours[] = {
        {"off-color", &attributes.offColour},
        {"accent-color", &attributes.accentColour},
        {"current-color", &attributes.currentColour},
        {"current-text-color", &attributes.currentTextColour},
        {"step-bg-color", &attributes.stepBackgroundColour},
        {"length-over-color", &attributes.lengthOverColour}};
    for (const auto& [name, colour] : colours)
        if (const xml_tools::XmlAttribute* a = GetAttribute(name, node, style))
            *colour = BColour::GetColourFromAttribute(a, context);
    return attributes;
}

StepSequencer* StepSequencer::Create(const xml_tools::XmlNode* node, const std::string& name,
                                     IMidiAssignmentManager* midiManager, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    std::vector<uint32_t> ids = parameters.ids;
    // A single id lets construction go on, but the constructor then throws, since even two steps
    // need eight ids.
    if (ids.empty())
        ids.push_back(parameters.id);
    auto sequencer = std::make_unique<StepSequencer>(name, ReadAttributes(node, context), context.mGenerator, ids);
    sequencer->InitMidiAssignables(midiManager, sequencer.get());
    // A tooltip is registered only if the context has a manager and the element's parameters ask
    // for one.
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(sequencer.get(), sequencer.get());
    // The caller takes ownership; before this point an exception frees the sequencer.
    return sequencer.release();
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_step_sequencer)
{
    using namespace Brivant::JuceBrivantLib;
    // Unlike a plain element, this one also needs the builder's MIDI assignment manager, which
    // Create hands on to InitMidiAssignables.
    DeclarativeUI::ElementRegistry::RegisterComponent(
        StepSequencer::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* {
            return StepSequencer::Create(node, name, builder.GetMidiAssignmentManager(), builder.GetBuildContext());
        });
}
