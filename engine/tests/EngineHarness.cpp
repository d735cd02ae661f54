/*
 * Builds a small engine for tests and drives it block by block. The constructor wires clock,
 * pools, voices and programs together; chunks then reach a program through PresetChunk, Configure
 * sets it up and enables it, and RenderBlock advances the whole engine by one block. Programs that
 * are not configured are skipped while rendering, so chunks and Configure come before any sound.
 * Voices add into accumulation through the pointers in pairs, and the sums stay there until the
 * next RenderBlock clears them.
 */
#include "EngineHarness.h"

#include <Common/Connections/ConnectionDescriptor.h>

#include <cstring>

namespace talvexsynth::testing
{

// Sorts program-level modules into the two passes of RenderBlock: key triggers get pass 1, run
// after the voices, the others pass 0, run before them. Empty table entries and modules without a
// record are skipped.
void TestProgram::ChildConfigure()
{
    for (int j = 0; j < kProgramModuleTableSize; ++j)
        if (ModuleBase* module = Parameters().programModules[j])
            if (module->parameters && module->parameters->level == kLevelProgram)
                module->parameters->renderPass = module->parameters->kind == kKindKeyTrigg ? 1 : 0;
}

// Lays out two leading words, three header words, the parameters from index 5 and two trailing
// zeros; parameter i is chunk word 3 + i. With 21 parameters the length is 24 and the block has 28
// words, which is why callers pass size - 4 as the length.
std::vector<std::int16_t> MakeChunkBlock(int slot, const std::vector<std::int16_t>& parameters, int version)
{
    const int length = 3 + int(parameters.size());
    const int blockLength = length + 4;
    std::vector<std::int16_t> block(std::size_t(blockLength), 0);
    // The upper byte keeps the low eight bits of the block length; block[4] carries the chunk
    // length uncut.
    block[0] = std::int16_t(ModulesConf::sModuleInstanceNum[slot] | ((blockLength & 0xFF) << 8));
    block[1] = 1;
    block[2] = std::int16_t(version * 256 + ModulesConf::sModuleLevel[slot]);
    block[3] = std::int16_t(ModulesConf::sModuleKind[slot] * 256 + ModulesConf::sModuleInstanceNum[slot]);
    block[4] = std::int16_t(length);
    for (std::size_t i = 0; i < parameters.size(); ++i)
        block[5 + i] = parameters[i];
    return block;
}

EngineHarness::EngineHarness()
{
    globals.blockPool = &blockPool;
    globals.SetHostClock(&clock);
    // The pools must be filled before the top trigger is taken from them below.
    pools.CreatePools();
    for (int v = 0; v < kNumVoices; ++v)
        voices[v].PostConstruct(v, &globals, &pools);
    for (int p = 0; p < kNumKernelPrograms; ++p)
    {
        programs[p].InitGlobal(p, voices, &globals, &pools);
        programTable[p] = &programs[p];
        for (int bus = 0; bus < kMaxAccumulationBuses; ++bus)
            for (int channel = 0; channel < 2; ++channel)
                pairs[p][bus][channel] = accumulation[p][bus][channel];
    }
    topTriggerRecord.kind = kKindKeyTrigg;
    topTriggerRecord.level = kLevelTop;
    topTriggerRecord.slot = kSlotTopKeyTrigg;
    topTrigger = static_cast<CKeyTrigg*>(pools.Get(ModulesConf::sModulePoolsId[kKindKeyTrigg]));
    topTrigger->Configure(kKindKeyTrigg, &topTriggerRecord, 0, &globals);
    topModules[0] = topTrigger;
}

// The body runs before the members are destroyed, so the programs release while the pools they
// were given still exist.
EngineHarness::~EngineHarness()
{
    for (auto& program : programs)
        program.Release();
}

void EngineHarness::SendChunk(int program, int slot, const std::vector<std::int16_t>& parameters)
{
    const auto block = MakeChunkBlock(slot, parameters);
    programs[program].PresetChunk(slot, int(block.size()) - 4, block.data());
}

void EngineHarness::SendHeader(int program, int mode, int unison, int polyphony, bool legato)
{
    std::vector<std::int16_t> words(21, 0); // words 3 ... 23
    words[3 - 3] = std::int16_t(mode);
    words[8 - 3] = legato ? 1 : 0;
    words[15 - 3] = std::int16_t(unison);
    words[17 - 3] = std::int16_t(polyphony);
    SendChunk(program, kSlotProgramHeader, words);
}

// Sorting comes before splitting, so the pieces are consecutive runs of one sorted list. A
// negative firstPieceCount, or one not below the number of links, sends a single piece.
void EngineHarness::SendConnections(int program, const std::vector<Link>& links, int firstPieceCount)
{
    std::vector<ConnectionDescriptor> list;
    for (const Link& l : links)
        list.push_back(ConnectionDescriptor::Make(l.sourceSlot, l.sourceOutput, 0, l.destinationSlot,
                                                  l.destinationInput, l.amount, 0, 0));
    ConnectionManager::SortDescriptors(list.data(), int(list.size()));
    const int total = int(list.size());
    const int first = firstPieceCount < 0 ? total : firstPieceCount;
    auto sendPiece = [&](int begin, int end, int piece, bool last) {
        std::vector<std::int16_t> block;
        block.push_back(0);
        block.push_back(std::int16_t((piece << 8) | (last ? 1 : 0)));
        if (piece == 0)
        {
            block.push_back(std::int16_t(2 * 256 + kLevelProgram));
            block.push_back(std::int16_t(kKindConnections * 256));
            // Counts the links of the whole list, not of this piece. With 5 links split after 2 it
            // says 43, while this piece is passed with length 19 and the second, which has no
            // header, with 24.
            block.push_back(std::int16_t(3 + 8 * total));
        }
        for (int i = begin; i < end; ++i)
        {
            std::int16_t words[8];
            list[std::size_t(i)].Serialize(words, 0);
            block.insert(block.end(), words, words + 8);
        }
        block.push_back(0);
        block.push_back(0);
        programs[program].PresetChunk(kSlotProgramConnections, int(block.size()) - 4, block.data());
    };
    if (first >= total)
        sendPiece(0, total, 0, true);
    else
    {
        sendPiece(0, first, 0, false);
        sendPiece(first, total, 1, true);
    }
}

// The program is enabled whatever the result, so a test has to check the returned value itself.
int EngineHarness::Configure(int program)
{
    const int result = programs[program].Configure(topModules);
    programs[program].SetEnabled(true);
    return result;
}

void EngineHarness::RenderBlock()
{
    globals.blockTime = clock.CurrentTime();
    for (auto& program : programs)
        if (program.IsConfigured())
            program.ProcessProgModules(0);
    const int active = SortVoices(voices, kNumVoices, programTable, kNumKernelPrograms, tree);
    // Cleared after pass 0, which can still find the sums of the previous block, and before the
    // voices, which add to what is there.
    std::memset(accumulation, 0, sizeof(accumulation));
    // The sorted voices start at tree[1]; entry 0 is not read.
    for (int i = 1; i <= active; ++i)
    {
        Voice* voice = tree[i];
        const int p = voice->ProgramIndex();
        if (p < kNumKernelPrograms && programs[p].IsConfigured())
            voice->RenderAccumulate(pairs[p]);
    }
    for (auto& program : programs)
        if (program.IsConfigured())
            program.ProcessProgModules(1);
    // Stepped after the voices have rendered, so an attack or release that lasts one block is not
    // moved on before they could see it.
    topTrigger->Step();
    for (auto& voice : voices)
        if (voice.GetState() == Voice::kFinished && voice.ProgramIndex() < kNumKernelPrograms)
            programs[voice.ProgramIndex()].RemoveVoice(voice);
}

} // namespace talvexsynth::testing
