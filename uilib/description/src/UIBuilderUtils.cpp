/*
 * Looks up styles, attributes and node names, and expands array elements of the XML description
 * into copies. ReplaceNodeGetListOfAliasMap turns the replace children of an element and of its
 * groups into a list, each entry pairing a source node with the alias texts for one copy.
 * ReplaceConstants then writes such an entry's aliases into a macro map. Nodes are passed by
 * pointer and never cloned here, so the XML document must outlive the results.
 */
#include "description/UIBuilderUtils.h"

#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI::UIBuilderUtils
{
// No attribute means no style and gives null, whereas a name missing from styles throws.
xml_tools::XmlNode* GetStyle(const xml_tools::XmlAttribute* attribute,
                             const std::map<std::string, xml_tools::XmlNode*>& styles)
{
    if (attribute == nullptr)
        return nullptr;
    const std::string name(attribute->value(), attribute->value_size());
    const auto it = styles.find(name);
    if (it == styles.end())
        BRIVANT_THROW("Style " + name + " not existing");
    return it->second;
}

xml_tools::XmlAttribute* GetAttribute(std::string_view name, const xml_tools::XmlNode* element,
                                      const xml_tools::XmlNode* style)
{
    if (element == nullptr)
        BRIVANT_THROW("Node null when accessing to attribute " + std::string(name));
    // The element's own attribute wins over the one from its style. The size is passed along
    // because a string_view need not end in a zero.
    if (xml_tools::XmlAttribute* own = element->first_attribute(name.data(), name.size()))
        return own;
    return style != nullptr ? style->first_attribute(name.data(), name.size()) : nullptr;
}

std::string NodeName(const xml_tools::XmlNode* node)
{
    return node != nullptr ? std::string(node->name(), node->name_size()) : std::string();
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI::UIBuilderUtils

#include <cctype>

#include "description/BuildContext.h"
#include "description/BuildWork.h"
#include "description/ExpressionEvaluator.h"
#include "description/TextTools.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI::UIBuilderUtils
{
namespace
{
enum class IndexMode
{
    Numbers,
    Lower,
    Upper
};

// In the letter modes index counts from 0, so 2 gives "c" or "C"; callers must keep it within 0 to
// 25.
std::string WriteIndex(long long index, IndexMode mode)
{
    if (mode == IndexMode::Numbers)
        return std::to_string(index);
    const char base = mode == IndexMode::Lower ? 'a' : 'A';
    return std::string(1, static_cast<char>(base + index));
}

// Exactly one character: longer texts such as "PW" are left to be evaluated as expressions.
bool IsLetter(const std::string& text)
{
    return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

long long LetterPosition(char c)
{
    return std::tolower(static_cast<unsigned char>(c)) - 'a';
}

long long Evaluate(const xml_tools::XmlAttribute* attribute, const BuildContext& context)
{
    const double value = ExpressionEvaluator(attribute->value()).evaluate(context.mNumericConstants);
    // The limit is checked before the cast, since converting a double that long long cannot hold
    // is undefined. The cast cuts towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (value > 1e9 || value < -1e9)
        BRIVANT_THROW("Array index out of range: " + std::string(attribute->value()));
    return static_cast<long long>(value);
}

// A missing attribute and an empty one both give an empty string.
std::string AttributeValue(const xml_tools::XmlNode* node, const std::string& name)
{
    const xml_tools::XmlAttribute* attribute = node->first_attribute(name.c_str(), name.size());
    return attribute != nullptr ? std::string(attribute->value()) : std::string();
}
} // namespace

// Copies come in document order: those of the element first, then those of each group. element
// must not be null. Going past maxCopies throws, and no partial list is returned.
std::vector<NodeAliasMap> ReplaceNodeGetListOfAliasMap(const xml_tools::XmlNode* element, const BuildContext& context,
                                                       size_t maxCopies)
{
    // The element is a source itself, so without a replace child of its own it adds one plain copy
    // ahead of its groups.
    std::vector<const xml_tools::XmlNode*> sources{element};
    bool seenGroup = false;
    for (const xml_tools::XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (NodeName(child) == "group")
        {
            // Other elements may stand before the first group but not after it.
            seenGroup = true;
            sources.push_back(child);
        }
        else if (seenGroup)
            throw CException("Group failed in " + NodeName(element) +
                                 ": as soon as there is a group, we cant have different children - move it to a group "
                                 "wihtout replace",
                             "ReplaceNodeGetListOfAliasMap", 73);
    }

    std::vector<NodeAliasMap> copies;
    const auto add = [&](NodeAliasMap copy) {
        // Tested before the push, so exactly maxCopies copies are still allowed.
        if (copies.size() >= maxCopies)
            BRIVANT_THROW("Array " + NodeName(element) + " makes more than " + std::to_string(maxCopies) + " copies");
        // Copies inside copies multiply: the build counts them all.
        if (context.mWork != nullptr)
            context.mWork->Add(BuildWork::kArrayCopySteps);
        copies.push_back(std::move(copy));
    };
    for (const xml_tools::XmlNode* source : sources)
    {
        if (source->first_node("replace") == nullptr)
        {
            add(NodeAliasMap{{}, source});
            continue;
        }
        // Several replace nodes add up and do not multiply: ranges of 3 and 2 indices without
        // items give 5 copies.
        for (const xml_tools::XmlNode* replace = source->first_node("replace"); replace != nullptr;
             replace = replace->next_sibling("replace"))
        {
            const std::string key = AttributeValue(replace, "src");
            const xml_tools::XmlAttribute* fromAttribute = replace->first_attribute("from");
            const xml_tools::XmlAttribute* toAttribute = replace->first_attribute("to");
            long long first = 0;
            long long last = 0;
            IndexMode mode = IndexMode::Numbers;
            // Letters need both ends to be single letters; otherwise both are expressions, and a
            // lone "a" is looked up as a constant. The case of the first end decides for the whole
            // range: "a" to "C" gives a, b, c.
            if (fromAttribute != nullptr && toAttribute != nullptr && IsLetter(fromAttribute->value()) &&
                IsLetter(toAttribute->value()))
            {
                first = LetterPosition(fromAttribute->value()[0]);
                last = LetterPosition(toAttribute->value()[0]);
                mode = std::islower(static_cast<unsigned char>(fromAttribute->value()[0])) ? IndexMode::Lower : IndexMode::Upper;
            }
            else
            {
                // A missing end counts as 0, so to="3" alone runs over 0, 1, 2, 3.
                first = fromAttribute != nullptr ? Evaluate(fromAttribute, context) : 0;
                last = toAttribute != nullptr ? Evaluate(toAttribute, context) : 0;
            }

            // The further keys run in step with the main index i, each written as offset + i. With
            // from="1" and from2="10" the offset is 9, so i = 1 gives 10 and i = 2 gives 11.
            std::map<std::string, std::pair<long long, IndexMode>> further; // key -> offset, mode
            for (int n = 2;; ++n)
            {
                const std::string srcName = "src" + std::to_string(n);
                // The numbering must have no gaps: the first missing srcN ends the search, so src4
                // without src3 is ignored.
                if (replace->first_attribute(srcName.c_str()) == nullptr)
                    break;
                const std::string furtherKey = AttributeValue(replace, srcName);
                const std::string fromName = "from" + std::to_string(n);
                const xml_tools::XmlAttribute* furtherFrom = replace->first_attribute(fromName.c_str());
                // Without a start of its own the key counts from 0: for first = 5 the offset is
                // -5, and i = 5, 6 give 0, 1.
                if (furtherFrom == nullptr)
                    further[furtherKey] = {0 - first, IndexMode::Numbers};
                else if (IsLetter(furtherFrom->value()))
                {
                    const long long position = LetterPosition(furtherFrom->value()[0]);
                    // Checks the letter that the last index would reach. For a range of three,
                    // from2="x" ends at 23 + 2 = 25, which is z; "y" would reach 26 and throws.
                    if (position + (last - first) >= 26)
                        BRIVANT_THROW("Can't use letters in array node because it would go after Z.");
                    further[furtherKey] = {position - first, std::islower(static_cast<unsigned char>(furtherFrom->value()[0]))
                                                                 ? IndexMode::Lower
                                                                 : IndexMode::Upper};
                }
                else
                    further[furtherKey] = {Evaluate(furtherFrom, context) - first, IndexMode::Numbers};
            }

            const xml_tools::XmlNode* firstItem = replace->first_node("item");
            // Both ends are included; when first is greater than last, the node adds no copy and
            // raises no error.
            for (long long i = first; i <= last; ++i)
            {
                std::map<std::string, std::string> aliases;
                if (!key.empty())
                    aliases[key] = WriteIndex(i, mode);
                for (const auto& entry : further)
                    aliases[entry.first] = WriteIndex(entry.second.first + i, entry.second.second);
                // Without items each index makes one copy, otherwise one per item: 3 indices with
                // 2 items make 6.
                if (firstItem == nullptr)
                {
                    BrivantLog("gui", kLogNotice, "[XML] Array - Duplicate node - No item - Add one duplicate. Src = ", key,
                               " Dest = ", i);
                    add(NodeAliasMap{aliases, source});
                    continue;
                }
                // The items of one index share aliases, so a later item still carries the keys set
                // by earlier ones unless it overwrites them.
                for (const xml_tools::XmlNode* item = firstItem; item != nullptr; item = item->next_sibling("item"))
                {
                    const xml_tools::XmlAttribute* src = item->first_attribute("src");
                    const xml_tools::XmlAttribute* dest = item->first_attribute("dest");
                    // Both throw on null, which must happen before the values are read below.
                    xml_tools::RequiredAttribute(src, "src");
                    xml_tools::RequiredAttribute(dest, "dest");
                    const auto assign = [&aliases](const std::string& itemKey, const std::string& text) {
                        // Creates the key before ReplaceAll reads the map; the assignment below
                        // evaluates its right side first, so a new key would still be absent
                        // there. A new key is seen as empty, a repeated one with its earlier text.
                        aliases[itemKey];
                        aliases[itemKey] = ReplaceAll(text, aliases);
                    };
                    assign(src->value(), dest->value());
                    for (int n = 2;; ++n)
                    {
                        const std::string srcName = "src" + std::to_string(n);
                        const xml_tools::XmlAttribute* furtherSrc = item->first_attribute(srcName.c_str());
                        if (furtherSrc == nullptr)
                            break;
                        const std::string destName = "dest" + std::to_string(n);
                        const xml_tools::XmlAttribute* furtherDest = item->first_attribute(destName.c_str());
                        // A srcN without its destN is an error, unlike a missing srcN, which just
                        // ends the list.
                        xml_tools::RequiredAttribute(furtherDest, destName);
                        assign(furtherSrc->value(), furtherDest->value());
                    }
                    BrivantLog("gui", kLogNotice, "[XML] Array - Duplicate node - Item - Add one duplicate. Src = ",
                               src->value(), " Dest = ", dest->value());
                    add(NodeAliasMap{aliases, source});
                }
            }
        }
    }
    BrivantLog("gui", kLogNotice, "[XML] Array - Duplicate node ", copies.size(), " times.");
    return copies;
}

// Every alias must already be a macro; an unknown one throws, leaving the macros before it
// changed.
void ReplaceConstants(const NodeAliasMap& copy, std::map<std::string, std::string>& macros)
{
    for (const auto& alias : copy.aliases)
    {
        const auto it = macros.find(alias.first);
        if (it == macros.end())
            BRIVANT_THROW("Constants " + alias.first + " has not be defined in constants");
        // The aliases are taken in key order and expanded with macros as updated so far, so a
        // later one sees the new texts of earlier ones. Its own macro still holds the old text at
        // that moment.
        it->second = ReplaceAll(alias.second, macros);
    }
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI::UIBuilderUtils
