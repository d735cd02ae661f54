/*
 * Shows MIDI assignment feedback over a parent component: a text label for the assigned controller
 * and a translucent colour chosen from state flags. Init reads from the parameter controller which
 * kinds of feedback apply, and the setters ignore calls for kinds that were not enabled. A setter
 * stores its flags and asks the parent to repaint; PaintMidiHighlight later turns those flags into
 * a colour on the Graphics it receives.
 */
#include "uiengine/MidiAssignable.h"

#include "uiengine/IParameterController.h"
#include "uiengine/SmartComponent.h"
#include "midimap/IMidiAssignmentManager.h"
#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Half opacity as an alpha byte.
constexpr juce::uint8 kHighlightAlpha = 127;
} // namespace

MidiAssignable::MidiAssignable() = default;
MidiAssignable::~MidiAssignable() = default;
MidiAssignable::MidiAssignable(MidiAssignable&& other) noexcept = default;
MidiAssignable& MidiAssignable::operator=(MidiAssignable&& other) noexcept = default;

void MidiAssignable::Init(IMidiAssignmentManager* manager, juce::Component* parent,
                          DeclarativeUI::IParameterController* controller)
{
    if (parent == nullptr)
        throw CException("Cannot have a parent null", "Init", __LINE__);
    // Without a controller nothing is stored, so the manager and parent keep their earlier values.
    if (controller == nullptr)
        return;
    mManager = manager;
    mParent = parent;
    if (controller->IsMidiAssignable())
    {
        mIsMidiLearnable = true;
        mLabel = std::make_unique<DeclarativeUI::SmartComponent>("MidiCCLabel");
        juce::Font font = mLabel->GetFont();
        font.setHeight(kLabelFontHeight);
        mLabel->SetFont(font);
        mLabel->setColour(juce::Label::textColourId, juce::Colours::black);
        // The strip along the bottom edge is computed from the parent's current size, so the
        // parent must be sized before Init.
        mLabel->setBounds(0, parent->getHeight() - kLabelHeight, parent->getWidth(), kLabelHeight);
        mLabel->setInterceptsMouseClicks(false, false);
        // Added without being made visible; SetLearning shows it. The parent does not take
        // ownership, mLabel keeps it.
        parent->addChildComponent(mLabel.get());
    }
    if (controller->IsSecondAssignKind())
        mHasSelectionHighlight = true;
    if (controller->IsThirdAssignKind())
        mHasStateHighlight = true;
}

void MidiAssignable::UpdateLabel(int paramId)
{
    if (!mIsMidiLearnable)
        return;
    if (mManager != nullptr)
        mManager->FindAssignmentOfParam(paramId, mController, mChannel);
    // A controller of -1 means unassigned and gives an empty text. The channel is stored from 0
    // and shown from 1: controller 7 on channel 0 reads "7[1]".
    const std::string text =
        mController == -1 ? std::string() : std::to_string(mController) + "[" + std::to_string(mChannel + 1) + "]";
    if (mLabel != nullptr)
    {
        mLabel->mText = text;
        mLabel->repaint();
    }
    RepaintParent();
}

void MidiAssignable::SetSelected(bool selected)
{
    if (!mIsMidiLearnable && !mHasSelectionHighlight)
        return;
    mIsSelected = selected;
    RepaintParent();
}

void MidiAssignable::SetLearning(bool learning)
{
    if (!mIsMidiLearnable)
        return;
    mIsLearning = learning;
    if (mLabel != nullptr)
        mLabel->setVisible(learning);
    RepaintParent();
}

void MidiAssignable::SetHighlightRequested(bool requested)
{
    if (!mHasSelectionHighlight && !mHasStateHighlight)
        return;
    mHighlightRequested = requested;
    RepaintParent();
}

void MidiAssignable::SetStateHighlight(bool requested)
{
    if (!mHasStateHighlight)
        return;
    mStateHighlightRequested = requested;
    // A request also resets the active flag, so SetStateActive has to come after this call to have
    // a lasting effect.
    mStateActive = requested;
    RepaintParent();
}

void MidiAssignable::SetStateActive(bool active)
{
    if (!mHasStateHighlight)
        return;
    mStateActive = active;
    RepaintParent();
}

void MidiAssignable::SetStateAlternate(bool alternate)
{
    if (!mHasStateHighlight)
        return;
    mStateAlternate = alternate;
    RepaintParent();
}

void MidiAssignable::RepaintParent() const
{
    if (mParent != nullptr)
        mParent->repaint();
}

bool MidiAssignable::PaintMidiHighlight(juce::Graphics& g) const
{
    if (mManager == nullptr || !IsHighlighted() || mParent == nullptr || !mParent->isEnabled())
        return false;
    if (mIsSelected)
    {
        g.setColour(juce::Colours::black);
        g.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(mParent->getWidth() - 1),
                               static_cast<float>(mParent->getHeight() - 1), 1.0f, 2.0f);
    }
    // Only selects the colour, at alpha 127 of 255; no area is painted in this method.
    const auto fill = [&g](juce::Colour colour) { g.setColour(colour.withAlpha(kHighlightAlpha)); };
    // Selection takes precedence: when this branch is taken, the state flags are not looked at.
    if (mHasSelectionHighlight && mHighlightRequested)
        fill(mIsSelected ? juce::Colours::red : juce::Colours::green);
    else if (mHasStateHighlight && (mHighlightRequested || mStateHighlightRequested))
    {
        if (!mStateActive)
            return false;
        fill(mStateAlternate ? juce::Colours::red : juce::Colours::darkcyan);
    }
    // Runs last so that the learning colour replaces the one chosen above: red once a controller
    // is assigned, blueviolet before.
    if (mIsMidiLearnable && mIsLearning)
        fill(mController != -1 ? juce::Colours::red : juce::Colours::blueviolet);
    return true;
}
} // namespace Brivant::JuceBrivantLib
