/*
 * Runs a patch panel that keeps its connections in the input parameters: drops, output menu picks
 * and hidden sockets all end in SelectItem, and UpdateConnection then lays each cable out from the
 * parameter's current item. A slot indexes mParamIds, mInputs and mCables alike, while an item
 * indexes mOutputs and the parameter's texts. UpdateAfterChildrenLoading has to run before sockets
 * can respond, because it fills those tables, creates the cables and subscribes to the sockets. A
 * timer advances the physics of the dragged cable and of the connection cables that are showing,
 * all built on one settings object. The registration at the end ties the panel and its two socket
 * types to their XML tags.
 */
#include "cables/CableManager.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"
#include "cables/CableInput.h"
#include "cables/CableOutput.h"
#include "core/DiscreteItems.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

namespace
{
const char* const kWhere = "widgets/CableManager";
constexpr float kDimmedAlpha = 0.5f;
constexpr float kShownAlpha = 0.8f;
} // namespace

// Every cable receives the address of mSettings, which is declared before the cables in the class
// and so outlives them. Keep that order when adding members.
CableManager::CableManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, int nbInputs, int nbOutputs, int noneIndex,
                           const CablePhysicsParameters& settings)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      IViewControlled(generator, paramIds, this),
      mParamIds(paramIds),
      mNbInputs(nbInputs),
      mNbOutputs(nbOutputs),
      mNoneIndex(noneIndex),
      mDraggedOutputIndex(noneIndex),
      mSettings(settings)
{
    // A slot is used as an index into both the parameters and the sockets, so the two counts must
    // agree.
    if (nbInputs != static_cast<int>(paramIds.size()))
        throw CException("Cable Manager - The number of cable inputs does not match the number of parameters", kWhere,
                         __LINE__);
    for (const uint32_t id : mParamIds)
        CheckParameterIsDiscrete(id);
    mCurrentCable = std::make_unique<Cable>("Current Cable", &mSettings, 0.0, 0.0, 0.0, 0.0);
    // addChildComponent does not make the cable visible; it appears only while a drag is under
    // way.
    addChildComponent(mCurrentCable->GetStyle(), -1);
    mCurrentCable->SetMouseButtonDown(true);
}

CableManager::~CableManager()
{
    // Ticks must end before the members go, since timerCallback steps the cables.
    stopTimer();
    StopListening();
}

// The socket pointers are not owned, so they are cleared as soon as the panel unsubscribes. That
// makes a second call harmless, which matters because both the destructor and a repeated load come
// through here.
void CableManager::StopListening()
{
    for (CableInput*& input : mInputs)
        if (input != nullptr)
        {
            input->RemoveListener(this);
            input = nullptr;
        }
    for (CableOutput*& output : mOutputs)
        if (output != nullptr)
        {
            output->RemoveListener(this);
            output = nullptr;
        }
}

// Sockets and items ---------------------------------------------------------------------------

Cable* CableManager::GetCable(int slot) const
{
    // Out-of-range slots give null, as do slots whose input has not been bound yet, so callers
    // need only one test.
    return slot >= 0 && slot < static_cast<int>(mCables.size()) ? mCables[static_cast<size_t>(slot)].get() : nullptr;
}

CableInput* CableManager::GetInput(int slot) const
{
    return slot >= 0 && slot < static_cast<int>(mInputs.size()) ? mInputs[static_cast<size_t>(slot)] : nullptr;
}

CableOutput* CableManager::GetOutput(int item) const
{
    // Takes an item straight from a parameter: a none index of -1, or an item beyond the table,
    // simply gives null.
    return item >= 0 && item < static_cast<int>(mOutputs.size()) ? mOutputs[static_cast<size_t>(item)] : nullptr;
}

int CableManager::SlotOf(const SmartComponent* component) const
{
    // Unbound or deleted sockets leave null entries in the table, so a null component would
    // otherwise match the first of them.
    if (component == nullptr)
        return -1;
    for (size_t s = 0; s < mInputs.size(); ++s)
        if (mInputs[s] == component)
            return static_cast<int>(s);
    return -1;
}

int CableManager::ItemOfOutput(const SmartComponent* component) const
{
    if (component == nullptr)
        return -1;
    for (size_t k = 0; k < mOutputs.size(); ++k)
        if (mOutputs[k] == component)
            return static_cast<int>(k);
    return -1;
}

// The texts of the first parameter stand for those of all inputs. With texts "Off", "A", "B", the
// target "B" gives item 2; if a text occurs twice, the first one wins.
int CableManager::ItemOfTarget(const std::string& target)
{
    const std::vector<std::string> texts = GetParameterController(mParamIds.front()).GetTextArray();
    for (size_t k = 0; k < texts.size(); ++k)
        if (texts[k] == target)
            return static_cast<int>(k);
    return -1;
}

// The slot is not checked here, unlike in SelectItem, so callers must pass a valid one.
int CableManager::ItemOf(int slot)
{
    return GetParameterController(mParamIds[static_cast<size_t>(slot)]).GetValueIndex();
}

void CableManager::SelectItem(int slot, int item)
{
    if (slot < 0 || slot >= static_cast<int>(mParamIds.size()))
        return;
    const uint32_t id = mParamIds[static_cast<size_t>(slot)];
    // The conversion uses the number of values of this slot's own parameter, not that of the first
    // one.
    SetParamValue(id, DiscreteItems::ValueOfItem(item, GetParameterController(id).GetNbValues()), true);
}

// An input holds one item, but one output may feed several inputs, so every slot is examined.
void CableManager::DisconnectOutput(int item)
{
    for (int s = 0; s < static_cast<int>(mParamIds.size()); ++s)
        if (ItemOf(s) == item)
            SelectItem(s, mNoneIndex);
}

// Goes through screen positions because a socket may sit several levels below the panel, where its
// own x and y are relative to another parent. With the panel at (100, 50) and a 20 by 20 socket at
// (140, 90), the result is (40, 40) + (10, 10) = (50, 50).
juce::Point<int> CableManager::CentreOf(const juce::Component& component) const
{
    return component.getScreenPosition() - getScreenPosition() +
           juce::Point<int>(component.getWidth() / 2, component.getHeight() / 2);
}

// During a drag the events keep going to the socket where the button went down, with positions
// relative to it. They may therefore be negative or larger than the socket, and still convert
// correctly.
juce::Point<int> CableManager::MouseInPanel(const juce::Component& socket, const juce::MouseEvent& event) const
{
    return socket.getScreenPosition() + event.getPosition() - getScreenPosition();
}

void CableManager::ShowBorders(bool inputs, bool outputs, bool shown)
{
    const auto apply = [shown](SmartComponent* socket) {
        if (socket == nullptr)
            return;
        socket->mBorder = shown;
        socket->repaint();
    };
    if (inputs)
        for (CableInput* input : mInputs)
            apply(input);
    if (outputs)
        for (CableOutput* output : mOutputs)
            apply(output);
}

// Building and layout -------------------------------------------------------------------------

void CableManager::UpdateAfterChildrenLoading()
{
    startTimer(kTimerPeriodMs);
    // Unsubscribes from sockets of an earlier load before the assignments below overwrite the only
    // pointers to them.
    StopListening();
    const auto inputs = static_cast<size_t>(std::max(mNbInputs, 0));
    mInputs.assign(inputs, nullptr);
    mCables.resize(inputs);
    mOutputs.assign(static_cast<size_t>(std::max(mNbOutputs, 0)), nullptr);
    const std::string name = getName().toStdString();

    // Names count from 1 and slots from 0, and the two need not follow the same order: the slot
    // comes from the parameter id. With ids {7, 8, 9}, an "In 1" bound to parameter 9 goes to slot
    // 2.
    for (int i = 1; i <= mNbInputs; ++i)
    {
        const std::string socketName = name + " In " + std::to_string(i);
        auto* input = dynamic_cast<CableInput*>(FindChildComponent(socketName, true));
        if (input == nullptr)
            throw CException("Cable Manager - Cable input not found: " + socketName, kWhere, __LINE__);
        int slot = -1;
        for (size_t s = 0; s < mParamIds.size(); ++s)
            if (mParamIds[s] == input->GetParamId())
            {
                slot = static_cast<int>(s);
                break;
            }
        if (slot < 0)
            throw CException("Cable Manager - Param id for cable input: " + socketName +
                                 " not found in the cable manager param list",
                             kWhere, __LINE__);
        // When two inputs share a parameter id, the later one takes the slot and the earlier one
        // stops reporting to the panel.
        if (CableInput* previous = mInputs[static_cast<size_t>(slot)])
            previous->RemoveListener(this);
        mInputs[static_cast<size_t>(slot)] = input;
        input->AddListener(this);
        // These ends are only a starting point; UpdateConnection resets the cable to the socket
        // centres before showing it.
        const auto x = static_cast<double>(input->getX());
        const auto y = static_cast<double>(input->getY());
        auto cable = std::make_unique<Cable>("Cable Input " + std::to_string(i), &mSettings, x, y, x, y);
        addChildComponent(cable->GetStyle(), -1);
        mCables[static_cast<size_t>(slot)] = std::move(cable);
    }
    // The connection cables were added in front of the dragged one, so it is raised again. Passing
    // false leaves the keyboard focus alone.
    mCurrentCable->GetStyle().toFront(false);

    for (int j = 1; j <= mNbOutputs; ++j)
    {
        const std::string socketName = name + " Out " + std::to_string(j);
        auto* output = dynamic_cast<CableOutput*>(FindChildComponent(socketName, true));
        if (output == nullptr)
            throw CException("Cable Manager - Cable output not found: " + socketName, kWhere, __LINE__);
        const int item = ItemOfTarget(output->GetTarget());
        if (item < 0)
            throw CException("Cable Manager - Target : " + output->GetTarget() + ", for cable ouput: " + socketName +
                                 " not found in the cable manager out target list",
                             kWhere, __LINE__);
        // With nb-outputs at 4, items 0 to 3 fit and a target found at item 4 is logged and
        // skipped rather than written past the table.
        if (item >= static_cast<int>(mOutputs.size()))
        {
            // The output table holds nb-outputs items: such an output has no cable.
            BrivantLog("gui", kLogError, "Cable Manager - Target : ", output->GetTarget(), ", for cable ouput: ",
                       socketName, " is beyond the ", mOutputs.size(), " outputs of the cable manager");
            continue;
        }
        // Two outputs with the same target compete for one entry: the last one found keeps it.
        if (CableOutput* previous = mOutputs[static_cast<size_t>(item)])
            previous->RemoveListener(this);
        mOutputs[static_cast<size_t>(item)] = output;
        output->AddListener(this);
    }

    ShowBorders(true, true, false);
    // Comes last because it reads the sockets and cables bound above, and gives each connection
    // its first layout.
    UpdateChildrenBounds();
}

void CableManager::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // A layout that comes before the sockets are bound has nothing to connect, and front() needs a
    // non-empty table.
    if (mInputs.empty())
        return;
    if (const CableInput* first = mInputs.front())
    {
        const int thickness = first->getWidth();
        for (auto& cable : mCables)
            if (cable != nullptr)
                cable->GetStyle().SetWidth(thickness);
        mCurrentCable->GetStyle().SetWidth(thickness);
    }
    // Cable ends are stored as panel positions, so each connection is laid out again once the
    // sockets have moved.
    for (int s = 0; s < static_cast<int>(mInputs.size()); ++s)
        UpdateConnection(s);
}

void CableManager::UpdateConnection(int slot)
{
    Cable* cable = GetCable(slot);
    if (cable == nullptr)
        return;
    const int item = ItemOf(slot);
    const CableInput* input = GetInput(slot);
    const CableOutput* output = GetOutput(item);
    // Items up to and including the none index mean no connection: with a none index of 0, item 0
    // hides the cable and item 3 shows it if output 3 exists. isVisible reads a socket's own flag,
    // not whether its parents are showing.
    if (item > mNoneIndex && input != nullptr && input->isVisible() && output != nullptr && output->isVisible())
    {
        const juce::Point<int> from = CentreOf(*input);
        const juce::Point<int> to = CentreOf(*output);
        cable->SetColourFrom(output->GetCableColour());
        // The cable gets its ends and bounds before it is made visible, so it does not show up at
        // its previous place.
        cable->Reset(from.x, from.y, to.x, to.y);
        cable->UpdateBounds();
        cable->GetStyle().setVisible(true);
    }
    else
        cable->GetStyle().setVisible(false);
}

void CableManager::OnParameterChanged(uint32_t paramId)
{
    // Changes arriving before the sockets are bound can be dropped, because the layout after
    // loading reads the current values.
    if (mCables.empty())
        return;
    // There is no early exit, as the same parameter id may fill more than one slot.
    for (size_t s = 0; s < mParamIds.size(); ++s)
        if (mParamIds[s] == paramId)
            UpdateConnection(static_cast<int>(s));
}

// Mouse ---------------------------------------------------------------------------------------

void CableManager::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    // The right button is left to the socket menus and starts no cable.
    if (component == nullptr || event.mods.isRightButtonDown())
        return;
    const juce::Point<int> mouse = MouseInPanel(*component, event);
    mComponentDraggedY(mouse.y);
    Cable& current = *mCurrentCable;
    // The first drag event decides the drag's kind, colour and fixed end; later ones only move the
    // free end, even when the pointer passes over other sockets.
    if (mDragState != kIdle)
    {
        current.SetEnd(mouse.x, mouse.y);
        current.UpdateBounds();
        return;
    }
    const auto layOut = [&](juce::Point<int> from) {
        current.Reset(from.x, from.y, mouse.x, mouse.y);
        current.UpdateBounds();
    };
    const int slot = SlotOf(component);
    if (slot >= 0)
    {
        // Read before SelectItem clears the slot below; onSmartComponentMouseUp writes this item
        // to the input where the cable is dropped.
        mDraggedOutputIndex = ItemOf(slot);
        const CableOutput* output = GetOutput(mDraggedOutputIndex);
        if (output != nullptr)
            current.SetColourFrom(output->mHoverColour);
        // An item above the none index without an output socket counts as no connection.
        if (mDraggedOutputIndex > mNoneIndex && output != nullptr)
        {
            // The cable is unplugged at the input, so it stays fixed at the output and follows the
            // mouse with its other end. Inputs are highlighted as the places to drop it.
            mDragState = kFromConnectedInput;
            layOut(CentreOf(*output));
            ShowBorders(true, false, true);
        }
        else
        {
            // A new cable starts at this input, so the outputs are the places to drop it.
            mDragState = kFromUnconnectedInput;
            layOut(CentreOf(*component));
            ShowBorders(false, true, true);
        }
        // The input is disconnected when the drag starts, and that is how a cable is removed. With
        // a none index of 0 and slot 1 on item 3, slot 1 becomes 0 at once; a release over slot 2
        // gives slot 2 item 3, while a release over empty space leaves both as they are.
        SelectItem(slot, mNoneIndex);
        current.GetStyle().setVisible(true);
        return;
    }
    // Dragging from an output changes no parameter until the drop, so its existing connections
    // stay.
    if (ItemOfOutput(component) >= 0)
    {
        mDragState = kFromOutput;
        ShowBorders(true, false, true);
        current.SetColourFrom(component->mHoverColour);
        layOut(CentreOf(*component));
        current.GetStyle().setVisible(true);
    }
}

void CableManager::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event)
{
    startTimer(kTimerPeriodMs);
    if (mDragState != kIdle && component != nullptr)
    {
        // The event belongs to the socket where the drag began, so the drop target is looked up by
        // position. The cast gives null both for no component and for one that is not a
        // SmartComponent, and the drop then connects nothing.
        auto* target = dynamic_cast<SmartComponent*>(getComponentAt(MouseInPanel(*component, event)));
        if (target != nullptr)
        {
            if (mDragState == kFromOutput)
            {
                const int slot = SlotOf(target);
                const int item = ItemOfOutput(component);
                // Writing the item replaces whatever the input held before, so an input never has
                // two connections.
                if (slot >= 0 && item >= 0)
                    SelectItem(slot, item);
            }
            else if (mDragState == kFromConnectedInput)
            {
                const int slot = SlotOf(target);
                if (slot >= 0)
                    SelectItem(slot, mDraggedOutputIndex);
            }
            else if (mDragState == kFromUnconnectedInput)
            {
                // The roles are reversed in this case: the input is where the drag began and the
                // output is where it ends.
                const int slot = SlotOf(component);
                const int item = ItemOfOutput(target);
                if (slot >= 0 && item >= 0)
                    SelectItem(slot, item);
            }
        }
    }
    // Reached on every release, including failed drops and plain clicks, so no highlight, cable or
    // drag state carries over to the next press.
    ShowBorders(true, true, false);
    mCurrentCable->GetStyle().setVisible(false);
    mDragState = kIdle;
}

void CableManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return;
    const int item = ItemOfOutput(component);
    if (item < 0)
        return;
    juce::PopupMenu menu = BuildOutputMenu(item);
    // A dismissed menu returns 0, which HandleOutputMenuResult ignores.
    HandleOutputMenuResult(item, menu.showAt(component));
}

juce::PopupMenu CableManager::BuildOutputMenu(int item)
{
    // Builds the menu afresh for each click, since the removal entry depends on the current
    // parameter values. An item outside the texts gets an empty header.
    const std::vector<std::string> texts = GetParameterController(mParamIds.front()).GetTextArray();
    juce::PopupMenu menu;
    menu.addSectionHeader(item >= 0 && item < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(item)] : "");
    for (const auto& subMenu : mInputSubMenus)
    {
        juce::PopupMenu inputs;
        // The offset keeps input entries apart from kRemoveResult: slot 0 becomes result 10 and
        // slot 3 becomes 13, which HandleOutputMenuResult turns back into 3. The slots index
        // mParamIds unchecked, relying on the limit passed in AddInputSubMenu.
        for (const int slot : subMenu.second)
            inputs.addItem(slot + kFirstInputResult,
                           GetParameterController(mParamIds[static_cast<size_t>(slot)]).GetDisplayName(), true, false);
        menu.addSubMenu(subMenu.first, inputs);
    }
    bool connected = false;
    // One connected input is enough to offer removal, so the loop stops at the first.
    for (int s = 0; s < static_cast<int>(mParamIds.size()) && !connected; ++s)
        connected = ItemOf(s) == item;
    if (connected)
    {
        menu.addSeparator();
        menu.addItem(kRemoveResult, "Remove Connections");
    }
    return menu;
}

void CableManager::HandleOutputMenuResult(int item, int result)
{
    // Results from 3 to 9 match neither branch and change nothing, just like 0.
    if (result == kRemoveResult)
        DisconnectOutput(item);
    else if (result >= kFirstInputResult)
        SelectItem(result - kFirstInputResult, item);
}

void CableManager::onSmartComponentShowingChanged(SmartComponent* component, bool showing)
{
    // Sockets also stop showing when the whole panel is hidden, for example with a page change.
    // Only a socket hidden while the panel itself remains on screen may lose its connections;
    // without this test, hiding the panel would wipe the patch.
    if (showing || !isVisible() || !isShowing())
        return;
    const int slot = SlotOf(component);
    if (slot >= 0)
    {
        SelectItem(slot, mNoneIndex);
        return;
    }
    if (auto* output = dynamic_cast<CableOutput*>(component); output != nullptr && ItemOfOutput(output) >= 0)
    {
        const int item = ItemOfTarget(output->GetTarget());
        if (item >= 0)
            DisconnectOutput(item);
    }
}

// The entry is set to null instead of being erased, because removing it would shift the slots or
// items of all sockets after it.
void CableManager::onSmartComponentDeleted(SmartComponent* component)
{
    for (CableInput*& input : mInputs)
        if (input == component)
            input = nullptr;
    for (CableOutput*& output : mOutputs)
        if (output == component)
            output = nullptr;
}

// Timer and settings --------------------------------------------------------------------------

void CableManager::timerCallback()
{
    const auto now = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    const juce::MouseInputSource* source = juce::Desktop::getInstance().getMouseSource(0);
    const bool down = source != nullptr && source->isDragging();
    // While a button is held, the finger follows the mouse only if a cable is being dragged and
    // mFingerActive is off; otherwise it keeps its last position.
    if (!down || (!mSettings.mFingerActive && mDragState != kIdle))
    {
        const juce::Point<int> mouse = getMouseXYRelative();
        mSettings.SetFingerX(mouse.x);
        mSettings.SetFingerY(mouse.y);
    }
    mCurrentCable->SetMouseButtonDown(down);
    // The dragged cable is stepped even while hidden, unlike the connection cables below.
    mCurrentCable->Step(now);
    mCurrentCable->UpdateBounds();
    for (auto& cable : mCables)
    {
        // isShowing also takes the parents into account, so cables in a hidden panel are not
        // simulated.
        if (cable == nullptr || !cable->GetStyle().isShowing())
            continue;
        cable->Step(now);
        cable->UpdateBounds();
    }
}

void CableManager::SetCablesDimmed(bool dimmed)
{
    for (auto& cable : mCables)
        if (cable != nullptr)
            cable->GetStyle().setAlpha(dimmed ? kDimmedAlpha : kShownAlpha);
}

void CableManager::AddInputSubMenu(const std::string& title, const std::string& displayOrder)
{
    const int count = GetParameterController(mParamIds.front()).GetNbValues();
    // The limit is the number of slots, because BuildOutputMenu uses the entries as indices into
    // mParamIds.
    mInputSubMenus.emplace_back(title, CableInput::ReadDisplayOrder(displayOrder, getName().toStdString(), count,
                                                                    static_cast<int>(mParamIds.size()),
                                                                    "AddInputSubMenu"));
}

CableManager* CableManager::Create(const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::BuildContext& context)
{
    using DeclarativeUI::UIBuilderUtils::GetAttribute;
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    // Only the upper end is restricted here, so a none-index of -1 is accepted and makes item 0 a
    // real connection. An nb-inputs that differs from the number of parameter ids is rejected by
    // the constructor.
    const auto required = [&](const char* attribute, int largest)
    { return CheckedNumbers::ReadInt(xml_tools::RequiredAttribute(node, attribute, kWhere)->value(), INT_MIN, largest); };
    const int nbInputs = required(kNbInputsAttribute, DeclarativeUI::kMaxElementCount);
    const int nbOutputs = required(kNbOutputsAttribute, DeclarativeUI::kMaxElementCount);
    const int noneIndex = required(kNoneIndexAttribute, INT_MAX);

    CablePhysicsParameters settings;
    // Pairs each attribute with its setter so that one loop handles them all; a new numeric
    // setting needs only a line here. An absent attribute leaves the default of
    // CablePhysicsParameters in place.
    const std::pair<const char*, void (CablePhysicsParameters::*)(double)> numbers[] = {
        {"gravity", &CablePhysicsParameters::SetGravity},
        {"spring_damping", &CablePhysicsParameters::SetSpringDamping},
        {"air_damping", &CablePhysicsParameters::SetAirDamping},
        {"spring_strength", &CablePhysicsParameters::SetSpringStrength},
        {"delta_time", &CablePhysicsParameters::SetDeltaTime},
        {"finger_size", &CablePhysicsParameters::SetFingerSize},
        {"finger_strength", &CablePhysicsParameters::SetFingerStrength},
        {"cable_tension", &CablePhysicsParameters::SetCableTension},
        {"mass", &CablePhysicsParameters::SetMass}};
    for (const auto& [attribute, setter] : numbers)
        if (const xml_tools::XmlAttribute* a = node->first_attribute(attribute))
            (settings.*setter)(CheckedNumbers::RequireFloat(a->value(), -FLT_MAX, FLT_MAX, attribute));
    if (const xml_tools::XmlAttribute* a = node->first_attribute("finger_active"))
        settings.SetFingerActive(
            xml_tools::ParseBoolAttribute(a->value(), DeclarativeUI::UIBuilderUtils::NodeName(node), "finger_active"));

    // The unique_ptr frees the panel if a sub-menu below throws; on success release() hands
    // ownership to the caller.
    auto panel = std::make_unique<CableManager>(name, context.mGenerator, parameters.ids, nbInputs, nbOutputs, noneIndex,
                                                settings);
    for (const xml_tools::XmlNode* child = node->first_node(kInputSubMenuTag); child != nullptr;
         child = child->next_sibling(kInputSubMenuTag))
    {
        const xml_tools::XmlAttribute* title = GetAttribute("title", child, style);
        const xml_tools::XmlAttribute* order = GetAttribute("display-order", child, style);
        // A sub-menu lacking either its title or its order is skipped without an error.
        if (title != nullptr && order != nullptr)
            panel->AddInputSubMenu(title->value(), order->value());
    }
    return panel.release();
}
} // namespace Brivant::JuceBrivantLib

// Each factory passes the builder's context on to the matching Create. Sockets are elements in
// their own right, and a panel finds them by name once its children are loaded.
BRIVANT_UI_REGISTRATION(widgets_cables)
{
    using namespace Brivant::JuceBrivantLib;
    using Brivant::xml_tools::XmlNode;
    using DeclarativeUI::ElementRegistry;
    using DeclarativeUI::UIBuilder;
    ElementRegistry::RegisterComponent(CableManager::kTag,
                                       [](const XmlNode* node, const std::string& name, UIBuilder& builder)
                                           -> DeclarativeUI::SmartComponent* {
                                           return CableManager::Create(node, name, builder.GetBuildContext());
                                       });
    ElementRegistry::RegisterComponent(CableInput::kTag,
                                       [](const XmlNode* node, const std::string& name, UIBuilder& builder)
                                           -> DeclarativeUI::SmartComponent* {
                                           return CableInput::Create(node, name, builder.GetBuildContext());
                                       });
    ElementRegistry::RegisterComponent(CableOutput::kTag,
                                       [](const XmlNode* node, const std::string& name, UIBuilder& builder)
                                           -> DeclarativeUI::SmartComponent* {
                                           return CableOutput::Create(node, name, builder.GetBuildContext());
                                       });
}
