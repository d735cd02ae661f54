#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
    A bank of vertical bars in slight perspective, one per bound parameter, each a picture that
    moves up and down with its value. Drawing over the bank sets the bar nearest to the mouse to
    the mouse height; a double-click resets one bar, or all with Shift; the command key locks a
    stroke on one bar. With a bar count that differs from the parameter count the bank is inert.
*/
class KeplinWaveDrawer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "keplin-wavedrawer";

    static KeplinWaveDrawer* Create(const xml_tools::XmlNode* node, const std::string& name,
                                    DeclarativeUI::BuildContext& context);

    KeplinWaveDrawer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& paramIds, const std::string& image, int barCount);
    ~KeplinWaveDrawer() override;

    // juce::Component: no SmartComponent mouse handling.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    /** Creates the bars from the pictures of the image folder, once. */
    void UpdateAfterChildrenLoading() override;
    /** Scales the bars with the drawer's width and places them. */
    void UpdateChildrenBounds() override;

    virtual void OnParameterChanged(uint32_t paramId) override;

    /** Moves the bar of a parameter to the height of its value. */
    void PlaceBar(int barId);
    /** The index of the bar nearest to a mouse position, or -1 without bars. */
    int FindNearestBar(int x, int y) const;

    /** Where the command and shift keys are read; the real-time keyboard state by default. */
    void SetModifierSource(std::function<juce::ModifierKeys()> source) { mModifiers = std::move(source); }

    bool IsInert() const { return mInert; }
    bool IsBuilt() const { return mBuilt; }
    int GetLockedBar() const { return mLockedBar; }
    const std::string& GetImageFolder() const { return mImageFolder; }
    const std::vector<int32_t>& GetBarIds() const { return mBarIds; }
    /** The bar of a bar id, or null. */
    DeclarativeUI::SmartComponent* GetBar(int barId) const;

private:
    void DrawStroke(const juce::MouseEvent& event);
    float Scale() const;

    std::vector<int32_t> mBarIds;
    int mBarCount;
    bool mInert;
    std::string mImageFolder;
    std::map<int32_t, DeclarativeUI::SmartComponent*> mBars;
    std::map<int32_t, int> mBaseX;
    int mInitialWidth = 0;
    bool mBuilt = false;
    int mLockedBar = -1;
    std::function<juce::ModifierKeys()> mModifiers;
};
} // namespace Brivant::JuceBrivantLib
