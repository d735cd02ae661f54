#pragma once

#include <memory>

namespace juce
{
class Graphics;
}

namespace Brivant::JuceBrivantLib
{
class IMidiAssignmentManager;

namespace DeclarativeUI
{
class SmartComponent;
class IParameterController;
} // namespace DeclarativeUI

/** The MIDI controller assignment of one parameter of a bound view. */
class MidiAssignable
{
public:
    MidiAssignable();
    ~MidiAssignable();
    MidiAssignable(MidiAssignable&& other) noexcept;
    MidiAssignable& operator=(MidiAssignable&& other) noexcept;
    MidiAssignable(const MidiAssignable&) = delete;
    MidiAssignable& operator=(const MidiAssignable&) = delete;

    /** Keeps the manager and parent and, for an assignable parameter, creates the "MidiCCLabel" child of parent. */
    void Init(IMidiAssignmentManager* manager, DeclarativeUI::SmartComponent* parent,
              DeclarativeUI::IParameterController* controller);

    /** True while MIDI learn highlights the control; bound widgets ignore presses meanwhile. */
    bool IsHighlighted() const { return mHighlighted; }
    /** Set by MIDI learn while it highlights the control. */
    void SetHighlighted(bool highlighted) { mHighlighted = highlighted; }
    /** Paints the learn frame and fill of an enabled, highlighted control and leaves the fill colour set; false when nothing was painted. */
    bool PaintMidiHighlight(juce::Graphics& g) const;

    int GetAssignedController() const { return mAssignedController; }
    bool IsSecondAssignKind() const { return mSecondAssignKind; }
    bool IsThirdAssignKind() const { return mThirdAssignKind; }
    DeclarativeUI::SmartComponent* GetLabel() const { return mLabel.get(); }

private:
    IMidiAssignmentManager* mManager = nullptr;
    DeclarativeUI::SmartComponent* mParent = nullptr;
    int mAssignedController = -1;
    bool mSecondAssignKind = false;
    bool mThirdAssignKind = false;
    bool mHighlighted = false;
    std::unique_ptr<DeclarativeUI::SmartComponent> mLabel;
};
} // namespace Brivant::JuceBrivantLib
