/*
 * Converts the presets of a modular legacy product, whose input parameters hold the name of an
 * output rather than a number. While the base class interprets the lines, AdjustParameterValue
 * looks that name up in the output table and stores its index scaled to 0 to 1. After the last
 * line, OnPresetParsed copies the settings of oscillators 1, 4 and 7 to further names. The tables
 * are built once and only read afterwards.
 */
#include "conversion/legacy/CastrelConverter.h"

namespace Brivant
{
namespace
{
LegacyParameterTable BuildParameterTable()
{
    LegacyParameterTable table;
    // Gives one descriptor to a numbered family, both ends included: stem "FORMANT", 1 to 4 and
    // suffix "_RES" fill FORMANT1_RES to FORMANT4_RES.
    auto add = [&](const std::string& stem, int first, int last, const std::string& suffix,
                   const LegacyParameterDescriptor& descriptor) {
        for (int k = first; k <= last; ++k)
            table[stem + std::to_string(k) + suffix] = descriptor;
    };
    add("TRANCHE2U_", 1, 4, "", {0, 6, 1, false});
    add("TRANCHE1U_", 1, 8, "", {0, 15, 1, false});
    table["CHOIX_NBR_POLYPHONIE"] = {0, 1, 5, false};
    table["POLYPHONIE"] = {0, 1, 5, false};
    // Linear over 0 to 1, so a value inside the range stays as it is; one outside is clamped
    // without a message.
    const LegacyParameterDescriptor silentUnit = {0, 1, 5, true};
    add("FORMANT", 1, 4, "_RES", silentUnit);
    add("GAIN_FILTRE", 1, 3, "", silentUnit);
    add("FREQ_FILTRE", 1, 3, "", silentUnit);
    add("RANGE_OSC", 1, 9, "", silentUnit);
    add("NIVEAU_SUSTAIN_VCA", 1, 2, "", silentUnit);
    add("SUIVANT_PAS", 1, 8, "_SEQUENCEUR", silentUnit);
    add("SELECT_FILTRE", 1, 3, "", silentUnit);
    add("CHOIX_KEYB_FILTRE", 1, 3, "", silentUnit);
    add("CHOIX_KEYB_OSC", 1, 9, "", silentUnit);
    add("CHOIX_SEQ_OSC", 1, 9, "", silentUnit);
    add("WIDTH_OSC", 1, 9, "", silentUnit);
    add("FREQ_OSC", 1, 9, "", silentUnit);
    add("TUNE_OSC", 1, 9, "", silentUnit);
    add("PENTE_SUIVIT", 1, 4, "", silentUnit);
    return table;
}

// Builds the index of each output from its position in names, so the order of the push_back calls
// is data: a name inserted, removed or moved changes the index of those after it, and with it the
// routing values written to presets. The 159 names take positions 0 to 158, which the divisor in
// GetRoutingValue depends on.
std::map<std::string, int> BuildModuleOutputs()
{
    std::vector<std::string> names;
    for (int osc = 1; osc <= 9; ++osc)
        for (const char* wave : {"SAW", "SQR", "SIN", "TRI", "SYNCHRO"})
            names.push_back("OUT_OSC" + std::to_string(osc) + "_" + wave);
    for (int filter = 1; filter <= 3; ++filter)
        names.push_back("OUT_FILT" + std::to_string(filter) + "_OUTPUT");
    // The names from here up to shiftedEnd take an index one above their position. 45 oscillator
    // and 3 filter outputs come before, so the first shifted name, at position 48, gets 49, and
    // the last, OUT_TRIGG_CLAVIER at position 76, gets 77. OUT_TRIGG_ON_CLAVIER follows at
    // position 77 and keeps 77.
    const std::size_t shiftedFirst = names.size();
    names.push_back("OUT_ADSR_VCA1_OUTPUT");
    names.push_back("OUT_ADSR_VCA2_OUTPUT");
    for (int k = 1; k <= 6; ++k)
        names.push_back("OUT_ADSR" + std::to_string(k) + "_OUTPUT");
    for (int k = 1; k <= 16; ++k)
        names.push_back("OUT_SUPERMIXE_OUTPUT" + std::to_string(k));
    for (int k = 1; k <= 4; ++k)
        names.push_back("OUT_SUIVIT_CLAVIER" + std::to_string(k));
    names.push_back("OUT_TRIGG_CLAVIER");
    const std::size_t shiftedEnd = names.size();
    names.push_back("OUT_TRIGG_ON_CLAVIER");
    names.push_back("OUT_TRIGG_OFF_CLAVIER");
    for (int k = 1; k <= 4; ++k)
        names.push_back("OUT_TRIGG_SUIVIT" + std::to_string(k));
    for (const char* name : {"OUT_MOLETTE", "OUT_VELOCITE", "OUT_AFTER_TOUCH", "OUT_TRIGG1_DELAI1", "OUT_TRIGG1_DELAI2",
                             "OUT_NOISE_WHITE0", "OUT_NOISE_WHITE1", "OUT_NOISE_PINK0", "OUT_NOISE_PINK1",
                             "OUT_NOISE_PASSE_BAS", "OUT_NOISE_PASSE_HAUT"})
        names.push_back(name);
    for (int lfo = 1; lfo <= 2; ++lfo)
        for (const char* wave : {"SIN", "SAW", "SQR", "TRI", "SH"})
            names.push_back("OUT_LFO" + std::to_string(lfo) + "_" + wave);
    for (int k = 1; k <= 4; ++k)
        names.push_back("OUT_SEQUENCE_OUTPUT" + std::to_string(k));
    names.push_back("OUT_SEQUENCE_TRIGG");
    for (int k = 1; k <= 8; ++k)
        names.push_back("OUT_SEQUENCE_TRIGG_PAS" + std::to_string(k));
    for (const char* name : {"OUT_PAD2D1_X", "OUT_PAD2D1_Y", "OUT_PAD2D2_X", "OUT_PAD2D2_Y", "OUT_TRIGG_EXTERN1",
                             "OUT_TRIGG_EXTERN2", "OUT_LFO1_TRIGG", "OUT_LFO2_TRIGG"})
        names.push_back(name);
    for (int osc = 1; osc <= 9; ++osc)
        names.push_back("OUT_OSC" + std::to_string(osc) + "_TRIGG");
    for (const char* name : {"OUT_FIN1_TRIGG", "OUT_FIN2_TRIGG", "OUT_EXTERNE_LEFT", "OUT_EXTERNE_RIGHT"})
        names.push_back(name);
    for (int k = 1; k <= 4; ++k)
        for (const char* stem : {"OUT_SUIVEUR", "OUT_TRIGG_SUIVEUR", "OUT_TRIGG_INV_SUIVEUR"})
            names.push_back(stem + std::to_string(k));
    for (const char* name : {"OUT_SAMPLE1", "OUT_SAMPLE2", "OUT_RINGMOD", "OUT_FORMANT", "OUT_A_BOD_SHIFT",
                             "OUT_B_BOD_SHIFT", "OUT_M_BOD_SHIFT", "OUT_Castrel_LEFT", "OUT_Castrel_RIGHT"})
        names.push_back(name);

    // None gets -1, so that GetRoutingValue gives exactly 0 for an input with nothing plugged in.
    std::map<std::string, int> outputs{{"None", -1}};
    for (std::size_t position = 0; position < names.size(); ++position)
    {
        const bool shifted = position >= shiftedFirst && position < shiftedEnd;
        outputs[names[position]] = static_cast<int>(shifted ? position + 1 : position);
    }
    // Replaces the 9 that the loop gave this name by its position, so it has to come after the
    // loop.
    outputs["OUT_OSC2_SYNCHRO"] = 126;
    return outputs;
}

// Pairs each of 16 stems with 3 oscillators, 48 pairs of legacy name and new name: IN_FM1_OSC1
// goes to INPUT_FM1_OSC_921A1, WIDTH_OSC4 to WIDTH_OSC_921A2. No new name is also a legacy name of
// the list, so a copy is not copied again.
std::vector<std::pair<std::string, std::string>> BuildOscillatorCopies()
{
    const std::pair<const char*, const char*> stems[] = {
        {"WIDTH_", "WIDTH_"},           {"FREQ_", "FREQ_"},
        {"IN_FM1_", "INPUT_FM1_"},      {"IN_FM2_", "INPUT_FM2_"},
        {"IN_FM3_", "INPUT_FM3_"},      {"IN_PWM1_", "INPUT_PWM1_"},
        {"IN_PWM2_", "INPUT_PWM2_"},    {"CHOIX_KEYB_", "CHOIX_KEYB_"},
        {"CHOIX_SEQ_", "CHOIX_SEQ_"},   {"RANGE_ACCORD_", "RANGE_ACCORD_"},
        {"AMOUNT_FM1_", "AMOUNT_FM1_"}, {"AMOUNT_FM2_", "AMOUNT_FM2_"},
        {"AMOUNT_FM3_", "AMOUNT_FM3_"}, {"AMOUNT_PWM1_", "AMOUNT_PWM1_"},
        {"AMOUNT_PWM2_", "AMOUNT_PWM2_"}, {"AMOUNT_PWM3_", "AMOUNT_PWM3_"},
    };
    const std::pair<const char*, const char*> oscillators[] = {{"OSC1", "OSC_921A1"}, {"OSC4", "OSC_921A2"},
                                                               {"OSC7", "OSC_921A3"}};
    std::vector<std::pair<std::string, std::string>> copies;
    for (const auto& [legacyStem, newStem] : stems)
        for (const auto& [legacyOscillator, newOscillator] : oscillators)
            copies.emplace_back(std::string(legacyStem) + legacyOscillator, std::string(newStem) + newOscillator);
    return copies;
}

const LegacyParameterTable kParameterTable = BuildParameterTable();
const std::map<std::string, int> kModuleOutputs = BuildModuleOutputs();
const std::vector<std::pair<std::string, std::string>> kOscillatorCopies = BuildOscillatorCopies();
const std::vector<std::string> kIgnoredParameters;
// The product's factory set names are not known to this program: every set is offered.
const std::vector<std::string> kFactoryBanks;
} // namespace

CastrelConverter::CastrelConverter(const std::string& legacyRoot, const std::string& newRoot)
    : ILegacyConverter(legacyRoot, newRoot)
{
}

const LegacyParameterTable& CastrelConverter::GetParameterTable() const
{
    return kParameterTable;
}

const std::vector<std::string>& CastrelConverter::GetIgnoredParameters() const
{
    return kIgnoredParameters;
}

const std::vector<std::string>& CastrelConverter::GetFactoryBanks() const
{
    return kFactoryBanks;
}

const std::map<std::string, int>& CastrelConverter::GetModuleOutputs()
{
    return kModuleOutputs;
}

const std::vector<std::pair<std::string, std::string>>& CastrelConverter::GetOscillatorCopies()
{
    return kOscillatorCopies;
}

// Scales an output's index to 0 to 1: index 0 gives 1/159, index 49 gives 50/159, and the last,
// 158, gives 1. A name that is not in the table gives 0, the same value as None.
float CastrelConverter::GetRoutingValue(const std::string& outputName)
{
    const auto output = kModuleOutputs.find(outputName);
    if (output == kModuleOutputs.end())
        return 0.0f;
    return (static_cast<float>(output->second) + 1.0f) / 159.0f;
}

// The text of an input decides alone: the number passed in is overwritten, whatever reading or
// normalizing made of it. This runs before the base class checks for unread values, so an output
// name, which is no number, is not reported as one.
void CastrelConverter::AdjustParameterValue(const std::string& name, const std::string& valueText, float& value)
{
    if (name.compare(0, 3, "IN_") == 0 || name.compare(0, 5, "INPUT") == 0)
        value = GetRoutingValue(valueText);
}

void CastrelConverter::OnPresetParsed()
{
    auto& values = mWorkingPreset.values;
    for (const auto& [legacyName, newName] : kOscillatorCopies)
    {
        // The value found is already normalized or turned into a routing value, so it is copied as
        // it stands. The legacy entry stays beside the copy, and a parameter that the preset lacks
        // adds no new one.
        const auto legacy = values.find(legacyName);
        if (legacy != values.end())
            values[newName] = legacy->second;
    }
}
} // namespace Brivant
