/*
 * Sets up a small engine and drives it with blocks of 16-bit words. The Send methods build blocks
 * and pass them to a program's PresetChunk, Configure then connects that program's modules with
 * the global trigger as a top module, and RenderBlock renders the configured programs into the
 * accumulation buffers. A test therefore sends its chunks, configures the program and then renders
 * block by block.
 */
#include "engine_testsupport/EngineHarness.h"

#include <engine/Common/Connections/ConnectionDescriptor.h>

#include <cstring>

namespace talvexsynth::testing
{

// The chunk length counts the three header words and the parameters; the block adds two words in
// front and two zero words behind. Nine parameters give a chunk length of 12 and a block of 16
// words, and that 16 goes into the high byte of word 0, which holds only the low 8 bits of the
// length.
std::vector<std::int16_t> MakeChunkBlock(int slot, const std::vector<std::int16_t>& parameters, int version)
{
    const int length = 3 + int(parameters.size());
    const int blockLength = length + 4;
    std::vector<std::int16_t> block(std::size_t(blockLength), 0);
    block[0] = std::int16_t(ModulesConf::sModuleInstanceNum[slot] | ((blockLength & 0xFF) << 8));
    // Piece 0 in the high byte and the last-piece flag in the low byte, as in sendPiece: the chunk
    // comes in a single piece.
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
    // The globals get their block pool and clock, and the pools are created, before voices and
    // programs receive pointers to them.
    globals.blockPool = &blockPool;
    globals.SetHostClock(&clock);
    pools.CreatePools();
    for (int v = 0; v < kNumVoices; ++v)
        voices[v].PostConstruct(v, &globals, &pools);
    for (int p = 0; p < kNumKernelPrograms; ++p)
    {
        // The program table and the pairs point into this object's own arrays, so a harness must
        // stay at its address: a copy would still point at the original's buffers.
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

// The programs are released in the destructor body, while the voices and pools they were given
// still exist.
EngineHarness::~EngineHarness()
{
    for (auto& program : programs)
        program.Release();
}

void EngineHarness::SendChunk(int program, int slot, const std::vector<std::int16_t>& parameters)
{
    const auto block = MakeChunkBlock(slot, parameters);
    // The length passed on leaves out the two block words in front and the two words behind.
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

// The whole list is sorted before it is split, so the pieces joined together are still in order. A
// negative firstPieceCount, or one that covers the list, sends a single piece.
void EngineHarness::SendConnections(int program, const std::vector<Link>& links, int firstPieceCount)
{
    std::vector<ConnectionDescriptor> list;
    for (const Link& l : links)
        list.push_back(ConnectionDescriptor::Make(l.sourceSlot, l.sourceOutput, 0, l.destinationSlot,
                                                  l.destinationInput, l.amount, l.offset, 0));
    ConnectionManager::SortDescriptors(list.data(), int(list.size()));
    const int total = int(list.size());
    const int first = firstPieceCount < 0 ? total : firstPieceCount;
    auto sendPiece = [&](int begin, int end, int piece, bool last) {
        std::vector<std::int16_t> block;
        block.push_back(0);
        block.push_back(std::int16_t((piece << 8) | (last ? 1 : 0)));
        // Only the first piece has the chunk header, and its length covers the whole list. Eleven
        // links split after 4 announce 3 + 8 * 11 = 91 words; the pieces then bring 3 + 32 = 35
        // and 56 words, which add up to 91.
        if (piece == 0)
        {
            block.push_back(std::int16_t(2 * 256 + kLevelProgram));
            block.push_back(std::int16_t(kKindConnections * 256));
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

void EngineHarness::SendAnalogVoice(int program, bool phasers)
{
    SendHeader(program, 0, 1, 32);
    const std::uint16_t semitones = 3 << 4; // scale 48: a key-follow unit per octave becomes 12 semitones
    // Slot 0 triggers envelopes 6 and 7, and slot 1 gives the pitch to oscillators 2 and 3, which
    // feed mixer 9. Envelope 7 sweeps filter 5, and envelope 6 shapes VCA 8. The link from LFO 23
    // has amount 0, so it is connected but changes nothing.
    std::vector<Link> links = {{0, 0, 6, 0},
                               {0, 0, 7, 0},
                               {1, 0, 2, 0, 0x4000, semitones},
                               {1, 0, 3, 0, 0x4000, semitones},
                               {2, 0, 9, 0},
                               {3, 0, 9, 1},
                               {7, 0, 5, 1, 0x2000, semitones},
                               {23, 0, 8, 2, 0},
                               {6, 0, 8, 4}};
    // The audio path is 9, 18, 5, 19, 8 with phasers and 9, 5, 8 without. Order does not matter
    // here, as SendConnections sorts the list.
    if (phasers)
        links.insert(links.end(), {{9, 0, 18, 0}, {18, 0, 5, 0}, {5, 0, 19, 0}, {19, 0, 8, 0}});
    else
        links.insert(links.end(), {{9, 0, 5, 0}, {5, 0, 8, 0}});
    SendConnections(program, links);
    // Phasers: six stages with feedback, and two stages with negative feedback, fully wet.
    std::vector<std::int16_t> phaser(17, 0);
    // Indices are written as chunk word minus 3, so the numbers can be compared with the word
    // numbers in the effect forms.
    phaser[7 - 3] = 6;
    phaser[8 - 3] = 0x2800;
    phaser[9 - 3] = 0x2000;
    phaser[10 - 3] = 0x1000;
    phaser[11 - 3] = 0x2000;
    phaser[13 - 3] = 0x4000;
    phaser[14 - 3] = 2;
    phaser[18 - 3] = 0x3000;
    if (phasers)
        SendChunk(program, 18, phaser);
    // The same words are reused for the second phaser, so these changes must come after the first
    // has been sent.
    phaser[7 - 3] = 2;
    phaser[8 - 3] = -0x3000;
    if (phasers)
        SendChunk(program, 19, phaser);
    // Oscillators: type 8, saw on output 0; the second a little detuned.
    SendChunk(program, 2, {8, 0, 0, 0, 0, 8000, 8192, 5461, 0, 0, 1, 2, 3, 1, 0, 0, 0});
    SendChunk(program, 3, {8, 0, 0, 0, 0, 8000, 8300, 5461, 0, 0, 1, 2, 3, 1, 0, 0, 0});
    // Mixer: both inputs at gain 1.
    SendChunk(program, 9, {0, 0, 0, 0, 8623, 8623, 0, 0, 0});
    // Low-pass ladder, 24 dB, model 8.
    std::vector<std::int16_t> filter(15, 0);
    filter[0] = 8;
    filter[7 - 3] = 9000;
    filter[8 - 3] = 6000;
    filter[11 - 3] = 1;
    filter[17 - 3] = 2;
    SendChunk(program, 5, filter);
    // Envelopes: short attack, medium decay, sustain about 0.34, release about 0.6 s.
    std::vector<std::int16_t> envelope(19, 0);
    envelope[8 - 3] = 1500;
    envelope[10 - 3] = 6000;
    envelope[11 - 3] = 4900;
    envelope[15 - 3] = 5500;
    // Both envelopes get the same settings, so filter sweep and loudness follow the same curve.
    SendChunk(program, 6, envelope);
    SendChunk(program, 7, envelope);
    // VCA at 11.6 dB; the LFO is only there as the (silent) tremolo.
    SendChunk(program, 8, {8, 0, 0, 0, 16256, 0, 8128, 0});
    std::vector<std::int16_t> lfo(16, 0);
    lfo[0] = 8;
    lfo[16 - 3] = 2;
    lfo[17 - 3] = -1;
    lfo[18 - 3] = -1;
    SendChunk(program, 23, lfo);
}

int EngineHarness::Configure(int program)
{
    const int result = programs[program].Configure(topModules);
    programs[program].SetEnabled(true);
    return result;
}

// The order matters: modules of stage 0, the voices, modules of stage 1, the global trigger, and
// last the removal of finished voices. Programs that are not configured are skipped throughout.
void EngineHarness::RenderBlock()
{
    // The clock is read once, so everything in the block works with the same time.
    globals.blockTime = clock.CurrentTime();
    for (auto& program : programs)
        if (program.IsConfigured())
            program.ProcessProgModules(0);
    const int active = SortVoices(voices, kNumVoices, programTable, kNumKernelPrograms, tree);
    // The buffers collect the sum of the voices, so the previous block must be cleared first.
    std::memset(accumulation, 0, sizeof(accumulation));
    for (int p = 0; p < kNumKernelPrograms; ++p)
    {
        if (!programs[p].IsConfigured())
            continue;
        Voice* group[kNumVoices];
        int count = 0;
        // The active voices stand at 1 to active in the tree, not from 0. Each program picks out
        // its own and keeps their order.
        for (int i = 1; i <= active; ++i)
            if (tree[i]->ProgramIndex() == p)
                group[count++] = tree[i];
        if (voicesAlone)
            for (int v = 0; v < count; ++v)
                group[v]->RenderAccumulate(pairs[p]);
        else
            Voice::RenderAccumulateGroup(group, count, pairs[p]);
    }
    for (auto& program : programs)
        if (program.IsConfigured())
            program.ProcessProgModules(1);
    // The trigger steps after all programs have run, so a change it makes here reaches them in the
    // next block at the earliest.
    topTrigger->Step();
    // A voice is removed only after its last block has been rendered. The index check keeps a
    // voice that belongs to none of the programs from indexing past the array.
    for (auto& voice : voices)
        if (voice.GetState() == Voice::kFinished && voice.ProgramIndex() < kNumKernelPrograms)
            programs[voice.ProgramIndex()].RemoveVoice(voice);
}

} // namespace talvexsynth::testing
