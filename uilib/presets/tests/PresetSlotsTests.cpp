/*
 * Covers presets made of several parts: the host preset (instrument 1), whose two slots each hold
 * a preset, and instruments with numbered groups of parameters. The first half runs the static
 * PresetData operations on records in memory, checking the result, the log and that a refusal
 * leaves the preset as it was. The second half drives a manager, whose current preset, current
 * slot and modified flag work together with live parameters registered by id. Listener messages
 * and slot hooks go into string lists, so their number and order can be compared as well. Slots
 * count from 1, with 0 for the whole preset, while groups count from 0.
 */
#include <gtest/gtest.h>

#include <functional>

#include "presets/IPresetParamWrapper.h"
#include "PresetStoreFixture.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::LogCapture;
using Brivant::Testing::PresetStoreFixture;
using Brivant::Testing::RecordingPresetListener;

namespace
{
using Values = std::map<std::string, float>;
using Texts = std::map<std::string, std::string>;
using Children = std::vector<PresetDataId>;

PresetDataId Id(const std::string& name, InstrumentIndex instrument = 2, PresetMode mode = Single)
{
    PresetDataId id;
    id.name = name;
    id.bank = "Bank";
    id.instrument = instrument;
    id.mode = mode;
    return id;
}

// A host preset of two slots: Left (instrument 2) and Right (instrument 3, holding one group child).
PresetData HostPreset()
{
    PresetData host;
    host.id = Id("Duo", 1, Multi);
    // Position carries the meaning: children[n - 1] and groups[n - 1] belong to slot n, and
    // parameters belong to a slot through their _SlotN_ prefix. Master has no prefix and so
    // belongs to neither slot.
    host.children = {Id("Left"), Id("Right", 3)};
    host.groups = {{}, {Id("Inner", 3)}};
    host.values = {{"_Slot1_Cutoff", 0.1f}, {"_Slot2_Cutoff", 0.2f}, {"Master", 0.9f}};
    host.stringValues = {{"_Slot2_Wave", "Saw"}, {"_Slot1_Wave", "Sine"}};
    return host;
}

// A row for RunCases. An empty log means that no message is checked, and check may be left empty
// only when result is false.
struct SlotCase
{
    const char* what;
    PresetData before;
    unsigned int slot;
    bool result;
    std::string log;
    std::function<void(const PresetData&)> check;
};

void RunCases(const std::vector<SlotCase>& cases, const std::function<bool(PresetData&, unsigned int)>& operation)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log({"preset"});
        // The operations work in place, so each case gets its own copy and c.before remains
        // available for comparison.
        PresetData preset = c.before;
        EXPECT_EQ(operation(preset, c.slot), c.result);
        if (!c.log.empty())
        {
            EXPECT_TRUE(log.Has(c.log)) << c.log;
        }
        // A successful case has to supply a check, since calling an empty std::function throws. A
        // refused operation must leave the preset exactly as it was.
        if (c.result)
            c.check(preset);
        else
        {
            EXPECT_EQ(preset, c.before);
        }
    }
}
} // namespace

// Wraps a plain preset into host form. Its identity becomes the child of the chosen slot, its own
// children become that slot's group, and each parameter name gains the slot prefix, so Cutoff
// turns into _Slot2_Cutoff. The outer preset keeps its name but takes instrument 1 and the mode
// passed in.
TEST(PresetSlots, LoadOnSlot)
{
    PresetData single;
    single.id = Id("Lead");
    single.values = {{"Cutoff", 0.5f}};
    PresetData withChildren = single;
    withChildren.children = {Id("Part", 4)};
    withChildren.stringValues = {{"Wave", "Saw"}};

    RunCases(
        {
            {"slot 0", single, 0, false, "Cannot load a preset on slot 0 " + PresetDataIdToString(single.id), {}},
            {"slot 3", single, 3, false,
             "Cannot convert on slot bigger than 2 (polydeck slots nb)" + PresetDataIdToString(single.id), {}},
            {"a Single on slot 2", single, 2, true, "",
             [&](const PresetData& p) {
                 EXPECT_EQ(p.id.instrument, 1u);
                 EXPECT_EQ(p.id.mode, Single);
                 EXPECT_EQ(p.id.name, "Lead");
                 // The other slot is filled with a default id, so the list has two entries and
                 // positions still match slot numbers.
                 EXPECT_EQ(p.children, (Children{PresetDataId(), single.id}));
                 EXPECT_EQ(p.groups, (std::vector<Children>{{}, {}}));
                 EXPECT_EQ(p.values, (Values{{"_Slot2_Cutoff", 0.5f}}));
             }},
            {"children become the slot's group", withChildren, 1, true, "",
             [&](const PresetData& p) {
                 EXPECT_EQ(p.children, (Children{withChildren.id, PresetDataId()}));
                 EXPECT_EQ(p.groups, (std::vector<Children>{{Id("Part", 4)}, {}}));
                 EXPECT_EQ(p.values, (Values{{"_Slot1_Cutoff", 0.5f}}));
                 EXPECT_EQ(p.stringValues, (Texts{{"_Slot1_Wave", "Saw"}}));
             }},
        },
        [](PresetData& p, unsigned int slot) { return PresetData::LoadOnSlot(p, slot, Single); });

    PresetData group = single;
    // The mode argument is stored as given, here the number 2.
    ASSERT_TRUE(PresetData::LoadOnSlot(group, 1, 2));
    EXPECT_EQ(static_cast<int>(group.id.mode), 2);
}

TEST(PresetSlots, RemoveSlot)
{
    const PresetData host = HostPreset();
    PresetData voices = host;
    voices.id.instrument = 13;
    const std::string hostText = PresetDataIdToString(host.id);

    RunCases(
        {
            {"slot 0", host, 0, false, "This preset is a Single - cannot remove slot - " + hostText, {}},
            {"not the host", voices, 1, false, "Can remove slot ONLY on polydeck - " + PresetDataIdToString(voices.id),
             {}},
            {"past the children", host, 3, false, "Trying to remove slot 3 when preset only has 2 children - " + hostText,
             {}},
            {"slot 2", host, 2, true, "",
             [&](const PresetData& p) {
                 // The child is blanked, not erased. Erasing it would shift later children, and
                 // removing slot 1 would turn slot 2 into slot 1 while its parameters still
                 // carried the _Slot2_ prefix.
                 EXPECT_EQ(p.children, (Children{Id("Left"), PresetDataId()}));
                 EXPECT_EQ(p.groups, (std::vector<Children>{{}, {}}));
                 // Parameters with the slot's prefix go, and those of the other slot and the
                 // unprefixed Master stay.
                 EXPECT_EQ(p.values, (Values{{"_Slot1_Cutoff", 0.1f}, {"Master", 0.9f}}));
                 EXPECT_EQ(p.stringValues, (Texts{{"_Slot1_Wave", "Sine"}}));
                 EXPECT_EQ(p.id, host.id);
             }},
        },
        [](PresetData& p, unsigned int slot) { return PresetData::RemoveSlot(p, slot); });
}

// The reverse of loading on a slot: the child's identity becomes the preset's, the slot's group
// becomes its children, and the prefix is stripped from the names. Parameters of the other slot
// and Master are dropped.
TEST(PresetSlots, ExtractSlotToSingle)
{
    const PresetData host = HostPreset();
    PresetData singleHost = host;
    // In Single mode the host offers slot 1 alone; slot 2 is refused even though a second child is
    // present.
    singleHost.id.mode = Single;
    PresetData fewGroups = host;
    // A host may hold fewer groups than children. Extraction then treats the missing group as
    // empty instead of failing.
    fewGroups.groups.clear();
    PresetData other = host;
    other.id.instrument = 4;

    RunCases(
        {
            {"slot 0", host, 0, false, "Cannot convert slot 0 (Not supported) - " + PresetDataIdToString(host.id), {}},
            {"not the host", other, 1, false, "Can convert ONLY polydeck - " + PresetDataIdToString(other.id), {}},
            {"slot 2 of a Single", singleHost, 2, false,
             "Cannot convert slot 2 as the current slot is a Single - " + PresetDataIdToString(singleHost.id), {}},
            {"past the children", host, 3, false,
             "Trying to extract slot 3 to single when preset only has 2 children - " + PresetDataIdToString(host.id),
             {}},
            {"slot 1 of a Single", singleHost, 1, true, "",
             [&](const PresetData& p) {
                 EXPECT_EQ(p.id, Id("Left"));
                 EXPECT_TRUE(p.children.empty());
                 EXPECT_TRUE(p.groups.empty());
                 EXPECT_EQ(p.values, (Values{{"Cutoff", 0.1f}}));
                 EXPECT_EQ(p.stringValues, (Texts{{"Wave", "Sine"}}));
             }},
            {"slot 2 of a Multi", host, 2, true, "",
             [&](const PresetData& p) {
                 EXPECT_EQ(p.id, Id("Right", 3));
                 EXPECT_EQ(p.children, (Children{Id("Inner", 3)}));
                 EXPECT_EQ(p.groups.size(), 1u);
                 EXPECT_EQ(p.values, (Values{{"Cutoff", 0.2f}}));
             }},
            {"a slot without its group", fewGroups, 2, true, "",
             [&](const PresetData& p) {
                 EXPECT_EQ(p.id, Id("Right", 3));
                 EXPECT_TRUE(p.children.empty());
             }},
        },
        [](PresetData& p, unsigned int slot) { return PresetData::ExtractSlotToSingle(p, slot); });
}

// Group numbers count from 0 but names from 1, so moving 2 to 5 turns Voice3_Cutoff into
// Voice6_Cutoff. The result holds the moved group alone; the other voices and Master are dropped.
TEST(PresetSlots, MoveGroupParameters)
{
    PresetData voices;
    voices.id = Id("Voices", 13);
    // Voice30_Cutoff checks that the underscore is part of the prefix: a match on "Voice3" alone
    // would pick it up as well.
    voices.values = {{"Voice3_Cutoff", 0.3f}, {"Voice1_Cutoff", 0.1f}, {"Voice30_Cutoff", 0.7f}, {"Master", 1.0f}};
    voices.stringValues = {{"Voice3_Wave", "Saw"}, {"Voice2_Wave", "Sine"}};
    PresetData talvex;
    talvex.id = Id("Prog", 7);
    // Both programs have an Env, so moving the second onto the first must yield 0.6 and not keep
    // the 0.4 already under that name.
    talvex.values = {{"PROG1_Env", 0.4f}, {"PROG2_Env", 0.6f}};
    PresetData plain;
    plain.id = Id("Plain", 5);
    plain.values = {{"Cutoff", 0.5f}};

    const struct
    {
        const char* what;
        PresetData before;
        std::int32_t from;
        std::int32_t to;
        bool result;
        std::string log;
        Values values;
        Texts texts;
    } cases[] = {
        {"part 3 to part 6", voices, 2, 5, true, "", {{"Voice6_Cutoff", 0.3f}}, {{"Voice6_Wave", "Saw"}}},
        {"same group", voices, 2, 2, false, "Do not convert when src and dest are identical" +
                                              PresetDataIdToString(voices.id), voices.values, voices.stringValues},
        {"program 2 to program 1", talvex, 1, 0, true, "", {{"PROG1_Env", 0.6f}}, {}},
        {"instrument without parts", plain, 0, 1, false,
         "Cannot convert slot when no instrument specified - " + PresetDataIdToString(plain.id), plain.values, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log({"preset"});
        PresetData preset = c.before;
        EXPECT_EQ(PresetData::MoveGroupParameters(preset, c.from, c.to), c.result);
        // For a refused move the expected values are those from before, so these lines also check
        // that nothing changed.
        EXPECT_EQ(preset.values, c.values);
        EXPECT_EQ(preset.stringValues, c.texts);
        if (!c.log.empty())
        {
            EXPECT_TRUE(log.Has(c.log));
        }
    }
}

TEST(PresetSlots, MergeParametersReplacesSameNames)
{
    PresetData target;
    target.values = {{"A", 1.0f}, {"B", 2.0f}};
    target.stringValues = {{"T", "old"}};
    PresetData source;
    source.values = {{"B", 3.0f}, {"C", 4.0f}};
    source.stringValues = {{"T", "new"}, {"U", "more"}};
    EXPECT_TRUE(PresetData::MergeParameters(target, source));
    // The source wins on a shared name, so B goes from 2 to 3, while A, which the source lacks, is
    // kept.
    EXPECT_EQ(target.values, (Values{{"A", 1.0f}, {"B", 3.0f}, {"C", 4.0f}}));
    EXPECT_EQ(target.stringValues, (Texts{{"T", "new"}, {"U", "more"}}));
}

namespace
{
// Records the slot hooks of the manager.
class HookedManager : public BasicPresetManager
{
public:
    // Both hooks write to one list, so their order relative to each other can be checked.
    void OnSlotOperation(bool starting, unsigned int slot) override
    {
        mHooks.push_back((starting ? "start " : "end ") + std::to_string(slot));
    }
    void OnSlotConvertedToMulti(unsigned int slot) override { mHooks.push_back("converted " + std::to_string(slot)); }
    std::vector<std::string> mHooks;
};

class MultiPresets : public PresetStoreFixture
{
protected:
    void SetUp() override
    {
        // Must run first, since the lines after it use the inherited root and manager.
        PresetStoreFixture::SetUp();
        mHooked.SetPresetsRoot(mRoot.string());
        mHooked.mListeners.insert(&mListener);
        // Both managers report to the same listener, so a test reads mJournal whichever of them it
        // drives.
        mManager.mListeners.insert(&mListener);
    }

    // Voice1_Cutoff to Voice12_Cutoff in groups 0 to 11, with ids 100 + group.
    static void RegisterVoices()
    {
        // Start values differ by group, for example id 103 is Voice4_Cutoff at 0.04, so a copied
        // or wrongly addressed value stands out.
        for (int group = 0; group < 12; ++group)
            Register(100 + group, "Voice" + std::to_string(group + 1) + "_Cutoff", 0.01f * (group + 1), group);
    }

    // Has to be declared before mListener: members are initialised in declaration order, and the
    // listener is given this list on construction.
    std::vector<std::string> mJournal;
    RecordingPresetListener mListener{mJournal};
    HookedManager mHooked;
};
} // namespace

// Instrument 13 has 12 slots, so the children become 12 copies of the identity the preset had
// before its renaming. The live values of group 0 are then copied to the other 11 groups.
TEST_F(MultiPresets, ConvertSingleToMultiCopiesGroupZeroIntoEveryGroup)
{
    RegisterVoices();
    SetValue(100, 0.3f);
    PresetData lead;
    lead.id = Id("Lead", 13);
    mHooked.mState.preset = lead;

    mHooked.ConvertSingleToMulti();
    const PresetData& current = mHooked.mState.preset;
    EXPECT_EQ(current.children, Children(12, lead.id));
    EXPECT_EQ(current.groups.size(), 12u);
    EXPECT_EQ(current.id.name, "M_Lead");
    EXPECT_EQ(current.id.type, "_Multis_");
    EXPECT_EQ(current.id.mode, Multi);
    for (int group = 0; group < 12; ++group)
        EXPECT_FLOAT_EQ(Value(100 + group), 0.3f) << group;
    // Although live parameters were written, the preset does not end up marked as modified.
    EXPECT_FALSE(mHooked.mState.modified);
    // Eleven copies with a start and an end each make 22 hooks, and the conversion hook comes last
    // as the 23rd.
    ASSERT_EQ(mHooked.mHooks.size(), 23u);
    EXPECT_EQ(mHooked.mHooks.front(), "start 0");
    EXPECT_EQ(mHooked.mHooks[21], "end 0");
    EXPECT_EQ(mHooked.mHooks.back(), "converted 0");
    EXPECT_EQ(mJournal, std::vector<std::string>{"current"});
    EXPECT_TRUE(mLog.Has("Convert Single To Multi " + PresetDataIdToString(lead.id)));
}

TEST_F(MultiPresets, ConvertSingleToMultiOnAHostSlot)
{
    mHooked.mState.preset = HostPreset();
    mHooked.mCurrentSlot = 2;
    mHooked.ConvertSingleToMulti();
    // Instrument 3 has no slots: the slot's group list empties, and the slot's identity turns multi.
    const PresetData& current = mHooked.mState.preset;
    EXPECT_TRUE(current.groups[1].empty());
    EXPECT_EQ(current.children[1].name, "M_Right");
    EXPECT_EQ(current.children[0], Id("Left"));
    // With no slots to fill there are no copies, hence no start or end hooks before the conversion
    // one.
    EXPECT_EQ(mHooked.mHooks, std::vector<std::string>{"converted 2"});
}

TEST_F(MultiPresets, ConvertSingleOnSlot1ToMulti)
{
    PresetData host = HostPreset();
    host.id.mode = Single;
    mManager.mState.preset = host;
    mManager.ConvertSingleOnSlot1ToMulti();
    // The log carries the identity from before the renaming to "New Multi".
    EXPECT_TRUE(mLog.Has("Convert Single On Slot 1 To Multi " + PresetDataIdToString(host.id)));
    EXPECT_EQ(mManager.mState.preset.id.name, "New Multi");
    EXPECT_EQ(mManager.mState.preset.id.mode, Multi);
    EXPECT_EQ(mManager.mState.preset.values, host.values);
    EXPECT_EQ(mManager.mState.preset.children, host.children);
    EXPECT_TRUE(mManager.mState.modified);
    EXPECT_EQ(mJournal, std::vector<std::string>{"current"});
}

// An unchanged name is a silent no-op. An empty name also keeps the old one and leaves the flag
// alone, yet listeners are still told about the child. Slot 0 and a slot past the children are
// ignored without a message.
TEST_F(MultiPresets, SetSlotPresetName)
{
    const struct
    {
        const char* what;
        std::string name;
        unsigned int slot;
        std::string childName;
        bool modified;
        std::vector<std::string> journal;
    } cases[] = {
        {"a new name", "Renamed", 2, "Renamed", true, {"preset Renamed child"}},
        {"the present name", "Right", 2, "Right", false, {}},
        {"an empty name", "", 2, "Right", false, {"preset Right child"}},
        {"slot 0", "Renamed", 0, "Right", false, {}},
        {"past the children", "Renamed", 3, "Right", false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mManager.mState.preset = HostPreset();
        // Reset for every case, as the first one sets the flag and the following ones expect it
        // clear.
        mManager.mState.modified = false;
        mJournal.clear();
        mManager.SetSlotPresetName(c.name, c.slot);
        EXPECT_EQ(mManager.mState.preset.children[1].name, c.childName);
        EXPECT_EQ(mManager.mState.modified, c.modified);
        EXPECT_EQ(mManager.GetModifiedIndicator(), c.modified ? "*" : "");
        EXPECT_EQ(mJournal, c.journal);
    }
}

// The current slot matters only if the preset is instrument 1 and has a child there. On slot 2 the
// identity is then children[1] and the children are groups[1]; otherwise both answers describe the
// whole preset.
TEST_F(MultiPresets, CurrentSlotAccess)
{
    PresetData voices;
    voices.id = Id("Voices", 13);
    voices.children = {Id("V1", 13), Id("V2", 13)};
    const struct
    {
        const char* what;
        PresetData preset;
        unsigned int slot;
        std::string identity;
        Children children;
    } cases[] = {
        {"slot 1 of the host", HostPreset(), 1, "Left", {}},
        {"slot 2 of the host", HostPreset(), 2, "Right", {Id("Inner", 3)}},
        {"slot 0 of the host", HostPreset(), 0, "Duo", {Id("Left"), Id("Right", 3)}},
        {"past the host's children", HostPreset(), 3, "Duo", {Id("Left"), Id("Right", 3)}},
        {"another instrument", voices, 1, "Voices", voices.children},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mManager.mState.preset = c.preset;
        mManager.SetCurrentSlot(c.slot);
        EXPECT_EQ(mManager.GetCurrentSlotPresetDataId().name, c.identity);
        EXPECT_EQ(mManager.GetCurrentSlotChildren(), c.children);
    }

    // A host preset missing the slot's group is given an empty one.
    PresetData fewGroups = HostPreset();
    fewGroups.groups.clear();
    mManager.mState.preset = fewGroups;
    mManager.SetCurrentSlot(2);
    EXPECT_TRUE(mManager.GetCurrentSlotChildren().empty());
    // Reading has a side effect here: the group list grows from 0 to 2 entries so that slot 2 has
    // one.
    EXPECT_EQ(mManager.mState.preset.groups.size(), 2u);
}

// On a host slot with a child the list goes into that slot's group, here groups[1]. On slot 0 or
// with another instrument it replaces the preset's own children. Past the children nothing is
// stored, but the preset is still marked modified and listeners are told.
TEST_F(MultiPresets, SetCurrentSlotChildren)
{
    const Children list = {Id("New", 3)};
    const struct
    {
        const char* what;
        InstrumentIndex instrument;
        unsigned int slot;
        Children children;
        std::vector<Children> groups;
    } cases[] = {
        {"host slot 2", 1, 2, {Id("Left"), Id("Right", 3)}, {{}, list}},
        {"host slot past the children", 1, 3, {Id("Left"), Id("Right", 3)}, {{}, {Id("Inner", 3)}}},
        {"host slot 0", 1, 0, list, {{}, {Id("Inner", 3)}}},
        {"another instrument", 13, 2, list, {{}, {Id("Inner", 3)}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mManager.mState.preset = HostPreset();
        mManager.mState.preset.id.instrument = c.instrument;
        mManager.mState.modified = false;
        mManager.SetCurrentSlot(c.slot);
        // Cleared after the slot is set, so the journal holds the setter's messages alone.
        mJournal.clear();
        mManager.SetCurrentSlotChildren(list);
        EXPECT_EQ(mManager.mState.preset.children, c.children);
        EXPECT_EQ(mManager.mState.preset.groups, c.groups);
        EXPECT_TRUE(mManager.mState.modified);
        EXPECT_EQ(mJournal, std::vector<std::string>{"preset Duo"});
    }
}

// The index counts children from 0, unlike a slot number: 1 names Right. An index of -1 or 2 lies
// outside the two children and names the preset itself, as does any index tried on a Single.
TEST_F(MultiPresets, MarkPresetModifiedNamesTheChild)
{
    const struct
    {
        PresetMode mode;
        std::int32_t index;
        std::string notified;
    } cases[] = {
        {Multi, 1, "preset Right child"}, {Multi, -1, "preset Duo"}, {Multi, 2, "preset Duo"}, {Single, 0, "preset Duo"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        mManager.mState.preset = HostPreset();
        mManager.mState.preset.id.mode = c.mode;
        mManager.mState.modified = false;
        mJournal.clear();
        mManager.MarkPresetModified(c.index);
        EXPECT_TRUE(mManager.mState.modified);
        EXPECT_EQ(mJournal, std::vector<std::string>{c.notified});
    }
}

TEST_F(MultiPresets, LoadPresetOnAMultiSlot)
{
    // The incoming host-form preset replaces slot 2 only.
    PresetData incoming;
    incoming.id = Id("Incoming", 1, Multi);
    // Incoming data is taken from the same slot of its own host form, so for slot 2 the entry
    // Ignored must not replace Left.
    incoming.children = {Id("Ignored"), Id("Bass", 5)};
    incoming.groups = {{}, {Id("BassPart", 5)}};
    incoming.values = {{"_Slot2_Cutoff", 0.8f}, {"_Slot2_Drive", 0.4f}};

    mManager.mState.preset = HostPreset();
    mManager.mState.modified = true;
    mManager.LoadPresetOnSlot(incoming, 2);
    const PresetData& current = mManager.mState.preset;
    EXPECT_EQ(current.id.name, "Duo");
    EXPECT_EQ(current.children, (Children{Id("Left"), Id("Bass", 5)}));
    EXPECT_EQ(current.groups, (std::vector<Children>{{}, {Id("BassPart", 5)}}));
    EXPECT_EQ(current.values, (Values{{"_Slot1_Cutoff", 0.1f}, {"_Slot2_Cutoff", 0.8f}, {"_Slot2_Drive", 0.4f},
                                      {"Master", 0.9f}}));
    // The old slot is cleared before the merge. The incoming preset has no _Slot2_Wave, so the
    // former Saw must be gone and not left mixed with the new sound.
    EXPECT_EQ(current.stringValues, (Texts{{"_Slot1_Wave", "Sine"}}));
    EXPECT_TRUE(mManager.mState.modified);
    EXPECT_EQ(mJournal, std::vector<std::string>{"current"});

    // A current preset without children first becomes a host preset.
    PresetData single;
    single.id = Id("Alone");
    single.values = {{"Cutoff", 0.5f}};
    mManager.mState.preset = single;
    mManager.LoadPresetOnSlot(incoming, 2);
    EXPECT_EQ(mManager.mState.preset.id.instrument, 1u);
    // Alone is wrapped onto the very slot being loaded and then replaced: its Cutoff of 0.5 gives
    // way to 0.8, and slot 1 stays blank.
    EXPECT_EQ(mManager.mState.preset.children, (Children{PresetDataId(), Id("Bass", 5)}));
    EXPECT_EQ(mManager.mState.preset.values,
              (Values{{"_Slot2_Cutoff", 0.8f}, {"_Slot2_Drive", 0.4f}}));

    // A slot the current preset does not have is refused and changes nothing.
    mManager.mState.preset = HostPreset();
    // Cleared so that the empty journal below speaks for the refused call alone.
    mJournal.clear();
    mManager.LoadPresetOnSlot(incoming, 3);
    EXPECT_EQ(mManager.mState.preset, HostPreset());
    EXPECT_TRUE(mJournal.empty());
    EXPECT_TRUE(mLog.HasPrefix("Cannot load a preset on slot 3 - only 2 slots - "));
}

TEST_F(MultiPresets, AssignVoiceToGroupCopiesTheLiveValues)
{
    RegisterVoices();
    SetValue(100, 0.2f);
    // Set apart from group 0 beforehand, so the 0.2 read back must come from the copy. Group 2
    // keeping its 0.03 shows that the write stops at the target group.
    SetValue(101, 0.9f);
    mHooked.mState.preset.id = Id("Voices", 13);
    EXPECT_TRUE(mHooked.AssignVoiceToGroup(0, 1));
    EXPECT_FLOAT_EQ(Value(101), 0.2f);
    EXPECT_FLOAT_EQ(Value(100), 0.2f);
    EXPECT_FLOAT_EQ(Value(102), 0.03f);
    EXPECT_EQ(mHooked.mHooks, (std::vector<std::string>{"start 0", "end 0"}));
}

TEST_F(MultiPresets, GroupOperationsOnAHostSlotUseItsPrefix)
{
    // Parameters of the voices on slot 1 of the host: _Slot1_VoiceN_Cutoff.
    for (int group = 0; group < 3; ++group)
        Register(200 + group, "_Slot1_Voice" + std::to_string(group + 1) + "_Cutoff", 0.1f * (group + 1), group);
    PresetData host;
    host.id = Id("Host", 1, Multi);
    // The child's instrument 13 supplies the VoiceN_ part of the name and the slot supplies
    // _Slot1_; both are needed to reach the registered parameters.
    host.children = {Id("Voices", 13), Id("Other", 2)};
    host.groups = {{}, {}};
    mHooked.mState.preset = host;
    mHooked.SetCurrentSlot(1);

    // Copying moves the values out of the slot prefix and back onto it.
    EXPECT_TRUE(mHooked.mPresetParamWrapper->CopyGroupParameters(0, 2, 1));
    // Group 0 goes to group 2, so _Slot1_Voice3_Cutoff changes from 0.3 to 0.1 and the second
    // voice keeps its value.
    EXPECT_FLOAT_EQ(Value(202), 0.1f);
    EXPECT_FLOAT_EQ(Value(201), 0.2f);
}

TEST_F(MultiPresets, StoredPresetsIntoGroups)
{
    RegisterVoices();
    SetValue(101, 0.45f);
    AttachCatalogue();

    PresetData stored;
    stored.id = Id("Pluck", 13);
    stored.values = {{"Voice1_Cutoff", 0.6f}, {"Voice1_Drive", 0.7f}, {"Master", 0.5f}};
    ASSERT_TRUE(mManager.SavePresetToStore(stored, 0));
    const PresetDataId storedId = stored.id;

    PresetData current;
    current.id = Id("Voices", 13, Multi);
    current.children = Children(12, Id("Voice", 13));
    mManager.mState.preset = current;

    EXPECT_TRUE(mManager.ApplyPresetToSlot(storedId, 2));
    // The number passed counts groups from 0: the stored Voice1_Cutoff of 0.6 lands on
    // Voice3_Cutoff, id 102, and children[2] takes the stored identity. The first group keeps its
    // own value.
    EXPECT_FLOAT_EQ(Value(102), 0.6f);
    EXPECT_FLOAT_EQ(Value(100), 0.01f);
    EXPECT_EQ(mManager.mState.preset.children[2], storedId);
    EXPECT_EQ(mManager.mState.preset.children[1], Id("Voice", 13));

    // A Single from the stored preset and the live values of group 1, moved onto part 1.
    const PresetData single = mManager.CreateGroupPreset(storedId, 1);
    EXPECT_EQ(single.id.name, "Pluck");
    EXPECT_EQ(single.id.mode, Single);
    EXPECT_TRUE(single.children.empty());
    EXPECT_TRUE(single.groups.empty());
    // The live Voice2_Cutoff of 0.45 is renamed to Voice1_Cutoff and replaces the stored 0.6.
    // Drive has no live parameter, so its stored 0.7 stays, as does Master.
    EXPECT_EQ(single.values, (Values{{"Voice1_Cutoff", 0.45f}, {"Voice1_Drive", 0.7f}, {"Master", 0.5f}}));

    // Without a stored file the group starts from an empty preset, of no instrument: its values stay where they are.
    const PresetData unknown = mManager.CreateGroupPreset(Id("Missing", 13), 1);
    EXPECT_EQ(unknown.id.name, "");
    EXPECT_EQ(unknown.values, (Values{{"Voice2_Cutoff", 0.45f}}));
}

TEST_F(MultiPresets, CaptureGroupAndItsIds)
{
    RegisterVoices();
    Register(50, "Master", 0.8f, -1);
    IPresetParamWrapper& wrapper = *mManager.mPresetParamWrapper;
    EXPECT_EQ(GetGroupParameterIds(wrapper, 3, 0), (std::vector<std::uint32_t>{103}));
    // Group -1 collects the parameters that belong to no group. Group 12 below is past the last
    // one, 11, and gives an empty list, not an error.
    EXPECT_EQ(GetGroupParameterIds(wrapper, -1, 0), (std::vector<std::uint32_t>{50}));
    EXPECT_TRUE(GetGroupParameterIds(wrapper, 12, 0).empty());
    const PresetData captured = wrapper.CaptureGroup(3, 0);
    // A capture holds values alone; the identity is left at its default for the caller to fill in.
    EXPECT_EQ(captured.id, PresetDataId());
    EXPECT_EQ(captured.values, (Values{{"Voice4_Cutoff", 0.04f}}));
}
