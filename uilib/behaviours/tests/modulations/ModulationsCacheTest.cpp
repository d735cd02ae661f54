/*
 * Checks a cache that views a run of parameters as modulation slots of three or four values each:
 * source, destination, amount and, when quantized, a fourth. The cache turns parameter values into
 * item indices and back, and signals the slot number when a source or destination changes. Tests
 * either write parameters and look at the cache, or call the cache and look at the parameters. The
 * matrix is registered before a cache is created on it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "ModulationsFixture.h"
#include "modulations/ModulationsCache.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::ModulationsFixture;
using Brivant::Testing::SlotProbe;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

namespace
{
class ModulationsCacheTest : public ModulationsFixture
{
protected:
    std::unique_ptr<ModulationsCache> Make(const std::string& attributes)
    {
        // The fragment is gone once Make returns, so the cache cannot lean on the XML node later;
        // the caller owns the result.
        XmlFragment fragment("<modulations " + attributes + "/>");
        return std::unique_ptr<ModulationsCache>(ModulationsCache::Create(fragment.Root(), "Modulations", mContext));
    }
};
} // namespace

TEST_F(ModulationsCacheTest, TheLayoutFollowsTheSlotCountAndTheQuantizeFlag)
{
    RegisterMatrix(100, 8, 4);
    auto quantized = Make(R"(nb-slots="8" quantize="1" param="100")");
    EXPECT_EQ(quantized->mParamsPerSlot, 4);
    EXPECT_EQ(quantized->mNbSlots, 8);
    ASSERT_EQ(quantized->GetNbParams(), 32);
    EXPECT_EQ(quantized->GetParamId(31), 131u);
    EXPECT_EQ(quantized->GetParamId(2 * 4), 108u);

    auto plain = Make(R"(nb-slots="8" param="100")");
    EXPECT_EQ(plain->mParamsPerSlot, 3);
    EXPECT_EQ(plain->GetNbParams(), 24);
    EXPECT_EQ(plain->GetParamId(23), 123u);

    struct Case
    {
        const char* attributes;
        std::string message;
    };
    // A slot count that is not a number ends in the same message as a count of 0.
    const Case cases[] = {
        {R"(param="100")", "Attribute (nb-slots) required not defined"},
        {R"(nb-slots="8" quantize="yes" param="100")", "Invalid argument for attribute quantize in node modulations: required 0 or 1"},
        {R"(nb-slots="8")", "No parameter passed to component: Modulations"},
        {R"(nb-slots="0" param="100")", "Init failed, no param id defined for component"},
        {R"(nb-slots="none" param="100")", "Init failed, no param id defined for component"},
        {R"(nb-slots="100000" param="100")", "Modulations nb-slots too large : 100000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThrownMessage([&] { Make(c.attributes); }), c.message) << c.attributes;
    EXPECT_THROW(Make(R"(nb-slots="-2" param="100")"), std::length_error);
}

TEST_F(ModulationsCacheTest, SourceAndDestinationChangesAreSignalledPerSlotWhileActive)
{
    RegisterMatrix(100, 8, 4);
    auto cache = Make(R"(nb-slots="8" quantize="1" param="100")");
    SlotProbe sources;
    SlotProbe destinations;
    sources.Listen(*cache, "OneSourceChanged", "Int");
    destinations.Listen(*cache, "OneDestinationChanged", "Int");
    // With four values per slot, 109 = 100 + 2 * 4 + 1 is slot 2's destination and 108 its source.
    // 110 and 111 are its other two values and signal nothing.
    Write(109, 0.5f);
    Write(110, 0.5f);
    Write(111, 1.0f);
    Write(108, 0.25f);
    EXPECT_EQ(destinations.calls, (std::vector<std::string>{"2"}));
    EXPECT_EQ(sources.calls, (std::vector<std::string>{"2"}));

    cache->mActive = false;
    Write(109, 0.75f);
    Write(100, 0.75f);
    EXPECT_EQ(destinations.calls.size(), 1u);
    EXPECT_EQ(sources.calls.size(), 1u);

    // Ids outside the run are not mistaken for slots.
    cache->mActive = true;
    // Just below the first id, 100, and just past the last, 100 + 8 * 4 - 1 = 131.
    cache->OnParameterChanged(99);
    cache->OnParameterChanged(132);
    EXPECT_EQ(destinations.calls.size() + sources.calls.size(), 2u);
}

TEST_F(ModulationsCacheTest, ItemIndicesAndFreeSlots)
{
    RegisterMatrix(100, 3, 3, 5, 5);
    Register(200, "no items", 0.0f);
    Register(201, "one item", 0.0f, Items(1));
    auto cache = Make(R"(nb-slots="3" param="100")");

    struct Case
    {
        float value;
        int index;
    };
    // These cases fit index = floor(value * 5), limited to 4: 0.7 gives 3.5 and so 3, 0.19 gives
    // 0.95 and so 0, and 1.0 would give 5 without the limit.
    for (const Case& c : {Case{0.7f, 3}, Case{1.0f, 4}, Case{0.0f, 0}, Case{0.19f, 0}, Case{0.2f, 1}})
    {
        Write(101, c.value);
        EXPECT_EQ(cache->GetDestinationIndex(0), c.index) << c.value;
    }
    EXPECT_EQ(cache->GetNbDestinations(), 5);

    Write(101, 0.0f);
    Write(104, 0.25f); // slot 1: destination only
    EXPECT_FALSE(cache->IsSlotUsed(0));
    EXPECT_TRUE(cache->IsSlotUsed(1));
    // Slot 0 is now used through its source and slot 1 through its destination, which leaves slot
    // 2 until 106, its source, is written too.
    Write(100, 0.5f);
    EXPECT_EQ(cache->FindFirstFreeSlot(), 2);
    Write(106, 0.25f);
    EXPECT_EQ(cache->FindFirstFreeSlot(), -1);
    Write(105, 0.9f); // the amount plays no part
    Write(106, 0.0f);
    EXPECT_EQ(cache->FindFirstFreeSlot(), 2);

    // An item count of 0 reads as 0; writing follows index / (n - 1), 0 for one item or none.
    ModulationsCache odd(&mGenerator, {200, 201, 202}, 3);
    Write(200, 0.8f);
    EXPECT_EQ(odd.GetSourceIndex(0), 0);
    // Parameter 200 has no items and 201 has one, where n - 1 would be 0 as divisor; both are
    // written as 0.
    odd.SetSource(0, 3);
    odd.SetDestination(0, 2);
    EXPECT_FLOAT_EQ(Value(200), 0.0f);
    EXPECT_FLOAT_EQ(Value(201), 0.0f);
}

TEST_F(ModulationsCacheTest, WritesGoThroughTheParametersAndSignalBack)
{
    RegisterMatrix(100, 2, 3, 5, 5);
    auto cache = Make(R"(nb-slots="2" param="100")");
    SlotProbe destinations;
    destinations.Listen(*cache, "OneDestinationChanged", "Int");
    // Index 2 of 5 items is written as 2 / 4 = 0.5, which reads back as floor(2.5) = 2.
    cache->SetDestination(1, 2);
    EXPECT_FLOAT_EQ(Value(104), 0.5f);
    EXPECT_EQ(destinations.calls, (std::vector<std::string>{"1"}));

    Write(105, 0.6f);
    EXPECT_TRUE(cache->SetModulation(1, 4, 3));
    EXPECT_FLOAT_EQ(Value(103), 1.0f);
    EXPECT_FLOAT_EQ(Value(104), 0.75f);
    EXPECT_TRUE(cache->ClearSlot(1));
    EXPECT_FLOAT_EQ(Value(103), 0.0f);
    EXPECT_FLOAT_EQ(Value(104), 0.0f);
    EXPECT_FLOAT_EQ(Value(105), 0.6f);

    Write(100, 0.5f);
    // One below and one past the two slots. Slot 0's source was set to 0.5 first, so a write
    // landing there would show.
    for (int slot : {-1, 2})
    {
        EXPECT_FALSE(cache->ClearSlot(slot));
        EXPECT_FALSE(cache->SetModulation(slot, 1, 1));
    }
    EXPECT_FLOAT_EQ(Value(100), 0.5f);
}
