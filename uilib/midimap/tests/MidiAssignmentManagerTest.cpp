/*
 * Exercises the in-memory side of the MIDI assignment manager: its list of named configurations,
 * the table of controller slots in each, and the takeover state kept per slot. Tests build their
 * own managers, change them through calls and read the outcome back, so no manager state passes
 * between tests. Takeover tests hand in the parameter value by reference and check both the answer
 * and the value left behind. The last two tests pass out-of-range slots under two thresholds of
 * the log category "internal": by default a failed assertion throws; with the threshold raised the
 * call returns and must leave the table alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <tuple>

#include "midimap/BasicMidiAssignmentManager.h"
#include "foundation/LogEngine.h"
#include "logcapture/LogCapture.h"

using Brivant::JuceBrivantLib::BasicMidiAssignmentManager;
using Brivant::JuceBrivantLib::MidiAssignmentConfig;
using Brivant::JuceBrivantLib::MidiConfigManager;

namespace
{
constexpr int kHook = Brivant::JuceBrivantLib::kTakeoverHook;
constexpr int kScale = Brivant::JuceBrivantLib::kTakeoverScale;
constexpr int kLegacyRelative = Brivant::JuceBrivantLib::kTakeoverLegacyRelative;

/** A manager whose reference set a test can fill (only the file reader fills it otherwise). */
class Manager : public BasicMidiAssignmentManager
{
public:
    // Appends without looking for an equal name and selects nothing; the test that uses it names
    // the set with SetReferenceConfigName afterwards.
    void AddReferenceConfig(const MidiAssignmentConfig& config) { mReferenceConfigs.push_back(config); }
};

MidiAssignmentConfig Named(const std::string& name)
{
    // Empty braces rather than a bare declaration, so that a table of plain members starts with
    // defined values.
    MidiAssignmentConfig config{};
    config.SetName(name);
    return config;
}

/** Sets the threshold of "internal" for the length of a scope, so that its assertions return. */
class LenientAssertions
{
public:
    // The initialiser list runs before the body, so mSaved holds the threshold from before the
    // change.
    LenientAssertions() : mSaved(CSingleton<CLog>::getInstance()->GetCategoryLevel("internal"))
    {
        CSingleton<CLog>::getInstance()->SetCategoryLevel("internal", kLogAssert);
    }
    // Runs even when an ASSERT_ macro returns early from the test, so the raised threshold does
    // not leak into later tests of the same process.
    ~LenientAssertions() { CSingleton<CLog>::getInstance()->SetCategoryLevel("internal", mSaved); }
    // A copy would set the threshold back a second time at the end of its own life, so one object
    // stands for one scope.
    LenientAssertions(const LenientAssertions&) = delete;
    LenientAssertions& operator=(const LenientAssertions&) = delete;

private:
    ELogLevel mSaved;
};
} // namespace

TEST(MidiAssignmentManager, HostHooksOfTheBasicManager)
{
    Manager manager;
    // Controllers 128 and 129 lie above the 0 to 127 of MIDI controller numbers but inside the 130
    // columns of the table; the basic manager gives neither a special role.
    EXPECT_FALSE(manager.IsAftertouchController(128));
    EXPECT_FALSE(manager.IsPitchBendController(129));
    EXPECT_TRUE(manager.CheckControllerTableSize(16, 130));
    EXPECT_EQ(manager.ReservedQuery(), 0);
    EXPECT_EQ(manager.GetMidiLearnParamId(), -1);
    EXPECT_EQ(manager.GetAssignChangedParamId(), -1);
    EXPECT_EQ(manager.GetParamDisplayName(3), "");
    EXPECT_EQ(MidiAssignmentConfig::kNbAssignableControllers, 2080);
    // Slots are laid out channel by channel: 2 * 130 + 5 = 265. The 16 channels of 130 controllers
    // make the 2080 slots above.
    EXPECT_EQ(MidiConfigManager::GetControllerIndex(5, 2), 265);
}

TEST(MidiAssignmentManager, TheFirstAssignmentCreatesTheUnnamedCurrentConfiguration)
{
    Manager manager;
    // Reading creates nothing: with no configuration stored, the getter answers an empty one and
    // the count below stays 0. The reference is not used again after the first assignment, which
    // brings a stored configuration into being.
    const MidiAssignmentConfig& empty = manager.GetCurrentConfig();
    EXPECT_EQ(empty.GetName(), "");
    for (int index = 0; index < MidiAssignmentConfig::kNbAssignableControllers; ++index)
        ASSERT_FALSE(empty.mAssignments[index].mIsAssigned) << index;
    EXPECT_EQ(manager.GetMidiConfigNb(), 0);

    Brivant::Testing::LogCapture log({"midi"});
    EXPECT_TRUE(manager.SetMIDICCAssigned(42, 5, 2));
    EXPECT_TRUE(log.Has("MidiConfigManager::SetMIDICCAssigned [CC 5,Ch2]"));
    // The new configuration takes the empty name, which is also the current name of a fresh
    // manager, so it is current without a select call.
    EXPECT_EQ(manager.GetConfigNames(), std::vector<std::string>{""});
    EXPECT_EQ(manager.GetCurrentConfig().GetParamId(5, 2), 42);
    EXPECT_TRUE(manager.ConfigExists(""));
}

TEST(MidiAssignmentManager, SelectingAndRemovingConfigurations)
{
    Manager manager;
    for (const char* name : {"A", "B", "C"})
        manager.SetConfig(name, Named(name));
    EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"A", "B", "C"}));

    // A name that is not in the list is not taken over as the current name, which is empty here
    // before and after.
    manager.SetCurrentConfigName("missing");
    EXPECT_EQ(manager.GetCurrentConfigName(), "");
    manager.SetCurrentConfigName("B");
    EXPECT_EQ(manager.GetCurrentConfigName(), "B");

    // The same name again resets no takeover state; another name resets them all.
    float value = 0.5f;
    // Value and incoming are equal, so the parameter hooks at once and the slot remembers 0.5 as
    // its last MIDI value. That number is the mark the next check looks for: a reset slot would
    // hold -1.
    ASSERT_TRUE(manager.ApplyTakeover(1, 0, kHook, value, 0.5f));
    const int slot = MidiConfigManager::GetControllerIndex(1, 0);
    manager.SetCurrentConfigName("B");
    EXPECT_EQ(manager.GetControllerState(slot).mLastMidiValue, 0.5f);

    struct Step
    {
        const char* remove;
        const char* currentAfter;
        std::vector<std::string> namesAfter;
    };
    // The rows run in order on one manager. In A, B, C the name B stands at position 1; once it is
    // gone, C stands there and becomes current. Removing C leaves nothing behind it, and the
    // selection does not step back to A.
    const Step steps[] = {
        {"B", "C", {"A", "C"}},   // the current one gives way to the one that followed it
        {"missing", "C", {"A", "C"}},
        {"C", "C", {"A"}},       // the last one: the name stays and names nothing
    };
    for (const Step& step : steps)
    {
        manager.RemoveConfig(step.remove);
        EXPECT_EQ(manager.GetCurrentConfigName(), step.currentAfter) << step.remove;
        EXPECT_EQ(manager.GetConfigNames(), step.namesAfter) << step.remove;
    }
    // Comparing addresses, not contents, shows that a current name without an entry and a lookup
    // of an unknown name end at the same empty configuration.
    EXPECT_EQ(&manager.GetCurrentConfig(), &manager.GetConfig("not there"));
    EXPECT_EQ(manager.GetCurrentConfig().GetName(), "");
}

TEST(MidiAssignmentManager, ConfigurationsAreKeyedByTheirStoredNames)
{
    Manager manager;
    manager.SetConfig("A", Named("A"));
    // Stored under the key "A", the configuration carries its own name "Z" from then on.
    manager.SetConfig("A", Named("Z"));
    // The entry found under the first argument is replaced whole, name included, so the list still
    // holds one configuration and not two.
    EXPECT_EQ(manager.GetConfigNames(), std::vector<std::string>{"Z"});
    EXPECT_FALSE(manager.ConfigExists("A"));

    const std::string longName(200, 'n');
    MidiAssignmentConfig config = Named(longName);
    // The stored name keeps 127 characters. HasName compares against exactly that, so neither the
    // uncut name nor a shorter prefix matches; a lookup by the uncut name therefore misses its own
    // configuration.
    EXPECT_EQ(config.GetName(), longName.substr(0, 127));
    EXPECT_TRUE(config.HasName(longName.substr(0, 127)));
    EXPECT_FALSE(config.HasName(longName));
    EXPECT_FALSE(config.HasName(longName.substr(0, 126)));
}

TEST(MidiAssignmentManager, AssignmentsFindUnassignAndKeepTheTakeoverMode)
{
    Manager manager;
    manager.SetConfig("main", Named("main"));
    manager.SetCurrentConfigName("main");
    ASSERT_TRUE(manager.SetMIDICCAssigned(7, 20, 3));
    ASSERT_TRUE(manager.SetMIDICCAssigned(7, 40, 1));
    ASSERT_TRUE(manager.SetMIDICCAssigned(7, 10, 1));

    int controller = 0;
    int channel = 0;
    // The search goes by slot index, not by time of assignment: the slots are 3 * 130 + 20 = 410,
    // 130 + 40 = 170 and 130 + 10 = 140, so controller 10 on channel 1 is found first.
    manager.FindAssignmentOfParam(7, controller, channel);
    EXPECT_EQ(std::make_pair(controller, channel), std::make_pair(10, 1));
    // Asked for -1, the value an unassigned slot reads as, the search answers slot (0, 0), which
    // is free here. A parameter found nowhere gives (-1, -1) instead.
    manager.FindAssignmentOfParam(-1, controller, channel);
    EXPECT_EQ(std::make_pair(controller, channel), std::make_pair(0, 0));
    manager.FindAssignmentOfParam(99, controller, channel);
    EXPECT_EQ(std::make_pair(controller, channel), std::make_pair(-1, -1));

    // Unassigning takes the first slot only.
    EXPECT_TRUE(manager.SetMIDICCAssigned(7, -1, 0));
    // Controller -1 asks to unassign. The channel argument 0 does not pick the slot, since the one
    // freed is on channel 1.
    EXPECT_EQ(manager.GetCurrentConfig().GetParamId(10, 1), -1);
    EXPECT_EQ(manager.GetCurrentConfig().GetParamId(40, 1), 7);
    EXPECT_FALSE(manager.SetMIDICCAssigned(99, -1, 0));

    // A slot made relative, narrowed and set to scale: assigning again resets all but the takeover mode.
    manager.SetMIDICCRelative(true, 40, 1);
    // This is a copy: the edits below reach the manager only through SetConfig.
    MidiAssignmentConfig edited = manager.GetCurrentConfig();
    const int slot = MidiConfigManager::GetControllerIndex(40, 1);
    edited.mAssignments[slot].mMin = 10;
    edited.mAssignments[slot].mMax = 100;
    edited.mAssignments[slot].mTakeover = kScale;
    manager.SetConfig("main", edited);
    EXPECT_EQ(manager.GetConfig("main").mAssignments[slot].mIsRelative, 1);
    // Parameter 7 still holds slots 170 and 410; the lower one, controller 40 on channel 1, is
    // freed and then given to parameter 8.
    ASSERT_TRUE(manager.SetMIDICCAssigned(7, -1, 0));
    ASSERT_TRUE(manager.SetMIDICCAssigned(8, 40, 1));
    const auto& again = manager.GetCurrentConfig().mAssignments[slot];
    EXPECT_EQ(again.mParamId, 8);
    EXPECT_EQ(again.mIsRelative, 0);
    EXPECT_EQ(again.mMin, 0);
    EXPECT_EQ(again.mMax, 127);
    EXPECT_EQ(again.mTakeover, kScale);
}

TEST(MidiAssignmentManager, AssignmentReadsWithAndWithoutTheReferenceFallback)
{
    Manager manager;
    MidiAssignmentConfig reference = Named("ref");
    // AssignParam takes controller, channel, parameter, while SetMIDICCAssigned takes the
    // parameter first. On channel 0 the slot index equals the controller, hence the plain index 3
    // below.
    reference.AssignParam(3, 0, 55);
    // A range may run backwards: 127 and 0 must read as 1.0 and 0.0, with the ends not sorted.
    reference.mAssignments[3].mMin = 127;
    reference.mAssignments[3].mMax = 0;
    reference.mAssignments[3].mIsRelative = 1;
    reference.mAssignments[3].mTakeover = kHook;
    manager.AddReferenceConfig(reference);
    manager.SetReferenceConfigName("ref");
    ASSERT_TRUE(manager.SetMIDICCAssigned(9, 4, 0));
    MidiAssignmentConfig current = manager.GetCurrentConfig();
    current.mAssignments[4].mMin = 0;
    current.mAssignments[4].mMax = 127;
    current.mAssignments[4].mIsRelative = 2; // anything but 1 reads as absolute
    manager.SetConfig("", current);

    struct Case
    {
        int controller;
        bool useReference;
        int paramId;
        float min;
        float max;
        bool relative;
        int takeover;
    };
    // Controller 4 is assigned in the current configuration, so the flag changes nothing.
    // Controller 3 is assigned in the reference alone: without the flag it reads as unassigned
    // with the full range 0 to 1, with it as the reference has it.
    const Case cases[] = {
        {4, false, 9, 0.0f, 1.0f, false, 0}, {4, true, 9, 0.0f, 1.0f, false, 0},
        {3, false, -1, 0.0f, 1.0f, false, 0}, {3, true, 55, 1.0f, 0.0f, true, kHook},
        {6, true, -1, 0.0f, 0.0f, false, 0}, // the reference's unassigned slot as it stands
    };
    for (const Case& c : cases)
    {
        // The starting values of the numbers appear in no row, so an output the call fails to
        // write shows up as a mismatch.
        int paramId = 0;
        float min = -1.0f;
        float max = -1.0f;
        bool relative = true;
        int takeover = -1;
        manager.GetMIDICCAssignment(c.controller, 0, paramId, min, max, relative, takeover, c.useReference);
        EXPECT_EQ(paramId, c.paramId) << c.controller << " " << c.useReference;
        EXPECT_EQ(min, c.min) << c.controller << " " << c.useReference;
        EXPECT_EQ(max, c.max) << c.controller << " " << c.useReference;
        EXPECT_EQ(relative, c.relative) << c.controller << " " << c.useReference;
        EXPECT_EQ(takeover, c.takeover) << c.controller << " " << c.useReference;
    }
}

TEST(MidiAssignmentManager, LegacyRelativeStepsAndNoTakeover)
{
    Manager manager;
    // With the incoming value counted in 128ths as n, the table fits (64 + n) / 127 below 64 and
    // (128 - n) / 127 from 64 on: 63 gives 127 / 127, 65 gives 63 / 127. From 1.0 upwards n counts
    // as 127, giving 1 / 127. The value on entry, 0.3, leaves no trace in the result.
    const std::pair<float, float> cases[] = {
        {0.0f, 64.0f / 127.0f}, {0.5f, 64.0f / 127.0f}, {63.0f / 128.0f, 1.0f}, {65.0f / 128.0f, 63.0f / 127.0f},
        {1.0f, 1.0f / 127.0f},  {5.0f, 1.0f / 127.0f},
    };
    for (const auto& [incoming, expected] : cases)
    {
        float value = 0.3f;
        EXPECT_TRUE(manager.ApplyTakeover(0, 0, kLegacyRelative, value, incoming)) << incoming;
        EXPECT_FLOAT_EQ(value, expected) << incoming;
    }
    float value = 0.3f;
    EXPECT_TRUE(manager.ApplyTakeover(0, 0, Brivant::JuceBrivantLib::kTakeoverNone, value, 0.9f));
    EXPECT_EQ(value, 0.3f);
    // The legacy relative messages above went to this same slot, so neither they nor kTakeoverNone
    // record a last MIDI value; -1 stands for none received.
    EXPECT_EQ(manager.GetControllerState(0).mLastMidiValue, -1.0f);
    EXPECT_FALSE(manager.ApplyTakeover(0, 0, 7, value, 0.9f)); // an unknown mode moves nothing
}

TEST(MidiAssignmentManager, HookTakeoverFollowsTheController)
{
    // Each step: parameter value on entry, incoming controller value, expected answer and value after.
    struct Step
    {
        float entry;
        float incoming;
        bool moved;
        float after;
    };
    // Hooking needs the parameter close to the controller or between its last two values: 0.5 lies
    // between 0.2 and 0.7, but not between 0.1 and 0.3. In the last scenario the parameter has
    // gone from 0.5 to 0.8, while the controller goes from 0.5 to 0.2, so nothing is crossed and
    // the hook is lost.
    const std::vector<std::pair<const char*, std::vector<Step>>> scenarios = {
        {"far after a reset waits", {{0.5f, 0.9f, false, 0.5f}, {0.5f, 0.9f, false, 0.5f}}},
        {"close after a reset hooks", {{0.5f, 0.5f + 1.0f / 256.0f, true, 0.5f + 1.0f / 256.0f}}},
        {"crossing between two messages hooks", {{0.5f, 0.2f, false, 0.5f}, {0.5f, 0.7f, true, 0.7f}}},
        {"approaching without crossing waits", {{0.5f, 0.1f, false, 0.5f}, {0.5f, 0.3f, false, 0.5f}}},
        {"a hooked parameter follows", {{0.5f, 0.5f, true, 0.5f}, {0.5f, 0.9f, true, 0.9f}, {0.9f, 0.1f, true, 0.1f}}},
        {"a parameter moved elsewhere unhooks", {{0.5f, 0.5f, true, 0.5f}, {0.8f, 0.2f, false, 0.8f}}},
    };
    for (const auto& [name, steps] : scenarios)
    {
        // Made anew per scenario, because the slot remembers its hook and last MIDI value between
        // calls.
        Manager manager;
        for (const Step& step : steps)
        {
            // Set from the row and not carried over, so a step can play a parameter changed by
            // something else between two messages.
            float value = step.entry;
            EXPECT_EQ(manager.ApplyTakeover(2, 1, kHook, value, step.incoming), step.moved) << name;
            EXPECT_FLOAT_EQ(value, step.after) << name;
        }
    }
}

TEST(MidiAssignmentManager, ScaleTakeoverMovesInProportion)
{
    {
        Manager manager;
        float value = 0.8f;
        EXPECT_FALSE(manager.ApplyTakeover(0, 0, kScale, value, 0.3f)); // nothing received yet
        // Moving up with the parameter above the controller: room 0.2 < 0.6, 0.2 / 0.6 * 0.8 * 0.1.
        value = 0.8f;
        // The room is 1 - 0.8 = 0.2 for the parameter and 1 - 0.4 = 0.6 for the controller, and
        // the controller moved by 0.1. The parameter gains about 0.0267 and ends near 0.8267.
        EXPECT_TRUE(manager.ApplyTakeover(0, 0, kScale, value, 0.4f));
        EXPECT_NEAR(value, 0.8f + 0.2f / 0.6f * 0.8f * 0.1f, 1e-6);
    }
    {
        Manager manager;
        float value = 0.1f;
        manager.ApplyTakeover(0, 0, kScale, value, 0.5f);
        // Moving up with the parameter below: at least 1/64 per message.
        value = 0.1f;
        // The controller moves by 0.001 only; the minimum step lifts the parameter to 0.1 +
        // 0.015625, so slow moves still close the gap.
        EXPECT_TRUE(manager.ApplyTakeover(0, 0, kScale, value, 0.501f));
        EXPECT_NEAR(value, 0.1f + 1.0f / 64.0f, 1e-6);
        // A large move passes the controller: the parameter hooks to it.
        value = 0.1f;
        // The parameter stops at the controller's 0.9 instead of overshooting it.
        EXPECT_TRUE(manager.ApplyTakeover(0, 0, kScale, value, 0.9f));
        EXPECT_FLOAT_EQ(value, 0.9f);
        EXPECT_EQ(manager.GetControllerState(0).mIsHooked, 1);
    }
    {
        // A controller at the top of its travel takes the parameter there.
        Manager manager;
        float value = 0.2f;
        manager.ApplyTakeover(0, 0, kScale, value, 0.9f);
        value = 0.2f;
        EXPECT_TRUE(manager.ApplyTakeover(0, 0, kScale, value, 1.0f));
        EXPECT_FLOAT_EQ(value, 1.0f);
    }
}

TEST(MidiAssignmentManager, OutOfRangeSlotsThrowByDefault)
{
    Manager manager;
    using Operation = std::function<void()>;
    float value = 0.5f;
    // The third element is the source text of the failed condition, so rewording a check breaks
    // its row. A negative controller fails the same check as 130, while channel -1 is caught on
    // the computed index, 0 - 130.
    const std::vector<std::tuple<const char*, Operation, std::string>> cases = {
        {"controller 130", [&] { MidiConfigManager::GetControllerIndex(130, 0); },
         "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel"},
        {"negative controller", [&] { manager.ResetControllerState(-1, 0); },
         "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel"},
        {"channel 16", [&] { manager.ApplyTakeover(0, 16, kHook, value, 0.1f); },
         "channel < MidiAssignmentConfig::kNbChannels"},
        {"negative channel", [&] { manager.ApplyTakeover(0, -1, kScale, value, 0.1f); },
         "result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers"},
        {"configuration slot", [&] { manager.GetCurrentConfig().GetParamId(0, 16); }, "channel < kNbChannels"},
        {"configuration controller", [&] { manager.SetMIDICCRelative(true, 200, 0); },
         "inMidiCC < kNbControllersPerChannel"},
        {"assignment channel", [&] { manager.SetMIDICCAssigned(1, 0, 99); }, "channel < kNbChannels"},
        {"assignment controller", [&] { manager.SetMIDICCAssigned(1, 130, 0); }, "false"},
    };
    for (const auto& [name, operation, expression] : cases)
    {
        // Made per case, so the line checked below cannot come from an earlier operation.
        Brivant::Testing::LogCapture log;
        try
        {
            operation();
            ADD_FAILURE() << name << ": no exception";
        }
        catch (const std::logic_error& error)
        {
            EXPECT_EQ(std::string(error.what()), expression) << name;
        }
        // The assertion is logged before it throws; the closing newline keeps a longer expression
        // with the same start from matching.
        EXPECT_TRUE(log.HasPrefix("assert fail  => " + expression + "\n")) << name;
    }
}

TEST(MidiAssignmentManager, OutOfRangeSlotsStayInsideTheTableWhenAssertionsReturn)
{
    Manager manager;
    LenientAssertions lenient;
    // A check on the index alone would miss some of these: controller 130 on channel 0 gives 130,
    // the slot of controller 0 on channel 1, and controller -130 on channel 1 gives 0. The largest
    // int as a channel would overflow when multiplied by 130.
    const std::pair<int, int> slots[] = {{130, 0},   {-1, 0},       {0, 16},     {0, -1},   {129, 15 + 1},
                                         {-130, 1},  {1000000, 0},  {0, 100000}, {std::numeric_limits<int>::min(), 0},
                                         {0, std::numeric_limits<int>::max()}};
    for (const auto& [controller, channel] : slots)
    {
        EXPECT_EQ(MidiConfigManager::GetControllerIndex(controller, channel), -1) << controller << "," << channel;
        EXPECT_EQ(MidiAssignmentConfig::GetIndex(controller, channel), -1) << controller << "," << channel;
        EXPECT_FALSE(manager.SetMIDICCAssigned(5, controller, channel)) << controller << "," << channel;
        manager.SetMIDICCRelative(true, controller, channel);
        manager.ResetControllerState(controller, channel);
        float value = 0.5f;
        EXPECT_FALSE(manager.ApplyTakeover(controller, channel, kHook, value, 0.2f));
        EXPECT_EQ(value, 0.5f);
        int paramId = 0;
        float min = 0.0f;
        float max = 0.0f;
        bool relative = true;
        int takeover = 3;
        // Even with the reference allowed, an out-of-range slot reads like an unassigned one: no
        // parameter and a range up to 1.
        manager.GetMIDICCAssignment(controller, channel, paramId, min, max, relative, takeover, true);
        EXPECT_EQ(paramId, -1);
        EXPECT_EQ(max, 1.0f);
        MidiAssignmentConfig config{};
        config.AssignParam(controller, channel, 5);
        EXPECT_EQ(config.GetParamId(controller, channel), -1);
    }
    // Nothing was written anywhere.
    for (const auto& slot : manager.GetCurrentConfig().mAssignments)
        ASSERT_TRUE(!slot.mIsAssigned && slot.mIsRelative == 0);
}
