/*
 * Keeps a list of connections and derives from it the dense module indices, the level ranges and
 * the number of connections per input. Lists are bound whole, arrive in pieces through
 * ConnectionsPresetChunk, or are edited entry by entry, addressed either by slots or by list
 * index. ProcessDescriptors rebuilds all derived tables, while SetConnectionCounters refreshes
 * just the per-input ones. The level ranges fit the list when its entries are grouped voice,
 * program, top.
 */
#include "engine/Common/Connections/ConnectionManager.h"

#include "Common/Kernel/Heap.h"

#include <cstdio>
#include <cstring>

namespace talvexsynth
{

// ---------------------------------------------------------------------------------------------
// DescriptorTree

namespace
{
// Largest key at the root.
bool KeyBefore(const ConnectionDescriptor& a, const ConnectionDescriptor& b)
{
    return a.Key() > b.Key();
}
} // namespace

int DescriptorTree::Put(ConnectionDescriptor descriptor)
{
    if (mCount > kMaxConnections)
        return -1;
    descriptor.NormaliseLevel();
    mEntries[mCount] = descriptor;
    // Sifts up while the new key is not smaller than its parent's.
    HeapSiftUp(mEntries, mCount++, [](const ConnectionDescriptor& parent, const ConnectionDescriptor& entry) {
        return entry.Key() < parent.Key();
    });
    return 0;
}

// Relies on Put having kept the largest key at the root, which leaves the entries in ascending key
// order. The second argument is the last index, not the count.
void DescriptorTree::Sort()
{
    HeapSort(mEntries, mCount - 1, KeyBefore);
}

// ---------------------------------------------------------------------------------------------
// ConnectionManager

ConnectionManager::ConnectionManager() : mList(mOwnList)
{
    // Filled first because ProcessDescriptors copies this table as the previous assignment before
    // clearing it.
    std::memset(mModuleForSlot, kNoEntry, sizeof(mModuleForSlot));
    ProcessDescriptors(nullptr);
}

// Points the manager at storage it does not own, or back at its own list on null. Clearing the
// running total drops a half-received load. The tables are not rebuilt here, so ProcessDescriptors
// must follow before they are read.
void ConnectionManager::BindDescriptors(ConnectionDescriptor* descriptors, int count)
{
    mList = descriptors ? descriptors : mOwnList;
    mCount = (count < 0) ? 0 : (count > kMaxConnections ? kMaxConnections : count);
    mRunningTotal = 0;
}

bool ConnectionManager::IsValid(const ConnectionDescriptor& d)
{
    const int src = d.SourceSlot();
    const int dst = d.DestinationSlot();
    // The slot tests come first so that dst is in range before it indexes the input table.
    return src < kNumUsedSlots && dst < kNumUsedSlots && d.DestinationInput() < ModulesConf::sModuleInputCount[dst];
}

// Appends the usable connections of one piece at the running total; mCount and the tables change
// when the last piece arrives. Rejected entries leave no gap: pieces of 31, 31 and 10 with two
// rejects in the first give running totals of 29, 60 and 70. Entries beyond kMaxConnections are
// dropped. The pieces of one load must all name the same destination array, and they keep their
// order of arrival.
void ConnectionManager::ConnectionsPresetChunk(const std::int16_t* block, int firstWord, int descriptorCount,
                                               ConnectionDescriptor* descriptors)
{
    if (!descriptors)
        descriptors = mList;
    int accepted = 0;
    for (int i = 0; i < descriptorCount && mRunningTotal + accepted < kMaxConnections; ++i)
    {
        ConnectionDescriptor d;
        if (d.Deserialize(block, firstWord + i * ConnectionDescriptor::kSerialWords))
            descriptors[mRunningTotal + accepted++] = d;
    }
    mRunningTotal += accepted;
    // A nonzero low byte in the block's second word marks the last piece.
    const bool lastPiece = (std::uint16_t(block[1]) & 0xFF) != 0;
    if (lastPiece)
    {
        mList = descriptors;
        mCount = mRunningTotal;
        mRunningTotal = 0;
        ProcessDescriptors(nullptr);
    }
}

int ConnectionManager::AddConnection(int sourceSlot, int sourceOutput, int tag, int destinationSlot,
                                     int destinationInput, std::int16_t amount, std::uint16_t offset, int flags)
{
    // Negative outputs and inputs must be refused before Make, which keeps four bits of each and
    // would turn -1 into 15.
    if (mCount >= kMaxConnections || sourceSlot < 0 || sourceSlot >= kNumUsedSlots || destinationSlot < 0
        || destinationSlot >= kNumUsedSlots || destinationInput < 0 || sourceOutput < 0)
        return -1;
    const ConnectionDescriptor d = ConnectionDescriptor::Make(sourceSlot, sourceOutput, tag, destinationSlot,
                                                              destinationInput, amount, offset, flags);
    if (!IsValid(d))
        return -1;
    // Finds the first entry whose key is not smaller, so a duplicate goes in front of its equal:
    // adding key 20 to 10, 20, 30 gives position 1. This needs a list already in ascending key
    // order.
    int position = 0;
    while (position < mCount && mList[position].Key() < d.Key())
        ++position;
    std::memmove(&mList[position + 1], &mList[position], sizeof(ConnectionDescriptor) * std::size_t(mCount - position));
    mList[position] = d;
    ++mCount;
    // Entries behind the insertion have moved, so the first-connection table is stale until this
    // runs.
    SetConnectionCounters();
    return position;
}

int ConnectionManager::ReplaceConnection(int oldSourceSlot, int, int sourceSlot, int sourceOutput, int tag,
                                         int destinationSlot, int destinationInput, std::int16_t amount,
                                         std::uint16_t offset, int flags)
{
    if (mCount < 1 || mCount > kMaxConnections - 1 || sourceSlot < 0 || sourceSlot >= kNumUsedSlots
        || destinationSlot < 0 || destinationSlot >= kNumUsedSlots)
        return -1;
    const ConnectionDescriptor d = ConnectionDescriptor::Make(sourceSlot, sourceOutput, tag, destinationSlot,
                                                              destinationInput, amount, offset, flags);
    if (!IsValid(d))
        return -1;
    // Entries from the old source with a key below the new one are passed over: with its keys at
    // 10 and 30, a new key of 20 overwrites the second.
    for (int i = 0; i < mCount; ++i)
        if (!(mList[i].Key() < d.Key()) && mList[i].SourceSlot() == oldSourceSlot)
        {
            mList[i] = d;
            return i;
        }
    return -1;
}

namespace
{
bool Matches(const ConnectionDescriptor& d, int sourceSlot, int sourceOutput, int tag, int destinationSlot,
             int destinationInput)
{
    return d.SourceSlot() == sourceSlot && d.SourceOutput() == sourceOutput && d.Tag() == tag
           && d.DestinationSlot() == destinationSlot && d.DestinationInput() == destinationInput;
}
} // namespace

int ConnectionManager::RemoveConnection(int sourceSlot, int sourceOutput, int tag, int destinationSlot,
                                        int destinationInput)
{
    for (int i = 0; i < mCount; ++i)
        if (Matches(mList[i], sourceSlot, sourceOutput, tag, destinationSlot, destinationInput))
        {
            std::memmove(&mList[i], &mList[i + 1], sizeof(ConnectionDescriptor) * std::size_t(mCount - i - 1));
            --mCount;
            SetConnectionCounters();
            return i;
        }
    return -1;
}

int ConnectionManager::SetConnectionAmountAndFlags(int sourceSlot, int sourceOutput, int tag, int destinationSlot,
                                                   int destinationInput, std::int16_t amount, std::uint16_t offset,
                                                   int flags)
{
    for (int i = 0; i < mCount; ++i)
        if (Matches(mList[i], sourceSlot, sourceOutput, tag, destinationSlot, destinationInput))
        {
            mList[i].SetFlags(flags);
            mList[i].word1 = std::uint16_t(amount) | (std::uint32_t(offset) << 16);
            return i;
        }
    return -1;
}

// Inserts at the caller's position, where mCount appends; keys are not compared, so keeping the
// order is up to the caller. Unlike the slot-based overload it rebuilds all tables, and it can
// report how module indices moved through remap.
int ConnectionManager::AddConnection(int index, const ConnectionDescriptor& descriptor, std::uint8_t* remap)
{
    if (index < 0 || index > mCount || mCount >= kMaxConnections || !IsValid(descriptor))
        return -1;
    std::memmove(&mList[index + 1], &mList[index], sizeof(ConnectionDescriptor) * std::size_t(mCount - index));
    mList[index] = descriptor;
    ++mCount;
    ProcessDescriptors(remap);
    return 0;
}

int ConnectionManager::RemoveConnection(int index, std::uint8_t* remap)
{
    if (index < 0 || index >= mCount)
        return -1;
    std::memmove(&mList[index], &mList[index + 1], sizeof(ConnectionDescriptor) * std::size_t(mCount - index - 1));
    --mCount;
    ProcessDescriptors(remap);
    return 0;
}

// Overwrites in place; the tables and counters still describe the former entry until
// ProcessDescriptors runs.
int ConnectionManager::ReplaceConnection(int index, const ConnectionDescriptor& descriptor)
{
    if (index < 0 || index >= mCount || !IsValid(descriptor))
        return -1;
    mList[index] = descriptor;
    return 0;
}

int ConnectionManager::SetConnectionAmount(int index, std::int16_t amount)
{
    if (index < 0 || index >= mCount)
        return -1;
    mList[index].SetAmount(amount);
    return 0;
}

int ConnectionManager::SetConnectionOffset(int index, std::uint16_t value)
{
    if (index < 0 || index >= mCount)
        return -1;
    mList[index].SetOffset(value);
    return 0;
}

// Sorts through a local heap and copies back, so the entries also return with the level bits that
// Put normalised. Those beyond kMaxConnections are neither read nor changed.
void ConnectionManager::SortDescriptors(ConnectionDescriptor* descriptors, int count)
{
    DescriptorTree tree;
    if (count > kMaxConnections)
        count = kMaxConnections;
    for (int i = 0; i < count; ++i)
        tree.Put(descriptors[i]);
    tree.Sort();
    for (int i = 0; i < tree.Count(); ++i)
        descriptors[i] = tree[i];
}

// Gathers slots from the sources of valid connections, and voice VCAs from destinations too, then
// numbers them group by group: key trigger, keyboard follow, envelopes, VCAs, other voice modules,
// program modules, top modules. One key trigger, two envelopes and one VCA thus get indices 0, 1-2
// and 3. The seen flags keep a slot from being numbered twice.
void ConnectionManager::ProcessDescriptors(std::uint8_t* remap)
{
    bool seen[kNumUsedSlots] = {};
    int keyTrigger = -1;
    int keyboardFollow = -1;
    std::uint8_t envelopes[kNumUsedSlots], vcas[kNumUsedSlots], others[kNumUsedSlots];
    std::uint8_t programs[kNumUsedSlots], tops[kNumUsedSlots];
    int nEnv = 0, nVca = 0, nOther = 0, nProg = 0, nTop = 0;
    int voiceConnections = 0, voiceOrProgramConnections = 0;

    for (int j = 0; j < mCount; ++j)
    {
        const ConnectionDescriptor& d = mList[j];
        if (!IsValid(d))
            continue;
        const int level = d.DestinationLevel();
        if (level == kLevelVoice)
            ++voiceConnections;
        // Includes the voice entries, which makes it the end index of the program range: 10 voice
        // and 4 program connections give 10 and 14.
        if (level == kLevelVoice || level == kLevelProgram)
            ++voiceOrProgramConnections;
        const int dst = d.DestinationSlot();
        // Done before the source test, whose continue would skip it; a voice VCA that feeds
        // nothing further still gets an index this way.
        if (ModulesConf::sModuleKind[dst] == kKindVca && !seen[dst])
        {
            seen[dst] = true;
            if (dst < kFirstProgramSlot)
                vcas[nVca++] = std::uint8_t(dst);
        }
        const int src = d.SourceSlot();
        if (seen[src])
            continue;
        seen[src] = true;
        if (src < kFirstProgramSlot)
        {
            switch (ModulesConf::sModuleKind[src])
            {
                case kKindKeyTrigg:
                    // The first key trigger found gets the leading index; further ones join the
                    // other voice modules.
                    if (keyTrigger < 0)
                        keyTrigger = src;
                    else
                        others[nOther++] = std::uint8_t(src);
                    break;
                case kKindKeyboardFollow:
                    if (keyboardFollow < 0)
                        keyboardFollow = src;
                    else
                        others[nOther++] = std::uint8_t(src);
                    break;
                case kKindEnvelope: envelopes[nEnv++] = std::uint8_t(src); break;
                case kKindVca: vcas[nVca++] = std::uint8_t(src); break;
                default: others[nOther++] = std::uint8_t(src); break;
            }
        }
        else if (src < kFirstTopSlot)
            programs[nProg++] = std::uint8_t(src);
        else
            tops[nTop++] = std::uint8_t(src);
    }

    // Saved before the clearing below, since remap needs both the old and the new index of a slot.
    std::uint8_t oldModuleForSlot[kNumUsedSlots];
    std::memcpy(oldModuleForSlot, mModuleForSlot, sizeof(oldModuleForSlot));
    std::memset(mModuleForSlot, kNoEntry, sizeof(mModuleForSlot));
    std::memset(mSlotForModule, kNoEntry, sizeof(mSlotForModule));
    std::memset(mPoolForModule, kNoPool, sizeof(mPoolForModule));

    int index = 0;
    auto assign = [&](int slot) {
        mSlotForModule[index] = std::uint8_t(slot);
        mPoolForModule[index] = ModulesConf::sModulePoolsId[ModulesConf::sModuleKind[slot]];
        mModuleForSlot[slot] = std::uint8_t(index);
        ++index;
    };
    if (keyTrigger >= 0)
        assign(keyTrigger);
    if (keyboardFollow >= 0)
        assign(keyboardFollow);
    for (int i = 0; i < nEnv; ++i)
        assign(envelopes[i]);
    for (int i = 0; i < nVca; ++i)
        assign(vcas[i]);
    for (int i = 0; i < nOther; ++i)
        assign(others[i]);
    // Taken between the groups, so the indices below it are the voice modules and it is itself the
    // first program index.
    const int voiceModules = index;
    for (int i = 0; i < nProg; ++i)
        assign(programs[i]);
    for (int i = 0; i < nTop; ++i)
        assign(tops[i]);

    // The caller's array must hold kRemapEntries bytes. A module that moved from index 3 to 2
    // gives remap[3] = 2, and one no longer numbered gives kNoEntry.
    if (remap)
    {
        std::memset(remap, kNoEntry, kRemapEntries);
        for (int slot = 0; slot < kNumUsedSlots; ++slot)
            if (oldModuleForSlot[slot] != kNoEntry && oldModuleForSlot[slot] < kRemapEntries)
                remap[oldModuleForSlot[slot]] = mModuleForSlot[slot];
    }

    mKeyTriggerCount = keyTrigger >= 0 ? 1 : 0;
    mKeyboardFollowCount = keyboardFollow >= 0 ? 1 : 0;
    mEnvelopeCount = nEnv;
    mVcaCount = nVca;
    mVoiceModuleCount = voiceModules;
    mProgramModuleCount = nProg;
    mTopModuleCount = nTop;
    mModuleCount = index;
    mVoiceConnectionCount = voiceConnections;
    mVoiceOrProgramConnectionCount = voiceOrProgramConnections;
    SetConnectionCounters();
}

// Counts connections per input in one flat array, where a destination slot's inputs start at its
// base: base 20 and input 2 count in entry 22. The index of a slot's first connection is held in a
// byte, so list indices must stay below kNoEntry.
void ConnectionManager::SetConnectionCounters()
{
    std::memset(mFirstConnectionForSlot, kNoEntry, sizeof(mFirstConnectionForSlot));
    std::memset(mInputBaseForSlot, kNoEntry, sizeof(mInputBaseForSlot));
    std::memset(mInputCounters, 0, sizeof(mInputCounters));
    for (int j = 0; j < mCount; ++j)
    {
        const ConnectionDescriptor& d = mList[j];
        if (!IsValid(d))
            continue;
        const int dst = d.DestinationSlot();
        const int base = ModulesConf::sIndexToInputCountersForModule[dst];
        if (base < 0)
            continue;
        if (mFirstConnectionForSlot[dst] == kNoEntry)
        {
            mFirstConnectionForSlot[dst] = std::uint8_t(j);
            mInputBaseForSlot[dst] = std::uint8_t(base);
        }
        ++mInputCounters[base + d.DestinationInput()];
    }
}

int ConnectionManager::RemoveModule(int slot)
{
    int removed = 0;
    // The index is not advanced after a removal, because the next entry has slid into place i. A
    // connection from the slot to itself counts once.
    for (int i = 0; i < mCount;)
    {
        if (mList[i].SourceSlot() == slot || mList[i].DestinationSlot() == slot)
        {
            std::memmove(&mList[i], &mList[i + 1], sizeof(ConnectionDescriptor) * std::size_t(mCount - i - 1));
            --mCount;
            ++removed;
        }
        else
            ++i;
    }
    ProcessDescriptors(nullptr);
    return removed;
}

// First module index of a level, in the order ProcessDescriptors numbers them: 12 voice and 2
// program modules give bases 0, 12 and 14. Other level values are taken as top.
int ConnectionManager::LevelModuleBase(int level) const
{
    switch (level)
    {
        case kLevelVoice: return 0;
        case kLevelProgram: return mVoiceModuleCount;
        default: return mVoiceModuleCount + mProgramModuleCount;
    }
}

int ConnectionManager::ModuleCountOfLevel(int level) const
{
    switch (level)
    {
        case kLevelVoice: return mVoiceModuleCount;
        case kLevelProgram: return mProgramModuleCount;
        default: return mTopModuleCount;
    }
}

// Together with ConnectionEnd this bounds a half-open range of list indices. End values of 10, 14
// and 17 give entries 0-9, 10-13 and 14-16, provided the list is grouped by level and has no
// invalid entries, which the counts leave out.
int ConnectionManager::ConnectionBegin(int level) const
{
    switch (level)
    {
        case kLevelVoice: return 0;
        case kLevelProgram: return mVoiceConnectionCount;
        default: return mVoiceOrProgramConnectionCount;
    }
}

int ConnectionManager::ConnectionEnd(int level) const
{
    switch (level)
    {
        case kLevelVoice: return mVoiceConnectionCount;
        case kLevelProgram: return mVoiceOrProgramConnectionCount;
        default: return mCount;
    }
}

namespace
{
// The names and the placeholder for an unknown slot or level are all six characters wide, so the
// printed columns line up.
const char* LevelName(int slot)
{
    static const char* const kNames[] = {"VOICE_", " PROG_", "  TOP_"};
    if (slot < 0 || slot >= kNumSlots)
        return "????? ";
    const int level = ModulesConf::sModuleLevel[slot];
    return level <= 2 ? kNames[level] : "????? ";
}
} // namespace

void ConnectionManager::DumpConnection(int i) const
{
    if (i < 0 || i >= mCount)
        return;
    const ConnectionDescriptor& d = mList[i];
    const int src = d.SourceSlot();
    const int dst = d.DestinationSlot();
    const int srcKind = src < kNumSlots ? ModulesConf::sModuleKind[src] : 0;
    const int dstKind = dst < kNumSlots ? ModulesConf::sModuleKind[dst] : 0;
    const int srcInstance = src < kNumSlots ? ModulesConf::sModuleInstanceNum[src] : 0;
    const int dstInstance = dst < kNumSlots ? ModulesConf::sModuleInstanceNum[dst] : 0;
    std::printf("src [id %02d token %02d] %s%s%d  out %d) -> (dst [id %02d token %02d] %s%s%d / inp %d\n", src,
                int(ModuleForSlot(src)), LevelName(src), ShortModuleName[srcKind], srcInstance, d.SourceOutput(), dst,
                int(ModuleForSlot(dst)), LevelName(dst), ShortModuleName[dstKind], dstInstance, d.DestinationInput());
}

void ConnectionManager::DumpConnections() const
{
    for (int i = 0; i < mCount; ++i)
        DumpConnection(i);
}

} // namespace talvexsynth
