/*
 * Checks the size, text and single button of an error dialog, then runs it modally until that
 * button closes it.
 */
#include <gtest/gtest.h>

#include "guitest/GuiTestEnvironment.h"
#include "browser/ErrorMessageDialog.h"

using namespace Brivant::JuceBrivantLib;

TEST(ErrorMessageDialog, OneOkButtonClosesIt)
{
    ASSERT_TRUE(Brivant::Testing::GuiTestEnvironment::IsInitialised());
    ErrorMessageDialog dialog("Error");
    EXPECT_EQ(dialog.getName(), "Error");
    EXPECT_EQ(dialog.getWidth(), 360);
    EXPECT_EQ(dialog.getHeight(), 150);
    EXPECT_EQ(dialog.GetMessageLabel().getText(), "Error");
    EXPECT_EQ(dialog.GetMessageLabel().getHeight(), 100);
    ASSERT_EQ(dialog.GetNumButtons(), 1);
    EXPECT_EQ(dialog.GetButton(0)->getButtonText(), "Ok");
    dialog.SetErrorMessage("Some critical files are corrupted. Please reinstall your plugin.", true);
    // Must be scheduled first, because RunModal does not return until the dialog closes; without
    // the delayed click the test would hang.
    juce::Timer::callAfterDelay(150, [&dialog] { dialog.GetButton(0)->triggerClick(); });
    EXPECT_EQ(dialog.RunModal(), 0);
}
