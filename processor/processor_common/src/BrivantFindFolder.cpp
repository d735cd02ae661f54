#include "processor_common/BrivantFindFolder.h"

#include <memory>

namespace Brivant
{
namespace
{
/** Owns the instance until the image that holds it is unloaded (a host may unload the library). */
std::unique_ptr<BrivantFindFolder> sOwnedInstance;
} // namespace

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
    if (mInstance == nullptr)
    {
        sOwnedInstance = std::make_unique<BrivantFindFolder>(kProductName);
        mInstance = sOwnedInstance.get();
    }
    return mInstance;
}
} // namespace Brivant
