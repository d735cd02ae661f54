#include "conversion/ConverterRoster.h"

namespace Brivant
{
ConverterRoster::ConverterRoster(const std::string& legacyRoot, const std::string& newRoot)
    : mConverters(legacyRoot, newRoot)
{
}

std::vector<IConverter*> ConverterRoster::GetConverters()
{
    return mConverters.GetAll();
}
} // namespace Brivant
