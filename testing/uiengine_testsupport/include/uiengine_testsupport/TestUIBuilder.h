#pragma once

#include <string>

#include "uiengine/BasicParametersDescriptors.h"
#include "uiengine/UIBuilder.h"
#include "midimap/BasicMidiAssignmentManager.h"
#include "uiengine_testsupport/ParameterFixture.h"

namespace Brivant::Testing
{
/**
    A builder on the engine alone, for the tests of every UI library below the whole one: controllers
    on the process-wide parameter registry and parameters found by name, as the concrete builder
    does, with the host-less MIDI assignment manager and the preset store a test gives (none by default).
*/
class TestUIBuilder : public JuceBrivantLib::DeclarativeUI::UIBuilder
{
public:
    explicit TestUIBuilder(JuceBrivantLib::DeclarativeUI::SmartComponent* root,
                           JuceBrivantLib::IPresetManager* presetManager = nullptr)
        : UIBuilder(presetManager, JuceBrivantLib::BasicMidiAssignmentManager::getInstance(), root, 0)
    {
    }

    JuceBrivantLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t paramId, JuceBrivantLib::DeclarativeUI::SmartComponent* owner,
        JuceBrivantLib::DeclarativeUI::IViewControlled* view) override
    {
        return mControllers.CreateParameterController(paramId, owner, view);
    }

    /** The smallest registered id whose descriptor is named parameterName, else no parameter. */
    uint32_t GetParameterId(const std::string& /*componentName*/, const std::string& parameterName,
                            bool& /*internal*/) const override
    {
        auto* registry = JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors::getInstance();
        for (const uint32_t id : registry->GetParameterIds())
            if (registry->GetParameterDescriptor(id).mName == parameterName)
                return id;
        return JuceBrivantLib::DeclarativeUI::kNoParameter;
    }

private:
    BasicControllerGenerator mControllers;
};
} // namespace Brivant::Testing
