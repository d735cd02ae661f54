#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "presets/BasicPresetManager.h"
#include "presetfiles/PresetFiles.h"
#include "presets/browser/PresetBrowserController.h"
#include "dialogs/BrivantDialog.h"
#include "foundation/Singleton.h"

namespace Brivant::Testing
{
/**
    A builder fixture whose process-wide preset store holds a fresh catalogue controller and is the
    builder's preset store, with helpers that record presets in it. The controller is removed again
    at tear-down.
*/
class BrowserFixture : public BuilderFixture
{
protected:
    using PresetBrowserController = JuceBrivantLib::PresetBrowserController;
    using PresetDataId = JuceBrivantLib::PresetDataId;

    void SetUp() override
    {
        BuilderFixture::SetUp();
        auto controller = std::make_unique<PresetBrowserController>((mFolder.Path() / "presets.db").string(),
                                                                    std::vector<std::string>{}, "", false, false);
        mController = controller.get();
        Manager().SetPresetBrowserController(std::move(controller));
    }
    void TearDown() override
    {
        BuilderFixture::TearDown();
        Manager().SetPresetBrowserController(nullptr);
        mController = nullptr;
    }

    static JuceBrivantLib::BasicPresetManager& Manager()
    {
        return *CSingleton<JuceBrivantLib::BasicPresetManager>::getInstance();
    }
    /** A builder handing the process-wide preset store to what it builds. */
    std::unique_ptr<UIBuilder> MakeBuilder() override
    {
        return std::make_unique<TestUIBuilder>(mRoot.get(), &Manager());
    }

    /** Writes a preset file named pack + "_" + name in the fixture's folder, records it and returns its key. */
    int AddPreset(const std::string& name, const std::string& pack, const std::string& type, bool factory,
                  JuceBrivantLib::InstrumentIndex instrument = 2, const std::string& designer = "Ann")
    {
        JuceBrivantLib::PresetData preset;
        PresetDataId& id = preset.id;
        id.name = name;
        id.bank = pack;
        id.type = type;
        id.factory = factory;
        id.instrument = instrument;
        id.soundDesigner = designer;
        const std::string path = (mFolder.Path() / (pack + "_" + name)).string();
        EXPECT_TRUE(JuceBrivantLib::WritePresetFile(path, preset));
        return mController->addOrUpdatePreset(id, path, 1, true);
    }

    /**
        Runs action; each time dialog shows during it, its title and message are kept and answer
        closes it (for instance by clicking one of its buttons).
    */
    void RunAnswering(JuceBrivantLib::BrivantDialog& dialog, const std::function<void()>& action,
                      const std::function<void(JuceBrivantLib::BrivantDialog&)>& answer)
    {
        bool polling = true;
        bool answered = false;
        std::function<void()> poll;
        poll = [&] {
            // One answer per showing: the window closes a moment after the click.
            if (!dialog.isShowing())
                answered = false;
            else if (!answered)
            {
                answered = true;
                mDialogTitles.push_back(dialog.GetTitle());
                mDialogMessages.push_back(dialog.GetMessageLabel().getText().toStdString());
                answer(dialog);
            }
            if (polling)
                juce::Timer::callAfterDelay(20, poll);
        };
        juce::Timer::callAfterDelay(20, poll);
        action();
        polling = false;
        // Lets the last scheduled poll run while its captures are alive.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
    static void ClickCancel(JuceBrivantLib::BrivantDialog& dialog) { dialog.GetButton(0)->triggerClick(); }
    static void ClickOk(JuceBrivantLib::BrivantDialog& dialog) { dialog.GetButton(1)->triggerClick(); }

    PresetBrowserController* mController = nullptr;
    std::vector<std::string> mDialogTitles;
    std::vector<std::string> mDialogMessages;
};
} // namespace Brivant::Testing
