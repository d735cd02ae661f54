/*
 * Builds a dialog row by row, lays it out and runs it modally in a window of its own. Callers add
 * buttons, toggles and editors first, each addition laying the dialog out again, and then call
 * RunModal, which moves the dialog into a TempDialog on the stack and blocks. While it blocks,
 * clicks arrive in buttonClicked, which ends the loop with the button's index once its callback
 * answers true; closing the window ends it with the close result. RunModal then copies the states
 * of the controls into mResults, from which GetAttribute answers. The dialog owns its buttons,
 * toggles, editors and labels through raw pointers, but not the embedded component.
 */
#include "dialogs/BrivantDialog.h"

#include <climits>
#include <cstdlib>

#include "description/BuildContext.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "foundation/Log.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
// TempDialog ---------------------------------------------------------------------------------

TempDialog::TempDialog(const juce::String& title, juce::Colour background, int closeResult)
    : juce::DialogWindow(title, background, true, true), mCloseResult(closeResult)
{
    // Hosted in a plug-in there is no application object to keep the dialog in front.
    if (juce::JUCEApplicationBase::getInstance() == nullptr)
        setAlwaysOnTop(true);
}

// Draws the title bar through the look-and-feel itself, on top of what ResizableWindow paints.
void TempDialog::paint(juce::Graphics& g)
{
    juce::ResizableWindow::paint(g);
    const juce::Rectangle<int> bar = getTitleBarArea();
    juce::Graphics::ScopedSaveState state(g);
    // The bar is given in window coordinates, so the clip has to be set before the origin moves
    // into the bar. The saved state undoes both at the end of the method.
    g.reduceClipRegion(bar);
    g.setOrigin(bar.getPosition());
    // The title gets the bar's width less 6 pixels on either side: in a bar 300 wide it starts at
    // 6 and is 288 wide. jmax keeps the width at 1 or more for a very narrow bar.
    getLookAndFeel().drawDocumentWindowTitleBar(*this, g, bar.getWidth(), bar.getHeight(), 6,
                                                juce::jmax(1, bar.getWidth() - 12), nullptr, true);
}

// Ends the modal loop in RunModal, which returns mCloseResult. Hiding the content reaches
// BrivantDialog::visibilityChanged, which hides the embedded component as well.
void TempDialog::closeButtonPressed()
{
    exitModalState(mCloseResult);
    setVisible(false);
    if (juce::Component* content = getContentComponent())
        content->setVisible(false);
}

bool TempDialog::escapeKeyPressed()
{
    closeButtonPressed();
    // Reports the key as handled.
    return true;
}

// BrivantDialog ------------------------------------------------------------------------------

BrivantDialog::BrivantDialog(const std::string& name, int width, int height, juce::Component* centreOn)
    : SmartComponent(name), mTitle(name), mBaseWidth(width), mBaseHeight(height), mLabel("DialogDescription", ""),
      mCentreOn(centreOn)
{
    setSize(width, height);
    addAndMakeVisible(mLabel, -1);
}

// The listener is removed from each control before it is deleted. mRows holds the same toggles and
// editors once more, so nothing is deleted through it, and mContent stays with its owner.
BrivantDialog::~BrivantDialog()
{
    for (auto& entry : mTextEditors)
    {
        entry.editor->removeListener(this);
        delete entry.editor;
    }
    for (juce::ComboBox* box : mComboBoxes)
    {
        box->removeListener(this);
        delete box;
    }
    for (auto& entry : mToggles)
    {
        entry.button->removeListener(this);
        delete entry.button;
    }
    for (auto& entry : mButtons)
    {
        entry.button->removeListener(this);
        delete entry.button;
    }
    for (juce::Label* label : mEditorLabels)
        delete label;
}

void BrivantDialog::SetLabelText(const juce::String& text, int height)
{
    mLabel.setText(text, juce::dontSendNotification);
    // In a dialog 200 high this gives 200 - 5 - 32 = 163 with the default spacing and strip
    // height.
    if (height == -1)
        height = getHeight() - mSpacing - mButtonStripHeight;
    mLabel.setBounds(mLabelMargin, mSpacing, getWidth() - 2 * mLabelMargin, height);
    // An empty message takes no room, so the first row starts at 5 + 0 + 5 = 10 with the default
    // spacing.
    if (text.isEmpty())
        mLabel.setSize(0, 0);
    // Has to follow the label's new bounds, as the rows are placed from its lower edge.
    UpdateChildrenBounds();
}

// The flag is not used here; OkCancelDialog overrides the method to act on it.
void BrivantDialog::SetErrorMessage(const juce::String& text, bool /*enableConfirm*/)
{
    SetLabelText(text, 30);
    mLabel.setFont(mLabel.getFont().boldened());
    mLabel.setColour(juce::Label::textColourId, juce::Colour(0xffff0000u));
    mLabel.setVisible(true);
}

void BrivantDialog::AddButton(const juce::String& text, Callback callback)
{
    auto* button = new juce::TextButton(text);
    button->addListener(this);
    // The position in this vector is the result of the run and the index for GetButton, so the
    // order of the AddButton calls matters.
    mButtons.push_back({button, std::move(callback)});
    addAndMakeVisible(button, -1);
    UpdateChildrenBounds();
}

void BrivantDialog::AddToggleButton(const std::string& name, const std::string& text, bool initialState, int height,
                                    Callback callback)
{
    auto* toggle = new juce::ToggleButton(juce::String(text));
    // The name, not the visible text, is the key under which CollectResults stores the state. It
    // should be unique among the controls, since they share one map.
    toggle->setName(juce::String(name));
    toggle->setToggleState(initialState, juce::dontSendNotification);
    addAndMakeVisible(toggle, -1);
    toggle->addListener(this);
    // Only the height lasts: each layout sets the width again from the dialog's width and
    // mRowInset, but keeps the height the row already has.
    toggle->setSize(getWidth() - 2 * mRowInset, height);
    mRows.push_back(toggle);
    mToggles.push_back({toggle, std::move(callback)});
    UpdateChildrenBounds();
}

void BrivantDialog::AddTextEditor(const std::string& name, const std::string& labelText, const std::string& initialText,
                                  int height, int maxLength, Callback callback, bool noValidation)
{
    auto* editor = new juce::TextEditor(juce::String(name));
    addAndMakeVisible(editor, -1);
    editor->setWantsKeyboardFocus(true);
    mMaxTextLength = maxLength;
    editor->setInputRestrictions(maxLength, "");
    // Added before the text is set with a notification, so the callback can also hear of the
    // initial text.
    editor->addListener(this);
    editor->setText(ToJuceString(initialText), true);
    editor->setSize(getWidth() - 2 * mRowInset, height);
    editor->setSelectAllWhenFocused(true);
    auto* label = new juce::Label(juce::String(labelText), juce::String(labelText));
    // Puts the label to the left of the editor, in the margin that mRowInset leaves free, and lets
    // it follow when the layout moves the editor. That is why labels are not in mRows.
    label->attachToComponent(editor, true);
    addAndMakeVisible(label, -1);
    mEditorLabels.push_back(label);
    mRows.push_back(editor);
    mTextEditors.push_back({editor, std::move(callback)});
    // Runs parallel to mTextEditors, one flag for each editor at the same index, so the two must
    // grow together.
    mNoValidation.push_back(noValidation);
    UpdateChildrenBounds();
}

void BrivantDialog::SetContentComponent(juce::Component* component, std::function<void()> callback)
{
    // The base size is taken only on the step from no component to one. While one is embedded the
    // dialog's height already includes it, and taking it again would count it twice: with a base
    // of 200, exchanging a component 150 high for one 100 high should give 300, not 450.
    if (component != nullptr && mContent == nullptr)
    {
        mBaseWidth = getWidth();
        mBaseHeight = getHeight();
    }
    mContent = component;
    mContentCallback = std::move(callback);
    if (component == nullptr)
        return;
    // A component without a width, or wider than the dialog less both margins, is fitted: in a
    // dialog 400 wide the limit is 400 - 2 * 10 = 380.
    const int widest = getWidth() - 2 * mLabelMargin;
    if (component->getWidth() < 1 || component->getWidth() > widest)
        component->setSize(widest, component->getHeight());
    addAndMakeVisible(component, -1);
    UpdateChildrenBounds();
}

// Places everything from the current sizes: buttons along the bottom edge, rows below the message,
// the embedded component below the rows. It can be called at any time, and the methods that add
// something end with it.
void BrivantDialog::UpdateChildrenBounds()
{
    // Comes first because the width and height read below must already include the embedded
    // component.
    if (mContent != nullptr)
        setSize(mBaseWidth, mBaseHeight + mContent->getHeight());
    const int width = getWidth();
    const int height = getHeight();

    const int count = static_cast<int>(mButtons.size());
    // Also keeps the division by count below from dividing by zero.
    if (count > 0)
    {
        int buttonWidth = 80;
        // Buttons shrink when 80 pixels each plus their gaps do not fit: four in a width of 300
        // would need 400, so each gets 300 / 4 - 20 = 55.
        if ((mButtonGap + 80) * count > width)
            buttonWidth = width / count - mButtonGap;
        // Counts from the right edge: two buttons in a width of 400 start at 400 - 100 * 2 = 200
        // and at 300, and the last ends at 380, one gap before the edge.
        for (int i = 0; i < count; ++i)
            mButtons[static_cast<size_t>(i)].button->setBounds(width - (mButtonGap + buttonWidth) * (count - i),
                                                               height - mButtonStripHeight + mSpacing, buttonWidth,
                                                               mButtonStripHeight - 2 * mSpacing);
    }

    int y = mLabel.getY() + mLabel.getHeight() + mSpacing;
    for (juce::Component* row : mRows)
    {
        row->setBounds(mRowInset, y, width - 2 * mRowInset, row->getHeight());
        y += row->getHeight() + mSpacing;
    }
    if (mContent != nullptr)
        mContent->setTopLeftPosition(mLabelMargin, y);
    // In its own window the dialog is the window's content, which the window places under its title bar.
    if (findParentComponentOfClass<TempDialog>() == nullptr)
        setCentreRelative(0.5f, 0.5f);
}

void BrivantDialog::childBoundsChanged(juce::Component* child)
{
    // JUCE calls this for a child that moves or changes size. The comparison ignores the rows and
    // buttons, so placing them in the layout does not resize the dialog.
    if (child != nullptr && child == mContent)
        setSize(mContent->getWidth(), mContent->getHeight() + (mButtons.empty() ? 0 : 30));
}

void BrivantDialog::visibilityChanged()
{
    if (mContent != nullptr)
        mContent->setVisible(isVisible());
    repaint();
}

// Running ------------------------------------------------------------------------------------

int BrivantDialog::RunModal()
{
    // Has to be read before the window takes the dialog over, since that changes its parent.
    juce::Component* previousParent = getParentComponent();
    const bool wasVisible = isVisible();
    // Takes a copy of mCloseResult, so SetCloseResult must be called before the run to count for
    // it.
    TempDialog window("", CSingleton<BColour>::getInstance()->GetColour("window-bg"), mCloseResult);
    // Not owned, because the window dies at the end of this method and the dialog lives on. The
    // flag makes the window fit the dialog's size, which the centring below relies on.
    window.setContentNonOwned(this, true);
    window.setName(juce::String(mTitle));
    window.centreAroundComponent(mCentreOn, window.getWidth(), window.getHeight());
    if (!window.isOnDesktop())
        window.addToDesktop(window.getDesktopWindowStyleFlags());
    window.setVisible(true);
    // The last argument keeps JUCE from deleting the window on dismissal; it is a local object.
    window.enterModalState(true, nullptr, false);
    if (!mTextEditors.empty())
        grabKeyboardFocus();
    // Blocks until exitModalState is called, by buttonClicked or by closeButtonPressed. The
    // callbacks of the controls run inside this call.
    const int result = window.runModalLoop();
    // The result is already held, so the 0 does not replace it.
    window.exitModalState(0);
    window.removeFromDesktop();
    // Runs however the dialog ended, so the texts can be read after a dismissal too.
    CollectResults();
    window.clearContentComponent();
    // A described dialog goes back to the element it belongs to.
    if (previousParent != nullptr)
    {
        previousParent->addChildComponent(this);
        // The window made the dialog visible, so its earlier state is put back.
        juce::Component::setVisible(wasVisible);
    }
    return result;
}

void BrivantDialog::OpenComponent(const std::string& /*text*/)
{
    RunModal();
}

// Serves toggles and buttons alike. A toggle's answer is ignored; a button's answer decides
// whether the run ends. The callbacks are called without a check, so they must not be empty.
void BrivantDialog::buttonClicked(juce::Button* button)
{
    for (auto& entry : mToggles)
        if (entry.button == button)
            entry.callback(this);
    for (size_t i = 0; i < mButtons.size(); ++i)
    {
        if (mButtons[i].button != button)
            continue;
        // An answer of false leaves the window open, for instance to let the user correct an
        // input. Outside a TempDialog there is no run to end, and true has no further effect.
        if (mButtons[i].callback(this))
            if (auto* window = findParentComponentOfClass<TempDialog>())
                window->exitModalState(static_cast<int>(i));
        return;
    }
}

// Takes a snapshot: mResults does not follow later changes to the controls, and a control of the
// same name read later overwrites an earlier one.
void BrivantDialog::CollectResults()
{
    for (const auto& entry : mToggles)
        mResults[entry.button->getName().toStdString()] = entry.button->getToggleState() ? "1" : "0";
    for (const juce::ComboBox* box : mComboBoxes)
        mResults[box->getName().toStdString()] = box->getText().toStdString();
    for (const auto& entry : mTextEditors)
        mResults[entry.editor->getName().toStdString()] = entry.editor->getText().toStdString();
}

std::string BrivantDialog::GetAttribute(const std::string& name) const
{
    const auto it = mResults.find(name);
    if (it == mResults.end())
    {
        BrivantLog("gui", kLogError, "Attribute ", name, " not found for dialog ", getName().toStdString());
        return "";
    }
    return it->second;
}

// Finds the entry by address and ignores the callback's answer, so an editor's callback does not
// close the dialog by answering true.
void BrivantDialog::OnTextEditorEvent(juce::TextEditor& editor)
{
    for (auto& entry : mTextEditors)
        if (entry.editor == &editor)
            entry.callback(this);
}

void BrivantDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    OnTextEditorEvent(editor);
}

// Runs the same callback as a change of the text; in this class Return does not press a button.
void BrivantDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    OnTextEditorEvent(editor);
}

void BrivantDialog::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    OnTextEditorEvent(editor);
}

void BrivantDialog::comboBoxChanged(juce::ComboBox* /*box*/) {}

void BrivantDialog::SetSecondButtonEnabled(bool enabled)
{
    // at throws std::out_of_range when there are fewer than two buttons, whereas GetButton answers
    // null.
    mButtons.at(1).button->setEnabled(enabled);
}

void BrivantDialog::SetFirstButtonVisible(bool visible)
{
    mButtons.at(0).button->setVisible(visible);
}

juce::TextButton* BrivantDialog::GetButton(int index) const
{
    return index >= 0 && index < static_cast<int>(mButtons.size()) ? mButtons[static_cast<size_t>(index)].button : nullptr;
}

juce::TextEditor* BrivantDialog::GetTextEditor(int index) const
{
    return index >= 0 && index < static_cast<int>(mTextEditors.size()) ? mTextEditors[static_cast<size_t>(index)].editor
                                                                        : nullptr;
}

juce::ToggleButton* BrivantDialog::GetToggleButton(int index) const
{
    return index >= 0 && index < static_cast<int>(mToggles.size()) ? mToggles[static_cast<size_t>(index)].button : nullptr;
}

BrivantDialog* BrivantDialog::Create(const xml_tools::XmlNode* node, const std::string& name,
                                     const DeclarativeUI::BuildContext& context)
{
    // Read before the dialog is created, so a missing title throws while there is nothing to free.
    const xml_tools::XmlAttribute* title = xml_tools::RequiredAttribute(node, kWindowTitleAttribute);
    // Starts without a size and is centred on the root of the description when it runs.
    auto* dialog = new BrivantDialog(name, 0, 0, context.mRoot);
    dialog->SetTitle(title->value());
    // Optional attributes replace the member's default only when present; without this one the
    // inset stays 100. The limits admit the full range of int.
    if (const auto* a = node->first_attribute(kPaddingAttribute)) dialog->mRowInset = CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX);
    if (const auto* a = node->first_attribute(kComponentHeightAttribute))
        dialog->mComponentHeight = static_cast<float>(CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX));
    if (const auto* a = node->first_attribute(kEditLengthAttribute)) dialog->mMaxTextLength = CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX);
    return dialog;
}
} // namespace Brivant::JuceBrivantLib
