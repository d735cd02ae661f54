// Opens arbitrary bytes as a preset file and reads its DATA body as a chunk stream.
#include "processor_common/BrivantPreset.h"
#include "processor_common/ChunksReader.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
// Each input overwrites one preset file, which is opened as a preset, asked for an attribute and
// then told to load its chunk into a body that drains the stream. The folder is made once at start
// and removed at exit.
juce::File gFolder;

class ChunkStreamBody : public Brivant::BrivantPresetChunkInterface
{
public:
    void SetChunk(juce::InputStream& stream) override
    {
        Brivant::ChunksReader reader(stream);
        juce::MemoryBlock block;
        int32_t tag = 0;
        // The first nonzero result ends the loop. The block is emptied after each chunk, so no
        // bytes carry over.
        while (reader.getNextChunk(tag, block) == 0)
            block.reset();
    }
    void GetChunk(juce::OutputStream&) override {}
};

void RemoveFolder()
{
    gFolder.deleteRecursively();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::freopen("/dev/null", "w", stdout);
    // The process id in the name keeps fuzz jobs that run side by side out of each other's files.
    gFolder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                  .getChildFile("brivant-preset-fuzz-" + juce::String(static_cast<int>(getpid())));
    gFolder.getChildFile("User").createDirectory();
    // Registered after gFolder was constructed, so the handler runs before gFolder is destroyed.
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const juce::File file = gFolder.getChildFile("User").getChildFile("preset.tpr");
    file.replaceWithData(data, size);

    Brivant::BrivantPresetManagerInterface manager;
    Brivant::BrivantPreset preset(manager, file, "TalvexProgram");
    juce::StringArray values;
    preset.GetAttributes("Fact_User", values);
    ChunkStreamBody body;
    preset.LoadChunk(&body);
    return 0;
}
