/*
 * Converts presets whose IN_ parameters name the output plugged into them. AdjustParameterValue
 * turns such a name into a multiple of 1/64 while the base class interprets the lines.
 * OnPresetParsed then searches the finished values for the wheel and for four LFO outputs, and
 * sets up a vibrato when none of them is in use. That search compares for equality, so both steps
 * must get their numbers from GetRoutingValue.
 */
#include "conversion/legacy/DorvikConverter.h"

#include <cmath>

namespace Brivant
{
namespace
{
// The order is data: an output's position here gives its routing value, so a name inserted or
// moved changes what presets are written with.
const char* const kOutputs[] = {
    "OUTPUT_SINE_OSC1", "OUTPUT_SAW_OSC1", "OUTPUT_TRIANGLE_OSC1", "OUTPUT_SQUARE_OSC1", "OUTPUT_SYNCHRO_OSC1",
    "OUTPUT_SINE_OSC2", "OUTPUT_SAW_OSC2", "OUTPUT_TRIANGLE_OSC2", "OUTPUT_SQUARE_OSC2", "OUTPUT_SYNCHRO_OSC2",
    "OUTPUT_SINE_OSC3", "OUTPUT_SAW_OSC3", "OUTPUT_TRIANGLE_OSC3", "OUTPUT_SQUARE_OSC3", "OUTPUT_SYNCHRO_OSC3",
    "OUTPUT_FILTER", "OUTPUT_ENVELOPPE1", "OUTPUT_ENVELOPPE2", "OUTPUT_VCA", "OUTPUT_MIXER_LEFT",
    "OUTPUT_MIXER_RIGHT", "OUTPUT_RIGHT", "OUTPUT_LEFT", "OUTPUT_REVERB", "OUTPUT_EXTERNAL_AUDIO",
    "OUTPUT_ENV_FOLLOW", "OUTPUT_RINGMOD", "OUTPUT_NOISE", "OUTPUT_CLOCK_SAMPLE_HOLD", "OUTPUT_SAMPLE_HOLD",
    "OUTPUT_ELECT_SWITCH", "OUTPUT_1_2_VOLTAGE_PROCESSOR", "OUTPUT_3_4_VOLTAGE_PROCESSOR",
    "OUTPUT_5_6_VOLTAGE_PROCESSOR", "OUTPUT_7_VOLTAGE_PROCESSOR", "OUTPUT_1_TRACKING", "OUTPUT_2_TRACKING",
    "OUTPUT_3_TRACKING", "OUTPUT_4_TRACKING", "OUTPUT_SINE_LFO", "OUTPUT_SAW_LFO", "OUTPUT_SQUARE_LFO",
    "OUTPUT_SQUARE_MONO_LFO", "OUTPUT_TRIANGLE_LFO", "OUTPUT_GATE_BUS1_SEQUENCER", "OUTPUT_GATE_BUS2_SEQUENCER",
    "OUTPUT_GATE_BUS3_SEQUENCER", "OUTPUT_CLOCK_GATE_SEQUENCER", "OUTPUT_CLOCK_SEQUENCER",
    "OUTPUT_POSITION1_SEQUENCER", "OUTPUT_QUANTIZED_A_SEQUENCER", "OUTPUT_QUANTIZED_B_SEQUENCER",
    "OUTPUT_A_SEQUENCER", "OUTPUT_B_SEQUENCER", "OUTPUT_KEYBOARD_VOLTAGE1", "OUTPUT_KEYBOARD_VOLTAGE4",
    "OUTPUT_KEYBOARD_TRIGG", "OUTPUT_KEYBOARD_GATE", "OUTPUT_VELOCITE", "OUTPUT_AFTERTOUCH", "OUTPUT_MOLETTE",
    "OUTPUT_PITCHBEND", "OUTPUT_FOOT_SWITCH"};
constexpr int kNbOutputs = sizeof(kOutputs) / sizeof(kOutputs[0]);

LegacyParameterTable BuildParameterTable()
{
    LegacyParameterTable table;
    table["NBR_VOICES"] = {0, 9, 1, false};
    table["PORTAMENTO_ON"] = {0, 1, 2, false};
    for (int step = 1; step <= 16; ++step)
    {
        // Kind 2 over 0 to 2 makes three steps of the unit range: 0.5 falls in the second and
        // gives 0.5, and 1 is capped to the third and gives 1.
        table["SWITCH_PAS" + std::to_string(step) + "_SEQUENCEUR"] = {0, 2, 2, true};
        table["SET_PAS" + std::to_string(step) + "_SEQUENCEUR"] = {0, 1, 5, true};
    }
    for (const char* name : {"AMOUNT_EXTERNAL_AUDIO", "COARSE_TUNE_OSC1", "COARSE_TUNE_OSC2", "COARSE_TUNE_OSC3",
                             "COARSE_TUNE_FILTER", "DRY_WET_DELAY", "FINE_TUNE_OSC1", "FINE_TUNE_OSC2",
                             "FINE_TUNE_OSC3", "FINE_TUNE_FILTER"})
        table[name] = {0, 1, 5, true};
    return table;
}

const LegacyParameterTable kParameterTable = BuildParameterTable();
const std::vector<std::string> kIgnoredParameters;
// The product's factory set names are not known to this program: every set is offered.
const std::vector<std::string> kFactoryBanks;

// The output index of a routing value: v * 64 - 2, to the nearest integer.
long RoutingIndex(float value)
{
    return std::lround(value * 64.0f - 2.0f);
}
} // namespace

DorvikConverter::DorvikConverter(const std::string& legacyRoot, const std::string& newRoot)
    : ILegacyConverter(legacyRoot, newRoot)
{
}

const LegacyParameterTable& DorvikConverter::GetParameterTable() const
{
    return kParameterTable;
}

const std::vector<std::string>& DorvikConverter::GetIgnoredParameters() const
{
    return kIgnoredParameters;
}

const std::vector<std::string>& DorvikConverter::GetFactoryBanks() const
{
    return kFactoryBanks;
}

// None is 1/64 and the first output 2/64, each further one 1/64 more; OUTPUT_MOLETTE, at index 60,
// gives 62/64. The last output takes index + 1, so it stays at 63/64, below 1. An unknown name
// gives 0. Multiples of 1/64 are exact in a float, which lets IsOutputConnected compare with ==.
float DorvikConverter::GetRoutingValue(const std::string& outputName)
{
    if (outputName == "None")
        return 1.0f / 64.0f;
    for (int index = 0; index < kNbOutputs; ++index)
        if (outputName == kOutputs[index])
            return static_cast<float>(index == kNbOutputs - 1 ? index + 1 : index + 2) / 64.0f;
    return 0.0f;
}

// True when at least one IN_ value equals the output's routing value. The name should be one of
// kOutputs: an unlisted one gives 0 and would match an input whose own output was unknown.
bool DorvikConverter::IsOutputConnected(const std::string& outputName) const
{
    const float routing = GetRoutingValue(outputName);
    for (const auto& [name, value] : mWorkingPreset.values)
        if (name.compare(0, 3, "IN_") == 0 && value == routing)
            return true;
    return false;
}

void DorvikConverter::AdjustParameterValue(const std::string& name, const std::string& valueText, float& value)
{
    if (name.compare(0, 3, "IN_") == 0)
        value = GetRoutingValue(valueText);
}

void DorvikConverter::OnPresetParsed()
{
    // A patch using neither the wheel nor an LFO gets a wheel-controlled vibrato.
    if (IsOutputConnected("OUTPUT_MOLETTE"))
        return;
    const auto input = mWorkingPreset.values.find("IN_AM_LFO");
    // Without this input there is nothing to connect the wheel to. An input set to None has 1/64,
    // index -1, and goes on; an index above 0 means that it is taken, and the patch stays as it
    // is.
    if (input == mWorkingPreset.values.end() || RoutingIndex(input->second) > 0)
        return;
    for (const char* lfo : {"OUTPUT_TRIANGLE_LFO", "OUTPUT_SQUARE_LFO", "OUTPUT_SAW_LFO", "OUTPUT_SINE_LFO"})
        if (IsOutputConnected(lfo))
            return;
    // The input gets 62/64, as if the preset had named the wheel itself. The four values below
    // replace what the preset held for them.
    SetParameterValue("IN_AM_LFO", GetRoutingValue("OUTPUT_MOLETTE"));
    auto& values = mWorkingPreset.values;
    values["AMOUNT_AM_LFO"] = 0.5f;
    values["DEPTH_VIBRATO"] = 1.0f;
    values["SPEED_LFO"] = 0.5f;
    values["DELAI_VIBRATO"] = 0.0f;
}
} // namespace Brivant
