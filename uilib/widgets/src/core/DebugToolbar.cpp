/*
 * Builds a fixed strip of four buttons and hands their clicks to one outside listener; the strip
 * itself does not react to them. One table drives the setup, so the buttons share their look and
 * spacing.
 */
#include "core/DebugToolbar.h"

namespace Brivant::JuceBrivantLib
{
DebugToolbar::DebugToolbar(DeclarativeUI::ISmartComponentListener* listener)
    : SmartComponent("Debug Toolbar"), mRebuild(std::make_unique<Button>("Rebuild Button", false)),
      mSave(std::make_unique<Button>("Save Button", false)), mLoad(std::make_unique<Button>("Load Button", false)),
      mReset(std::make_unique<Button>("Reset Button", false))
{
    mBackgroundColour = juce::Colours::darkgrey;
    // The size has to be set before the loop, which takes each button's height from getHeight().
    setSize(1000, 36);
    const std::pair<Button*, const char*> buttons[] = {
        {mRebuild.get(), "Rebuild"}, {mSave.get(), "Save"}, {mLoad.get(), "Load"}, {mReset.get(), "Reset"}};
    int x = 0;
    for (const auto& [button, text] : buttons)
    {
        button->mText = text;
        button->mBackgroundColour = juce::Colours::darkblue;
        button->SetTextColour(juce::Colours::white);
        button->setBounds(x, 0, 90, getHeight());
        button->mCornerFlags = kCornerAll;
        button->SetRoundedCornerSize(5.0f);
        if (listener != nullptr)
            button->AddListener(listener);
        addAndMakeVisible(button, -1);
        // A width of 90 on a step of 100 leaves gaps of 10: the buttons start at 0, 100, 200 and
        // 300.
        x += 100;
    }
}

DebugToolbar::~DebugToolbar()
{
    mReset.reset();
    mLoad.reset();
    mSave.reset();
    mRebuild.reset();
}
} // namespace Brivant::JuceBrivantLib
