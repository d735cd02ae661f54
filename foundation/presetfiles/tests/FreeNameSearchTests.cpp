#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "presetfiles/FreeNameSearch.h"

using namespace Brivant::JuceBrivantLib;
using Place = FreeNameSearch::Place;

namespace
{
/** Places by name, as a run takes them; counts the looks. */
struct Folder
{
    std::map<std::string, Place> places;
    int looks = 0;

    FreeNameSearch::Look Look()
    {
        return [this](const std::string& name) {
            ++looks;
            const auto found = places.find(name);
            return found == places.end() ? Place::Free() : found->second;
        };
    }
};

/** The first candidate that is free or holds one of marks, tried from the first: the search to match. */
FreeNameSearch::Found FromTheFirst(const FreeNameSearch::Candidates& candidates, const std::vector<std::string>& marks,
                                   const FreeNameSearch::Look& look)
{
    for (std::size_t index = 0;; ++index)
    {
        const Place place = look(candidates[index]);
        if (place.kind == Place::kFree)
            return {candidates[index], false};
        if (place.kind == Place::kHolds)
            for (const std::string& mark : marks)
                if (mark == place.mark)
                    return {candidates[index], true};
    }
}
} // namespace

TEST(FreeNameSearch, CandidatesAreTheFirstNamesOnceThenNumberedVariants)
{
    const FreeNameSearch::Candidates lead({"Lead_3", "Lead", "Lead_3"}, "Lead_3");
    const std::vector<std::string> expected{"Lead_3", "Lead", "Lead_3_1", "Lead_3_2"};
    for (std::size_t index = 0; index < expected.size(); ++index)
        EXPECT_EQ(lead[index], expected[index]);
    EXPECT_NE(lead.Key(), FreeNameSearch::Candidates({"Lead_3"}, "Lead_3").Key());
}

TEST(FreeNameSearch, ManyPresetsOfOneNameFindWhatASearchFromTheFirstFindsWithTwoLooksEach)
{
    // Some places taken before the run, some holding presets of marks a or b; each preset takes the
    // place found: a free one now holds its own mark, or is simply taken.
    constexpr int kPresets = 2000;
    Folder folder;
    for (int n : {0, 1, 2, 5, 9, 40, 41, 300})
        folder.places["Lead" + (n == 0 ? std::string() : "_" + std::to_string(n))] = Place::Taken();
    folder.places["Lead_3"] = Place::Holds("a");
    folder.places["Lead_7"] = Place::Holds("b");
    folder.places["Lead_8"] = Place::Holds("a");
    const FreeNameSearch::Candidates candidates({"Lead"}, "Lead");
    FreeNameSearch search;
    for (int preset = 0; preset < kPresets; ++preset)
    {
        // Presets of mark a, of mark b and of none in turn; every third one of mark a leaves its place holding a.
        const std::vector<std::string> marks =
            preset % 3 == 0 ? std::vector<std::string>{"a"} : preset % 3 == 1 ? std::vector<std::string>{"b"}
                                                                                : std::vector<std::string>{};
        int looks = folder.looks;
        const FreeNameSearch::Found expected = FromTheFirst(candidates, marks, folder.Look());
        folder.looks = looks;
        const FreeNameSearch::Found got = search.Find("bank", candidates, marks, folder.Look());
        ASSERT_EQ(got.name, expected.name) << "preset " << preset;
        ASSERT_EQ(got.holds, expected.holds) << "preset " << preset;
        // A place that holds a preset is that preset's from now on.
        folder.places[got.name] = got.holds || preset % 6 != 0 ? Place::Taken() : Place::Holds("a");
    }
    EXPECT_LE(folder.looks, 3 * kPresets);
}

TEST(FreeNameSearch, FoldersAndListsOfCandidatesAreSearchedApart)
{
    Folder folder;
    folder.places["Lead"] = Place::Taken();
    folder.places["Lead_1"] = Place::Taken();
    FreeNameSearch search;
    EXPECT_EQ(search.Find("A", FreeNameSearch::Candidates({"Lead"}, "Lead"), {}, folder.Look()).name, "Lead_2");
    folder.places["Lead_2"] = Place::Taken();
    // Another folder, and the list of another name in the same one, start from their first candidate.
    Folder other;
    EXPECT_EQ(search.Find("B", FreeNameSearch::Candidates({"Lead"}, "Lead"), {}, other.Look()).name, "Lead");
    EXPECT_EQ(search.Find("A", FreeNameSearch::Candidates({"Lead_1"}, "Lead_1"), {}, folder.Look()).name, "Lead_1_1");

    // A search ahead goes on from the run's, and leaves it where it was.
    FreeNameSearch ahead(&search);
    folder.looks = 0;
    EXPECT_EQ(ahead.Find("A", FreeNameSearch::Candidates({"Lead"}, "Lead"), {}, folder.Look()).name, "Lead_3");
    EXPECT_EQ(folder.looks, 2);
    folder.places["Lead_3"] = Place::Taken();
    EXPECT_EQ(ahead.Find("A", FreeNameSearch::Candidates({"Lead"}, "Lead"), {}, folder.Look()).name, "Lead_4");
    folder.places.erase("Lead_3");
    EXPECT_EQ(search.Find("A", FreeNameSearch::Candidates({"Lead"}, "Lead"), {}, folder.Look()).name, "Lead_3");
}

TEST(FreeNameSearch, APlaceSeenHoldingAPresetIsLookedAtAgainBeforeItIsGiven)
{
    Folder folder;
    folder.places["Lead"] = Place::Holds("a");
    folder.places["Lead_1"] = Place::Holds("a");
    FreeNameSearch search;
    const FreeNameSearch::Candidates candidates({"Lead"}, "Lead");
    EXPECT_EQ(search.Find("bank", candidates, {"b"}, folder.Look()).name, "Lead_2");
    // Both were seen holding a; the first has been taken by another preset since.
    folder.places["Lead"] = Place::Holds("c");
    const FreeNameSearch::Found found = search.Find("bank", candidates, {"a"}, folder.Look());
    EXPECT_EQ(found.name, "Lead_1");
    EXPECT_TRUE(found.holds);
    EXPECT_TRUE(search.Find("bank", candidates, {"c"}, folder.Look()).holds);
}
