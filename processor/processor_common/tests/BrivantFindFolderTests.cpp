/*
 * Checks the product's folder and file paths, and the choice of the shared data folder they hang
 * from. Both tests need XDG_DATA_HOME to be set to an absolute path beforehand, because they build
 * their expected paths from it.
 */
#include "processor_common/BrivantFindFolder.h"

#include "testmain/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Brivant::BrivantFindFolder;

TEST(ProductFolders, PathsLieBelowTheSharedDataFolderAndNothingIsCreated)
{
    const juce::File data(std::getenv("XDG_DATA_HOME"));
    const juce::File save = data.getChildFile("Brivant").getChildFile("Talvex V3").getChildFile("Save");

    BrivantFindFolder* folders = BrivantFindFolder::getInstance();
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(BrivantFindFolder::getInstance(), folders);
    EXPECT_EQ(folders->mFolder, save);
    EXPECT_EQ(folders->mStandalonePrefs, save.getChildFile("standalone.prefs"));
    EXPECT_EQ(folders->mPluginPrefs, save.getChildFile("plugin.prefs"));
    EXPECT_EQ(folders->mMidiPrefs, save.getChildFile("midi.prefs"));
    EXPECT_EQ(folders->mControl, save.getChildFile("control"));
    EXPECT_FALSE(data.getChildFile("Brivant").exists());
}

TEST(ProductFolders, SharedDataFolderFallsBackToTheHomeFolder)
{
    // The copy is needed because the text getenv points to may go away when the variable is
    // changed.
    const std::string saved = std::getenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_HOME");
    const juce::File fallback = Brivant::CommonApplicationDataFolder();
    setenv("XDG_DATA_HOME", "relative/path", 1);
    const juce::File relative = Brivant::CommonApplicationDataFolder();
    // Restored before the expectations, since the BrivantFindFolder built below is expected under
    // the saved folder.
    setenv("XDG_DATA_HOME", saved.c_str(), 1);

    const juce::File expected = juce::File(std::getenv("HOME")).getChildFile(".local/share");
    EXPECT_EQ(fallback, expected);
    EXPECT_EQ(relative, expected) << "a relative setting is ignored";
    EXPECT_EQ(BrivantFindFolder("Other").mFolder, juce::File(saved).getChildFile("Brivant/Other/Save"));
}
