#include "PMWindow.h"

#include "uiengine/BasicParametersDescriptors.h"
#include "patchmigrator_constants/ProgramConstants.h"
#include "foundation/Log.h"
#include "foundation/LogEngine.h"
#include "foundation/Resources.h"
#include "skin/images/BrivantImageManager.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace Brivant
{
using JuceBrivantLib::DeclarativeUI::SmartComponent;

PMWindow::PMWindow()
    : juce::DocumentWindow(PatchMigrator::kProductName, juce::Colours::lightgrey,
                           juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton, true)
{
    setResizable(false, false);
    setVisible(true);
    setUsingNativeTitleBar(true);
}

PMWindow::~PMWindow()
{
    if (mUIBuilder != nullptr)
    {
        Terminate();
        // The built components go before the builder whose objects they may refer to.
        clearContentComponent();
        mMainComponent.reset();
        mUIBuilder.reset();
    }
    mGuiFilePath.clear();
    mMainComponent.reset();
}

bool PMWindow::LoadGUI()
{
    mGuiFilePath = CSingleton<Resources>::getInstance()->GetResourcesFolder() + "/" + PatchMigrator::kGuiFile;
    return BuildGUI();
}

bool PMWindow::BuildGUI()
{
    mUIBuilder.reset();
    mMainComponent = std::make_unique<SmartComponent>("MAIN_PANEL");
    mUIBuilder = std::make_unique<CustomUIBuilder>(mMainComponent.get());
    const bool isGuiXmlOK = mUIBuilder->BuildUI(mGuiFilePath, "");
    if (!isGuiXmlOK)
    {
        BrivantLog("gui", kLogError, "assert fail  => ", "isGuiXmlOK", "\n", "at file : ", __FILE__, " +", __LINE__,
                   "\n", "Build ui failed for file ", mGuiFilePath);
        CSingleton<CLog>::getInstance()->StopWorkingThread();
        return false;
    }
    AttachGUI();
    return true;
}

void PMWindow::AttachGUI()
{
    if (mMainComponent == nullptr)
    {
        BrivantLog("gui", kLogError, "can not attach because of nullptr", __FILE__, ":", __LINE__, " [ ", "AttachGUI", " ] ");
        return;
    }
    const int width = mMainComponent->getWidth();
    const int height = mMainComponent->getHeight();
    setContentOwned(mMainComponent.release(), true);
    centreWithSize(width, height);
    repaint();
}

void PMWindow::Terminate()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    if (CSingleton<JuceBrivantLib::BLookAndFeel>::HasInstance())
        CSingleton<JuceBrivantLib::BLookAndFeel>::ReleaseInstance();
    if (CSingleton<JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors>::HasInstance())
        CSingleton<JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors>::ReleaseInstance();
    if (CSingleton<JuceBrivantLib::BrivantImageManager>::HasInstance())
        CSingleton<JuceBrivantLib::BrivantImageManager>::ReleaseInstance();
}

void PMWindow::closeButtonPressed()
{
    Terminate();
    juce::JUCEApplicationBase::quit();
}
} // namespace Brivant
