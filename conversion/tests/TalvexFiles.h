#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <juce_core/juce_core.h>

#include "ZlibPeer.h"

/** Legacy files of the synthesizer: chunk streams and the preset files that hold them. */
namespace ConversionTesting::TalvexFiles
{
using Bytes = std::vector<std::uint8_t>;
/** (processor index, value) pairs, the test processor's encoding of a state. */
using Pairs = std::vector<std::pair<std::uint32_t, float>>;
using Attributes = std::map<std::string, std::string>;

constexpr std::uint32_t kMagic = 0x6163686B;

inline void Append32(Bytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

/** A tag from its four characters, the first one most significant. */
inline std::uint32_t Tag(const char (&code)[5])
{
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

/** One chunk: magic, tag, length and body. */
inline Bytes Chunk(std::uint32_t tag, const Bytes& body)
{
    Bytes bytes;
    Append32(bytes, kMagic);
    Append32(bytes, tag);
    Append32(bytes, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

inline Bytes PairBytes(const Pairs& pairs)
{
    Bytes bytes;
    for (const auto& [index, value] : pairs)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        Append32(bytes, index);
        Append32(bytes, bits);
    }
    return bytes;
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

/** A program stream: 'info', 'prog' with the pairs, 'cach', 'end '. */
inline Bytes ProgramStream(const Pairs& pairs)
{
    return Join({Chunk(Tag("info"), {2, 0, 0, 0}), Chunk(Tag("prog"), PairBytes(pairs)), Chunk(Tag("cach"), {9, 9, 9}),
                 Chunk(Tag("end "), {})});
}

/** A multi stream: 'info', 'mult' with the pairs, 'cmul', 'end '. */
inline Bytes MultiStream(const Pairs& pairs)
{
    return Join({Chunk(Tag("info"), {2, 0, 0, 0}), Chunk(Tag("mult"), PairBytes(pairs)), Chunk(Tag("cmul"), {7, 7}),
                 Chunk(Tag("end "), {})});
}

/** How a preset file is written. */
struct FileForm
{
    bool compressed = false;
    std::int32_t extraFlags = 0; ///< further DATA flag bits
};

/**
    A preset file: "XML", the length and the XML text (root tag type; "PresetId" with ids and name,
    the name left out when it is null; "PresetAttributes"), then "DATA", the flag word and the
    stream, zlib-compressed when asked.
*/
inline Bytes PresetFile(const std::string& type, const std::string& id, const char* name, const Attributes& attributes,
                        const Bytes& stream, FileForm form = {})
{
    juce::XmlElement root(juce::String::fromUTF8(type.c_str()));
    juce::XmlElement* presetId = root.createNewChildElement("PresetId");
    presetId->setAttribute("ids", juce::String::fromUTF8(id.c_str()));
    if (name != nullptr)
        presetId->setAttribute("name", juce::String::fromUTF8(name));
    juce::XmlElement* presetAttributes = root.createNewChildElement("PresetAttributes");
    for (const auto& [key, value] : attributes)
        presetAttributes->setAttribute(juce::String::fromUTF8(key.c_str()), juce::String::fromUTF8(value.c_str()));
    const std::string xml =
        root.toString(juce::XmlElement::TextFormat().withoutHeader().singleLine()).toStdString();

    Bytes bytes = {'X', 'M', 'L', 0};
    Append32(bytes, static_cast<std::uint32_t>(xml.size() + 1));
    bytes.insert(bytes.end(), xml.begin(), xml.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), {'D', 'A', 'T', 'A', 0});
    Append32(bytes, static_cast<std::uint32_t>((form.compressed ? 1 : 0) | form.extraFlags));
    const Bytes body = form.compressed ? Brivant::Testing::ZlibPeer::Compress(stream) : stream;
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}
} // namespace ConversionTesting::TalvexFiles
