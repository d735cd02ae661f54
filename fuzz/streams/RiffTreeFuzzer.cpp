// Reads arbitrary bytes as a legacy RIFF preset tree; whatever loads must write back and reload to
// the same bytes (always for plain trees; for compressed content whenever the reload succeeds).
#include <streams/PresetRiffChunk.h>

#include "streams_testsupport/MemoryBStream.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// Recurses through the children, so one compressed container at any depth is enough. The
// compressed flag of a chunk that is not a container is ignored.
bool HasCompressedContent(const Brivant::RiffChunk& chunk)
{
    if (chunk.IsContainer() && chunk.IsCompressed())
        return true;
    for (const Brivant::RiffChunk* child : chunk.GetChildren())
        if (HasCompressedContent(*child))
            return true;
    return false;
}

// Walks the search and value readers over the tree. A lookup that finds nothing is skipped and the
// values are discarded, since only the reading itself is exercised.
void LookUp(const Brivant::PresetRiffChunk& root)
{
    if (Brivant::PresetRiffChunk* content = root.FindContentChunk())
        for (const char* id : {"VSTP", "PROC"})
            if (Brivant::RiffChunk* values = content->FindPresetChild(id))
                (void)values->GetValueData();
    if (Brivant::RiffChunk* prui = root.FindChild("PRUI", true))
        (void)prui->GetFirstDataWord();
}

std::vector<std::uint8_t> Written(const Brivant::RiffChunk& root)
{
    Brivant::Testing::MemoryBStream out;
    root.Write(&out);
    return out.Bytes();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    Brivant::Testing::MemoryBStream in(std::vector<std::uint8_t>(data, data + size));
    Brivant::PresetRiffChunk root;
    try
    {
        root.Load(&in);
    }
    catch (const Brivant::ECantLoadInvalidData&)
    {
        // The lookups also run on whatever tree a throwing Load left behind, but such a tree is
        // not written back.
        LookUp(root);
        return 0;
    }
    LookUp(root);

    const std::vector<std::uint8_t> first = Written(root);
    Brivant::Testing::MemoryBStream again(first);
    Brivant::PresetRiffChunk reloaded;
    try
    {
        reloaded.Load(&again);
    }
    catch (const Brivant::ECantLoadInvalidData&)
    {
        // A reload may fail only if the first tree held a compressed container.
        if (!HasCompressedContent(root))
            std::abort();
        return 0;
    }
    // Compares the two written forms, not the input, so input that Write lays out differently
    // still passes.
    if (Written(reloaded) != first)
        std::abort();
    return 0;
}
