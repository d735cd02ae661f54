/*
 * Drives a preset loader with simulated mouse presses and compares what it reports with an
 * expected list. A journal object subscribes to the loader in several ways and also stands in for
 * the menu, so signals, clicks, menu runs and selection changes land in one vector whose order can
 * be checked. The loader is either built from markup or created directly on a manager, and its
 * shown text is compared with the selected preset, because the two may differ. No real menu opens:
 * a test chooses the answer before it clicks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "uiengine/ElementRegistry.h"
#include "PresetLoaderComponent.h"
#include "PresetMenuFixture.h"
#include "skin/colours/BColour.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::PresetMenuFixture;

namespace
{
/** Writes the loader's signals, clicks and menu runs into one journal. */
class LoaderJournal : public Slots, public ISmartComponentListener
{
public:
    explicit LoaderJournal(PresetLoaderComponent& loader) : ISmartComponentListener("journal"), mLoader(loader)
    {
        // The slot must be registered before the connection below, which refers to it by name.
        RegisterSlot("Record", kSignalString, std::function<void(const std::string&)>([this](const std::string& text) {
                         mEntries.push_back("open " + text);
                     }));
        // EXPECT is used because a fatal ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(SignalConnector(&loader, this).Connect("PresetLoader_OpenPopup", "Record"));
        mMouse = loader.mMouseDownSignal.connect([this](const std::string& text) { mEntries.push_back("mouse " + text); });
        mChanged =
            loader.mComponentChanged.connect([this](const std::string& text) { mEntries.push_back("changed " + text); });
        loader.AddListener(this);
    }
    // Only the listener has to be removed by hand; the two scoped connections disconnect
    // themselves when the members are destroyed. The journal refers to the loader here, so it must
    // be destroyed before the loader.
    ~LoaderJournal() override { mLoader.RemoveListener(this); }
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&) override
    {
        mEntries.push_back("clicked " + component->getName().toStdString());
    }
    /** Makes the loader's menu record its run and answer choice. */
    void Answer(PresetLoaderComponent& loader, int choice)
    {
        // The choice is copied but the journal is captured by pointer, so the loader must not be
        // clicked once the journal is gone. A later call replaces the runner, which lets one test
        // give different answers in turn.
        loader.GetPopup().SetMenuRunner([this, choice](juce::PopupMenu&, const juce::PopupMenu::Options&) {
            mEntries.push_back("menu");
            return choice;
        });
    }
    std::vector<std::string> mEntries;

private:
    PresetLoaderComponent& mLoader;
    boost::signals2::scoped_connection mMouse;
    boost::signals2::scoped_connection mChanged;
};

class PresetLoader : public PresetMenuFixture
{
protected:
    // The base fixture is constructed before this member, so its manager already exists when the
    // loader is built on it.
    PresetLoaderComponent mLoader{"Loader", mManager, 2};
};

TEST_F(PresetLoader, ModeAttributeChoosesTheMenuKind)
{
    EXPECT_NE(ElementRegistry::FindComponent("presetloader"), nullptr);
    // The words are matched exactly: "multi" gives 1, while "Multi" and the unknown "both" end up
    // at 2, the same as "all".
    const std::pair<const char*, int> cases[] = {
        {R"(mode="single")", 0}, {R"(mode="multi")", 1}, {R"(mode="all")", 2},
        {R"(mode="Multi")", 2},  {R"(mode="both")", 2},  {"", 2}};
    for (const auto& [attribute, mode] : cases)
    {
        SCOPED_TRACE(attribute);
        ASSERT_TRUE(Build(std::string(R"(<rootnode><components x="0" y="0" w="200" h="100">)") +
                          R"(<presetloader title="L" x="0" y="0" w="100" h="20" )" + attribute +
                          "/></components></rootnode>"));
        auto* loader = Find<PresetLoaderComponent>("L");
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->GetPopup().GetMode(), mode);
    }
}

TEST_F(PresetLoader, AClickOpensTheMenuAndShowsThePickedPreset)
{
    Add({{"Alpha", "Core", "Lead", true}, {"Bravo", "Core", "Bass", true}});
    LoaderJournal journal(mLoader);
    // Menu results count from 1 because JUCE returns 0 for a menu closed without a choice. Here 2
    // picks Bravo, the second of the two presets.
    journal.Answer(mLoader, 2);
    mLoader.mouseDown(MakeMouseEvent(&mLoader));
    // The click is reported through all three routes before the menu runs, and the change is
    // announced last, once the choice is known.
    EXPECT_EQ(journal.mEntries,
              (std::vector<std::string>{"open Loader", "mouse Loader", "clicked Loader", "menu", "changed Loader"}));
    EXPECT_EQ(mLoader.GetSelectedPreset().name, "Bravo");
    EXPECT_EQ(mLoader.mText, "Bravo");

    // Dismissing the menu keeps the preset and announces nothing more.
    journal.mEntries.clear();
    journal.Answer(mLoader, 0);
    mLoader.mouseDown(MakeMouseEvent(&mLoader));
    EXPECT_EQ(journal.mEntries, (std::vector<std::string>{"open Loader", "mouse Loader", "clicked Loader", "menu"}));
    EXPECT_EQ(mLoader.GetSelectedPreset().name, "Bravo");
    EXPECT_EQ(mLoader.mText, "Bravo");
}

TEST_F(PresetLoader, ADisabledLoaderIsDimmedAndIgnoresClicks)
{
    Add({{"Alpha", "Core"}});
    LoaderJournal journal(mLoader);
    // The runner would pick Alpha if it were asked, so the empty journal and the default id below
    // show that the click stopped before both the signals and the menu.
    journal.Answer(mLoader, 1);
    mLoader.setEnabled(false);
    EXPECT_EQ(mLoader.mForegroundColour, mLoader.mDisabledColour);
    mLoader.mouseDown(MakeMouseEvent(&mLoader));
    EXPECT_TRUE(journal.mEntries.empty());
    EXPECT_EQ(mLoader.GetSelectedPreset(), PresetDataId());

    mLoader.setEnabled(true);
    EXPECT_EQ(mLoader.mForegroundColour, kNoColour);
}

TEST_F(PresetLoader, WithoutACatalogueAClickLogsAndKeepsThePreset)
{
    // This manager has no catalogue, so asking it for one throws. The loader catches that and logs
    // the text of the exception after its own prefix; the click itself is still reported, but no
    // change follows.
    BasicPresetManager bare;
    PresetLoaderComponent loader("Bare", bare, 2);
    PresetDataId shown;
    shown.name = "Shown";
    loader.SetPreset(shown, false);
    LoaderJournal journal(loader);
    EXPECT_NO_THROW(loader.mouseDown(MakeMouseEvent(&loader)));
    EXPECT_EQ(journal.mEntries, (std::vector<std::string>{"open Bare", "mouse Bare", "clicked Bare"}));
    EXPECT_EQ(loader.GetSelectedPreset(), shown);
    EXPECT_EQ(loader.mText, "Shown");
    EXPECT_EQ(mGuiLog.Messages("gui", "error").back(),
              "PresetLoaderComponent Bare : cannot open the preset menu : The preset Browser Controller hasn't been "
              "created yet");
}

TEST_F(PresetLoader, SetPresetShowsTheNameAndAnnouncesOnlyWhenAsked)
{
    LoaderJournal journal(mLoader);
    PresetDataId id;
    id.name = "Quiet";
    id.bank = "Core";
    mLoader.SetPreset(id, false);
    EXPECT_EQ(mLoader.mText, "Quiet");
    EXPECT_EQ(mLoader.GetSelectedPreset(), id);
    EXPECT_TRUE(journal.mEntries.empty());

    id.name = "Loud";
    mLoader.SetPreset(id, true);
    EXPECT_EQ(mLoader.mText, "Loud");
    EXPECT_EQ(journal.mEntries, std::vector<std::string>{"changed Loader"});

    // The flag is set directly, so the loader has to be told to refresh its text. The star belongs
    // to the text alone: the selected preset is still named "Loud".
    mManager.mState.modified = true;
    mLoader.UpdateDisplayedName();
    EXPECT_EQ(mLoader.mText, "Loud*");
    EXPECT_EQ(mLoader.GetSelectedPreset().name, "Loud");
    mManager.mState.modified = false;
    mLoader.UpdateDisplayedName();
    EXPECT_EQ(mLoader.mText, "Loud");

    mLoader.ClearPreset();
    EXPECT_EQ(mLoader.mText, "");
    EXPECT_EQ(mLoader.GetSelectedPreset(), PresetDataId());
    // Still the single entry from "Loud": clearing resets text and selection without announcing a
    // change.
    EXPECT_EQ(journal.mEntries, std::vector<std::string>{"changed Loader"});

    mLoader.SetShowFilterSection(false);
    EXPECT_FALSE(mLoader.GetPopup().GetShowFilterSection());
}
} // namespace
