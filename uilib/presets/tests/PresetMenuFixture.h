#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine/SmartComponent.h"
#include "uiengine/UIBuilder.h"
#include "midimap/BasicMidiAssignmentManager.h"
#include "presets/browser/PresetBrowserController.h"
#include "browser/PresetSavePopup.h"
#include "PresetStoreFixture.h"
#include "logcapture/LogCapture.h"

namespace Brivant::Testing
{
/**
    A menu written out as text: "id:name" for an entry, "name{...}" for a submenu, "|" for a
    separator, "#name" for a header; a ticked item carries "*" after its name.
*/
inline std::string DescribeMenu(const juce::PopupMenu& menu)
{
    std::string text;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (!text.empty())
            text += " ";
        const std::string tick = item.isTicked ? "*" : "";
        if (item.isSeparator)
            text += "|";
        else if (item.isSectionHeader)
            text += "#" + item.text.toStdString();
        else if (item.subMenu != nullptr)
            text += item.text.toStdString() + tick + "{" + DescribeMenu(*item.subMenu) + "}";
        else
            text += std::to_string(item.itemID) + ":" + item.text.toStdString() + tick;
    }
    return text;
}

/** A save popup without its form, enough for components that look it up. */
class BareSavePopup : public JuceBrivantLib::PresetSavePopup
{
public:
    using PresetSavePopup::PresetSavePopup;
    void UpdateAfterChildrenLoading() override {}
};

/** A UI builder handing the given preset manager to the preset components; no parameter controllers. */
class PresetUIBuilder : public JuceBrivantLib::DeclarativeUI::UIBuilder
{
public:
    PresetUIBuilder(JuceBrivantLib::IPresetManager* manager, JuceBrivantLib::DeclarativeUI::SmartComponent* root)
        : UIBuilder(manager, CSingleton<JuceBrivantLib::BasicMidiAssignmentManager>::getInstance(), root, 0)
    {
    }
    JuceBrivantLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t, JuceBrivantLib::DeclarativeUI::SmartComponent*, JuceBrivantLib::DeclarativeUI::IViewControlled*) override
    {
        return nullptr;
    }
    void LogParameters() override {}
    /** "bare-save-popup": a BareSavePopup. */
    JuceBrivantLib::DeclarativeUI::SmartComponent* CreateCustomComponent(const xml_tools::XmlNode* node,
                                                                         const std::string& name) override
    {
        if (std::string(node->name()) != "bare-save-popup")
            return nullptr;
        return new BareSavePopup(name, *GetPresetManager(), false);
    }
    uint32_t GetParameterId(const std::string&, const std::string&, bool&) const override { return 0xFFFFFFFFu; }
};

/** A preset store with a catalogue and helpers to record presets in it. */
class PresetMenuFixture : public PresetStoreFixture
{
protected:
    struct Entry
    {
        std::string name;
        std::string bank;
        std::string type = "Lead";
        bool factory = false;
        JuceBrivantLib::PresetMode mode = JuceBrivantLib::Single;
        JuceBrivantLib::InstrumentIndex instrument = 2;
    };

    void SetUp() override
    {
        PresetStoreFixture::SetUp();
        AttachCatalogue();
    }

    /** Records presets in the catalogue (each with its own file path). */
    void Add(const std::vector<Entry>& entries)
    {
        for (const Entry& entry : entries)
        {
            JuceBrivantLib::PresetDataId id = MakePreset(entry.name, entry.bank, entry.instrument).id;
            id.type = entry.type;
            id.factory = entry.factory;
            id.mode = entry.mode;
            id.soundDesigner = "Ann";
            mManager.GetPresetBrowserController().addOrUpdatePreset(
                id, "/catalogue/" + entry.bank + "/" + entry.name + "/" + std::to_string(++mAdded), 1, true);
        }
    }

    static std::vector<std::string> Names(const std::vector<JuceBrivantLib::PresetDataId>& ids)
    {
        std::vector<std::string> names;
        for (const auto& id : ids)
            names.push_back(id.name);
        return names;
    }

    /** Builds a description (written as a file) into a fresh root with the fixture's manager. */
    bool Build(const std::string& description)
    {
        mBuilder.reset();
        mRootComponent = std::make_unique<JuceBrivantLib::DeclarativeUI::SmartComponent>("MAIN_PANEL");
        mBuilder = std::make_unique<PresetUIBuilder>(&mManager, mRootComponent.get());
        return mBuilder->BuildUI(mTemp.WriteFile("ui/main.xml", description).string(), "");
    }

    template <typename T = JuceBrivantLib::DeclarativeUI::SmartComponent>
    T* Find(const std::string& name) const
    {
        return dynamic_cast<T*>(mBuilder->FindComponent(name));
    }

    LogCapture mGuiLog{{"gui"}};
    int mAdded = 0;
    std::unique_ptr<JuceBrivantLib::DeclarativeUI::SmartComponent> mRootComponent;
    std::unique_ptr<PresetUIBuilder> mBuilder;
};
} // namespace Brivant::Testing
