#pragma once

#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
class XYParameterPin;

/**
    An editable curve: a glowing line through the centres of its pin children, optionally broken
    around each pin, over a gradient fill. It can keep the pins in order along x and hold the first
    and last pins at the edges. The pins are its described children; it binds no parameter itself.
*/
class BasicCurveEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    // Description vocabulary.
    static constexpr const char* kTag = "basiccurveeditor";
    static constexpr const char* kSeqXAxisConstraintAttribute = "seqxaxisconstraint";
    static constexpr const char* kFirstXAxisFixedAttribute = "firstxaxisfixed";
    static constexpr const char* kLastXAxisFixedAttribute = "lastxaxisfixed";
    static constexpr const char* kGapSizeAttribute = "gap-size";

    /** The four attributes of a curve editor element. */
    struct SCurveAttributes
    {
        bool seqXAxisConstraint = false;
        bool firstXAxisFixed = false;
        bool lastXAxisFixed = false;
        int gapSize = 0;
    };

    BasicCurveEditor(const std::string& name, bool seqXAxisConstraint, bool firstXAxisFixed, bool lastXAxisFixed,
                     int gapSize);
    ~BasicCurveEditor() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    /** A child moved: keeps its neighbours in order and reshapes the line. */
    void onSmartComponentMoved(DeclarativeUI::SmartComponent* component) override;

    /** Re-applies every pin limit. */
    void UpdatePointConstraints();
    /** Limits the visible neighbours of a moved child and parks the hidden pins between them on it. */
    void UpdateNeighbourLimits(DeclarativeUI::SmartComponent* moved);
    /** Rebuilds the line and the fill from the visible children, then repaints. */
    void RebuildPaths();
    bool IsModified() const { return mModified; }
    void SetModified(bool modified) { mModified = modified; }
    /** Holds a pin's left edge at x, limited to the editor. */
    void FixPinX(DeclarativeUI::SmartComponent* component, int x);

    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const juce::Path& GetFillPath() const { return mFillPath; }
    int GetGapSize() const { return mGapSize; }

    /** The attributes read straight from the node: flags are true only for the integer 1. */
    static SCurveAttributes ReadCurveAttributes(const xml_tools::XmlNode* node);
    /** Builds the editor of a "basiccurveeditor" element. */
    static BasicCurveEditor* Create(const xml_tools::XmlNode* node, const std::string& name,
                                    DeclarativeUI::BuildContext& context);

protected:
    float Scale() const;

    bool mSeqXAxisConstraint;
    bool mFirstXAxisFixed;
    bool mLastXAxisFixed;
    juce::Path mCurvePath;
    juce::Path mFillPath;
    int mReferenceHeight = 0;
    int mGapSize;
    bool mModified = true;
};
} // namespace Brivant::JuceBrivantLib
