/*
 * Checks a row of effect slots in which each slot parameter picks one child from that slot's
 * group, and a cable widget that holds two slot numbers. BuildRow creates the row from XML, which
 * loads and groups the children; Set then changes a slot and Shown lists the visible children,
 * group by group. When one slot takes the value held by the other, the two trade values. Before
 * the children are loaded, no such trade happens.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "effects/Stomps.h"

namespace
{
using Brivant::JuceBrivantLib::StompCable;
using Brivant::JuceBrivantLib::Stomps;
using Brivant::Testing::ThrownMessage;

constexpr uint32_t kSlot1 = 800, kSlot2 = 801;

class StompRows : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        // With four steps, 0.25 is choice 1 and 0.5 is choice 2, counted from 0, so the slots
        // start on different choices.
        Register(kSlot1, "S1", 0.25f, {"a", "b", "c", "d"});
        Register(kSlot2, "S2", 0.5f, {"a", "b", "c", "d"});
    }
    Stomps* BuildRow()
    {
        const bool built = Build(R"(<rootnode><components x="0" y="0" w="400" h="100">
            <stomps title="row" x="0" y="0" w="400" h="100" nb-effects="2">
              <multiple_params param="S1"/><multiple_params param="S2"/>
              <smartcomponent title="Effect1" x="0" y="0" w="10" h="10"/>
              <smartcomponent title="EffectB1" x="0" y="0" w="10" h="10"/>
              <smartcomponent title="EffectX2" x="0" y="0" w="10" h="10"/>
              <smartcomponent title="EffectC2" x="0" y="0" w="10" h="10"/>
              <smartcomponent title="Effects12" x="0" y="0" w="10" h="10"/>
              <smartcomponent title="effect1" x="0" y="0" w="10" h="10"/>
              <smartcomponent title="Effect3" x="0" y="0" w="10" h="10"/>
              <smartcomponent title="EffectZ" x="0" y="0" w="10" h="10"/>
            </stomps></components></rootnode>)");
        EXPECT_TRUE(built);
        return built ? dynamic_cast<Stomps*>(Find("row")) : nullptr;
    }
    static std::vector<std::string> Shown(const Stomps& row)
    {
        std::vector<std::string> names;
        for (const auto& group : row.GetEffectGroups())
            for (const auto* child : group)
                if (child->isVisible())
                    names.push_back(child->getName().toStdString());
        return names;
    }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
};

TEST_F(StompRows, ChildrenGroupByTheirLastDigit)
{
    Stomps* row = BuildRow();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetEffectGroups().size(), 2u);
    std::vector<std::vector<std::string>> names;
    for (const auto& group : row->GetEffectGroups())
    {
        names.emplace_back();
        for (const auto* child : group)
            names.back().push_back(child->getName().toStdString());
    }
    // Effects12 belongs to slot 2, not to a slot 12, because the final digit alone selects the
    // group.
    EXPECT_EQ(names, (std::vector<std::vector<std::string>>{{"Effect1", "EffectB1"}, {"EffectX2", "EffectC2", "Effects12"}}));
    EXPECT_TRUE(row->FindChildComponent("effect1", false)->isVisible()) << "lower case does not qualify";
    EXPECT_TRUE(row->FindChildComponent("Effect3", false)->isVisible()) << "beyond the slots: left alone";
    EXPECT_TRUE(row->FindChildComponent("EffectZ", false)->isVisible()) << "no digit: left alone";

    // Choice 1 is the second child of slot 1's group; slot 2 still holds choice 2, the third child
    // of its own.
    Set(kSlot1, 0.25f);
    EXPECT_EQ(Shown(*row), (std::vector<std::string>{"EffectB1", "Effects12"}));
}

TEST_F(StompRows, ChoosingAnotherSlotsEffectSwapsThem)
{
    Stomps* row = BuildRow();
    ASSERT_NE(row, nullptr);
    // Slot 2 holds 0.5, so it receives 0.25 in exchange. Slot 1 then asks for a third child, which
    // its group of two lacks, while slot 2 shows its second, EffectC2.
    Set(kSlot1, 0.5f);
    EXPECT_FLOAT_EQ(Value(kSlot2), 0.25f) << "slot 2 takes slot 1's former value";
    EXPECT_EQ(Shown(*row), (std::vector<std::string>{"EffectC2"})) << "slot 1's group has no third child";
    EXPECT_TRUE(row->IsReady());

    Set(kSlot1, 0.0f);
    EXPECT_FLOAT_EQ(Value(kSlot2), 0.25f) << "a value no other slot holds changes only its slot";
    EXPECT_EQ(Shown(*row), (std::vector<std::string>{"Effect1", "EffectC2"}));

    // Slot 2's groups hold three children: index 3 shows nothing.
    Set(kSlot2, 0.99f);
    // 0.99 falls in the last of the four steps, one past the group's last child at index 2.
    EXPECT_EQ(Shown(*row), (std::vector<std::string>{"Effect1"}));
}

TEST_F(StompRows, NothingBeforeLoadingAndTheCableNumbers)
{
    std::vector<uint32_t> ids{kSlot1, kSlot2};
    Stomps row("row", &mGenerator, ids, 2);
    // This is the write that causes a swap in a loaded row, so the unchanged slot 2 shows that the
    // row did not react.
    Set(kSlot1, 0.5f);
    EXPECT_FLOAT_EQ(Value(kSlot2), 0.5f) << "inert before the children are loaded";
    EXPECT_FALSE(row.IsReady());

    Brivant::Testing::XmlFragment cable(R"(<stomp-cable from-slot=" 3" to-slot="5th"/>)");
    // Create returns a raw pointer that the caller owns. Slot numbers are read from the front of
    // the text: the leading blank is skipped and the letters after the 5 are ignored.
    std::unique_ptr<StompCable> built(StompCable::Create(cable.Root(), "cable"));
    EXPECT_EQ(built->GetFromSlot(), 3);
    EXPECT_EQ(built->GetToSlot(), 5);
    Brivant::Testing::XmlFragment noTo(R"(<stomp-cable from-slot="1"/>)");
    // The delete frees the cable in case Create returns one instead of throwing.
    EXPECT_EQ(ThrownMessage([&] { delete StompCable::Create(noTo.Root(), "cable"); }),
              "Attribute (to-slot) required not defined");
    // A row with a single param and no nb-effects is refused, and the build reports this by
    // returning false.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="400" h="100">
        <stomps title="row" x="0" y="0" w="400" h="100" param="S1"/></components></rootnode>)"));
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="400" h="100">
        <stomp-cable title="cable" x="0" y="0" w="40" h="10" from-slot="3" to-slot="5"/></components></rootnode>)"));
    auto* described = dynamic_cast<StompCable*>(Find("cable"));
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->GetToSlot(), 5);
}
} // namespace
