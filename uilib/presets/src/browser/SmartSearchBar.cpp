/*
 * Holds a search back until typing has paused. Each key press restarts a timer, and the timer's
 * callback emits SearchChanged once; NotifyTextChanged emits the same signal without waiting. The
 * block at the end registers the element as smartsearchbar, and Create builds it from its XML
 * node.
 */
#include "presets/browser/SmartSearchBar.h"

#include <climits>
#include <cstdlib>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "dialogs/OkCancelDialog.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
SmartSearchBar::SmartSearchBar(const std::string& name, const STextBoxAttribute& attributes) : TextBox(name, attributes)
{
    // Typing commits nothing: the delay decides when a search runs, Return and Escape report at once.
    mImmediateTextUpdate = false;
    RegisterSignal("SearchChanged", DeclarativeUI::kSignalVoid, &mSearchChanged);
    mEditor.addKeyListener(this);
    mEditor.setInputRestrictions(kMaximumLength, valid_chars);
}

SmartSearchBar::~SmartSearchBar()
{
    stopTimer();
    mEditor.removeKeyListener(this);
    mSearchChanged.disconnect_all_slots();
}

SmartSearchBar* SmartSearchBar::Create(const xml_tools::XmlNode* node, const std::string& name,
                                       const DeclarativeUI::BuildContext& context)
{
    STextBoxAttribute attributes = GetTextBoxAttribute(node, context);
    // Set after the attributes are read, so the XML node cannot make the bar read-only.
    attributes.mEditable = true;
    auto* bar = new SmartSearchBar(name, attributes);
    if (const auto* delay = node->first_attribute("refresh-delay"))
        bar->SetRefreshDelay(CheckedNumbers::ReadInt(delay->value(), INT_MIN, INT_MAX));
    return bar;
}

void SmartSearchBar::NotifyTextChanged()
{
    mSearchChanged();
}

bool SmartSearchBar::keyPressed(const juce::KeyPress&, juce::Component*)
{
    if (isTimerRunning())
        stopTimer();
    // The wait starts over with each key: with a delay of 300 ms, keys at 0 and 200 lead to one
    // search at 500.
    startTimer(mRefreshDelay);
    // False lets the editor go on to handle the key.
    return false;
}

void SmartSearchBar::timerCallback()
{
    // A juce::Timer repeats until it is stopped; without this the signal would come again after
    // each delay.
    stopTimer();
    mSearchChanged();
}

void SmartSearchBar::UpdateChildrenBounds()
{
    TextBox::UpdateChildrenBounds();
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(preset_browser_search_bar)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        "smartsearchbar", [](const Brivant::xml_tools::XmlNode* node, const std::string& name,
                             DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return SmartSearchBar::Create(node, name, builder.GetBuildContext());
        });
}
