/*
 * Links one parameter's MIDI learn display to its view; painting needs a prior Init with a
 * controller, which sets the parent.
 */
#include "Midi/MidiAssignable.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SmartComponent.h"
#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib
{
// Defined here because destroying the label needs the complete SmartComponent, which the header
// just forward-declares.
MidiAssignable::MidiAssignable() = default;
MidiAssignable::~MidiAssignable() = default;
MidiAssignable::MidiAssignable(MidiAssignable&& other) noexcept = default;
MidiAssignable& MidiAssignable::operator=(MidiAssignable&& other) noexcept = default;

void MidiAssignable::Init(IMidiAssignmentManager* manager, DeclarativeUI::SmartComponent* parent,
                          DeclarativeUI::IParameterController* controller)
{
    if (parent == nullptr)
        throw CException("Cannot have a parent null", "Init", 25);
    // Returns before the parent is stored, so without a controller nothing is highlighted.
    if (controller == nullptr)
        return;
    mManager = manager;
    mParent = parent;
    if (controller->IsMidiAssignable())
    {
        mLabel = std::make_unique<DeclarativeUI::SmartComponent>("MidiCCLabel");
        mLabel->setVisible(false);
        parent->addChildComponent(mLabel.get());
    }
    mSecondAssignKind = controller->IsSecondAssignKind();
    mThirdAssignKind = controller->IsThirdAssignKind();
}
bool MidiAssignable::PaintMidiHighlight(juce::Graphics& g) const
{
    if (!mHighlighted || mParent == nullptr || !mParent->isEnabled())
        return false;
    const juce::Rectangle<float> area = mParent->getLocalBounds().toFloat();
    // Green once a controller is assigned, number 0 included, orange before.
    const juce::Colour learn = mAssignedController >= 0 ? juce::Colour(0xff40c040u) : juce::Colour(0xffff9900u);
    g.setColour(learn);
    g.drawRect(area, 2.0f);
    // Just the frame is drawn here; this translucent colour stays set for the caller's fill.
    g.setColour(learn.withAlpha(0.35f));
    return true;
}
} // namespace Brivant::JuceBrivantLib
