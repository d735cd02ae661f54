/*
 * Supplies fallback texts for the about overlay's placeholders once its children are loaded, and
 * lets the UI builder find the panel by name and open it. A click closes the panel again.
 */
#include "AboutPanel.h"

#include "uiengine/UIBuilder.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
AboutPanel::AboutPanel(const std::string& name) : BTopLevelComponent(name, false, false)
{
    SetDarkeningParent(true);
}

void AboutPanel::UpdateAfterChildrenLoading()
{
    BTopLevelComponent::UpdateAfterChildrenLoading();
    const std::pair<const char*, const char*> placeholders[] = {{"_Version", "PRODUCT_VERSION_... not defined"},
                                                                {"_Name", "UNDEFINED"},
                                                                {"_BuildArch", "64"},
                                                                {"_BuildTime", "BUILD_TIME not defined"}};
    // A child's name is the panel's own name plus the suffix, so a panel named AboutPanel looks
    // for AboutPanel_Version. A missing child is skipped, and a text that is already set is kept.
    for (const auto& placeholder : placeholders)
        if (DeclarativeUI::SmartComponent* child =
                FindChildComponent(getName().toStdString() + placeholder.first, true, 0))
            if (child->mText.empty())
                child->mText = placeholder.second;
}

void AboutPanel::onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    CloseComponent("");
}
} // namespace Brivant::JuceBrivantLib

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
void UIBuilder::OpenAboutPanel()
{
    // A component of that name but of another type fails the cast and is logged like a missing
    // one.
    if (auto* panel = dynamic_cast<AboutPanel*>(FindComponent("AboutPanel")))
        panel->OpenComponent("");
    else
        BrivantLog("gui", kLogError, "No component called AboutPanel");
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
