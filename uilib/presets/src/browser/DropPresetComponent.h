#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}
class IPresetManager;
struct PresetResultRow;

/**
    A drop zone bound to one slot of the preset store: it takes one preset dragged from the result
    list, lights up while it hovers, flashes when a preset drag starts and emits "SlotToLoad" with
    the preset's file and the slot on a drop. Slot 0 takes every preset, the others refuse multis.
*/
class DropPresetComponent : public DeclarativeUI::SmartComponent, public juce::DragAndDropTarget, public juce::Timer
{
public:
    static constexpr const char* kRowDragDescription = "ROW_PRESET_DRAG";

    /** The builder's function of "droppresetcomponent": "slot" (default 0) and the colour constant "fg_drag_color". */
    static DropPresetComponent* Create(const xml_tools::XmlNode* node, const std::string& name,
                                       IPresetManager& presetManager, const DeclarativeUI::BuildContext& context);

    DropPresetComponent(const std::string& name, unsigned int slot, IPresetManager& presetManager);
    ~DropPresetComponent() override;

    void UpdateAfterChildrenLoading() override;
    void timerCallback() override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;

    /** Starts the flash unless a multi (1) starts dragging and this zone is not slot 0. */
    void StartDraggingPreset(int isMulti);

    unsigned int GetSlot() const { return mSlot; }
    int GetFadeSteps() const { return mFadeSteps; }
    juce::Colour GetDragColour() const { return mDragColour; }
    void SetDragColour(juce::Colour colour) { mDragColour = colour; }
    juce::Colour GetNormalColour() const { return mNormalColour; }

    boost::signals2::signal<void(const std::string&, int)> mSlotToLoad;

private:
    /** The one result row a drag carries, or null when this zone does not take it. */
    const PresetResultRow* DraggedRow(const SourceDetails& details);
    void SetHighlight(juce::Colour colour);

    IPresetManager& mPresetManager;
    unsigned int mSlot;
    int mFadeSteps = 10;
    juce::Colour mDragColour{0x00000000u};
    juce::Colour mNormalColour{0x00000000u};
};
} // namespace Brivant::JuceBrivantLib
