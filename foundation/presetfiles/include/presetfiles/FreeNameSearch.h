#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Brivant::JuceBrivantLib
{
/**
    The free names of one run that saves many presets (a conversion, an import, a migration): for
    a preset's candidate names in a folder, the first one that is free or holds the preset already,
    the one a search through the candidates from the first finds, without looking at every
    candidate again for each preset. For each folder and list of candidates it keeps how far the
    candidates were found taken, and which of them hold what, so a run of n presets of one name
    looks at about 2n places instead of n * n / 2.

    It holds while a place found taken stays taken during the run: a run takes places, and a file
    that someone removes meanwhile is not offered again (a later name is). Not thread-safe.
*/
class FreeNameSearch
{
public:
    /** The candidate names of a preset: the first ones in order, then text_1, text_2, and so on. */
    class Candidates
    {
    public:
        /** A first name repeated is tried once. */
        Candidates(const std::vector<std::string>& firsts, std::string text);

        std::string operator[](std::size_t index) const;

        /** Tells these candidates apart from other lists. */
        const std::string& Key() const { return mKey; }

    private:
        std::vector<std::string> mFirsts;
        std::string mText;
        std::string mKey;
    };

    /** What a candidate's place is to every preset of the run alike. */
    struct Place
    {
        enum Kind
        {
            kFree,
            kTaken,
            kHolds ///< holds a preset with mark; taken for every other preset
        };
        Kind kind = kFree;
        std::string mark;

        static Place Free() { return {kFree, {}}; }
        static Place Taken() { return {kTaken, {}}; }
        static Place Holds(std::string mark) { return {kHolds, std::move(mark)}; }
    };

    /** Tells what the place of a candidate name is now; it must not change while the run leaves it. */
    using Look = std::function<Place(const std::string& name)>;

    /** A candidate found for a preset. */
    struct Found
    {
        std::string name;
        bool holds = false; ///< the place holds the preset already; otherwise it is free
    };

    FreeNameSearch() = default;

    /**
        A search that starts where base is and leaves base as it is: names tried ahead of the saves
        (the names they will take if the saves go as planned).
    */
    explicit FreeNameSearch(const FreeNameSearch* base) : mBase(base) {}

    FreeNameSearch(const FreeNameSearch&) = delete;
    FreeNameSearch& operator=(const FreeNameSearch&) = delete;

    /**
        The first candidate in folder whose place is free or holds a preset with one of marks (a
        preset's marks tell which places already hold it; none for a preset that no place holds).
    */
    Found Find(const std::string& folder, const Candidates& candidates, const std::vector<std::string>& marks,
               const Look& look);

private:
    /** What is known of one folder's list of candidates. */
    struct Progress
    {
        std::size_t next = 0; ///< every candidate before it was found taken or holding a preset
        std::map<std::string, std::set<std::size_t>> holding; ///< the candidates before next that hold each mark
    };

    Progress& ProgressOf(const std::string& key);

    const FreeNameSearch* mBase = nullptr;
    std::unordered_map<std::string, Progress> mProgress;
};

/** A short text that stands for content (two 64-bit hashes and its size): a mark of a place. */
std::string ContentMark(const std::string& content);
} // namespace Brivant::JuceBrivantLib
