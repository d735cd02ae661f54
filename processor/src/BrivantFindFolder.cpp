/*
 * Builds the product's save folder path and the preference paths in it from the common application
 * data folder, and keeps one instance.
 */
#include "processor/BrivantFindFolder.h"

namespace Brivant
{
BrivantFindFolder* BrivantFindFolder::mInstance = nullptr;

BrivantFindFolder::BrivantFindFolder(const juce::String& productName)
    : mFolder(CommonApplicationDataFolder().getChildFile("Brivant").getChildFile(productName).getChildFile("Save")),
      mStandalonePrefs(mFolder.getChildFile("standalone.prefs")),
      mPluginPrefs(mFolder.getChildFile("plugin.prefs")),
      mMidiPrefs(mFolder.getChildFile("midi.prefs")),
      mControl(mFolder.getChildFile("control"))
{
}

BrivantFindFolder* BrivantFindFolder::getInstance()
{
    // Built at the first call, so the data folder is looked up then.
    if (mInstance == nullptr)
        mInstance = new BrivantFindFolder(kProductName);
    return mInstance;
}
} // namespace Brivant
