#pragma once

#include "conversion/riff/IWLV1Converter.h"

namespace Brivant
{
/** Converts the legacy "Vantor V" RIFF presets (".vtrp") into "Vantor V2" presets (instrument 8). */
class VantorConverter final : public IWLV1Converter
{
public:
    /** Bytes of a "Kbd Follow GUI" curve block: a 32-bit number and 95 floats. */
    static constexpr std::size_t kCurveBlockSize = 384;
    /** Bytes of a "Kbd Follow values" block, stored as they are. */
    static constexpr std::size_t kRawBlockSize = 512;

    VantorConverter(const std::string& legacyRoot, const std::string& newRoot);

    std::string GetOldProductName() const override { return "Vantor V"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kVantor); }
    std::string GetNewProductName() const override { return "Vantor V2"; }
    std::string GetPresetFileExtension() const override { return "vtrp"; }
    const std::vector<std::string>& GetChunkParameterNames(int type) const override;
    void ReadValue(ValueCursor& cursor, int type, int index) override;

    /** A curve block with its leading number below 32 (else 0) and its floats zero or positive (else +0.0). */
    static std::string CleanCurveBlock(const std::uint8_t* bytes);
};
} // namespace Brivant
