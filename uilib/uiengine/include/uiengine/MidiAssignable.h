#pragma once

#include <memory>

namespace juce
{
class Component;
class Graphics;
} // namespace juce

namespace Brivant::JuceBrivantLib
{
class IMidiAssignmentManager;

namespace DeclarativeUI
{
class SmartComponent;
class IParameterController;
} // namespace DeclarativeUI

/**
    The MIDI learn state of one bound parameter of a view: a "MidiCCLabel" child of the view
    showing the assigned controller while learning, the highlight flags, and the painting of the
    highlight. Message thread only.
*/
class MidiAssignable
{
public:
    /** Height of the "MidiCCLabel" child and of its font. */
    static constexpr int kLabelHeight = 15;
    static constexpr float kLabelFontHeight = 10.0f;

    MidiAssignable();
    virtual ~MidiAssignable();
    MidiAssignable(MidiAssignable&& other) noexcept;
    MidiAssignable& operator=(MidiAssignable&& other) noexcept;
    MidiAssignable(const MidiAssignable&) = delete;
    MidiAssignable& operator=(const MidiAssignable&) = delete;

    /**
        Takes the capabilities of controller; for a learnable parameter, adds the hidden
        "MidiCCLabel" child over the bottom of parent. A null controller leaves MIDI learn off;
        a null parent throws.
    */
    void Init(IMidiAssignmentManager* manager, juce::Component* parent, DeclarativeUI::IParameterController* controller);

    /** Looks up the controller assigned to paramId and shows it on the label ("74[1]"), or nothing. */
    void UpdateLabel(int paramId);

    /** Marks the view as the selected one (a frame is drawn). */
    void SetSelected(bool selected);
    /** Switches learn mode for the view, showing or hiding the label. */
    void SetLearning(bool learning);
    /** Asks the selection or state scheme for a highlight. */
    void SetHighlightRequested(bool requested);
    /** Asks the state scheme for a highlight and allows it to be shown. */
    void SetStateHighlight(bool requested);
    /** Whether the state scheme may show its highlight at all. */
    void SetStateActive(bool active);
    /** Whether the state scheme shows its alternate colour. */
    void SetStateAlternate(bool alternate);

    /** Puts the view in or out of learn mode's highlight whatever its capabilities (for a host driving learn mode itself). */
    void SetHighlighted(bool highlighted) { mIsLearning = highlighted; }

    /** True while learn mode or a highlight scheme highlights the view; bound widgets ignore presses meanwhile. */
    bool IsHighlighted() const { return mIsLearning || mHighlightRequested || mStateHighlightRequested; }

    /**
        Called by a widget after its own painting: draws the selection frame and leaves the
        highlight fill as the current colour of g. True when the widget is to fill its shape with it.
    */
    bool PaintMidiHighlight(juce::Graphics& g) const;

    bool IsMidiLearnable() const { return mIsMidiLearnable; }
    bool HasSelectionHighlight() const { return mHasSelectionHighlight; }
    bool HasStateHighlight() const { return mHasStateHighlight; }
    bool IsSelected() const { return mIsSelected; }
    bool IsLearning() const { return mIsLearning; }
    /** The controller and channel found by the last UpdateLabel; -1 when none. */
    int GetController() const { return mController; }
    int GetChannel() const { return mChannel; }
    /** The "MidiCCLabel" child, or null. */
    DeclarativeUI::SmartComponent* GetLabel() const { return mLabel.get(); }

private:
    void RepaintParent() const;

    bool mIsMidiLearnable = false;
    bool mHasSelectionHighlight = false;
    bool mHasStateHighlight = false;
    bool mStateActive = false;
    bool mStateAlternate = false;
    IMidiAssignmentManager* mManager = nullptr;
    juce::Component* mParent = nullptr;
    bool mIsSelected = false;
    bool mIsLearning = false;
    bool mHighlightRequested = false;
    bool mStateHighlightRequested = false;
    std::unique_ptr<DeclarativeUI::SmartComponent> mLabel;
    int mController = -1;
    int mChannel = -1;
};
} // namespace Brivant::JuceBrivantLib
