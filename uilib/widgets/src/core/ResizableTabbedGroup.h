#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/TabbedGroup.h"

namespace Brivant::JuceBrivantLib
{
/** Resizes a base component so that it follows the size of the page shown. */
class ResizableTabbedGroupBase
{
public:
    /** Bit of the resize flags: the base width follows the page. */
    static constexpr int kFollowWidth = 1;
    /** Bit of the resize flags: the base height follows the page. */
    static constexpr int kFollowHeight = 2;

    virtual ~ResizableTabbedGroupBase() = default;

    /** Base component and its fixed part; a size of 0 or less takes the component's current one. */
    virtual void SetBaseComponent(juce::Component* component, int width, int height);

    /** Reads "base-component", "base-w", "base-h" and "resize-flags"; absent ones keep their defaults. */
    void GetResizableAttribute(const xml_tools::XmlNode* node, DeclarativeUI::UIBuilder& builder);
    /** Sizes the base to its fixed part plus the page's size along the followed axes; page may be null. */
    void ApplyPageSize(juce::Component* page);
    void SetResizeFlags(int flags) { mResizeFlags = flags; }

    juce::Component* GetBaseComponent() const { return mBaseComponent.getComponent(); }
    int GetBaseWidth() const { return mBaseWidth; }
    int GetBaseHeight() const { return mBaseHeight; }
    int GetResizeFlags() const { return mResizeFlags; }

protected:
    using Connections = std::vector<std::pair<Button*, DeclarativeUI::SmartComponent*>>;
    /** Follows a resize of the page shown: the off page when visible, else the first visible page. */
    void PageResized(juce::Component* component, juce::Component* offPage, const Connections& connections);
    /** Forgets the base when it is the deleted component; false for any other component. */
    bool ForgetDeletedBase(juce::Component* component);
    /** Sets the base as SetBaseComponent does and moves the group's listener from the old base to it. */
    void ListenToBase(DeclarativeUI::ISmartComponentListener* group, juce::Component* component, int width, int height);
    /** Removes the group's listener from the base, which outlives the group. */
    void DetachFromBase(DeclarativeUI::ISmartComponentListener* group);

    // Held safely: the attribute reader sets it without listening to it.
    juce::Component::SafePointer<juce::Component> mBaseComponent;
    int mBaseWidth = 0;
    int mBaseHeight = 0;
    int mResizeFlags = kFollowHeight;
    juce::Component* mCurrentPage = nullptr;
};

/** A tabbed group whose slots, default selection and one-toggle switch also resize the base. */
class ResizableTabbedGroup : public TabbedGroup, public ResizableTabbedGroupBase
{
public:
    ResizableTabbedGroup(const std::string& name, bool selectOnMouseEntry);
    ~ResizableTabbedGroup() override;

    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void SetActive(int index) override;
    void SetSingleToggleState(bool on) override;
    void SetBaseComponent(juce::Component* component, int width, int height) override;
};

/** A bound tabbed group whose parameter changes also resize the base. */
class ResizableTabbedGroupControlled : public TabbedGroupControlled, public ResizableTabbedGroupBase
{
public:
    ResizableTabbedGroupControlled(const std::string& name, bool selectOnMouseEntry,
                                   DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~ResizableTabbedGroupControlled() override;

    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void OnParameterChanged(uint32_t paramId) override;
    void SetBaseComponent(juce::Component* component, int width, int height) override;
};
} // namespace Brivant::JuceBrivantLib
