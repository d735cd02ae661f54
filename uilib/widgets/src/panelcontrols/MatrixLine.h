#pragma once

#include <map>
#include <string>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
class IMidiAssignmentManager;
namespace DeclarativeUI
{
struct BuildContext;
}

/** The attributes of a "matrixline" element. */
struct MatrixLineAttributes
{
    std::string onImagePath;
    std::string offImagePath;
    /** The columns the row offers: bit i set, cell i is drawn and clickable. */
    int32_t mask = 0;
    int32_t nbColumn = 24;
    /** Whether the row tells its parent of the mouse over it. */
    bool mouseToParent = true;
};

/**
    One row of a modulation matrix: on/off cells bound to one parameter whose value is a bit mask
    (bit i: cell i). A click on a cell the row offers toggles its bit; mouse moves are forwarded to
    the listeners as hover notifications, so that the matrix above marks the row and column.
*/
class MatrixLine : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "matrixline";
    static constexpr const char* kValueProperty = "MatrixLinevalue";
    /** Number of usable bits of the mask. */
    static constexpr int kMaxColumns = 24;

    MatrixLine(const std::string& name, const MatrixLineAttributes& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~MatrixLine() override = default;

    /** Builds a "matrixline" element; an image that cannot be found throws. */
    static MatrixLine* Create(const xml_tools::XmlNode* node, const std::string& name,
                              IMidiAssignmentManager* midiManager, DeclarativeUI::BuildContext& context);
    /** Reads the attributes, with the predefined style's as fallback (not for "nb-column"). */
    static MatrixLineAttributes ReadAttributes(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context);

    // juce::Component
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    // SmartComponent
    /** Listens to the parent's notifications through the parent, when it forwards the mouse. */
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    std::map<std::string, std::string> GetProperties() override;
    bool SetProperties(const std::map<std::string, std::string>& properties) override;

    /** Whether the mouse is over the row, its children excluded. */
    virtual bool IsHovered();
    void OnParameterChanged(uint32_t paramId) override;

    /** The column of an x in the row, from the nearest cell start a quarter cell ahead. */
    int ColumnAt(int x) const;
    int32_t GetMask() const { return mMask; }
    int GetCellSize() const { return mCellSize; }
    float GetColumnSpacing() const { return mColumnSpacing; }

private:
    uint32_t mParamId;
    int32_t mMask;
    int32_t mNbColumn;
    bool mMouseToParent;
    int mCellSize = 0;
    int mHalfCell = 0;
    float mColumnSpacing = 0.0f;
};
} // namespace Brivant::JuceBrivantLib
