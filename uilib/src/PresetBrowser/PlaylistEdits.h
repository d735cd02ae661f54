#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Brivant::JuceBrivantLib
{
/**
    The user's playlist edits that the playlist file does not hold yet, kept as the state each one
    left: the playlists named (created or renamed), deleted or moved, the slots filled or emptied and
    the presets taken out of a playlist. Numbers are the playlists' numbers in the catalogue; a
    playlist of the file is followed by its number in the file (Destination).

    What reads them: the rebuild's reconciliation with the file leaves them alone, a catalogue that
    another program reconciled gets them back, and a file written while the catalogue lacks some of
    the file's playlists takes them over the file's own. Not thread-safe: its owner locks.
*/
class PlaylistEdits
{
public:
    /** The destination of a playlist of the file that the user deleted. */
    static constexpr int kGone = -1;

    /** A playlist the user created or renamed. */
    struct Named
    {
        std::string name;
        bool factory = false;
    };

    /** True when no edit waits for the file. */
    bool IsEmpty() const;
    /** Forgets every edit (the file holds them now). */
    void Clear();

    /** Playlist number was created or renamed. */
    void SetNamed(int number, const std::string& name, bool factory);
    /** A slot of playlist number took the preset at path, or was emptied (path empty). */
    void SetSlot(int number, int slot, const std::string& path);
    /** The preset at path was taken out of playlist number, emptying those slots. */
    void SetRemoved(int number, const std::string& path, const std::vector<int>& emptiedSlots);
    /** Playlist number was deleted. */
    void SetDeleted(int number);
    /**
        The playlists of the numbers from moved to number to, with their name and factory flag; slots
        are the slots it holds there (slot, path), the filled ones marking it as the user's.
    */
    void SetMoved(const std::vector<int>& from, int to, const std::string& name, bool factory,
                  const std::vector<std::pair<int, std::string>>& slots);

    /** Where the playlist that the file numbers fileNumber is now; kGone when the user deleted it. */
    int Destination(int fileNumber) const;
    /** The playlist's name is the user's. */
    bool IsNamed(int number) const;
    /** The user named the playlist, or changed a slot of it. */
    bool IsTouched(int number) const;
    /** The slot holds what the user put there (or emptied). */
    bool IsSlotTouched(int number, int slot) const;
    /** The user took the preset at path out of the playlist. */
    bool IsRemoved(int number, const std::string& path) const;
    /** One of the slots the user filled holds the preset at path. */
    bool HoldsTouched(int number, const std::string& path) const;

    /** The numbers that no playlist may take back: deleted, or left by a move. */
    const std::set<int>& GetGone() const { return mGone; }
    /** The playlists the user named, by number. */
    const std::map<int, Named>& GetNamed() const { return mNamed; }
    /** The slots the user filled (path) or emptied (""), by (number, slot). */
    const std::map<std::pair<int, int>, std::string>& GetSlots() const { return mSlots; }
    /** The presets the user took out, by (number, path). */
    const std::set<std::pair<int, std::string>>& GetRemoved() const { return mRemoved; }

private:
    /** Forgets what playlist number held: its name, its slots and the presets taken out of it. */
    void ForgetContent(int number);

    // The file's playlists that are not at their own number: number in the file -> number now or kGone.
    std::map<int, int> mMoved;
    std::set<int> mGone;
    std::map<int, Named> mNamed;
    std::map<std::pair<int, int>, std::string> mSlots;
    std::set<std::pair<int, std::string>> mRemoved;
};
} // namespace Brivant::JuceBrivantLib
