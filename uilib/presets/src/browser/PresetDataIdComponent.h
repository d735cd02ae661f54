#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "presetfiles/PresetData.h"
#include "widgets/core/Button.h"

namespace Brivant::JuceBrivantLib
{
/**
    A momentary button that carries one preset identity and starts a drag of it (description
    "PresetBrowser_drag_type"). The pointer and text stored beside the identity are its owner's.
*/
class PresetDataIdComponent : public Button, public juce::DragAndDropContainer
{
public:
    static constexpr const char* kDragDescription = "PresetBrowser_drag_type";

    explicit PresetDataIdComponent(const std::string& name);

    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    void SetPresetDataId(const PresetDataId& preset, void* userData, const std::string& text);
    const PresetDataId& GetPresetDataId() const { return mPresetId; }
    void* GetUserData() const { return mUserData; }
    const std::string& GetText() const { return mOwnerText; }

private:
    PresetDataId mPresetId;
    void* mUserData = nullptr;
    std::string mOwnerText;
};
} // namespace Brivant::JuceBrivantLib
