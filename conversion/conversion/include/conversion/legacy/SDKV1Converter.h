#pragma once

#include "conversion/IConverter.h"

namespace Brivant
{
/**
    The converter of the products whose presets are files of the older preset store, below
    "<legacy root>/<old product name>/preset/User"; a multi's children are looked up there, then
    in ".../preset/Factory", and their "Voice1_" values are merged into the multi.
*/
class SDKV1Converter : public IConverter
{
public:
    SDKV1Converter(const std::string& legacyRoot, const std::string& newRoot);

    void Scan() override;
    void Convert() override;

    /** Lets the product edit a preset just read. */
    virtual void ProcessLoadedPreset(JuceBrivantLib::PresetData& preset);

    /** legacy root / old product name / "preset" / kind ("User" or "Factory"). */
    std::string GetLegacyPresetFolder(const std::string& kind) const;

protected:
    bool SourceExists(const std::string& sourcePath) const override;
    ConversionState ConvertEntry(ConversionEntry& entry, const ConversionRun& run) override;

private:
    // Merges the "Voice1_" values of the working preset's children; false when a child cannot be read.
    // modified is set when a child value was left out.
    bool MergeChildren(bool& modified);
};

/** "Quintar V" presets to "Quintar V2", the multi-voice mixer parameters renamed. */
class QuintarConverter : public SDKV1Converter
{
public:
    using SDKV1Converter::SDKV1Converter;

    std::string GetOldProductName() const override { return "Quintar V"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kQuintar); }
    std::string GetNewProductName() const override { return "Quintar V2"; }

    /** "Voice<v>_<setting>" of the mixer becomes "MultiV<v>_<setting>" for voices 1 to 12. */
    void ProcessLoadedPreset(JuceBrivantLib::PresetData& preset) override;
};

/** "Frisal V" presets to "Frisal V2". */
class FrisalConverter : public SDKV1Converter
{
public:
    using SDKV1Converter::SDKV1Converter;

    std::string GetOldProductName() const override { return "Frisal V"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kFrisal); }
    std::string GetNewProductName() const override { return "Frisal V2"; }
};

/** "Tembra V" presets to "Tembra V2". */
class TembraConverter : public SDKV1Converter
{
public:
    using SDKV1Converter::SDKV1Converter;

    std::string GetOldProductName() const override { return "Tembra V"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kTembra); }
    std::string GetNewProductName() const override { return "Tembra V2"; }
};
} // namespace Brivant
