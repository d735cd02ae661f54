#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    A small component dragged inside its parent; its position there is two normalised
    parameters, x (left 0, right 1) and y (bottom 0, top 1). Curve editors place pins as their
    children, limit where they go and listen to their moves.
*/
class XYParameterPin : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "xyparameterpin";
    /** The value of a limit that does not limit. */
    static constexpr int kNoLimit = -1;

    /** Builds the pin of an "xyparameterpin" element. */
    static XYParameterPin* Create(const xml_tools::XmlNode* node, const std::string& name,
                                  DeclarativeUI::BuildContext& context);

    /** Binds the x parameter (first id) and the y parameter (second id). */
    XYParameterPin(const std::string& name, std::vector<unsigned int> paramIds,
                   DeclarativeUI::IParameterControllerGenerator* generator);
    ~XYParameterPin() override;

    // juce::Component: entering or leaving a pin is not reported.
    void mouseEnter(const juce::MouseEvent&) override {}
    void mouseExit(const juce::MouseEvent&) override {}
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void parentSizeChanged() override;

    // SmartComponent
    void UpdateChildrenBounds() override;
    bool GetShouldSaveBounds() override { return false; }

    /** Re-reads both values and moves the pin to their position in the parent. */
    virtual void OnParameterChanged(uint32_t paramId) override;

    /** Limits of the pin's left edge in parent pixels; a value outside 0 .. parent width removes the limit. */
    void SetMinX(int x);
    void SetMaxX(int x);
    /** Limits of the pin's top edge in parent pixels; a value outside 0 .. parent height removes the limit. */
    void SetMinY(int y);
    void SetMaxY(int y);
    int GetMinX() const { return mMinX; }
    int GetMaxX() const { return mMaxX; }
    int GetMinY() const { return mMinY; }
    int GetMaxY() const { return mMaxY; }

    /** Stores both values, writes them to the parameters without notification and moves the pin. */
    void SetValues(float x, float y);
    float GetX() const { return mX; }
    float GetY() const { return mY; }

    /** The id of the x parameter. */
    uint32_t GetXParamId() const { return mParamIds.front(); }
    /** The id of the y parameter; the x parameter's when only one is bound. */
    uint32_t GetYParamId() const { return mParamIds.size() > 1 ? mParamIds[1] : mParamIds.front(); }
    /** The area the pin moves in, found lazily: null until the pin has a SmartComponent parent. */
    DeclarativeUI::SmartComponent* GetParentArea();

    // Read and written by the curve editors.
    DeclarativeUI::SmartComponent* mParent = nullptr;
    std::vector<unsigned int> mParamIds;
    float mX = 0.0f;
    float mY = 0.0f;
    int mDragStartX = 0;
    int mDragStartY = 0;
    int mMinX = kNoLimit;
    int mMaxX = kNoLimit;
    int mMinY = kNoLimit;
    int mMaxY = kNoLimit;

private:
    /** limit when it lies within 0 .. extent, else no limit; without a parent only negative values are refused. */
    int CheckedLimit(int limit, bool horizontal);
};
} // namespace Brivant::JuceBrivantLib
