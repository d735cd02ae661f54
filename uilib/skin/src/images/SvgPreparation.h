#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace Brivant::JuceBrivantLib
{
/** The most elements (text nodes included) an SVG may have once its references are drawn in place. */
constexpr std::size_t kMaxSvgElements = std::size_t(1) << 16;

/** The most links a chain of uses may follow to the element it draws. */
constexpr int kMaxSvgUseChain = 32;

/**
    The most work JUCE's drawable builder may spend on a picture's lookups by id and on adding
    siblings one by one (each costs as many steps as the siblings before it), in element visits.
*/
constexpr std::uint64_t kMaxSvgDrawingWork = std::uint64_t(1) << 26;

/**
    Makes the tree of an SVG fit for juce::Drawable::createFromSVG, which follows every reference
    again wherever it is drawn, by recursion and by a walk of the whole tree: false (the picture is
    refused) for uses in a cycle or in a chain longer than kMaxSvgUseChain, for more than
    kMaxSvgElements elements once the uses are drawn in place, and for a picture whose lookups
    would cost more than kMaxSvgDrawingWork. Otherwise every use is replaced by the element it
    draws (one that draws nothing loses its link), a clip path keeps no group (whose members
    would clip again, up to a cycle), and an embedded picture is kept only when this library's own
    decoders read it, encoded again as a PNG; a linked picture file loses its link. With
    work, the cost of the lookups left.
*/
bool PrepareSvgForDrawing(juce::XmlElement& svg, std::uint64_t* work = nullptr);
} // namespace Brivant::JuceBrivantLib
