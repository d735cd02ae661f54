#pragma once
// Ordered list of up to 32 notes: the held keys and the releasing notes of a program.

#include <cstdint>

namespace talvexsynth
{

/**
    A doubly linked list kept in 32 fixed items; 0xFF stands for none. The head is the oldest
    entry (or the lowest note in pitch order), the tail the newest (or highest).
*/
class KbEventList
{
public:
    static constexpr int kCapacity = 32;
    static constexpr std::uint8_t kNone = 0xFF;

    KbEventList() { Clear(); }

    /** Empties the list and chains all items as free in index order. */
    void Clear();

    /** True when an entry holds note; velocity receives its velocity. */
    bool HasEventForNote(int note, int* velocity = nullptr) const;

    /** Appends; a full list loses its head first. True when the list now holds one entry. */
    bool AddToTail(int note, int velocity);

    /** Inserts in ascending note order; -1 when full, else 0. */
    int Insert(int note, int velocity);

    /** Removes the newest entry holding note: 1 list became empty, 0 entries remain or list was empty, -1 not held. */
    int Remove(int note);

    int Count() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }
    bool IsFull() const { return mCount >= kCapacity; }
    /** Note of the head (oldest or lowest) entry, -1 when empty. */
    int HeadNote() const { return mHead == kNone ? -1 : mItems[mHead].note; }
    int HeadVelocity() const { return mHead == kNone ? 0 : mItems[mHead].velocity; }
    /** Note of the tail (newest or highest) entry, -1 when empty. */
    int TailNote() const { return mTail == kNone ? -1 : mItems[mTail].note; }
    int TailVelocity() const { return mTail == kNone ? 0 : mItems[mTail].velocity; }
    /** Number of items on the free list. */
    int FreeCount() const;
    /** Notes from head to tail into notes (up to kCapacity); returns the count. */
    int Notes(int* notes) const;

    int mProgramIndex = -1; ///< the owning program's index

private:
    struct Item
    {
        std::uint8_t next;
        std::uint8_t prev;
        std::uint8_t note;
        std::uint8_t velocity;
    };

    void Unlink(std::uint8_t index);
    std::uint8_t TakeFree();
    void LinkAfter(std::uint8_t index, std::uint8_t after);

    std::uint8_t mFreeHead;
    std::uint8_t mHead;
    std::uint8_t mTail;
    std::uint8_t mCount;
    /** No item left the free chain since the last Clear. */
    bool mCleared = false;
    Item mItems[kCapacity];
};

} // namespace talvexsynth
