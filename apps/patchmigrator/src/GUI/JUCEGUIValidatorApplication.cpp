#include "JUCEGUIValidatorApplication.h"

#include "lookandfeel/BLookAndFeel.h"

namespace Brivant
{
void JUCEGUIValidatorApplication::initialise(const juce::String& /*commandLine*/)
{
    juce::LookAndFeel::setDefaultLookAndFeel(CSingleton<JuceBrivantLib::BLookAndFeel>::getInstance());
    mWindow = std::make_unique<PMWindow>();
    mWindow->LoadGUI();
}
} // namespace Brivant

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new Brivant::JUCEGUIValidatorApplication();
}
