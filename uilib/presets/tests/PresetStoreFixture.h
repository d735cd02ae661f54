/*
 * Gives a test a parameter registry, a preset manager and a presets root that carry nothing over
 * from the previous test. The registry is a process-wide instance, so it is released around every
 * test, and the static helpers reach it through getInstance; the manager belongs to the fixture
 * and gets its root in SetUp. A derived fixture with its own SetUp has to call this one first, or
 * the manager has no root and AttachCatalogue no folder for its file. The listener turns
 * notifications into text, so a test can compare a whole sequence at once.
 */
#pragma once

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <string>
#include <vector>

#include "uiengine/BasicParametersDescriptors.h"
#include "presets/BasicPresetManager.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "presets/browser/PresetBrowserController.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"

namespace Brivant::Testing
{
/** Records every notification of a preset manager as a short text. */
class RecordingPresetListener : public JuceBrivantLib::IPresetManager::IListener
{
public:
    // Keeps a reference to journal, which must outlive the listener. Two listeners with different
    // tags can share one journal, which then shows the order in which they were told.
    explicit RecordingPresetListener(std::vector<std::string>& journal, std::string tag = "")
        : mJournal(journal), mTag(std::move(tag))
    {
    }
    void OnPresetManagerChanged() override { mJournal.push_back(mTag + "manager"); }
    void OnCurrentPresetChanged() override { mJournal.push_back(mTag + "current"); }
    void OnPresetChanged(const JuceBrivantLib::PresetDataId& preset, bool isChild) override
    {
        // The tag is put in front without a separator: tag "a:" and a child preset Deep give
        // "a:preset Deep child".
        mJournal.push_back(mTag + "preset " + preset.name + (isChild ? " child" : ""));
    }

private:
    std::vector<std::string>& mJournal;
    std::string mTag;
};

/**
    A fresh parameter registry and a preset manager whose presets root is a temporary folder, with
    helpers to fill the registry and to make presets.
*/
class PresetStoreFixture : public ::testing::Test
{
protected:
    using Descriptors = JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors;

    // The body runs after the members are built, so mManager already exists when the old registry
    // is dropped. Likewise the destructor releases the registry while mManager is still alive.
    PresetStoreFixture() { Descriptors::ReleaseInstance(); }
    ~PresetStoreFixture() override { Descriptors::ReleaseInstance(); }

    void SetUp() override
    {
        boost::filesystem::create_directories(mRoot);
        mManager.SetPresetsRoot(mRoot.string());
    }

    /** Registers a value parameter in group (the registry's reserved integer). */
    static void Register(uint32_t id, const std::string& name, float value = 0.5f, int32_t group = 0)
    {
        JuceBrivantLib::DeclarativeUI::ParameterDescriptor descriptor;
        descriptor.mId = id;
        descriptor.mName = name;
        descriptor.mValue = value;
        descriptor.mReserved = group;
        Descriptors::getInstance()->RegisterParameter(descriptor);
    }

    /** Registers a data parameter holding bytes. */
    static void RegisterData(uint32_t id, const std::string& name, const std::string& bytes)
    {
        // Registers first, with the default value 0.5 and group 0, then attaches the bytes to the
        // id.
        Register(id, name);
        SetData(id, bytes);
    }

    static void SetValue(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, false); }

    static void SetData(uint32_t id, const std::string& bytes)
    {
        // The length is passed beside the pointer, so zero bytes inside the data count as data.
        Descriptors::getInstance()->SetParameterData(
            id, JuceBrivantLib::DeclarativeUI::ParameterDataBlock{bytes.data(), static_cast<uint32_t>(bytes.size())},
            false);
    }

    static float Value(uint32_t id) { return Descriptors::getInstance()->GetParameterDescriptor(id).mValue; }

    static std::string Data(uint32_t id)
    {
        const auto descriptor = Descriptors::getInstance()->GetParameterDescriptor(id);
        // A parameter without data reads as an empty string, the same as one holding zero bytes.
        if (descriptor.mData == nullptr)
            return {};
        return std::string(reinterpret_cast<const char*>(descriptor.mData), descriptor.mDataSize);
    }

    static JuceBrivantLib::PresetData MakePreset(const std::string& name, const std::string& bank,
                                                 JuceBrivantLib::InstrumentIndex instrument = 2)
    {
        JuceBrivantLib::PresetData preset;
        preset.id.name = name;
        preset.id.bank = bank;
        preset.id.instrument = instrument;
        return preset;
    }

    /** The file SavePresetToStore writes for id (as a user preset unless factory is kept). */
    std::string StoredPath(JuceBrivantLib::PresetDataId id, bool factory = false) const
    {
        // id is a copy. Its own factory flag is overwritten, so the path of a factory preset needs
        // factory passed as true.
        id.factory = factory;
        return JuceBrivantLib::GetPresetFilePath(
            id, mRoot.string() + "/" + JuceBrivantLib::GetInstrumentFullName(id.instrument));
    }

    /** Gives the manager an empty catalogue (a new file: catalogues persist) and returns it. */
    JuceBrivantLib::PresetBrowserController& AttachCatalogue()
    {
        // Counts up before use: presets-1.db, then presets-2.db, both inside the presets root.
        const std::string path = (mRoot / ("presets-" + std::to_string(++mCatalogues) + ".db")).string();
        mManager.SetPresetBrowserController(mManager.CreatePresetBrowserController(path, {}, "Polydeck", false));
        return mManager.GetPresetBrowserController();
    }

    // Declaration order matters: mRoot is built from mTemp, and mManager, declared last, is
    // destroyed first, while its folder and the log capture still exist.
    TempFolder mTemp;
    boost::filesystem::path mRoot = mTemp.Path() / "presets";
    LogCapture mLog{{"preset", "timing", "common"}};
    int mCatalogues = 0;
    JuceBrivantLib::BasicPresetManager mManager;
};
} // namespace Brivant::Testing
