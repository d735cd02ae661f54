// Drives a program with arbitrary chunks, connection pieces, live edits, notes and blocks.

#include "engine_testsupport/EngineHarness.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{
// Plays each input as a script of at most 64 operations on one program. A byte modulo 10 picks the
// operation, and the bytes after it become its arguments, drawn through one cursor that moves
// forward only. The harness is created on the first input and kept, so an operation meets whatever
// state earlier inputs left in the program.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    bool Done() const { return mPosition >= mSize; }
    // Past the end this gives 0 and leaves the cursor alone, so an operation begun on the last
    // byte still gets a full set of arguments.
    std::uint8_t Byte() { return mPosition < mSize ? mData[mPosition++] : 0; }
    std::int16_t Word()
    {
        // The low byte is read in its own statement because C++ does not fix which operand of |
        // runs first. Bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF gives -1.
        const int low = Byte();
        return std::int16_t(low | (Byte() << 8));
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EngineHarness* harness = nullptr;
    if (!harness)
        harness = new EngineHarness();
    EngineHarness& h = *harness;
    Program& program = h.ProgramAt(0);
    Reader in(data, size);
    int steps = 0;
    while (!in.Done() && steps++ < 64)
    {
        switch (in.Byte() % 10)
        {
            case 0: // a chunk block of arbitrary words for any slot number
            {
                const int slot = in.Byte() % 48;
                const int length = in.Byte();
                // The block holds four words more than the length passed on, so length 0 still has
                // a block of 4 words and length 255 one of 259.
                std::vector<std::int16_t> block(std::size_t(length) + 4, 0);
                for (auto& word : block)
                    word = in.Word();
                program.PresetChunk(slot, length, block.data());
                break;
            }
            case 1: // a connection chunk piece
            {
                const int count = in.Byte() % 20;
                // With count 2 the block has 5 + 16 + 2 = 23 words and is passed with length 19,
                // the same difference of four as above.
                std::vector<std::int16_t> block(std::size_t(5 + 8 * count + 2), 0);
                for (auto& word : block)
                    word = in.Word();
                program.PresetChunk(kSlotProgramConnections, int(block.size()) - 4, block.data());
                break;
            }
            case 2: program.Configure(h.topModules); break;
            case 3: program.Release(); break;
            case 4: program.AssignVoices(in.Byte() & 127, in.Byte() & 127); break;
            case 5:
            {
                const int note = in.Byte() & 127;
                // A note-off is sent just for a key that is held, through the handler that fits
                // the current polyphony.
                if (program.HeldKeys().HasEventForNote(note))
                {
                    if (program.Header().MaxPolyphony() == 1)
                        program.MonoNoteOffEvent(note);
                    else
                        program.PolyNoteOffEvent(note);
                }
                break;
            }
            case 6:
            {
                std::int16_t words[8];
                for (auto& word : words)
                    word = in.Word();
                const int index = in.Byte() % 100;
                switch (in.Byte() % 3)
                {
                    case 0: program.AddConnection(index, words, 0); break;
                    case 1: program.RemoveConnection(index); break;
                    default: program.ReplaceConnection(index, words, 0); break;
                }
                break;
            }
            case 7:
            {
                float display = 0.0f;
                int unit = 0;
                const int slot = in.Byte() % 40;
                const int parameter = in.Byte() % 48;
                program.SetParameter(slot, parameter, in.Word(), display, unit);
                break;
            }
            case 8: h.SendAnalogVoice(0); break;
            default: h.RenderBlock(); break;
        }
    }
    // The next input meets this same program, so each one ends with a release.
    program.Release();
    return 0;
}
