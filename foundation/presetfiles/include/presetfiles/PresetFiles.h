#pragma once

#include <cstddef>
#include <string>

#include "presetfiles/PresetData.h"

/*
    Preset files below a presets root:
      root/<instrument full name>/<"Factory"|"User">/<bank>/<name>          one preset archive
      root/"FactoryEdit"/<instrument full name>/<"Factory"|"User">/<bank>/<name>.info
                                                                           a preset's favourite mark
    Callers pass the instrument folder (root joined with the instrument's full name). Files are
    replaced through a temporary file beside them (Preset/ReplacementFile.h), so a failed write
    leaves the earlier file whole; a new preset (CreatePresetFile) never replaces a file, even one
    that another program put there a moment before.
*/
namespace Brivant::JuceBrivantLib
{
/** The largest preset file read: a bundle's entries are held to it as well. */
constexpr std::size_t kMaxPresetFileBytes = std::size_t(16) << 20;

/** left + "/" + right, with no separator added after an empty left side or a trailing "/". */
std::string AppendPath(const std::string& left, const std::string& right);

/** The presets root folder, created when only its fallback below the resources' parent applies. */
std::string GetPresetsRootFolder();

/** folder/<"Factory"|"User">/bank/name. */
std::string GetPresetFilePath(const PresetDataId& id, const std::string& folder);

/**
    True when name can be a file or folder name below the presets root: not empty, ".", ".." or
    holding "/" or NUL, and not the name of one of the store's temporary files.
*/
bool IsValidPresetFileName(const std::string& name);

/** True when something is at path: a file, a folder or a link (one that leads nowhere included). */
bool IsPathTaken(const std::string& path);

/** Saves presetData below folder at its file path; false (logged) without a valid name and bank. */
bool SavePresetData(const PresetData& presetData, const std::string& folder);

/** Writes presetData to path and checks it by reading it back; false (logged) on any failure. */
bool WritePresetFile(const std::string& path, const PresetData& presetData);

/** What the creation of a new preset file did. */
enum class PresetCreation
{
    kCreated,
    kTaken, ///< something was at the path, or appeared there before the file was put in place: nothing written
    kFailed ///< logged
};

/**
    Writes presetData to path as a new file, checked by reading it back, and puts it in place by a
    rename that replaces nothing: a file that appeared at path since it was checked stays.
*/
PresetCreation CreatePresetFile(const std::string& path, const PresetData& presetData);

/** Saves presetData below folder at its file path as a new file (CreatePresetFile); refused as SavePresetData is. */
PresetCreation CreatePresetData(const PresetData& presetData, const std::string& folder);

/** Reads the preset file at path; reconcile makes name and bank follow the path. */
bool LoadPresetFile(const std::string& path, PresetData& presetData, bool reconcile);

/** Reads only the identity of the preset file at path, reconciled with the path. */
bool ReadPresetDataId(const std::string& path, PresetDataId& id);

/** Reads the preset file at path as it is stored: nothing repaired or rewritten, no side file, no log line. */
bool ReadStoredPresetData(const std::string& path, PresetData& presetData);

/** Reads only the identity of the preset file at path as it is stored, as ReadStoredPresetData. */
bool ReadStoredPresetDataId(const std::string& path, PresetDataId& id);

/** True when the file at path holds presetData's archive, byte for byte. */
bool HoldsPreset(const std::string& path, const PresetData& presetData);

/** Removes the preset's file below folder; false (logged) when it has no valid name and bank or no file. */
bool DeletePresetFile(const PresetData& presetData, const std::string& folder);

/** Makes id's name and bank the file and bank folder names of path, rewriting the file when they differ. */
void ReconcilePresetIdWithPath(const std::string& path, PresetDataId& id);

/** Reads the favourite mark of the preset at path from its side file; false when there is none. */
bool ReadPresetInfoFile(const std::string& path, PresetDataId& id);

/** Writes id's favourite mark to the side file of the preset at path. */
bool WritePresetInfoFile(const std::string& path, const PresetDataId& id);
} // namespace Brivant::JuceBrivantLib
