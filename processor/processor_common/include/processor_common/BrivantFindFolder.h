#pragma once

#include <juce_core/juce_core.h>

namespace Brivant
{
/** The instrument's data folder and the settings files in it, computed once per process. */
class BrivantFindFolder
{
public:
    /** The product name of the process-wide instance. */
    static constexpr const char* kProductName = "Talvex V3";

    /** Computes the paths for a product; creates nothing. */
    explicit BrivantFindFolder(const juce::String& productName);
    virtual ~BrivantFindFolder() = default;
    BrivantFindFolder(const BrivantFindFolder&) = delete;
    BrivantFindFolder& operator=(const BrivantFindFolder&) = delete;

    /** The process-wide instance, created on first use and kept until the library is unloaded. */
    static BrivantFindFolder* getInstance();

    juce::File mFolder;
    juce::File mStandalonePrefs;
    juce::File mPluginPrefs;
    juce::File mMidiPrefs;
    juce::File mControl;

private:
    static BrivantFindFolder* mInstance;
};

/** The folder of application data shared by all users: $XDG_DATA_HOME, else ~/.local/share. */
juce::File CommonApplicationDataFolder();
} // namespace Brivant
