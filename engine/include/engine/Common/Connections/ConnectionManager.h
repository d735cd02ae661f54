#pragma once
// A program's (or the top level's) list of modulation connections and the tables derived from it.

#include "engine/Common/Parameters/ModulesConf.h"
#include "engine/Common/Connections/ConnectionDescriptor.h"

#include <cstdint>

namespace talvexsynth
{

constexpr int kMaxConnections = 96;
constexpr int kMaxModulesPerList = kNumUsedSlots;
constexpr int kRemapEntries = 48;
constexpr std::uint8_t kNoEntry = 0xFF;

/**
    Heap of up to 96 descriptors, largest key at the root; Sort leaves them ascending.
*/
class DescriptorTree
{
public:
    /** Adds a descriptor (its level bits normalised); -1 when full, else 0. */
    int Put(ConnectionDescriptor descriptor);
    /** Sorts entries 1 ... n in ascending key order. */
    void Sort();
    int Count() const { return mCount - 1; }
    const ConnectionDescriptor& operator[](int i) const { return mEntries[i + 1]; }

private:
    int mCount = 1;
    ConnectionDescriptor mEntries[kMaxConnections + 1];
};

/**
    The connection list, kept sorted by (destination level, destination slot, destination input,
    tag), and the module tables derived from it: which slots become modules, their order (key
    trigger, keyboard follow, envelopes, VCAs, other voice modules, program modules, top modules),
    where each destination's connections start and how many reach each input port.
*/
class ConnectionManager
{
public:
    ConnectionManager();
    virtual ~ConnectionManager() = default;
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    /** Uses descriptors (96 entries) as the list storage, holding count entries. */
    void BindDescriptors(ConnectionDescriptor* descriptors, int count);

    /**
        Reads one piece of a connection chunk: descriptorCount serial descriptors from
        block[firstWord]; the last-piece flag is the low byte of block word 1. Descriptors whose
        slots do not resolve are dropped; the list never grows past 96 (the rest is skipped).
        On the last piece the list becomes the descriptors read and is processed.
    */
    virtual void ConnectionsPresetChunk(const std::int16_t* block, int firstWord, int descriptorCount,
                                        ConnectionDescriptor* descriptors);

    /** Inserts before the first entry with a key >= its own; position or -1 (full, bad slot or port). */
    virtual int AddConnection(int sourceSlot, int sourceOutput, int tag, int destinationSlot, int destinationInput,
                              std::int16_t amount, std::uint16_t offset, int flags);
    /** Overwrites the first entry not below the new key whose source is oldSourceSlot; position or -1. */
    virtual int ReplaceConnection(int oldSourceSlot, int ignored, int sourceSlot, int sourceOutput, int tag,
                                  int destinationSlot, int destinationInput, std::int16_t amount,
                                  std::uint16_t offset, int flags);
    /** Removes the first entry matching all five fields; position or -1. */
    virtual int RemoveConnection(int sourceSlot, int sourceOutput, int tag, int destinationSlot, int destinationInput);
    /** Inserts at index and reprocesses; remap (48 entries, may be nullptr) maps old to new module indices. */
    virtual int AddConnection(int index, const ConnectionDescriptor& descriptor, std::uint8_t* remap);
    /** Removes at index and reprocesses. */
    virtual int RemoveConnection(int index, std::uint8_t* remap);
    /** Overwrites at index; nothing is recomputed. */
    virtual int ReplaceConnection(int index, const ConnectionDescriptor& descriptor);
    virtual int SetConnectionAmount(int index, std::int16_t amount);
    /** Stores the upper half of the second word. */
    virtual int SetConnectionOffset(int index, std::uint16_t value);
    virtual int SetConnectionAmountAndFlags(int sourceSlot, int sourceOutput, int tag, int destinationSlot,
                                            int destinationInput, std::int16_t amount, std::uint16_t offset,
                                            int flags);

    /** Sorts descriptors by key (at most 96). */
    static void SortDescriptors(ConnectionDescriptor* descriptors, int count);

    /** Derives every table from the list. */
    void ProcessDescriptors(std::uint8_t* remap);
    /** Rebuilds the per-slot first-connection, input-base and input-counter tables. */
    void SetConnectionCounters();
    /** Removes every connection from or to slot and reprocesses; returns the number removed. */
    int RemoveModule(int slot);

    void DumpConnections() const;
    void DumpConnection(int i) const;

    int Count() const { return mCount; }
    const ConnectionDescriptor* Descriptors() const { return mList; }
    ConnectionDescriptor* Descriptors() { return mList; }
    const ConnectionDescriptor& At(int i) const { return mList[i]; }

    int KeyTriggerCount() const { return mKeyTriggerCount; }
    int KeyboardFollowCount() const { return mKeyboardFollowCount; }
    int EnvelopeCount() const { return mEnvelopeCount; }
    int VcaCount() const { return mVcaCount; }
    int VoiceModuleCount() const { return mVoiceModuleCount; }
    int ProgramModuleCount() const { return mProgramModuleCount; }
    int TopModuleCount() const { return mTopModuleCount; }
    int ModuleCount() const { return mModuleCount; }
    int VoiceConnectionCount() const { return mVoiceConnectionCount; }
    int VoiceOrProgramConnectionCount() const { return mVoiceOrProgramConnectionCount; }

    /** First module index of a level (voice, program, top). */
    int LevelModuleBase(int level) const;
    /** Number of modules of a level. */
    int ModuleCountOfLevel(int level) const;
    /** First and one-past-last connection positions of a level. */
    int ConnectionBegin(int level) const;
    int ConnectionEnd(int level) const;

    /** Module index of a slot, kNoEntry when the slot has no module. */
    std::uint8_t ModuleForSlot(int slot) const
    {
        return (slot >= 0 && slot < kNumUsedSlots) ? mModuleForSlot[slot] : kNoEntry;
    }
    std::uint8_t SlotForModule(int index) const
    {
        return (index >= 0 && index < kMaxModulesPerList) ? mSlotForModule[index] : kNoEntry;
    }
    std::uint8_t PoolForModule(int index) const
    {
        return (index >= 0 && index < kMaxModulesPerList) ? mPoolForModule[index] : kNoPool;
    }
    /** First connection position into slot, kNoEntry when none. */
    std::uint8_t FirstConnection(int slot) const
    {
        return (slot >= 0 && slot < kNumUsedSlots) ? mFirstConnectionForSlot[slot] : kNoEntry;
    }
    /** The slot's input counters (one per port), nullptr when nothing connects into it. */
    const std::uint8_t* InputCounters(int slot) const
    {
        if (slot < 0 || slot >= kNumUsedSlots || mInputBaseForSlot[slot] == kNoEntry)
            return nullptr;
        return &mInputCounters[mInputBaseForSlot[slot]];
    }
    const std::uint8_t* AllInputCounters() const { return mInputCounters; }

protected:
    /** True when a descriptor's slots and ports fit the tables. */
    static bool IsValid(const ConnectionDescriptor& descriptor);

    ConnectionDescriptor* mList;
    int mCount = 0;
    int mRunningTotal = 0;

    int mKeyTriggerCount = 0;
    int mKeyboardFollowCount = 0;
    int mEnvelopeCount = 0;
    int mVcaCount = 0;
    int mVoiceModuleCount = 0;
    int mProgramModuleCount = 0;
    int mTopModuleCount = 0;
    int mModuleCount = 0;
    int mVoiceConnectionCount = 0;
    int mVoiceOrProgramConnectionCount = 0;

    std::uint8_t mFirstConnectionForSlot[kNumUsedSlots];
    std::uint8_t mInputBaseForSlot[kNumUsedSlots];
    std::uint8_t mSlotForModule[kMaxModulesPerList];
    std::uint8_t mPoolForModule[kMaxModulesPerList];
    std::uint8_t mModuleForSlot[kNumUsedSlots];
    std::uint8_t mInputCounters[kNumInputCounters];

private:
    ConnectionDescriptor mOwnList[kMaxConnections];
};

} // namespace talvexsynth
