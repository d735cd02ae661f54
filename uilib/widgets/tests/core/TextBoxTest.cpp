/*
 * Follows text through a text box: from the editor or a caller, through the check for the data
 * type, to the committed text, and from there to listeners, signals and, in a bound box, the
 * parameter's bytes. Text that the check refuses leaves the committed text as it was. Most tests
 * build a box straight from an attribute string and call the editor callbacks by hand; the bound
 * ones build it from a description with a registered parameter. Focus tests need a window on the
 * desktop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "skin/colours/BColour.h"
#include "widgets/core/TextBox.h"

namespace
{
using Brivant::JuceBrivantLib::kNoColour;
using Brivant::JuceBrivantLib::TextBox;
using Brivant::JuceBrivantLib::TextBoxControlled;
using Brivant::JuceBrivantLib::DeclarativeUI::BuildContext;
using Brivant::JuceBrivantLib::DeclarativeUI::ISmartComponentListener;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::SlotProbe;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

/** Records the text callbacks of the listener interface. */
class TextJournal : public ISmartComponentListener
{
public:
    TextJournal() : ISmartComponentListener("text journal") {}
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentTextChanged(SmartComponent*) override { mEntries.push_back("changed"); }
    void onSmartComponentTextEditEnded(SmartComponent*) override { mEntries.push_back("ended"); }
    // Both callbacks write to one list, so a test can check their order as well as their number.
    std::vector<std::string> mEntries;
};

/** A box read from description attributes, laid out as the builder leaves it. */
std::unique_ptr<TextBox> MakeBox(const std::string& attributes)
{
    BuildContext context;
    XmlFragment xml("<textbox " + attributes + "/>");
    auto box = std::make_unique<TextBox>("box", TextBox::GetTextBoxAttribute(xml.Root(), context));
    box->setBounds(0, 0, 120, 24);
    box->UpdateAfterChildrenLoading();
    return box;
}

TEST(TextBoxCommit, ValidatedTextByDataType)
{
    // Numbers are read up to the first character that does not fit, so "  42xyz" gives 42 and
    // "0xg" gives 0x0. Values above 32 bits are held at 4294967295, without a log entry unless
    // they are also too long for 64 bits. A refused entry keeps the previous text. In file names
    // the forbidden characters go before the cut to max-length: "a/b:c" becomes "abc", then "ab".
    // A max-length of 0 sets no limit.
    const struct
    {
        const char* attributes;
        const char* previous; // committed first ("" for none)
        const char* entered;
        const char* committed;
        const char* logged; // "" when nothing is logged
    } cases[] = {
        {R"(data-type="dec")", "", "007", "7", ""},
        {R"(data-type="dec")", "", "  42xyz", "42", ""},
        {R"(data-type="dec")", "", "99999999999", "4294967295", ""},
        {R"(data-type="dec")", "", "123456789012345678901", "4294967295",
         "the integer entered in textbox is too big : 123456789012345678901."},
        {R"(data-type="dec")", "5", "abc", "5", "the text entered in textbox is non decimal : abc"},
        {R"(data-type="dec")", "5", "-3", "5", "the text entered in textbox is non decimal : -3"},
        {R"(data-type="dec")", "5", "", "5", "the text entered in textbox is non decimal : "},
        {R"(data-type="dec")", "5", "-0", "0", ""},
        {R"(data-type="hex")", "", "FF", "0xff", ""},
        {R"(data-type="hex")", "", "0xff", "0xff", ""},
        {R"(data-type="hex")", "", "0X00ABC", "0xabc", ""},
        {R"(data-type="hex")", "", "0", "0x0", ""},
        {R"(data-type="hex")", "", "0xg", "0x0", ""},
        {R"(data-type="hex")", "", "1ffffffff", "0xffffffff", ""},
        {R"(data-type="hex")", "", "fffffffffffffffff", "0xffffffff",
         "the integer entered in textbox is too big : fffffffffffffffff."},
        {R"(data-type="hex")", "0x5", "xyz", "0x5", "the text entered in textbox is non hexadecimal : xyz"},
        {R"(data-type="hex")", "0x5", "-1", "0x5", "the text entered in textbox is non hexadecimal : -1"},
        {R"(data-type="filename")", "", "a/b:c", "abc", ""},
        {R"(data-type="filename")", "", R"(x\y*z?"<>|w)", "xyzw", ""},
        {R"(data-type="filename" max-length="2")", "", "a/b:c", "ab", ""},
        {R"(max-length="3")", "", "abcdef", "abc", ""},
        {R"(max-length="0")", "", "abcdef", "abcdef", ""},
        {R"(data-type="limited-string")", "", "a$b%c/d", "abcd", ""},
        {R"(data-type="string")", "x", "", "", ""},
    };
    for (const auto& c : cases)
    {
        auto box = MakeBox(c.attributes);
        if (*c.previous != '\0')
            box->SetText(c.previous);
        // The capture starts after the previous text is committed, so only the entry under test
        // can add messages.
        LogCapture log;
        box->SetText(c.entered);
        const std::string context = std::string(c.attributes) + " '" + c.entered + "'";
        EXPECT_EQ(box->GetCommittedText(), c.committed) << context;
        EXPECT_EQ(box->GetText(), c.committed) << context << ": the editor shows the committed text";
        if (*c.logged != '\0')
        {
            EXPECT_TRUE(log.Has(c.logged)) << context;
        }
        else
        {
            // Both the "too big" and the "non decimal" or "non hexadecimal" messages contain these
            // words, so this rules out each of them.
            EXPECT_FALSE(log.Contains("textbox is")) << context;
        }
    }
}

TEST(TextBoxCommit, NotifiesOnlyWhenTheCommittedTextChanges)
{
    auto box = MakeBox(R"(data-type="dec")");
    TextJournal journal;
    box->AddListener(&journal);
    SlotProbe probe;
    probe.Listen(*box, TextBox::kTextChangedSignal, "Text");

    box->SetText("12");
    box->SetText("12");
    box->SetText("012"); // same value once normalised
    box->SetText("abc"); // refused
    box->UpdateText("13");
    // Five calls give two notifications: "012" turns into the "12" already committed, and "abc" is
    // refused. UpdateText commits in the same way as SetText.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"12", "13"}));
    EXPECT_EQ(journal.mEntries, (std::vector<std::string>{"changed", "changed"}));
    // The journal is declared after the box and so is destroyed first. Without this call the box
    // would be left with a pointer to a dead listener.
    box->RemoveListener(&journal);
}

TEST(TextBoxCommit, TypingCommitsAtOnceOrOnReturnAndEscapeRestores)
{
    // Immediate update: the editor's change commits.
    auto immediate = MakeBox("");
    // Passing false keeps JUCE from reporting the change, so the test calls the callback itself
    // and decides when it happens.
    immediate->GetEditor().setText("typed", false);
    immediate->textEditorTextChanged(immediate->GetEditor());
    EXPECT_EQ(immediate->GetCommittedText(), "typed");

    // Without it: Return commits, Escape goes back to the committed text.
    auto box = MakeBox(R"(immediate-text-update="0")");
    TextJournal journal;
    box->AddListener(&journal);
    SlotProbe probe;
    probe.Listen(*box, TextBox::kReturnKeyPressedSignal, "Void");
    probe.Listen(*box, TextBox::kEscapeKeyPressedSignal, "Void");
    probe.Listen(*box, TextBox::kTextChangedSignal, "Text");

    box->GetEditor().setText("first", false);
    box->textEditorTextChanged(box->GetEditor());
    // The typed text is only in the editor so far; the committed text waits for Return, Escape or
    // the loss of focus.
    EXPECT_EQ(box->GetCommittedText(), "");
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_EQ(box->GetCommittedText(), "first");

    box->GetEditor().setText("second", false);
    box->textEditorEscapeKeyPressed(box->GetEditor());
    EXPECT_EQ(box->GetCommittedText(), "first");
    EXPECT_EQ(box->GetText(), "first");
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"first", "void", "void"}));
    // Return and Escape each give listeners "changed" and then "ended", even though Escape leaves
    // the committed text alone. The text signal is stricter and was sent once, for "first".
    EXPECT_EQ(journal.mEntries, (std::vector<std::string>{"changed", "ended", "changed", "ended"}));

    // Focus loss commits too.
    box->GetEditor().setText("third", false);
    box->textEditorFocusLost(box->GetEditor());
    EXPECT_EQ(box->GetCommittedText(), "third");
    box->RemoveListener(&journal);
}

TEST(TextBoxCommit, ReturnInAMultiLineBoxStartsANewLineAndEmitsNothing)
{
    auto box = MakeBox(R"(multiline="1" immediate-text-update="0")");
    SlotProbe probe;
    probe.Listen(*box, TextBox::kReturnKeyPressedSignal, "Void");
    box->GetEditor().setText("a", false);
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_TRUE(probe.calls.empty());
    // Return is an ordinary key here, so it neither commits nor signals. With immediate update
    // off, the typed "a" stays uncommitted.
    EXPECT_EQ(box->GetCommittedText(), "");
}

TEST(TextBoxCommit, SlotsSetTheTextAndEditability)
{
    auto box = MakeBox(R"(editable="1" immediate-text-update="0")");
    Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo info;
    ASSERT_TRUE(box->GetSlot(TextBox::kSetTextBoxTextSlot, info));
    // The cast has to name the exact type held by the slot, const std::string& included; a
    // function taking a plain std::string would make any_cast throw.
    boost::any_cast<std::function<void(const std::string&)>>(info.value)("from slot");
    EXPECT_EQ(box->GetCommittedText(), "from slot");

    // Switching editing off commits what was typed.
    box->GetEditor().setText("typed", false);
    ASSERT_TRUE(box->GetSlot(TextBox::kSetEditableSlot, info));
    boost::any_cast<std::function<void(int)>>(info.value)(0);
    EXPECT_FALSE(box->IsEditable());
    EXPECT_EQ(box->GetCommittedText(), "typed");
}

TEST(TextBoxAttributes, ReadFromTheNode)
{
    // Without its own attribute, return-starts-new-line follows multiline. It can be switched off
    // in a multi-line box, but setting it in a single-line box has no effect.
    const struct
    {
        const char* attributes;
        bool multiline;
        bool returnStartsNewLine;
    } cases[] = {
        {"", false, false},
        {R"(multiline="1")", true, true},
        {R"(multiline="1" return-starts-new-line="0")", true, false},
        {R"(return-starts-new-line="1")", false, false},
        {R"(multiline="0")", false, false},
    };
    for (const auto& c : cases)
    {
        BuildContext context;
        XmlFragment xml(std::string("<textbox ") + c.attributes + "/>");
        const TextBox::STextBoxAttribute a = TextBox::GetTextBoxAttribute(xml.Root(), context);
        EXPECT_EQ(a.mMultiline, c.multiline) << c.attributes;
        EXPECT_EQ(a.mReturnStartsNewLine, c.returnStartsNewLine) << c.attributes;
    }

    BuildContext context;
    context.mNumericConstants["LEN"] = 4;
    context.mMacros["_HINT_"] = "search";
    XmlFragment style(R"(<predefined-style data-type="hex" editable="1"/>)");
    // The style supplies data-type and editable, which the node itself leaves out. The fragment
    // stays in scope until the attributes have been read.
    context.mPredefinedStyles["s"] = style.Root();
    XmlFragment xml(R"(<textbox predefined-style="s" max-length="LEN*2+0.9" password-char="*" empty-text="_HINT_..."
        highlight-color="ff112233" immediate-text-update="0"/>)");
    const TextBox::STextBoxAttribute a = TextBox::GetTextBoxAttribute(xml.Root(), context);
    EXPECT_EQ(a.mDataType, TextBox::kHex);
    EXPECT_TRUE(a.mEditable);
    // LEN*2+0.9 with LEN = 4 is 8.9, and the fraction is dropped.
    EXPECT_EQ(a.mMaxLength, 8);
    EXPECT_EQ(a.mPasswordChar, '*');
    // The macro is replaced inside a longer text, so the dots after it remain.
    EXPECT_EQ(a.mEmptyText, "search...");
    EXPECT_EQ(a.mHighlightColour, juce::Colour(0xff112233u));
    // An attribute that is not given leaves kNoColour, so that value stands for "not set". This is
    // why the fault table below has 00ffffff refused as an explicit colour.
    EXPECT_EQ(a.mFocusedBorderColour, kNoColour);
    EXPECT_FALSE(a.mImmediateTextUpdate);
}

TEST(TextBoxAttributes, Faults)
{
    const struct
    {
        const char* attributes;
        const char* message;
    } cases[] = {
        {R"(data-type="text")", "textbox: unknown data type 'text'"},
        {R"(password-char="")", "textbox: password-char: must be only one character."},
        {R"(password-char="ab")", "textbox: password-char: must be only one character."},
        {R"(editable="yes")", "Invalid argument for attribute editable in node textbox: required 0 or 1"},
        {R"(focused-border-color="00ffffff")",
         "Cannot use transparentwhite colour for attribute focused-border-color on component textbox as it is the default value"},
        {R"(max-length="2+?")", "Unknown character in expression "},
    };
    for (const auto& c : cases)
    {
        BuildContext context;
        XmlFragment xml(std::string("<textbox ") + c.attributes + "/>");
        // Only the start of the message is compared. The second read in the output runs only when
        // the check fails, to show what was really thrown.
        EXPECT_EQ(ThrownMessage([&] { TextBox::GetTextBoxAttribute(xml.Root(), context); }).rfind(c.message, 0), 0u)
            << c.attributes << ": " << ThrownMessage([&] { TextBox::GetTextBoxAttribute(xml.Root(), context); });
    }
}

TEST(TextBoxInput, EditabilityDecidesPressesAndBackground)
{
    juce::Component window;
    window.setSize(200, 100);
    // JUCE gives keyboard focus only to components that are showing, so the window has to be on
    // the desktop and visible for the focus checks to mean anything.
    window.addToDesktop(0);
    window.setVisible(true);

    const juce::Colour background(0xff203040u);
    for (const bool editable : {false, true})
    {
        BuildContext context;
        XmlFragment xml(std::string("<textbox editable=\"") + (editable ? "1" : "0") + "\"/>");
        TextBox box("box", TextBox::GetTextBoxAttribute(xml.Root(), context));
        window.addAndMakeVisible(box);
        box.setBounds(0, 0, 120, 24);
        // Both colours must be set before UpdateAfterChildrenLoading, which picks the one to use:
        // a box that cannot be edited takes the disabled colour as its background.
        box.mBackgroundColour = background; // as the builder's attributes leave it
        box.mDisabledColour = juce::Colour(0xff777777u);
        box.UpdateAfterChildrenLoading();
        EXPECT_EQ(box.mBackgroundColour, editable ? background : juce::Colour(0xff777777u)) << editable;

        box.mouseDown(MakeMouseEvent(&box, 5.0f, 5.0f));
        EXPECT_EQ(box.GetEditor().hasKeyboardFocus(true), editable) << editable;
        // No focused border colour: the border is on in transparent white.
        EXPECT_EQ(box.mBorder, editable) << editable;
        if (editable)
        {
            EXPECT_EQ(box.mBorderColour, kNoColour);
        }

        // Disabling brings the disabled colour to the editable box as well, so both rounds end
        // with the same background.
        box.setEnabled(false);
        EXPECT_EQ(box.mBackgroundColour, juce::Colour(0xff777777u));
        window.removeChildComponent(&box);
    }
}

TEST(TextBoxInput, FocusedBorderColourFollowsTheEditorFocus)
{
    juce::Component window;
    window.setSize(200, 100);
    window.addToDesktop(0);
    window.setVisible(true);
    auto box = MakeBox(R"(editable="1" focused-border-color="ff00ff00")");
    window.addAndMakeVisible(*box);
    box->mBorderColour = juce::Colour(0xff101010u);
    // MakeBox has already made this call once. It is repeated after the border colour is set,
    // because that colour has to come back when the focus goes.
    box->UpdateAfterChildrenLoading();

    box->SetFocus(true);
    EXPECT_EQ(box->mBorderColour, juce::Colour(0xff00ff00u));
    // The caret takes the focused border colour too, not just the border.
    EXPECT_EQ(box->GetEditor().findColour(juce::CaretComponent::caretColourId), juce::Colour(0xff00ff00u));
    box->SetFocus(false);
    EXPECT_EQ(box->mBorderColour, juce::Colour(0xff101010u));
    window.removeChildComponent(box.get());
}

class BoundTextBox : public Brivant::Testing::BuilderFixture
{
protected:
    static constexpr uint32_t kId = 40;

    TextBoxControlled* BuildBox(const std::string& dataType)
    {
        // The parameter is registered before the build, because the description refers to it by
        // name.
        Register(kId, "NAME_DATA");
        const bool built = Build(R"(<rootnode><components x="0" y="0" w="300" h="100">
            <textbox title="box" x="0" y="0" w="200" h="20" param="NAME_DATA" data-type=")" +
                                 dataType + R"(" editable="1"/></components></rootnode>)");
        // A check that stops the function cannot be used here, as it returns a value. When the
        // build fails the callers notice by testing the pointer for null.
        EXPECT_TRUE(built);
        return dynamic_cast<TextBoxControlled*>(Find("box"));
    }

    static void SetData(const std::string& bytes)
    {
        // The size is passed along with the pointer, so data with zero bytes inside arrives whole.
        // Data() reads it back by size for the same reason.
        Descriptors::getInstance()->SetParameterData(kId, {bytes.data(), static_cast<uint32_t>(bytes.size())}, true);
    }
    static std::string Data()
    {
        const auto descriptor = Descriptors::getInstance()->GetParameterDescriptor(kId);
        return std::string(reinterpret_cast<const char*>(descriptor.mData), descriptor.mDataSize);
    }
};

TEST_F(BoundTextBox, HexBoxConvertsBytesToTextAndBack)
{
    TextBoxControlled* box = BuildBox("hex");
    ASSERT_NE(box, nullptr);
    SlotProbe probe;
    probe.Listen(*box, TextBox::kTextChangedSignal, "Text");

    // The lowest byte comes first: 34 12 reads as 0x1234. Below, 00 00 01 00 reads as 0x10000 and
    // the fifth byte is left out. The explicit lengths keep the zero bytes in the strings.
    SetData(std::string("\x34\x12", 2));
    EXPECT_EQ(box->GetCommittedText(), "0x1234");
    SetData(std::string("\x00\x00\x01\x00\x07", 5)); // bytes past the fourth are not read
    EXPECT_EQ(box->GetCommittedText(), "0x10000");
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"0x1234", "0x10000"}));

    box->SetText("0x1234");
    // A number is written as four bytes whatever the size of the data that came in, so 0x1234 is
    // padded with two zero bytes.
    EXPECT_EQ(Data(), std::string("\x34\x12\x00\x00", 4));
    box->SetText("ffffffffff");
    // Ten hex digits exceed 32 bits, so the value is held at 0xffffffff before it is written.
    EXPECT_EQ(Data(), std::string("\xff\xff\xff\xff", 4));
}

TEST_F(BoundTextBox, RefusedEntriesWriteNothing)
{
    TextBoxControlled* box = BuildBox("dec");
    ASSERT_NE(box, nullptr);

    // Escape in a box that never held a number writes no empty data.
    box->textEditorEscapeKeyPressed(box->GetEditor());
    EXPECT_EQ(Descriptors::getInstance()->GetParameterDescriptor(kId).mDataSize, 0u);

    box->SetText("258");
    // 258 is 0x102, which is 02 01 00 00 with the lowest byte first.
    EXPECT_EQ(Data(), std::string("\x02\x01\x00\x00", 4));
    LogCapture log;
    for (const char* refused : {"", "abc", "-4"})
    {
        box->SetText(refused);
        EXPECT_EQ(box->GetCommittedText(), "258") << refused;
        EXPECT_EQ(Data(), std::string("\x02\x01\x00\x00", 4)) << refused;
    }
    // The message is counted by its fixed start, so the empty entry counts as a refusal like the
    // other two.
    EXPECT_EQ(log.Count("the text entered in textbox is non decimal : "), 3);

    // Escape writes the unchanged value again.
    SetData(std::string("\x09", 1));
    EXPECT_EQ(box->GetCommittedText(), "9");
    box->textEditorEscapeKeyPressed(box->GetEditor());
    // The data grows from one byte to four while the number stays 9, which shows that Escape
    // really wrote it.
    EXPECT_EQ(Data(), std::string("\x09\x00\x00\x00", 4));
}

TEST_F(BoundTextBox, StringBoxWritesItsBytes)
{
    TextBoxControlled* box = BuildBox("filename");
    ASSERT_NE(box, nullptr);
    box->SetText("my/preset");
    // The slash is removed before the write, so the parameter holds the same text as the box, as
    // plain bytes without a terminator.
    EXPECT_EQ(Data(), "mypreset");
    SetData("other");
    EXPECT_EQ(box->GetCommittedText(), "other");
    EXPECT_EQ(box->GetText(), "other");
    box->SetText("");
    // Empty text is a valid entry here and clears the data, whereas a numeric box refuses it and
    // keeps the old bytes.
    EXPECT_EQ(Data(), "");
}

TEST_F(BoundTextBox, PlainBoxWithoutParam)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="100">
        <data_message_textbox title="plain" x="0" y="0" w="200" h="20"/></components></rootnode>)"));
    SmartComponent* plain = Find("plain");
    ASSERT_NE(dynamic_cast<TextBox*>(plain), nullptr);
    // Without a param attribute the result must be the plain class, which has no parameter to read
    // or write.
    EXPECT_EQ(dynamic_cast<TextBoxControlled*>(plain), nullptr);
}
} // namespace
