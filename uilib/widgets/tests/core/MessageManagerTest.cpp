/*
 * Builds message managers from XML and checks the message window and the notification they show:
 * bounds, text, visibility, parent, and the variant that follows a parameter. BuildManager puts
 * the given element among the shared components and returns the manager, which the tests then
 * drive directly, calling timerCallback themselves instead of waiting for the timer. The element's
 * content selects the class: with two multiple_params children it is the controlled variant,
 * without them the plain one.
 */
#include <gtest/gtest.h>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "core/MessageManager.h"
#include "tooltips/TooltipManager.h"

namespace
{
using Brivant::JuceBrivantLib::MessageManager;
using Brivant::JuceBrivantLib::MessageManagerControlled;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;

std::vector<std::string> gJournal;

class Messages : public BuilderFixture
{
protected:
    // Returns null when the build fails, which is also recorded as a test failure, or when the
    // builder's manager has another type, so callers check the result before use. The "panel"
    // component is there for elements that name it as their parent; the parent argument only
    // labels the failure message.
    MessageManager* BuildManager(const std::string& manager, int width = 400, const std::string& parent = "")
    {
        const bool built = Build(R"(<rootnode><sharedcomponents>)" + manager + R"(</sharedcomponents>
            <components x="0" y="0" w=")" + std::to_string(width) + R"(" h="300">
            <smartcomponent title="panel" x="0" y="0" w=")" + std::to_string(width) + R"(" h="300"/></components></rootnode>)");
        EXPECT_TRUE(built) << parent;
        return built ? dynamic_cast<MessageManager*>(mBuilder->GetMessageManager()) : nullptr;
    }
};

TEST_F(Messages, MessageWindowGeometry)
{
    MessageManager* manager = BuildManager(R"(<messagemanager x="20" y="250" w="200" h="30" fontsize="20"/>)");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getParentComponent(), mRoot.get());
    const juce::Font font = manager->GetNotification().GetFont();
    const std::string text = "Conversion finished";
    const int textWidth = font.getStringWidth(text);
    manager->ShowMessageWindow(text);
    auto& window = manager->GetMessageWindow();
    EXPECT_TRUE(window.isVisible());
    const int height = static_cast<int>(manager->GetFont().getHeight()) + 46;
    // Centred on the 400 x 300 parent, whose middle is (200, 150). With a text 160 wide the window
    // is 200 wide and starts at x = 100; with a font height of 20 it is 66 high and starts at y =
    // 117.
    EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(200 - (textWidth + 40) / 2, 150 - height / 2, textWidth + 40, height));
    EXPECT_EQ(window.mText, text);
    EXPECT_EQ(manager->GetNotification().mText, text) << "the notification's text is replaced too";
    EXPECT_FALSE(manager->GetNotification().isVisible());
    EXPECT_EQ(window.GetTransparentPanel().mBackgroundColour, juce::Colours::black.withAlpha(0.5f));

    // Escape is neither consumed nor closes this window; a press on the transparent panel behind
    // it does.
    EXPECT_FALSE(window.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(window.isVisible());
    auto& panel = window.GetTransparentPanel();
    panel.mouseDown(MakeMouseEvent(&panel));
    EXPECT_FALSE(window.isVisible());

    // 400 wide letters need far more than the parent's 400 pixels, so the width is cut to the
    // parent's.
    const std::string longText(400, 'W');
    manager->ShowMessageWindow(longText);
    EXPECT_EQ(window.getWidth(), 400) << "never wider than the parent";
}

TEST_F(Messages, NotificationFollowsTheParentsWidth)
{
    MessageManager* manager = BuildManager(R"(<messagemanager x="20" y="250" w="200" h="30" fontsize="20"/>)");
    ASSERT_NE(manager, nullptr);
    const float height = manager->GetFont().getHeight();
    manager->ShowNotification("first");
    // A second notification replaces the first at once; there is no queue.
    manager->ShowNotification("second");
    auto& notification = manager->GetNotification();
    EXPECT_TRUE(notification.isVisible());
    EXPECT_EQ(notification.mText, "second");
    EXPECT_EQ(notification.getBounds(), juce::Rectangle<int>(20, 250, 200, 30));

    // Doubling the width from 400 to 800 doubles the font and all four bounds, (20, 250, 200, 30)
    // becoming (40, 500, 400, 60). The height stays 300 and takes no part, so y = 500 lies below
    // the parent's edge.
    mRoot->setSize(800, 300);
    manager->ShowNotification("wide");
    EXPECT_FLOAT_EQ(notification.mFont.getHeight(), 2.0f * height);
    EXPECT_EQ(notification.getBounds(), juce::Rectangle<int>(40, 500, 400, 60));
    manager->timerCallback();
    EXPECT_FALSE(notification.isVisible());
}

TEST_F(Messages, AttachedToTheNamedParent)
{
    MessageManager* manager = BuildManager(R"(<messagemanager parent="panel" x="0" y="0" w="10" h="10"/>)");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getParentComponent(), Find("panel"));
    EXPECT_EQ(manager->GetMessageWindow().getParentComponent(), Find("panel"));
    // The manager is found under a fixed name, although its element carries no title.
    EXPECT_EQ(Find("Message Manager"), manager);
}

TEST_F(Messages, ControlledVariantFollowsAParameter)
{
    Register(10, "Followed", 0.0f);
    Register(11, "Shown", 0.0f);
    Register(12, "Cutoff", 0.25f);
    // The order of the children matters: the first parameter receives the followed index, the
    // second makes the notification appear.
    MessageManager* plain = BuildManager(R"(<messagemanager x="0" y="0" w="100" h="20">
        <multiple_params param="Followed"/><multiple_params param="Shown"/></messagemanager>)");
    auto* manager = dynamic_cast<MessageManagerControlled*>(plain);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetNbParams(), 2);

    Brivant::Testing::RecordingView widget(&mGenerator, {12}, gJournal, "w");
    manager->FollowParameter(&widget);
    EXPECT_EQ(manager->mFollowedName, "Cutoff");
    EXPECT_EQ(manager->mFollowedIndex, -1) << "the basic controller reports no index";
    // Set by hand to a value that differs from both -1 and the parameter's initial 0, so that the
    // write by the timer can be seen.
    manager->mFollowedIndex = 5;
    EXPECT_TRUE(manager->isTimerRunning());
    EXPECT_EQ(manager->getTimerInterval(), 20);
    // One tick copies mFollowedIndex into parameter 10.
    manager->timerCallback();
    EXPECT_FLOAT_EQ(Value(10), 5.0f);

    // While a widget is followed, ordinary notifications are ignored; only the change of parameter
    // 11 below shows the text.
    manager->ShowNotification("ignored");
    EXPECT_FALSE(manager->GetNotification().isVisible());
    Descriptors::getInstance()->SetParameterValue(11, 0.5f, true);
    EXPECT_TRUE(manager->GetNotification().isVisible());
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // formatted value open.
    EXPECT_EQ(manager->GetNotification().mText.rfind("Cutoff : ", 0), 0u);

    // Null ends the following: index back to -1, timer stopped, text cleared, and ordinary
    // notifications accepted again.
    manager->FollowParameter(nullptr);
    EXPECT_EQ(manager->mFollowedIndex, -1);
    EXPECT_FALSE(manager->isTimerRunning());
    EXPECT_EQ(manager->GetNotification().mText, "");
    manager->ShowNotification("shown");
    EXPECT_EQ(manager->GetNotification().mText, "shown");
}

TEST_F(Messages, CannotHaveBothTooltipKinds)
{
    EXPECT_EQ(dynamic_cast<MessageManagerControlled*>(BuildManager(R"(<messagemanager x="0" y="0" w="10" h="10"/>)")),
              nullptr);
    // The plain manager comes with the parameter tooltip service.
    EXPECT_NE(mBuilder->GetSharedService<Brivant::JuceBrivantLib::ParamTooltipManager>(
                  Brivant::JuceBrivantLib::kParamTooltipService),
              nullptr);
    LogCapture log({"gui"});
    // Calls Build directly because BuildManager would record the expected failure as an error. An
    // unknown parent makes the whole build fail.
    EXPECT_FALSE(Build(R"(<rootnode><sharedcomponents><messagemanager parent="nope" x="0" y="0" w="10" h="10"/>
        </sharedcomponents><components x="0" y="0" w="100" h="100"/></rootnode>)"));
    EXPECT_TRUE(log.Contains("Couldn't find component nope (parent of messagemanager)"));
}

} // namespace
