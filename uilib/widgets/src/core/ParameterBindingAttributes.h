#pragma once

#include <string>

#include "uiengine/ParametersAttributes.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
class IViewControlled;
} // namespace DeclarativeUI

/**
    Applies what every bound widget's Create shares: the "multi-param" list, "macro-param-id" (on
    the node only) and "param-tooltip-name".
*/
void ApplyParameterBindingAttributes(const xml_tools::XmlNode* node, const std::string& name,
                                     const DeclarativeUI::BuildContext& context,
                                     const DeclarativeUI::ParameterAttributes& attributes,
                                     DeclarativeUI::IViewControlled* bound);
} // namespace Brivant::JuceBrivantLib
