#pragma once

#include <functional>
#include <memory>
#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    The drag handle that resizes the component it sits in: width and height, height only, or both
    keeping the aspect ratio, within the description's limits and the screen. It keeps itself in
    its parent's bottom-right corner.
*/
class ResizableCornerComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    /** The bounds a resize may give the parent. */
    struct SizeLimits
    {
        static constexpr int kNoLimit = 1073741823;

        int mSmallestWidth = 0;
        int mLargestWidth = kNoLimit;
        int mSmallestHeight = 0;
        int mLargestHeight = kNoLimit;
        /** Width / height; 0 leaves the ratio free. */
        double mAspectRatio = 0.0;

        void SetAspectRatio(double ratio) { mAspectRatio = ratio > 0.0 ? ratio : 0.0; }
        /** wanted held against the limits; previous gives the ratio the parent had. */
        juce::Rectangle<int> Constrain(juce::Rectangle<int> wanted, juce::Rectangle<int> previous) const;
    };

    // Description vocabulary.
    static constexpr const char* kTag = "resizablecornercomponent";
    static constexpr const char* kAttachedAttribute = "attached_comp";
    static constexpr const char* kModeAttribute = "mode";
    static constexpr const char* kMinWidthAttribute = "min-width";
    static constexpr const char* kMinHeightAttribute = "min-height";
    static constexpr const char* kMaxHeightAttribute = "max-height";

    ResizableCornerComponent(const std::string& name, const std::string& attachedName, bool uniform, bool vertical,
                             int smallestWidth, int smallestHeight, int largestHeight);
    ~ResizableCornerComponent() override;

    /** The UI builder's factory for "resizablecornercomponent". */
    static ResizableCornerComponent* Create(const xml_tools::XmlNode* node, const std::string& name,
                                            const DeclarativeUI::BuildContext& context);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    const SizeLimits& GetLimits() const { return *mLimits; }
    const std::string& GetAttachedName() const { return mAttachedName; }
    bool IsUniform() const { return mUniform; }
    bool IsVertical() const { return mVertical; }
    /** The parent whose resizes the corner follows; null before loading and once that parent is gone. */
    const DeclarativeUI::SmartComponent* GetListenedParent() const { return mListenedParent; }

    /** The lowest bottom edge of the displays' user areas in screen pixels; replaceable for tests. */
    std::function<int()> mLowestDisplayBottom;

private:
    DeclarativeUI::SmartComponent* Parent() const;

    std::string mAttachedName;
    juce::Rectangle<int> mPressBounds;
    bool mUniform;
    bool mVertical;
    int mSmallestWidth;
    int mSmallestHeight;
    int mLargestHeight;
    int mLoadWidth = 0;
    int mLoadHeight = 0;
    DeclarativeUI::SmartComponent* mListenedParent = nullptr;
    std::unique_ptr<SizeLimits> mLimits;
};
} // namespace Brivant::JuceBrivantLib
