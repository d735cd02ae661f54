/*
 * Draws a straight line or an arrow whose end points are stored as fractions of the parent's size,
 * so that it stretches with the parent. GetDrawableLineAttribute reads the pixel values from XML,
 * SetRelPoints converts them, and DrawLine multiplies them back by the current size. The parent's
 * bounds must be set before parsing.
 */
#include "skin/drawables/DrawableLine.h"

#include <cfloat>
#include <climits>
#include <cstdlib>

#include "description/BuildContext.h"
#include "description/ExpressionEvaluator.h"
#include "description/UIBuilderUtils.h"
#include "description/PixelMath.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"

namespace Brivant::JuceBrivantLib
{
DrawableLine::DrawableLine(const std::string& name) : IDrawable(name) {}

void DrawableLine::SetRelPoints(int x1, int x2, int y1, int y2)
{
    // A zero size would make the fractions below meaningless.
    if (mWidth == 0 || mHeight == 0)
        throw CException("Parent Bounds should be defined before parsing the line", "SetRelPoints", __LINE__);
    const auto w = static_cast<float>(mWidth);
    const auto h = static_cast<float>(mHeight);
    mRelX1 = static_cast<float>(x1) / w;
    mRelX2 = static_cast<float>(x2) / w;
    mRelY1 = static_cast<float>(y1) / h;
    mRelY2 = static_cast<float>(y2) / h;
}

void DrawableLine::DrawLine(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mColour);
    const auto w = static_cast<float>(mWidth);
    const auto h = static_cast<float>(mHeight);
    const juce::Line<float> line(mRelX1 * w, mRelY1 * h, mRelX2 * w, mRelY2 * h);
    // The arrow head scales with the parent, its width with the parent's width and its length with
    // the parent's height. The thickness stays in pixels.
    if (mArrow)
        g.drawArrow(line, mThickness, mRelArrowWidth * w, mRelArrowLength * h);
    else
        g.drawLine(line, mThickness);
}

void DrawableLine::GetDrawableLineAttribute(const xml_tools::XmlNode* node, DrawableLine& line,
                                            const DeclarativeUI::BuildContext& context)
{
    using DeclarativeUI::UIBuilderUtils::GetAttribute;
    line.CheckParentBounds();
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    // Reads a required coordinate as an expression that may use the context's numeric constants. A
    // missing one throws with its name.
    const auto point = [&](const char* name) {
        const xml_tools::XmlAttribute* attribute = GetAttribute(name, node, style);
        if (attribute == nullptr)
            throw CException(std::string("Attribute (") + name + ") required not defined", "GetDrawableLineAttribute",
                             __LINE__);
        return DeclarativeUI::ToPixels(DeclarativeUI::ExpressionEvaluator(attribute->value()).evaluate(context.mNumericConstants));
    };
    const int x1 = point("x1");
    const int x2 = point("x2");
    const int y1 = point("y1");
    const int y2 = point("y2");
    line.SetRelPoints(x1, x2, y1, y2);

    if (const auto* a = GetAttribute("line-color", node, style))
        line.mColour = BColour::GetColourFromAttribute(a, context);
    // The thickness and the arrow sizes are plain numbers, not expressions.
    if (const auto* a = GetAttribute("line-thickness", node, style))
        line.mThickness = CheckedNumbers::ReadFloat(a->value(), -FLT_MAX, FLT_MAX);
    const auto* arrowWidth = GetAttribute("arrow-width", node, style);
    const auto* arrowLength = GetAttribute("arrow-length", node, style);
    // Both sizes are needed for an arrow head; one alone is ignored and the line stays plain.
    // Dividing by the parent's size is possible here because SetRelPoints has already refused
    // zero.
    if (arrowWidth != nullptr && arrowLength != nullptr)
    {
        line.mArrow = true;
        line.mRelArrowWidth = static_cast<float>(CheckedNumbers::ReadInt(arrowWidth->value(), INT_MIN, INT_MAX)) / static_cast<float>(line.mWidth);
        line.mRelArrowLength = static_cast<float>(CheckedNumbers::ReadInt(arrowLength->value(), INT_MIN, INT_MAX)) / static_cast<float>(line.mHeight);
    }
}
} // namespace Brivant::JuceBrivantLib
