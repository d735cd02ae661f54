/*
 * Opens the preset menu on a click and shows the name of the preset picked there. The menu object
 * holds the selection, so the displayed text is derived from it and a pick runs from mouseDown
 * through SetPreset to the "ComponentChanged" signal. Code that only refreshes the display passes
 * notify as false and emits nothing.
 */
#include "PresetLoaderComponent.h"

#include <stdexcept>

#include "presets/IPresetManager.h"
#include "skin/colours/BColour.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
PresetLoaderComponent* PresetLoaderComponent::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                     IPresetManager& presetManager)
{
    const xml_tools::XmlAttribute* mode = node != nullptr ? node->first_attribute("mode") : nullptr;
    return new PresetLoaderComponent(name, presetManager, mode != nullptr ? ParseMode(mode->value()) : 2);
}

int PresetLoaderComponent::ParseMode(const std::string& text)
{
    // The comparison is exact, so "Single" with a capital letter gives 2.
    if (text == "single")
        return 0;
    if (text == "multi")
        return 1;
    return 2;
}

PresetLoaderComponent::PresetLoaderComponent(const std::string& name, IPresetManager& presetManager, int mode)
    : SmartComponent(name), mPresetManager(presetManager), mPopup(presetManager, mode)
{
    RegisterSignal(kOpenPopupSignal, DeclarativeUI::kSignalString, &mOpenPopupSignal);
    mClickOnMouseDown = true;
}

PresetLoaderComponent::~PresetLoaderComponent()
{
    mOpenPopupSignal.disconnect_all_slots();
}

void PresetLoaderComponent::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const std::string name = getName().toStdString();
    // The signal and the base class's click handling come before Show, which returns only when the
    // choice has been made, so receivers can react before the menu appears.
    mOpenPopupSignal(name);
    SmartComponent::mouseDown(event);
    try
    {
        if (mPopup.Show(0, true) > 0)
            SetPreset(mPopup.GetSelectedPreset(), true);
    }
    catch (const std::runtime_error& error)
    {
        BrivantLog("gui", kLogError, "PresetLoaderComponent ", name, " : cannot open the preset menu : ", error.what());
    }
}

void PresetLoaderComponent::enablementChanged()
{
    mForegroundColour = isEnabled() ? kNoColour : mDisabledColour;
    SmartComponent::enablementChanged();
}

void PresetLoaderComponent::SetPreset(const PresetDataId& id, bool notify)
{
    // The selection changes before the signal goes out, because a receiver such as the multi
    // loader answers by reading GetSelectedPreset.
    mPopup.SetSelectedPreset(id);
    mText = id.name;
    repaint();
    if (notify)
        mComponentChanged(getName().toStdString());
}

void PresetLoaderComponent::UpdateDisplayedName()
{
    // The modified mark goes into the shown text only; the selection keeps the plain name.
    mText = mPopup.GetSelectedPreset().name + mPresetManager.GetModifiedIndicator();
    repaint();
}

void PresetLoaderComponent::ClearPreset()
{
    mPopup.SetSelectedPreset(PresetDataId());
    mText.clear();
    repaint();
}
} // namespace Brivant::JuceBrivantLib
