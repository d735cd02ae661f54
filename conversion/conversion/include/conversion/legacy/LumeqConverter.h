#pragma once

#include "conversion/legacy/ILegacyConverter.h"

namespace Brivant
{
/** "Lumeq V2" presets to "Lumeq V3", with a default wheel routing and default matrix lines. */
class LumeqConverter : public ILegacyConverter
{
public:
    LumeqConverter(const std::string& legacyRoot, const std::string& newRoot);

    std::string GetOldProductName() const override { return "Lumeq V2"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kLumeq); }
    std::string GetNewProductName() const override { return "Lumeq V3"; }

    const LegacyParameterTable& GetParameterTable() const override;
    const std::vector<std::string>& GetIgnoredParameters() const override;
    const std::vector<std::string>& GetFactoryBanks() const override;
    bool IsUncheckedSectionStart(const std::string& name) const override
    {
        return name == "SQUARE_OSC1" || name == "VS_LFO1_SYNC";
    }
    bool UsesSecondIntegerEncoding() const override { return false; }
    void OnPresetParsed() override;
};
} // namespace Brivant
