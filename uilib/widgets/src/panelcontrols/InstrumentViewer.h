#pragma once

#include <memory>
#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/**
    Shows a large panel, one of its own described children, inside a scrollable viewport that
    fills the viewer. Optionally keeps that panel exactly as large as the bounding box of its
    visible children, so that the scroll range follows which sub-panels are shown.
*/
class InstrumentViewer : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kTag = "instrument-viewer";

    static InstrumentViewer* Create(const xml_tools::XmlNode* node, const std::string& name);

    InstrumentViewer(const std::string& name, const std::string& attachedName, bool fitInstrument);
    ~InstrumentViewer() override;

    /** Moves the attached child into the viewport. */
    void UpdateAfterChildrenLoading() override;
    /** The viewport fills the viewer. */
    void UpdateChildrenBounds() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    /** Counts a child that asks to show before it shows; never refuses. */
    bool onSmartComponentVisibilityRequest(DeclarativeUI::SmartComponent* component, bool visible) override;

    /** Sizes the attached component to its visible children, counting shown as visible. */
    void FitInstrument(DeclarativeUI::SmartComponent* shown = nullptr);

    juce::Viewport& GetViewport() { return *mViewport; }
    DeclarativeUI::SmartComponent* GetAttached() const { return mAttached; }
    bool GetFitInstrument() const { return mFitInstrument; }

private:
    void StopListening();

    std::unique_ptr<juce::Viewport> mViewport;
    std::string mAttachedName;
    DeclarativeUI::SmartComponent* mAttached = nullptr;
    bool mFitInstrument;
};
} // namespace Brivant::JuceBrivantLib
