#pragma once

#include <memory>
#include <string>

#include "../../../tests/support/BuilderFixture.h"
#include "Preset/BasicPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "foundation/Singleton.h"

namespace Brivant::Testing
{
/**
    A builder fixture whose process-wide preset store holds a fresh catalogue controller, with
    helpers that record presets in it. The controller is removed again at tear-down.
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

    /** Records a preset file (the file itself is not written) and returns its key. */
    int AddPreset(const std::string& name, const std::string& pack, const std::string& type, bool factory,
                  JuceBrivantLib::InstrumentIndex instrument = 2, const std::string& designer = "Ann")
    {
        PresetDataId id;
        id.name = name;
        id.bank = pack;
        id.type = type;
        id.factory = factory;
        id.instrument = instrument;
        id.soundDesigner = designer;
        return mController->addOrUpdatePreset(id, (mFolder.Path() / (pack + "_" + name)).string(), 1, true);
    }

    PresetBrowserController* mController = nullptr;
};
} // namespace Brivant::Testing
