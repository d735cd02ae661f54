/*
 * Checks a viewer that takes one of its children, chosen by name, into a scrolling viewport and
 * keeps that child sized to its visible children. The tests build a description, look components
 * up by title and then resize or hide the inner ones, which reaches the viewer through listener
 * calls. Fitting happens on request or on such a change, not when the child is attached. The final
 * case takes the tree apart in a chosen order to check that the viewer unregisters itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include "uiengine_testsupport/BuilderFixture.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "panelcontrols/InstrumentViewer.h"

namespace
{
using Brivant::JuceBrivantLib::InstrumentViewer;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;

class InstrumentViewers : public BuilderFixture
{
protected:
    // Returns null when the build fails, which the attribute fault test relies on. The panel
    // starts at 900 x 700, larger than its two children need: stacked, they fill 800 x 500. A fit
    // is therefore visible as a change of size, and an untouched panel as 900 x 700.
    InstrumentViewer* BuildViewer(const std::string& attributes)
    {
        if (!Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
            <instrument-viewer title="iv" x="0" y="0" w="300" h="200" )" + attributes + R"(>
              <smartcomponent title="panel" x="0" y="0" w="900" h="700" check-bounds="0" is-resizing="0">
                <smartcomponent title="top" x="0" y="0" w="800" h="300" is-resizing="0"/>
                <smartcomponent title="bottom" x="0" y="300" w="800" h="200" is-resizing="0"/>
              </smartcomponent>
              <smartcomponent title="overlay" x="10" y="10" w="20" h="20"/>
            </instrument-viewer></components></rootnode>)"))
            return nullptr;
        return dynamic_cast<InstrumentViewer*>(Find("iv"));
    }
};

TEST_F(InstrumentViewers, AttachedChildMovesIntoTheViewportBehindTheOthers)
{
    InstrumentViewer* viewer = BuildViewer(R"(attached_comp="panel")");
    ASSERT_NE(viewer, nullptr);
    SmartComponent* panel = Find("panel");
    EXPECT_EQ(viewer->GetAttached(), panel);
    EXPECT_EQ(viewer->GetViewport().getViewedComponent(), panel);
    EXPECT_EQ(viewer->GetViewport().getName(), "Viewport");
    // JUCE keeps children in drawing order from back to front, so index 0 puts the viewport behind
    // the overlay, which must stay visible above the instrument.
    EXPECT_EQ(viewer->getIndexOfChildComponent(&viewer->GetViewport()), 0) << "at the back";
    // The panel is no longer a direct JUCE child, as the viewport now holds it. The lookup by name
    // still has to find it, because the component tree keeps its own list of children.
    EXPECT_EQ(viewer->getIndexOfChildComponent(panel), -1);
    EXPECT_EQ(viewer->getIndexOfChildComponent(Find("overlay")), 1);
    EXPECT_EQ(viewer->FindChildComponent("panel", false), panel) << "still a registered child";
    EXPECT_EQ(viewer->GetListenerName(), "iv_Listener");
    viewer->setSize(320, 240);
    EXPECT_EQ(viewer->GetViewport().getBounds(), juce::Rectangle<int>(0, 0, 320, 240));
}

TEST_F(InstrumentViewers, PanelFollowsItsVisibleChildren)
{
    InstrumentViewer* viewer = BuildViewer(R"(attached_comp="panel")");
    ASSERT_NE(viewer, nullptr);
    SmartComponent* panel = Find("panel");
    SmartComponent* top = Find("top");
    SmartComponent* bottom = Find("bottom");
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 900, 700)) << "no fit at attachment";
    viewer->FitInstrument();
    // The top child ends at 300 and the bottom one spans 300 to 500, so the fitted height is 500
    // and the width 800.
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 800, 500));

    // Hiding is announced before it takes effect, so the fit made during that call still includes
    // the bottom child. The shrink comes with the next notification, where only the top child with
    // its 310 pixels counts.
    bottom->setVisible(false);
    EXPECT_EQ(panel->getHeight(), 500) << "the hiding child still counts while its request is answered";
    top->setSize(800, 310);
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 800, 310)) << "the next resize shrinks it";

    // The bottom child reaches 300 + 200 = 500, beyond the 310 of the top one, so the height
    // returns to 500 at once.
    bottom->setVisible(true);
    EXPECT_EQ(panel->getHeight(), 500) << "a child asking to show is counted at once";
    EXPECT_TRUE(bottom->isVisible()) << "the viewer never refuses";
}

TEST_F(InstrumentViewers, NothingIsAttachedOrFittedWithoutAName)
{
    for (const char* attributes : {"", R"(attached_comp="nobody")"})
    {
        // Gives each round a fresh tree. The calls stay paired, as the framework's own SetUp
        // precedes the first and its TearDown follows the last.
        TearDown();
        SetUp();
        InstrumentViewer* viewer = BuildViewer(attributes);
        ASSERT_NE(viewer, nullptr) << attributes;
        EXPECT_EQ(viewer->GetAttached(), nullptr);
        EXPECT_EQ(viewer->getIndexOfChildComponent(&viewer->GetViewport()), -1);
        viewer->FitInstrument();
        // Resizing a grandchild would trigger a fit if the viewer listened to it; the unchanged
        // panel shows that neither this nor the explicit request did anything.
        Find("top")->setSize(100, 100);
        EXPECT_EQ(Find("panel")->getBounds(), juce::Rectangle<int>(0, 0, 900, 700)) << attributes;
    }
}

TEST_F(InstrumentViewers, FitCanBeSwitchedOff)
{
    InstrumentViewer* viewer = BuildViewer(R"(attached_comp="panel" fit-instrument="0")");
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->GetFitInstrument());
    // The switch blocks both routes to a fit: the change notification and the direct call.
    Find("top")->setSize(100, 100);
    viewer->FitInstrument();
    EXPECT_EQ(Find("panel")->getBounds(), juce::Rectangle<int>(0, 0, 900, 700));

    // A value other than 0 or 1 fails the whole build instead of falling back to a default. The
    // tree is renewed first so that the earlier viewer plays no part.
    TearDown();
    SetUp();
    LogCapture log({"gui"});
    EXPECT_EQ(BuildViewer(R"(attached_comp="panel" fit-instrument="no")"), nullptr);
    EXPECT_TRUE(log.Contains("Invalid argument for attribute fit-instrument in node instrument-viewer: required 0 or 1"));
}

TEST_F(InstrumentViewers, DestroyingTheTreeLeavesNoListenerBehind)
{
    InstrumentViewer* viewer = BuildViewer(R"(attached_comp="panel")");
    ASSERT_NE(viewer, nullptr);
    SmartComponent* top = Find("top");
    SmartComponent* bottom = Find("bottom");
    Brivant::JuceBrivantLib::DeclarativeUI::ISmartComponentListener* listener = viewer;
    // The viewer registers with the panel's children, not only with the panel, because their size
    // and visibility decide the fit.
    EXPECT_EQ(top->GetListeners().count(listener), 1u);
    EXPECT_EQ(bottom->GetListeners().count(listener), 1u);

    // The attached panel's children outlive the viewer: kept here, they must no longer name it.
    SmartComponent* attached = Find("panel");
    // Ownership moves to this local, so the panel and its two children survive the deletion of the
    // tree below and can still be inspected.
    std::unique_ptr<SmartComponent> panel = viewer->RemoveChildSmartComponent("panel");
    ASSERT_EQ(panel.get(), attached);
    mBuilder.reset();
    mRoot->DeleteChildSmartComponents();
    EXPECT_TRUE(top->GetListeners().empty());
    EXPECT_TRUE(bottom->GetListeners().empty());
    // Both calls notify listeners. Had a set kept the viewer, they would reach a destroyed object.
    top->setSize(10, 10);
    bottom->setVisible(false);
}
} // namespace
