#pragma once

#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/** An overlay shown centred over its parent, above a click-catching panel that can darken the parent. */
class BTopLevelComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    BTopLevelComponent(const std::string& name, bool closeOnClick, bool closeOnEscape);
    ~BTopLevelComponent() override;

    /** Reads "close-on-click", "close-on-escape" and "darkening-parent" of a "toplevel" element. */
    static BTopLevelComponent* Create(const xml_tools::XmlNode* node, const std::string& name);

    bool keyPressed(const juce::KeyPress& key) override;
    void UpdateAfterChildrenLoading() override;
    void OpenComponent(const std::string& text) override;
    void CloseComponent(const std::string& text) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    /** Darkens the parent (black, alpha 0.5) while the overlay is open, or not. */
    void SetDarkeningParent(bool darkening);
    DeclarativeUI::SmartComponent& GetTransparentPanel() { return mTransparentPanel; }

protected:
    DeclarativeUI::SmartComponent mTransparentPanel;
    DeclarativeUI::SmartComponent* mParent = nullptr;
    bool mCloseOnClick;
    bool mCloseOnEscape;
};
} // namespace Brivant::JuceBrivantLib
