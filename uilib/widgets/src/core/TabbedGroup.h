#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class Button;

namespace DeclarativeUI
{
class SmartComponent;
class UIBuilder;
class IParameterControllerGenerator;
} // namespace DeclarativeUI

/** Tab buttons switching pages: one page visible at a time, or one toggle showing a page or an off page. */
class TabbedGroup : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Signals, public DeclarativeUI::Slots
{
public:
    TabbedGroup(const std::string& name, bool selectOnMouseEntry);
    ~TabbedGroup() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    virtual void CheckConsistency() {}
    /** Makes tab index active; with one tab, switches it on for index > 0. */
    virtual void SetActive(int index);
    virtual void OnTabButtonEvent(DeclarativeUI::SmartComponent* component);
    virtual void SetSingleToggleState(bool on);

    /** Appends one tab; each argument may be null. */
    void AddConnection(Button* button, DeclarativeUI::SmartComponent* page, DeclarativeUI::SmartComponent* offPage);
    void HidePage(int index);
    void SetActiveComponent(DeclarativeUI::SmartComponent* page);
    void SetActiveOnShow(bool setActiveOnShow) { mSetActiveOnShow = setActiveOnShow; }
    size_t GetNbConnections() const { return mConnections.size(); }

    /** Creates the group class of a tag, bound to a parameter or not. */
    using VariantCreator = std::function<TabbedGroup*(const std::string& name, bool selectOnMouseEntry,
                                                      DeclarativeUI::IParameterControllerGenerator* generator,
                                                      uint32_t paramId, const xml_tools::XmlNode* node,
                                                      DeclarativeUI::UIBuilder& builder)>;
    /** Registers the class of a tag's plain or bound variant (the bound and resizable ones come with their classes). */
    static void RegisterVariant(const std::string& tag, bool bound, VariantCreator create);
    /** A new group of the registered variant; an unregistered variant throws. */
    static TabbedGroup* CreateVariant(const std::string& tag, bool bound, const std::string& name, bool selectOnMouseEntry,
                                      DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                                      const xml_tools::XmlNode* node, DeclarativeUI::UIBuilder& builder);

    boost::signals2::signal<void(int)> mSwitchVisible;
    boost::signals2::signal<void()> mChangeFinished;
    boost::signals2::signal<void(int)> mChangeFinishedForComponent;

protected:
    void SetActiveTab(int index);
    void ForgetAll();

    std::string mName;
    std::vector<std::pair<Button*, DeclarativeUI::SmartComponent*>> mConnections;
    DeclarativeUI::SmartComponent* mOffPage = nullptr;
    bool mSelectOnMouseEntry;
    bool mSetActiveOnShow = true;
};

/** A tabbed group whose open page follows a discrete parameter, and whose tabs write it. */
class TabbedGroupControlled : public TabbedGroup, public DeclarativeUI::IViewControlled
{
public:
    TabbedGroupControlled(const std::string& name, bool selectOnMouseEntry,
                          DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);

    void onAllComponentsLoaded() override;
    void CheckConsistency() override;
    /** Re-applies the parameter's page; the index is not used. */
    void SetActive(int index) override;
    void OnTabButtonEvent(DeclarativeUI::SmartComponent* component) override;
    void OnParameterChanged(uint32_t paramId) override;

    /** The page the parameter selects: min(n - 1, v * n) over its n items, 0 without items. */
    int GetParameterPage();

protected:
    /** Writes value to the parameter inside one edit gesture. */
    void WriteParameter(float value);
};
} // namespace Brivant::JuceBrivantLib
