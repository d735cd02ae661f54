/*
 * Draws and edits one row of on/off cells whose states are the bits of a single parameter.
 * ReadAttributes turns the XML node and its predefined style into settings, and Create builds the
 * row from them, loads its two images and hands it to the caller. UpdateChildrenBounds computes
 * the cell size and spacing that both DrawComponent and ColumnAt rely on, so it must run before
 * either gives useful results. A click flips a bit in the parameter; cell states are not cached
 * here, so each paint reads them back from the parameter controller.
 */
#include "panelcontrols/MatrixLine.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

namespace
{
const char* const kOnImage = "img-on";
const char* const kOffImage = "img-off";

/** The mask with every bit at or above columns (and at or above the usable bits) cleared. */
int32_t LimitMask(long mask, int32_t columns)
{
    // Clamping keeps the shift in range for negative or huge column counts. With 3 columns, (1 <<
    // 3) - 1 is 7, so a mask of 29 (binary 11101) becomes 5; with 0 columns nothing is left.
    const int bits = std::clamp(columns, 0, MatrixLine::kMaxColumns);
    return static_cast<int32_t>(static_cast<unsigned long>(mask) & ((1ul << bits) - 1ul));
}

bool HasBit(int32_t value, int bit)
{
    return bit >= 0 && bit < MatrixLine::kMaxColumns && ((value >> bit) & 1) != 0;
}
} // namespace

// The mask is stored as given, since ReadAttributes does the limiting to nbColumn. Code that
// constructs a row directly must clear the bits at and above nbColumn itself, because mouseDown
// checks a column against the mask alone.
MatrixLine::MatrixLine(const std::string& name, const MatrixLineAttributes& attributes,
                       DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name),
      IViewControlled(generator, paramId, this),
      mParamId(paramId),
      mMask(attributes.mask),
      mNbColumn(attributes.nbColumn),
      mMouseToParent(attributes.mouseToParent)
{
}

// Layout and painting -------------------------------------------------------------------------

void MatrixLine::UpdateChildrenBounds()
{
    // Cells are as wide as the row is high, and the spacing runs from one cell's left edge to the
    // next. A row 260 wide and 20 high with 13 columns gets (260 - 20) / 12 = 20, so the last cell
    // starts at 240 and ends at the right edge.
    mCellSize = getHeight();
    mHalfCell = getHeight() / 2;
    // A row of fewer than two columns has no spacing: its cells all start at 0.
    mColumnSpacing = mNbColumn > 1
                         ? static_cast<float>(getWidth() - 2 * mHalfCell) / static_cast<float>(mNbColumn - 1)
                         : 0.0f;
    repaint();
}

void MatrixLine::DrawComponent(juce::Graphics& g)
{
    const auto value = static_cast<int32_t>(GetParameterController(mParamId).GetValue());
    const int columns = std::min(mNbColumn, static_cast<int32_t>(kMaxColumns));
    for (int i = 0; i < columns; ++i)
    {
        if (!HasBit(mMask, i))
            continue;
        const int x = static_cast<int>(static_cast<float>(i) * mColumnSpacing);
        // An odd height makes the last cell overrun by a pixel, because 2 * mHalfCell is one less
        // than the height: at width 100, height 21 and 5 columns, the last x is 80 and 80 + 21 is
        // 101. The image is then squeezed into the remaining 20 pixels.
        const int width = x + mCellSize > getWidth() ? getWidth() - x : mCellSize;
        const juce::Image* image = GetImage(HasBit(value, i) ? kOnImage : kOffImage);
        if (image == nullptr || !image->isValid() || width <= 0)
            continue;
        g.drawImage(*image, x, 0, width, mCellSize, 0, 0, image->getWidth(), image->getHeight());
    }
}

void MatrixLine::OnParameterChanged(uint32_t /*paramId*/)
{
    repaint();
}

// Mouse ---------------------------------------------------------------------------------------

int MatrixLine::ColumnAt(int x) const
{
    if (mColumnSpacing <= 0.0f)
        return 0;
    // The quarter cell moves each boundary to the left: with cell size and spacing both 20, x = 34
    // gives 39 / 20 = 1 and x = 35 gives 40 / 20 = 2, though cell 2 starts at 40. The result has
    // no upper limit, so callers must check it before using it as a bit number.
    return static_cast<int>(static_cast<float>(mCellSize / 4 + x) / mColumnSpacing);
}

void MatrixLine::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const int column = ColumnAt(event.x);
    if (HasBit(mMask, column))
    {
        // Exclusive or changes only the clicked bit: a value of 5 clicked at column 1 becomes 7,
        // and a second click brings back 5. Values within 24 bits convert to float without loss.
        // The HasBit check above keeps the shift in range.
        const int32_t value = static_cast<int32_t>(GetParameterController(mParamId).GetValue()) ^ (1 << column);
        SetActiveParamsValue(static_cast<float>(value), true);
    }
    SmartComponent::mouseDown(event);
}

void MatrixLine::mouseMove(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // Iterating over a local set keeps the loop valid when a listener is added or removed during a
    // call.
    const std::set<DeclarativeUI::ISmartComponentListener*> listeners = GetListeners();
    for (DeclarativeUI::ISmartComponentListener* listener : listeners)
        listener->onSmartComponentMouseMove(this, event);
    SmartComponent::mouseMove(event);
}

void MatrixLine::mouseEnter(const juce::MouseEvent& event)
{
    if (mMouseToParent)
        SmartComponent::mouseEnter(event);
}

void MatrixLine::mouseExit(const juce::MouseEvent& event)
{
    if (mMouseToParent)
        SmartComponent::mouseExit(event);
}

void MatrixLine::UpdateAfterChildrenLoading()
{
    if (!mMouseToParent)
        return;
    // The parent becomes a listener of this row, which is how mouseMove reaches it. The row must
    // already be attached: with no parent, or one that does not implement the interface, the cast
    // gives null and nothing is registered.
    if (auto* parent = dynamic_cast<DeclarativeUI::ISmartComponentListener*>(getParentComponent()))
        AddListener(parent);
}

bool MatrixLine::IsHovered()
{
    return isMouseOver(false);
}

// Properties ----------------------------------------------------------------------------------

std::map<std::string, std::string> MatrixLine::GetProperties()
{
    std::map<std::string, std::string> properties = SmartComponent::GetProperties();
    properties[kValueProperty] = std::to_string(static_cast<int>(GetParameterController(mParamId).GetValue()));
    return properties;
}

bool MatrixLine::SetProperties(const std::map<std::string, std::string>& properties)
{
    // The base class handles its properties first, so they may already be applied when a missing
    // value key makes this return false.
    if (!SmartComponent::SetProperties(properties))
        return false;
    const auto it = properties.find(kValueProperty);
    if (it == properties.end())
        return false;
    SetActiveParamsValue(CheckedNumbers::RequireFloat(it->second, -FLT_MAX, FLT_MAX, kValueProperty), false);
    return true;
}

// Building ------------------------------------------------------------------------------------

MatrixLineAttributes MatrixLine::ReadAttributes(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context)
{
    using DeclarativeUI::UIBuilderUtils::GetAttribute;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const auto text = [&](const xml_tools::XmlAttribute* a) {
        return DeclarativeUI::ReplaceAll(std::string(a->value()), context.mMacros);
    };
    MatrixLineAttributes attributes;
    if (const xml_tools::XmlAttribute* a = GetAttribute("img-path", node, style))
    {
        const std::string prefix = text(a);
        attributes.onImagePath = prefix + "On.png";
        attributes.offImagePath = prefix + "Off.png";
    }
    // Read after img-path, so that either attribute can replace just one of the two derived names.
    if (const xml_tools::XmlAttribute* a = GetAttribute("img-on", node, style))
        attributes.onImagePath = text(a);
    if (const xml_tools::XmlAttribute* a = GetAttribute("img-off", node, style))
        attributes.offImagePath = text(a);
    if (const xml_tools::XmlAttribute* a = node->first_attribute("nb-column"))
        attributes.nbColumn = CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX);
    long mask = 0;
    if (const xml_tools::XmlAttribute* a = GetAttribute("mask", node, style))
    {
        mask = static_cast<long>(CheckedNumbers::LeadingInteger(a->value(), 0).value_or(0));
        // Text that yields no integer ends up as 0, just like a written 0; both are logged and
        // leave the row without cells.
        if (mask == 0)
            BrivantLog("description", kLogWarning, "unknown mask :", a->value());
    }
    // nbColumn must be read before this point, as it decides which mask bits survive.
    attributes.mask = LimitMask(mask, attributes.nbColumn);
    if (const xml_tools::XmlAttribute* a = GetAttribute("mouse-to-parent", node, style))
        attributes.mouseToParent =
            xml_tools::ParseBoolAttribute(a->value(), DeclarativeUI::UIBuilderUtils::NodeName(node), "mouse-to-parent");
    return attributes;
}

MatrixLine* MatrixLine::Create(const xml_tools::XmlNode* node, const std::string& name,
                               IMidiAssignmentManager* midiManager, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    // A row edits one parameter, so the first id of a list is used and the rest are ignored.
    const uint32_t paramId = parameters.ids.empty() ? parameters.id : parameters.ids.front();
    const MatrixLineAttributes attributes = ReadAttributes(node, context);
    auto row = std::make_unique<MatrixLine>(name, attributes, context.mGenerator, paramId);
    for (const auto& [key, path] : {std::make_pair(kOnImage, attributes.onImagePath),
                                    std::make_pair(kOffImage, attributes.offImagePath)})
        if (!path.empty() && !row->SetImage(key, path))
            throw CException("Can't find image " + path + " for matrixline " + name, "Create", __LINE__);
    row->InitMidiAssignables(midiManager, row.get());
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(row.get(), row.get());
    return row.release();
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_matrix_line)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        MatrixLine::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* {
            return MatrixLine::Create(node, name, builder.GetMidiAssignmentManager(), builder.GetBuildContext());
        });
}
