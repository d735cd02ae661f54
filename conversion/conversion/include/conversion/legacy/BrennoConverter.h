#pragma once

#include "conversion/legacy/ILegacyConverter.h"

namespace Brivant
{
/** "Brenno V2" presets to "Brenno V3": names unchanged, the LFO waveform moves to "LFO_WAVE_EXT". */
class BrennoConverter : public ILegacyConverter
{
public:
    BrennoConverter(const std::string& legacyRoot, const std::string& newRoot);

    std::string GetOldProductName() const override { return "Brenno V2"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kBrenno); }
    std::string GetNewProductName() const override { return "Brenno V3"; }

    const LegacyParameterTable& GetParameterTable() const override;
    const std::vector<std::string>& GetIgnoredParameters() const override;
    const std::vector<std::string>& GetFactoryBanks() const override;
    bool IsUncheckedSectionStart(const std::string& name) const override { return name == "ON_GLIDE"; }
    bool UsesSecondIntegerEncoding() const override { return true; }
    void OnPresetParsed() override;
};
} // namespace Brivant
