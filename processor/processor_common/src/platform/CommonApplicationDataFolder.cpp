/*
 * Picks the shared data folder: XDG_DATA_HOME when it is an absolute path, otherwise .local/share
 * below HOME, or below JUCE's home folder when HOME is unset or relative. The folder is not
 * created here.
 */
#include "processor_common/BrivantFindFolder.h"

#include <cstdlib>

namespace Brivant
{
juce::File CommonApplicationDataFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && juce::File::isAbsolutePath(dataHome))
        return juce::File(dataHome);
    const char* home = std::getenv("HOME");
    const juce::File homeFolder = home != nullptr && juce::File::isAbsolutePath(home)
                                      ? juce::File(home)
                                      : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    return homeFolder.getChildFile(".local").getChildFile("share");
}
} // namespace Brivant
