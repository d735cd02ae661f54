#pragma once

#include <string>

#include "uiengine/SmartComponent.h"
#include "presetfiles/PresetData.h"
#include "PresetPopupMenu.h"

namespace Brivant::JuceBrivantLib
{
class IPresetManager;

/**
    Shows the name of a preset and, on a click, opens the preset menu to pick another one. It loads
    nothing itself: it keeps the chosen preset (the menu's selection), shows its name and announces
    a pick through "ComponentChanged".
*/
class PresetLoaderComponent : public DeclarativeUI::SmartComponent
{
public:
    /** Emitted with the component's name when a click is about to open the menu. */
    static constexpr const char* kOpenPopupSignal = "PresetLoader_OpenPopup";

    /** The builder's function of "presetloader"; "mode" is "single", "multi" or "all" (the default). */
    static PresetLoaderComponent* Create(const xml_tools::XmlNode* node, const std::string& name,
                                         IPresetManager& presetManager);
    /** The menu mode of a "mode" attribute text: 0 "single", 1 "multi", 2 for anything else. */
    static int ParseMode(const std::string& text);

    PresetLoaderComponent(const std::string& name, IPresetManager& presetManager, int mode);
    ~PresetLoaderComponent() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void enablementChanged() override;

    /** Makes id the shown preset; emits "ComponentChanged" when notify is set. */
    void SetPreset(const PresetDataId& id, bool notify);
    /** Shows the selected preset's name with the manager's modified mark. */
    void UpdateDisplayedName();
    /** Shows no preset; emits nothing. */
    void ClearPreset();
    /** Whether the menu's type lists start with the browser's current results. */
    void SetShowFilterSection(bool show) { mPopup.SetShowFilterSection(show); }

    PresetPopupMenu& GetPopup() { return mPopup; }
    const PresetDataId& GetSelectedPreset() const { return mPopup.GetSelectedPreset(); }

private:
    IPresetManager& mPresetManager;
    PresetPopupMenu mPopup;
    boost::signals2::signal<void(const std::string&)> mOpenPopupSignal;
};
} // namespace Brivant::JuceBrivantLib
