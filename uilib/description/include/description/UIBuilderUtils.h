#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI::UIBuilderUtils
{
/** The style named by an element's "predefined-style" attribute; null without attribute; an unknown name throws. */
xml_tools::XmlNode* GetStyle(const xml_tools::XmlAttribute* attribute,
                             const std::map<std::string, xml_tools::XmlNode*>& styles);

/** The element's attribute of that name, else its style's, else null; a null element throws. */
xml_tools::XmlAttribute* GetAttribute(std::string_view name, const xml_tools::XmlNode* element,
                                      const xml_tools::XmlNode* style);

/** The element's name as a text. */
std::string NodeName(const xml_tools::XmlNode* node);
} // namespace Brivant::JuceBrivantLib::DeclarativeUI::UIBuilderUtils

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
struct BuildContext;

/** One copy of an expanded element: its aliases and the element (or group) it belongs to. */
struct NodeAliasMap
{
    std::map<std::string, std::string> aliases;
    const xml_tools::XmlNode* node = nullptr;
};

namespace UIBuilderUtils
{
/** The copies an element's "group", "replace" and "item" children describe. */
std::vector<NodeAliasMap> ReplaceNodeGetListOfAliasMap(const xml_tools::XmlNode* element, const BuildContext& context,
                                                       size_t maxCopies = 10000);

/** Installs one copy's aliases into macros; every alias must already be a macro. */
void ReplaceConstants(const NodeAliasMap& copy, std::map<std::string, std::string>& macros);
} // namespace UIBuilderUtils
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
