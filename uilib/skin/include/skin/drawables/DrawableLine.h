#pragma once

#include "skin/drawables/IDrawable.h"

#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** A straight line, optionally ending in an arrow head, kept relative to the parent area. */
class DrawableLine : public IDrawable
{
public:
    /** The description tag of a line inside a "graphics" element. */
    static constexpr const char* kLineTag = "line";

    explicit DrawableLine(const std::string& name);
    ~DrawableLine() override = default;

    void Draw(juce::Graphics& g) override { DrawLine(g); }

    /** Strokes the line, with its arrow head at the end point when it has one. */
    void DrawLine(juce::Graphics& g);

    /** The two end points in parent pixels (both x first, then both y); throws while the parent size is unset. */
    void SetRelPoints(int x1, int x2, int y1, int y2);

    /** Reads "x1", "x2", "y1", "y2", "line-color", "line-thickness", "arrow-width" and "arrow-length". */
    static void GetDrawableLineAttribute(const xml_tools::XmlNode* node, DrawableLine& line,
                                         const DeclarativeUI::BuildContext& context);

    float mRelX1 = 0.0f;
    float mRelX2 = 0.0f;
    float mRelY1 = 0.0f;
    float mRelY2 = 0.0f;
    float mThickness = 1.0f;
    juce::Colour mColour{0x00ffffffu};
    bool mArrow = false;
    float mRelArrowWidth = 0.0f;
    float mRelArrowLength = 0.0f;
};
} // namespace Brivant::JuceBrivantLib
