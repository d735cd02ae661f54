#include "PMComponent.h"

#include <stdexcept>

#include "patchmigrator_constants/ProgramConstants.h"
#include "patchmigrator_gui/ProductTree.h"
#include "patchmigrator_gui/TreeView.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant
{
namespace
{
using JuceBrivantLib::Button;
using JuceBrivantLib::DeclarativeUI::SmartComponent;

template <typename T>
T* FindMandatory(const SmartComponent& panel, const std::string& name, const std::string& what)
{
    T* found = dynamic_cast<T*>(panel.FindChildComponent(name, true, 0));
    if (found == nullptr)
        throw std::runtime_error("Failed to load mandatory component " + what);
    return found;
}
} // namespace

std::string PMComponent::LegacyRoot()
{
    return CSingleton<Resources>::getInstance()->GetProgramDataPath() + "/" + "Brivant";
}

std::string PMComponent::PresetsRoot()
{
    return LegacyRoot() + "/" + "Presets";
}

SmartComponent* PMComponent::Create(const xml_tools::XmlNode* /*node*/, const std::string& name)
{
    return new PMComponent(name);
}

PMComponent::PMComponent(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name + "_listener"), mEngine(LegacyRoot(), PresetsRoot())
{
}

PMComponent::~PMComponent()
{
    stopTimer();
    if (mConvertButton != nullptr)
        mConvertButton->RemoveListener(this);
    if (mScanButton != nullptr)
        mScanButton->RemoveListener(this);
    mEngine.RequestStop();
    JoinWorker();
    // The items refer to this panel as their listener: they go while it still exists.
    if (mTreeView != nullptr)
        mTreeView->SetRootItem(nullptr, true);
}

void PMComponent::UpdateAfterChildrenLoading()
{
    mTreeView = FindMandatory<TreeView>(*this, "treeview", "treeview");
    mConvertButton = FindMandatory<Button>(*this, "convert", "convert button");
    mScanButton = FindMandatory<Button>(*this, "scan", "scan button");
    mInfoBox = FindMandatory<SmartComponent>(*this, "infobox", "info box");
    mWarningBox = FindMandatory<SmartComponent>(*this, "warningbox", "warningbox");
    mErrorBox = FindMandatory<SmartComponent>(*this, "errorbox", "errorbox");
    if (SmartComponent* version = FindChildComponent("version", true, 0))
        SetText(version, std::string("Version: ") + PatchMigrator::kLocalVersion);
    mScanButton->AddListener(this);
    mConvertButton->AddListener(this);
    mConvertButton->setEnabled(false);
    SetText(mInfoBox, "Click on scan to discover presets available for conversion");
}

void PMComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& /*event*/)
{
    if (component == nullptr)
        return;
    if (component == mScanButton)
    {
        mConvertButton->setEnabled(false);
        mScanButton->setEnabled(false);
        mIsScanning = true;
        Hide(mWarningBox);
        Hide(mErrorBox);
        // The tree stays on screen during the scan, over copies of the entries that the scan replaces.
        if (TreeViewItem* root = mTreeView->GetRootItem())
            root->DetachEntries();
        StartWorker(&ConversionEngine::Scan);
        startTimer(100);
    }
    else if (component == mConvertButton)
    {
        mEngine.ResetConversionStates();
        StartWorker(&ConversionEngine::Convert);
        mConvertButton->setEnabled(false);
        mScanButton->setEnabled(false);
        mTreeView->repaint();
        startTimer(100);
    }
}

void PMComponent::TreeItemToggled(TreeViewItem& /*item*/)
{
    ShowSelectedCount();
    mWarningBox->setVisible(false);
    mErrorBox->setVisible(false);
}

void PMComponent::timerCallback()
{
    const bool done = mWorkerDone.load(std::memory_order_acquire);
    if (mIsScanning)
    {
        SetText(mInfoBox, "Scanning presets. (" + std::to_string(mEngine.GetNbSelectedPresets()) + ")");
        if (done)
        {
            mIsScanning = false;
            mShowScanResults = true;
        }
    }
    else if (done)
    {
        JoinWorker();
        ShowResults();
        stopTimer();
    }
    else
    {
        SetText(mInfoBox, "Converting: " + std::to_string(mEngine.GetNbConvertedPresets()) + " / " +
                              std::to_string(mEngine.GetNbSelectedPresets()));
    }
}

void PMComponent::ShowResults()
{
    const std::string selected = std::to_string(mEngine.GetNbSelectedPresets());
    if (mShowScanResults)
    {
        // The previous tree and the entries of its root and banks go before the new tree is
        // built, within this one call: never are both held at once.
        mTreeView->SetRootItem(nullptr, true);
        mNodeEntries.clear();
        mNodeEntries.shrink_to_fit();
        TreeViewItem* root = BuildProductTree(mEngine, &mTreeView->GetStyle(), this, mNodeEntries);
        mTreeView->SetRootItem(root, true);

        if (mEngine.GetNbSelectedPresets() <= 0)
            SetText(mInfoBox, "No preset that require conversion has been detected on your system");
        else
            ShowSelectedCount();
        Hide(mWarningBox);
        Hide(mErrorBox);
        mShowScanResults = false;
    }
    else
    {
        mTreeView->repaint();
        SetText(mInfoBox, std::to_string(mEngine.GetNbConvertedPresets()) + " / " + selected +
                              " presets successfully converted");
        const int modified = mEngine.GetNbModifiedPresets();
        if (modified > 0)
        {
            mWarningBox->setVisible(true);
            SetText(mWarningBox, std::to_string(modified) + " / " + selected + " presets modified or renamed");
        }
        const int failed = mEngine.GetNbFailedPresets();
        // No preset is saved that the record does not list: once it cannot be written, the presets
        // left fail, and the line gives the system's reason.
        // The reason comes first, so that the line's width never cuts it off.
        std::string error;
        if (failed > 0)
            error = "Failed to convert " + std::to_string(failed) + " / " + selected + " presets";
        if (mEngine.RecordWriteFailed())
            error = mEngine.GetRecordWriteError() + ": " +
                    (failed > 0 ? "failed to convert " + std::to_string(failed) + " / " + selected +
                                      " presets, the conversion record could not be written"
                                : std::string("the conversion record could not be written"));
        if (!error.empty())
        {
            mErrorBox->setVisible(true);
            SetText(mErrorBox, error);
        }
        // The report of every entry goes to the log file.
        mEngine.PrintReport();
    }
    mConvertButton->setEnabled(true);
    mScanButton->setEnabled(true);
}

void PMComponent::StartWorker(Body body)
{
    JoinWorker();
    mWorkerDone.store(false, std::memory_order_release);
    mWorker = std::thread([this, body] {
        try
        {
            (mEngine.*body)();
        }
        catch (const std::exception& error)
        {
            BrivantLog("gui", kLogError, "Conversion worker ended with error : ", error.what());
        }
        catch (...)
        {
            BrivantLog("gui", kLogError, "Conversion worker ended with an unknown error");
        }
        mWorkerDone.store(true, std::memory_order_release);
    });
}

void PMComponent::JoinWorker()
{
    if (mWorker.joinable())
        mWorker.join();
}

void PMComponent::SetText(SmartComponent* component, const std::string& text)
{
    component->mText = text;
    component->repaint();
}

void PMComponent::Hide(SmartComponent* component)
{
    component->setVisible(false);
    component->repaint();
}

void PMComponent::ShowSelectedCount()
{
    SetText(mInfoBox, std::to_string(mEngine.GetNbSelectedPresets()) + " presets selected for conversion");
}
} // namespace Brivant
