#pragma once

#include <memory>

#include "uiengine/BTopLevelComponent.h"
#include "widgets/core/Button.h"

namespace Brivant::JuceBrivantLib
{
/** An overlay with a title bar drawn across its top and a close button at the right end of the bar. */
class BWindow : public BTopLevelComponent
{
public:
    static constexpr const char* kWindowTitleAttribute = "window-title";
    static constexpr const char* kTitleHeightAttribute = "title-height";

    BWindow(const std::string& name, const std::string& title, int titleHeight);
    ~BWindow() override;

    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    /** Builds the window of a "window" element. */
    static BWindow* Create(const xml_tools::XmlNode* node, const std::string& name,
                           const DeclarativeUI::BuildContext& context);

    Button* GetCloseButton() const { return mCloseButton; }
    const std::string& GetTitle() const { return mTitle; }
    float GetTitleRatio() const { return mTitleRatio; }

private:
    std::string mTitle;
    int mTitleHeight;
    float mTitleRatio = 0.0f;
    // Owned here until the tree is built, then by the registry of described children.
    std::unique_ptr<Button> mOwnedCloseButton;
    Button* mCloseButton;
};
} // namespace Brivant::JuceBrivantLib
