#include "JUCEGUIValidatorApplication.h"

#include "foundation/DisplayCheck.h"
#include "ProgramEntry.h"
#include "skin/lookandfeel/BLookAndFeel.h"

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
    if (!mWindow->LoadGUI())
    {
        // A window without its content is of no use: the start ends, saying why.
        const std::string why = std::string(PatchMigrator::kApplicationName) +
                                " cannot start: its window description " + mWindow->GetGuiFilePath() +
                                " cannot be read: " + mWindow->GetUIBuilder()->GetBuildError();
        mWindow->Terminate();
        mWindow.reset();
        PatchMigrator::TellWhyItEnds(why);
        setApplicationReturnValue(1);
        quit();
    }
}
} // namespace Brivant

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new Brivant::JUCEGUIValidatorApplication();
}
