/*
 * Builds the parameter table for a product with eight patches and merges the patch files that lie
 * beside the main parameter file. OnParametersRead puts the patch name in front of each line of
 * such a file, which is what makes the lines fit the "Patch1_..." keys of the table. kNbPatches
 * sets the table blocks, the files looked for and the child slots alike, so these three stay in
 * step.
 */
#include "conversion/legacy/PellamConverter.h"

#include <algorithm>
#include <boost/filesystem.hpp>

namespace Brivant
{
namespace
{
constexpr int kNbPatches = 8;

// Pads to at least two digits: 7 gives "07" and 10 stays "10".
std::string TwoDigits(int k)
{
    return (k < 10 ? "0" : "") + std::to_string(k);
}

LegacyParameterTable BuildParameterTable()
{
    LegacyParameterTable table;
    // Volumes go up to voice 9, while the other per-voice entries below stop at kNbPatches, so the
    // two loops cannot be merged.
    for (int voice = 1; voice <= 9; ++voice)
        table["VOLUME_VOIE" + std::to_string(voice)] = {0, 1, 5, true};
    for (const char* name : {"PITCH_BEND_COARSE", "DEPTH_CHORUS", "TRAPPE_MULTI"})
        table[name] = {0, 1, 5, true};
    table["NBR_POLY_CARTE"] = {0, 3, 1, false};
    for (int zone = 1; zone <= 4; ++zone)
    {
        const std::string prefix = "ZONE" + std::to_string(zone);
        table[prefix + "_INPUT"] = {0, 16, 1, false};
        table[prefix + "_INF"] = {24, 120, 1, true};
        table[prefix + "_SUP"] = {24, 120, 1, true};
        table[prefix + "_MODE"] = {0, 6, 1, false};
    }
    for (int patch = 1; patch <= kNbPatches; ++patch)
    {
        const std::string prefix = "Patch" + std::to_string(patch) + "_MODULATION";
        // For patch 1, k = 3 gives Patch1_MODULATION03_OUTPUT, _INPUT and _AMOUNT. For k = 10 the
        // first two use "10" and the amount uses "010".
        for (int k = 1; k <= 10; ++k)
        {
            table[prefix + TwoDigits(k) + "_OUTPUT"] = {0, 38, 1, false};
            table[prefix + TwoDigits(k) + "_INPUT"] = {0, 13, 1, true};
            // The tenth amount is spelled with three digits.
            table[prefix + (k == 10 ? "010" : TwoDigits(k)) + "_AMOUNT"] = {0, 1, 5, true};
        }
        table["PANORAMIQUE_VOIE" + std::to_string(patch)] = {0, 1, 5, true};
        table["AFFECTE_VOIE" + std::to_string(patch)] = {0, 4, 1, false};
        table["NUM_PATCH_VOIE" + std::to_string(patch)] = {0, 7, 1, true};
    }
    return table;
}

const LegacyParameterTable kParameterTable = BuildParameterTable();
const std::vector<std::string> kIgnoredParameters = {"PARAM_FREQ_ECOUT"};
// The product's factory set names are not known to this program: every set is offered.
const std::vector<std::string> kFactoryBanks;
} // namespace

PellamConverter::PellamConverter(const std::string& legacyRoot, const std::string& newRoot)
    : ILegacyConverter(legacyRoot, newRoot)
{
}

const LegacyParameterTable& PellamConverter::GetParameterTable() const
{
    return kParameterTable;
}

const std::vector<std::string>& PellamConverter::GetIgnoredParameters() const
{
    return kIgnoredParameters;
}

const std::vector<std::string>& PellamConverter::GetFactoryBanks() const
{
    return kFactoryBanks;
}

// Patch files are optional. Without one the method still returns true and leaves the preset's mode
// and children untouched.
bool PellamConverter::OnParametersRead(const std::string& parametresPath)
{
    const boost::filesystem::path folder = boost::filesystem::path(parametresPath).parent_path();
    bool found = false;
    for (int n = 1; n <= kNbPatches; ++n)
    {
        const std::string patchName = "Patch" + std::to_string(n);
        const boost::filesystem::path patchFile = folder / patchName;
        if (!boost::filesystem::exists(patchFile))
            continue;

        JuceBrivantLib::PresetDataId slot;
        slot.name = patchName;
        slot.bank = "PACK";
        slot.soundDesigner = "SD";
        slot.type = "TYPE";
        slot.factory = true;
        // The first file found makes the preset a Multi and fills all eight slots with its own
        // identity; later files replace only their own slot. With just Patch3 and Patch5 present,
        // index 4 holds Patch5 and the other seven hold Patch3. The assign also gives the vector
        // the size that the indexing below relies on.
        if (!found)
        {
            mWorkingPreset.id.mode = JuceBrivantLib::Multi;
            mWorkingPreset.children.assign(kNbPatches, slot);
            found = true;
        }
        else
        {
            mWorkingPreset.children[n - 1] = slot;
        }

        // The line is changed in place: "X 0,5" from Patch2 becomes "Patch2_X 0.5". Every comma in
        // the line is replaced, not just the one in a number.
        AppendLines(ReadParameterFile(patchFile.string()), [&](std::string& line) {
            line = patchName + "_" + line;
            std::replace(line.begin(), line.end(), ',', '.');
        });
    }
    return true;
}
} // namespace Brivant
