/*
 * Builds SignalDispatcher objects from XML and checks how a call on their slots reaches the
 * targets and which descriptions are refused. The fixture places components in a nested tree and
 * actions in the context's listener map, and their slots write to one shared journal that shows
 * who was called, with what and in which order. Make creates a dispatcher, Invoke looks up one of
 * its slots and calls it, and Error returns the message of a failed creation. The last test goes
 * through the whole builder instead, where the order of the actions decides whether a target is
 * found.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "uiengine/SmartComponent.h"
#include "actions/SignalDispatcher.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

namespace
{
/** An action object with slots, as a target standing among the actions. */
class ActionWithSlots : public ISmartComponentListener, public Slots
{
public:
    // The slot keeps a reference to the journal, so it must not be called once that vector is
    // gone.
    explicit ActionWithSlots(std::vector<std::string>& journal) : ISmartComponentListener("Act")
    {
        RegisterSlot("Int", kSignalInt, std::function<void(int)>([&journal](int v) { journal.push_back("Act:" + std::to_string(v)); }));
    }
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
};

// A listener without the Slots base. It can be found by title but offers nothing to connect to,
// which leads to the "has no slots" error.
class NoSlotsAction : public ISmartComponentListener
{
public:
    NoSlotsAction() : ISmartComponentListener("Bare") {}
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
};

/** Components A, B and C under a root, each with recording slots of every signature a dispatcher calls. */
class SignalDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = std::make_unique<SmartComponent>("ROOT");
        SmartComponent* holder = new SmartComponent("HOLDER");
        mRoot->AddChildSmartComponent(holder);
        for (const char* name : {"A", "B", "C"})
        {
            auto* child = new SmartComponent(name);
            // Copied into each lambda, because the slots run long after this pass of the loop has
            // ended.
            const std::string tag = name;
            child->RegisterSlot("Void", kSignalVoid, std::function<void()>([this, tag] { mJournal.push_back(tag + ":void"); }));
            child->RegisterSlot("Int", kSignalInt,
                                std::function<void(int)>([this, tag](int v) { mJournal.push_back(tag + ":" + std::to_string(v)); }));
            child->RegisterSlot("Text", kSignalString, std::function<void(const std::string&)>([this, tag](const std::string& t) {
                                    mJournal.push_back(tag + ":" + t);
                                }));
            child->RegisterSlot("TextIdx", kSignalStringInt, std::function<void(const std::string&, int)>(
                                                                  [this, tag](const std::string& t, int i) {
                                                                      mJournal.push_back(tag + ":" + t + "," + std::to_string(i));
                                                                  }));
            holder->AddChildSmartComponent(child); // nested: found by the recursive search
        }
        // Targets are looked up in two places: the component tree below mRoot and the map of
        // listeners.
        mContext.mRoot = mRoot.get();
        mAction = std::make_unique<ActionWithSlots>(mJournal);
        mContext.mListeners["Act"] = mAction.get();
        mContext.mListeners["Bare"] = &mBare;
        // The key exists but holds null. Such a target is reported as having no slots, not as
        // missing.
        mContext.mListeners["Empty"] = nullptr;
    }

    // The name passed to Create is "disp" for each dispatcher, and error messages use that name
    // even where the XML has the title "d".
    std::unique_ptr<SignalDispatcher> Make(const std::string& xml)
    {
        XmlFragment fragment(xml);
        return std::unique_ptr<SignalDispatcher>(SignalDispatcher::Create(fragment.Root(), "disp", mContext));
    }

    // Returns the text of the exception thrown during creation. A dispatcher that does get created
    // is destroyed at once.
    std::string Error(const std::string& xml)
    {
        return ThrownMessage([&] { Make(xml); });
    }

    // Sig is given by hand and must be the exact function type stored in the slot, such as
    // void(const std::string&, int). It cannot be deduced from Args, which are taken by value and
    // would give std::string without the reference.
    template <typename Sig, typename... Args>
    static void Invoke(SignalDispatcher& dispatcher, const std::string& slot, Args... args)
    {
        SignalSlotInfo info;
        // A failed assertion leaves Invoke only, before the cast of an empty info; the calling
        // test runs on.
        ASSERT_TRUE(dispatcher.GetSlot(slot, info)) << slot;
        // any_cast does not convert between function types; it throws bad_any_cast when the stored
        // type differs from Sig.
        boost::any_cast<std::function<Sig>>(info.value)(args...);
    }

    // The tests hold their dispatchers as locals, so these are destroyed before the components and
    // actions they point to.
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<ActionWithSlots> mAction;
    NoSlotsAction mBare;
    BuildContext mContext;
    std::vector<std::string> mJournal;
};

// The order of the target nodes gives the index: A is 0, B is 1 and C is 2.
const char* kThreeIntTargets = R"(<signal_dispatcher title="disp" slot_transfered="TransfertIntToChildren">
    <target title="A" slot="Int"/><target title="B" slot="Int"/><target title="C" slot="Int"/></signal_dispatcher>)";
} // namespace

TEST_F(SignalDispatcherTest, IndexedKindsCallTheTargetOfTheIndexAndLogOutOfRangeIndices)
{
    auto dispatcher = Make(kThreeIntTargets);
    LogCapture log({"gui"});
    // The last argument is the index and the one before it the value to pass on. With three
    // targets, 3 is the first index past the end and -1 the first below the start; both are logged
    // and call nobody.
    Invoke<void(int, int)>(*dispatcher, "TransfertIntToChildren", 7, 3);
    Invoke<void(int, int)>(*dispatcher, "TransfertIntToChildren", 7, -1);
    EXPECT_TRUE(mJournal.empty());
    for (const char* index : {"3", "-1"})
    {
        const std::string message = std::string("The SignalDispatcher disp doesnt have children index ") + index;
        // Must stop the test when the message is missing, since front() on an empty list is
        // undefined.
        ASSERT_TRUE(log.Has(message)) << index;
        // The columns of the log line show that the message went to the gui channel as an error.
        EXPECT_NE(log.Matching(message).front().find("| gui             | error "), std::string::npos);
    }

    // Index 2 picks C, which receives the value 7 without the index.
    Invoke<void(int, int)>(*dispatcher, "TransfertIntToChildren", 7, 2);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"C:7"}));

    auto voids = Make(R"(<signal_dispatcher title="d" slot_transfered="TransfertVoidToChildren">
        <target title="A" slot="Void"/><target title="B" slot="Void"/></signal_dispatcher>)");
    auto texts = Make(R"(<signal_dispatcher title="d" slot_transfered="TransfertStringToChildren">
        <target title="A" slot="Text"/><target title="B" slot="Text"/></signal_dispatcher>)");
    mJournal.clear();
    // The void kind has no value to pass, so its single argument is the index.
    Invoke<void(int)>(*voids, "TransfertVoidToChildren", 1);
    Invoke<void(const std::string&, int)>(*texts, "TransfertStringToChildren", std::string("hi"), 0);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"B:void", "A:hi"}));
}

TEST_F(SignalDispatcherTest, BroadcastKindsCallEveryTargetInOrder)
{
    auto texts = Make(R"(<signal_dispatcher title="d" slot_transfered="SignalAllString">
        <target title="A" slot="Text"/><target title="B" slot="Text"/><target title="C" slot="Text"/></signal_dispatcher>)");
    // One dispatcher can mix components and actions. C stands before Act here, and the calls
    // follow that order.
    auto ints = Make(R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt">
        <target title="C" slot="Int"/><target title="Act" slot="Int"/></signal_dispatcher>)");
    auto voids = Make(R"(<signal_dispatcher title="d" slot_transfered="SignalAllVoid"><target title="B" slot="Void"/></signal_dispatcher>)");
    Invoke<void(const std::string&)>(*texts, "SignalAllString", std::string("x"));
    Invoke<void(int)>(*ints, "SignalAllInt", 5);
    Invoke<void()>(*voids, "SignalAllVoid");
    EXPECT_EQ(mJournal, (std::vector<std::string>{"A:x", "B:x", "C:x", "C:5", "Act:5", "B:void"}));

    // Without targets the dispatcher is valid and its slot does nothing.
    auto empty = Make(R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt"/>)");
    mJournal.clear();
    Invoke<void(int)>(*empty, "SignalAllInt", 1);
    EXPECT_TRUE(mJournal.empty());
}

// An _AddIdx dispatcher registers numbered slots in place of the plain name, and each one adds its
// own number to the call. This lets signals that carry no index share a single target that expects
// one.
TEST_F(SignalDispatcherTest, GeneratedSlotsPassTheirOwnIndex)
{
    auto voids = Make(R"(<signal_dispatcher title="d" slot_transfered="Void_AddIdx" nb-generated-slots="3">
        <target title="A" slot="Int"/></signal_dispatcher>)");
    for (const char* slot : {"Void_AddIdx_0", "Void_AddIdx_1", "Void_AddIdx_2"})
        EXPECT_TRUE(voids->HasSlot(slot)) << slot;
    // Three slots are numbered 0 to 2, so 3 is the first name that does not exist.
    EXPECT_FALSE(voids->HasSlot("Void_AddIdx_3"));
    EXPECT_FALSE(voids->HasSlot("Void_AddIdx"));
    Invoke<void()>(*voids, "Void_AddIdx_2");

    auto texts = Make(R"(<signal_dispatcher title="d" slot_transfered="String_AddIdx" nb-generated-slots="13">
        <target title="B" slot="TextIdx"/></signal_dispatcher>)");
    // Thirteen slots cover a suffix of two digits: slot 12 passes the text first and then 12.
    Invoke<void(const std::string&)>(*texts, "String_AddIdx_12", std::string("t"));
    EXPECT_EQ(mJournal, (std::vector<std::string>{"A:2", "B:t,12"}));

    // How the count attribute is read: a null count leaves the attribute out. Absent, negative and
    // non-numeric counts give no slot and no error, while "2x" is read up to the x and gives
    // slots.
    struct Case
    {
        const char* count;
        bool anySlot;
    };
    for (const Case& c : {Case{nullptr, false}, Case{"-4", false}, Case{"abc", false}, Case{"2x", true}})
    {
        const std::string attribute = c.count != nullptr ? std::string(" nb-generated-slots=\"") + c.count + "\"" : "";
        auto dispatcher = Make("<signal_dispatcher title=\"d\" slot_transfered=\"Void_AddIdx\"" + attribute +
                               "><target title=\"A\" slot=\"Int\"/></signal_dispatcher>");
        EXPECT_EQ(dispatcher->HasSlot("Void_AddIdx_0"), c.anySlot) << (c.count ? c.count : "absent");
    }

    // No target: the generated slots exist and call nothing.
    auto lonely = Make(R"(<signal_dispatcher title="d" slot_transfered="Void_AddIdx" nb-generated-slots="1"/>)");
    mJournal.clear();
    Invoke<void()>(*lonely, "Void_AddIdx_0");
    EXPECT_TRUE(mJournal.empty());
}

// Targets are resolved and their signatures checked while the dispatcher is created, so a bad
// description fails there and not at the first call.
TEST_F(SignalDispatcherTest, DescriptionErrorsAreReportedWhenCreated)
{
    struct Case
    {
        const char* xml;
        std::string message;
    };
    // Slot names are compared with their case, which is why signalallint is unknown. A slot that
    // exists with another signature, such as Int under SignalAllVoid, gets a different message
    // from a slot that does not exist. A count of generated slots above 4096 is an error, unlike
    // the unreadable counts in the test before, which simply give none.
    const Case cases[] = {
        {R"(<signal_dispatcher title="d"/>)", "Attribute (slot_transfered) required not defined"},
        {R"(<signal_dispatcher title="d" slot_transfered="signalallint"/>)", "The SignalDispatcher disp cannot handle slot signalallint"},
        {R"(<signal_dispatcher title="d" slot_transfered="String_AddIdx"><target title="A" slot="TextIdx"/><target title="B" slot="TextIdx"/></signal_dispatcher>)",
         "The SignalDispatcher disp cannot have more than one child for slot String_AddIdx"},
        {R"(<signal_dispatcher title="d" slot_transfered="SignalAllVoid"><target title="A" slot="Int"/></signal_dispatcher>)",
         "The SignalDispatcher disp should connect to a slot void(void) for component A"},
        {R"(<signal_dispatcher title="d" slot_transfered="String_AddIdx"><target title="A" slot="Text"/></signal_dispatcher>)",
         "The SignalDispatcher disp should connect to a slot void(string,int) for component A"},
        {R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt"><target title="A" slot="Nope"/></signal_dispatcher>)",
         "The SignalDispatcher disp cannot connect to unknown slot Nope for component A"},
        {R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt"><targets title="A" slot="Int"/></signal_dispatcher>)",
         "[SIGNAL DISPATCHER] Unknown node targets"},
        {R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt"><target title="Later" slot="Int"/></signal_dispatcher>)",
         "The SignalDispatcher target component Later has not been found."},
        {R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt"><target title="Bare" slot="Int"/></signal_dispatcher>)",
         "The SignalDispatcher target component Bare has no slots."},
        {R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt"><target title="Empty" slot="Int"/></signal_dispatcher>)",
         "The SignalDispatcher target component Empty has no slots."},
        {R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt"><target slot="Int"/></signal_dispatcher>)",
         "Attribute (title) required not defined"},
        {R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt"><target title="A"/></signal_dispatcher>)",
         "Attribute (slot) required not defined"},
        {R"(<signal_dispatcher title="d" slot_transfered="Void_AddIdx" nb-generated-slots="2000000000"/>)",
         "The SignalDispatcher disp cannot generate more than 4096 slots"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Error(c.xml), c.message) << c.xml;

    try
    {
        Make(R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt"><x/></signal_dispatcher>)");
        FAIL();
    }
    catch (const std::exception& e)
    {
        // The text of what() also names the function and line that threw. The check ends before
        // the number, which moves whenever the source is edited.
        EXPECT_NE(std::string(e.what()).find("(Create::Line "), std::string::npos) << e.what();
    }
}

// The dispatcher still lists A when A is destroyed, so it has to notice that the target is gone.
// Calling through a kept pointer would touch freed memory.
TEST_F(SignalDispatcherTest, ATargetDestroyedFirstIsNoLongerCalled)
{
    auto dispatcher = Make(R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt">
        <target title="A" slot="Int"/><target title="B" slot="Int"/></signal_dispatcher>)");
    // The reset destroys the removed component right here, before the slot is called.
    mRoot->FindChildComponent("HOLDER", false)->RemoveChildSmartComponent("A").reset();
    Invoke<void(int)>(*dispatcher, "SignalAllInt", 4);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"B:4"}));
}

class SignalDispatcherDescription : public BuilderFixture
{
};

// Actions are created in the order of the description and a dispatcher looks up its targets at
// once. An action target that stands later does not exist yet, so the build fails.
TEST_F(SignalDispatcherDescription, ActionTargetsMustStandEarlierAmongTheActions)
{
    const auto description = [](const std::string& actions) {
        return R"(<rootnode><components x="0" y="0" w="100" h="100">
            <label title="L1" x="0" y="0" w="10" h="10"/><label title="L2" x="0" y="10" w="10" h="10"/>
            </components><actions>)" + actions + "</actions></rootnode>";
    };
    // Passes a text on to both labels through their SetText slots.
    const std::string inner =
        R"(<signal_dispatcher title="inner" slot_transfered="SignalAllString"><target title="L1" slot="SetText"/><target title="L2" slot="SetText"/></signal_dispatcher>)";
    // Targets the slot of the other dispatcher, which works because SignalAllString takes one
    // string, just what the indexed kind passes on.
    const std::string outer =
        R"(<signal_dispatcher title="outer" slot_transfered="TransfertStringToChildren"><target title="inner" slot="SignalAllString"/></signal_dispatcher>)";
    {
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(description(outer + inner)));
        EXPECT_TRUE(log.Contains("The SignalDispatcher target component inner has not been found."));
    }
    // Starts the second half with a fresh fixture after the failed build. The framework calls
    // TearDown once more at the end, which matches this SetUp.
    TearDown();
    SetUp();
    ASSERT_TRUE(Build(description(inner + outer)));
    auto* dispatcher = dynamic_cast<SignalDispatcher*>(mBuilder->FindComponentListener("outer"));
    ASSERT_NE(dispatcher, nullptr);
    SignalSlotInfo info;
    ASSERT_TRUE(dispatcher->GetSlot("TransfertStringToChildren", info));
    // Index 0 selects inner, which hands "both" on to L1 and L2, so one call passes through two
    // dispatchers.
    boost::any_cast<std::function<void(const std::string&, int)>>(info.value)("both", 0);
    EXPECT_EQ(Find("L1")->mText, "both");
    EXPECT_EQ(Find("L2")->mText, "both");
}
