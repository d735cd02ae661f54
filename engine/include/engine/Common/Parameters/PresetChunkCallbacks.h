#pragma once
// Per-kind parameter readers: whole chunks and single parameters into parameter records.

#include "engine/Common/Parameters/ModuleParameters.h"
#include "engine/Common/Parameters/ModulesConf.h"

#include <array>
#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

/**
    Reads a whole chunk into a record. block is the chunk block (block word 0 first, so parameter n
    is block word n + 2) and holds at least length + 2 words; length is the chunk length in words.
*/
using PresetChunkProc = void (*)(const std::int16_t* block, int length, ModuleParameters* record,
                                 KernelGlobals* globals);

/**
    Stores one parameter (value, parameter number = chunk word index) into a record and reports
    its display value and display unit code.
*/
using GetMappedValueProc = void (*)(std::int16_t value, int parameter, float& display, int& unit,
                                    ModuleParameters* record, KernelGlobals* globals);

void NullPresetChunkProc(const std::int16_t*, int, ModuleParameters*, KernelGlobals*);
void NullGetMappedValueProc(std::int16_t, int, float&, int&, ModuleParameters*, KernelGlobals*);

/** The two tables of 64 readers indexed by kind; kinds without readers hold the null readers. */
struct PresetChunkCallbacks
{
    static const std::array<PresetChunkProc, kNumKinds> sPresetChunkProc;
    static const std::array<GetMappedValueProc, kNumKinds> sGetMappedValueProc;

    /** Reader of a kind (the null reader for kinds outside 0-63). */
    static PresetChunkProc ChunkReader(int kind)
    {
        return (kind >= 0 && kind < kNumKinds) ? sPresetChunkProc[std::size_t(kind)] : &NullPresetChunkProc;
    }
    static GetMappedValueProc ValueReader(int kind)
    {
        return (kind >= 0 && kind < kNumKinds) ? sGetMappedValueProc[std::size_t(kind)] : &NullGetMappedValueProc;
    }
};

} // namespace talvexsynth
