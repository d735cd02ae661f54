#pragma once

#include <string>

#include "description/BuildContext.h"
#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib::ActionAttributes
{
/** The described component of that exact name below the build's root, searched recursively; null when none. */
inline DeclarativeUI::SmartComponent* FindInRoot(const DeclarativeUI::BuildContext& context, const std::string& name)
{
    return context.mRoot != nullptr ? context.mRoot->FindChildComponent(name, true) : nullptr;
}
} // namespace Brivant::JuceBrivantLib::ActionAttributes
