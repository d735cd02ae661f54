#include "conversion/riff/VantorConverter.h"

#include <cstring>

#include "NameLists.h"

namespace Brivant
{
namespace
{
constexpr std::size_t kCurveFloats = 95;
constexpr std::uint32_t kCurveNumberLimit = 32;
constexpr int kFirstRawBlock = 36;
constexpr int kLastRawBlock = 41;

std::vector<std::string> VstpNames()
{
    NameList names;
    names.Add({"Master Volume", "Master Tune", "VCO1 Freq (fine)", "VCO1 Freq (coarse)", "VCO1 PW",
               "VCO1 Modulation Amount", "VCO2 Freq (fine)", "VCO2 Freq (coarse)", "VCO2 PW", "VCO2 Modulation Amount",
               "VCO Hard Sync"});
    names.Add({"ENV1 Attack", "ENV1 Decay", "ENV1 Sustain", "ENV2 Attack", "ENV2 Decay", "ENV2 Sustain", "VCF Freq",
               "VCF Mode", "VCF Res", "VCF Modulation Amount", "VCO1 Mix", "VCO2 Mix", "SubOsc/Noise Mix"});
    names.Add({"LFO1 Freq", "LFO1 Sync", "LFO1 Freq ratio", "VCO1 Modulation Source", "VCO2 Modulation Source",
               "VCF Modulation Source", "SubOsc Pulse Width", "SubOsc Waveshape", "SubOsc Octave", "LFO2 Freq",
               "LFO2 Freq ratio", "LFO2 Waveshape", "LFO2 Sync"});
    names.Add({"Transpose", "Portamento On/Off", "Portamento Time", "Arpeggiator", "Arpeggiator sync",
               "Arpeggiator rate", "Arpeggiator rate (sync)", "Arpeggiator mode", "Arpeggiator octave",
               "Overdrive drive", "Overdrive dry/wet", "Overdrive On/Off"});
    names.Add({"Chorus rate", "Chorus rate (sync)", "Chorus shape", "Chorus feedback", "Chorus delay", "Chorus depth",
               "Chorus spread", "Chorus tempo sync", "Chorus dry/wet", "Chorus On/Off"});
    names.Add({"Delay Time left", "Delay Time left (sync)", "Delay Time right", "Delay Time right (sync)",
               "Delay feedback left", "Delay feedback right", "Delay Ping Pong", "Delay link", "Delay damping",
               "Delay tempo sync", "Delay dry/wet", "Delay On/Off"});
    for (int board = 1; board <= 8; ++board)
        names.Numbered("Voice Progr board " + std::to_string(board) + " param ", 1, 6);
    names.Numbered("Board ", 1, 8, " On/Off");
    names.Numbered("Voice Programmer param ", 1, 6, " On/Off");
    names.Numbered("Keyboard Follow param ", 1, 6, " On/Off");
    names.Add({"Playing Modes", "Voice Programmer On/Off", "Keyboard Follow On/Off", "Clip On/Off",
               "Modulation Matrix On/Off"});
    names.Numbered("Modulation ", 1, 8, " Amount");
    names.Add({"LFO2 Fade In", "LFO2 Retrig", "Overdrive damping"});
    return names.Get();
}

std::vector<std::string> PruiNames()
{
    return NameList().Add({"PresetType"}).Numbered("Kbd Follow GUI ", 1, 6).Get();
}

std::vector<std::string> ProcNames()
{
    return NameList()
        .Numbered("Assign Param ", 1, 6)
        .Numbered("Voice Programmer param min ", 1, 6)
        .Numbered("Voice Programmer param max ", 1, 6)
        .Numbered("Kbd Follow param assign ", 1, 6)
        .Numbered("Kbd Follow param min ", 1, 6)
        .Numbered("Kbd Follow param max ", 1, 6)
        .Numbered("Kbd Follow values ", 1, 6)
        .Numbered("Modulation ", 1, 8, " Source")
        .Numbered("Modulation ", 1, 8, " Destination")
        .Add({"Mono/Poly", "Maximum polyphony", "MIDI Channel"})
        .Get();
}

const std::vector<std::string> kVstpNames = VstpNames();
const std::vector<std::string> kPruiNames = PruiNames();
const std::vector<std::string> kProcNames = ProcNames();
} // namespace

VantorConverter::VantorConverter(const std::string& legacyRoot, const std::string& newRoot)
    : IWLV1Converter(legacyRoot, newRoot)
{
}

const std::vector<std::string>& VantorConverter::GetChunkParameterNames(int type) const
{
    return SelectChunkTable(type, kVstpNames, kPruiNames, kProcNames);
}

std::string VantorConverter::CleanCurveBlock(const std::uint8_t* bytes)
{
    std::uint8_t cleaned[kCurveBlockSize];
    std::memcpy(cleaned, bytes, kCurveBlockSize);
    if (ValueCursor::LoadUInt32(cleaned) >= kCurveNumberLimit)
        ValueCursor::StoreUInt32(cleaned, 0);
    for (std::size_t k = 0; k < kCurveFloats; ++k)
    {
        std::uint8_t* place = cleaned + 4 + 4 * k;
        const std::uint32_t bits = ValueCursor::LoadUInt32(place);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        if (!(value >= 0.0f))
            ValueCursor::StoreUInt32(place, 0);
    }
    return std::string(reinterpret_cast<const char*>(cleaned), kCurveBlockSize);
}

void VantorConverter::ReadValue(ValueCursor& cursor, int type, int index)
{
    if (type != kVstpChunk && type != kPruiChunk && type != kProcChunk)
        return;
    const std::string& name = GetChunkParameterNames(type).at(static_cast<std::size_t>(index));
    if (type == kVstpChunk)
        SetParameterValue(name, cursor.ReadFloat());
    else if (type == kPruiChunk && index == 0)
        mWorkingPreset.id.type = ReadNameText(cursor);
    else if (type == kPruiChunk)
        mWorkingPreset.stringValues[name] = CleanCurveBlock(cursor.Take(kCurveBlockSize));
    else if (index >= kFirstRawBlock && index <= kLastRawBlock)
    {
        const std::uint8_t* block = cursor.Take(kRawBlockSize);
        mWorkingPreset.stringValues[name] = std::string(reinterpret_cast<const char*>(block), kRawBlockSize);
    }
    else if (!TrySetParameterValue(name, cursor.ReadFloat()) && name == "MIDI Channel")
        TrySetParameterValue(name, 0.0f);
}
} // namespace Brivant
