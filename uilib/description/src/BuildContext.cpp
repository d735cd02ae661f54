/*
 * Gives every new context the seven reserved names as numeric constants, each starting at -1.
 */
#include "description/BuildContext.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
const char* const kReservedConstants[7] = {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"};

BuildContext::BuildContext()
{
    for (const char* name : kReservedConstants)
        mNumericConstants[name] = -1.0;
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
