#include <foundation/SharedLibrary.h>

#include <testmain/TempFolder.h>

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <string>

namespace
{
using Brivant::SharedLibrary;
using Brivant::Testing::TempFolder;

const char* const kTestLibrary = FOUNDATION_TESTLIB;
const char* const kUnresolvedLibrary = FOUNDATION_UNRESOLVED_TESTLIB;

TEST(SharedLibraryLoader, CallsFunctionsFoundByName)
{
    SharedLibrary library;
    ASSERT_TRUE(library.LoadLibrary(kTestLibrary, false));
    EXPECT_TRUE(library.IsLoaded());

    const auto add = library.GetFunction<int(int, int)>("BrivantTestAdd", true);
    ASSERT_TRUE(add);
    EXPECT_EQ(add(2, 40), 42);

    // A missing name gives an empty callable and leaves the library usable.
    EXPECT_FALSE(library.GetFunction<int(int, int)>("BrivantTestMissing", true));
    const auto name = library.GetFunction<const char*()>("BrivantTestName", true);
    ASSERT_TRUE(name);
    EXPECT_STREQ(name(), "brivant test library");
    EXPECT_FALSE(library.GetFunction<void()>(nullptr, true));

    // One object loads one library once.
    EXPECT_FALSE(library.LoadLibrary(kTestLibrary, false));
    EXPECT_TRUE(library.GetFunction<int(int, int)>("BrivantTestAdd", true));
}

TEST(SharedLibraryLoader, ReportsWhatCannotBeLoaded)
{
    TempFolder folder;
    const std::string text = folder.WriteFile("not-a-library.so", "just text").string();
    const std::string missing = (folder.Path() / "missing.so").string();
    const std::string emptyBundle = (folder.Path() / "Empty.bundle").string();
    boost::filesystem::create_directories(emptyBundle);

    struct Case
    {
        const char* name;
        const char* path;
        bool asBundle;
    };
    const Case cases[] = {
        {"missing file", missing.c_str(), false},
        {"not a library", text.c_str(), false},
        {"a folder as a plain library", folder.Path().c_str(), false},
        {"bundle without its library", emptyBundle.c_str(), true},
        {"empty path", "", false},
        {"no path", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedLibrary library;
        EXPECT_FALSE(library.LoadLibrary(c.path, c.asBundle));
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_FALSE(library.GetFunction<int(int, int)>("BrivantTestAdd", true));
        EXPECT_EQ(library.FindSymbol("BrivantTestAdd"), nullptr);
    }

    // The loader says why a file is no library; a refused path is no load, and leaves no text.
    SharedLibrary missingLibrary;
    EXPECT_FALSE(missingLibrary.LoadLibrary(missing.c_str(), false, SharedLibrary::Binding::kNow));
    EXPECT_NE(missingLibrary.GetLastError().find("missing.so"), std::string::npos) << missingLibrary.GetLastError();
    SharedLibrary noPath;
    EXPECT_FALSE(noPath.LoadLibrary("", false));
    EXPECT_EQ(noPath.GetLastError(), "");

    const SharedLibrary neverLoaded;
    EXPECT_FALSE(neverLoaded.IsLoaded());
    EXPECT_FALSE(neverLoaded.GetFunction<int(int, int)>("BrivantTestAdd", true));
}

// A library that calls a function no loaded library defines: bound at once it is refused with the
// loader's reason, bound lazily it loads (and the function is never called). The refusal comes first:
// a library that is loaded already is handed out again as it is.
TEST(SharedLibraryLoader, BindsEveryFunctionAtLoadWhenAskedTo)
{
    {
        SharedLibrary now;
        EXPECT_FALSE(now.LoadLibrary(kUnresolvedLibrary, false, SharedLibrary::Binding::kNow));
        EXPECT_FALSE(now.IsLoaded());
        EXPECT_NE(now.GetLastError().find("BrivantTestDefinedNowhere"), std::string::npos) << now.GetLastError();
    }
    {
        SharedLibrary lazy;
        ASSERT_TRUE(lazy.LoadLibrary(kUnresolvedLibrary, false, SharedLibrary::Binding::kLazy)) << lazy.GetLastError();
        EXPECT_NE(lazy.FindSymbol("BrivantTestCallsNothingLoaded"), nullptr);
        EXPECT_EQ(lazy.GetLastError(), "");
    }

    // A library with nothing left to bind loads either way.
    SharedLibrary complete;
    EXPECT_TRUE(complete.LoadLibrary(kTestLibrary, false, SharedLibrary::Binding::kNow)) << complete.GetLastError();
}

TEST(SharedLibraryLoader, LoadsTheLibraryInsideABundleFolder)
{
    TempFolder folder;
    const auto bundle = folder.Path() / "Tester.bundle";
    boost::filesystem::create_directories(bundle);
    boost::filesystem::copy_file(kTestLibrary, bundle / "Tester.so");

    for (const std::string& path : {bundle.string(), bundle.string() + "/"})
    {
        SCOPED_TRACE(path);
        SharedLibrary library;
        ASSERT_TRUE(library.LoadLibrary(path.c_str(), true));
        const auto add = library.GetFunction<int(int, int)>("BrivantTestAdd", true);
        ASSERT_TRUE(add);
        EXPECT_EQ(add(-3, 3), 0);
    }
}
} // namespace
