/*
 * Builds the sample tree by walking the conversion program's own converter list, so product names
 * and file extensions come from the converters and not from a second list. WriteSampleLegacyTree
 * sorts each product by its converter's base class into one of three writers, one per on-disk
 * format. A writer derives a preset's bank, type, name and value from its index n alone, so the
 * same arguments give the same presets on each run. The writers share one SampleTreeCounts, which
 * they add to as they go.
 */
#include "patchmigrator_sample/SampleLegacyTree.h"

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "presetfiles/PresetFiles.h"
#include "conversion/ConverterRoster.h"
#include "legacyfixtures/LegacyTreeWriter.h"
#include "legacyfixtures/RiffPresetBytes.h"

namespace Brivant::PatchMigrator
{
namespace
{
namespace fs = boost::filesystem;
using namespace LegacyFixtures;

// kBanks and kTypes are read with the same index, n % kBankCount, so they must keep the same
// length and order: n = 7 gives index 2, "Basses" with "Bass".
const char* const kBanks[] = {"Leads", "Pads", "Basses", "Keys", "Effects"};
const char* const kTypes[] = {"Lead", "Pad", "Bass", "Keys", "FX"};
constexpr int kBankCount = 5;

/** The name of the n-th preset of a product: every tenth one is too long for the current products. */
std::string PresetName(const std::string& stem, int n)
{
    char number[16];
    std::snprintf(number, sizeof number, "%04d", n);
    // The first long name is at n = 9, such as "Stem 0009 with a long name". The writers repeat
    // this test when they count renamed presets, so the two must change together.
    if (n % 10 == 9)
        return stem + " " + number + " with a long name";
    return stem + " " + number;
}

void WriteFile(const fs::path& path, const RiffPresetBytes::Bytes& bytes)
{
    // Opening the stream does not create folders, so the bank folder has to exist first.
    fs::create_directories(path.parent_path());
    fs::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteFolderProduct(const std::string& legacyRoot, const std::string& product, int count, bool broken,
                        SampleTreeCounts& counts)
{
    const LegacyTreeWriter tree(legacyRoot + "/" + product + "/save");
    for (int n = 0; n < count; ++n)
    {
        const int bank = n % kBankCount;
        // The name starts with the product's first word; without a space, find returns npos and
        // substr keeps the whole name.
        const std::string name = PresetName(product.substr(0, product.find(' ')), n);
        // The first failing preset is n = 24, so a count of 20 gives none even with broken set.
        // The two oddities can meet: n = 49 has a long name as well and is counted under both
        // renamed and broken.
        const bool fails = broken && n % 25 == 24;
        // A readable file gets a level from 0 to 0.99 that repeats every hundred presets: n = 137
        // writes 0.370000.
        const std::string parameters = fails ? "E x\nE 3\n" : "SOME_LEVEL " + std::to_string((n % 100) / 100.0) + "\n";
        char sound[32];
        std::snprintf(sound, sizeof sound, "Sound%04d", n);
        tree.Preset(std::string("Set") + kBanks[bank], "Bank", sound, {kBanks[bank], kTypes[bank], name}, parameters);
        counts.renamed += n % 10 == 9 ? 1 : 0;
        counts.broken += fails ? 1 : 0;
        ++counts.presets;
    }
}

// A template because SamplePreset is picked by the converter's type, which a base class reference
// would lose.
template <typename Product>
void WriteRiffProduct(const std::string& legacyRoot, const Product& product, int count, SampleTreeCounts& counts)
{
    using namespace RiffPresetBytes;
    const std::string folder = product.GetOldProductName();
    const std::string extension = "." + product.GetPresetFileExtension();
    for (int n = 0; n < count; ++n)
    {
        const int bank = n % kBankCount;
        const std::string name = PresetName(folder.substr(0, folder.find(' ')), n);
        // The value cycles through 0 to 0.006 in steps of 0.001, so n = 9 gives 0.002.
        const ProductPreset preset = SamplePreset<Product>(kTypes[bank], static_cast<float>(n % 7) / 1000.0f);
        const fs::path path =
            fs::path(legacyRoot) / folder / "Preset Library" / "User" / kBanks[bank] / (name + extension);
        WriteFile(path, PresetFile(preset.form, preset.values));
        counts.renamed += n % 10 == 9 ? 1 : 0;
        ++counts.presets;
    }
}

void WriteStoreProduct(const std::string& legacyRoot, const std::string& product, int count, SampleTreeCounts& counts)
{
    for (int n = 0; n < count; ++n)
    {
        const int bank = n % kBankCount;
        JuceBrivantLib::PresetData preset;
        preset.id.name = PresetName(product.substr(0, product.find(' ')), n);
        preset.id.soundDesigner = kBanks[bank];
        preset.id.type = kTypes[bank];
        preset.values = {{"Gain", static_cast<float>(n % 100) / 100.0f}};
        const fs::path path = fs::path(legacyRoot) / product / "preset" / "User" / kBanks[bank] / preset.id.name;
        fs::create_directories(path.parent_path());
        // A preset enters the counts only if its file was written.
        if (JuceBrivantLib::WritePresetFile(path.string(), preset))
        {
            counts.renamed += n % 10 == 9 ? 1 : 0;
            ++counts.presets;
        }
    }
}
} // namespace

SampleTreeCounts WriteSampleLegacyTree(const std::string& dataFolder, int presetsPerProduct, bool broken)
{
    SampleTreeCounts counts;
    const std::string legacyRoot = dataFolder + "/Brivant";
    const std::string presetsRoot = legacyRoot + "/Presets";
    ConverterRoster roster(legacyRoot, presetsRoot);
    // The lambda is instantiated once per converter type, and if constexpr compiles only the first
    // branch that matches. That lets WriteRiffProduct call members that converters of the other
    // families need not have.
    ConverterRoster::Converters::ForEach([&](auto type) {
        using Product = typename decltype(type)::Type;
        const Product& product = roster.Get<Product>();
        if constexpr (std::is_base_of_v<ILegacyConverter, Product>)
            WriteFolderProduct(legacyRoot, product.GetOldProductName(), presetsPerProduct, broken, counts);
        else if constexpr (std::is_base_of_v<IWLV1Converter, Product>)
            WriteRiffProduct(legacyRoot, product, presetsPerProduct, counts);
        else if constexpr (std::is_base_of_v<SDKV1Converter, Product>)
            WriteStoreProduct(legacyRoot, product.GetOldProductName(), presetsPerProduct, counts);
        else
        {
            // The synthesizer's presets are read through its processor library: the tree has none.
            static_assert(std::is_same_v<Product, TalvexConverter>, "a product the sample tree does not know");
            // Leaves before the product is counted, as nothing was written for it.
            return;
        }
        // With a count of zero or less the writers' loops do not run, so the product received
        // nothing.
        counts.products += presetsPerProduct > 0 ? 1 : 0;
    });

    // The current products are installed where their preset folders exist.
    for (IConverter* converter : roster.GetConverters())
        fs::create_directories(converter->GetProductFolder());
    return counts;
}
} // namespace Brivant::PatchMigrator
