#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "RiffBytes.h"
#include "ZlibPeer.h"

/** The bytes of legacy RIFF preset files and of their value chunks, little-endian throughout. */
namespace ConversionTesting::RiffPresetBytes
{
using namespace Brivant::Testing::RiffBytes;

inline Bytes Float(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return Le32(bits);
}

inline Bytes Floats(const std::vector<float>& values)
{
    Bytes bytes;
    for (const float value : values)
    {
        const Bytes one = Float(value);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

/** A 64-byte name text: the 16-bit units given, then zero units. */
inline Bytes NameText(const std::vector<std::uint16_t>& units)
{
    Bytes bytes(64, 0);
    for (std::size_t i = 0; i < units.size() && i < 32; ++i)
    {
        bytes[2 * i] = static_cast<std::uint8_t>(units[i]);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
    return bytes;
}

/** The units of an ASCII text. */
inline std::vector<std::uint16_t> Units(const std::string& text)
{
    return std::vector<std::uint16_t>(text.begin(), text.end());
}

/** A 384-byte curve block: the leading number, then 95 floats (missing ones 0.5). */
inline Bytes CurveBlock(std::uint32_t number, std::vector<float> floats)
{
    floats.resize(95, 0.5f);
    return Concat({Le32(number), Floats(floats)});
}

/** The data of a value chunk: a 4-byte header, then the values. */
inline Bytes ValueData(const Bytes& values)
{
    return Concat({Le32(0xC0FFEE01), values});
}

/** The three value chunks' values of one preset, and how its content chunk is stored. */
struct PresetValues
{
    Bytes prui;
    Bytes vstp;
    Bytes proc;
    bool compressed = false;
    bool withContent = true;
};

/** A preset file: "RIFF" of form type form with "PRUI", then a "PLAI" or "ZIPP" list of "VSTP" and "PROC". */
inline Bytes PresetFile(const char* form, const PresetValues& preset)
{
    const Bytes prui = Leaf("PRUI", ValueData(preset.prui));
    if (!preset.withContent)
        return Container("RIFF", form, {prui});
    const Bytes children = Concat({Leaf("VSTP", ValueData(preset.vstp)), Leaf("PROC", ValueData(preset.proc))});
    if (!preset.compressed)
        return Container("RIFF", form, {prui, Concat({Text("LIST"), Le32(static_cast<std::uint32_t>(4 + children.size())), Text("PLAI"), children})});
    // A "ZIPP" list's size counts its children uncompressed, and so does the root's.
    const Bytes packed = Brivant::Testing::ZlibPeer::Compress(children);
    const Bytes zipp = RawChunk("LIST", static_cast<std::uint32_t>(4 + children.size()), Concat({Text("ZIPP"), packed}));
    const auto rootSize = static_cast<std::uint32_t>(4 + prui.size() + 12 + children.size());
    return Concat({Text("RIFF"), Le32(rootSize), Text(form), prui, zipp});
}

/** count floats of in-range values that differ by position: (k % 97 + 1) / 100 + offset. */
inline std::vector<float> RampValues(std::size_t count, float offset = 0.0f)
{
    std::vector<float> values;
    for (std::size_t k = 0; k < count; ++k)
        values.push_back(static_cast<float>(k % 97 + 1) / 100.0f + offset);
    return values;
}
} // namespace ConversionTesting::RiffPresetBytes
