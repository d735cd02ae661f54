/*
 * Gives tests a parameter registry of their own, plus the parts that tie views to it.
 * ParameterFixture drops the process-wide registry around each test, and its helpers fill and read
 * the instance that getInstance then returns. Views built with mGenerator get their controllers
 * from BasicControllerGenerator, which also registers them as listeners, and RecordingView logs
 * the changes it is told about.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uiengine/BasicParametersDescriptors.h"
#include "uiengine/IViewControlled.h"

namespace Brivant::Testing
{
/** Makes BasicParameterControllers, as BasicUIBuilder does, without a builder. */
class BasicControllerGenerator : public JuceBrivantLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    JuceBrivantLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t paramId, JuceBrivantLib::DeclarativeUI::SmartComponent*,
        JuceBrivantLib::DeclarativeUI::IViewControlled* view) override
    {
        // No copy of the pointer is kept here, so the controller's lifetime is up to whoever
        // receives it.
        auto* controller = new JuceBrivantLib::DeclarativeUI::BasicParameterController(paramId, view);
        JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors::getInstance()->AddListener(paramId, view);
        return controller;
    }
};

/** A fresh parameter registry for each test, with helpers to fill it. */
class ParameterFixture : public ::testing::Test
{
protected:
    using Descriptors = JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors;

    // Releasing here as well as in TearDown also discards parameters left by code that ran outside
    // this fixture. A derived fixture that overrides SetUp has to call this one before it
    // registers anything.
    void SetUp() override { Descriptors::ReleaseInstance(); }
    void TearDown() override { Descriptors::ReleaseInstance(); }

    static void Register(uint32_t id, const std::string& name, float value = 0.5f,
                         const std::vector<std::string>& texts = {}, float defaultValue = 0.5f)
    {
        JuceBrivantLib::DeclarativeUI::ParameterDescriptor descriptor;
        descriptor.mId = id;
        descriptor.mName = name;
        descriptor.mValue = value;
        descriptor.mDefaultValue = defaultValue;
        descriptor.mTexts = texts;
        // Texts make a parameter discrete: {"Off", "On"} sets the flag, an empty list leaves it
        // false.
        descriptor.mDiscrete = !texts.empty();
        Descriptors::getInstance()->RegisterParameter(descriptor);
    }

    static float Value(uint32_t id) { return Descriptors::getInstance()->GetParameterDescriptor(id).mValue; }

    BasicControllerGenerator mGenerator;
};

/** A bound view that records every OnParameterChanged into a shared journal. */
class RecordingView : public JuceBrivantLib::DeclarativeUI::IViewControlled
{
public:
    RecordingView(JuceBrivantLib::DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& ids, std::vector<std::string>& journal, std::string tag,
                  JuceBrivantLib::DeclarativeUI::SmartComponent* owner = nullptr)
        : IViewControlled(generator, ids, owner), mJournal(journal), mTag(std::move(tag))
    {
    }
    void OnParameterChanged(uint32_t paramId) override
    {
        // With the tag "gain", a change of parameter 7 is logged as "gain:7" and kNoParameter as
        // "gain:none".
        mJournal.push_back(mTag + ":" + (paramId == JuceBrivantLib::DeclarativeUI::kNoParameter ? std::string("none")
                                                                                                  : std::to_string(paramId)));
    }

private:
    // A reference, so views can share one journal that shows the order of calls across them; it
    // must outlive them all.
    std::vector<std::string>& mJournal;
    std::string mTag;
};
} // namespace Brivant::Testing
