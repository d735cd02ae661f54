#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "widgets/core/TextBox.h"

namespace Brivant::JuceBrivantLib
{
/**
    The text field of the preset search: "SearchChanged" is emitted once the user has paused typing
    for the refresh delay, and at once when the committed text changes. Names are limited to 21
    characters of the allowed name characters.
*/
class SmartSearchBar : public TextBox, public juce::Timer, public juce::KeyListener
{
public:
    static constexpr int kDefaultRefreshDelay = 250;
    static constexpr int kMaximumLength = 21;

    SmartSearchBar(const std::string& name, const STextBoxAttribute& attributes);
    ~SmartSearchBar() override;

    /** The builder's factory of "smartsearchbar": an editable text box, "refresh-delay" read from the node itself. */
    static SmartSearchBar* Create(const xml_tools::XmlNode* node, const std::string& name,
                                  const DeclarativeUI::BuildContext& context);

    /** Emits "SearchChanged" at once. */
    void NotifyTextChanged() override;
    using TextBox::keyPressed;
    /** Every key restarts the refresh delay; the editor still handles the key. */
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void timerCallback() override;
    void UpdateChildrenBounds() override;

    /** A running delay keeps its period until it is restarted. */
    void SetRefreshDelay(int milliseconds) { mRefreshDelay = milliseconds; }
    int GetRefreshDelay() const { return mRefreshDelay; }
    /** Empties the text (which reports a change when there was text). */
    void ClearText() { SetText(""); }

    boost::signals2::signal<void()> mSearchChanged;

private:
    int mRefreshDelay = kDefaultRefreshDelay;
};
} // namespace Brivant::JuceBrivantLib
