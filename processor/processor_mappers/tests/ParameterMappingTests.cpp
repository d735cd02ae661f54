// The host table's cache, notices, names and ownership, with mappers that answer what a test sets.

#include <processor_mappers/ParameterMapping.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Brivant::Processor
{
namespace
{
// Keeps every notice in order of arrival, so a test can compare both the content and the sequence.
class Listener : public MapperManagerListener
{
public:
    void parameterHasChanged(int index, float value) override { notices.emplace_back(index, value); }
    std::vector<std::pair<int, float>> notices;
};

/** Answers a fixed live value; records what it was given; counts its deletions. */
class FakeMapper : public ParameterMapper
{
public:
    // The text flag decides whether the table takes the mapper's texts as valid or re-applies the
    // value instead.
    explicit FakeMapper(int* deletions = nullptr, bool text = true)
        : ParameterMapper("Fake", "Fake Screen", text), mDeletions(deletions)
    {
    }
    ~FakeMapper() override
    {
        if (mDeletions != nullptr)
            ++*mDeletions;
    }
    void SetParameter(int index, float value) override { sets.emplace_back(index, value); }
    float GetParameter(int) override { return live; }

    // By default there is no live value, so the table answers from its cache until a test sets
    // one.
    float live = kNoLiveValue;
    std::vector<std::pair<int, float>> sets;

private:
    // Points at a counter in the test, which must outlive the mapper and so the table that deletes
    // it.
    int* mDeletions;
};

// A table that registers no mappers of its own: InitSpecific is empty, so a test sees only what it
// adds. SetCacheValue is opened up to change the cache without the mapper noticing.
class Table : public ParameterMapping
{
public:
    explicit Table(MapperManagerListener* listener, int count = 1030) : ParameterMapping(nullptr, listener, count) {}
    void InitSpecific() override {}
    using ParameterMapping::SetCacheValue;
};

TEST(ParameterMapping, AnIndexWithoutMapperIsAStoredValue)
{
    Listener listener;
    Table table(&listener);
    table.SetParameter(12, 0.3f);
    EXPECT_EQ(table.GetParameter(12), 0.3f);
    table.SetParameter(12, -0.7f);
    EXPECT_EQ(table.GetParameter(12), -0.7f) << "a set caches negative values too";
    // With no mapper there is nothing to re-apply, so the reset must pass without effect. The
    // empty notice list at the end also shows that a set does not notify the listener.
    table.ResetParameter(12);
    EXPECT_EQ(table.getParameterName(12), "");
    EXPECT_EQ(table.getParameterText(12), "");
    EXPECT_FALSE(table.isTextValueValid(12));
    EXPECT_FALSE(table.isSameParameter(12, 5, 7));
    EXPECT_TRUE(listener.notices.empty());
}

struct LiveCase
{
    float live;
    float answer;
    float cached;
};

TEST(ParameterMapping, LiveValuesAreCachedOnlyWhenNotNegative)
{
    // Two negative answers differ. kNoLiveValue means there is nothing to read and gives the
    // cached 0.4, while -0.5 is handed to the caller but kept out of the cache. Zero counts as a
    // real value and is cached.
    const LiveCase cases[] = {
        {kNoLiveValue, 0.4f, 0.4f},
        {-0.5f, -0.5f, 0.4f},
        {0.7f, 0.7f, 0.7f},
        {0.0f, 0.0f, 0.0f},
    };
    for (const LiveCase& c : cases)
    {
        Table table(nullptr);
        // Once added, the mapper belongs to the table, which deletes it; the test keeps the
        // pointer just to steer it.
        auto* mapper = new FakeMapper();
        table.AddMappedParameter(3, mapper);
        table.SetParameter(3, 0.4f);
        mapper->live = c.live;
        EXPECT_EQ(table.GetParameter(3), c.answer) << c.live;
        EXPECT_EQ(table.GetCacheValue(3), c.cached) << c.live;
    }
}

TEST(ParameterMapping, SetAppliesThroughTheMapperThenCaches)
{
    Table table(nullptr);
    auto* mapper = new FakeMapper();
    table.AddMappedParameter(5, mapper);
    table.SetParameter(5, 0.25f);
    ASSERT_EQ(mapper->sets.size(), 1u);
    EXPECT_EQ(mapper->sets[0], std::make_pair(5, 0.25f));
    // Changes the cache alone. The reset then sends 0.9 through the mapper, and a count of two
    // sets shows that the cache write itself sent nothing.
    table.SetCacheValue(5, 0.9f);
    table.ResetParameter(5);
    ASSERT_EQ(mapper->sets.size(), 2u);
    EXPECT_EQ(mapper->sets[1], std::make_pair(5, 0.9f));
    EXPECT_EQ(table.GetCacheValue(5), 0.9f);
}

TEST(ParameterMapping, ChangeNoticesCacheOnlyRealValues)
{
    Listener listener;
    Table table(&listener);
    table.SetParameter(8, 0.6f);
    table.ParameterHasChanged(8, kNoLiveValue);
    EXPECT_EQ(table.GetCacheValue(8), 0.6f);
    table.ParameterHasChanged(8, 0.2f);
    EXPECT_EQ(table.GetCacheValue(8), 0.2f);
    table.ParameterHasChanged(8, -0.3f);
    EXPECT_EQ(table.GetCacheValue(8), 0.2f);
    // The listener gets all three notices, including the negative ones that left the cache as it
    // was. Caching and notifying are separate decisions.
    const std::vector<std::pair<int, float>> expected = {{8, kNoLiveValue}, {8, 0.2f}, {8, -0.3f}};
    EXPECT_EQ(listener.notices, expected);

    // A table without a listener must still cache the value.
    Table silent(nullptr);
    silent.ParameterHasChanged(8, 0.5f);
    EXPECT_EQ(silent.GetCacheValue(8), 0.5f);
}

TEST(ParameterMapping, TextIsThatOfTheCachedValue)
{
    Table table(nullptr);
    auto* mapper = new FakeMapper();
    // The live value differs from the cached one on purpose: the text must show 0.300, which
    // proves that asking for text does not read the mapper first.
    mapper->live = 0.5f;
    table.AddMappedParameter(9, mapper);
    table.SetParameter(9, 0.3f);
    EXPECT_EQ(table.getParameterText(9), "0.300");
    EXPECT_EQ(table.getParameterName(9), "Fake");
    EXPECT_EQ(table.getParameterScreenName(9), "Fake Screen");
}

TEST(ParameterMapping, IndicesOutsideTheTableAreIgnored)
{
    Table table(nullptr, 10);
    int deletions = 0;
    auto* mapper = new FakeMapper(&deletions);
    EXPECT_FALSE(table.AddMappedParameter(10, mapper));
    EXPECT_FALSE(table.AddMappedParameter(-1, mapper));
    // A refused mapper stays with the caller, so the test has to delete it itself.
    delete mapper;
    // Valid indices run from 0 to 9, so 10 is the first one past the end. Reads there answer 0.0,
    // empty text or false, and writes do nothing.
    for (const int index : {-1, 10, 1000})
    {
        table.SetParameter(index, 0.5f);
        table.ParameterHasChanged(index, 0.5f);
        table.ResetParameter(index);
        table.RemoveMappedParameter(index);
        EXPECT_EQ(table.GetParameter(index), 0.0f);
        EXPECT_EQ(table.GetCacheValue(index), 0.0f);
        EXPECT_EQ(table.getParameterName(index), "");
        EXPECT_EQ(table.getParameterScreenName(index), "");
        EXPECT_EQ(table.getParameterText(index), "");
        EXPECT_FALSE(table.isTextValueValid(index));
        EXPECT_FALSE(table.isSameParameter(index, 0, 0));
    }
}

TEST(ParameterMapping, ASharedMapperIsDeletedOnceWithItsLastEntry)
{
    int deletions = 0;
    {
        // The inner scope ends the table's life before the last check. Each of the 117 entries
        // holds one reference. Removing one leaves 116, and the destructor releases the rest but
        // must delete the mapper just once.
        Table table(nullptr);
        auto* mapper = new FakeMapper(&deletions);
        for (int i = 0; i < 117; ++i)
            EXPECT_TRUE(table.AddMappedParameter(200 + i, mapper));
        EXPECT_EQ(mapper->ReferenceCount(), 117);
        table.RemoveMappedParameter(200);
        EXPECT_EQ(mapper->ReferenceCount(), 116);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(ParameterMapping, AnIndexIsRegisteredOnce)
{
    int deletions = 0;
    Table table(nullptr);
    auto* first = new FakeMapper(&deletions);
    // Lives on the stack, so the refused registration must not take a reference: a table that
    // released it later would delete an object that was not made with new.
    FakeMapper second;
    EXPECT_TRUE(table.AddMappedParameter(4, first));
    EXPECT_FALSE(table.AddMappedParameter(4, &second));
    EXPECT_EQ(table.MapperAt(4), first);
    EXPECT_EQ(second.ReferenceCount(), 0);
    table.RemoveMappedParameter(4);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(table.MapperAt(4), nullptr);
}

TEST(ParameterMapping, TextValidityReappliesWhenTheMapperHasNoText)
{
    Table table(nullptr);
    auto* texts = new FakeMapper(nullptr, true);
    auto* plain = new FakeMapper(nullptr, false);
    table.AddMappedParameter(1, texts);
    table.AddMappedParameter(2, plain);
    EXPECT_TRUE(table.isTextValueValid(1));
    EXPECT_TRUE(texts->sets.empty());

    table.SetParameter(2, 0.3f);
    // The mapper now reports another value than the cached 0.3. Asking for text validity reads the
    // live 0.8, caches it and sets it again, so the question has a side effect on mappers without
    // text.
    plain->live = 0.8f;
    EXPECT_FALSE(table.isTextValueValid(2));
    ASSERT_EQ(plain->sets.size(), 2u);
    EXPECT_EQ(plain->sets[1], std::make_pair(2, 0.8f));
    EXPECT_EQ(table.GetCacheValue(2), 0.8f);
    EXPECT_TRUE(table.isSameParameter(1, 99, 99)) << "a special mapper counts as the same parameter";
}
} // namespace
} // namespace Brivant::Processor
