#include "basictools/CException.h"

namespace Brivant
{
CException::CException(const std::string& message, const char* where, int line)
    : mText(message + "(" + (where != nullptr ? where : "") + "::Line " + std::to_string(line) + ")")
{
}
} // namespace Brivant
