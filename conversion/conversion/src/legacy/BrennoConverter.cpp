/*
 * Supplies the rules by which the base class turns one older product's parameter lines into new
 * values: a range for each listed name, one name to leave out, and a last change to the parsed
 * preset. The tables are built once and handed out by reference while lines are interpreted.
 * OnPresetParsed runs after that, on the finished value map.
 */
#include "conversion/legacy/BrennoConverter.h"

namespace Brivant
{
namespace
{
std::string TwoDigits(int k)
{
    return (k < 10 ? "0" : "") + std::to_string(k);
}

LegacyParameterTable BuildParameterTable()
{
    LegacyParameterTable table;
    // Kind 0 lets NormalizeValue choose by the value itself: over 0 to 2, an exact 1 is a place in
    // the range and gives 0.5, while 0.4 falls in the second of three steps and gives 0.5 too.
    table["MODE_ZONE"] = {0, 2, 0, false};
    table["NBR_VOIES"] = {0, 9, 0, false};
    for (int k = 1; k <= 8; ++k)
    {
        table["MODULATION" + TwoDigits(k) + "_OUTPUT"] = {0, 35, 1, false};
        table["MODULATION" + TwoDigits(k) + "_INPUT"] = {0, 15, 1, false};
        table["MODULATION" + TwoDigits(k) + "_AMOUNT"] = {0, 1, 5, true};
    }
    for (int curve = 1; curve <= 4; ++curve)
    {
        const std::string prefix = "COURBE" + std::to_string(curve);
        table[prefix + "_DEST"] = {0, 35, 1, true};
        // Linear over -1 to 1: -1 gives 0, 0 gives 0.5 and 1 gives 1.
        table[prefix + "_START"] = {-1, 1, 4, false};
        table[prefix + "_STOP"] = {-1, 1, 4, true};
        table[prefix + "_QUANT"] = {0, 7, 1, false};
    }
    for (const char* name : {"AMOUNT", "ACCORD_OSC2", "ACCORD_OSC3", "LEVEL_OSC1", "LEVEL_OSC2", "LEVEL_OSC3",
                             "LEVEL_NOISE", "LEVEL_EXT", "TEMPS_ATTAQUE_VCF", "TEMPS_DECAY_VCF", "LEVEL_SUSTAIN_VCF",
                             "TEMPS_ATTAQUE_VCA", "TEMPS_DECAY_VCA", "LEVEL_SUSTAIN_VCA", "EMPHASIS", "VOLUME",
                             "MIXE_MODULATION", "PITCH_BEND_COARSE"})
        table[name] = {0, 1, 5, true};
    for (const char* name : {"RANGE_OSC1", "RANGE_OSC2", "ARP_SPEED", "FINE_OSC2", "FINE_OSC3"})
        table[name] = {0, 1, 5, false};
    return table;
}

const LegacyParameterTable kParameterTable = BuildParameterTable();
const std::vector<std::string> kIgnoredParameters = {"PARAM_FREQ_ECOUT"};
// The product's factory set names are not known to this program: every set is offered.
const std::vector<std::string> kFactoryBanks;
} // namespace

BrennoConverter::BrennoConverter(const std::string& legacyRoot, const std::string& newRoot)
    : ILegacyConverter(legacyRoot, newRoot)
{
}

const LegacyParameterTable& BrennoConverter::GetParameterTable() const
{
    return kParameterTable;
}

const std::vector<std::string>& BrennoConverter::GetIgnoredParameters() const
{
    return kIgnoredParameters;
}

const std::vector<std::string>& BrennoConverter::GetFactoryBanks() const
{
    return kFactoryBanks;
}

void BrennoConverter::OnPresetParsed()
{
    auto& values = mWorkingPreset.values;
    const auto wave = values.find("LFO_WAVE");
    if (wave == values.end())
        return;
    // 0.6 becomes 0.5, and 1 becomes about 0.833. This is computed before the erase, which
    // invalidates wave.
    const float extended = wave->second * 5.0f / 6.0f;
    values.erase(wave);
    values["LFO_WAVE_EXT"] = extended;
}
} // namespace Brivant
