#include <gtest/gtest.h>

#include <memory>

#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "dialogs/OkCancelDialog.h"

namespace
{
using Brivant::JuceBrivantLib::BrivantDialog;
using Brivant::JuceBrivantLib::OkCancelDialog;
using Brivant::JuceBrivantLib::TempDialog;
using Brivant::Testing::LogCapture;

juce::Rectangle<int> Bounds(const juce::Component* c)
{
    return c->getBounds();
}

/** Runs the dialog modally and lets action answer it once the window is up. */
int RunAnswered(BrivantDialog& dialog, std::function<void(BrivantDialog&)> action)
{
    juce::Timer::callAfterDelay(150, [&dialog, action] { action(dialog); });
    return dialog.RunModal();
}

TempDialog* WindowOf(BrivantDialog& dialog)
{
    return dialog.findParentComponentOfClass<TempDialog>();
}

TEST(DialogLayout, ButtonRowsAndLabel)
{
    BrivantDialog two("d", 400, 200, nullptr);
    two.AddButton("A", [](BrivantDialog*) { return true; });
    two.AddButton("B", [](BrivantDialog*) { return true; });
    EXPECT_EQ(Bounds(two.GetButton(0)), juce::Rectangle<int>(200, 173, 80, 22));
    EXPECT_EQ(Bounds(two.GetButton(1)), juce::Rectangle<int>(300, 173, 80, 22));

    BrivantDialog three("d", 200, 200, nullptr);
    for (const char* text : {"A", "B", "C"})
        three.AddButton(text, [](BrivantDialog*) { return true; });
    EXPECT_EQ(Bounds(three.GetButton(0)), juce::Rectangle<int>(2, 173, 46, 22));
    EXPECT_EQ(Bounds(three.GetButton(1)), juce::Rectangle<int>(68, 173, 46, 22));
    EXPECT_EQ(Bounds(three.GetButton(2)), juce::Rectangle<int>(134, 173, 46, 22));

    BrivantDialog rows("d", 400, 200, nullptr);
    rows.SetLabelText("Message");
    EXPECT_EQ(Bounds(&rows.GetMessageLabel()), juce::Rectangle<int>(10, 5, 380, 163));
    rows.AddTextEditor("name", "Name", "", 24, 32, [](BrivantDialog*) { return true; });
    rows.AddToggleButton("keep", "Keep", true, 20, [](BrivantDialog*) { return true; });
    EXPECT_EQ(Bounds(rows.GetTextEditor(0)), juce::Rectangle<int>(100, 173, 200, 24));
    EXPECT_EQ(Bounds(rows.GetToggleButton(0)), juce::Rectangle<int>(100, 202, 200, 20));
    rows.SetErrorMessage("Wrong", true);
    EXPECT_EQ(rows.GetMessageLabel().getHeight(), 30);
    EXPECT_EQ(rows.GetMessageLabel().findColour(juce::Label::textColourId).getARGB(), 0xffff0000u);
    EXPECT_TRUE(rows.GetMessageLabel().getFont().isBold());
    EXPECT_EQ(rows.GetTextEditor(0)->getY(), 40);
    rows.SetLabelText("");
    EXPECT_EQ(rows.GetMessageLabel().getWidth(), 0);
    EXPECT_EQ(rows.GetTextEditor(0)->getY(), 10);

    BrivantDialog embedding("d", 400, 200, nullptr);
    juce::Component wide;
    wide.setSize(500, 40);
    embedding.SetContentComponent(&wide, [] {});
    EXPECT_EQ(wide.getWidth(), 380);
    EXPECT_EQ(embedding.getHeight(), 240);
}

TEST(DialogLayout, OkCancelDefaults)
{
    OkCancelDialog dialog("d", "Delete it?", [](BrivantDialog*) { return true; }, "", "");
    EXPECT_EQ(dialog.GetButton(0)->getButtonText(), "Cancel");
    EXPECT_EQ(dialog.GetButton(1)->getButtonText(), "Ok");
    EXPECT_EQ(Bounds(dialog.GetButton(0)), juce::Rectangle<int>(200, 173, 80, 22));
    EXPECT_EQ(Bounds(dialog.GetButton(1)), juce::Rectangle<int>(300, 173, 80, 22));
    EXPECT_EQ(Bounds(&dialog.GetMessageLabel()), juce::Rectangle<int>(10, 5, 380, 163));
}

TEST(OkCancel, NameValidation)
{
    OkCancelDialog dialog("d", "Name?", [](BrivantDialog*) { return true; }, "", "");
    const std::string allowed = "Bank (1) [A] & {x}_y-z.'s";
    const struct
    {
        std::string text;
        bool valid;
        const char* message;
    } cases[] = {
        {allowed, true, ""},
        {std::string(128, 'a'), true, ""},
        {std::string(129, 'a'), false, "The name's length cannot exceed 128 characters"},
        {"", false, "Please enter a name for this config"},
        {"a/b", false, "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
        {"caf\xc3\xa9", false, "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
    };
    for (const auto& c : cases)
    {
        dialog.SetSecondButtonEnabled(true);
        dialog.SetLabelText("");
        EXPECT_EQ(dialog.ValidateName(c.text), c.valid) << c.text;
        EXPECT_EQ(dialog.GetButton(1)->isEnabled(), c.valid) << c.text;
        EXPECT_EQ(dialog.GetMessageLabel().getText().toStdString(), c.message) << c.text;
    }
    dialog.AddTextEditor("name", "Name", "", 24, 32, [](BrivantDialog*) { return true; });
    EXPECT_FALSE(dialog.ValidateName(std::string(33, 'a')));
    EXPECT_EQ(dialog.GetMessageLabel().getText(), "The name's length cannot exceed 32 characters");
}

class ModalDialogs : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Brivant::Testing::GuiTestEnvironment::IsInitialised()); }
};

TEST_F(ModalDialogs, ScheduledClicksGiveTheButtonsResult)
{
    int confirmed = 0;
    OkCancelDialog dialog("d", "Convert?", [&](BrivantDialog*) { return ++confirmed > 0; }, "Convert", "");
    EXPECT_EQ(RunAnswered(dialog, [](BrivantDialog& d) { d.GetButton(1)->triggerClick(); }), 1);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(RunAnswered(dialog, [](BrivantDialog& d) { d.GetButton(0)->triggerClick(); }), 0);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(RunAnswered(dialog, [](BrivantDialog& d) { WindowOf(d)->closeButtonPressed(); }), 0);
    EXPECT_EQ(confirmed, 1);
}

TEST_F(ModalDialogs, ClosingIsNeverTheConfirmingFirstButton)
{
    bool deleted = false;
    BrivantDialog dialog("d", 300, 120, nullptr);
    dialog.AddButton("Delete", [&](BrivantDialog*) { return deleted = true; });
    dialog.AddButton("Keep", [](BrivantDialog*) { return true; });
    EXPECT_EQ(RunAnswered(dialog, [](BrivantDialog& d) { WindowOf(d)->closeButtonPressed(); }), BrivantDialog::kDismissed);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(RunAnswered(dialog,
                          [](BrivantDialog& d) {
                              static_cast<juce::Component*>(WindowOf(d))->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
                          }),
              BrivantDialog::kDismissed);
    EXPECT_EQ(RunAnswered(dialog, [](BrivantDialog& d) { d.GetButton(0)->triggerClick(); }), 0);
    EXPECT_TRUE(deleted);
}

TEST_F(ModalDialogs, RefusedConfirmationAndInvalidNamesKeepTheDialogOpen)
{
    int attempts = 0;
    OkCancelDialog dialog("d", "Name?", [&](BrivantDialog*) { return ++attempts >= 2; }, "", "");
    dialog.AddTextEditor("name", "Name", "", 24, 32, [](BrivantDialog*) { return true; });
    dialog.AddTextEditor("comment", "Comment", "", 24, 64, [](BrivantDialog*) { return true; }, true);
    dialog.AddToggleButton("keep", "Keep", true, 20, [](BrivantDialog*) { return true; });
    const int result = RunAnswered(dialog, [&attempts](BrivantDialog& d) {
        d.GetButton(1)->triggerClick(); // empty name: refused
        juce::Timer::callAfterDelay(60, [&d, &attempts] {
            EXPECT_EQ(attempts, 0);
            EXPECT_EQ(d.GetMessageLabel().getText(), "Please enter a name for this config");
            d.GetTextEditor(0)->setText("Bank A", true);
            juce::Timer::callAfterDelay(60, [&d] {
                EXPECT_TRUE(d.GetButton(1)->isEnabled());
                d.GetButton(1)->triggerClick(); // the callback refuses once
                juce::Timer::callAfterDelay(60, [&d] { d.GetTextEditor(0)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); });
            });
        });
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(dialog.GetAttribute("name"), "Bank A");
    EXPECT_EQ(dialog.GetAttribute("comment"), "");
    EXPECT_EQ(dialog.GetAttribute("keep"), "1");
    LogCapture log({"gui"});
    EXPECT_EQ(dialog.GetAttribute("other"), "");
    EXPECT_TRUE(log.Has("Attribute other not found for dialog d"));
}

TEST_F(ModalDialogs, EscapeInAnEditorCancels)
{
    OkCancelDialog dialog("d", "Name?", [](BrivantDialog*) { return true; }, "", "");
    dialog.AddTextEditor("name", "Name", "abc", 24, 32, [](BrivantDialog*) { return true; });
    EXPECT_EQ(RunAnswered(dialog,
                          [](BrivantDialog& d) {
                              d.GetTextEditor(0)->setText("", true);
                              d.GetTextEditor(0)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
                              d.GetTextEditor(0)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
                          }),
              0);
}

TEST(DialogDescription, CreateReadsItsAttributes)
{
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    Brivant::Testing::XmlFragment xml(R"(<dialog window-title="Save" padding-w="20" edit-length="40" comp-h="x"/>)");
    std::unique_ptr<BrivantDialog> dialog(BrivantDialog::Create(xml.Root(), "save", context));
    EXPECT_EQ(dialog->GetTitle(), "Save");
    EXPECT_EQ(dialog->mRowInset, 20);
    EXPECT_FLOAT_EQ(dialog->mComponentHeight, 0.0f);
    Brivant::Testing::XmlFragment untitled("<okcanceldialog label=\"x\"/>");
    EXPECT_EQ(Brivant::Testing::ThrownMessage([&] { delete OkCancelDialog::Create(untitled.Root(), "o"); }),
              "Attribute (window-title) required not defined");
}
} // namespace
