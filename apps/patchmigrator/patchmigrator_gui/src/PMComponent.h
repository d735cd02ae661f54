#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "patchmigrator_gui/ProductTree.h"
#include "patchmigrator_gui/TreeView.h"
#include "conversion/ConversionEngine.h"
#include "widgets/core/Button.h"

namespace Brivant
{

/**
    The element "pmcomponent", the conversion program's main panel: it owns the conversion engine,
    runs its scan or convert body on one worker thread at a time when the user presses "scan" or
    "convert", shows the progress from a 100 ms timer and, when the worker ends, fills the product
    tree or shows the conversion summary.
*/
class PMComponent : public JuceBrivantLib::DeclarativeUI::SmartComponent,
                    public JuceBrivantLib::DeclarativeUI::ISmartComponentListener,
                    public juce::Timer,
                    private TreeViewItem::Listener
{
public:
    /** The tag of the element in the UI description. */
    static constexpr const char* kTag = "pmcomponent";

    /** The element of a "pmcomponent" node (the node's own attributes are the builder's). */
    static JuceBrivantLib::DeclarativeUI::SmartComponent* Create(const xml_tools::XmlNode* node, const std::string& name);

    /** The legacy root of the engine: the maker's folder in the user's program-data folder. */
    static std::string LegacyRoot();
    /** The new preset root of the engine: the "Presets" folder of the legacy root. */
    static std::string PresetsRoot();

    /** The panel named name, with the engine over the program-data folder's legacy products and presets. */
    explicit PMComponent(const std::string& name);
    /** Stops the engine, waits for a running worker (it ends with the product in progress) and releases the tree. */
    ~PMComponent() override;

    /** Finds the named children (throwing for a missing mandatory one) and shows the first hint. */
    void UpdateAfterChildrenLoading() override;
    /** Scan and convert buttons start their workers. */
    void onSmartComponentClicked(JuceBrivantLib::DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    /** The progress while a worker runs, the results once it ended. */
    void timerCallback() override;

    /** Fills the tree after a scan, or shows the summary after a conversion; enables both buttons. */
    void ShowResults();

    ConversionEngine& GetEngine() { return mEngine; }
    /** True while a worker thread has not been joined. */
    bool IsWorkerRunning() const { return mWorker.joinable(); }

private:
    using Body = void (ConversionEngine::*)();

    /** A tree item's toggle updates the selected count and hides the results of the last conversion. */
    void TreeItemToggled(TreeViewItem& item) override;
    void StartWorker(Body body);
    void JoinWorker();
    static void SetText(JuceBrivantLib::DeclarativeUI::SmartComponent* component, const std::string& text);
    static void Hide(JuceBrivantLib::DeclarativeUI::SmartComponent* component);
    void ShowSelectedCount();

    TreeView* mTreeView = nullptr;
    JuceBrivantLib::Button* mScanButton = nullptr;
    JuceBrivantLib::Button* mConvertButton = nullptr;
    JuceBrivantLib::DeclarativeUI::SmartComponent* mInfoBox = nullptr;
    JuceBrivantLib::DeclarativeUI::SmartComponent* mWarningBox = nullptr;
    JuceBrivantLib::DeclarativeUI::SmartComponent* mErrorBox = nullptr;
    /** The entries of the root and bank items of the tree on screen. */
    NodeEntries mNodeEntries;
    ConversionEngine mEngine;
    std::thread mWorker;
    /** Set by the worker when its body has returned; cleared before each start. */
    std::atomic<bool> mWorkerDone{false};
    bool mIsScanning = false;
    bool mShowScanResults = true;
};
} // namespace Brivant
