/*
 * Applies one connection description, made of source slot and output, tag, and destination slot
 * and input, to a program in the kernel store. The object holds no amount or program itself;
 * callers pass these with each call, so one description can serve several programs.
 */
#include "processor_mappers/MapperConnection.h"

#include <engine/Software/SoftwareKernelProgram.h>

namespace Brivant::Processor
{
bool MapperConnection::ExistsIn(const talvexsynth::SoftwareKernelProgram& store, int program) const
{
    return store.GetConnIndex(program, sourceSlot, sourceOutput, tag, destinationSlot, destinationInput) != -1;
}

// Returns the store's integer word unscaled; use ExistsIn to learn whether the connection is
// there.
int MapperConnection::AmountIn(const talvexsynth::SoftwareKernelProgram& store, int program) const
{
    return store.GetConnAmount(program, sourceSlot, sourceOutput, tag, destinationSlot, destinationInput);
}

void MapperConnection::SetAmount(talvexsynth::SoftwareKernelProgram& store, int program, int word) const
{
    store.setConnectionAmount(program, unsigned(sourceSlot), unsigned(sourceOutput), unsigned(tag),
                              unsigned(destinationSlot), unsigned(destinationInput), word);
}

void MapperConnection::Add(talvexsynth::SoftwareKernelProgram& store, int program, int word, int offset) const
{
    store.addConnection(program, unsigned(sourceSlot), unsigned(sourceOutput), unsigned(tag),
                        unsigned(destinationSlot), unsigned(destinationInput), word, offset, 0);
}

void MapperConnection::Remove(talvexsynth::SoftwareKernelProgram& store, int program) const
{
    store.removeConnection(program, unsigned(sourceSlot), unsigned(sourceOutput), unsigned(tag),
                           unsigned(destinationSlot), unsigned(destinationInput));
}

// Returns false and changes nothing if this connection is absent. The store receives only the
// source of the old connection; tag and destination come from the replacement, so this object's
// own tag and destination matter only for the check.
bool MapperConnection::ReplaceBy(talvexsynth::SoftwareKernelProgram& store, int program,
                                 const MapperConnection& replacement, int word, int offset) const
{
    if (!ExistsIn(store, program))
        return false;
    store.replaceConnection(program, unsigned(sourceSlot), unsigned(sourceOutput), unsigned(replacement.sourceSlot),
                            unsigned(replacement.sourceOutput), unsigned(replacement.tag),
                            unsigned(replacement.destinationSlot), unsigned(replacement.destinationInput), word,
                            offset, 0);
    return true;
}
} // namespace Brivant::Processor
