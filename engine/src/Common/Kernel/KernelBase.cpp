/*
 * Runs the kernel's side of the command stream: it decodes batches of 16-bit words into parameter
 * changes, connection edits, notes, presets and controllers, and passes them to the programs,
 * voices and arpeggio. PostConstruct must come first, as it creates the programs and gives them
 * the shared globals, pools and voices. A new preset then disables and releases programs, chunks
 * fill in their data, and the preset end configures and enables them again. Answers go back as
 * byte reports written into reserved messages.
 */
#include "engine/Common/Kernel/KernelBase.h"

#include "engine/Common/Kernel/HostClock.h"

#include <cstring>

namespace talvexsynth
{

namespace
{
constexpr int kStatusNoteOff = 8;
constexpr int kStatusNoteOn = 9;
constexpr int kStatusController = 0xB;
constexpr int kAllNotesOff = 123;
constexpr int kMaxCommandWords = 10;

/** Words a fixed-size command occupies; 0 for unassigned codes. */
int CommandSize(int code)
{
    switch (code)
    {
        case kCmdSetParameter: return 6;
        case kCmdConnectionAmount:
        case kCmdConnectionOffset:
        case kCmdJoystick: return 4;
        case kCmdAddConnection:
        case kCmdReplaceConnection: return 10;
        case kCmdRemoveConnection:
        case kCmdMidiEvent:
        case kCmdDisableProgram:
        case kCmdEnableProgram:
        case kCmdNoOp24:
        case kCmdNoOp25:
        case kCmdVoiceOn:
        case kCmdVoiceOff:
        case kCmdNewPreset:
        case kCmdPresetEnd:
        case kCmdPitchBend:
        case kCmdPolyPressure:
        case kCmdChannelPressure: return 2;
        case kCmdPresetChunk: return 2; // at least; the block says how many
        default: return 0;
    }
}

// Stores the low byte first whatever the host's byte order: 0x1234 becomes 0x34, 0x12.
void WriteU16(unsigned char* at, std::uint16_t value)
{
    at[0] = std::uint8_t(value & 0xFF);
    at[1] = std::uint8_t(value >> 8);
}
} // namespace

KernelBase::KernelBase() = default;

KernelBase::~KernelBase() = default;

// Writes the header and returns the address just after it, where the caller puts its length bytes
// of payload. A length that does not fit the 16-bit header field is refused with null, as is a
// failed reservation.
void* KernelBase::ReserveMessage(int program, int level, int kind, int instance, int parameter, int length)
{
    if (length < 0 || length > 0xFFFF)
        return nullptr;
    auto* report = static_cast<unsigned char*>(ReserveMessage(length + kModuleInfoHeaderSize));
    if (!report)
        return nullptr;
    report[0] = kReportModuleInfo;
    report[1] = std::uint8_t(program);
    report[2] = std::uint8_t(level);
    report[3] = std::uint8_t(kind);
    report[4] = std::uint8_t(instance);
    report[5] = std::uint8_t(parameter);
    WriteU16(report + 6, std::uint16_t(length));
    return report + kModuleInfoHeaderSize;
}

void KernelBase::PreDestruct()
{
    DeletePrograms();
}

void KernelBase::PostConstruct()
{
    // Time and kernel pointer are set before the programs and voices receive the address of the
    // globals. Programs have to exist before InitGlobal can reach them.
    mGlobals.blockTime = mGlobals.CurrentHostTime();
    mGlobals.kernel = this;
    AllocateTopModules();
    CreatePrograms();
    for (int p = 0; p < kNumKernelPrograms; ++p)
        if (mPrograms[p])
            mPrograms[p]->InitGlobal(p, mVoices, &mGlobals, &mPools);
    for (int v = 0; v < kNumVoices; ++v)
        mVoices[v].PostConstruct(v, &mGlobals, &mPools);
}

void KernelBase::GetVcaAccumulationFloatBuffers(float* [kNumKernelPrograms][kMaxAccumulationBuses][2]) {}

void KernelBase::PresetChunk(int, int, const std::int16_t*) {}

void KernelBase::SetParameter(int, int, int, float&, int&) {}

int KernelBase::SortVoices()
{
    return talvexsynth::SortVoices(mVoices, kNumVoices, mPrograms, kNumKernelPrograms, mVoiceTree);
}

// A note that is not among the held keys is ignored, so a repeated note-off has no effect. A
// polyphony limit of 1 selects the mono handling.
void KernelBase::NoteOff(Program& program, int note)
{
    if (!program.HeldKeys().HasEventForNote(note))
        return;
    if (program.Header().MaxPolyphony() == 1)
        program.MonoNoteOffEvent(note);
    else
        program.PolyNoteOffEvent(note);
}

// As usual in MIDI, a note-on with velocity 0 counts as a note-off. Other status values do
// nothing.
void KernelBase::PlayNote(Program& program, int statusNibble, int note, int velocity)
{
    if (statusNibble == kStatusNoteOn && velocity != 0)
    {
        // A program without modules (between a new preset and its end) takes no notes.
        if (program.IsConfigured())
            program.AssignVoices(note, velocity);
    }
    else if (statusNibble == kStatusNoteOff || statusNibble == kStatusNoteOn)
        NoteOff(program, note);
}

void KernelBase::CmdMidiEvent(int status, int note, int velocity)
{
    // The low nibble of the status picks the program and the high nibble the message: 0x93 is a
    // note-on for program index 3.
    Program* program = GetProgram(status & 0xF);
    if (program)
        PlayNote(*program, (status >> 4) & 0xF, note & 0xFF, velocity & 0xFF);
}

// Program byte 0 addresses all programs, any other value a single one. Each program is disabled
// before its modules are released.
void KernelBase::CmdNewPreset(int programByte)
{
    if (programByte == 0)
    {
        for (Program* program : mPrograms)
            if (program)
            {
                program->SetEnabled(false);
                program->Release();
            }
    }
    else if (Program* program = ProgramOfByte(programByte))
    {
        program->SetEnabled(false);
        program->Release();
    }
}

void KernelBase::CmdPresetEnd(int programByte)
{
    if (programByte == 0)
    {
        bool used[kNumKernelPrograms] = {};
        for (int p = 0; p < kNumKernelPrograms; ++p)
        {
            used[p] = mMultiRecord && mMultiRecord->programs[p].Used() && mPrograms[p];
            if (used[p])
                mPrograms[p]->Configure(mTopModuleList);
        }
        // A second pass enables the programs only after all used ones are configured, so none is
        // switched on while another is still being set up. Without a multi record no program
        // counts as used.
        for (int p = 0; p < kNumKernelPrograms; ++p)
            if (used[p])
                mPrograms[p]->SetEnabled(true);
    }
    else if (Program* program = ProgramOfByte(programByte))
    {
        program->Configure(mTopModuleList);
        program->SetEnabled(true);
    }
    mArpeggio.DoConfigure(mArpeggioRecord, &mGlobals);
}

void KernelBase::PostMappedValue(int programByte, int level, int kind, int instance, int parameter, int unit,
                                 std::int16_t requestA, std::int16_t requestB, float display)
{
    auto* report = static_cast<unsigned char*>(ReserveMessage(kMappedValueReportSize));
    // When no message can be reserved the report is dropped; the parameter change itself has
    // already been made.
    if (!report)
        return;
    report[0] = kReportMappedValue;
    report[1] = std::uint8_t(programByte);
    report[2] = std::uint8_t(level);
    report[3] = std::uint8_t(kind);
    report[4] = std::uint8_t(instance);
    report[5] = std::uint8_t(parameter);
    report[6] = std::uint8_t(unit & 0xFF);
    WriteU16(report + 8, std::uint16_t(requestA));
    WriteU16(report + 10, std::uint16_t(requestB));
    std::memcpy(report + 12, &display, sizeof(float));
}

// Returns the result of the last command that set one, not a summary of the batch. An unassigned
// code stops with -1, and the commands before it stay in effect.
int KernelBase::ProcessCommands(const std::int16_t* words, int count, std::int64_t)
{
    if (!words || count <= 0)
        return 0;
    int result = 0;
    int position = 0;
    while (position < count)
    {
        const auto w0 = std::uint16_t(words[position]);
        // The low byte is the command code and the high byte its target: 0x0312 is code 0x12 with
        // 3 in p. What p means depends on the command.
        const int code = w0 & 0xFF;
        const int p = w0 >> 8;
        int size = CommandSize(code);
        if (size == 0)
            return -1;
        // A command that runs past the batch reads 0 for the words it lacks.
        std::int16_t w[kMaxCommandWords] = {};
        // Ten words are copied whatever the command's size, so entries past that size can belong
        // to the next command and must not be read as part of this one.
        for (int i = 0; i < kMaxCommandWords && position + i < count; ++i)
            w[i] = words[position + i];
        const auto u1 = std::uint16_t(w[1]);
        const int low1 = u1 & 0xFF;
        const int high1 = u1 >> 8;

        switch (code)
        {
            case kCmdSetParameter:
            {
                const int level = low1;
                const int kind = high1;
                const int instance = std::uint16_t(w[2]) & 0xFF;
                const int parameter = std::uint16_t(w[2]) >> 8;
                const int slot = ModulesConf::GetModuleId(level, kind, instance);
                float display = 0.0f;
                int unit = 0;
                bool applied = true;
                // Program byte 0 addresses the kernel's own modules. A byte that matches no
                // program applies nothing and gets no report.
                if (p == 0)
                    SetParameter(slot, parameter, w[3], display, unit);
                else if (Program* program = ProgramOfByte(p))
                    program->SetParameter(slot, parameter, w[3], display, unit);
                else
                    applied = false;
                // The sender asks for a report by making both request words non-negative, and they
                // are echoed in it. A negative value in either one suppresses it.
                if (applied && w[4] >= 0 && w[5] >= 0)
                    PostMappedValue(p, level, kind, instance, parameter, unit, w[4], w[5], display);
                result = 0;
                break;
            }
            case kCmdConnectionAmount:
                if (Program* program = ProgramOfByte(p))
                    program->SetConnectionAmount(high1, w[2]);
                result = 0;
                break;
            case kCmdConnectionOffset:
                if (Program* program = ProgramOfByte(p))
                    program->SetConnectionOffset(high1, std::uint16_t(w[2]));
                result = 0;
                break;
            case kCmdAddConnection:
                // The 2 is the word at which the descriptor starts in w, after the command word
                // and the connection number.
                if (Program* program = ProgramOfByte(p))
                    result = program->AddConnection(high1, w, 2);
                else
                    result = -1;
                break;
            case kCmdRemoveConnection:
                if (Program* program = ProgramOfByte(p))
                    result = program->RemoveConnection(high1);
                else
                    result = -1;
                break;
            case kCmdReplaceConnection:
                if (Program* program = ProgramOfByte(p))
                    result = program->ReplaceConnection(high1, w, 2);
                else
                    result = -1;
                break;
            case kCmdMidiEvent:
            {
                // Here p is a whole MIDI status byte, so the program is a zero-based index: 0x92
                // splits into status 9 and index 2.
                const int index = p & 0xF;
                const int status = p >> 4;
                Program* program = GetProgram(index);
                if (!program)
                    break;
                const int note = low1;
                const int velocity = high1;
                if (status == kStatusController && note == kAllNotesOff)
                {
                    program->StopAllVoices();
                    mArpeggio.Stop();
                }
                // While the arpeggio runs for this program, incoming notes do not reach the voices
                // from here; they only feed the arpeggio below.
                if (!mArpeggio.GetRun(index))
                    PlayNote(*program, status, note, velocity);
                const ProgramHeaderParameters& header = program->Header();
                // Note-offs pass whatever the key range, so a key taken earlier can still be
                // released after the range has moved. Note-ons must lie inside the range.
                if (status == kStatusNoteOff
                    || (status == kStatusNoteOn && note >= header.LowKey() && note <= header.HighKey()))
                    mArpeggio.DoMIDIevent(index, status, note, velocity);
                break;
            }
            case kCmdDisableProgram:
                if (Program* program = ProgramOfByte(p))
                    program->SetEnabled(false);
                break;
            case kCmdEnableProgram:
                if (Program* program = ProgramOfByte(p))
                    program->SetEnabled(true);
                break;
            case kCmdPresetChunk:
            {
                const int level = low1;
                const int kind = high1;
                const auto blockWord0 = std::uint16_t(w[2]);
                const int slot = ModulesConf::GetModuleId(level, kind, blockWord0 & 0xFF);
                // The high byte holds the length in words, and the sequencer slot adds 256 because
                // its block can exceed what one byte holds. A length of 45 is rounded up to a size
                // of 46, which keeps commands on even positions.
                const int blockLength = (blockWord0 >> 8) + (slot == kSlotSequencer ? 256 : 0);
                size = (blockLength + 1) & ~1;
                // A zero length would otherwise leave position unchanged and the loop would never
                // end.
                if (size < 2)
                    size = 2;
                // The chunk never reaches past the batch.
                int length = blockLength - 4;
                // The length counts the words after the first four of the command. A block length
                // of 45 gives 41, but in a batch of 30 words starting at position 0 it is cut to
                // 26. A negative length skips the chunk.
                if (length > count - position - 4)
                    length = count - position - 4;
                if (length >= 0)
                {
                    const std::int16_t* block = words + position + 2;
                    if (p == 0)
                        PresetChunk(slot, length, block);
                    else if (Program* program = ProgramOfByte(p))
                        program->PresetChunk(slot, length, block);
                }
                break;
            }
            case kCmdNoOp24:
            case kCmdNoOp25: break;
            case kCmdVoiceOn:
            {
                // The low nibble is the part and the high nibble the program index: 0x12 is part
                // 2, program 1. A command for another part gives 0, an accepted note 1, and a
                // failure keeps its negative code.
                const int part = p & 0xF;
                Program* program = GetProgram(p >> 4);
                if (part != mVoiceCommandPart || !program)
                {
                    result = 0;
                    break;
                }
                const int r = program->IsConfigured() ? program->AssignVoices(low1, high1) : -1;
                result = r < 0 ? r : 1;
                break;
            }
            case kCmdVoiceOff:
            {
                Program* program = GetProgram(p >> 4);
                // The result tells the sender whether the note was held: 1 when it was released
                // here, 0 when there was nothing to release.
                if (program && program->HeldKeys().HasEventForNote(low1))
                {
                    NoteOff(*program, low1);
                    result = 1;
                }
                else
                    result = 0;
                break;
            }
            case kCmdNewPreset: CmdNewPreset(p); break;
            case kCmdPresetEnd: CmdPresetEnd(p); break;
            case kCmdJoystick:
                if (Program* program = ProgramOfByte(p))
                    program->SetJoystickCoords(w[2], w[3]);
                break;
            case kCmdPitchBend:
                // The word is read as unsigned with its centre at 16384: 0 gives -1, 16384 gives 0
                // and 24576 gives 0.5.
                if (Program* program = ProgramOfByte(p))
                    program->SetPitchBend(float(u1) / 16384.0f - 1.0f);
                break;
            case kCmdPolyPressure:
                if (GetProgram(p))
                    for (int v = 0; v < kNumVoices; ++v)
                    {
                        const Voice& voice = mVoices[v];
                        // Pressure goes to every busy voice of this program that plays the note,
                        // and the value is stored per voice. A pressure byte of 127 gives 1.0.
                        if (!voice.IsFree() && voice.ProgramIndex() == p && voice.Note() == low1)
                            mGlobals.voicePressure[v] = float(high1) / 127.0f;
                    }
                break;
            case kCmdChannelPressure:
                if (Program* program = GetProgram(p))
                    program->SetChannelPressure(float(high1) / 127.0f);
                break;
            default: return -1;
        }
        // The step comes after the switch because a preset chunk replaces the fixed size with that
        // of its block.
        position += size;
    }
    return result;
}

} // namespace talvexsynth
