/*
 * Converts presets in two stages: Scan lists the loadable user presets as entries, and
 * ConvertEntry later loads an entry's source again and saves the result for the new product. All
 * the work on one preset happens in mWorkingPreset, in a fixed order: load, product hook, merging
 * of children, identity, save. A Multi preset only names its children, so MergeChildren finds
 * their files and copies their voice values into the parent. QuintarConverter changes the hook
 * step to rename parameters ahead of that merge.
 */
#include "conversion/legacy/SDKV1Converter.h"

#include <boost/filesystem.hpp>

#include "FolderWalk.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "foundation/Log.h"

namespace Brivant
{
namespace fs = boost::filesystem;
using JuceBrivantLib::AppendPath;
using JuceBrivantLib::PresetData;

namespace
{
// The prefix of the values a child contributes. MergeChildren swaps it for the prefix of the
// child's slot and skips names that lack it.
const std::string kChildPrefix = "Voice1_";

// A child's folder and file names from a preset's content must stay below the legacy folder.
bool IsSafeChild(const JuceBrivantLib::PresetDataId& child)
{
    // The sound designer may be empty, but the name must pass the check in every case.
    return JuceBrivantLib::IsValidPresetFileName(child.name) &&
           (child.soundDesigner.empty() || JuceBrivantLib::IsValidPresetFileName(child.soundDesigner));
}
} // namespace

SDKV1Converter::SDKV1Converter(const std::string& legacyRoot, const std::string& newRoot)
    : IConverter(legacyRoot, newRoot)
{
}

void SDKV1Converter::ProcessLoadedPreset(PresetData&) {}

std::string SDKV1Converter::GetLegacyPresetFolder(const std::string& kind) const
{
    return AppendPath(AppendPath(AppendPath(mLegacyRoot, GetOldProductName()), "preset"), kind);
}

// The list is cleared before the folder checks, so a missing user or product folder leaves it
// empty rather than stale.
void SDKV1Converter::Scan()
{
    ClearPresets();
    const std::string userFolder = GetLegacyPresetFolder("User");
    if (!fs::exists(userFolder) || !fs::exists(GetProductFolder()))
        return;
    const auto visit = [&](const fs::path& file) {
        PresetData preset;
        if (!JuceBrivantLib::LoadPresetFile(file.string(), preset, false))
            return;
        ConversionEntry entry;
        entry.mName = preset.id.name;
        // The sound designer is shown as the bank; it is also the folder level under which
        // MergeChildren looks for children.
        entry.mBank = preset.id.soundDesigner;
        entry.mType = preset.id.type;
        entry.mSourcePath = file.string();
        AddPreset(entry);
    };
    // A fifo, device or link to a folder where a preset file would be: the reader refuses it and names it.
    const auto passOver = [](const fs::path& path, bool isFolder) {
        PresetData preset;
        if (!isFolder)
            JuceBrivantLib::LoadPresetFile(path.string(), preset, false);
    };
    ForEachRegularFile(userFolder, visit, passOver);
}

void SDKV1Converter::Convert()
{
    ConvertEntries();
}

bool SDKV1Converter::SourceExists(const std::string& sourcePath) const
{
    // A path that cannot be examined fails the preset.
    return fs::exists(sourcePath);
}

ConversionState SDKV1Converter::ConvertEntry(ConversionEntry& entry, const ConversionRun& run)
{
    // Starts from an empty preset so that nothing of the previous entry is carried over.
    mWorkingPreset = PresetData();
    if (!JuceBrivantLib::LoadPresetFile(entry.mSourcePath, mWorkingPreset, false))
        return kFailed;
    // Must come before the merge. QuintarConverter moves the parent's Voice3_Volume to
    // MultiV3_Volume; run afterwards, it would move the value just merged from the third child
    // instead.
    ProcessLoadedPreset(mWorkingPreset);
    bool modified = false;
    if (mWorkingPreset.id.mode == JuceBrivantLib::Multi && !MergeChildren(modified))
        return kFailed;

    StampIdentity(entry, run);
    const ConversionState saved = SavePreset(run.productFolder, entry.mOverwrite);
    // A modified merge only refines a successful save; any other result is returned as it is.
    return modified && saved == kConverted ? kConvertedModified : saved;
}

// Stops at the first child that is refused, missing or unreadable. The working preset may then be
// half merged, and the caller gives it up without saving. modified is only ever set to true here,
// so the caller must initialise it.
bool SDKV1Converter::MergeChildren(bool& modified)
{
    const std::string userFolder = GetLegacyPresetFolder("User");
    const std::string factoryFolder = GetLegacyPresetFolder("Factory");
    auto& children = mWorkingPreset.children;
    for (std::size_t c = 0; c < children.size(); ++c)
    {
        JuceBrivantLib::PresetDataId& child = children[c];
        child.instrument = static_cast<JuceBrivantLib::InstrumentIndex>(GetProductId());
        if (!IsSafeChild(child))
        {
            BrivantLog("preset", kLogError, "Invalid child preset ", JuceBrivantLib::PresetDataIdToString(child));
            return false;
        }
        // The user folder is tried first, so a user preset hides a factory preset with the same
        // designer and name.
        std::string childPath = AppendPath(AppendPath(userFolder, child.soundDesigner), child.name);
        if (!fs::exists(childPath))
            childPath = AppendPath(AppendPath(factoryFolder, child.soundDesigner), child.name);
        if (!fs::exists(childPath))
        {
            BrivantLog("preset", kLogError, "Child preset not found ", JuceBrivantLib::PresetDataIdToString(child));
            return false;
        }
        PresetData childPreset;
        if (!JuceBrivantLib::LoadPresetFile(childPath, childPreset, false))
            return false;

        // Slots count from 1: for the child at index 2, Voice1_Volume becomes Voice3_Volume. The
        // underscore in the compared prefix keeps a name such as Voice10_Volume from matching. A
        // value that TrySetParameterValue turns down marks the preset as modified, but the merge
        // goes on.
        const std::string prefix = "Voice" + std::to_string(c + 1) + "_";
        for (const auto& [name, value] : childPreset.values)
            if (name.compare(0, kChildPrefix.size(), kChildPrefix) == 0 &&
                !TrySetParameterValue(prefix + name.substr(kChildPrefix.size()), value))
                modified = true;
        // Texts are copied without such a check and do not affect modified.
        for (const auto& [name, text] : childPreset.stringValues)
            if (name.compare(0, kChildPrefix.size(), kChildPrefix) == 0)
                mWorkingPreset.stringValues[prefix + name.substr(kChildPrefix.size())] = text;
    }
    return true;
}

// Moves the listed settings of voices 1 to 12 to new names, so Voice12_Pan becomes MultiV12_Pan.
// Names that are absent are skipped, not created with 0.
void QuintarConverter::ProcessLoadedPreset(PresetData& preset)
{
    static const char* const kSuffixes[] = {"IsOn", "IsEnable", "Volume", "Pan", "Detune", "Transpose", "Zone"};
    std::map<std::string, float> renamed;
    for (int voice = 1; voice <= 12; ++voice)
        for (const char* suffix : kSuffixes)
        {
            const std::string number = std::to_string(voice) + "_" + suffix;
            const auto value = preset.values.find("Voice" + number);
            if (value == preset.values.end())
                continue;
            // The value is copied first, because erasing the element invalidates the iterator.
            renamed["MultiV" + number] = value->second;
            preset.values.erase(value);
        }
    // A value already stored under a new name is replaced.
    for (const auto& [name, value] : renamed)
        preset.values[name] = value;
}
} // namespace Brivant
