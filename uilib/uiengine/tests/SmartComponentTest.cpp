/*
 * Drives SmartComponent through direct calls and checks child layout, child lookup, listener
 * callbacks, visibility requests, slots fetched by name, signals and properties. Tests typically
 * put components on the stack, attach a RecordingListener or a SlotProbe, send events such as
 * mouseDown or setVisible, and compare the recorded strings with an expected sequence, so order
 * counts as much as content. LogCapture objects are created before the calls whose messages they
 * count. A component reports its own deletion to registered listeners, so a listener declared
 * after its component, which dies first, is detached by hand before the scope ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "uiengine/SmartComponent.h"
#include "skin/images/BrivantImageManager.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::JuceBrivantLib::BrivantImageManager;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::RecordingListener;

namespace
{
/** Builds a child as the builder does: JUCE child with final bounds, then registered. */
SmartComponent* AddChild(SmartComponent& parent, const std::string& name, juce::Rectangle<int> bounds)
{
    // Nothing here frees the child: once registered it belongs to the parent, and
    // RemoveChildSmartComponent hands it back as a unique_ptr.
    auto* child = new SmartComponent(name);
    parent.addAndMakeVisible(child);
    // The rectangle has to be final before the registration below, because the layout tests expect
    // later resizes to scale it against the size the parent had at that moment.
    child->setBounds(bounds);
    parent.AddChildSmartComponent(child);
    return child;
}

using SignalProbe = Brivant::Testing::SlotProbe;
} // namespace

TEST(SmartComponentChildren, PlacedFromBoundsRelativeToTheParent)
{
    struct Case
    {
        juce::Rectangle<int> child;
        int parentWidth;
        int parentHeight;
        juce::Rectangle<int> expected;
    };
    // Position and size are each scaled by new over old parent size, raised by 0.5 and cut to int.
    // In the first case x is 25.25 + 0.5, cut to 25, while the width is 50.5 + 0.5 = 51. In the
    // last case x is -9.5 + 0.5 = -9 and the width 9.5 + 0.5 = 10.
    const Case cases[] = {
        {{25, 10, 50, 20}, 101, 40, {25, 10, 51, 20}}, // 25.25 + 0.5 truncates to 25
        {{25, 10, 50, 20}, 200, 80, {50, 20, 100, 40}},
        {{25, 10, 50, 20}, 50, 20, {13, 5, 25, 10}},   // 12.5 + 0.5
        {{-10, 0, 10, 10}, 100, 40, {-10, 0, 10, 10}}, // negative positions round toward zero
        {{-10, 0, 10, 10}, 95, 40, {-9, 0, 10, 10}},
    };
    for (const Case& c : cases)
    {
        SmartComponent parent("parent");
        parent.setBounds(0, 0, 100, 40);
        SmartComponent* child = AddChild(parent, "child", c.child);
        // JUCE sends no resized() when the size stays the same, so the 100x40 case leaves the
        // child where it was registered.
        parent.setSize(c.parentWidth, c.parentHeight);
        EXPECT_EQ(child->getBounds(), c.expected) << c.parentWidth << "x" << c.parentHeight;
    }

    SmartComponent parent("parent");
    parent.setBounds(0, 0, 100, 100);
    SmartComponent* fixed = AddChild(parent, "fixed", {10, 10, 10, 10});
    // Takes the child out of the proportional layout: doubling the parent would otherwise move it
    // to 20,20 with size 20x20.
    fixed->SetIsResizing(false);
    parent.setSize(200, 200);
    EXPECT_EQ(fixed->getBounds(), juce::Rectangle<int>(10, 10, 10, 10));
}

// The absolute numbers are divided by the size last given to the drawable part, 100x100, so 50,
// 25, 20, 10 are kept as 0.5, 0.25, 0.2, 0.1. At 200x200 they come out as 100, 50, 40, 20.
TEST(SmartComponentChildren, SetChildRelativeBoundsUsesTheLastDrawableSize)
{
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 100, 100); // resized() hands 100x100 to the drawable part
    SmartComponent* child = AddChild(parent, "child", {0, 0, 10, 10});
    parent.SetChildRelativeBounds(child, 50, 25, 20, 10);
    parent.setSize(200, 200);
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(100, 50, 40, 20));
    SmartComponent stranger("stranger");
    parent.SetChildRelativeBounds(&stranger, 1, 1, 1, 1); // not registered: nothing happens
    EXPECT_EQ(parent.GetNumChildSmartComponents(), 1);
}

// All direct children are compared before the search goes deeper: "x" yields root's own child
// although it was added last, and "y" yields the one under a because a was added before b.
TEST(SmartComponentChildren, FindsDirectChildrenFirstThenDepthFirst)
{
    SmartComponent root("root");
    root.setBounds(0, 0, 100, 100);
    SmartComponent* a = AddChild(root, "a", {0, 0, 50, 50});
    SmartComponent* b = AddChild(root, "b", {50, 0, 50, 50});
    SmartComponent* deepX = AddChild(*a, "x", {0, 0, 10, 10});
    SmartComponent* deepY = AddChild(*a, "y", {0, 0, 10, 10});
    SmartComponent* otherY = AddChild(*b, "y", {0, 0, 10, 10});
    SmartComponent* directX = AddChild(root, "x", {0, 0, 10, 10});
    (void)deepX;
    (void)otherY;

    LogCapture log({"gui"});
    EXPECT_EQ(root.FindChildComponent("x", true, 0), directX);
    EXPECT_EQ(root.FindChildComponent("y", true, 0), deepY);
    EXPECT_EQ(root.FindChildComponent("y", false, 0), nullptr);
    EXPECT_EQ(root.FindChildComponent("nothing", true, 0), nullptr);
    // The number at the end of the message is the recursive flag passed to the call, 0 here and 1
    // for the search after it.
    EXPECT_EQ(log.Count("Child y not found for component root - recursive search : 0"), 1);
    EXPECT_EQ(log.Count("Child nothing not found for component root - recursive search : 1"), 1);
    // Just the two failed calls on root are reported; the nested searches through a and b, which
    // also miss on the way, add no lines of their own.
    EXPECT_EQ(log.Count(" not found for component "), 2);

    EXPECT_EQ(root.GetChildSmartComponent(0), a);
    // An index outside the list gives null instead of failing. Root has three children, so 3 is
    // one past the end.
    EXPECT_EQ(root.GetChildSmartComponent(3), nullptr);
    EXPECT_EQ(root.GetChildSmartComponent(-1), nullptr);
    EXPECT_EQ(root.GetLastChildName(), "x");

    // Ownership passes to the caller and the gap closes: directX moves from index 2 to 1. A second
    // removal of the same name finds nothing and returns null.
    std::unique_ptr<SmartComponent> removed = root.RemoveChildSmartComponent("b");
    EXPECT_EQ(removed.get(), b);
    EXPECT_EQ(root.GetChildSmartComponent(1), directX);
    EXPECT_EQ(root.RemoveChildSmartComponent("b"), nullptr);
}

// mClickOnMouseDown moves the click from the release to the press. In both modes "clicked" comes
// directly before the other message of the event that causes it on release, and before "down" on
// press.
TEST(SmartComponentListeners, PressAndReleaseNotifyInOrder)
{
    struct Case
    {
        bool clickOnMouseDown;
        std::vector<std::string> expected;
    };
    const Case cases[] = {{false, {"down c", "clicked c", "up c"}}, {true, {"clicked c", "down c", "up c"}}};
    for (const Case& c : cases)
    {
        SmartComponent component("c");
        component.setBounds(0, 0, 10, 10);
        component.mClickOnMouseDown = c.clickOnMouseDown;
        RecordingListener listener("probe");
        component.AddListener(&listener);
        // Adding the same listener again has no effect: each message still appears once in the
        // journal, and a single RemoveListener detaches it.
        component.AddListener(&listener);
        component.mouseDown(MakeMouseEvent(&component));
        component.mouseUp(MakeMouseEvent(&component));
        EXPECT_EQ(listener.mJournal, c.expected);
        component.RemoveListener(&listener);
    }
}

TEST(SmartComponentListeners, DisabledComponentStillEmitsButNotifiesNobody)
{
    SmartComponent component("c");
    component.setBounds(0, 0, 10, 10);
    RecordingListener listener("probe");
    component.AddListener(&listener);
    SignalProbe probe;
    probe.Listen(component, "MouseDown", "Text");
    probe.Listen(component, "MouseDownVoid", "Void");
    probe.Listen(component, "MouseUpVoid", "Void");
    probe.Listen(component, "ComponentDraggedY", "Int");
    // Disabling comes after the listener and probes are attached, so their different results stem
    // from the disabled state and not from a refused registration.
    component.setEnabled(false);

    LogCapture log({"gui_event"});
    component.mouseDown(MakeMouseEvent(&component, 3.0f, 4.0f));
    component.mouseDrag(MakeMouseEvent(&component, 3.0f, 7.0f));
    component.mouseUp(MakeMouseEvent(&component, 3.0f, 4.0f));
    EXPECT_TRUE(listener.mJournal.empty());
    // The press sends the component's name and then the void signal, the drag sends 7, and the
    // release sends void. The 7 is the y of the drag event, not its distance of 3 from the press
    // at y 4.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"c", "void", "7", "void"}));
    EXPECT_EQ(log.Count("| gui_event       | info   | Down Component c (x:3,y:4)(w:10,h:10) on component c"), 1);
    component.RemoveListener(&listener);
}

// AddListener logs on each call, even when the listener is already present, while RemoveListener
// logs only if it finds one to remove. Two adds and two removes therefore give 2 and 1 lines.
TEST(SmartComponentListeners, LoggingOfAddAndRemove)
{
    SmartComponent component("knob");
    RecordingListener listener("probe");
    LogCapture log({"gui"});
    component.AddListener(&listener);
    component.AddListener(&listener);
    component.RemoveListener(&listener);
    component.RemoveListener(&listener);
    EXPECT_EQ(log.Count("Add Listeners for widget knob : probe"), 2);
    EXPECT_EQ(log.Count("Remove Listeners for widget knob : probe"), 1);
}

TEST(SmartComponentListeners, DeletionIsAnnouncedFirst)
{
    // Declared outside the inner block so that it outlives the component, whose destruction calls
    // into it.
    RecordingListener listener("probe");
    {
        SmartComponent component("gone");
        component.AddListener(&listener);
    }
    EXPECT_EQ(listener.mJournal, (std::vector<std::string>{"deleted gone"}));
}

TEST(SmartComponentVisibility, AVetoKeepsTheStateButEveryListenerIsAsked)
{
    SmartComponent component("c");
    component.setVisible(true);
    RecordingListener yes("yes");
    // The false is the answer this listener gives when asked whether the visibility may change.
    RecordingListener no("no", false);
    component.AddListener(&yes);
    component.AddListener(&no);
    SignalProbe probe;
    probe.Listen(component, "IsNotVisible", "Void");

    component.CloseComponent("");
    // One refusal keeps the component on screen, yet mRequestedVisible holds the wish to close and
    // IsNotVisible has fired. Code reacting to that signal can't take it as proof that the
    // component is hidden.
    EXPECT_TRUE(component.isVisible());
    EXPECT_FALSE(component.mRequestedVisible);
    EXPECT_EQ(yes.mJournal, (std::vector<std::string>{"request 0 c"}));
    EXPECT_EQ(no.mJournal, (std::vector<std::string>{"request 0 c"}));
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"void"}));
    component.RemoveListener(&yes);
    component.RemoveListener(&no);
}

TEST(SmartComponentVisibility, ShowingNotificationReachesVisibleDescendants)
{
    SmartComponent root("root");
    root.setBounds(0, 0, 100, 100);
    SmartComponent* shown = AddChild(root, "shown", {0, 0, 10, 10});
    SmartComponent* hidden = AddChild(root, "hidden", {0, 0, 10, 10});
    // The qualified call goes straight to JUCE and bypasses SmartComponent's setVisible. It is
    // needed because AddChild has made the child visible.
    hidden->juce::Component::setVisible(false);
    RecordingListener listener("probe");
    root.AddListener(&listener);
    shown->AddListener(&listener);
    hidden->AddListener(&listener);
    root.setVisible(true);
    // Only root is asked for permission. The showing message then travels down to the visible
    // child and skips the hidden one, although all three share the listener.
    EXPECT_EQ(listener.mJournal, (std::vector<std::string>{"request 1 root", "showing 0 root", "showing 0 shown"}));
    root.RemoveListener(&listener);
    shown->RemoveListener(&listener);
    hidden->RemoveListener(&listener);
}

TEST(SmartComponentSlots, VisibilityAndEnablement)
{
    struct Case
    {
        const char* slot;
        int argument; // -100: void slot
        bool startVisible;
        bool expectVisible;
    };
    // Each case expects the opposite of its starting state, so a slot that does nothing fails.
    // OpenOrClose closes for 0 and for -5 and opens for 1; CloseOrOpen reverses this.
    const Case cases[] = {{"OpenOrCloseVoid", -100, true, false}, {"OpenOrCloseVoid", -100, false, true},
                          {"OpenOrClose", 0, true, false},        {"OpenOrClose", -5, true, false},
                          {"OpenOrClose", 1, false, true},        {"CloseOrOpen", 1, true, false},
                          {"CloseOrOpen", 0, false, true},        {"OpenComponentVoid", -100, false, true},
                          {"CloseComponentVoid", -100, true, false}};
    for (const Case& c : cases)
    {
        SmartComponent component("c");
        component.setVisible(c.startVisible);
        SignalSlotInfo info;
        ASSERT_TRUE(component.GetSlot(c.slot, info));
        // any_cast throws unless the requested type is exactly the stored one, so the marker value
        // selects between the void and the int signature.
        if (c.argument == -100)
            boost::any_cast<std::function<void()>>(info.value)();
        else
            boost::any_cast<std::function<void(int)>>(info.value)(c.argument);
        EXPECT_EQ(component.isVisible(), c.expectVisible) << c.slot << " " << c.argument;
    }

    SmartComponent component("c");
    SignalSlotInfo disabled;
    SignalSlotInfo enabled;
    ASSERT_TRUE(component.GetSlot("SetDisabled", disabled));
    ASSERT_TRUE(component.GetSlot("SetEnabled", enabled));
    // SetDisabled inverts its argument, 1 disabling and 0 enabling, whereas SetEnabled takes it as
    // it is.
    boost::any_cast<std::function<void(int)>>(disabled.value)(1);
    EXPECT_FALSE(component.isEnabled());
    boost::any_cast<std::function<void(int)>>(disabled.value)(0);
    EXPECT_TRUE(component.isEnabled());
    boost::any_cast<std::function<void(int)>>(enabled.value)(0);
    EXPECT_FALSE(component.isEnabled());
}

TEST(SmartComponentSlots, SimulateMouseDownActsLikeAPressAtTheOrigin)
{
    SmartComponent component("c");
    component.setBounds(0, 0, 10, 10);
    RecordingListener listener("probe");
    component.AddListener(&listener);
    component.mClickOnMouseDown = true;
    LogCapture log({"gui_event"});
    SignalSlotInfo info;
    ASSERT_TRUE(component.GetSlot("SimulateMouseDown", info));
    boost::any_cast<std::function<void()>>(info.value)();
    // With mClickOnMouseDown set, the press alone reports the click. No "up c" follows because the
    // slot simulates no release.
    EXPECT_EQ(listener.mJournal, (std::vector<std::string>{"clicked c", "down c"}));
    EXPECT_TRUE(log.Contains("Down Component c (x:0,y:0)(w:10,h:10) on component c"));
    component.RemoveListener(&listener);
}

TEST(SmartComponentSlots, TextAndColours)
{
    SmartComponent component("c");
    // The lambda returns void, as ASSERT_TRUE requires. A failed assertion leaves only the lambda,
    // so the remaining calls still run.
    const auto call = [&](const char* slot, const std::string& text) {
        SignalSlotInfo info;
        ASSERT_TRUE(component.GetSlot(slot, info));
        boost::any_cast<std::function<void(const std::string&)>>(info.value)(text);
    };
    call("SetText", "hello");
    call("SetTextColor", "ff112233");
    call("SetBackgroundColor", "not a colour");
    call("SetBorderColor", "80ffffff");
    EXPECT_EQ(component.mText, "hello");
    EXPECT_EQ(component.mTextColour, juce::Colour(0xff112233u));
    // Text that can't be read as a colour leaves white with alpha 0. Valid text is hexadecimal
    // with alpha first, so "80ffffff" is half-transparent white.
    EXPECT_EQ(component.mBackgroundColour, juce::Colour(0x00ffffffu));
    EXPECT_EQ(component.mBorderColour, juce::Colour(0x80ffffffu));
}

TEST(SmartComponentSignals, SizeSignalsFollowTheLayoutOfChildren)
{
    SmartComponent component("c");
    SignalProbe probe;
    probe.Listen(component, "HeightChanged", "Int");
    probe.Listen(component, "WidthChanged", "Int");
    component.setBounds(0, 0, 30, 20);
    // One setBounds emits both signals, height before width, so the 20 comes ahead of the 30.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"20", "30"}));
}

TEST(SmartComponentProperties, NameAndSize)
{
    SmartComponent component("before");
    EXPECT_EQ(component.GetProperties(), (std::map<std::string, std::string>{{"name", "before"}}));
    LogCapture log({"description"});
    // Without a "name" entry the call returns false, logs the reason and leaves the current name
    // alone.
    EXPECT_FALSE(component.SetProperties({}));
    EXPECT_TRUE(log.Contains("could not find smart component's name in properties"));
    EXPECT_EQ(component.getName(), "before");
    EXPECT_TRUE(component.SetProperties({{"name", "after"}}));
    EXPECT_EQ(component.getName(), "after");

    // The image manager is shared by the whole process, so the skin is noted beforehand to show
    // that SetCurrentSize changes the size alone. Its second argument is the one that reaches the
    // manager.
    const std::string skin = BrivantImageManager::GetInstance()->GetSkin();
    component.SetCurrentSize("big", "size-b");
    EXPECT_EQ(BrivantImageManager::GetInstance()->GetSize(), "size-b");
    EXPECT_EQ(BrivantImageManager::GetInstance()->GetSkin(), skin);
    // The singleton outlives this test and would otherwise carry "size-b" into the next one.
    BrivantImageManager::GetInstance()->SetSize("");
}
