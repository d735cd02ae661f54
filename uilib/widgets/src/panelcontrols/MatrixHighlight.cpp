/*
 * Draws a line through each column and row of a matrix whose rows are child components, and
 * thickens the two lines that cross under the mouse. The geometry is read from the laid-out rows
 * in UpdateChildrenBounds and cached, and both painting and hit testing use that cache. Rows
 * report mouse movement through the listener callbacks, which update the marked column and row
 * top. The hover flag then decides whether the marked lines get the highlight colour.
 */
#include "panelcontrols/MatrixHighlight.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "skin/colours/BColour.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

MatrixHighlight::MatrixHighlight(const std::string& name, const MatrixHighlightAttributes& attributes)
    : SmartComponent(name),
      ISmartComponentListener(name),
      mColumns(attributes.columns),
      mLineColour(attributes.lineColour),
      mHighlightColour(attributes.highlightColour),
      mColumnCentres(static_cast<size_t>(std::max(attributes.columns, 0)), 0)
{
}

MatrixHighlight::~MatrixHighlight()
{
    // The rows listen to this matrix and are destroyed after it stops being a listener.
    for (int i = 0; i < GetNumChildSmartComponents(); ++i)
        if (SmartComponent* row = GetChildSmartComponent(i))
            row->RemoveListener(this);
}

void MatrixHighlight::UpdateAfterChildrenLoading()
{
    mRowCount = GetNumChildSmartComponents();
    // The row list must have its size before the update below, which fills existing entries and
    // adds none.
    mRowTops.assign(static_cast<size_t>(mRowCount), 0);
    UpdateChildrenBounds();
}

void MatrixHighlight::UpdateChildrenBounds()
{
    // The base class goes first, since the positions read below are the result of its layout.
    SmartComponent::UpdateChildrenBounds();
    if (GetNumChildSmartComponents() < 1 || getNumChildComponents() < 1)
        return;
    const juce::Component* first = getChildComponent(0);
    mFirstX = first->getX();
    mCellSize = first->getHeight();
    mHalfCell = first->getHeight() / 2;
    // The first row serves as the model for all columns, with square cells as wide as the row is
    // high. The outer centres lie half a cell inside the ends: a row 320 wide and 20 high with 16
    // columns gives (320 - 20) / 15 = 20, with centres at 10, 30 and so on up to 310 from its left
    // edge. A single column has no spacing, which also avoids dividing by zero.
    mColumnSpacing = mColumns > 1 ? static_cast<float>(first->getWidth() - first->getHeight()) /
                                        static_cast<float>(mColumns - 1)
                                  : 0.0f;
    for (size_t i = 0; i < mRowTops.size() && static_cast<int>(i) < getNumChildComponents(); ++i)
        mRowTops[i] = getChildComponent(static_cast<int>(i))->getY();
    for (size_t i = 0; i < mColumnCentres.size(); ++i)
        mColumnCentres[i] = static_cast<int>(static_cast<float>(i) * mColumnSpacing) + mFirstX + mCellSize / 2;
}

void MatrixHighlight::DrawComponent(juce::Graphics& g)
{
    if (mColumnCentres.empty() || mRowTops.empty())
        return;
    const auto width = static_cast<float>(getWidth());
    const float thickness = static_cast<float>(getHeight()) * 0.005f;
    // Column lines stop at the middle of the last row instead of running to the bottom edge.
    // Reading back() relies on the empty check above.
    const auto last = static_cast<float>(mHalfCell + mRowTops.back());
    const float middle = static_cast<float>(mCellSize) / 2.0f;
    g.setColour(mLineColour);
    for (const int centre : mColumnCentres)
        g.drawLine(static_cast<float>(centre), 0.0f, static_cast<float>(centre), last, thickness);
    for (const int top : mRowTops)
        g.drawLine(0.0f, static_cast<float>(top) + middle, width, static_cast<float>(top) + middle, thickness);

    // Without hover the marked lines are still drawn, but in a fully transparent colour, so the
    // marks survive until the mouse returns.
    g.setColour(mHovered ? mHighlightColour : juce::Colours::transparentWhite);
    // Column -1 means that the mouse is over no column; the row line below is drawn all the same.
    if (mMarkedColumn >= 0 && mMarkedColumn < static_cast<int>(mColumnCentres.size()))
    {
        const auto centre = static_cast<float>(mColumnCentres[static_cast<size_t>(mMarkedColumn)]);
        g.drawLine(centre, 0.0f, centre, last, 2.0f * thickness);
    }
    const float y = static_cast<float>(mMarkedRowTop) + middle;
    g.drawLine(0.0f, y, width, y, 2.0f * thickness);
}

void MatrixHighlight::onSmartComponentMouseMove(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;
    // Moves the row's own coordinate into the matrix's, where the column centres are measured.
    const int x = component->getX() + event.x;
    // Each column catches half a spacing to either side. With a spacing of 20, a point 10 from two
    // centres matches both, and the left one wins because the search stops at the first match.
    const float tolerance = std::round(mColumnSpacing) * 0.5f;
    int column = -1;
    for (size_t i = 0; i < mColumnCentres.size(); ++i)
        if (std::fabs(static_cast<float>(x - mColumnCentres[i])) <= tolerance)
        {
            column = static_cast<int>(i);
            break;
        }
    const int rowTop = component->getY();
    // Mouse moves come in quick succession, so a repaint is asked for just when another cell is
    // reached.
    if (column != mMarkedColumn || rowTop != mMarkedRowTop)
    {
        mMarkedColumn = column;
        mMarkedRowTop = rowTop;
        repaint();
    }
    SmartComponent::mouseMove(event);
}

void MatrixHighlight::onSmartComponentClicked(SmartComponent* /*component*/, const juce::MouseEvent& /*event*/) {}

void MatrixHighlight::onSmartComponentMouseEnter(SmartComponent* /*component*/, const juce::MouseEvent& /*event*/)
{
    // JUCE tells the matrix that the mouse has left when it passes onto a row, so the row
    // callbacks have to set the flag again; otherwise the highlight would be lost over the rows.
    mHovered = true;
}

void MatrixHighlight::onSmartComponentMouseExit(SmartComponent* /*component*/, const juce::MouseEvent& /*event*/)
{
    mHovered = false;
}

void MatrixHighlight::mouseEnter(const juce::MouseEvent& event)
{
    mHovered = true;
    repaint();
    SmartComponent::mouseEnter(event);
}

void MatrixHighlight::mouseExit(const juce::MouseEvent& event)
{
    mHovered = false;
    repaint();
    SmartComponent::mouseExit(event);
}

MatrixHighlight* MatrixHighlight::Create(const xml_tools::XmlNode* node, const std::string& name,
                                         DeclarativeUI::BuildContext& context)
{
    // An attribute that is absent leaves the default of the structure in place.
    MatrixHighlightAttributes attributes;
    // The upper bound limits the size of the column vector; negative counts pass and are handled
    // by the constructor.
    if (const xml_tools::XmlAttribute* a = node->first_attribute("columns"))
        attributes.columns = CheckedNumbers::ReadInt(a->value(), INT_MIN, DeclarativeUI::kMaxElementCount);
    if (const xml_tools::XmlAttribute* a = node->first_attribute("color"))
        attributes.lineColour = BColour::GetColourFromAttribute(a, context);
    if (const xml_tools::XmlAttribute* a = node->first_attribute("hl-color"))
        attributes.highlightColour = BColour::GetColourFromAttribute(a, context);
    return new MatrixHighlight(name, attributes);
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_matrix_highlight)
{
    using namespace Brivant::JuceBrivantLib;
    // This block stands outside the namespace, so the node type is written with its full name.
    DeclarativeUI::ElementRegistry::RegisterComponent(
        MatrixHighlight::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* { return MatrixHighlight::Create(node, name, builder.GetBuildContext()); });
}
