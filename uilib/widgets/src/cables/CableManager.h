#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"
#include "cables/Cable.h"
#include "cables/CablePhysicsParameters.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}
class CableInput;
class CableOutput;

/**
    A patch panel: input sockets bound to discrete parameters whose item names the connected
    output, output sockets, and a simulated cable from every connected input to its output.
    Cables are connected, moved and removed by dragging between sockets or through socket menus;
    every change is a change of an input's parameter. The sockets are found by name among the
    panel's descendants: "<panel> In <i>" and "<panel> Out <j>".
*/
class CableManager : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public juce::Timer
{
public:
    static constexpr const char* kTag = "cablemanager";
    static constexpr const char* kInputSubMenuTag = "input-submenu";
    static constexpr const char* kNbInputsAttribute = "nb-inputs";
    static constexpr const char* kNbOutputsAttribute = "nb-outputs";
    static constexpr const char* kNoneIndexAttribute = "none-index";
    /** Output menu results: removal, and the first input (result - kFirstInputResult is the input slot). */
    static constexpr int kRemoveResult = 2;
    static constexpr int kFirstInputResult = 10;
    /** Period of the simulation timer. */
    static constexpr int kTimerPeriodMs = 25;

    enum DragState
    {
        kIdle = 0,
        kFromUnconnectedInput = 1,
        kFromConnectedInput = 2,
        kFromOutput = 3
    };

    CableManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, int nbInputs, int nbOutputs, int noneIndex,
                 const CablePhysicsParameters& settings);
    ~CableManager() override;

    /** Builds a "cablemanager" element with its "input-submenu" children. */
    static CableManager* Create(const xml_tools::XmlNode* node, const std::string& name,
                                DeclarativeUI::BuildContext& context);

    // SmartComponent
    /** Binds the sockets, creates the cables and starts the timer. */
    void UpdateAfterChildrenLoading() override;
    /** Places the children, makes the cables as thick as an input socket is wide and lays them out. */
    void UpdateChildrenBounds() override;

    // IViewControlled
    void OnParameterChanged(uint32_t paramId) override;

    // ISmartComponentListener
    /** A right click on an output opens its menu. */
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    /** Drops a dragged cable. */
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    /** Drags a cable from a socket. */
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    /** A socket hidden while the panel shows loses its connections. */
    void onSmartComponentShowingChanged(DeclarativeUI::SmartComponent* component, bool showing) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    // juce::Timer
    void timerCallback() override;

    /** Adds an output-menu sub-menu of the input slots listed in displayOrder ("idxVstX_idxVstY_..."). */
    void AddInputSubMenu(const std::string& title, const std::string& displayOrder);
    /** Dims every connection cable (alpha 0.5) or shows it again (0.8). */
    void SetCablesDimmed(bool dimmed);
    /** Lays the cable of an input slot out to its output, or hides it without a valid connection. */
    void UpdateConnection(int slot);

    /** The right-click menu of the output of item. */
    juce::PopupMenu BuildOutputMenu(int item);
    /** Applies a result of that menu. */
    void HandleOutputMenuResult(int item, int result);

    int GetDragState() const { return mDragState; }
    int GetDraggedOutputIndex() const { return mDraggedOutputIndex; }
    Cable* GetCable(int slot) const;
    Cable& GetCurrentCable() { return *mCurrentCable; }
    CablePhysicsParameters& GetSettings() { return mSettings; }
    CableInput* GetInput(int slot) const;
    CableOutput* GetOutput(int item) const;
    const std::vector<std::pair<std::string, std::vector<int>>>& GetInputSubMenus() const { return mInputSubMenus; }

private:
    /** The item index of the parameter of an input slot. */
    int ItemOf(int slot);
    /** Writes item to the parameter of an input slot, with notification. */
    void SelectItem(int slot, int item);
    /** Disconnects every input connected to item. */
    void DisconnectOutput(int item);
    /** The slot of an input socket, -1 for anything else. */
    int SlotOf(const DeclarativeUI::SmartComponent* component) const;
    /** The item of an output socket, -1 for anything else. */
    int ItemOfOutput(const DeclarativeUI::SmartComponent* component) const;
    /** The item of an output's target among the first parameter's item texts, -1 when absent. */
    int ItemOfTarget(const std::string& target);
    /** A component's centre in panel coordinates. */
    juce::Point<int> CentreOf(const juce::Component& component) const;
    /** The position of an event on a socket in panel coordinates. */
    juce::Point<int> MouseInPanel(const juce::Component& socket, const juce::MouseEvent& event) const;
    /** Shows or hides the border of every input or output socket. */
    void ShowBorders(bool inputs, bool outputs, bool shown);
    void StopListening();

    std::vector<uint32_t> mParamIds;
    int mNbInputs;
    int mNbOutputs;
    int mNoneIndex;
    int mDraggedOutputIndex;
    CablePhysicsParameters mSettings;
    std::vector<std::unique_ptr<Cable>> mCables;
    std::unique_ptr<Cable> mCurrentCable;
    std::vector<CableInput*> mInputs;
    std::vector<CableOutput*> mOutputs;
    int mDragState = kIdle;
    std::vector<std::pair<std::string, std::vector<int>>> mInputSubMenus;
};
} // namespace Brivant::JuceBrivantLib
