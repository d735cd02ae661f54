/*
 * Tells IWLV1Converter which parameters a preset's three chunks hold, and stores each value as it
 * is read. The name tables are the layout of the data: the base class walks a table from index 0
 * and calls ReadValue once per name, while the cursor advances through the chunk. Adding, dropping
 * or moving a name therefore shifts every later value onto another parameter. VSTP and PROC values
 * are floats kept by name, while PRUI yields the preset's type as text.
 */
#include "conversion/riff/GashelConverter.h"

#include "NameLists.h"

namespace Brivant
{
namespace
{
// The groups only split up one long sequence. The first holds 13 names, so "Volume" is index 0,
// "Chorus Type" is 13 and, after 8 chorus names, "Flanger Rate" is 21.
std::vector<std::string> VstpNames()
{
    NameList names;
    names.Add({"Volume", "Vibrato", "Sustain Pedal", "Vibrato Rate", "Pickup Distance", "Pickup Axis", "Impedance",
               "Dynamics", "Octave Stretching", "Hammer Hardness", "Hammer Noise", "Key Release Noise",
               "Sustain Pedal Noise"});
    names.Add({"Chorus Type", "Chorus Lfo Rate", "Chorus Lfo Amount", "Chorus Stereo rate", "Chorus Stereo width",
               "Chorus Delay", "Chorus Mix", "Chorus"});
    names.Add({"Flanger Rate", "Flanger Depth", "Flanger Resonance", "Flanger Delay", "Flanger", "Phaser Rate",
               "Phaser Depth", "Phaser Feedback", "Phaser Stereo", "Phaser"});
    names.Add({"32 Hz low shelf gain", "63 Hz peak gain", "125 Hz peak gain", "250 Hz peak gain", "500 Hz peak gain",
               "1 kHz peak gain", "2 kHz peak gain", "4 kHz peak gain", "8 kHz peak gain", "16 kHz high shelf gain"});
    names.Add({"Compressor Threshold", "Compressor Attack", "Compressor Release", "Compressor Ratio",
               "Compressor Input gain", "Compressor Makeup gain", "Compressor", "Overdrive Drive", "Overdrive Tone",
               "Overdrive Output Gain", "Overdrive"});
    names.Add({"Delay Delay time", "Delay Feedback", "Delay Feedback tone", "Delay LFO depth", "Delay LFO rate",
               "Delay Mix", "Delay", "Pitch Chorus Detune", "Pitch Chorus Mix", "Pitch Chorus Output level",
               "Pitch Chorus Delay", "Pitch-shift chorus"});
    names.Add({"Vocal Filter LFO", "Vocal Filter LFO rate", "Vocal Filter Resonance", "Vocal Filter Mix",
               "Vocal Filter Current X position", "Vocal Filter Current Y position", "Vocal Filter",
               "Reverb Input gain", "Reverb HF Damping", "Reverb Brightness", "Reverb Decay time",
               "Reverb Pre-delay time", "Reverb Pre-delay feedback", "Reverb Diffusion", "Reverb Mix"});
    names.Add({"Leslie Speed", "Leslie Rate", "Leslie Low - width", "Leslie Low - shape", "Leslie High - width",
               "Leslie High - shape", "Leslie High - depth", "Leslie Output level", "Auto Wah Frequency",
               "Auto Wah Threshold", "Auto Wah Modulation Depth", "Auto Wah Auto rate", "Auto-Wah"});
    names.Add({"Guitar Amp Drive", "Guitar Amp Volume", "Guitar Amp Reverb", "Guitar Amp Low", "Guitar Amp Mid",
               "Guitar Amp Hi", "Guitar Amp Cabinet", "Guitar Amp Microphone", "Wah-wah pedal", "Volume pedal"});
    return names.Get();
}

std::vector<std::string> ProcNames()
{
    // The two ignored names hold the places of values that are read but not kept, which puts
    // "Gashel Variation" at index 2. The order of the calls matters too: vowel positions have all
    // X before all Y, velocity curve points the reverse.
    return NameList()
        .Add({GashelConverter::kIgnoredParameter, GashelConverter::kIgnoredParameter, "Gashel Variation"})
        .Numbered("FX in slot ", 1, 5)
        .Add({"Output Signal Path"})
        .Numbered("Vowel position ", 1, 5, " X")
        .Numbered("Vowel position ", 1, 5, " Y")
        .Numbered("Velocity Curve Point ", 1, 5, " Y")
        .Numbered("Velocity Curve Point ", 2, 4, " X")
        .Get();
}

// Kept at file scope because GetChunkParameterNames returns references to these tables.
const std::vector<std::string> kVstpNames = VstpNames();
// A single name, so the walk over this chunk calls ReadValue just once.
const std::vector<std::string> kPruiNames = {"PresetType"};
const std::vector<std::string> kProcNames = ProcNames();
} // namespace

GashelConverter::GashelConverter(const std::string& legacyRoot, const std::string& newRoot)
    : IWLV1Converter(legacyRoot, newRoot)
{
}

// An unknown type is reported on stdout and gets the VSTP names, so the reference is always valid.
const std::vector<std::string>& GashelConverter::GetChunkParameterNames(int type) const
{
    return SelectChunkTable(type, kVstpNames, kPruiNames, kProcNames);
}

void GashelConverter::ReadValue(ValueCursor& cursor, int type, int index)
{
    // Tested before the lookup, which would answer an unknown type with the VSTP names. Nothing is
    // taken from the cursor in that case.
    if (type != kVstpChunk && type != kPruiChunk && type != kProcChunk)
        return;
    // at() throws for an index outside the table; the base class's walk stays within its size.
    const std::string& name = GetChunkParameterNames(type).at(static_cast<std::size_t>(index));
    // The text goes into the preset's identity, not its values. Scanning reads this chunk alone,
    // and the type shown for an entry comes from here.
    if (type == kPruiChunk)
    {
        if (index == 0)
            mWorkingPreset.id.type = ReadNameText(cursor);
        return;
    }
    // Read before the name is tested, so that an ignored entry still uses up its float. Otherwise
    // "Gashel Variation" would receive the first float of the chunk instead of the third.
    const float value = cursor.ReadFloat();
    if (type == kProcChunk && name == kIgnoredParameter)
        return;
    SetParameterValue(name, value);
}
} // namespace Brivant
