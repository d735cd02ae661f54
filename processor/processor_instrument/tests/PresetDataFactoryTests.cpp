// Snapshots of parameter values through an iterator.

#include "InstrumentRig.h"

#include <TalvexPresetDataFactory.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Brivant::Processor::Testing
{
namespace
{
/** Yields the indices of a list and claims a count of its own. */
class ListIterator : public TalvexParameterIterator
{
public:
    // The count is independent of the list's length, so a test can make the two disagree.
    ListIterator(std::vector<int> indices, int count) : mIndices(std::move(indices)), mCount(count) {}

    void Reset() override { mPosition = -1; }
    bool Next() override { return ++mPosition < int(mIndices.size()); }
    // Valid only after Next has returned true; before that the position lies outside the list.
    int GetIndex() override { return mIndices[std::size_t(mPosition)]; }
    int GetCount() override { return mCount; }

private:
    std::vector<int> mIndices;
    int mCount;
    // Starts beyond the lists used here, so Next returns false until Reset has been called. A
    // create that skips Reset would yield no items and fail the rows that have indices.
    int mPosition = 1000;
};

TEST(TalvexPresetDataFactory, OneValuePerYieldedItemAndAtLeastTheCount)
{
    TestFilter filter;
    filter.setParameter(12, 0.25f);
    filter.setParameter(13, 0.5f);
    const struct
    {
        // The result is as long as the larger of the yielded items and the count: {12} with count
        // 3 gives 0.25 and two zeros, three indices with count 1 still give three values, and
        // count -4 adds nothing.
        std::vector<int> indices;
        int count;
        std::vector<float> expected;
    } cases[] = {
        {{12, 13}, 2, {0.25f, 0.5f}},
        {{13, 12, 13}, 1, {0.5f, 0.25f, 0.5f}},
        {{12}, 3, {0.25f, 0.0f, 0.0f}},
        {{}, 0, {}},
        {{12}, -4, {0.25f}},
    };
    TalvexPresetDataFactory* factory = TalvexPresetDataFactory::getInstance();
    EXPECT_EQ(factory, TalvexPresetDataFactory::getInstance());
    for (const auto& c : cases)
    {
        ListIterator iterator(c.indices, c.count);
        std::unique_ptr<TalvexPresetData> data(factory->create(filter, iterator));
        EXPECT_EQ(data->values, c.expected) << c.count;
    }
}
} // namespace
} // namespace Brivant::Processor::Testing
