/*
 * Records pending playlist edits as resulting state rather than as a log, so a later edit
 * overwrites or drops what it supersedes. Names, slots and removals are keyed by the playlist's
 * current number, while mMoved leads from the number in the file to the current one. Moves and
 * deletions therefore rewrite both sides, and the queries are plain lookups.
 */
#include "PresetBrowser/PlaylistEdits.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace Brivant::JuceBrivantLib
{
bool PlaylistEdits::IsEmpty() const
{
    return mMoved.empty() && mGone.empty() && mNamed.empty() && mSlots.empty() && mRemoved.empty();
}

void PlaylistEdits::Clear()
{
    *this = PlaylistEdits();
}

void PlaylistEdits::SetNamed(int number, const std::string& name, bool factory)
{
    mNamed[number] = {name, factory};
    // A number that was deleted or vacated is in use again once it is named.
    mGone.erase(number);
}

void PlaylistEdits::SetSlot(int number, int slot, const std::string& path)
{
    mSlots[{number, slot}] = path;
}

void PlaylistEdits::SetRemoved(int number, const std::string& path, const std::vector<int>& emptiedSlots)
{
    mRemoved.emplace(number, path);
    // The slots stay as entries with an empty path, so IsSlotTouched still reports them.
    for (const int slot : emptiedSlots)
        mSlots[{number, slot}].clear();
}

void PlaylistEdits::ForgetContent(int number)
{
    mNamed.erase(number);
    for (auto slot = mSlots.begin(); slot != mSlots.end();)
        slot = slot->first.first == number ? mSlots.erase(slot) : std::next(slot);
    for (auto removed = mRemoved.begin(); removed != mRemoved.end();)
        removed = removed->first == number ? mRemoved.erase(removed) : std::next(removed);
}

void PlaylistEdits::SetDeleted(int number)
{
    // Redirects file playlists that had moved here: with 3 -> 7 recorded, deleting 7 leaves 3 ->
    // kGone.
    for (auto& [fileNumber, destination] : mMoved)
        if (destination == number)
            destination = kGone;
    // The file's playlist of that number, when it had not moved.
    mMoved.emplace(number, kGone);
    ForgetContent(number);
    mGone.insert(number);
}

void PlaylistEdits::SetMoved(const std::vector<int>& from, int to, const std::string& name, bool factory,
                             const std::vector<std::pair<int, std::string>>& slots)
{
    const auto moved = [&](int number) { return std::find(from.begin(), from.end(), number) != from.end(); };
    for (auto& [fileNumber, destination] : mMoved)
        if (moved(destination))
            destination = to;
    // emplace keeps an existing entry: that file playlist left its number earlier, and the loop
    // above has updated it if needed. Moving 3 to 5 and then 5 to 8 gives 3 -> 8 and 5 -> 8.
    for (const int number : from)
        mMoved.emplace(number, to);

    // Collected before ForgetContent erases them. If two sources hold the same slot, the higher
    // number's path wins, as mSlots is in ascending order.
    std::map<std::pair<int, int>, std::string> slotsThere;
    std::set<std::pair<int, std::string>> removedThere;
    for (const auto& [key, path] : mSlots)
        if (moved(key.first))
            slotsThere[{to, key.second}] = path;
    for (const auto& [number, path] : mRemoved)
        if (moved(number))
            removedThere.emplace(to, path);
    for (const int number : from)
    {
        ForgetContent(number);
        if (number != to)
            mGone.insert(number);
    }
    ForgetContent(to);
    mSlots.insert(slotsThere.begin(), slotsThere.end());
    mRemoved.insert(removedThere.begin(), removedThere.end());
    // Empty paths are skipped, so a carried-over slot that the user emptied stays recorded as
    // emptied.
    for (const auto& [slot, path] : slots)
        if (!path.empty())
            mSlots[{to, slot}] = path;
    SetNamed(to, name, factory);
}

int PlaylistEdits::Destination(int fileNumber) const
{
    const auto moved = mMoved.find(fileNumber);
    // One lookup is enough, because destinations are rewritten at each move and never chained.
    return moved != mMoved.end() ? moved->second : fileNumber;
}

bool PlaylistEdits::IsNamed(int number) const
{
    return mNamed.count(number) != 0;
}

bool PlaylistEdits::IsTouched(int number) const
{
    // The smallest possible key for number: the entry found there has this number exactly when the
    // playlist has one.
    const auto slot = mSlots.lower_bound({number, std::numeric_limits<int>::min()});
    const auto removed = mRemoved.lower_bound({number, std::string()});
    return IsNamed(number) || (slot != mSlots.end() && slot->first.first == number) ||
           (removed != mRemoved.end() && removed->first == number);
}

bool PlaylistEdits::IsSlotTouched(int number, int slot) const
{
    return mSlots.count({number, slot}) != 0;
}

bool PlaylistEdits::IsRemoved(int number, const std::string& path) const
{
    return mRemoved.count({number, path}) != 0;
}

bool PlaylistEdits::HoldsTouched(int number, const std::string& path) const
{
    return std::any_of(mSlots.begin(), mSlots.end(),
                       [&](const auto& slot) { return slot.first.first == number && slot.second == path; });
}
} // namespace Brivant::JuceBrivantLib
