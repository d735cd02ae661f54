#pragma once

#include "conversion/riff/IWLV1Converter.h"

namespace Brivant
{
/** Converts the legacy "Gashel V" RIFF presets (".gshp") into "Gashel V2" presets (instrument 9). */
class GashelConverter final : public IWLV1Converter
{
public:
    /** The name of the "PROC" positions whose values are skipped. */
    static constexpr const char* kIgnoredParameter = "PARAM_TO_IGNORE";

    GashelConverter(const std::string& legacyRoot, const std::string& newRoot);

    std::string GetOldProductName() const override { return "Gashel V"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kGashel); }
    std::string GetNewProductName() const override { return "Gashel V2"; }
    std::string GetPresetFileExtension() const override { return "gshp"; }
    const std::vector<std::string>& GetChunkParameterNames(int type) const override;
    void ReadValue(ValueCursor& cursor, int type, int index) override;
};
} // namespace Brivant
