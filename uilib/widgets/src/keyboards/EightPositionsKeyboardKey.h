#pragma once

#include <string>
#include <vector>

#include "widgets/core/ButtonControlled.h"

namespace Brivant::JuceBrivantLib
{
/**
    One picture part of a key of an eight-position keyboard: a bound toggle whose state follows its
    parameter and whose picture follows its position (its own state and the state of the keys just
    below it). A press never toggles it; the keyboard writes velocities to its parameter.
*/
class EightPositionsKeyboardKey : public ButtonControlled
{
public:
    /** Number of positions of a key. */
    static constexpr int kPositionCount = 8;

    /** A part of note bound to parameter paramId; a discrete parameter throws. */
    EightPositionsKeyboardKey(const std::string& name, int note, DeclarativeUI::IParameterControllerGenerator* generator,
                              uint32_t paramId);
    ~EightPositionsKeyboardKey() override;

    // juce::Component
    /** The component handling only: a part never toggles itself. */
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    /** Hits where the picture is opaque enough, or by background colour without picture. */
    bool hitTest(int x, int y) override;

    // SmartComponent
    /** Draws the position's picture stretched to the part. */
    void DrawComponent(juce::Graphics& g) override;
    bool GetShouldSaveBounds() override { return false; }

    /** Appends the picture path of the next position ("__SIZE__" in place of the size name). */
    void AddPositionPath(const std::string& path);
    /** The picture path of a position with the current size name; empty (and logged) when there is none. */
    std::string GetPositionPath(int index) const;
    juce::Image GetPositionImage(int index) const;
    /** Loads the picture of the current position. */
    void UpdatePositionImage();
    /** Recomputes the position and loads its picture when it changed or none is loaded. */
    void RefreshPosition();
    void SetLeftWhiteDown(bool down);
    void SetLeftBlackDown(bool down);
    /** Writes velocity / 127 to the parameter inside a change gesture. */
    void SendVelocity(unsigned velocity);

    int GetNote() const { return mNote; }
    int GetPositionIndex() const { return mPositionIndex; }
    bool IsLeftWhiteDown() const { return mLeftWhiteDown; }
    bool IsLeftBlackDown() const { return mLeftBlackDown; }
    const std::vector<std::string>& GetPositionPaths() const { return mPositionPaths; }
    const juce::Image& GetCurrentImage() const { return mImage; }

private:
    int mNote;
    int mPositionIndex = 0;
    bool mLeftWhiteDown = false;
    bool mLeftBlackDown = false;
    std::vector<std::string> mPositionPaths;
    juce::Image mImage;
};
} // namespace Brivant::JuceBrivantLib
