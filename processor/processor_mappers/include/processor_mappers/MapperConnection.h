#pragma once
// A modulation connection as the mappers name it, with the store operations they use on it.

namespace talvexsynth
{
class SoftwareKernelProgram;
}

namespace Brivant::Processor
{
/** Source slot.output -> destination slot.input with a 4-bit tag. */
struct MapperConnection
{
    int sourceSlot = 0;
    int sourceOutput = 0;
    int tag = 0;
    int destinationSlot = 0;
    int destinationInput = 0;

    bool ExistsIn(const talvexsynth::SoftwareKernelProgram& store, int program) const;
    /** The amount word, 0 when the connection does not exist. */
    int AmountIn(const talvexsynth::SoftwareKernelProgram& store, int program) const;
    /** Sets the amount word; nothing when the connection does not exist. */
    void SetAmount(talvexsynth::SoftwareKernelProgram& store, int program, int word) const;
    /** Adds the connection with flags 0; nothing when it exists or the list is full. */
    void Add(talvexsynth::SoftwareKernelProgram& store, int program, int word, int offset) const;
    void Remove(talvexsynth::SoftwareKernelProgram& store, int program) const;
    /**
        Replaces this connection, in its place in the list, by replacement (flags 0); false and
        nothing done when this connection does not exist (the store would otherwise overwrite
        another connection of the same source slot further down the list).
    */
    bool ReplaceBy(talvexsynth::SoftwareKernelProgram& store, int program, const MapperConnection& replacement,
                   int word, int offset) const;
    /** The same connection from another source. */
    MapperConnection WithSource(int slot, int output) const
    {
        return {slot, output, tag, destinationSlot, destinationInput};
    }
};
} // namespace Brivant::Processor
