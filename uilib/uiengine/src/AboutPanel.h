#pragma once

#include "uiengine/BTopLevelComponent.h"

namespace Brivant::JuceBrivantLib
{
/** An overlay whose children show version, name, build architecture and build time; closes on any click. */
class AboutPanel : public BTopLevelComponent
{
public:
    explicit AboutPanel(const std::string& name);
    ~AboutPanel() override = default;

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
};
} // namespace Brivant::JuceBrivantLib
