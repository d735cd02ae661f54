#pragma once

#include <array>
#include <string>
#include <vector>

#include <boost/signals2.hpp>

#include "uiengine/IViewControlled.h"
#include "core/SCList.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    The list of the twelve partials of a sound: each item shows a default, hover, selected or
    active look, or a disabled one, as a picture or a background colour. The looks follow the
    parameters: position 0 names the last active partial (item index + 1, 0 for none), positions
    1-12 the selection status of each partial, 13-24 and 25-36 optional disable and exclusive
    flags. Choosing a partial writes them all; an item can blink for 800 ms.
*/
class PartialSelector : public SCList, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr const char* kTag = "partialselector";
    static constexpr const char* kLastActiveSlot = "PartialSelect_LastActive";
    static constexpr const char* kBlinkSlot = "PartialSelect_Blink";
    static constexpr const char* kItemStatusSignal = "PartialSelect_ItemStatus";
    static constexpr const char* kLastActiveSignal = "PartialSelect_LastActiveSignal";
    static constexpr int kPartialCount = 12;
    static constexpr int kBlinkMs = 800;
    static constexpr int kBlinkPeriodMs = 200;

    /** Item states reported on "PartialSelect_ItemStatus". */
    enum ItemState
    {
        kStateDefault = 0,
        kStateSelected = 1,
        kStateHover = 2,
        kStateActive = 3
    };

    PartialSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    std::vector<uint32_t> paramIds, bool useImages);
    ~PartialSelector() override;

    /** Builds a "partialselector" element; image looks without a default suffix throw. */
    static PartialSelector* Create(const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::BuildContext& context);

    /** Collects the items, selects the last active partial and draws every item. */
    void UpdateAfterChildrenLoading() override;
    void OnParameterChanged(uint32_t paramId) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void timerCallback() override;

    void SetColours(juce::Colour defaultColour, juce::Colour hoverColour, juce::Colour selectedColour,
                    juce::Colour activeColour);
    void SetImages(const std::string& folder, const std::string& defaultSuffix, const std::string& selectedSuffix,
                   const std::string& disabledSuffix, const std::string& activeSuffix);

    /** Shows an item's look from the parameters and reports its state. */
    void UpdateItem(int index);
    /** Makes a partial the last active one and writes every item's selection status. */
    void SelectPartial(int index);
    /** Makes an item blink for 800 ms. */
    void Blink(int index);

    bool IsExclusiveActive() const { return mExclusiveActive; }
    int GetBlinkCountdown(int index) const { return mBlinkCountdownMs[static_cast<size_t>(index)]; }

    boost::signals2::signal<void(int, int)> mItemStatusSignal;
    boost::signals2::signal<void(int)> mLastActiveSignal;

private:
    /** The value at a position of the parameter list, 0 when the list does not hold it. */
    float ValueAt(int position);
    /** The picture of an item with a suffix. */
    std::string ImagePath(int index, const std::string& suffix) const;

    std::vector<uint32_t> mParamIds;
    std::array<int, kPartialCount> mBlinkCountdownMs{};
    int mDisableGroupOffset = 13;
    int mExclusiveGroupOffset = 25;
    bool mUseImages;
    bool mExclusiveActive = false;
    int mPartialCount = kPartialCount;
    // Colour looks (the list's own active colour and the component's hover colour are other things).
    juce::Colour mDefaultLookColour{0x00000000u};
    juce::Colour mHoverLookColour{0x00000000u};
    juce::Colour mSelectedLookColour{0x00000000u};
    juce::Colour mActiveLookColour{0x00000000u};
    std::string mImageFolder;
    std::string mDefaultImageSuffix;
    std::string mSelectedImageSuffix;
    std::string mDisabledImageSuffix;
    std::string mActiveImageSuffix;
};
} // namespace Brivant::JuceBrivantLib
