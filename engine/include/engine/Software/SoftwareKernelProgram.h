#pragma once
// The control side's copy of every parameter chunk and connection list, and the program streams.

#include "engine/Software/PresetStreams.h"

#include <engine/Common/Connections/ConnectionManager.h>
#include <engine/Common/Parameters/ModulesConf.h>

#include <cstdint>

namespace talvexsynth
{

class IHostNotifier;
class SoftwareKernel;

/**
    Program numbers: 0 is the multi (the kernel's top level), 1-4 the kernel's programs 0-3. Every
    change is stored here first and then posted to the kernel as a message; saves and loads go
    through the program stream (chunks of 16-bit little-endian words, one after another). Control
    thread only. PostConstruct must run before any other call.
*/
class SoftwareKernelProgram
{
public:
    /**
        Holds the words of every chunk a load takes in to what they may be, before the chunk is
        stored for good and sent: values read from a stream are limited to the ranges a host
        value can give. Implemented by whoever knows those ranges (the host parameter table).
    */
    class ChunkLimiter
    {
    public:
        /** Limits the words 3 ... length - 1 of the chunk of (p, slot) in place. */
        virtual void LimitChunk(int p, int slot, std::int16_t* chunk, int length) = 0;

    protected:
        ~ChunkLimiter() = default;
    };

    static constexpr int kNumStorePrograms = 4;
    static constexpr int kConnectionPiece = 31;
    /** Top-level slots with a stored chunk, in the order of the multi area. */
    static constexpr int kTopSlots[7] = {33, 34, 35, 36, 37, 40, 32};
    static constexpr int kTopLengths[7] = {47, 29, 40, 40, 40, 15, 6};

    explicit SoftwareKernelProgram(SoftwareKernel& kernel);
    virtual ~SoftwareKernelProgram() = default;
    SoftwareKernelProgram(const SoftwareKernelProgram&) = delete;
    SoftwareKernelProgram& operator=(const SoftwareKernelProgram&) = delete;

    /** Builds the chunk tables, keeps value as the reset word 3 and resets every chunk. */
    void PostConstruct(int value);
    /** Gives every stored chunk its reset contents; nothing is posted. */
    void Reset(int value);
    /** Writes the defaults of kind into chunk (at least the kind's length; nothing for unknown kinds). */
    static void ResetChunk(std::int16_t* chunk, int kind, int instance, int level);
    /** Resets one stored chunk of program programIndex + 1 as Reset does; nothing is posted. */
    void ResetChunk(int programIndex, int slot, int value);
    /** Length in words of the defaults of kind, 0 for kinds without one. */
    static int KindChunkLength(int kind);

    void EnableProgram(int p);
    void DisableProgram(int p);
    void NewPreset(int p);
    void PresetEnd(int p);

    /** Stores int(value x 16384) at word storeIndex (param when -1) and posts the change of param. */
    void setParameter(int p, int slot, int param, float value, int storeIndex = -1, int request = -1);
    /** The same with the low 16 bits of an integer value. */
    void setParameter(int p, int slot, int param, int value, int storeIndex = -1, int request = -1);
    /** The stored word (0 outside the chunk). */
    int getParameter(int p, int slot, int word) const;
    float getFloatParameter(int p, int slot, int word) const;
    /** The stored chunk and its length; nullptr and 0 when (p, slot) has none. */
    std::int16_t* GetParamChunk(int p, int slot, int& length);
    const std::int16_t* GetParamChunk(int p, int slot, int& length) const;

    /** Posts the whole stored chunk (never the connection slot). */
    void SendChunk(int p, int slot);
    /** Posts the program's whole connection list. */
    void SendConnectionsChunk(int p);

    int GetConnIndex(int p, int src, int srcOut, int tag, int dst, int dstIn) const;
    int GetConnAmount(int p, int src, int srcOut, int tag, int dst, int dstIn) const;
    void setConnectionAmount(int p, unsigned src, unsigned srcOut, unsigned tag, unsigned dst, unsigned dstIn,
                             int amount, unsigned spare = 0);
    void SetConnAmount(int p, unsigned src, unsigned srcOut, unsigned tag, unsigned dst, unsigned dstIn, int amount);
    /** The list's count when the connection exists, else the insertion index or -1 (full). */
    int addConnection(int p, unsigned src, unsigned srcOut, unsigned tag, unsigned dst, unsigned dstIn, int amount,
                      int offset, unsigned flags);
    int replaceConnection(int p, unsigned oldSrc, unsigned ignored, unsigned src, unsigned srcOut, unsigned tag,
                          unsigned dst, unsigned dstIn, int amount, int offset, unsigned flags);
    /** The index removed, -1 when nothing matched. */
    int removeConnection(int p, unsigned src, unsigned srcOut, unsigned tag, unsigned dst, unsigned dstIn);

    /** Replaces the program's connection list (n connections, at most 96), sent in pieces of 31. */
    void LoadConnections(int p, const ConnectionDescriptor* list, int n);
    /** The same with n connections read from a stream; 0 or the status of a failed read. */
    int LoadConnections(int p, PresetInputStream& in, int n);

    /** Reads a program stream into the store and the kernel; 0, or -1 / the stream's status on a bad stream. */
    int LoadProgram(int p, PresetInputStream& in);
    /** Writes one stored chunk unless its word 3 is -1. */
    int writeChunkToStream(int p, int slot, PresetOutputStream& out) const;
    /** Writes the program stream of program p (1-4). */
    int SaveProgram(int p, PresetOutputStream& out) const;

    void DumpConnections() const;

    const ConnectionManager& Connections(int p) const { return mManagers[p - 1]; }
    int ResetValue() const { return mResetValue; }
    void SetNotifier(IHostNotifier* notifier) { mNotifier = notifier; }
    /** The limiter of loaded chunks (not owned; none by default). */
    void SetChunkLimiter(ChunkLimiter* limiter) { mChunkLimiter = limiter; }
    IHostNotifier* Notifier() const { return mNotifier; }
    SoftwareKernel& Kernel() const { return mKernel; }

protected:
    /** Stored chunk of (p, slot), nullptr when it has none. */
    std::int16_t* Chunk(int p, int slot) const;
    /** Stored length of (p, slot): the top slot's fixed length, else word 2 bounded by the storage. */
    int ChunkLength(int p, int slot) const;
    static bool ValidProgram(int p) { return p >= 1 && p <= kNumStorePrograms; }

    IHostNotifier* mNotifier = nullptr;
    ChunkLimiter* mChunkLimiter = nullptr;
    SoftwareKernel& mKernel;

private:
    static constexpr int kProgramChunkWords = 937; ///< slots 0-27 (910 words) and 29-31
    static constexpr int kTopChunkWords = 217;

    static int TopIndex(int slot);
    void ResetTopArea(int value);
    /** Posts n connections in serial form in pieces of 31, reading each piece into the store first. */
    void PostConnectionWords(int p, const std::int16_t* words, int n);

    std::int16_t mTopArea[kTopChunkWords] = {};
    std::int16_t mProgramWords[kNumStorePrograms][kProgramChunkWords] = {};
    ConnectionDescriptor mDescriptors[kNumStorePrograms][kMaxConnections];
    std::int16_t* mChunkAddress[kNumStorePrograms][kNumProgramSlots] = {};
    ConnectionManager mManagers[kNumStorePrograms];
    int mResetValue = -1;
};

} // namespace talvexsynth
