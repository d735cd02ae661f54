#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "conversion/IConverter.h"

namespace ConversionTesting
{
/**
    A converter over the common conversion loop whose presets are made from their entries alone,
    the same in any process: a test runs one here and another in a child program that it ends at a
    chosen moment. Each preset holds its entry's "Value" and the "Generation" of the legacy
    presets (a test changes it as the user would change the old presets); its run's time is given.
*/
class LoopConverter : public Brivant::IConverter
{
public:
    LoopConverter(const std::string& legacyRoot, const std::string& newRoot) : IConverter(legacyRoot, newRoot) {}

    void Scan() override
    {
        ClearPresets();
        for (const Brivant::ConversionEntry& entry : mToFind)
            AddPreset(entry);
    }

    void Convert() override { ConvertEntries(); }

    std::string GetOldProductName() const override { return "Loop"; }
    int GetProductId() const override { return 2; }
    std::string GetNewProductName() const override { return "First V3"; }

    /** An entry of the bank "A" with its own value; entries of one value make presets of one content. */
    static Brivant::ConversionEntry Entry(const std::string& name, float value)
    {
        Brivant::ConversionEntry entry;
        entry.mName = name;
        entry.mBank = "A";
        entry.mSourcePath = "/legacy/" + std::to_string(value) + "/" + name;
        return entry;
    }

    /** count entries "Preset 000", "Preset 001" ... of distinct values. */
    static std::vector<Brivant::ConversionEntry> Entries(int count)
    {
        std::vector<Brivant::ConversionEntry> entries;
        char name[32];
        for (int n = 0; n < count; ++n)
        {
            std::snprintf(name, sizeof name, "Preset %03d", n);
            entries.push_back(Entry(name, static_cast<float>(n) / static_cast<float>(count)));
        }
        return entries;
    }

    /** Selects every entry, as the user ticks the product's root. */
    void SelectAll()
    {
        for (Brivant::ConversionEntry& entry : GetPresets())
            entry.mSelected = true;
    }

    std::vector<Brivant::ConversionEntry> mToFind;
    float mGeneration = 0.0f;
    std::uint64_t mTime = 1000;
    /** Called with the entry's index as each preset's conversion begins. */
    std::function<void(std::size_t index)> mAtPreset;

protected:
    bool SourceExists(const std::string&) const override { return true; }
    std::uint64_t RunTime() const override { return mTime; }

    Brivant::ConversionState ConvertEntry(Brivant::ConversionEntry& entry, const ConversionRun& run) override
    {
        if (mAtPreset)
            mAtPreset(static_cast<std::size_t>(&entry - GetPresets().data()));
        mWorkingPreset = Brivant::JuceBrivantLib::PresetData();
        const std::string value = entry.mSourcePath.substr(8, entry.mSourcePath.find('/', 8) - 8);
        TrySetParameterValue("Value", std::stof(value));
        TrySetParameterValue("Generation", mGeneration);
        StampIdentity(entry, run);
        return SavePreset(run.productFolder, entry.mOverwrite);
    }
};
} // namespace ConversionTesting
