/*
 * Presents a bound parameter as a JUCE progress bar that is created and destroyed on demand,
 * leaving just the background in between. OnParameterChanged drives it: it stores the value in
 * mProgress, and the bar reads that same variable, so intermediate values need no further call.
 * The timer is shared by showing and hiding, and its callback ends in HideProgressBar.
 */
#include "core/StatusBar.h"

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "skin/colours/BColour.h"
#include "core/ParameterBindingAttributes.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
StatusBar::StatusBar(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId)
    : SmartComponent(name), IViewControlled(generator, parameterId, this)
{
}

StatusBar::~StatusBar()
{
    // The bar belongs to mProgressBar, so it has to leave the child list before deleteAllChildren,
    // which would otherwise delete it a second time.
    stopTimer();
    if (mProgressBar != nullptr)
        removeChildComponent(mProgressBar.get());
    mProgressBar.reset();
    deleteAllChildren();
}

void StatusBar::ShowProgressBar(double& progress, bool defaultText, const std::string& text)
{
    if (mProgressBar != nullptr)
    {
        // Stopping the timer keeps a hide that was pending for the old bar from removing the new
        // one.
        stopTimer();
        removeChildComponent(mProgressBar.get());
        mProgressBar.reset();
    }
    // juce::ProgressBar keeps a reference to progress, so the variable must outlive the bar.
    mProgressBar = std::make_unique<juce::ProgressBar>(progress);
    mDisplayedText = defaultText ? std::string() : text;
    if (!defaultText)
        mProgressBar->setTextToDisplay(text);
    mProgressBar->setBounds(0, 1, getWidth() - 1, getHeight() - 2);
    addAndMakeVisible(mProgressBar.get(), -1);
}

void StatusBar::HideProgressBar()
{
    // A JUCE timer repeats until stopped; this call limits timerCallback to one run for each
    // delay.
    stopTimer();
    if (mProgressBar != nullptr)
    {
        removeChildComponent(mProgressBar.get());
        mProgressBar.reset();
    }
}

void StatusBar::HideProgressBarAfter(int milliseconds)
{
    repaint();
    startTimer(milliseconds);
}

void StatusBar::OnParameterChanged(uint32_t /*paramId*/)
{
    DeclarativeUI::IParameterController& controller = GetParameterController();
    mProgress = static_cast<double>(controller.GetValue());
    const std::string text = controller.GetDataAsString();
    if (!text.empty() && mProgressBar != nullptr)
    {
        mDisplayedText = text;
        mProgressBar->setTextToDisplay(text);
    }
    // Both tests are exact: 0.999 starts no timer and the bar stays.
    if (mProgress == 0.0)
        ShowProgressBar(mProgress, true, "");
    else if (mProgress == 1.0)
        HideProgressBarAfter(1000);
    repaint();
}

void StatusBar::timerCallback()
{
    HideProgressBar();
}

void StatusBar::DrawComponent(juce::Graphics& g)
{
    DrawBackground(g, false, kNoColour);
}

StatusBar* StatusBar::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes attributes = DeclarativeUI::ReadParametersAttributes(node, name, context);
    // The unique_ptr frees the bar if a later step throws; after release the caller holds it.
    auto bar = std::make_unique<StatusBar>(name, context.mGenerator, attributes.id);
    ApplyParameterBindingAttributes(node, name, context, attributes, bar.get());
    if (context.mParamTooltipManager != nullptr && attributes.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(bar.get(), bar.get());
    return bar.release();
}

BRIVANT_UI_REGISTRATION(widgets_status_bar)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        "statusbar", [](const xml_tools::XmlNode* node, const std::string& name,
                        DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return StatusBar::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
