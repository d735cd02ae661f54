#include "images/SvgPreparation.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "skin/images/PictureDecoding.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
using juce::String;
using juce::XmlElement;

/** An element of the tree below the root, in document order, with its parent's place (-1: the root). */
struct Node
{
    XmlElement* element;
    int parent;
};

/** The elements below root in document order (the order in which JUCE looks an id up); false past limit. */
bool Walk(XmlElement& root, std::size_t limit, std::vector<Node>& nodes)
{
    nodes.clear();
    std::vector<std::pair<XmlElement*, int>> pending;
    std::vector<XmlElement*> children;
    const auto push = [&](XmlElement& element, int place) {
        children.clear();
        for (XmlElement* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            children.push_back(child);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, place);
    };
    push(root, -1);
    while (!pending.empty())
    {
        const auto [element, parent] = pending.back();
        pending.pop_back();
        if (nodes.size() >= limit)
            return false;
        nodes.push_back({element, parent});
        push(*element, static_cast<int>(nodes.size()) - 1);
    }
    return true;
}

String Tag(const XmlElement& element)
{
    return element.getTagNameWithoutNamespace();
}

bool TagIs(const XmlElement& element, const char* name)
{
    return Tag(element).equalsIgnoreCase(name);
}

bool IsUse(const XmlElement& element)
{
    return TagIs(element, "use");
}

bool IsClipPath(const XmlElement& element)
{
    return TagIs(element, "clipPath");
}

bool IsGradient(const XmlElement& element)
{
    return TagIs(element, "linearGradient") || TagIs(element, "radialGradient");
}

/** The attributes that give a shape of JUCE's its outline; null for an element that is no shape. */
const std::vector<const char*>* ShapeGeometry(const XmlElement& element)
{
    static const std::vector<std::pair<const char*, std::vector<const char*>>> shapes = {
        {"path", {"d"}},
        {"rect", {"x", "y", "width", "height", "rx", "ry"}},
        {"circle", {"cx", "cy", "r"}},
        {"ellipse", {"cx", "cy", "rx", "ry"}},
        {"line", {"x1", "y1", "x2", "y2"}},
        {"polyline", {"points"}},
        {"polygon", {"points"}},
    };
    const String tag = Tag(element);
    for (const auto& [name, geometry] : shapes)
        if (tag == name)
            return &geometry;
    return nullptr;
}

bool IsText(const XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase("text") || element.getTagName().equalsIgnoreCase("tspan") ||
           Tag(element) == "tspan";
}

bool IsImage(const XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase("image");
}

/** The id that an element's link names ("#id"); empty for no link or a link to a file. */
String LinkedId(const XmlElement& element)
{
    const String link = element.getStringAttribute("xlink:href");
    return link.startsWithChar('#') ? link.substring(1) : String();
}

/** The first element of each id in document order, a definitions element aside, as JUCE finds them. */
std::unordered_map<String, int> IndexIds(const std::vector<Node>& nodes)
{
    std::unordered_map<String, int> ids;
    for (std::size_t place = 0; place < nodes.size(); ++place)
    {
        const XmlElement& element = *nodes[place].element;
        if (element.isTextElement() || element.getTagName().equalsIgnoreCase("defs"))
            continue;
        const String id = element.getStringAttribute("id");
        if (id.isNotEmpty())
            ids.emplace(id, static_cast<int>(place));
    }
    return ids;
}

int Find(const std::unordered_map<String, int>& ids, const String& id)
{
    if (id.isEmpty())
        return -1;
    const auto found = ids.find(id);
    return found == ids.end() ? -1 : found->second;
}

/** How many elements each one holds, itself included. */
std::vector<std::size_t> SubtreeSizes(const std::vector<Node>& nodes)
{
    std::vector<std::size_t> sizes(nodes.size(), 1);
    for (std::size_t place = nodes.size(); place-- > 0;)
        if (nodes[place].parent >= 0)
            sizes[static_cast<std::size_t>(nodes[place].parent)] += sizes[place];
    return sizes;
}

// Embedded pictures ---------------------------------------------------------------------------

/**
    An embedded picture as JUCE would read it, decoded by this library and encoded again; empty when
    it does not read. Its pixels are added to pixels.
*/
String CheckedPictureLink(const String& link, std::size_t& pixels)
{
    if (!link.startsWith("data:"))
        return {};
    const int comma = link.indexOf(",");
    if (comma < 0)
        return {};
    const String format = link.substring(5, comma).trim();
    const int semicolon = format.indexOf(";");
    if (semicolon < 0 || !format.substring(semicolon + 1).trim().equalsIgnoreCase("base64"))
        return {};
    const String mime = format.substring(0, semicolon).trim();
    if (!mime.equalsIgnoreCase("image/png") && !mime.equalsIgnoreCase("image/jpeg"))
        return {};
    juce::MemoryOutputStream decoded;
    if (!juce::Base64::convertFromBase64(decoded, link.substring(comma + 1).removeCharacters("\t\n\r ")))
        return {};
    const juce::Image picture =
        DecodePicture(std::string(static_cast<const char*>(decoded.getData()), decoded.getDataSize()));
    if (!picture.isValid())
        return {};
    pixels += static_cast<std::size_t>(picture.getWidth()) * static_cast<std::size_t>(picture.getHeight());
    juce::MemoryOutputStream encoded;
    if (!juce::PNGImageFormat().writeImageToStream(picture, encoded))
        return {};
    return "data:image/png;base64," + juce::Base64::toBase64(encoded.getData(), encoded.getDataSize());
}

/**
    Every picture element keeps only an embedded picture that this library reads, as long as the
    pictures so far have no more pixels than one picture may have.
*/
void CheckPictures(const std::vector<Node>& nodes)
{
    std::size_t pixels = 0;
    for (const Node& node : nodes)
    {
        XmlElement& element = *node.element;
        if (!TagIs(element, "image") || !element.hasAttribute("xlink:href"))
            continue;
        const String checked =
            pixels <= kMaxPicturePixels ? CheckedPictureLink(element.getStringAttribute("xlink:href"), pixels) : String();
        if (checked.isEmpty() || pixels > kMaxPicturePixels)
            element.removeAttribute("xlink:href");
        else
            element.setAttribute("xlink:href", checked);
    }
}

// Uses ------------------------------------------------------------------------------------------

constexpr int kUnresolved = -2;
constexpr int kNothing = -1;

/**
    The element each use finally draws (kNothing for a missing one), through chains of uses;
    false for a cycle or a chain longer than kMaxSvgUseChain. Each use is followed once.
*/
bool ResolveUses(const std::vector<Node>& nodes, const std::unordered_map<String, int>& ids,
                 std::vector<int>& targets)
{
    targets.assign(nodes.size(), kUnresolved);
    std::vector<int> hops(nodes.size(), 0);
    std::vector<char> visiting(nodes.size(), 0);
    std::vector<int> chain;
    for (std::size_t start = 0; start < nodes.size(); ++start)
    {
        if (!IsUse(*nodes[start].element) || targets[start] != kUnresolved)
            continue;
        chain.clear();
        int current = static_cast<int>(start);
        int target = kNothing;
        int beyond = 0; // the hops after the chain's last use
        for (;;)
        {
            const auto place = static_cast<std::size_t>(current);
            if (!IsUse(*nodes[place].element))
            {
                target = current;
                break;
            }
            if (visiting[place] != 0)
                return false;
            if (targets[place] != kUnresolved)
            {
                target = targets[place];
                beyond = hops[place];
                break;
            }
            visiting[place] = 1;
            chain.push_back(current);
            current = Find(ids, LinkedId(*nodes[place].element));
            if (current < 0)
            {
                target = kNothing;
                break;
            }
        }
        for (std::size_t k = chain.size(); k-- > 0;)
        {
            const auto place = static_cast<std::size_t>(chain[k]);
            hops[place] = beyond + static_cast<int>(chain.size() - k);
            if (hops[place] > kMaxSvgUseChain)
                return false;
            targets[place] = target;
            visiting[place] = 0;
        }
    }
    return true;
}

float SafeFloat(const String& text)
{
    const float value = text.getFloatValue();
    return std::isfinite(value) ? value : 0.0f;
}

/** What JUCE draws for use when it links to the shape target: the shape's outline in the use's style. */
std::unique_ptr<XmlElement> DrawnShape(const XmlElement& use, const XmlElement& target,
                                       const std::vector<const char*>& geometry)
{
    auto shape = std::make_unique<XmlElement>(target.getTagName());
    const auto isGeometry = [&](const String& name) {
        return std::any_of(geometry.begin(), geometry.end(), [&](const char* g) { return name == g; });
    };
    for (int i = 0; i < use.getNumAttributes(); ++i)
    {
        const String name = use.getAttributeName(i);
        if (name != "xlink:href" && name != "x" && name != "y" && !isGeometry(name))
            shape->setAttribute(name, use.getAttributeValue(i));
    }
    for (const char* name : geometry)
        if (target.hasAttribute(name))
            shape->setAttribute(name, target.getStringAttribute(name));
    if (target.hasAttribute("fill-rule"))
        shape->setAttribute("fill-rule", target.getStringAttribute("fill-rule"));
    return shape;
}

/** What JUCE draws for use when it links to a text or a picture: that element, moved by the use's x and y. */
std::unique_ptr<XmlElement> DrawnCopy(const XmlElement& use, const XmlElement& target)
{
    auto copy = std::make_unique<XmlElement>(target);
    copy->removeAttribute("id");
    String transform = "translate(" + String(SafeFloat(use.getStringAttribute("x"))) + " " +
                       String(SafeFloat(use.getStringAttribute("y"))) + ")";
    if (target.hasAttribute("transform"))
        transform << " " << target.getStringAttribute("transform");
    copy->setAttribute("transform", transform);
    // Uses inside a text draw nothing; they keep no link.
    std::vector<Node> inside;
    Walk(*copy, std::numeric_limits<std::size_t>::max(), inside);
    for (const Node& node : inside)
        if (IsUse(*node.element))
            node.element->removeAttribute("xlink:href");
    return copy;
}

/** Draws every use in place; false when that would make more than kMaxSvgElements elements. */
bool ReplaceUses(XmlElement& root, const std::vector<Node>& nodes, const std::vector<int>& targets)
{
    const std::vector<std::size_t> sizes = SubtreeSizes(nodes);
    std::size_t total = nodes.size();
    for (std::size_t place = 0; place < nodes.size(); ++place)
    {
        if (targets[place] < 0)
            continue;
        const XmlElement& target = *nodes[static_cast<std::size_t>(targets[place])].element;
        if (ShapeGeometry(target) == nullptr && (IsText(target) || IsImage(target)))
            total += sizes[static_cast<std::size_t>(targets[place])];
        if (total > kMaxSvgElements)
            return false;
    }

    // Made from the tree as it was, before any use is replaced.
    std::vector<std::unique_ptr<XmlElement>> drawn(nodes.size());
    for (std::size_t place = 0; place < nodes.size(); ++place)
    {
        if (targets[place] < 0)
            continue;
        const XmlElement& use = *nodes[place].element;
        const XmlElement& target = *nodes[static_cast<std::size_t>(targets[place])].element;
        if (const auto* geometry = ShapeGeometry(target))
            drawn[place] = DrawnShape(use, target, *geometry);
        else if (IsText(target) || IsImage(target))
            drawn[place] = DrawnCopy(use, target);
    }

    // A parent's children are taken off and put back once (JUCE finds a child by a walk of its
    // siblings), the innermost parents first: a use replaced inside another goes with it.
    std::unordered_map<XmlElement*, std::unique_ptr<XmlElement>> replacements;
    std::vector<int> parents;
    for (std::size_t place = 0; place < nodes.size(); ++place)
    {
        if (targets[place] == kUnresolved)
            continue;
        if (drawn[place] == nullptr)
        {
            nodes[place].element->removeAttribute("xlink:href");
            continue;
        }
        replacements.emplace(nodes[place].element, std::move(drawn[place]));
        parents.push_back(nodes[place].parent);
    }
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    std::vector<XmlElement*> children;
    for (auto parent = parents.rbegin(); parent != parents.rend(); ++parent)
    {
        XmlElement& element = *parent < 0 ? root : *nodes[static_cast<std::size_t>(*parent)].element;
        children.clear();
        while (XmlElement* first = element.getFirstChildElement())
        {
            element.removeChildElement(first, false);
            children.push_back(first);
        }
        for (XmlElement*& child : children)
        {
            const auto replacement = replacements.find(child);
            if (replacement != replacements.end())
            {
                delete child;
                child = replacement->second.release();
            }
        }
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            element.prependChildElement(*child);
    }
    return true;
}

/** A clip path keeps its shapes and texts: JUCE clips the members of a group in it again. */
void FlattenClipPaths(const std::vector<Node>& nodes)
{
    // Innermost first: a group taken out may hold clip paths of its own.
    for (auto at = nodes.rbegin(); at != nodes.rend(); ++at)
    {
        const Node& node = *at;
        if (!IsClipPath(*node.element))
            continue;
        std::vector<XmlElement*> groups;
        for (XmlElement* child = node.element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            if (TagIs(*child, "g") || TagIs(*child, "svg") || TagIs(*child, "a") || TagIs(*child, "switch"))
                groups.push_back(child);
        for (XmlElement* group : groups)
            node.element->removeChildElement(group, true);
    }
}

// The cost of the lookups left -------------------------------------------------------------------

bool IsIdentifierCharacter(juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit(c) || c == '-';
}

/** The value of name in a style list, as JUCE reads it ("fill: url(#a); stroke: none"); false when it has none. */
bool StyleValue(const String& list, const String& name, String& value)
{
    for (int at = list.indexOf(name); at >= 0; at = list.indexOf(at + 1, name))
    {
        if ((at == 0 || !IsIdentifierCharacter(list[at - 1])) && !IsIdentifierCharacter(list[at + name.length()]))
        {
            const int colon = list.indexOfChar(at, ':');
            if (colon < 0)
                return false;
            const int end = list.indexOfChar(colon, ';');
            value = list.substring(colon + 1, end < 0 ? list.length() : end).trim();
            return value.isNotEmpty();
        }
    }
    return false;
}

/** What an element's property refers to: nothing, an element by id (perhaps missing), or what a style sheet may say. */
struct Reference
{
    enum Kind : std::uint8_t
    {
        kNone,
        kId,
        kUnknown
    } kind = kNone;
    int target = -1;
};

constexpr const char* kLookedUp[] = {"fill", "stroke", "clip-path"};
constexpr std::size_t kFill = 0;
constexpr std::size_t kStroke = 1;
constexpr std::size_t kClip = 2;

std::uint64_t Add(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

/** The work of JUCE's lookups and sibling additions for the tree below root as it is now. */
std::uint64_t DrawingWork(const XmlElement& root, const std::vector<Node>& nodes)
{
    const std::unordered_map<String, int> ids = IndexIds(nodes);
    const std::uint64_t all = nodes.size();
    bool sheetRefers = false;
    for (const Node& node : nodes)
        if (TagIs(*node.element, "style") && node.element->getAllSubText().contains("url("))
            sheetRefers = true;

    // Each property as the element has it, or as it inherits it.
    std::vector<std::array<Reference, 3>> references(nodes.size());
    const auto own = [&](const XmlElement& element, const String& name, Reference& reference) {
        String value;
        const String style = element.getStringAttribute("style");
        if (element.hasAttribute(name))
            value = element.getStringAttribute(name);
        else if (style.isNotEmpty())
        {
            if (!StyleValue(style, name, value))
                return false;
        }
        else if (element.hasAttribute("class") && sheetRefers)
        {
            reference.kind = Reference::kUnknown;
            return true;
        }
        else
            return false;
        reference = {};
        if (value.startsWithIgnoreCase("url"))
        {
            const String id = value.fromFirstOccurrenceOf("#", false, false).upToLastOccurrenceOf(")", false, false).trim();
            if (id.isNotEmpty())
                reference = {Reference::kId, Find(ids, id)};
        }
        return true;
    };
    const auto position = [&](int target) { return target < 0 ? all : static_cast<std::uint64_t>(target) + 1; };
    const auto lookup = [&](const Reference& reference) -> std::uint64_t {
        return reference.kind == Reference::kNone ? 0 : reference.kind == Reference::kUnknown ? all : position(reference.target);
    };

    // The root's own properties, which its children inherit.
    std::array<Reference, 3> rootReferences{};
    for (std::size_t p = 0; p < 3; ++p)
        own(root, kLookedUp[p], rootReferences[p]);

    std::vector<std::uint64_t> base(nodes.size(), 0);
    std::vector<std::uint64_t> childCounts(nodes.size() + 1, 0);
    for (std::size_t place = 0; place < nodes.size(); ++place)
    {
        const Node& node = nodes[place];
        ++childCounts[static_cast<std::size_t>(node.parent + 1)];
        for (std::size_t p = 0; p < 3; ++p)
        {
            Reference& reference = references[place][p];
            if (!own(*node.element, kLookedUp[p], reference))
                reference = node.parent >= 0 ? references[static_cast<std::size_t>(node.parent)][p] : rootReferences[p];
        }
        std::uint64_t cost = 1;
        for (std::size_t p : {kFill, kStroke})
        {
            const Reference& reference = references[place][p];
            cost = Add(cost, lookup(reference));
            // A gradient takes the stops of the one it links to.
            if (reference.kind == Reference::kId && reference.target >= 0)
            {
                const XmlElement& gradient = *nodes[static_cast<std::size_t>(reference.target)].element;
                const String linked = LinkedId(gradient);
                if (IsGradient(gradient) && linked.isNotEmpty())
                    cost = Add(cost, position(Find(ids, linked)));
            }
        }
        base[place] = cost;
    }

    // A clip path is drawn again, its members with their own lookups, for every element it clips.
    std::vector<std::uint64_t> contents(nodes.size(), 0);
    for (std::size_t place = nodes.size(); place-- > 0;)
        if (nodes[place].parent >= 0)
        {
            auto& parent = contents[static_cast<std::size_t>(nodes[place].parent)];
            parent = Add(parent, Add(base[place], contents[place]));
        }
    std::uint64_t largestClip = 0;
    for (std::size_t place = 0; place < nodes.size(); ++place)
        if (IsClipPath(*nodes[place].element))
            largestClip = std::max(largestClip, contents[place]);

    std::uint64_t work = 0;
    for (std::size_t place = 0; place < nodes.size(); ++place)
    {
        const Reference& clip = references[place][kClip];
        std::uint64_t cost = Add(base[place], lookup(clip));
        if (clip.kind == Reference::kUnknown)
            cost = Add(cost, largestClip);
        else if (clip.kind == Reference::kId && clip.target >= 0 &&
                 IsClipPath(*nodes[static_cast<std::size_t>(clip.target)].element))
            cost = Add(cost, contents[static_cast<std::size_t>(clip.target)]);
        work = Add(work, cost);
    }
    // JUCE fits a group to its members again as each one is added.
    for (std::uint64_t count : childCounts)
        work = Add(work, count * (count - (count > 0 ? 1 : 0)) / 2);
    return work;
}
} // namespace

bool PrepareSvgForDrawing(juce::XmlElement& svg, std::uint64_t* work)
{
    std::vector<Node> nodes;
    if (!Walk(svg, kMaxSvgElements, nodes))
        return false;
    CheckPictures(nodes);
    std::vector<int> targets;
    if (!ResolveUses(nodes, IndexIds(nodes), targets) || !ReplaceUses(svg, nodes, targets))
        return false;

    if (!Walk(svg, kMaxSvgElements, nodes))
        return false;
    FlattenClipPaths(nodes);
    if (!Walk(svg, kMaxSvgElements, nodes))
        return false;
    const std::uint64_t cost = DrawingWork(svg, nodes);
    if (work != nullptr)
        *work = cost;
    return cost <= kMaxSvgDrawingWork;
}
} // namespace Brivant::JuceBrivantLib
