#pragma once

#include "conversion/legacy/ILegacyConverter.h"

namespace Brivant
{
/** "Dorvik V2" presets to "Dorvik V3": patch cords become routing values, a free patch gets a wheel vibrato. */
class DorvikConverter : public ILegacyConverter
{
public:
    DorvikConverter(const std::string& legacyRoot, const std::string& newRoot);

    std::string GetOldProductName() const override { return "Dorvik V2"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kDorvik); }
    std::string GetNewProductName() const override { return "Dorvik V3"; }

    const LegacyParameterTable& GetParameterTable() const override;
    const std::vector<std::string>& GetIgnoredParameters() const override;
    const std::vector<std::string>& GetFactoryBanks() const override;
    bool IsUncheckedSectionStart(const std::string& name) const override { return name == "IN_FM1_OSC1"; }
    bool UsesSecondIntegerEncoding() const override { return false; }
    void AdjustParameterValue(const std::string& name, const std::string& valueText, float& value) override;
    void OnPresetParsed() override;

    /** The routing value of a module output's name: (index + 2) / 64, "None" 1/64, others 0. */
    static float GetRoutingValue(const std::string& outputName);

    /** True when a module input of the working preset holds the output's routing value. */
    bool IsOutputConnected(const std::string& outputName) const;
};
} // namespace Brivant
