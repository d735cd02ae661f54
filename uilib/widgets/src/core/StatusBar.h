#pragma once

#include <memory>
#include <string>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/**
    The progress of a long operation reported through a parameter: a value of 0 shows a progress
    bar, which follows the value (or shows the parameter's data text) and goes 1 s after 1.0.
*/
class StatusBar : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    StatusBar(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId);
    ~StatusBar() override;

    void UpdateAfterChildrenLoading() override {}
    void DrawComponent(juce::Graphics& g) override;
    void OnParameterChanged(uint32_t paramId) override;
    void timerCallback() override;

    /** Replaces any bar by a new one on progress, showing text unless defaultText. */
    void ShowProgressBar(double& progress, bool defaultText, const std::string& text);
    void ShowProgressBar(double& progress, bool defaultText) { ShowProgressBar(progress, defaultText, ""); }
    void ShowProgressBar(double& progress, const std::string& text) { ShowProgressBar(progress, false, text); }
    void HideProgressBar();
    /** Repaints and hides the bar after milliseconds. */
    void HideProgressBarAfter(int milliseconds);
    bool IsShowingProgressBar() const { return mProgressBar != nullptr; }
    juce::ProgressBar* GetProgressBar() const { return mProgressBar.get(); }
    double GetProgress() const { return mProgress; }
    /** The text the bar shows in place of its percentage; empty for the percentage. */
    const std::string& GetDisplayedText() const { return mDisplayedText; }

    /** Builds the status bar of a "statusbar" element. */
    static StatusBar* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context);

private:
    std::unique_ptr<juce::ProgressBar> mProgressBar;
    double mProgress = 0.0;
    std::string mDisplayedText;
};
} // namespace Brivant::JuceBrivantLib
