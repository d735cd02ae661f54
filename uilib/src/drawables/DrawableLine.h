#pragma once

#include "drawables/IDrawable.h"

#include "basictools_xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** A straight line, optionally with an arrow head, kept relative to the parent area. */
class DrawableLine : public IDrawable
{
public:
    explicit DrawableLine(const std::string& name);
    ~DrawableLine() override = default;

    void Draw(juce::Graphics& g) override { DrawLine(g); }

    /** Strokes the line. */
    void DrawLine(juce::Graphics& g);

    /** Reads "x1", "y1", "x2", "y2", "line-color", "line-thickness", "arrow-width" and "arrow-length". */
    static void GetDrawableLineAttribute(const xml_tools::XmlNode* node, DrawableLine& line,
                                         const DeclarativeUI::BuildContext& context);

    float mRelX1 = 0.0f;
    float mRelY1 = 0.0f;
    float mRelX2 = 0.0f;
    float mRelY2 = 0.0f;
    juce::Colour mColour{0xff000000u};
    float mThickness = 1.0f;
    float mArrowWidth = 0.0f;
    float mArrowLength = 0.0f;
};
} // namespace Brivant::JuceBrivantLib
