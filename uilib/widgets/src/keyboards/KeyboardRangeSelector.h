#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2.hpp>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"
#include "editors/DraggablePoint.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    Edits a note range with a sloped edge at each end over the 128 MIDI notes: four parameters
    (range start, start of the top edge, end of the top edge, range end), each a note stored as
    note / 127, dragged with four handles. Outer corners drag their inner corner along, inner
    corners stay between the outer ones and push each other instead of crossing.
*/
class KeyboardRangeSelector : public DeclarativeUI::SmartComponent,
                              public DeclarativeUI::IViewControlled,
                              public DraggablePoint::Owner
{
public:
    static constexpr const char* kTag = "kbdrangeselector";
    static constexpr const char* kBeginEditSignal = "kbdrange_beginedit";
    static constexpr const char* kEndEditSignal = "kbdrange_endedit";
    static constexpr const char* kUpdateParamSlot = "kbdrange_updateparam";
    /** Number of corners, also the index meaning no handle. */
    static constexpr int kPointCount = 4;
    /** Size of a handle in pixels. */
    static constexpr int kPointSize = 26;

    KeyboardRangeSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          std::vector<uint32_t> paramIds);
    ~KeyboardRangeSelector() override;

    /** Builds a "kbdrangeselector" element bound to its four parameters. */
    static KeyboardRangeSelector* Create(const xml_tools::XmlNode* node, const std::string& name,
                                         DeclarativeUI::BuildContext& context);

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    /** Places the handles on their notes. */
    void UpdateChildrenBounds() override;

    // IViewControlled
    /** Moves the handle of a changed parameter to its note. */
    void OnParameterChanged(uint32_t paramId) override;

    // DraggablePoint::Owner
    void PointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre) override;
    void PointReleased(DraggablePoint* point, int index, const juce::Point<int>& centre) override;
    void PointPressed(DraggablePoint* point, int index, const juce::Point<int>& centre,
                      const juce::MouseEvent& event) override;

    /** The note of a handle centre x and its value note / 127; the right-edge handles 2 and 3 drop a column first. */
    std::pair<int, float> XToValue(int x, int index) const;
    /** The handle centre x of a corner. */
    float GetPointX(int index);
    /** Applies a corner's new value with the editing rules. */
    void SetPointValue(int index, float value);
    /** Writes value clamped to [low, high] unless it is the current value; with emit, signals it first. */
    void SetClampedValue(uint32_t paramId, bool emit, float value, float low, float high);

    DraggablePoint& GetPoint(int index) { return *mRangePoints[static_cast<size_t>(index)]; }
    int GetDraggedIndex() const { return mDraggedIndex; }
    uint32_t GetRangeParamId(int index) const { return mRangeParamIds[static_cast<size_t>(index)]; }

    boost::signals2::signal<void(int)> mBeginEditSignal;
    boost::signals2::signal<void(int)> mEndEditSignal;

private:
    float ValueOf(int index);
    int IndexOf(uint32_t paramId) const;

    std::array<uint32_t, kPointCount> mRangeParamIds{};
    std::array<std::unique_ptr<DraggablePoint>, kPointCount> mRangePoints;
    int mDraggedIndex = kPointCount;
};
} // namespace Brivant::JuceBrivantLib
