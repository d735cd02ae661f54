/*
 * Draws a two-parameter control from a film strip and turns mouse drags into new values for both
 * parameters. Create reads the element's attributes, builds the control, stores the strip and then
 * takes the size from it, so the strip has to be in place before the size is asked for. Mouse
 * handlers write through SetXYValues, while OnParameterChanged turns the current pair of values
 * into a frame number that DrawComponent paints. Values stay normalised from 0 to 1 throughout;
 * the mappings matter just for the text of GetValueText.
 */
#include "panelcontrols/Joystick.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"
#include "panelcontrols/FrameStrip.h"
#include "widgets/core/Slider.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::UIBuilderUtils::GetAttribute;

namespace
{
// Not quite pi / 4: the diamond's grid is laid out with this angle.
constexpr float kRotation = 0.785379f;
// One over the square root of two. Turning the unit square by 45 degrees pushes its corners
// outside 0 to 1, and this factor pulls them back onto the edges: (1, 1) lands on about (1, 0.5).
constexpr float kFrameScale = 0.70710677f;
// The reciprocal of kFrameScale, so a drag turned with it undoes the shrinking done for the frame
// grid.
constexpr float kMouseScale = 1.4142135f;

/** (x, y) turned by angle about (0.5, 0.5) and scaled by scale about it. */
void Turn(float& x, float& y, float scale, float angle)
{
    // Both differences are taken before x is written, because the new y needs the old x as well.
    const float dx = x - 0.5f;
    const float dy = y - 0.5f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    x = scale * (dx * c - dy * s) + 0.5f;
    y = scale * (dx * s + dy * c) + 0.5f;
}

// Splits 0 to 1 into n equal cells. Position 1.0 would give n, one past the end, hence the upper
// limit: with n = 5, 0.5 gives 2 and 1.0 gives 4. There is no lower limit; a rounding error just
// below 0 still truncates to 0.
int Cell(int n, float position)
{
    return juce::jmin(n - 1, static_cast<int>(static_cast<float>(n) * position));
}
} // namespace

JoystickAttributes Joystick::ReadAttributes(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context)
{
    JoystickAttributes attributes;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    if (const auto* image = GetAttribute("image", node, style))
    {
        attributes.mImagePath = DeclarativeUI::ReplaceAll(std::string(image->value()), context.mMacros);
        // The count comes from the path where it can be read there. Otherwise "image-nb" becomes
        // mandatory. Macros are replaced first, so the count is read from the final path.
        if (!FrameCountFromPath(attributes.mImagePath, attributes.mImageCount))
        {
            const auto* count = GetAttribute("image-nb", node, style);
            xml_tools::RequiredAttribute(count, "image-nb");
            attributes.mImageCount = CheckedNumbers::ReadInt(count->value(), INT_MIN, INT_MAX);
        }
    }
    const auto* mapping = GetAttribute("mapping", node, style);
    const auto* minimum = GetAttribute("mapping-min", node, style);
    const auto* maximum = GetAttribute("mapping-max", node, style);
    // Any one of the three attributes asks for a custom mapping, and then both bounds are
    // required, while a missing "mapping" means linear. Both axes share the result.
    if (mapping != nullptr || minimum != nullptr || maximum != nullptr)
    {
        xml_tools::RequiredAttribute(minimum, "mapping-min");
        xml_tools::RequiredAttribute(maximum, "mapping-max");
        const MappingTools::Mapping custom(mapping != nullptr ? mapping->value() : "linear", -1,
                                           CheckedNumbers::ReadFloat(minimum->value(), -FLT_MAX, FLT_MAX),
                                           CheckedNumbers::ReadFloat(maximum->value(), -FLT_MAX, FLT_MAX));
        attributes.mMappingX = custom;
        attributes.mMappingY = custom;
        attributes.mHasMapping = true;
    }
    if (const auto* precision = GetAttribute("mapping-precision", node, style))
        attributes.mPrecision = CheckedNumbers::ReadInt(precision->value(), INT_MIN, INT_MAX);
    if (const auto* rotate = GetAttribute("rotate", node, style))
        attributes.mRotate = xml_tools::ParseBoolAttribute(rotate->value(), DeclarativeUI::UIBuilderUtils::NodeName(node), "rotate");
    return attributes;
}

Joystick* Joystick::Create(const xml_tools::XmlNode* node, const std::string& name, IMidiAssignmentManager* midiManager,
                           DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const JoystickAttributes attributes = ReadAttributes(node, context);
    std::vector<unsigned int> ids(parameters.ids.begin(), parameters.ids.end());
    // GetXParamId takes the front of this list, so it must hold at least one id.
    if (ids.empty())
        ids.push_back(parameters.id);
    auto joystick = std::make_unique<Joystick>(name, attributes, context.mGenerator, ids);
    // An element without an image is accepted and skips this step. If the strip can't be stored,
    // the throw also destroys the joystick, which the unique_ptr still owns.
    if (!attributes.mImagePath.empty() &&
        !StoreFrameStrip(*joystick, kImageKey, attributes.mImagePath, attributes.mImageCount))
        throw CException("Can't find image " + attributes.mImagePath + " for joystick " + name, "Create", __LINE__);
    joystick->SetSizeFromImage(kImageKey);
    joystick->InitMidiAssignables(midiManager, joystick.get());
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(joystick.get(), joystick.get());
    // Ownership passes to the caller here.
    return joystick.release();
}

// The base class copies paramIds before the member list moves from it; bases are initialised
// first, so the order is sound. Both axes start with their parameter's own mapping, which the
// attributes may then replace.
Joystick::Joystick(const std::string& name, const JoystickAttributes& attributes,
                   DeclarativeUI::IParameterControllerGenerator* generator, std::vector<unsigned int> paramIds)
    : SmartComponent(name),
      IViewControlled(generator, std::vector<uint32_t>(paramIds.begin(), paramIds.end()), this),
      mImageCount(attributes.mImageCount),
      mParamIds(std::move(paramIds)),
      mRotate(attributes.mRotate)
{
    mClickOnMouseDown = true;
    mMappingX = GetParameterController(GetXParamId()).GetMapping();
    mMappingY = GetParameterController(GetYParamId()).GetMapping();
    mStartX = GetParameterController(GetXParamId()).GetValue();
    mStartY = GetParameterController(GetYParamId()).GetValue();
    OnParameterChanged(GetXParamId());
    if (attributes.mHasMapping)
    {
        mMappingX = attributes.mMappingX;
        mMappingY = attributes.mMappingY;
    }
    // Applied last, so the precision overrides whichever mapping was chosen above. The value -1
    // means that none was given.
    if (attributes.mPrecision != -1)
    {
        mMappingX.mPrecision = attributes.mPrecision;
        mMappingY.mPrecision = attributes.mPrecision;
    }
}

Joystick::~Joystick() = default;

bool Joystick::IsMidiLearnActive()
{
    // The x parameter stands for the whole control here; the y parameter's highlight is not
    // consulted.
    return GetMidiAssignable(GetXParamId()).IsHighlighted();
}

// The grid side is the whole part of the square root, so 25 frames give n = 5, and so do 30, with
// the last five unused. Frames count from 1, row by row from the top. Unrotated, (0.5, 1) is
// column 2, row 0, frame 3. Rotated, (1, 1) turns to about (1, 0.5): column 4, row 2, frame 15.
// Without a usable count the answer is frame 1.
int Joystick::ComputeFrame(float x, float y) const
{
    const int n = mImageCount > 0 ? static_cast<int>(std::sqrt(static_cast<double>(mImageCount))) : 0;
    if (n < 1)
        return 1;
    int column = 0;
    int row = 0;
    if (mRotate)
    {
        Turn(x, y, kFrameScale, -kRotation);
        column = Cell(n, x);
        row = Cell(n, y);
    }
    else
    {
        column = Cell(n, x);
        row = Cell(n, 1.0f - y);
    }
    return column + n * row + 1;
}

void Joystick::OnParameterChanged(uint32_t /*paramId*/)
{
    // The frame depends on both axes, so both are read whichever parameter changed. A change that
    // stays within one cell causes no repaint.
    const int frame = ComputeFrame(GetParameterController(GetXParamId()).GetValue(),
                                   GetParameterController(GetYParamId()).GetValue());
    if (frame >= 1 && frame != mCurrentFrame)
    {
        mCurrentFrame = frame;
        repaint();
    }
}

void Joystick::TransformPosition(float& x, float& y)
{
    // This is the opposite turn to the one in ComputeFrame, so the picture follows the mouse. In
    // the diamond a drag of 100 pixels to the right raises both parameters by about 0.4 at coarse
    // sensitivity.
    if (mRotate)
        Turn(x, y, kMouseScale, kRotation);
    else
        y = 1.0f - y;
}

void Joystick::SetXYValues(float x, float y)
{
    SetParamValue(GetXParamId(), x, true);
    SetParamValue(GetYParamId(), y, true);
}

void Joystick::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    DeclarativeUI::IParameterController& x = GetParameterController(GetXParamId());
    DeclarativeUI::IParameterController& y = GetParameterController(GetYParamId());
    // Both edits open before the MIDI learn test below, and mouseUp closes both without making
    // that test, so a press that ends early here still gets its EndEdit calls.
    x.BeginEdit();
    y.BeginEdit();
    (event.mods.isShiftDown() ? y : x).HandleMouseDown(event.mods.isRightButtonDown());
    if (IsMidiLearnActive())
        return;
    // mouseDrag measures from these values, so they must be taken at the press.
    mStartX = x.GetValue();
    mStartY = y.GetValue();
    SmartComponent::mouseDown(event);
}

void Joystick::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled() || IsMidiLearnActive())
        return;
    const float s = event.mods.isRightButtonDown() || event.mods.isCtrlDown() ? kFineSensitivity : kCoarseSensitivity;
    float dx = static_cast<float>(event.getDistanceFromDragStartX());
    float dy = static_cast<float>(event.getDistanceFromDragStartY());
    TransformPosition(dx, dy);
    const double step = 1.0 / static_cast<double>(s);
    // The distance counts from the press, not from the last event. Unrotated and coarse, 300
    // pixels right from 0.5 gives 1.7, limited to 1, and the mouse must come back 175 pixels
    // before x starts to fall.
    const float x = juce::jlimit(0.0f, 1.0f, static_cast<float>(static_cast<double>(mStartX) + dx * step));
    const float y = juce::jlimit(0.0f, 1.0f, static_cast<float>(static_cast<double>(mStartY) + dy * step));
    SetXYValues(x, y);
    BrivantLog("gui_event", kLogNotice, "Joystick::MouseDrag mGuiOldValueNormalizedX=", mStartX, " - mParamFloatValue=", x,
               "\n[LOG] ## ", "sensitivity", " = ", s, "\n[LOG] ## ", "mouseDiffX", " = ", dx / s, "\n[LOG] ## ",
               "offsetX", " = ", dx);
    BrivantLog("gui_event", kLogNotice, "Joystick::MouseDrag mGuiOldValueNormalizedY=", mStartY, " - mParamFloatValue=", y,
               "\n[LOG] ## ", "sensitivity", " = ", s, "\n[LOG] ## ", "mouseDiffY", " = ", dy / s, "\n[LOG] ## ",
               "offsetY", " = ", dy);
    SmartComponent::mouseDrag(event);
}

void Joystick::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    GetParameterController(GetXParamId()).EndEdit();
    GetParameterController(GetYParamId()).EndEdit();
    SmartComponent::mouseUp(event);
}

void Joystick::mouseDoubleClick(const juce::MouseEvent& event)
{
    DeclarativeUI::IParameterController& x = GetParameterController(GetXParamId());
    DeclarativeUI::IParameterController& y = GetParameterController(GetYParamId());
    if (IsMidiLearnActive() || !x.IsResettable() || !y.IsResettable())
        return;
    // With Ctrl the current values are written back unchanged, with the last argument false
    // instead of true, and nothing is reset.
    if (event.mods.isCtrlDown())
    {
        SetParamValue(GetXParamId(), x.GetValue(), false);
        SetParamValue(GetYParamId(), y.GetValue(), false);
        return;
    }
    // Half the default: the centre of a parameter whose default is 1.
    SetXYValues(x.GetDefaultValue() * 0.5f, y.GetDefaultValue() * 0.5f);
}

void Joystick::DrawComponent(juce::Graphics& g)
{
    const juce::Image frame = GetImageFromStrip(kImageKey, mCurrentFrame);
    if (!frame.isValid() || mImageCount == 0)
        return;
    // With fillAlpha true, JUCE uses the picture as a mask and fills its shape with the current
    // colour. The first pass paints the picture itself, and the later ones tint it for MIDI
    // highlight and hover.
    const auto draw = [&](bool fillAlpha) {
        g.drawImage(frame, 0, 0, getWidth(), getHeight(), 0, 0, frame.getWidth(), frame.getHeight(), fillAlpha);
    };
    draw(false);
    if (GetMidiAssignable(GetXParamId()).PaintMidiHighlight(g))
        draw(true);
    if (isEnabled() && isMouseOver(false) && !mHoverColour.isTransparent())
    {
        g.setColour(mHoverColour);
        draw(true);
    }
}

int Joystick::GetFrameHeight()
{
    // Frames are stored one picture each, so a frame's own height is the height of one grid cell.
    return GetImageFromStrip(kImageKey, mCurrentFrame).getHeight();
}

// A dimension that is already positive is kept, and the other comes from the frame: a width of 100
// with a 64 by 64 frame gives 100 by 64. Without a valid frame the size stays as it is.
void Joystick::SetSizeFromImage(const std::string& key)
{
    const juce::Image frame = GetImageFromStrip(key, mCurrentFrame);
    if (!frame.isValid())
        return;
    const int width = getWidth() > 0 ? getWidth() : frame.getWidth();
    const int height = getHeight() > 0 ? getHeight() : mImageCount < 2 ? frame.getHeight() : GetFrameHeight();
    setSize(width, height);
}

std::string Joystick::GetValueText(int axis)
{
    float u = 0.0f;
    int p = mMappingX.mPrecision;
    if (axis == 0 || axis == 1)
    {
        const MappingTools::Mapping& mapping = axis == 0 ? mMappingX : mMappingY;
        const float v = juce::jlimit(0.0f, 1.0f, GetParameterController(axis == 0 ? GetXParamId() : GetYParamId()).GetValue());
        u = mapping.GetCurve().ToValue(v);
        // A curve without its own range is stretched over the mapping's bounds: 0.75 between -50
        // and 50 becomes 25. A curve with its own range already delivers the final value.
        if (!mapping.GetCurve().HasOwnRange())
            u = u * (mapping.mMax - mapping.mMin) + mapping.mMin;
        p = mapping.mPrecision;
    }
    // Automatic decimals, rounding and the "-0" guard are the knobs' own.
    return Slider::DecimalText(u, p);
}

// With one bound parameter both ids are equal and the x axis answers. An unknown id passes -1,
// which yields the text of 0 in the x precision.
std::string Joystick::GetParamValueText(uint32_t paramId)
{
    if (paramId == GetXParamId())
        return GetValueText(0);
    if (paramId == GetYParamId())
        return GetValueText(1);
    return GetValueText(-1);
}

BRIVANT_UI_REGISTRATION(widgets_joystick)
{
    // The lambda captures nothing; the MIDI manager and the context come from the builder given
    // with each call.
    DeclarativeUI::ElementRegistry::RegisterComponent(
        Joystick::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return Joystick::Create(node, name, builder.GetMidiAssignmentManager(), builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
