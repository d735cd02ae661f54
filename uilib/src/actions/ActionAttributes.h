#pragma once

#include <string>

#include "DeclarativeUI/description/BuildContext.h"
#include "DeclarativeUI/SmartComponent.h"
#include "basictools_xml/xml_tools.h"

namespace Brivant::JuceBrivantLib::ActionAttributes
{
/** The described component of that exact name below the build's root, searched recursively; null when none. */
inline DeclarativeUI::SmartComponent* FindInRoot(const DeclarativeUI::BuildContext& context, const std::string& name)
{
    return context.mRoot != nullptr ? context.mRoot->FindChildComponent(name, true) : nullptr;
}
} // namespace Brivant::JuceBrivantLib::ActionAttributes
