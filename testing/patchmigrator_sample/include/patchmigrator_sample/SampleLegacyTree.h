#pragma once

#include <string>

namespace Brivant::PatchMigrator
{
/** What a sample legacy tree holds. */
struct SampleTreeCounts
{
    int presets = 0;  ///< every legacy preset written
    int renamed = 0;  ///< presets whose names are too long for the current products: converted with changes
    int broken = 0;   ///< presets whose parameter files cannot be read: their conversion fails
    int products = 0; ///< legacy products that received presets
};

/**
    Writes legacy presets of three families (folder-per-preset products, RIFF preset files and the
    older preset store) below dataFolder + "/Brivant", about presetsPerProduct for each of ten
    products spread over a few banks, and creates the current products' preset folders below
    dataFolder + "/Brivant/Presets" so that the conversion program finds them installed. Every
    tenth preset gets a name that is too long and, with broken, every twenty-fifth folder preset
    a parameter file that does not read.
*/
SampleTreeCounts WriteSampleLegacyTree(const std::string& dataFolder, int presetsPerProduct, bool broken);
} // namespace Brivant::PatchMigrator
