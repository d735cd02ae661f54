#pragma once
// The instrument's host parameter table: which mapper serves which of the 1030 host indices, and
// the parameter caches saved inside programs ('cach') and multis ('cmul').

#include "processor_mappers/ParameterMapping.h"

#include <engine/Software/SoftwareKernelProgram.h>

#include <juce_core/juce_core.h>

namespace talvexsynth
{
class TalvexKernelProgram;
}

namespace Brivant::Processor
{
/**
    Part 1 uses kernel program 1 and the names "PROG1_...", part 2 program 2 and "PROG2_...". Each
    part has block A (0-91 / 92-183), block B (211-221 / 222-232) and block C (249-609 / 610-970);
    the multi indices are 184-210, 233-248, 971-1010, 1012 and 1025-1029.

    It limits the effect words of the chunks a load takes in (the kernel program's chunk
    limiter): a word that an effect parameter sets is held to what host values 0 ... 1 give.
*/
class TalvexParameters : public ParameterMapping, public talvexsynth::SoftwareKernelProgram::ChunkLimiter
{
public:
    /** Program cache records per part (blocks A, B and C). */
    static constexpr int kProgramCacheRecords = 464;
    /** Multi cache records (184-210, 233-248, 971-1010). */
    static constexpr int kMultiCacheRecords = 83;

    TalvexParameters(talvexsynth::TalvexKernelProgram* program, MapperManagerListener* listener);

    /** Creates the mappers, reports 0.0 for every index 0-1010 and limits the program's loads from now on. */
    void InitSpecific() override;
    /**
        The voice effect modules (slots 10-19 of programs 1-4), the bodies of the global effects
        (slots 35, 36) and the effects mixer's levels (slot 34): words held to their ranges.
    */
    void LimitChunk(int p, int slot, std::int16_t* chunk, int length) override;
    /** Creates every mapper and registers it at its indices. */
    void constructMappers();
    /** Reports 0.0 for every index 0-1010 (the notices of InitSpecific). */
    void initMappers();
    /** Prints every index below 1011 with its names and cached value. */
    void checkMappers();

    /** Writes the cache of part 0 or 1: local index, name without its first character, value. */
    bool SaveProgramCache(int part, juce::OutputStream* stream);
    /**
        Reads a program cache into part 0 or 1: records whose name matches the index's are cached
        and reported; records of an index outside the table are dropped. A version of 1 or less
        (0: none) then gives the velocity and aftertouch settings their defaults.
    */
    void LoadProgramCache(int part, juce::InputStream* stream, int version);
    /** Writes the multi cache: host index, name, value. */
    bool SaveMultiCache(juce::OutputStream* stream);
    /**
        Reads a multi cache: a record whose name is another multi index's moves there; records that
        name no multi index are dropped. The play and part settings are applied, the rest cached.
    */
    void LoadMultiCache(juce::InputStream* stream, int version);
    /** Applies the cached split key and then the cached multi mode again. */
    void ResetMultiParameters();

    /** Whether index is a multi index written to the multi cache (184-210, 233-248, 971-1010). */
    static bool IsMultiCacheIndex(int index);

private:
    void ConstructPart(int part);
    void ConstructMulti();
    /** Registers mapper at every index given, deleting it when none took it. */
    void Register(ParameterMapper* mapper, std::initializer_list<int> indices);

    talvexsynth::TalvexKernelProgram* mKernelProgram;
};
} // namespace Brivant::Processor
