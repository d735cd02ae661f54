/*
 * Draws a line whose end points are held as fractions of the parent area, so that it follows the
 * area when it is resized. Reading the attributes divides pixel positions by the parent size of
 * that moment, and drawing multiplies the fractions by the current one. SetParentBounds must
 * therefore run before the attributes are read.
 */
#include "drawables/DrawableLine.h"

#include "DeclarativeUI/BuildContext.h"
#include "DeclarativeUI/ExpressionEvaluator.h"
#include "basictools/CException.h"
#include "colours/BColour.h"

namespace Brivant::JuceBrivantLib
{
DrawableLine::DrawableLine(const std::string& name) : IDrawable(name) {}

void DrawableLine::DrawLine(juce::Graphics& g)
{
    const auto w = static_cast<float>(mWidth);
    const auto h = static_cast<float>(mHeight);
    const juce::Line<float> line(mRelX1 * w, mRelY1 * h, mRelX2 * w, mRelY2 * h);
    g.setColour(mColour);
    // An arrow head needs both sizes above 0; either one at its default of 0 gives a plain line.
    if (mArrowLength > 0.0f && mArrowWidth > 0.0f)
        g.drawArrow(line, mThickness, mArrowWidth, mArrowLength);
    else
        g.drawLine(line, mThickness);
}

void DrawableLine::GetDrawableLineAttribute(const xml_tools::XmlNode* node, DrawableLine& line,
                                            const DeclarativeUI::BuildContext& context)
{
    // The size is a divisor below, and it starts at 0, so reading before SetParentBounds throws.
    if (line.mWidth == 0)
        BRIVANT_THROW("Parent Component WIDTH of drawable " + line.mName + " is null");
    if (line.mHeight == 0)
        BRIVANT_THROW("Parent Component HEIGHT of drawable " + line.mName + " is null");
    const auto value = [&](const char* name, double fallback) {
        const xml_tools::XmlAttribute* attribute = node->first_attribute(name);
        return attribute != nullptr
                   ? DeclarativeUI::ExpressionEvaluator(attribute->value()).evaluate(context.mNumericConstants)
                   : fallback;
    };
    const auto w = static_cast<double>(line.mWidth);
    const auto h = static_cast<double>(line.mHeight);
    // In a parent 200 wide, x2 = 50 is kept as 0.25 and is drawn at 100 once the parent is 400
    // wide.
    line.mRelX1 = static_cast<float>(value("x1", 0.0) / w);
    line.mRelY1 = static_cast<float>(value("y1", 0.0) / h);
    line.mRelX2 = static_cast<float>(value("x2", 0.0) / w);
    line.mRelY2 = static_cast<float>(value("y2", 0.0) / h);
    // Without the attribute the colour already in line stays, while the numeric fields are reset
    // to their fallbacks.
    if (const xml_tools::XmlAttribute* colour = node->first_attribute("line-color"))
        line.mColour = BColour::GetColourFromAttribute(colour, context);
    line.mThickness = static_cast<float>(value("line-thickness", 1.0));
    line.mArrowWidth = static_cast<float>(value("arrow-width", 0.0));
    line.mArrowLength = static_cast<float>(value("arrow-length", 0.0));
}
} // namespace Brivant::JuceBrivantLib
