/*
 * Looks up attributes and named styles for elements of a description, letting an element's own
 * attribute take precedence over the one in its style.
 */
#include "DeclarativeUI/UIBuilderUtils.h"

#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI::UIBuilderUtils
{
xml_tools::XmlNode* GetStyle(const xml_tools::XmlAttribute* attribute,
                             const std::map<std::string, xml_tools::XmlNode*>& styles)
{
    if (attribute == nullptr)
        return nullptr;
    const std::string name(attribute->value(), attribute->value_size());
    const auto it = styles.find(name);
    // No style attribute is a normal case and gives null, but naming a style that isn't in the map
    // is an error.
    if (it == styles.end())
        BRIVANT_THROW("Style " + name + " not existing");
    return it->second;
}

xml_tools::XmlAttribute* GetAttribute(const std::string& name, const xml_tools::XmlNode* element,
                                      const xml_tools::XmlNode* style)
{
    if (element == nullptr)
        BRIVANT_THROW("Node null when accessing to attribute " + name);
    // The style is consulted only when the element lacks the attribute; an own attribute with an
    // empty value still hides the style's. Null means that neither has it.
    if (xml_tools::XmlAttribute* own = element->first_attribute(name.c_str(), name.size()))
        return own;
    return style != nullptr ? style->first_attribute(name.c_str(), name.size()) : nullptr;
}

std::string NodeName(const xml_tools::XmlNode* node)
{
    return node != nullptr ? std::string(node->name(), node->name_size()) : std::string();
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI::UIBuilderUtils
