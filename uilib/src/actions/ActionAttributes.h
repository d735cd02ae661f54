#pragma once

#include <string>

#include "DeclarativeUI/BuildContext.h"
#include "DeclarativeUI/SmartComponent.h"
#include "basictools_xml/xml_tools.h"

namespace Brivant::JuceBrivantLib::ActionAttributes
{
/** The attribute of node; a missing one throws the required-attribute error located at file and line. */
inline const xml_tools::XmlAttribute* Required(const xml_tools::XmlNode* node, const char* attribute, const char* file,
                                               int line)
{
    const xml_tools::XmlAttribute* a = node->first_attribute(attribute);
    xml_tools::CheckRequiredAttribute(a, file, line, attribute);
    return a;
}

/** The described component of that exact name below the build's root, searched recursively; null when none. */
inline DeclarativeUI::SmartComponent* FindInRoot(const DeclarativeUI::BuildContext& context, const std::string& name)
{
    return context.mRoot != nullptr ? context.mRoot->FindChildComponent(name, true) : nullptr;
}
} // namespace Brivant::JuceBrivantLib::ActionAttributes
