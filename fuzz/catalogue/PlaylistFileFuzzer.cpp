// Feeds arbitrary playlist files to the reader, with and without the first-only stop, and to the
// reading that the catalogue follows (which makes out what it can of a file that does not parse);
// what reads must hold only what the file named, within the reader's bounds, and no name or path
// with a NUL byte.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzzinput/FuzzInput.h"
#include "presets/browser/PlaylistComponent.h"
#include "foundation/LogEngine.h"

using Brivant::JuceBrivantLib::PlaylistComponent;
using Brivant::JuceBrivantLib::PlaylistFile;
using Brivant::JuceBrivantLib::PlaylistFileEntry;
using Brivant::JuceBrivantLib::PlaylistFileRead;

namespace
{
/** Traps unless the playlists keep the reader's bounds and the file's size, and hold no NUL byte. */
void CheckBounds(const std::vector<PlaylistFileEntry>& entries, size_t size)
{
    if (entries.size() > PlaylistComponent::kMaxFilePlaylists)
        __builtin_trap();
    std::size_t items = 0;
    for (const PlaylistFileEntry& entry : entries)
    {
        items += entry.items.size();
        // No name or path the catalogue stores may hold a NUL byte.
        if (entry.name.find('\0') != std::string::npos)
            __builtin_trap();
        for (const auto& item : entry.items)
            if (item.path.find('\0') != std::string::npos)
                __builtin_trap();
    }
    if (items > size || items > PlaylistComponent::kMaxFileItems || entries.size() > size)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader logs each damaged file on standard output.
    Brivant::Fuzzing::DropStandardOutput();
    for (const char* category : {"gui", "description"})
        CSingleton<CLog>::getInstance()->SetCategoryLevel(category, kLogAssert);
    const std::string folder = Brivant::Fuzzing::NewFolder("fuzz_playlist_file");
    if (!folder.empty())
        PlaylistComponent::sPlaylistConfFile = folder + "/plugin.playlist.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Brivant::Fuzzing::WriteInput(PlaylistComponent::sPlaylistConfFile, data, size))
        return 0;
    std::vector<PlaylistFileEntry> entries;
    const PlaylistComponent::FileRead read = PlaylistComponent::ReadPlaylistFile(entries, false);
    if (read == PlaylistComponent::FileRead::Cut && entries.empty())
        __builtin_trap();
    CheckBounds(entries, size);
    // What the catalogue takes for whole (every element understood) reads whole strictly too, the same.
    const auto content = PlaylistFile::Read(PlaylistComponent::sPlaylistConfFile);
    CheckBounds(content.entries, size);
    if (content.read == PlaylistFileRead::Whole &&
        (read != PlaylistFileRead::Whole || content.entries.size() != entries.size()))
        __builtin_trap();
    PlaylistComponent::ParseFromFile(entries, true);
    if (entries.size() > 1 || (!entries.empty() && entries.front().items.size() > 1))
        __builtin_trap();
    return 0;
}
