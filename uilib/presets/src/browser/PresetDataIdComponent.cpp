/*
 * Lets a button press turn into a drag of its preset identity, and keeps the release that ends
 * such a drag from counting as a click.
 */
#include "browser/PresetDataIdComponent.h"

#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
PresetDataIdComponent::PresetDataIdComponent(const std::string& name) : Button(name, false)
{
    // A press must not act, so that a drag can start from it.
    mClickOnMouseDown = false;
}

void PresetDataIdComponent::SetPresetDataId(const PresetDataId& preset, void* userData, const std::string& text)
{
    mPresetId = preset;
    mUserData = userData;
    mOwnerText = text;
}

void PresetDataIdComponent::mouseDrag(const juce::MouseEvent&)
{
    // The search begins at the parent, so an enclosing container runs the drag and not this
    // object, although it is a container too.
    juce::DragAndDropContainer* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Drag events repeat while the pointer moves; the active check makes one gesture start a
    // single drag.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    BrivantLog("gui", kLogNotice, "start dragging preset ", PresetDataIdToString(mPresetId));
    container->startDragging(juce::var(juce::String(kDragDescription)), this, juce::ScaledImage(), false, nullptr);
}

void PresetDataIdComponent::mouseUp(const juce::MouseEvent& event)
{
    juce::DragAndDropContainer* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container != nullptr && container->isDragAndDropActive())
    {
        // The release belongs to the drag, so Button::mouseUp is not told of it.
        BrivantLog("gui", kLogNotice, "ignore mouse up ", PresetDataIdToString(mPresetId));
        return;
    }
    Button::mouseUp(event);
}
} // namespace Brivant::JuceBrivantLib
