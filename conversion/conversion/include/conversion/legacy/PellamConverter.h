#pragma once

#include "conversion/legacy/ILegacyConverter.h"

namespace Brivant
{
/** "Pellam V2" presets to "Pellam V3": up to eight patch files join the preset under "PatchN_" names. */
class PellamConverter : public ILegacyConverter
{
public:
    PellamConverter(const std::string& legacyRoot, const std::string& newRoot);

    std::string GetOldProductName() const override { return "Pellam V2"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kPellam); }
    std::string GetNewProductName() const override { return "Pellam V3"; }

    const LegacyParameterTable& GetParameterTable() const override;
    const std::vector<std::string>& GetIgnoredParameters() const override;
    const std::vector<std::string>& GetFactoryBanks() const override;
    bool IsUncheckedSectionStart(const std::string& name) const override { return name == "DEBUT_LIGNE1_NON_AUTO"; }
    bool UsesSecondIntegerEncoding() const override { return false; }
    bool OnParametersRead(const std::string& parametresPath) override;
};
} // namespace Brivant
