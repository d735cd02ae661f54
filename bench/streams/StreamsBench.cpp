// Reading and writing legacy RIFF preset trees of a realistic size, plain and compressed.
#include <streams/PresetRiffChunk.h>

#include "streams_testsupport/MemoryBStream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

/** A value chunk block: a 4-byte header, then `count` little-endian floats. */
Bytes ValueBlock(int count)
{
    // The vector starts zeroed and the header stays so; 24 values make 100 bytes, 1158 make 4636.
    Bytes block(4 + 4 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // 37 and 101 share no factor, so the values pass through all 101 steps from 0.00 to 1.00
        // before repeating: i = 1 gives 0.37, i = 3 gives 111 % 101 = 10, so 0.10.
        const float value = static_cast<float>((i * 37) % 101) / 100.0f;
        std::memcpy(block.data() + 4 + 4 * i, &value, 4);
    }
    return block;
}

/** A preset file: "PRUI" values, then a content container holding "VSTP" and "PROC" values. */
Bytes PresetFile(bool compressed)
{
    // Static, so the blocks are built once for all calls and outlive each root that is given their
    // pointers.
    static Bytes prui = ValueBlock(24), vstp = ValueBlock(1158), proc = ValueBlock(400);
    Brivant::PresetRiffChunk root(Brivant::ChunkId("VTRP"), true);
    root.SetRiff();
    root.AddDataChild("PRUI", prui.data(), static_cast<std::int32_t>(prui.size()), false);
    Brivant::PresetRiffChunk* content = Brivant::PresetRiffChunk::AddContentChunk(&root, compressed);
    content->AddDataChild("VSTP", vstp.data(), static_cast<std::int32_t>(vstp.size()), false);
    content->AddDataChild("PROC", proc.data(), static_cast<std::int32_t>(proc.size()), false);
    Brivant::Testing::MemoryBStream out;
    root.Write(&out);
    return out.Bytes();
}

void BM_LoadPreset(benchmark::State& state)
{
    const Bytes file = PresetFile(state.range(0) != 0);
    for (auto _ : state)
    {
        // A fresh stream and root for each pass, so every load starts at the beginning of the file
        // with an empty tree; their construction and destruction are timed too.
        Brivant::Testing::MemoryBStream in(file);
        Brivant::PresetRiffChunk root;
        root.Load(&in);
        // The lookups are chained without null checks and rely on PresetFile having written a
        // content container with a "VSTP" child.
        benchmark::DoNotOptimize(root.FindContentChunk()->FindPresetChild("VSTP")->GetValueData());
    }
    state.SetItemsProcessed(state.iterations());
    // Counts the bytes as stored, so the compressed case reports its rate over the compressed
    // size.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_LoadPreset)->ArgName("compressed")->Arg(0)->Arg(1);

void BM_WritePreset(benchmark::State& state)
{
    const Bytes file = PresetFile(state.range(0) != 0);
    // The tree is loaded once and written repeatedly, so loading stays outside the timing. The
    // stream is declared before root and therefore outlives it.
    Brivant::Testing::MemoryBStream in(file);
    Brivant::PresetRiffChunk root;
    root.Load(&in);
    for (auto _ : state)
    {
        Brivant::Testing::MemoryBStream out;
        root.Write(&out);
        benchmark::DoNotOptimize(out.Bytes().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WritePreset)->ArgName("compressed")->Arg(0)->Arg(1);
} // namespace

BENCHMARK_MAIN();
