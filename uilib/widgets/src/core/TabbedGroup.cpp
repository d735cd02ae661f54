/*
 * Keeps tab buttons and their pages in step, and can tie them to a discrete parameter. Button
 * events, the activation slots and parameter changes lead to SetActiveTab, or to
 * SetSingleToggleState when there is one connection; these set the toggles, open or close the
 * pages and then emit signals. In the bound group the parameter decides the page, and a press is
 * first applied to the tabs and then written as a normalised value. Components are raw pointers
 * that the group listens to without owning, so it unregisters from them before it goes.
 */
#include "core/TabbedGroup.h"

#include "uiengine/SmartComponent.h"
#include "basictools/CException.h"
#include "foundation/Log.h"
#include "widgets/core/Button.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

namespace
{
// The map is a local static, built on the first call, so RegisterVariant works however early it
// runs. The key pairs the tag with whether the group is bound to a parameter.
std::map<std::pair<std::string, bool>, TabbedGroup::VariantCreator>& Variants()
{
    static std::map<std::pair<std::string, bool>, TabbedGroup::VariantCreator> variants{
        {{"tabbed_group", false},
         [](const std::string& name, bool select, DeclarativeUI::IParameterControllerGenerator*, uint32_t,
            const xml_tools::XmlNode*, DeclarativeUI::UIBuilder&) { return new TabbedGroup(name, select); }},
        {{"tabbed_group", true},
         [](const std::string& name, bool select, DeclarativeUI::IParameterControllerGenerator* generator,
            uint32_t paramId, const xml_tools::XmlNode*, DeclarativeUI::UIBuilder&) -> TabbedGroup* {
             return new TabbedGroupControlled(name, select, generator, paramId);
         }},
        {{"sliding_tabbed_group", false},
         [](const std::string& name, bool select, DeclarativeUI::IParameterControllerGenerator*, uint32_t,
            const xml_tools::XmlNode*, DeclarativeUI::UIBuilder&) { return new TabbedGroup(name, select); }}};
    return variants;
}
} // namespace

void TabbedGroup::RegisterVariant(const std::string& tag, bool bound, VariantCreator create)
{
    // Registering a key again replaces its creator.
    Variants()[{tag, bound}] = std::move(create);
}

TabbedGroup* TabbedGroup::CreateVariant(const std::string& tag, bool bound, const std::string& name,
                                        bool selectOnMouseEntry, DeclarativeUI::IParameterControllerGenerator* generator,
                                        uint32_t paramId, const xml_tools::XmlNode* node, DeclarativeUI::UIBuilder& builder)
{
    const auto it = Variants().find({tag, bound});
    if (it == Variants().end())
        BRIVANT_THROW("No tabbed group class for " + tag + (bound ? " bound to a parameter" : "") + " in group " + name);
    // The creator returns a new group that the caller has to own.
    return it->second(name, selectOnMouseEntry, generator, paramId, node, builder);
}

TabbedGroup::TabbedGroup(const std::string& name, bool selectOnMouseEntry)
    : ISmartComponentListener(name), mName(name), mSelectOnMouseEntry(selectOnMouseEntry)
{
    RegisterSignal("SwitchVisible", DeclarativeUI::kSignalInt, &mSwitchVisible);
    RegisterSignal("ChangeFinished", DeclarativeUI::kSignalVoid, &mChangeFinished);
    RegisterSignal("ChangeFinishedForComponent", DeclarativeUI::kSignalInt, &mChangeFinishedForComponent);
    // AllVisible opens every button and page without touching toggle states, so the usual rule of
    // one open page is suspended until the next activation.
    RegisterSlot("AllVisible", DeclarativeUI::kSignalVoid, std::function<void()>([this] {
                     for (auto& connection : mConnections)
                     {
                         if (connection.first != nullptr)
                             connection.first->OpenComponent("");
                         if (connection.second != nullptr)
                             connection.second->OpenComponent("");
                     }
                 }));
    // The lambda calls the virtual SetActive, so a derived group decides what this slot does.
    RegisterSlot("SetActive", DeclarativeUI::kSignalInt, std::function<void(int)>([this](int index) { SetActive(index); }));
}

TabbedGroup::~TabbedGroup()
{
    ForgetAll();
}

// Takes this listener off every component still held and empties the group. The destructor relies
// on it: a component that outlives the group would otherwise call a destroyed listener.
void TabbedGroup::ForgetAll()
{
    for (auto& connection : mConnections)
    {
        if (connection.first != nullptr)
            connection.first->RemoveListener(this);
        if (connection.second != nullptr)
            connection.second->RemoveListener(this);
    }
    if (mOffPage != nullptr)
        mOffPage->RemoveListener(this);
    mConnections.clear();
    mOffPage = nullptr;
}

void TabbedGroup::AddConnection(Button* button, SmartComponent* page, SmartComponent* offPage)
{
    mConnections.emplace_back(button, page);
    const int index = static_cast<int>(mConnections.size()) - 1;
    // The slot names carry the tab's position, so the order of AddConnection calls fixes them: the
    // third tab gets HidePage_2 and SetActivePage_2.
    RegisterSlot("HidePage_" + std::to_string(index), DeclarativeUI::kSignalVoid,
                 std::function<void()>([this, index] { HidePage(index); }));
    RegisterSlot("SetActivePage_" + std::to_string(index), DeclarativeUI::kSignalVoid,
                 std::function<void()>([this, index] { SetActive(index); }));
    if (button != nullptr)
    {
        button->AddListener(this);
        // The first tab starts on with its page open and later ones start off, so the group is in
        // a valid state before a default is applied.
        button->SetToggleState(index == 0);
    }
    if (page != nullptr)
    {
        page->AddListener(this);
        page->OpenOrClose(index == 0 ? 1 : 0);
    }
    // An off page belongs to a group with a single toggle, so a further connection after one was
    // given is refused.
    if (mOffPage != nullptr)
        BRIVANT_THROW("Cannot add another connection when using a tabbed group controlled by one toggle for component " + mName);
    if (offPage != nullptr)
    {
        mOffPage = offPage;
        offPage->AddListener(this);
        RegisterSlot("HidePage_1", DeclarativeUI::kSignalVoid, std::function<void()>([this] { HidePage(1); }));
        // With one connection, index 1 means the toggle is on and index 0 that it is off, which is
        // why a second activation slot exists for a single tab.
        RegisterSlot("SetActivePage_1", DeclarativeUI::kSignalVoid, std::function<void()>([this] { SetActive(1); }));
    }
}

void TabbedGroup::SetActive(int index)
{
    SetActiveTab(index);
}

void TabbedGroup::SetActiveTab(int index)
{
    // A single toggle has no range check: 1 or more switches it on, while 0 and negative values
    // switch it off.
    if (mConnections.size() == 1)
    {
        SetSingleToggleState(index > 0);
        return;
    }
    if (index < 0 || index >= static_cast<int>(mConnections.size()))
        BRIVANT_THROW("Idx " + std::to_string(index) + " not valid for tabbed button group " + mName);
    // The other tabs are closed before the chosen one is opened. If two tabs share a page, it is
    // closed for one and then opened for the other, so it ends open; the reverse order would hide
    // it.
    for (size_t i = 0; i < mConnections.size(); ++i)
    {
        if (static_cast<int>(i) == index)
            continue;
        if (mConnections[i].first != nullptr)
            mConnections[i].first->SetToggleState(false);
        if (mConnections[i].second != nullptr)
            mConnections[i].second->CloseComponent("");
    }
    auto& chosen = mConnections[static_cast<size_t>(index)];
    if (chosen.first != nullptr)
        chosen.first->SetToggleState(true);
    if (chosen.second != nullptr)
        chosen.second->OpenComponent("");
    // The signals come last, when toggles and pages already show the new tab. A single toggle
    // emits mChangeFinished instead.
    mSwitchVisible(index);
    mChangeFinishedForComponent(index);
}

void TabbedGroup::SetSingleToggleState(bool on)
{
    // Protects the access to mConnections[0]; the group is empty before its first connection and
    // after ForgetAll.
    if (mConnections.empty())
        return;
    // The off page always moves opposite to the main page: on closes it, off opens it.
    if (mOffPage != nullptr)
        mOffPage->OpenOrClose(on ? 0 : 1);
    if (mConnections[0].first != nullptr)
        mConnections[0].first->SetToggleState(on);
    if (mConnections[0].second != nullptr)
        mConnections[0].second->OpenOrClose(on ? 1 : 0);
    mChangeFinished();
}

void TabbedGroup::OnTabButtonEvent(SmartComponent* component)
{
    auto* button = dynamic_cast<Button*>(component);
    if (button == nullptr)
        return;
    if (mConnections.size() == 1)
    {
        // The state is read from the button and not flipped here, so the button must already hold
        // its new state when the event arrives.
        SetSingleToggleState(button->GetToggleState());
        return;
    }
    // The search does not stop at the first match: a button used for tabs 0 and 2 ends on tab 2.
    for (size_t i = 0; i < mConnections.size(); ++i)
        if (mConnections[i].first == button)
            SetActiveTab(static_cast<int>(i));
}

void TabbedGroup::HidePage(int index)
{
    // A bad index is logged and ignored here, whereas SetActiveTab throws for one.
    if (index < 0 || index >= static_cast<int>(mConnections.size()))
    {
        BrivantLog("gui", kLogError, "Inavlid index for TabbedGroup::HidePage \n[LOG] ## inIdx = ", index,
                   "\n[LOG] ## mName = ", mName);
        return;
    }
    // Closes the tab's button together with its page; toggle states stay as they are and no signal
    // is sent.
    if (mConnections[static_cast<size_t>(index)].first != nullptr)
        mConnections[static_cast<size_t>(index)].first->CloseComponent("");
    if (mConnections[static_cast<size_t>(index)].second != nullptr)
        mConnections[static_cast<size_t>(index)].second->CloseComponent("");
}

void TabbedGroup::SetActiveComponent(SmartComponent* page)
{
    if (mConnections.size() == 1)
    {
        // Any page other than the off page counts as on. This happens before mSetActiveOnShow is
        // looked at, so that flag affects only groups without a single toggle.
        SetSingleToggleState(page != mOffPage);
        return;
    }
    if (!mSetActiveOnShow)
        return;
    for (size_t i = 0; i < mConnections.size(); ++i)
        if (mConnections[i].second == page)
            SetActiveTab(static_cast<int>(i));
}

void TabbedGroup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        return;
    // The group listens to its pages as well as its buttons, so a click must be matched against
    // the buttons first.
    for (const auto& connection : mConnections)
        if (connection.first != nullptr && connection.first == component)
        {
            OnTabButtonEvent(component);
            return;
        }
}

void TabbedGroup::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        OnTabButtonEvent(component);
}

void TabbedGroup::onSmartComponentDeleted(SmartComponent* component)
{
    // The deleted component no longer holds this listener; the others still do.
    for (auto& connection : mConnections)
    {
        if (connection.first == component)
            connection.first = nullptr;
        if (connection.second == component)
            connection.second = nullptr;
    }
    if (mOffPage == component)
        mOffPage = nullptr;
    ForgetAll();
}

// Bound group ------------------------------------------------------------------------------------

TabbedGroupControlled::TabbedGroupControlled(const std::string& name, bool selectOnMouseEntry,
                                             DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : TabbedGroup(name, selectOnMouseEntry), IViewControlled(generator, paramId, nullptr)
{
    RegisterSlot("ActivateParameter", DeclarativeUI::kSignalInt, std::function<void(int)>([this](int index) {
                     const int n = GetParameterController().GetNbValues();
                     // Index 2 of 5 items is written as 2 / 4 = 0.5; a parameter with one item
                     // gets 0, which avoids a division by zero.
                     WriteParameter(n - 1 == 0 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1));
                     SetActiveTab(index);
                 }));
    RegisterSlot("ResetParameter", DeclarativeUI::kSignalVoid, std::function<void()>([this] {
                     DeclarativeUI::IParameterController& controller = GetParameterController();
                     WriteParameter(controller.GetDefaultValue());
                     // The tab is taken from the controller after the write, so it matches the
                     // index the parameter reports for its default.
                     SetActiveTab(controller.GetValueIndex());
                 }));
}

int TabbedGroupControlled::GetParameterPage()
{
    DeclarativeUI::IParameterController& controller = GetParameterController();
    const int n = controller.GetNbValues();
    if (n < 1)
        return 0;
    const float value = controller.GetValue();
    // With 4 items, 0.5 gives page 2, and 1.0 gives 4, which the limit brings back to 3. Values
    // written as k / (n - 1) return to k: tab 1 of 4 is written as 0.333, and 0.333 * 4 = 1.33
    // truncates to 1.
    return juce::jlimit(0, n - 1, static_cast<int>(value * static_cast<float>(n)));
}

void TabbedGroupControlled::WriteParameter(float value)
{
    DeclarativeUI::IParameterController& controller = GetParameterController();
    controller.BeginEdit();
    SetActiveParamsValue(value, true);
    controller.EndEdit();
}

void TabbedGroupControlled::OnParameterChanged(uint32_t)
{
    SetActiveTab(GetParameterPage());
}

void TabbedGroupControlled::SetActive(int)
{
    // The SetActive and SetActivePage slots end here, so in a bound group they show the
    // parameter's page again and cannot choose another. ActivateParameter is the slot that changes
    // the page.
    OnParameterChanged(GetParamIdFromIndex(0));
}

void TabbedGroupControlled::OnTabButtonEvent(SmartComponent* component)
{
    // The base class runs first because the code below reads the toggle states it sets.
    TabbedGroup::OnTabButtonEvent(component);
    if (mConnections.size() == 1 && mConnections[0].first != nullptr)
    {
        WriteParameter(mConnections[0].first->GetToggleState() ? 1.0f : 0.0f);
        return;
    }
    const int n = GetParameterController().GetNbValues();
    for (size_t k = 0; k < mConnections.size(); ++k)
        if (mConnections[k].first != nullptr && mConnections[k].first->GetToggleState())
            WriteParameter(n == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(n - 1));
}

void TabbedGroupControlled::onAllComponentsLoaded()
{
    // Only announces the starting page to the signal's listeners; no page is opened or closed
    // here.
    mSwitchVisible(GetParameterPage());
}

void TabbedGroupControlled::CheckConsistency()
{
    const int items = GetParameterController().GetNbValues();
    // A single toggle needs two items, one for off and one for on: values 0 and 1 then give pages
    // 0 and 1, which SetActiveTab reads as off and on.
    if (mConnections.size() == 1)
    {
        if (items != 2)
            BRIVANT_THROW("Parameter used for tabbed group with 2 elements should have 2 items instead of " +
                          std::to_string(items));
        return;
    }
    // The counts must agree because GetParameterPage works in items and SetActiveTab in tabs. With
    // 4 items and 3 tabs, the value 1.0 would give index 3, which SetActiveTab refuses.
    if (items != static_cast<int>(mConnections.size()))
        BRIVANT_THROW("There is no as many parameter id as buttons in the radio button comp: " +
                      std::to_string(mConnections.size()) + " param: " + std::to_string(items));
}
} // namespace Brivant::JuceBrivantLib
