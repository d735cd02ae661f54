/*
 * Supplies the parts of UIBuilder that depend on the process-wide registry and managers. The
 * constructor hands the shared preset and MIDI singletons to the base class, and the other methods
 * fetch the registry singleton on each call, so every builder sees the same parameters.
 */
#include "builder/BasicUIBuilder.h"

#include <iomanip>
#include <sstream>

#include "uiengine/BasicParametersDescriptors.h"
#include "midimap/BasicMidiAssignmentManager.h"
#include "presets/BasicPresetManager.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
BasicUIBuilder::BasicUIBuilder(SmartComponent* root)
    : UIBuilder(CSingleton<BasicPresetManager>::getInstance(), CSingleton<BasicMidiAssignmentManager>::getInstance(), root, 0)
{
}

IParameterController* BasicUIBuilder::CreateParameterController(uint32_t paramId, SmartComponent* /*owner*/,
                                                                IViewControlled* view)
{
    // The controller is returned as a raw pointer and nothing here keeps it. The view is given to
    // the controller and also registered as listener for the same id.
    auto* controller = new BasicParameterController(paramId, view);
    BasicParametersDescriptors::getInstance()->AddListener(paramId, view);
    return controller;
}

void BasicUIBuilder::LogParameters()
{
    BasicParametersDescriptors* registry = BasicParametersDescriptors::getInstance();
    const size_t count = registry->GetParameterIds().size();
    for (size_t i = 0; i < count; ++i)
    {
        const ParameterDescriptor descriptor = registry->GetParameterDescriptor(static_cast<uint32_t>(i));
        std::ostringstream line;
        // A width applies to the next field only and is therefore set again for each one, while
        // left alignment lasts for the whole stream. A name longer than 20 characters is not cut
        // and shifts the rest of its line.
        line << std::left << "Param: " << std::setw(20) << descriptor.mName << " - Id:" << std::setw(6) << i
             << " - Val: " << std::setw(6) << descriptor.mValue;
        BrivantLog("gui", kLogNotice, line.str());
    }
}

uint32_t BasicUIBuilder::GetParameterId(const std::string& /*componentName*/, const std::string& parameterName,
                                        bool& /*internal*/) const
{
    BasicParametersDescriptors* registry = BasicParametersDescriptors::getInstance();
    // The comparison is exact, including case, and the first match ends the walk. With duplicate
    // names the result therefore follows the order in which GetParameterIds lists the ids.
    for (const uint32_t id : registry->GetParameterIds())
        if (registry->GetParameterDescriptor(id).mName == parameterName)
            return id;
    return kNoParameter;
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
