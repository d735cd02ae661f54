#pragma once

#include <boost/signals2.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"
#include "basictools/math/mapping/Mapping.h"
#include "editors/DraggablePoint.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    A horizontal line of up to 51 time slices. Slice k sits after slice k-1 at the distance of its
    delay plus its time; a square anchor marks where its delay ends. Slices are added by pressing
    the line, moved by dragging their handles, selected by pressing them, and stored, pasted, deleted
    and reset through slots. Each slice also owns a 448-byte blob per page, which the line moves
    with the slice without reading it. All state lives in the bound parameters.
*/
class TimeSliceLine : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DraggablePoint::Owner
{
public:
    static constexpr const char* kTag = "timesliceline";
    static constexpr int kSliceCount = 51;
    static constexpr int kPageCount = 12;
    static constexpr int kBlobSize = 448;
    /** Bound ids: page, selection, 51 flags, 51 delays, 51 times, 612 blobs, 12 x 3 per-page values. */
    static constexpr int kParameterCount = 803;
    /** The ids a description gives. */
    static constexpr int kDescribedParameterCount = 9;

    // Positions in the id list.
    static constexpr int kPagePosition = 0;
    static constexpr int kSelectionPosition = 1;
    static constexpr int kActiveBase = 2;
    static constexpr int kDelayBase = 53;
    static constexpr int kTimeBase = 104;
    static constexpr int kBlobBase = 155;
    static constexpr int kMarkerSliceBase = 767;
    static constexpr int kMarkerFractionBase = 779;
    static constexpr int kPageSelectionBase = 791;

    static constexpr juce::uint32 kLineColour = 0xff6551d0u;
    static constexpr juce::uint32 kSliceColour = 0xff46ffedu;

    TimeSliceLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& paramIds, int maxTime);
    ~TimeSliceLine() override;

    void OnParameterChanged(uint32_t paramId) override;
    void PointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre) override;
    void PointPressed(DraggablePoint* point, int index, const juce::Point<int>& centre,
                      const juce::MouseEvent& event) override;
    void PointEntered(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    void PointExited(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    /** Centre x of handle k, from the handle before it; 0 for slice 0 and, logged, past the handles. */
    int GetSliceX(int k);
    /** Adds a slice where the line is pressed (x in pixels). */
    void AddSliceAt(int x);
    void SelectSlice(int slice, bool writeBack);
    /** Copies slice from (or the clipboard, kClipboard) onto slice to. */
    void CopySlice(int from, int to);
    void DeleteSlice();
    void StoreSlice();
    void PasteSlice() { CopySlice(kClipboard, mSelectedSlice); }
    void ResetSelectedSlice();
    void RebuildPoints();
    void LayoutFrom(int first);

    static constexpr int kClipboard = -1;

    int GetSliceCount() const { return static_cast<int>(mSlicePoints.size()); }
    DraggablePoint* GetSlicePoint(int k) const { return mSlicePoints[static_cast<size_t>(k)].get(); }
    int GetAnchorCount() const { return static_cast<int>(mDelayAnchors.size()); }
    DraggablePoint* GetDelayAnchor(int j) const { return mDelayAnchors[static_cast<size_t>(j)].get(); }
    int GetSelectedSlice() const { return mSelectedSlice; }
    int GetPage() const { return mPage; }
    bool IsSliceActive(int k) const { return mActiveSlices.test(static_cast<size_t>(k)); }
    std::pair<float, float> GetSliceTimes(int k) const { return mSliceTimes[static_cast<size_t>(k)]; }
    int GetClipboardSize() const { return mClipboardSize; }
    int GetMarkerSlice() const { return mMarkerSlice; }
    float GetMarkerFraction() const { return mMarkerFraction; }
    int GetMaxTime() const { return mMaxTime; }
    const MappingTools::Mapping& GetMapping() const { return mMapping; }
    /** The handle size for a base size at the reference height. */
    int ScaledSize(int base) const;

    /** Builds the line of a "timesliceline" element from its nine parameter ids. */
    static TimeSliceLine* Create(const xml_tools::XmlNode* node, const std::string& name,
                                 DeclarativeUI::BuildContext& context);
    /** The 803 bound ids from the nine of a description. */
    static std::vector<uint32_t> ExpandParameterIds(const std::vector<uint32_t>& described);

    boost::signals2::signal<void()> mFrameChanged;

private:
    uint32_t Id(int position) const { return mParamIds[static_cast<size_t>(position)]; }
    float ValueAt(int position);
    void Write(int position, float value, bool notify);
    /** Position of the blob of slice k on the current page; -1 when the page is not valid. */
    int BlobPosition(int k) const;
    bool IsPageValid() const { return mPage >= 1 && mPage <= kPageCount; }
    float Delay(int k) const { return mSliceTimes[static_cast<size_t>(k)].first; }
    float Time(int k) const { return mSliceTimes[static_cast<size_t>(k)].second; }
    int Nearest(double v) const;
    int PixelsOf(double time) const;
    double TimeOf(double pixels) const;
    int AnchorX(int k);
    void ResizeAboutCentre(DraggablePoint& point, int size);
    void RemovePoints();

    int mMaxTime;
    int mReferenceHeight = 0;
    std::vector<uint32_t> mParamIds;
    std::unordered_map<uint32_t, int> mPositions;
    std::vector<std::pair<float, float>> mSliceTimes;
    std::bitset<kSliceCount> mActiveSlices;
    std::deque<std::unique_ptr<DraggablePoint>> mSlicePoints;
    std::deque<std::unique_ptr<DraggablePoint>> mDelayAnchors;
    int mSelectedSlice = 0;
    int mPage = 0;
    std::vector<unsigned char> mClipboard;
    int mClipboardSize = 0;
    int mMarkerSlice = 0;
    float mMarkerFraction = 0.0f;
    MappingTools::Mapping mMapping{"linear", -1, 0.0f, 1.0f};
};
} // namespace Brivant::JuceBrivantLib
