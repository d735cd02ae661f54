/*
 * Packs control requests into short arrays of 16-bit words for the audio side to interpret. The
 * constructors append through write, which drops words once the array is full, so a message can be
 * cut short without an error. A command message starts with a word that has the command in its low
 * byte and the program in its high byte. The hold-mode message sets its own target instead and
 * carries just program and mode.
 */
#include "engine/Software/KernelMessage.h"

#include <engine/Common/Parameters/ModulesConf.h>

#include <cstring>

namespace talvexsynth
{

namespace
{
int SlotKind(int slot)
{
    // A slot out of range gives 0 rather than an index outside the table; the two helpers below do
    // the same.
    return (slot >= 0 && slot < kNumSlots) ? ModulesConf::sModuleKind[slot] : 0;
}
int SlotLevel(int slot)
{
    return (slot >= 0 && slot < kNumSlots) ? ModulesConf::sModuleLevel[slot] : 0;
}
int SlotInstance(int slot)
{
    return (slot >= 0 && slot < kNumSlots) ? ModulesConf::sModuleInstanceNum[slot] : 0;
}
std::int16_t Word16(int value)
{
    return std::int16_t(std::uint16_t(value & 0xFFFF));
}
} // namespace

void KernelMessageBase::CopyFrom(const KernelMessageBase& other)
{
    mWordCount = other.mWordCount;
    mTarget = other.mTarget;
    // Only the used words are copied; those past mWordCount keep their old content and must not be
    // read.
    std::memcpy(mWords, other.mWords, sizeof(std::int16_t) * std::size_t(mWordCount));
}

void KernelMessage::write(std::uint16_t word)
{
    if (mWordCount < kMaxWords)
        mWords[mWordCount++] = std::int16_t(word);
}

void KernelMessage::write(std::int16_t word)
{
    write(std::uint16_t(word));
}

void KernelMessage::write(const std::int16_t* words, int n)
{
    for (int i = 0; words && i < n; ++i)
        write(words[i]);
}

void KernelMessage::serialize(const ConnectionDescriptor& descriptor)
{
    std::int16_t words[ConnectionDescriptor::kSerialWords];
    descriptor.Serialize(words, 0);
    write(words, ConnectionDescriptor::kSerialWords);
}

KernelMessageRaw::KernelMessageRaw(int command, int program, int)
{
    // Command 12 for program 1 becomes 12 + 256 = 268, or 0x010C.
    write(Word16(command + 256 * program));
}

KernelMessageRaw::KernelMessageRaw(const std::uint32_t* source, int n, int m)
{
    for (int i = 0; source && i < n && 2 * i + 1 < kMaxWords; ++i)
    {
        // The low half goes first: 0x643C9112 is stored as 0x9112, then 0x643C.
        mWords[2 * i] = Word16(int(source[i] & 0xFFFF));
        mWords[2 * i + 1] = Word16(int(source[i] >> 16));
    }
    // The count follows m, not the number of entries copied from source.
    SetWordCount(2 * m);
}

KernelMessageSetParam::KernelMessageSetParam(int program, int slot, int parameter, int value, int request)
{
    write(Word16(12 + 256 * program));
    write(Word16(SlotKind(slot) * 256 + SlotLevel(slot)));
    write(Word16(parameter * 256 + SlotInstance(slot)));
    write(Word16(value));
    // The 32-bit request travels as two words, low half first.
    write(Word16(int(std::uint32_t(request) & 0xFFFF)));
    write(Word16(int(std::uint32_t(request) >> 16)));
}

KernelMessageConnAmount::KernelMessageConnAmount(int program, int index, int amount)
{
    write(Word16(13 + 256 * program));
    write(Word16((index & 0xFF) * 256));
    write(Word16(amount));
}

KernelMessagePresetChunk::KernelMessagePresetChunk(int program, int slot, const std::int16_t* chunk, int n)
{
    write(Word16(22 + 256 * program));
    write(Word16(SlotKind(slot) * 256 + SlotLevel(slot)));
    write(Word16((n + 4) * 256 + SlotInstance(slot)));
    write(std::uint16_t(1));
    write(chunk, n);
}

void KernelMessageConnChunk::WriteHeader(int program, int c, int last, int piece)
{
    write(Word16(22 + 256 * program));
    write(std::uint16_t(0x3201));
    write(Word16((8 * c + 7) * 256));
    write(Word16(piece * 256 + (last & 0xFF)));
    // Only piece 0 has these three extra words, so its connections start at word 7 and those of
    // later pieces at word 4. PostConnectionWords depends on both positions.
    if (piece == 0)
    {
        write(std::uint16_t(416));
        write(std::uint16_t(50));
        // Two connections give 8 * 2 + 3 = 19, the length SaveProgram writes for the same list.
        write(Word16(8 * c + 3));
    }
}

KernelMessageConnChunk::KernelMessageConnChunk(int program, const ConnectionDescriptor* list, int c, int last,
                                               int piece)
{
    WriteHeader(program, c, last, piece);
    for (int i = 0; list && i < c; ++i)
        serialize(list[i]);
}

KernelMessageConnChunk::KernelMessageConnChunk(int program, const std::int16_t* serialWords, int c, int last,
                                               int piece)
{
    WriteHeader(program, c, last, piece);
    write(serialWords, c * ConnectionDescriptor::kSerialWords);
}

KernelMessageConnAdd::KernelMessageConnAdd(int program, int index, const ConnectionDescriptor& descriptor,
                                           int command)
{
    write(Word16(command + 256 * program));
    write(Word16((index & 0xFF) * 256));
    serialize(descriptor);
}

KernelMessageConnRemove::KernelMessageConnRemove(int program, int index)
{
    write(Word16(16 + 256 * program));
    write(Word16((index & 0xFF) * 256));
}

KernelMessageAllNotesOff::KernelMessageAllNotesOff(int program)
{
    // For program 1 the high byte is 0xB1, a MIDI control change; controller 123 is all notes off.
    write(Word16(18 + 256 * (0xB0 + program)));
    write(std::uint16_t(123));
}

KernelMessageHoldMode::KernelMessageHoldMode(int program, int mode)
{
    // The target makes Interpret read word 0 as the program, not as a command.
    mTarget = Target::kHoldMode;
    write(Word16(program));
    write(Word16(mode));
}

} // namespace talvexsynth
