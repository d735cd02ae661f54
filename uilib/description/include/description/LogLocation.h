#pragma once

#include <string>

#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/** The location prefix of the library's own check messages: "File.cpp:line [ function ] ". */
std::string LogLocation(const char* file, int line, const char* function);
} // namespace Brivant::JuceBrivantLib::DeclarativeUI

/** The location prefix for the current source line and the given function name. */
#define BRIVANT_LOG_LOCATION(function) ::Brivant::JuceBrivantLib::DeclarativeUI::LogLocation(__FILE__, __LINE__, function)
