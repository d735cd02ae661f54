#pragma once

#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** The attributes of a "matrixhighlight" element. */
struct MatrixHighlightAttributes
{
    int columns = 0;
    /** Colour of the grid lines. */
    juce::Colour lineColour{0x00000000u};
    /** Colour of the marking lines while the mouse is over the matrix. */
    juce::Colour highlightColour{0x00000000u};
};

/**
    A modulation matrix whose children are its rows (matrix lines): draws a grid of thin lines
    through the centres of the rows' cells and, while the mouse is over the matrix, marks the
    column and the row under the mouse with thicker lines.
*/
class MatrixHighlight : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kTag = "matrixhighlight";

    MatrixHighlight(const std::string& name, const MatrixHighlightAttributes& attributes);
    ~MatrixHighlight() override;

    /** Builds a "matrixhighlight" element. */
    static MatrixHighlight* Create(const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::BuildContext& context);

    // juce::Component
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    // SmartComponent
    /** Counts the rows, then lays out. */
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    /** Places the rows, then takes the cell geometry from the first one. */
    void UpdateChildrenBounds() override;

    // ISmartComponentListener
    /** A row's mouse move: marks the column and row under the mouse. */
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    bool IsHovered() const { return mHovered; }
    int GetMarkedColumn() const { return mMarkedColumn; }
    int GetMarkedRowTop() const { return mMarkedRowTop; }
    const std::vector<int>& GetColumnCentres() const { return mColumnCentres; }
    const std::vector<int>& GetRowTops() const { return mRowTops; }

private:
    int mColumns;
    juce::Colour mLineColour;
    juce::Colour mHighlightColour;
    std::vector<int> mColumnCentres;
    std::vector<int> mRowTops;
    int mRowCount = 0;
    int mFirstX = 0;
    int mCellSize = 0;
    int mHalfCell = 0;
    float mColumnSpacing = 0.0f;
    bool mHovered = false;
    int mMarkedColumn = 0;
    int mMarkedRowTop = 0;
};
} // namespace Brivant::JuceBrivantLib
