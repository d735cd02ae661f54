/*
 * Shows one named child inside a scrolling viewport and keeps that child just large enough for its
 * own visible children. UpdateAfterChildrenLoading moves the attached component into the viewport
 * and starts listening to its children. Their resize and visibility callbacks both lead to
 * FitInstrument, which measures them all again. The destructor ends the listening before the
 * viewport goes.
 */
#include "panelcontrols/InstrumentViewer.h"

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"

namespace Brivant::JuceBrivantLib
{
InstrumentViewer* InstrumentViewer::Create(const xml_tools::XmlNode* node, const std::string& name)
{
    std::string attached;
    if (const xml_tools::XmlAttribute* a = node->first_attribute("attached_comp"))
        attached = a->value();
    bool fit = true;
    if (const xml_tools::XmlAttribute* a = node->first_attribute("fit-instrument"))
        fit = xml_tools::ParseBoolAttribute(a->value(), DeclarativeUI::UIBuilderUtils::NodeName(node), "fit-instrument");
    return new InstrumentViewer(name, attached, fit);
}

InstrumentViewer::InstrumentViewer(const std::string& name, const std::string& attachedName, bool fitInstrument)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mViewport(std::make_unique<juce::Viewport>("Viewport")),
      mAttachedName(attachedName),
      mFitInstrument(fitInstrument)
{
    setBufferedToImage(false);
}

InstrumentViewer::~InstrumentViewer()
{
    // The attached component's children outlive this listener part: the base destroys them later.
    StopListening();
    mViewport.reset();
}

void InstrumentViewer::StopListening()
{
    if (mAttached == nullptr)
        return;
    for (int i = 0; i < mAttached->GetNumChildSmartComponents(); ++i)
        if (DeclarativeUI::SmartComponent* child = mAttached->GetChildSmartComponent(i))
            child->RemoveListener(this);
}

void InstrumentViewer::UpdateAfterChildrenLoading()
{
    DeclarativeUI::SmartComponent* attached = FindChildComponent(mAttachedName, false);
    // Without a match the viewport is never shown, and mAttached stays null, which turns the
    // fitting and StopListening into no-ops.
    if (attached == nullptr)
        return;
    removeChildComponent(attached);
    for (int i = 0; i < attached->GetNumChildSmartComponents(); ++i)
        if (DeclarativeUI::SmartComponent* child = attached->GetChildSmartComponent(i))
            child->AddListener(this);
    mAttached = attached;
    // The false keeps ownership out of the viewport, so resetting it does not delete the attached
    // component.
    mViewport->setViewedComponent(attached, false);
    addAndMakeVisible(mViewport.get());
    // The viewport covers the whole viewer, so it goes behind the other children to leave them
    // visible.
    mViewport->toBack();
}

void InstrumentViewer::UpdateChildrenBounds()
{
    mViewport->setBounds(0, 0, getWidth(), getHeight());
    SmartComponent::UpdateChildrenBounds();
}

void InstrumentViewer::FitInstrument(DeclarativeUI::SmartComponent* shown)
{
    if (mAttached == nullptr || !mFitInstrument || mAttached->GetNumChildSmartComponents() == 0)
        return;
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < mAttached->GetNumChildSmartComponents(); ++i)
    {
        DeclarativeUI::SmartComponent* child = mAttached->GetChildSmartComponent(i);
        // The child about to be shown is counted although it is not visible yet; other hidden
        // children are left out.
        if (child == nullptr || (child != shown && !child->isVisible()))
            continue;
        // The far edges are taken separately: children ending at (300, 200) and (450, 120) give a
        // size of 450 by 200.
        right = juce::jmax(right, child->getRight());
        bottom = juce::jmax(bottom, child->getBottom());
    }
    // With nothing visible to measure, the last size is kept rather than collapsing to 0.
    if (right > 0 && bottom > 0)
        mAttached->setSize(right, bottom);
}

void InstrumentViewer::onSmartComponentResized(DeclarativeUI::SmartComponent* /*component*/)
{
    FitInstrument();
}

bool InstrumentViewer::onSmartComponentVisibilityRequest(DeclarativeUI::SmartComponent* component, bool visible)
{
    FitInstrument(visible ? component : nullptr);
    // The request is always granted; it serves only as the moment to measure again.
    return true;
}

BRIVANT_UI_REGISTRATION(widgets_instrument_viewer)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        InstrumentViewer::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder&) -> DeclarativeUI::SmartComponent* {
            return InstrumentViewer::Create(node, name);
        });
}
} // namespace Brivant::JuceBrivantLib
