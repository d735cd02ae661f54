#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "presetfiles/PresetData.h"

/*
    Preset records as text archives of the serialization library's text format, archive library
    version 10. Failures raise boost::archive::archive_exception: output_stream_error when writing
    fails, invalid_signature and unsupported_version for a foreign or newer header, and
    input_stream_error for anything else that cannot be read (missing data, malformed tokens).
*/
namespace Brivant::JuceBrivantLib
{
/** The archive library version written, and the highest one read. */
constexpr unsigned int kPresetArchiveLibraryVersion = 10;

/** Writes presetData as one complete archive, final end of line included. */
void WritePresetDataArchive(std::ostream& stream, const PresetData& presetData);

/** Reads one complete archive from the rest of stream into presetData. */
void ReadPresetDataArchive(PresetData& presetData, std::istream& stream);

/** The complete archive text of presetData. */
std::string EncodePresetDataArchive(const PresetData& presetData);

/** Reads an archive text into presetData; fields an older class version lacks keep their values. */
void DecodePresetDataArchive(PresetData& presetData, std::string_view text);

/** Reads only the identity of a preset archive text into helper.id. */
void DecodePresetDataArchive(PresetDataParseHelper& helper, std::string_view text);

/** The complete archive text of a factory preset's side-file record. */
std::string EncodeFactoryModifiedArchive(const PresetDataFactoryModified& record);

/** Reads a side-file archive text into record. */
void DecodeFactoryModifiedArchive(PresetDataFactoryModified& record, std::string_view text);

/** The complete archive text of a preset manager's state. */
std::string EncodePresetManagerArchive(const PresetManagerState& state);

/** Reads a preset manager archive text into state. */
void DecodePresetManagerArchive(PresetManagerState& state, std::string_view text);
} // namespace Brivant::JuceBrivantLib
