#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IParameterController.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
struct BuildContext;

/** The parameter binding of one description element. */
struct ParameterAttributes
{
    std::string name;
    uint32_t id = kNoParameter;
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    /** One per id: the "title" of its "multiple_params" child, empty when it has none. */
    std::vector<std::string> titles;
    bool internal = false;
    bool paramTooltip = true;
};

/** Reads one parameter name (or decimal id) from attribute of element. */
ParameterAttributes ReadParameterAttribute(const xml_tools::XmlNode* element, const std::string& componentName,
                                           const xml_tools::XmlAttribute* attribute, const BuildContext& context);

/** Reads an element's whole binding: "param", a "multi-param" family or "multiple_params" children. */
ParameterAttributes ReadParametersAttributes(const xml_tools::XmlNode* element, const std::string& componentName,
                                             const BuildContext& context);
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
