/*
 * Exercises saving, listing, loading and deleting velocity curve profiles as .vel files, and the
 * menu that offers them. The fixture points the resources singleton at a temporary folder; a test
 * writes profiles there, calls BuildBrowser, then loads by name or menu id and compares the
 * curve's points, the current profile name and the log. The profile list is a snapshot taken by
 * RefreshProfileList, so files saved or deleted later do not show in the menu until the next
 * refresh. Failed loads are checked against the points of a good profile loaded before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "testmain/HostileFiles.h"
#include "logcapture/LogCapture.h"
#include "CurveEditorTestFixture.h"
#include "ui_testsupport/FileSizeLimit.h"
#include "ui_testsupport/XmlFragment.h"
#include "dialogs/OkCancelDialog.h"
#include "foundation/Resources.h"
#include "widgets/core/Button.h"
#include "widgets/editors/BrowsableVelocityEditor.h"
#include "editors/VelocityCurveEditor.h"

namespace
{
namespace fs = std::filesystem;
using Brivant::JuceBrivantLib::BrowsableVelocityEditor;
using Brivant::JuceBrivantLib::VelocityCurveEditor;

/** A browser named "vel" around a five-pin velocity curve, with its resources folder in the temporary folder. */
class BrowsableVelocityEditors : public Brivant::Testing::CurvePinFixture
{
protected:
    // The resources singleton outlives a test, so it is released here and again in TearDown to
    // keep one test's folder out of the next. The 128 parameters V0 to V127 get the ids 600 to 727
    // and have to exist before BuildBrowser names them in its description.
    void SetUp() override
    {
        CurvePinFixture::SetUp();
        CSingleton<Brivant::Resources>::ReleaseInstance();
        mResources = fs::path(mFolder.Path().string()) / "app" / "resources";
        CSingleton<Brivant::Resources>::getInstance()->SetResourcesFolder(mResources.string());
        fs::create_directories(mResources);
        mProfiles = mResources / "vel_profiles";
        for (uint32_t i = 0; i < 128; ++i)
            Register(600 + i, "V" + std::to_string(i), 0.0f);
    }
    void TearDown() override
    {
        CurvePinFixture::TearDown();
        CSingleton<Brivant::Resources>::ReleaseInstance();
    }

    // Call this through ASSERT_NO_FATAL_FAILURE: a failed ASSERT returns from this method only,
    // and the test would go on with a null mBrowser. The child titles are the browser's own title
    // "vel" followed by " Editor" and " List Button"; the checks at the end confirm that the
    // browser has found both children.
    void BuildBrowser()
    {
        std::string params;
        for (int i = 0; i < 128; ++i)
            params += "<multiple_params param=\"V" + std::to_string(i) + "\"/>";
        std::string pins;
        for (int i = 0; i < 5; ++i)
            pins += "<xyparameterpin title=\"pin" + std::to_string(i) +
                    R"(" x="0" y="0" w="10" h="10"><multiple_params param="X)" + std::to_string(i) +
                    R"("/><multiple_params param="Y)" + std::to_string(i) + R"("/></xyparameterpin>)";
        ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
            <browsablevelocityeditor title="vel" x="0" y="0" w="300" h="200">
              <velocitycurveeditor title="vel Editor" x="0" y="0" w="210" h="110">)" +
                          params + pins + R"(</velocitycurveeditor>
              <button title="vel List Button" x="220" y="0" w="60" h="20"/>
            </browsablevelocityeditor></components></rootnode>)"));
        mBrowser = dynamic_cast<BrowsableVelocityEditor*>(Find("vel"));
        ASSERT_NE(mBrowser, nullptr);
        // The build makes the description's folder the resources folder: point it back.
        CSingleton<Brivant::Resources>::getInstance()->SetResourcesFolder(mResources.string());
        // The list is read again only after the folder is restored, so that it reflects the
        // profiles written by the test.
        mBrowser->RefreshProfileList();
        ASSERT_NE(mBrowser->GetCurveEditor(), nullptr);
        ASSERT_NE(mBrowser->GetListButton(), nullptr);
    }

    void WriteProfile(const std::string& file, const std::string& points)
    {
        fs::create_directories(mProfiles);
        std::ofstream(mProfiles / file) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>" << points
                                         << "</rootnode>\n";
    }

    /** The menu's items as "id text [ticked]". */
    std::vector<std::string> MenuItems() const
    {
        std::vector<std::string> items;
        // The menu is built anew at each call, so the result shows the list, tick and current
        // profile of that moment.
        const juce::PopupMenu menu = mBrowser->BuildMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.isSeparator)
                items.push_back("-");
            else
                items.push_back(std::to_string(item.itemID) + " " + item.text.toStdString() + (item.isTicked ? " [x]" : ""));
        }
        return items;
    }

    /** Types name into a Save As dialog and confirms it; the result of the save. */
    bool SaveAs(const std::string& name)
    {
        // Success is judged by the file being there, not by a value from the dialog. The answer
        // therefore means something only for a name that has not been saved before.
        auto dialog = mBrowser->MakeSaveDialog();
        dialog->GetTextEditor(0)->setText(name, false);
        bool saved = false;
        dialog->buttonClicked(dialog->GetButton(1));
        saved = fs::exists(mProfiles / (name + ".vel"));
        return saved;
    }

    fs::path mResources;
    fs::path mProfiles;
    BrowsableVelocityEditor* mBrowser = nullptr;
};

TEST_F(BrowsableVelocityEditors, OnlyProfileFilesAreListed)
{
    WriteProfile("soft.vel", "");
    WriteProfile("hard.vel", "");
    WriteProfile("notes.txt", "");
    WriteProfile("soft.bak", "");
    // A folder whose name ends in .vel checks that the extension alone does not make an entry a
    // profile.
    fs::create_directories(mProfiles / "x.vel");
    ASSERT_NO_FATAL_FAILURE(BuildBrowser());
    std::vector<std::string> names = mBrowser->GetProfileNames();
    // Directory iteration has no specified order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"hard", "soft"}));
    const auto items = MenuItems();
    // The five items are the heading, two profiles, the separator and Save As. Profiles take the
    // ids from 1 and the commands go on after them, so Save As is 3 here; Delete is absent while
    // no profile is current.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], "0 Velocity Curve Presets");
    EXPECT_EQ(items[3], "-");
    EXPECT_EQ(items[4], "3 Save As");
}

TEST_F(BrowsableVelocityEditors, WithoutAResourcesFolderTheRelativeFolderIsUsed)
{
    // Releasing the singleton drops the folder set in SetUp, so the browser is constructed with no
    // resources folder defined.
    CSingleton<Brivant::Resources>::ReleaseInstance();
    Brivant::Testing::LogCapture log;
    BrowsableVelocityEditor browser("lonely");
    EXPECT_EQ(browser.GetProfileFolder(), "resources/vel_profiles");
    EXPECT_TRUE(log.Has("Resources Folder not yet defined"));
}

TEST_F(BrowsableVelocityEditors, SavedProfilesLoadBackAndTickWhileUnchanged)
{
    ASSERT_NO_FATAL_FAILURE(BuildBrowser());
    VelocityCurveEditor* curve = mBrowser->GetCurveEditor();
    curve->SetCurvePoints({{0.0f, 0.0f}, {0.25f, 0.5f}, {1.0f, 1.0f}});
    ASSERT_TRUE(SaveAs("A"));
    std::ifstream file(mProfiles / "A.vel");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), std::string::npos);
    // Coordinates are written with six decimals, so 0.25 becomes 0.250000.
    EXPECT_NE(text.find("<velocity-curve-point x=\"0.250000\" y=\"0.500000\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<velocity-curve-point x=\"1.000000\" y=\"1.000000\"/>"), std::string::npos);
    EXPECT_FALSE(fs::exists(mProfiles / "A.vel.tmp"));
    EXPECT_TRUE(mBrowser->GetProfileNames().empty()) << "listed from the next click on";

    mBrowser->RefreshProfileList();
    EXPECT_EQ(MenuItems()[1], "1 A") << "not ticked before it is loaded";
    // A different curve is put in place first, so that the points compared below can only come
    // from the file.
    curve->SetCurvePoints({{0.0f, 1.0f}, {1.0f, 0.0f}});
    mBrowser->HandleMenuResult(1);
    EXPECT_EQ(mBrowser->GetCurrentProfile(), "A");
    EXPECT_EQ(curve->GetCurvePoints(), (VelocityCurveEditor::CurvePoints{{0.0f, 0.0f}, {0.25f, 0.5f}, {1.0f, 1.0f}}));
    EXPECT_EQ(MenuItems()[1], "1 A [x]");
    // With one profile listed the ids are 1 for A, 2 for Save As and 3 for Delete, which appears
    // now that A is current.
    EXPECT_EQ(MenuItems().back(), "3 Delete");

    // Moving a pin removes the tick; loading again restores curve and tick.
    auto* pin = dynamic_cast<Pin*>(curve->GetChildSmartComponent(1));
    // Pin 1 carries the second point of the profile, (0.25, 0.5), so this makes the curve differ
    // from the file while A remains the loaded profile.
    pin->SetValues(0.3f, 0.3f);
    EXPECT_EQ(MenuItems()[1], "1 A");
    mBrowser->LoadProfile("A");
    EXPECT_EQ(MenuItems()[1], "1 A [x]");
    EXPECT_FLOAT_EQ(pin->GetX(), 0.25f);
}

TEST_F(BrowsableVelocityEditors, AShortProfileParksTheMiddlePins)
{
    // The reader is lenient: leading space and trailing letters around a number are ignored ("
    // 0.5xyz" is 0.5), as are other elements, extra attributes and the order of x and y.
    WriteProfile("three.vel", R"(<velocity-curve-point x="0" y="0"/><velocity-curve-point x=" 0.5xyz" y="0.4"/>
                                 <other x="9"/><velocity-curve-point y="1" x="1" extra="2"/>)");
    ASSERT_NO_FATAL_FAILURE(BuildBrowser());
    mBrowser->LoadProfile("three");
    VelocityCurveEditor* curve = mBrowser->GetCurveEditor();
    // The last point goes to the last pin, so that the curve still ends there. Of three points the
    // first two take pins 0 and 1, the third takes pin 4, and pins 2 and 3 are hidden and left out
    // of GetCurvePoints.
    const bool visible[] = {true, true, false, false, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(curve->GetChildSmartComponent(i)->isVisible(), visible[i]) << i;
    EXPECT_EQ(curve->GetCurvePoints(), (VelocityCurveEditor::CurvePoints{{0.0f, 0.0f}, {0.5f, 0.4f}, {1.0f, 1.0f}}));
}

TEST_F(BrowsableVelocityEditors, BadProfilesChangeNothing)
{
    WriteProfile("good.vel", R"(<velocity-curve-point x="0" y="0.2"/><velocity-curve-point x="1" y="0.8"/>)");
    WriteProfile("noy.vel", R"(<velocity-curve-point x="0" y="1"/><velocity-curve-point x="1"/>)");
    WriteProfile("word.vel", R"(<velocity-curve-point x="left" y="1"/>)");
    WriteProfile("noroot.vel", R"(<velocity-curve-point x="0" y="1"/>)");
    // Opening the stream truncates the file, so this replaces the content just written with a
    // document that has another root element.
    std::ofstream(mProfiles / "noroot.vel") << "<other/>";
    std::ofstream(mProfiles / "broken.vel") << "<rootnode><velocity-curve-point x=\"0\"</rootnode>";
    ASSERT_NO_FATAL_FAILURE(BuildBrowser());
    mBrowser->LoadProfile("good");
    const auto before = mBrowser->GetCurveEditor()->GetCurvePoints();
    Brivant::Testing::LogCapture log;

    // Failures fall into two groups. A point without y, a wrong root and a missing file leave the
    // current name as it was; a value that is no number empties it. The curve keeps its points in
    // both groups.
    mBrowser->LoadProfile("noy");
    EXPECT_EQ(mBrowser->GetCurrentProfile(), "good");
    mBrowser->LoadProfile("noroot");
    EXPECT_EQ(mBrowser->GetCurrentProfile(), "good");
    EXPECT_TRUE(log.Contains(" [ LoadProfile ]  Error on opening XML file : filename_plug_prefmidi = "));
    mBrowser->LoadProfile("missing");
    EXPECT_EQ(mBrowser->GetCurrentProfile(), "good");
    EXPECT_EQ(mBrowser->GetCurveEditor()->GetCurvePoints(), before);

    mBrowser->LoadProfile("word");
    EXPECT_EQ(mBrowser->GetCurrentProfile(), "") << "a value that is no number empties the current name";
    EXPECT_TRUE(log.HasPrefix("[XML] Error on parse midi config file " + (mProfiles / "word.vel").string() + " : "));
    mBrowser->LoadProfile("broken");
    EXPECT_EQ(mBrowser->GetCurveEditor()->GetCurvePoints(), before);
}

// A profile nested beyond the parser's recursion fails as a malformed one, before it is parsed; a
// profile of very many points loads its first points as a longer one does.
TEST_F(BrowsableVelocityEditors, DeepAndWideProfilesEndInAnErrorOrALoad)
{
    WriteProfile("good.vel", R"(<velocity-curve-point x="0" y="0.2"/><velocity-curve-point x="1" y="0.8"/>)");
    WriteProfile("deep.vel", Brivant::Testing::NestedXml(40000, R"(<velocity-curve-point x="0" y="1">)"));
    std::string points;
    // At 39 bytes each the points come to 7,800,000 bytes, under the 16 MiB bound, so this file
    // tests the number of elements and not the size check.
    for (int i = 0; i < 200000; ++i)
        points += R"(<velocity-curve-point x="0.5" y="0.5"/>)";
    WriteProfile("wide.vel", points);
    ASSERT_NO_FATAL_FAILURE(BuildBrowser());
    mBrowser->LoadProfile("good");
    const auto before = mBrowser->GetCurveEditor()->GetCurvePoints();
    Brivant::Testing::LogCapture log;

    mBrowser->LoadProfile("deep");
    const std::string deep = (mProfiles / "deep.vel").string();
    // The root is level 1, so 255 nested points are accepted and the next one is refused. Each
    // opening tag has 34 characters, which puts the refused tag at column 10 + 255 * 34 + 1 =
    // 8681. A change to the tag text or to WriteProfile moves this number.
    EXPECT_TRUE(log.Contains("[XML] Error on parse midi config file " + deep +
                             " : elements nested deeper than 256 levels at line 2, column 8681 in " + deep));
    EXPECT_EQ(mBrowser->GetCurrentProfile(), "");
    EXPECT_EQ(mBrowser->GetCurveEditor()->GetCurvePoints(), before);

    mBrowser->LoadProfile("wide");
    EXPECT_EQ(mBrowser->GetCurrentProfile(), "wide");
}

// A profile that is no regular file, or far larger than any, is refused by name at once: a fifo
// blocked the reader, /dev/zero took memory without end.
TEST_F(BrowsableVelocityEditors, SpecialAndOversizedProfilesAreRefusedAtOnce)
{
    for (const auto& file :
         Brivant::Testing::MakeHostileFiles(mFolder.Path(), BrowsableVelocityEditor::kMaxProfileBytes, "16 MiB"))
        Brivant::Testing::RunGuarded(file.what, [&] {
            // The vector starts with a point in it to show that a refused read empties the
            // caller's points as well as throwing.
            std::vector<std::pair<float, float>> points = {{0.5f, 0.5f}};
            EXPECT_EQ(Brivant::Testing::ThrownMessage([&] { BrowsableVelocityEditor::ReadProfileFile(file.path, points); }),
                      file.refusal + file.path)
                << file.what;
            EXPECT_TRUE(points.empty()) << file.what;
        });

    // Listed with the profiles, a file past the bound fails its load as a malformed one does.
    WriteProfile("good.vel", R"(<velocity-curve-point x="0" y="0.2"/><velocity-curve-point x="1" y="0.8"/>)");
    const fs::path large = mProfiles / "large.vel";
    fs::copy_file(mProfiles / "good.vel", large);
    // The copy begins as a valid profile and is one byte over the bound, so its size is the reason
    // for the refusal.
    fs::resize_file(large, BrowsableVelocityEditor::kMaxProfileBytes + 1);
    ASSERT_NO_FATAL_FAILURE(BuildBrowser());
    mBrowser->LoadProfile("good");
    const auto before = mBrowser->GetCurveEditor()->GetCurvePoints();
    Brivant::Testing::LogCapture log;
    mBrowser->LoadProfile("large");
    EXPECT_TRUE(log.Has("[XML] Error on parse midi config file " + large.string() + " : More than 16 MiB in " +
                        large.string()));
    EXPECT_EQ(mBrowser->GetCurrentProfile(), "");
    EXPECT_EQ(mBrowser->GetCurveEditor()->GetCurvePoints(), before);
}

TEST_F(BrowsableVelocityEditors, DeletingLoadsTheNextProfile)
{
    WriteProfile("one.vel", R"(<velocity-curve-point x="0" y="0.1"/><velocity-curve-point x="1" y="0.1"/>)");
    WriteProfile("two.vel", R"(<velocity-curve-point x="0" y="0.9"/><velocity-curve-point x="1" y="0.9"/>)");
    ASSERT_NO_FATAL_FAILURE(BuildBrowser());
    mBrowser->LoadProfile("one");
    // Deleting works from the list, so it is refreshed first. With two files the successor is
    // "two" in whatever order the folder was read.
    mBrowser->RefreshProfileList();
    mBrowser->DeleteCurrentProfile();
    EXPECT_FALSE(fs::exists(mProfiles / "one.vel"));
    EXPECT_EQ(mBrowser->GetCurrentProfile(), "two");

    // The only profile left: it goes, nothing else is loaded and its name stays current.
    mBrowser->RefreshProfileList();
    mBrowser->DeleteCurrentProfile();
    EXPECT_FALSE(fs::exists(mProfiles / "two.vel"));
    EXPECT_EQ(mBrowser->GetCurrentProfile(), "two");
    // The id is still 3 because the list was taken before the deletion and counts "two": 1 for it,
    // 2 for Save As, 3 for Delete.
    EXPECT_EQ(MenuItems().back(), "3 Delete");
}

TEST_F(BrowsableVelocityEditors, SavingNeverLeavesTheFolderAndKeepsTheOldFileOnFailure)
{
    ASSERT_NO_FATAL_FAILURE(BuildBrowser());
    mBrowser->GetCurveEditor()->SetCurvePoints({{0.0f, 0.0f}, {1.0f, 1.0f}});
    Brivant::Testing::LogCapture log;
    auto dialog = mBrowser->MakeSaveDialog();
    dialog->GetTextEditor(0)->setText("..", false);
    dialog->buttonClicked(dialog->GetButton(1));
    EXPECT_TRUE(log.Contains("Invalid velocity profile name : .."));
    EXPECT_FALSE(fs::exists(mProfiles.parent_path() / "..vel"));

    ASSERT_TRUE(SaveAs("keep"));
    // The size is the reference for the failed save below, where the existence of the file would
    // prove nothing.
    const auto size = fs::file_size(mProfiles / "keep.vel");
    // A write cut short by the file-size limit fails: the profile stays whole.
    auto second = mBrowser->MakeSaveDialog();
    second->GetTextEditor(0)->setText("keep", false);
    EXPECT_FALSE(mBrowser->SaveVelocityCurveFile(nullptr));
    // The limit of 16 bytes is shorter than the XML declaration alone, which has 38 characters, so
    // the write fails whatever the curve contains.
    ASSERT_TRUE(Brivant::Testing::WithFileSizeLimit(16, [&] { second->buttonClicked(second->GetButton(1)); }));
    EXPECT_TRUE(log.Contains(" Failed to save midi config pref on file " + (mProfiles / "keep.vel").string()));
    EXPECT_EQ(fs::file_size(mProfiles / "keep.vel"), size);
    // One entry in the folder means that keep.vel is there and that neither the refused name nor
    // the failed save added a file.
    EXPECT_EQ(std::distance(fs::directory_iterator(mProfiles), fs::directory_iterator()), 1) << "no temporary file is left";
}

TEST_F(BrowsableVelocityEditors, ValuesThatAreNoPositionFailTheLoadAndNeverReachTheParameters)
{
    // Values that are not finite are refused, finite ones are clamped to 0 to 1. 1e999 overflows a
    // double and is refused; 1e300 is finite as a double though beyond a float's range, so it
    // loads as 1, just as 2 does, and -0.5 loads as 0.
    const struct
    {
        const char* x;
        const char* y;
        bool loads;
        float expectedX, expectedY; // the second point, as applied
    } cases[] = {
        {"nan", "0.5", false, 0, 0},   {"0.5", "NaN", false, 0, 0},  {"inf", "0.5", false, 0, 0},
        {"0.5", "-inf", false, 0, 0},  {"1e999", "0.5", false, 0, 0}, {"1e300", "-1e300", true, 1.0f, 0.0f},
        {"0.25", "2", true, 0.25f, 1.0f}, {"-0.5", "0.75e0", true, 0.0f, 0.75f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        // The test framework has already run SetUp and will run TearDown after the body, so the
        // manual calls come in this order to stay paired. mBrowser keeps the pointer of the
        // previous case until BuildBrowser assigns it again.
        TearDown();
        SetUp();
        WriteProfile("good.vel", R"(<velocity-curve-point x="0" y="0.2"/><velocity-curve-point x="1" y="0.8"/>)");
        // The tested value is the second of three points, with valid ones on both sides, so it is
        // the one thing that can fail the load.
        WriteProfile("odd.vel", std::string(R"(<velocity-curve-point x="0" y="0.1"/><velocity-curve-point x=")") + c.x +
                                    "\" y=\"" + c.y + R"("/><velocity-curve-point x="1" y="0.9"/>)");
        ASSERT_NO_FATAL_FAILURE(BuildBrowser());
        mBrowser->LoadProfile("good");
        const auto before = mBrowser->GetCurveEditor()->GetCurvePoints();
        Brivant::Testing::LogCapture log({"description"});
        mBrowser->LoadProfile("odd");
        const auto points = mBrowser->GetCurveEditor()->GetCurvePoints();
        if (!c.loads)
        {
            EXPECT_EQ(mBrowser->GetCurrentProfile(), "");
            EXPECT_EQ(points, before);
            EXPECT_TRUE(log.Contains("not a finite number"));
        }
        else
        {
            EXPECT_EQ(mBrowser->GetCurrentProfile(), "odd");
            ASSERT_EQ(points.size(), 3u);
            EXPECT_EQ(points[1], std::make_pair(c.expectedX, c.expectedY));
        }
        // The range runs through the velocity parameters up to id 727, so a NaN or infinity that
        // slipped through the curve into a parameter would be found, also after a refused load.
        for (uint32_t id = 400; id < 728; ++id)
            EXPECT_TRUE(std::isfinite(Value(id))) << id;
    }
}
} // namespace
