/*
 * Keeps note events in a fixed array threaded by two linked chains, one for used entries and one
 * for free ones, so adding and removing allocates nothing. Links are array indices with kNone as
 * the end mark. TakeFree and LinkAfter move an entry into the used chain, and Unlink moves it
 * back. AddToTail keeps arrival order while Insert keeps notes ascending, so mixing the two in one
 * list loses the sorting.
 */
#include "engine/Common/ProgramStuff/KbEventList.h"

namespace talvexsynth
{

void KbEventList::Clear()
{
    // Nothing was taken from the free chain since the last clear: the list is as a clear leaves it.
    if (mCleared)
        return;
    mCleared = true;
    for (int k = 0; k < kCapacity; ++k)
    {
        mItems[k].next = std::uint8_t(k + 1 < kCapacity ? k + 1 : kNone);
        mItems[k].prev = std::uint8_t(k > 0 ? k - 1 : kNone);
        mItems[k].note = 0;
        mItems[k].velocity = 0;
    }
    mFreeHead = 0;
    mHead = kNone;
    mTail = kNone;
    mCount = 0;
}

bool KbEventList::HasEventForNote(int note, int* velocity) const
{
    // The guard caps the walk at kCapacity steps; velocity is written on a hit alone.
    int guard = 0;
    for (std::uint8_t i = mHead; i != kNone && guard < kCapacity; i = mItems[i].next, ++guard)
        if (mItems[i].note == note)
        {
            if (velocity)
                *velocity = mItems[i].velocity;
            return true;
        }
    return false;
}

std::uint8_t KbEventList::TakeFree()
{
    // Set even when the chain turns out empty, so the next Clear does its full work.
    mCleared = false;
    const std::uint8_t index = mFreeHead;
    if (index != kNone)
    {
        mFreeHead = mItems[index].next;
        if (mFreeHead != kNone)
            mItems[mFreeHead].prev = kNone;
    }
    return index;
}

void KbEventList::Unlink(std::uint8_t index)
{
    Item& item = mItems[index];
    if (item.prev != kNone)
        mItems[item.prev].next = item.next;
    else
        mHead = item.next;
    if (item.next != kNone)
        mItems[item.next].prev = item.prev;
    else
        mTail = item.prev;
    --mCount;
    item.note = 0;
    item.prev = kNone;
    // The freed entry goes to the front of the free chain, so TakeFree hands it out next.
    item.next = mFreeHead;
    if (mFreeHead != kNone)
        mItems[mFreeHead].prev = index;
    mFreeHead = index;
}

void KbEventList::LinkAfter(std::uint8_t index, std::uint8_t after)
{
    Item& item = mItems[index];
    item.prev = after;
    if (after == kNone)
    {
        item.next = mHead;
        if (mHead != kNone)
            mItems[mHead].prev = index;
        mHead = index;
    }
    else
    {
        item.next = mItems[after].next;
        mItems[after].next = index;
        if (item.next != kNone)
            mItems[item.next].prev = index;
    }
    if (item.next == kNone)
        mTail = index;
    ++mCount;
}

bool KbEventList::AddToTail(int note, int velocity)
{
    // A full list drops its head entry to make room, whereas Insert refuses.
    if (IsFull() && mHead != kNone)
        Unlink(mHead);
    const std::uint8_t index = TakeFree();
    if (index == kNone)
        return false;
    mItems[index].note = std::uint8_t(note);
    mItems[index].velocity = std::uint8_t(velocity);
    LinkAfter(index, mTail);
    return mCount == 1;
}

int KbEventList::Insert(int note, int velocity)
{
    if (IsFull())
        return -1;
    // Walks back past higher notes, so equal notes stay in arrival order: with 60 and 67 held, 64
    // goes after 60.
    std::uint8_t after = mTail;
    int guard = 0;
    while (after != kNone && mItems[after].note > note && guard++ < kCapacity)
        after = mItems[after].prev;
    const std::uint8_t index = TakeFree();
    if (index == kNone)
        return -1;
    mItems[index].note = std::uint8_t(note);
    mItems[index].velocity = std::uint8_t(velocity);
    LinkAfter(index, after);
    return 0;
}

int KbEventList::Remove(int note)
{
    if (mCount == 0)
        return 0;
    int guard = 0;
    // Searching from the tail takes the newest of duplicate notes. 1 means the list became empty
    // and -1 that the note was absent; a list already empty gives 0.
    for (std::uint8_t i = mTail; i != kNone && guard < kCapacity; i = mItems[i].prev, ++guard)
        if (mItems[i].note == note)
        {
            Unlink(i);
            return mCount == 0 ? 1 : 0;
        }
    return -1;
}

int KbEventList::FreeCount() const
{
    int n = 0;
    for (std::uint8_t i = mFreeHead; i != kNone && n <= kCapacity; i = mItems[i].next)
        ++n;
    return n;
}

int KbEventList::Notes(int* notes) const
{
    int n = 0;
    for (std::uint8_t i = mHead; i != kNone && n < kCapacity; i = mItems[i].next)
        notes[n++] = mItems[i].note;
    return n;
}

} // namespace talvexsynth
