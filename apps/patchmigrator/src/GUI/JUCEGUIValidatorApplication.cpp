#include "JUCEGUIValidatorApplication.h"

#include "foundation/DisplayCheck.h"
#include "ProgramEntry.h"
#include "lookandfeel/BLookAndFeel.h"

namespace Brivant
{
void JUCEGUIValidatorApplication::initialise(const juce::String& /*commandLine*/)
{
    juce::LookAndFeel::setDefaultLookAndFeel(CSingleton<JuceBrivantLib::BLookAndFeel>::getInstance());
    mWindow = std::make_unique<PMWindow>();
    // The display opened before the application started, but may still take no window of it.
    if (!RequireWindowOnDisplay(mWindow->getWindowHandle() != nullptr,
                                juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr,
                                PatchMigrator::kProgramName, PatchMigrator::RestartCommand()))
    {
        mWindow->Terminate();
        mWindow.reset();
        setApplicationReturnValue(1);
        quit();
        return;
    }
    mWindow->LoadGUI();
}
} // namespace Brivant

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new Brivant::JUCEGUIValidatorApplication();
}
