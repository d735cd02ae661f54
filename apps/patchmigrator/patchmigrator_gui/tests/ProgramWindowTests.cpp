/*
 * Drives the program's real window inside the test process, over a temporary copy of its
 * resources, and checks what a user would see. The fixture registers that copy; a test then writes
 * legacy presets if it needs them, opens the window, presses buttons and pumps messages until the
 * panel's timer stops. Scans and conversions run on a worker and show their results while messages
 * are pumped, so checks of results come after a wait. The resources singleton, the program data
 * folder and the conversion record belong to the whole process, which is why the fixture resets
 * state at both ends of a test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <chrono>
#include <functional>
#include <iterator>
#include <regex>
#include <set>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "uiengine/BasicParametersDescriptors.h"
#include "guitest/GuiTestEnvironment.h"
#include "PMComponent.h"
#include "PMWindow.h"
#include "patchmigrator_constants/ProgramConstants.h"
#include "patchmigrator_sample/SampleLegacyTree.h"
#include "patchmigrator_gui/TreeView.h"
#include "foundation/Resources.h"
#include "skin/images/BrivantImageManager.h"
#include "skin/lookandfeel/BLookAndFeel.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"

// The program's window built from its own description, driven in the test process by presses on
// its buttons and clicks on its tree items, over sample legacy trees in the test's data folder.
namespace Brivant
{
namespace
{
namespace fs = boost::filesystem;
using JuceBrivantLib::DeclarativeUI::SmartComponent;
using Testing::MakeMouseEvent;

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string,
// because the stream iterator then starts at its end.
std::string ReadFile(const fs::path& path)
{
    fs::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Replaces the whole content of the file. The parent folder must exist already, since the stream
// creates only the file itself.
void WriteFile(const fs::path& path, const std::string& text)
{
    fs::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

class ProgramWindow : public ::testing::Test
{
protected:
    // Works on a copy because tests rewrite and delete the window's description, and conversions
    // write their record next to it.
    ProgramWindow()
    {
        for (fs::recursive_directory_iterator entry(PATCHMIGRATOR_RESOURCES_DIR), end; entry != end; ++entry)
        {
            // Keeps the layout below the new root: "skin/a.xml" under the source becomes
            // "skin/a.xml" under the temporary folder. The iterator reaches a folder before its
            // content, so the target folder exists by the time a file is copied into it.
            const fs::path target = mResources.Path() / fs::relative(entry->path(), PATCHMIGRATOR_RESOURCES_DIR);
            if (fs::is_directory(entry->status()))
                fs::create_directories(target);
            else
                fs::copy_file(entry->path(), target, fs::copy_options::overwrite_existing);
        }
        // A record that came along with the copy would make presets count as converted before, and
        // a scan would not select them. Removing a file that is not there is no error.
        fs::remove(mResources.Path() / "converted.csv");
        // Must come before a window is opened, so that the description it loads is the copy the
        // tests change.
        CSingleton<Resources>::getInstance()->AddNewResourcesPath(mResources.Path().string());
        // The record in memory outlives a single test, so lines left by an earlier one would
        // change what a scan here selects.
        GetConversionRecord().clear();
    }

    // The window goes first, because a worker may still be reading the data folder and using the
    // record. Only then are the record cleared and the folder deleted.
    ~ProgramWindow() override
    {
        mWindow.reset();
        GetConversionRecord().clear();
        fs::remove_all(DataFolder());
    }

    // Lies under the program data path, not in the temporary resources folder, so nothing but the
    // fixture's destructor cleans it up.
    static fs::path DataFolder() { return fs::path(CSingleton<Resources>::getInstance()->GetProgramDataPath()) / "Brivant"; }

    // With broken set, some of the presets fail to convert. The returned counts are what the tests
    // compare the engine's numbers and the box texts with.
    PatchMigrator::SampleTreeCounts WriteTree(int presetsPerProduct, bool broken)
    {
        return PatchMigrator::WriteSampleLegacyTree(CSingleton<Resources>::getInstance()->GetProgramDataPath(),
                                                    presetsPerProduct, broken);
    }

    // The window object exists even when loading fails, so that a test can still ask it for the
    // file path and the build error. The new window is constructed before an earlier one is
    // destroyed, so tests that open several reset mWindow in between.
    bool Open()
    {
        mWindow = std::make_unique<PMWindow>();
        return mWindow->LoadGUI();
    }

    // Null when the window has no content, as after a failed build, or when the content is of
    // another type.
    SmartComponent* Root() const { return dynamic_cast<SmartComponent*>(mWindow->getContentComponent()); }

    SmartComponent* Find(const std::string& name) const
    {
        SmartComponent* root = Root();
        return root != nullptr ? root->FindChildComponent(name, true, 0) : nullptr;
    }

    // Dereferences the result of the lookup, as the tree and text helpers below do, so these may
    // be called only after Open has succeeded.
    PMComponent& Panel() const { return *dynamic_cast<PMComponent*>(Find("pmcomponent")); }
    TreeView& Tree() const { return *dynamic_cast<TreeView*>(Find("treeview")); }
    std::string Text(const std::string& name) const { return Find(name)->mText; }

    /** A user's press and release on the named button. */
    void Press(const std::string& name) const
    {
        // Calls the handlers directly, so the press is complete on return and needs no message
        // loop. Nothing here checks whether the button is enabled: ignoring the press is left to
        // the component, and the first test relies on that.
        SmartComponent* button = Find(name);
        button->mouseDown(MakeMouseEvent(button));
        button->mouseUp(MakeMouseEvent(button));
    }

    /** Pumps messages until the panel has shown its results; the info box texts seen on the way. */
    std::vector<std::string> WaitForResults(int timeoutMilliseconds = 60000) const
    {
        std::vector<std::string> seen;
        Testing::PumpMessageLoopUntil(
            [&] {
                // Records a text only when it differs from the one before: A, A, B, B, A is kept
                // as A, B, A. A text that comes and goes between two polls is not seen.
                if (seen.empty() || seen.back() != Text("infobox"))
                    seen.push_back(Text("infobox"));
                // The timer is the signal rather than the worker, because the worker can be done
                // before its results are on screen. A timeout also ends the wait, so a test that
                // must tell the two apart checks the timer afterwards.
                return !Panel().isTimerRunning();
            },
            timeoutMilliseconds);
        return seen;
    }

    /** The products, banks and presets of the tree, as "product/bank/preset". */
    std::vector<std::string> Leaves() const
    {
        // Expects exactly three levels below the root. A missing root gives an empty list, and a
        // product or bank without children adds nothing.
        std::vector<std::string> leaves;
        TreeViewItem* root = Tree().GetRootItem();
        for (int p = 0; root != nullptr && p < root->getNumSubItems(); ++p)
            for (int b = 0; b < root->GetSubTreeItem(p)->getNumSubItems(); ++b)
            {
                TreeViewItem* bank = root->GetSubTreeItem(p)->GetSubTreeItem(b);
                for (int n = 0; n < bank->getNumSubItems(); ++n)
                    leaves.push_back(root->GetSubTreeItem(p)->GetItemName() + "/" + bank->GetItemName() + "/" +
                                     bank->GetSubTreeItem(n)->GetItemName());
            }
        return leaves;
    }

    // Declared before the window so that it is destroyed after it: the resources must still exist
    // while the window closes.
    Testing::TempFolder mResources;
    std::unique_ptr<PMWindow> mWindow;
};

std::string Count(int n)
{
    return std::to_string(n);
}
} // namespace

TEST_F(ProgramWindow, OpensTheDescribedWindowReadyToScan)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(mWindow->getName(), "KS4 Preset Updater");
    EXPECT_EQ(mWindow->getWidth(), 640);
    EXPECT_EQ(mWindow->getHeight(), 560);
    EXPECT_FALSE(mWindow->isResizable());
    EXPECT_TRUE(mWindow->isUsingNativeTitleBar());
    EXPECT_EQ(mWindow->getBackgroundColour(), juce::Colour(211, 211, 211));
    const int flags = mWindow->getDesktopWindowStyleFlags();
    EXPECT_NE(flags & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_NE(flags & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_EQ(flags & juce::ComponentPeer::windowHasMaximiseButton, 0);
    const juce::Rectangle<int> screen =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect(mWindow->getScreenBounds())->userArea;
    // Centres are computed in whole pixels, so halving an odd size can shift one by a pixel.
    EXPECT_NEAR(mWindow->getScreenBounds().getCentreX(), screen.getCentreX(), 1);
    EXPECT_NEAR(mWindow->getScreenBounds().getCentreY(), screen.getCentreY(), 1);

    EXPECT_TRUE(Find("scan")->isEnabled());
    EXPECT_FALSE(Find("convert")->isEnabled());
    EXPECT_EQ(Text("infobox"), "Click on scan to discover presets available for conversion");
    EXPECT_EQ(Text("version"), "Version: 1.1.0.1101");
    EXPECT_FALSE(Find("warningbox")->isVisible());
    EXPECT_FALSE(Find("errorbox")->isVisible());
    // The press of a disabled button does nothing.
    Press("convert");
    EXPECT_FALSE(Panel().isTimerRunning());
}

// Every case writes a damaged description into the copied resources and opens a fresh window on
// it. The end of the test covers the two neighbouring situations: an element that may be absent,
// and a file that is gone.
TEST_F(ProgramWindow, ADescriptionThatCannotBeBuiltLeavesTheWindowEmpty)
{
    const fs::path description = mResources.Path() / PatchMigrator::kGuiFile;
    const std::string original = ReadFile(description);
    // Cuts out one self-closed element whose first attribute is the given title. The match cannot
    // run past the first ">", so neighbouring elements stay. When nothing matches, the text comes
    // back unchanged, which the loop below catches.
    const auto without = [&](const std::string& title) {
        return std::regex_replace(original, std::regex("<[a-z]+ title=\"" + title + "\"[^>]*/>"), "");
    };
    // An instruction before text, on which JUCE's XML parser never ends: the description is refused.
    const std::size_t at = original.find("<pmcomponent");
    // The instruction is inserted right at the element, so its expected position is the element's
    // own. With the newline at offset 99 and the element at 103, the column is 4, counted from 1.
    // The line number is one more than the newlines before that offset.
    const std::size_t lineStart = original.rfind('\n', at);
    std::string withInstruction = original;
    withInstruction.insert(at, "<?c?>f");
    // An empty reason means that only the general failure lines are checked, not the builder's own
    // wording.
    struct Case
    {
        const char* name;
        std::string text;
        std::string reason; ///< the builder's line, after "[XML] Error on parse file <path> : "
        bool namesTheFile = false; ///< the reason is followed by " in <path>"
    };
    const Case cases[] = {
        {"an instruction before text", withInstruction,
         "a processing instruction inside an element at line " +
             std::to_string(1 + std::count(original.begin(), original.begin() + at, '\n')) + ", column " +
             std::to_string(at - lineStart),
         true},
        {"no tree", without("treeview"), "Failed to load mandatory component treeview"},
        {"no convert button", without("convert"), "Failed to load mandatory component convert button"},
        {"no scan button", without("scan"), "Failed to load mandatory component scan button"},
        {"no info box", without("infobox"), "Failed to load mandatory component info box"},
        {"no warning box", without("warningbox"), "Failed to load mandatory component warningbox"},
        {"no error box", without("errorbox"), "Failed to load mandatory component errorbox"},
        {"an element nobody makes", std::regex_replace(original, std::regex("<label title=\"version\""), "<gauge title=\"version\""), ""},
    };
    for (const Case& c : cases)
    {
        // Guards against a pattern that matched nothing: the intact description would build, and
        // the case would fail for a misleading reason.
        ASSERT_NE(c.text, original) << c.name;
        WriteFile(description, c.text);
        // Created anew for each case and before Open, so that it holds the lines of this attempt
        // alone and a count of 1 is meaningful.
        Testing::LogCapture log;
        EXPECT_FALSE(Open()) << c.name;
        EXPECT_EQ(mWindow->getContentComponent(), nullptr) << c.name;
        const std::string path = mWindow->GetGuiFilePath();
        EXPECT_EQ(log.Count("Build ui failed for file " + path), 1) << c.name;
        EXPECT_TRUE(log.HasPrefix("assert fail  => isGuiXmlOK\nat file : ")) << c.name;
        if (!c.reason.empty())
        {
            const std::string reason = c.namesTheFile ? c.reason + " in " + path : c.reason;
            EXPECT_TRUE(log.Has("[XML] Error on parse file " + path + " : " + reason)) << c.name;
            EXPECT_EQ(mWindow->GetUIBuilder()->GetBuildError(), reason) << c.name;
        }
        mWindow.reset();
    }

    // Without its version line the panel builds.
    WriteFile(description, without("version"));
    EXPECT_TRUE(Open());
    mWindow.reset();

    // A missing file is reported differently from one that does not parse: the log line carries
    // its own wording, and the builder's error is a separate text without the path.
    fs::remove(description);
    Testing::LogCapture log;
    EXPECT_FALSE(Open());
    EXPECT_TRUE(log.Has("[XML] File not existing " + mWindow->GetGuiFilePath()));
    EXPECT_EQ(log.Count("Build ui failed for file " + mWindow->GetGuiFilePath()), 1);
    EXPECT_EQ(mWindow->GetUIBuilder()->GetBuildError(), "the file does not exist or cannot be read");
}

TEST_F(ProgramWindow, AScanFillsTheTreeAndAConversionShowsTheCounts)
{
    const auto counts = WriteTree(30, true);
    ASSERT_TRUE(Open());
    Press("scan");
    EXPECT_FALSE(Find("scan")->isEnabled());
    EXPECT_FALSE(Find("convert")->isEnabled());
    const auto seen = WaitForResults();
    // The wait also returns on a timeout, so this stops the test before it compares unfinished
    // results.
    ASSERT_FALSE(Panel().isTimerRunning());
    // Skips the first text, which may date from before any progress, and the last, which is the
    // result. Writing i + 1 < size rather than i < size - 1 matters for an empty list, where the
    // unsigned subtraction would wrap to a huge number.
    for (std::size_t i = 1; i + 1 < seen.size(); ++i)
        EXPECT_EQ(seen[i].rfind("Scanning presets. (", 0), 0u) << seen[i];
    const int total = counts.presets;
    EXPECT_EQ(Text("infobox"), Count(total) + " presets selected for conversion");
    EXPECT_TRUE(Find("scan")->isEnabled());
    EXPECT_TRUE(Find("convert")->isEnabled());

    // Root, products in name order, opened; banks closed; every check box on.
    TreeViewItem* root = Tree().GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetItemName(), "Presets to convert");
    EXPECT_TRUE(root->isOpen());
    EXPECT_TRUE(Tree().GetTree().isRootItemVisible());
    std::vector<std::string> products;
    for (int p = 0; p < root->getNumSubItems(); ++p)
    {
        TreeViewItem* product = root->GetSubTreeItem(p);
        products.push_back(product->GetItemName());
        EXPECT_TRUE(product->isOpen()) << product->GetItemName();
        for (int b = 0; b < product->getNumSubItems(); ++b)
            EXPECT_FALSE(product->GetSubTreeItem(b)->isOpen());
    }
    EXPECT_EQ(products, (std::vector<std::string>{"Brenno V2", "Castrel V2", "Dorvik V2", "Frisal V", "Gashel V",
                                                  "Lumeq V2", "Pellam V2", "Quintar V", "Tembra V", "Vantor V"}));
    const auto leaves = Leaves();
    EXPECT_EQ(static_cast<int>(leaves.size()), total);
    EXPECT_TRUE(std::is_sorted(leaves.begin(), leaves.end()));
    EXPECT_TRUE(root->IsChecked());
    EXPECT_FALSE(root->IsPartiallySelected());

    // A preset's check box: the count follows; the root's check box changes everything and no text.
    TreeViewItem* product = root->GetSubTreeItem(0);
    TreeViewItem* bank = product->GetSubTreeItem(0);
    TreeViewItem* preset = bank->GetSubTreeItem(0);
    preset->itemClicked(MakeMouseEvent(preset->getOwnerView()));
    EXPECT_EQ(Text("infobox"), Count(total - 1) + " presets selected for conversion");
    EXPECT_TRUE(bank->IsPartiallySelected());
    EXPECT_TRUE(root->IsPartiallySelected());
    // From the partly checked state the first click clears everything and the second selects
    // everything. With 100 presets the selection goes from 99 to 0 to 100 while the text stays at
    // 99, so the engine is asked instead, and the conversion below starts with the full set.
    root->itemClicked(MakeMouseEvent(root->getOwnerView()));
    EXPECT_EQ(Panel().GetEngine().GetNbSelectedPresets(), 0);
    EXPECT_EQ(Text("infobox"), Count(total - 1) + " presets selected for conversion");
    root->itemClicked(MakeMouseEvent(root->getOwnerView()));
    EXPECT_EQ(Panel().GetEngine().GetNbSelectedPresets(), total);

    Press("convert");
    EXPECT_FALSE(Find("scan")->isEnabled());
    WaitForResults();
    ConversionEngine& engine = Panel().GetEngine();
    // The three counts do not overlap: a modified preset is not among the converted ones, though
    // it is saved too. With 100 presets, 5 of them renamed and 3 broken, 92 are converted and 97
    // files are written.
    const int converted = engine.GetNbConvertedPresets();
    const int modified = engine.GetNbModifiedPresets();
    const int failed = engine.GetNbFailedPresets();
    EXPECT_EQ(failed, counts.broken);
    EXPECT_EQ(modified, counts.renamed);
    EXPECT_EQ(converted + modified + failed, total);
    EXPECT_EQ(Text("infobox"), Count(converted) + " / " + Count(total) + " presets successfully converted");
    EXPECT_TRUE(Find("warningbox")->isVisible());
    EXPECT_EQ(Text("warningbox"), Count(modified) + " / " + Count(total) + " presets modified or renamed");
    EXPECT_TRUE(Find("errorbox")->isVisible());
    EXPECT_EQ(Text("errorbox"), "Failed to convert " + Count(failed) + " / " + Count(total) + " presets");
    EXPECT_TRUE(Find("convert")->isEnabled());

    // The presets, the conversion record and the states the tree colours its texts by.
    int files = 0;
    // Files ending in ".info" lie in the same folders but are not presets, so they are left out of
    // the count.
    for (fs::recursive_directory_iterator entry(DataFolder() / "Presets"), end; entry != end; ++entry)
        files += fs::is_regular_file(entry->status()) && entry->path().extension() != ".info" ? 1 : 0;
    EXPECT_EQ(files, converted + modified);
    const std::string record = ReadFile(mResources.Path() / "converted.csv");
    // Counting newlines counts presets because the record has one terminated line for each saved
    // preset and no heading.
    EXPECT_EQ(static_cast<int>(std::count(record.begin(), record.end(), '\n')), converted + modified);
    // Comparing the set of distinct states proves two things: each of the three outcomes occurred,
    // and no preset was left in a state from before the conversion.
    std::set<ConversionState> states;
    for (IConverter* converter : engine.GetConverters())
        for (const ConversionEntry& entry : converter->GetPresets())
            states.insert(entry.mState);
    EXPECT_EQ(states, (std::set<ConversionState>{kConverted, kConvertedModified, kFailed}));

    // A check box change hides the boxes; a box stays as it was otherwise.
    preset->itemClicked(MakeMouseEvent(preset->getOwnerView()));
    EXPECT_FALSE(Find("warningbox")->isVisible());
    EXPECT_FALSE(Find("errorbox")->isVisible());
}

// A set name in Latin-1, as the old products wrote them: the scan ended in a heap overflow and the
// program died. Now it shows in the tree as the same characters, and the preset converts.
TEST_F(ProgramWindow, ALatin1SetNameShowsAsItsCharactersAndConverts)
{
    // The names shown come from small text files at each level, not from the folder names:
    // NomPreset in "Set", NomBanque in "Bank" and NomInstrument in "Sound". The tree's middle
    // level shows the set name, so "Cordes" does not appear in it.
    const fs::path sound = DataFolder() / "Dorvik V2" / "save" / "Set" / "Bank" / "Sound";
    fs::create_directories(sound);
    fs::create_directories(DataFolder() / "Presets" / "Dorvik V3");
    // Each escape stands for one Latin-1 byte. It ends at the first character that is not a
    // hexadecimal digit, here the space and the "r", so the text needs no splitting.
    WriteFile(sound.parent_path().parent_path() / "NomPreset", "Sons \xe0 cordes ... s\xe9rie deux\n");
    WriteFile(sound.parent_path() / "NomBanque", "Cordes\n");
    WriteFile(sound / "NomInstrument", "Violon\n");
    WriteFile(sound / "Parametres", "SOME_LEVEL 0.5\n");
    ASSERT_TRUE(Open());
    Press("scan");
    WaitForResults();
    // The same characters in UTF-8 take two bytes each: e0 becomes c3 a0, and e9 becomes c3 a9.
    ASSERT_EQ(Leaves(), std::vector<std::string>{"Dorvik V2/Sons \xc3\xa0 cordes ... s\xc3\xa9rie deux/Violon"});
    TreeViewItem* bank = Tree().GetRootItem()->GetSubTreeItem(0)->GetSubTreeItem(0);
    EXPECT_EQ(bank->getUniqueName(), juce::String(juce::CharPointer_UTF8("Sons \xc3\xa0 cordes ... s\xc3\xa9rie deux")));
    Tree().GetRootItem()->GetSubTreeItem(0)->setOpen(true);
    bank->setOpen(true);
    // Painting needs the product and the bank open, otherwise the preset's row would not be drawn.
    // The image is dropped: drawing the converted name is the point.
    mWindow->getContentComponent()->createComponentSnapshot(mWindow->getContentComponent()->getLocalBounds());

    Press("convert");
    WaitForResults();
    // Counts as modified because the name on disk differs from the set name. The accented letter
    // is gone, so two spaces meet, and the folder name ends at the dots.
    EXPECT_EQ(Panel().GetEngine().GetNbModifiedPresets(), 1);
    EXPECT_TRUE(fs::is_regular_file(DataFolder() / "Presets" / "Dorvik V3" / "User" / "Sons  cordes ..." / "Violon"));
}

// No legacy tree is written here. A scan without results still creates the root item, so an empty
// result can be told from a tree that was never filled.
TEST_F(ProgramWindow, AScanThatFindsNothingSaysSo)
{
    ASSERT_TRUE(Open());
    Press("scan");
    WaitForResults();
    EXPECT_EQ(Text("infobox"), "No preset that require conversion has been detected on your system");
    ASSERT_NE(Tree().GetRootItem(), nullptr);
    EXPECT_EQ(Tree().GetRootItem()->GetItemName(), "Presets to convert");
    EXPECT_EQ(Tree().GetRootItem()->getNumSubItems(), 0);
    EXPECT_TRUE(Find("convert")->isEnabled());
}

// A folder takes the place of the temporary file. Its name contains the id of this process, which
// fits because the window converts in the same process. The folder inside keeps it from being
// empty, so a plain remove cannot clear the way.
TEST_F(ProgramWindow, ARecordThatCannotBeWrittenIsShownAsAFailure)
{
    const auto counts = WriteTree(2, false);
    // The record's temporary file cannot be created (for any user): the record is not written, and
    // no preset is saved that it does not list.
    fs::create_directories(mResources.Path() / ConvertedCsvTemporaryName(::getpid()) / "inside");
    ASSERT_TRUE(Open());
    Press("scan");
    WaitForResults();
    Press("convert");
    WaitForResults();
    EXPECT_EQ(Panel().GetEngine().GetNbConvertedPresets(), 0);
    EXPECT_EQ(Panel().GetEngine().GetNbFailedPresets(), counts.presets);
    EXPECT_EQ(Text("infobox"), "0 / " + Count(counts.presets) + " presets successfully converted");
    EXPECT_TRUE(Find("errorbox")->isVisible());
    EXPECT_EQ(Text("errorbox"), "Is a directory: failed to convert " + Count(counts.presets) + " / " +
                                    Count(counts.presets) + " presets, the conversion record could not be written");
    EXPECT_FALSE(fs::exists(mResources.Path() / "converted.csv"));
    int files = 0;
    // Counts files of every kind, ".info" included, since a conversion without a record must leave
    // nothing behind.
    for (fs::recursive_directory_iterator entry(DataFolder() / "Presets"), end; entry != end; ++entry)
        files += fs::is_regular_file(entry->status()) ? 1 : 0;
    EXPECT_EQ(files, 0);

    // With presets that fail to read as well, the line counts them all.
    WriteTree(25, true);
    Press("scan");
    WaitForResults();
    Press("convert");
    WaitForResults();
    const int failed = Panel().GetEngine().GetNbFailedPresets();
    // Unreadable presets and those held back for lack of a record end up in one number, which
    // therefore equals the whole selection.
    EXPECT_EQ(failed, Panel().GetEngine().GetNbSelectedPresets());
    EXPECT_EQ(Text("errorbox"), "Is a directory: failed to convert " + Count(failed) + " / " + Count(failed) +
                                    " presets, the conversion record could not be written");

    // Once the record is written again, the line goes with the next conversion that fails nothing.
    fs::remove_all(mResources.Path() / ConvertedCsvTemporaryName(::getpid()));
    // The tree just used contains broken presets, which would keep the error box visible. Starting
    // over with an intact one gives a conversion without failures.
    fs::remove_all(DataFolder());
    WriteTree(2, false);
    Press("scan");
    WaitForResults();
    Press("convert");
    WaitForResults();
    EXPECT_FALSE(Find("errorbox")->isVisible());
    EXPECT_TRUE(fs::exists(mResources.Path() / "converted.csv"));
}

TEST_F(ProgramWindow, ANewScanReplacesTheTreeThatStaysOnScreenMeanwhile)
{
    const auto counts = WriteTree(40, true);
    ASSERT_TRUE(Open());
    Press("scan");
    WaitForResults();
    Press("convert");
    WaitForResults();
    ASSERT_TRUE(Find("warningbox")->isVisible());

    for (int round = 0; round < 3; ++round)
    {
        // Fetched again in each round because the results of a scan replace the tree, and items of
        // the previous one must not be used after that.
        TreeViewItem* oldRoot = Tree().GetRootItem();
        TreeViewItem* oldPreset = oldRoot->GetSubTreeItem(0)->GetSubTreeItem(0)->GetSubTreeItem(0);
        Press("scan");
        EXPECT_FALSE(Find("warningbox")->isVisible());
        EXPECT_FALSE(Find("errorbox")->isVisible());
        // Clicks and painting on the old tree while the scan replaces the entries it showed.
        for (int click = 0; click < 20 && Panel().IsWorkerRunning(); ++click)
        {
            oldPreset->itemClicked(MakeMouseEvent(oldPreset->getOwnerView()));
            juce::Image image(juce::Image::ARGB, 200, 20, true);
            juce::Graphics g(image);
            oldPreset->paintItem(g, 200, 20);
        }
        WaitForResults();
        EXPECT_NE(Tree().GetRootItem(), nullptr);
        // The tree lists every preset, those converted earlier included; these are just not
        // selected. So the leaves match the total while the selection matches the broken ones.
        EXPECT_EQ(static_cast<int>(Leaves().size()), counts.presets);
        // Presets converted before are not offered again: only the failed ones are selected.
        EXPECT_EQ(Panel().GetEngine().GetNbSelectedPresets(), counts.broken);
    }
}

TEST_F(ProgramWindow, RepeatedScansConversionsAndTogglesWhileTheWorkersRun)
{
    WriteTree(60, true);
    ASSERT_TRUE(Open());
    // Every item of the tree on screen, toggled and painted while a worker runs.
    const auto touchTree = [&] {
        // Plain pointers into the current tree, valid only while its root stays in place. Before
        // the first scan has shown results there is no root, the list is empty and the loop below
        // does nothing.
        std::vector<TreeViewItem*> items;
        std::function<void(TreeViewItem*)> collect = [&](TreeViewItem* item) {
            items.push_back(item);
            for (int i = 0; i < item->getNumSubItems(); ++i)
                collect(item->GetSubTreeItem(i));
        };
        TreeViewItem* root = Tree().GetRootItem();
        if (root != nullptr)
            collect(root);
        juce::Image image(juce::Image::ARGB, 200, 20, true);
        juce::Graphics g(image);
        // Until the results replace the tree (the timer runs while the messages are pumped).
        const auto touching = [&] { return Tree().GetRootItem() == root && Panel().IsWorkerRunning(); };
        // Takes every seventh item, starting one further on each pass: 0, 7, 14, then 1, 8, 15.
        // Seven passes reach all items, and toggles are spread over the tree even if the worker
        // ends early. The check is repeated before each item because the pumping below may have
        // replaced the tree.
        for (int pass = 0; pass < 50 && touching() && !items.empty(); ++pass)
            for (std::size_t i = static_cast<std::size_t>(pass) % 7; i < items.size() && touching(); i += 7)
            {
                items[i]->itemClicked(MakeMouseEvent(items[i]->getOwnerView()));
                items[i]->paintItem(g, 200, 20);
                // The result is not needed: the call reads the selection while the worker is
                // changing the entries.
                Panel().GetEngine().GetNbSelectedPresets();
                Testing::PumpMessageLoop(1);
            }
    };
    for (int round = 0; round < 4; ++round)
    {
        Press("scan");
        touchTree();
        WaitForResults();
        // A stopped timer must also mean a finished worker, otherwise the next press would start
        // on top of a running one.
        ASSERT_FALSE(Panel().IsWorkerRunning());
        Press("convert");
        touchTree();
        WaitForResults();
        ASSERT_FALSE(Panel().IsWorkerRunning());
        EXPECT_TRUE(Find("scan")->isEnabled()) << round;
    }
}

TEST_F(ProgramWindow, ClosingDuringAScanWaitsForTheProductInProgress)
{
    WriteTree(300, false);
    ASSERT_TRUE(Open());
    Press("scan");
    // Waits until the scan has found something, so that the window is closed in the middle of the
    // work and not before it begins. The large tree keeps the scan going long enough for that.
    Testing::PumpMessageLoopUntil([&] { return Panel().GetEngine().GetNbSelectedPresets() > 0; }, 30000);
    const auto start = std::chrono::steady_clock::now();
    // Destroying the window has to end the worker first. The limit below is generous: it tells a
    // bounded wait from a hang and does not measure speed.
    mWindow.reset();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(20));
}

TEST_F(ProgramWindow, ClosingReleasesEachSharedObjectOnce)
{
    ASSERT_TRUE(Open());
    // Makes sure that the object exists and is in use as JUCE's default when Terminate releases
    // it. The next line likewise creates its singleton, because a check that an instance is gone
    // proves something only if there was one.
    juce::LookAndFeel::setDefaultLookAndFeel(CSingleton<JuceBrivantLib::BLookAndFeel>::getInstance());
    JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors::getInstance();
    ASSERT_TRUE(CSingleton<JuceBrivantLib::BrivantImageManager>::HasInstance());
    mWindow->Terminate();
    EXPECT_FALSE(CSingleton<JuceBrivantLib::BLookAndFeel>::HasInstance());
    EXPECT_FALSE(CSingleton<JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors>::HasInstance());
    EXPECT_FALSE(CSingleton<JuceBrivantLib::BrivantImageManager>::HasInstance());
    EXPECT_NE(&juce::LookAndFeel::getDefaultLookAndFeel(), nullptr);
    // A second call, and then the destructor, find everything released already. They must neither
    // release it again nor bring an instance back by asking for it.
    mWindow->Terminate();
    mWindow.reset();
    EXPECT_FALSE(CSingleton<JuceBrivantLib::BLookAndFeel>::HasInstance());
}
} // namespace Brivant
