#pragma once

#include "conversion/legacy/ILegacyConverter.h"

namespace Brivant
{
/**
    "Castrel V2" presets to "Castrel V3": module inputs become routing values, and oscillators 1, 4
    and 7 are copied to the current product's three oscillator modules.
*/
class CastrelConverter : public ILegacyConverter
{
public:
    CastrelConverter(const std::string& legacyRoot, const std::string& newRoot);

    std::string GetOldProductName() const override { return "Castrel V2"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kCastrel); }
    std::string GetNewProductName() const override { return "Castrel V3"; }

    const LegacyParameterTable& GetParameterTable() const override;
    const std::vector<std::string>& GetIgnoredParameters() const override;
    const std::vector<std::string>& GetFactoryBanks() const override;
    bool IsUncheckedSectionStart(const std::string& name) const override { return name == "COARSE_BENDER_OSC"; }
    bool UsesSecondIntegerEncoding() const override { return false; }
    void AdjustParameterValue(const std::string& name, const std::string& valueText, float& value) override;
    void OnPresetParsed() override;

    /** The module outputs by name with their output numbers ("None" is -1). */
    static const std::map<std::string, int>& GetModuleOutputs();

    /** (number + 1) / 159 for a module output's name, 0 for any other text. */
    static float GetRoutingValue(const std::string& outputName);

    /** The legacy oscillator parameters and the current product's names they are copied to. */
    static const std::vector<std::pair<std::string, std::string>>& GetOscillatorCopies();
};
} // namespace Brivant
