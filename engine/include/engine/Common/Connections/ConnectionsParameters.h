#pragma once
// The connection slot's record (kind 50): the owning program and its descriptor storage.

#include "engine/Common/Parameters/ModuleParameters.h"
#include "engine/Common/Connections/ConnectionManager.h"

namespace talvexsynth
{

class Program;
struct KernelGlobals;

struct ConnectionsParameters : ModuleParameters
{
    Program* program = nullptr;
    ConnectionDescriptor descriptors[kMaxConnections];

    /**
        Reads one piece of a connection chunk into the program's list: piece 0 starts after the
        three chunk header words with (length - 3) / 8 descriptors, a later piece at block word 2
        with length / 8. After the last piece the program's connection counts are updated.
    */
    static void PresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
};

} // namespace talvexsynth
