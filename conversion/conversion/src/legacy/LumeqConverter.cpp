/*
 * Supplies the data and the correction step that one product needs for its legacy conversion. The
 * parameter table and the two empty lists are built once at static initialisation, and the getters
 * return references to them, so all instances share them. OnPresetParsed then edits the values of
 * mWorkingPreset in place, so the parsed values must already be there when it runs.
 */
#include "conversion/legacy/LumeqConverter.h"

namespace Brivant
{
namespace
{
LegacyParameterTable BuildParameterTable()
{
    LegacyParameterTable table;
    table["SYNTH_MODE"] = {0, 2, 1, false};
    table["NBR_VOICES"] = {0, 9, 1, false};
    for (const char* name : {"VS_ENV1_LOOP_REPEAT", "VS_ENV2_LOOP_REPEAT", "MIXER_ENV_LOOP_REPEAT"})
        table[name] = {0, 7, 1, false};
    for (const char* name : {"VS_ENV1_LOOP_MODE", "VS_ENV2_LOOP_MODE", "MIXER_ENV_LOOP_MODE"})
        table[name] = {0, 6, 1, false};
    table["VS_LFO1_WAVE"] = {0, 4, 1, true};
    table["VS_LFO2_WAVE"] = {0, 4, 1, true};
    table["MODE_JEUX"] = {0, 4, 1, false};
    table["VS_FILTER_TYPE"] = {0, 3, 1, false};
    table["SOURCE_AUDIO1"] = {0, 2, 1, false};
    table["SOURCE_AUDIO2"] = {0, 2, 1, false};
    table["SOURCE_AUDIO3"] = {0, 1, 1, false};
    table["SOURCE_AUDIO4"] = {0, 1, 1, false};
    table["CHORUS_TYPE"] = {0, 2, 2, false};
    table["PORTAMENTO_ON"] = {0, 2, 2, false};
    // The suffix runs from 1 to 4: k = 1 makes WIDTH_OSC_TABLE1 and COARSE_TUNE_OSC_TABLE1.
    for (int k = 1; k <= 4; ++k)
    {
        table["WIDTH_OSC_TABLE" + std::to_string(k)] = {32, 127, 3, false};
        table["COARSE_TUNE_OSC_TABLE" + std::to_string(k)] = {0, 1, 5, true};
    }
    table["VS_FILTER_AMOUNT"] = {0, 1, 5, true};
    return table;
}

const LegacyParameterTable kParameterTable = BuildParameterTable();
const std::vector<std::string> kIgnoredParameters;
// The product's factory set names are not known to this program: every set is offered.
const std::vector<std::string> kFactoryBanks;
} // namespace

LumeqConverter::LumeqConverter(const std::string& legacyRoot, const std::string& newRoot)
    : ILegacyConverter(legacyRoot, newRoot)
{
}

const LegacyParameterTable& LumeqConverter::GetParameterTable() const
{
    return kParameterTable;
}

const std::vector<std::string>& LumeqConverter::GetIgnoredParameters() const
{
    return kIgnoredParameters;
}

const std::vector<std::string>& LumeqConverter::GetFactoryBanks() const
{
    return kFactoryBanks;
}

void LumeqConverter::OnPresetParsed()
{
    // A name that is read stays in the preset, with 0 when it was missing.
    auto& values = mWorkingPreset.values;

    // Only an exact 1 counts, so 0.5 does not. The loop stops at the first match, and the names
    // after it are not read and so not added here.
    bool wheelUsed = false;
    for (const char* name : {"WHEEL_FREQ_A", "WHEEL_FREQ_B", "WHEEL_PW_A", "WHEEL_PW_B", "WHEEL_FILTRE"})
        if (values[name] == 1.0f)
        {
            wheelUsed = true;
            break;
        }
    // With no wheel destination on, both frequency destinations are switched on and the LFO
    // settings are overwritten, whatever the preset held. Triangle is the one waveform left at 1.
    if (!wheelUsed)
    {
        values["WHEEL_FREQ_A"] = 1.0f;
        values["WHEEL_FREQ_B"] = 1.0f;
        values["WHEEL_LFO_NOISE"] = 0.0f;
        values["SPEED_LFO"] = 0.71874237f;
        values["SYNCHRO_LFO"] = 0.0f;
        values["SAW_LFO"] = 0.0f;
        values["SQUARE_LFO"] = 0.0f;
        values["TRIANGLE_LFO"] = 1.0f;
    }

    // Both lines must be 0 or missing before anything is written. One line in use keeps its
    // partner, the amounts and the VS_LFO2 settings as they were parsed.
    if (values["MATRIX_LINE_2"] != 0.0f || values["MATRIX_LINE_8"] != 0.0f)
        return;
    values["MATRIX_LINE_2"] = 15.0f;
    values["MATRIX_LINE_8"] = 2048.0f;
    values["MATRIX_AMOUNT2"] = 0.0f;
    values["MATRIX_AMOUNT8"] = 0.2f;
    values["VS_LFO2_RATE"] = 0.7f;
    values["VS_LFO2_SYNC"] = 0.0f;
    values["VS_LFO2_WAVE"] = 0.0f;
}
} // namespace Brivant
