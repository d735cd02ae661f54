/*
 * Checks how the running image's path, parent folders, the program data folder and the resource
 * search list are worked out. The search-list tests share one process-wide Resources object, so
 * each releases it before use to start from a fresh list and again at the end, leaving no added
 * folders to later tests. The environment is shared in the same way, and the test that changes it
 * puts it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/DyLibPath.h"
#include "foundation/Log.h"
#include "foundation/Platform.h"
#include "foundation/Resources.h"
#include "testing/TempFolder.h"

using Brivant::Resources;

TEST(ImagePath, IsTheRunningTestProgram)
{
    const std::string path = GetDyLibFullPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_NE(path.find("foundation_tests"), std::string::npos);
    EXPECT_EQ(path.find("/./"), std::string::npos);
}

TEST(GetParentFolder, DropsTrailingSeparatorsAndTheLastComponent)
{
    // Either slash separates: "/a/b\" loses its trailing backslash, then "b", leaving "/a". A path
    // with nothing above its last component gives "", not "/".
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b/c/", "/a/b"}, {"/a/b/c", "/a/b"}, {"/file", ""}, {"file", ""}, {"///", ""}, {"/a/b\\", "/a"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(GetParentFolder(path), expected) << path;
}

TEST(ResourcesObject, ProgramDataAndProductName)
{
    Resources* resources = CSingleton<Resources>::getInstance();
    // The test main points XDG_DATA_HOME into its own home; the trailing "/" is removed.
    EXPECT_EQ(resources->GetProgramDataPath(), std::string(std::getenv("XDG_DATA_HOME")));
    EXPECT_EQ(resources->GetProductName(), "foundation_tests");
}

TEST(ResourcesObject, ProgramDataFallsBackToTheHomeShareFolder)
{
    // Copied into a string because unsetenv may invalidate the pointer that getenv returns.
    const std::string saved = std::getenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Brivant::Platform::ProgramDataFolder(), "~/.local/share/");
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    // The restored value shows at once, so the folder is looked up on each call, not remembered.
    EXPECT_EQ(Brivant::Platform::ProgramDataFolder(), saved + "/");
}

TEST(ResourcesSearchList, AddedFolderGoesFirstOnceAndBecomesTheResourcesFolder)
{
    CSingleton<Resources>::ReleaseInstance();
    Resources* resources = CSingleton<Resources>::getInstance();
    resources->AddNewResourcesPath("/dev/res");
    // Nine entries of a fresh list plus the added one.
    ASSERT_EQ(resources->GetResourcesSearchList().size(), 10u);
    EXPECT_EQ(resources->GetResourcesSearchList()[0], "/dev/res/");
    EXPECT_EQ(resources->GetResourcesFolder(), "/dev/res/");
    EXPECT_EQ(resources->GetResourcesSearchList()[7], ""); // the working-folder entry

    resources->AddNewResourcesPath("/other/");
    // Already listed, so it moves to the front: 11 entries, not 12, with "/other/" now second.
    resources->AddNewResourcesPath("/dev/res/");
    ASSERT_EQ(resources->GetResourcesSearchList().size(), 11u);
    EXPECT_EQ(resources->GetResourcesSearchList()[0], "/dev/res/");
    EXPECT_EQ(resources->GetResourcesSearchList()[1], "/other/");

    resources->AddNewResourcesPath("");
    EXPECT_EQ(resources->GetResourcesSearchList().size(), 11u);
    CSingleton<Resources>::ReleaseInstance();
}

TEST(ResourcesSearchList, FindFilePrefersTheResourcesFolder)
{
    Brivant::Testing::TempFolder first;
    Brivant::Testing::TempFolder second;
    first.WriteFile("shared.txt", "1");
    second.WriteFile("shared.txt", "2");
    second.WriteFile("only-second.txt", "2");

    CSingleton<Resources>::ReleaseInstance();
    Resources* resources = CSingleton<Resources>::getInstance();
    resources->AddNewResourcesPath(first.Path().string());
    // Must follow the add, which makes its own folder the resources folder.
    resources->SetResourcesFolder(second.Path().string());

    std::string folder = "unchanged";
    ASSERT_TRUE(resources->FindFile("shared.txt", folder, true));
    EXPECT_EQ(folder, second.Path().string() + "/");

    EXPECT_FALSE(resources->FindFile("missing.txt", folder, false));
    // A failed search leaves the caller's folder as it was.
    EXPECT_EQ(folder, second.Path().string() + "/");
    CSingleton<Resources>::ReleaseInstance();
}
