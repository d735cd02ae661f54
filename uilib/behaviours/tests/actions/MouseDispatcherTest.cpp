/*
 * Checks a dispatcher that listens to a mask component and passes its mouse calls on to targets
 * chosen by button. The fixture stacks three targets, a plain panel and the mask in one root, and
 * the targets write the calls they receive into a shared journal. Tests call the mouse methods of
 * the mask directly and compare the journal, whose order shows which target was served first. A
 * drag also changes the stacking order, so it is checked during the call and after it. The
 * remaining tests cover the listener link between mask and dispatcher, including a mask that is
 * destroyed first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "uiengine/SmartComponent.h"
#include "actions/MouseDispatcher.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

namespace
{
/** A component that writes the mouse calls it receives into a journal, with its place among its siblings. */
class MouseTarget : public SmartComponent
{
public:
    // The journal is held by reference and shared by all targets, which is what makes the order
    // between them visible.
    MouseTarget(const std::string& name, std::vector<std::string>& journal) : SmartComponent(name), mJournal(journal) {}
    void mouseDown(const juce::MouseEvent&) override { Record("down"); }
    void mouseUp(const juce::MouseEvent&) override { Record("up"); }
    void mouseDrag(const juce::MouseEvent&) override
    {
        // JUCE keeps the frontmost child last in its list. This is read while the drag is being
        // delivered, because the stacking order may have changed again once the dispatcher
        // returns.
        const bool onTop = getParentComponent()->getIndexOfChildComponent(this) == getParentComponent()->getNumChildComponents() - 1;
        Record(std::string("drag") + (onTop ? " on top" : ""));
    }

private:
    void Record(const std::string& what) { mJournal.push_back(getName().toStdString() + ":" + what); }
    std::vector<std::string>& mJournal;
};

class MouseDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = std::make_unique<SmartComponent>("ROOT");
        mRoot->setBounds(0, 0, 200, 200);
        // The order of adding is the stacking order: L1, R1 and L2 get the indexes 0 to 2, PANEL 3
        // and MASK 4. The mask therefore starts on top, and a target has to be moved to index 4 to
        // count as being there.
        for (const char* name : {"L1", "R1", "L2"})
        {
            auto* target = new MouseTarget(name, mJournal);
            mRoot->addAndMakeVisible(target);
            mRoot->AddChildSmartComponent(target);
        }
        auto* panel = new SmartComponent("PANEL");
        mRoot->addAndMakeVisible(panel);
        mRoot->AddChildSmartComponent(panel);
        mMask = new SmartComponent("MASK");
        mMask->mClickOnMouseDown = true;
        mRoot->addAndMakeVisible(mMask);
        mRoot->AddChildSmartComponent(mMask);
        mContext.mRoot = mRoot.get();
    }

    // The returned dispatcher listens to the mask of the fixture, so a test that builds a second
    // one should first destroy the first, or both will forward the same calls.
    std::unique_ptr<MouseDispatcher> Make(const std::string& children)
    {
        XmlFragment fragment(R"(<mouse_dispatcher title="md" mask-name="MASK">)" + children + "</mouse_dispatcher>");
        return std::unique_ptr<MouseDispatcher>(MouseDispatcher::Create(fragment.Root(), "md", mContext));
    }

    // One kind of event serves for down, up and drag alike; the tests vary only its button flags.
    juce::MouseEvent Event(juce::ModifierKeys::Flags buttons)
    {
        return MakeDragEvent(mMask, 5.0f, 5.0f, 2.0f, 0.0f, juce::ModifierKeys(buttons));
    }

    // Tells whether the mask is again the last child, and so in front of everything else.
    bool MaskOnTop() const { return mRoot->getIndexOfChildComponent(mMask) == mRoot->getNumChildComponents() - 1; }

    // Only the exact text "right_click" makes a target a right button one. R1 is therefore the
    // single right target, and L1 and L2 are both left ones.
    static constexpr const char* kTargets = R"(<smartcomponent title="L1" event_type="left"/>
        <smartcomponent title="R1" event_type="right_click"/><smartcomponent title="L2" event_type="right-click"/>)";

    std::unique_ptr<SmartComponent> mRoot;
    SmartComponent* mMask = nullptr;
    BuildContext mContext;
    std::vector<std::string> mJournal;
};
} // namespace

TEST_F(MouseDispatcherTest, EventsGoToTheTargetsOfTheirButton)
{
    auto dispatcher = Make(kTargets);
    ASSERT_EQ(dispatcher->GetTargets().size(), 3u);
    EXPECT_EQ(dispatcher->GetTargets()[2].eventType, MouseDispatcher::kLeftButtonTarget); // "right-click" is not "right_click"

    struct Case
    {
        const char* what;
        // An int, because combining two flags with | no longer gives the enum type; it is cast
        // back when the event is made.
        int buttons;
        std::vector<std::string> expected;
    };
    // With both buttons down, each target is called once and the right ones come first, although
    // L1 stands before R1 in the description. Within one button the order of the description is
    // kept. The middle button has no targets.
    const Case cases[] = {
        {"left", juce::ModifierKeys::leftButtonModifier, {"L1:down", "L2:down", "L1:up", "L2:up"}},
        {"right", juce::ModifierKeys::rightButtonModifier, {"R1:down", "R1:up"}},
        {"middle", juce::ModifierKeys::middleButtonModifier, {}},
        {"both", juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier,
         {"R1:down", "L1:down", "L2:down", "R1:up", "L1:up", "L2:up"}},
    };
    for (const Case& c : cases)
    {
        mJournal.clear();
        const juce::MouseEvent event = Event(static_cast<juce::ModifierKeys::Flags>(c.buttons));
        mMask->mouseDown(event);
        mMask->mouseUp(event);
        EXPECT_EQ(mJournal, c.expected) << c.what;
    }
}

TEST_F(MouseDispatcherTest, ADragLiftsEachTargetAndPutsTheMaskBackOnTop)
{
    auto dispatcher = Make(kTargets);
    // Only R1 is moved and called, and it is in front of the panel and the mask at that moment.
    mMask->mouseDrag(Event(juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(mJournal, (std::vector<std::string>{"R1:drag on top"}));
    EXPECT_TRUE(MaskOnTop());

    mJournal.clear();
    mMask->mouseDrag(Event(juce::ModifierKeys::leftButtonModifier));
    // L2 is also on top when its call arrives, so the targets are lifted one at a time, each just
    // before its own drag, and not all beforehand.
    EXPECT_EQ(mJournal, (std::vector<std::string>{"L1:drag on top", "L2:drag on top"}));
    // If the mask stayed behind, the lifted target would cover it and could catch the next mouse
    // events in its place.
    EXPECT_TRUE(MaskOnTop());
}

TEST_F(MouseDispatcherTest, WithoutChildrenNothingIsForwardedAndATwiceListedTargetGetsEverythingTwice)
{
    // A dispatcher without targets still registers with the mask, and takes itself off the list
    // when it is destroyed.
    auto empty = Make("");
    EXPECT_EQ(mMask->GetListeners().count(empty.get()), 1u);
    mMask->mouseDown(Event(juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(mJournal.empty());
    empty.reset();
    EXPECT_TRUE(mMask->GetListeners().empty());

    // Neither event type is "right_click", so both entries are left button targets. They name the
    // same component and are kept as two separate entries.
    auto twice = Make(R"(<smartcomponent title="L1" event_type=""/><smartcomponent title="L1" event_type="x"/>)");
    mMask->mouseDown(Event(juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(mJournal, (std::vector<std::string>{"L1:down", "L1:down"}));
}

TEST_F(MouseDispatcherTest, AMaskDestroyedFirstIsNotTouchedAgain)
{
    auto dispatcher = Make(kTargets);
    // Takes the mask out of the tree and destroys it while the dispatcher is still alive. The
    // dispatcher must then drop its pointer to the mask, and it gives up its targets as well.
    mRoot->RemoveChildSmartComponent("MASK").reset();
    EXPECT_EQ(dispatcher->GetMaskComponent(), nullptr);
    EXPECT_TRUE(dispatcher->GetTargets().empty());
    dispatcher.reset(); // must not reach the destroyed mask
}

TEST_F(MouseDispatcherTest, DescriptionErrors)
{
    struct Case
    {
        std::string xml;
        std::string message;
    };
    // Each row has one mistake, so the message shows which check refused it. The rows with
    // children name an existing mask, since the targets come into play only after the mask has
    // been found.
    const Case cases[] = {
        {R"(<mouse_dispatcher title="md"/>)", "Attribute (mask-name) required not defined"},
        {R"(<mouse_dispatcher title="md" mask-name="NOPE"/>)", "Maskcomponent NOPE not found for MouseDispatcher md"},
        {R"(<mouse_dispatcher title="md" mask-name="MASK"><target title="L1" event_type="x"/></mouse_dispatcher>)",
         "[MOUSE DISPATCHER] Unknown node target"},
        {R"(<mouse_dispatcher title="md" mask-name="MASK"><smartcomponent event_type="x"/></mouse_dispatcher>)",
         "Attribute (title) required not defined"},
        {R"(<mouse_dispatcher title="md" mask-name="MASK"><smartcomponent title="GONE" event_type="x"/></mouse_dispatcher>)",
         "The MouseDispatcher target component GONE has not been found."},
        {R"(<mouse_dispatcher title="md" mask-name="MASK"><smartcomponent title="L1"/></mouse_dispatcher>)",
         "Attribute (event_type) required not defined"},
    };
    for (const Case& c : cases)
    {
        XmlFragment fragment(c.xml);
        // Should Create succeed against expectation, the delete frees the dispatcher at once, and
        // the empty message makes the comparison fail.
        EXPECT_EQ(ThrownMessage([&] { delete MouseDispatcher::Create(fragment.Root(), "md", mContext); }), c.message) << c.xml;
        // A failure while reading the targets leaves no listener behind on the mask.
        EXPECT_TRUE(mMask->GetListeners().empty()) << c.xml;
    }
}
