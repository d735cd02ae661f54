#pragma once

#include "uiengine/UIBuilder.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/** The concrete builder: controllers on the process-wide parameter registry, parameters resolved by name. */
class BasicUIBuilder : public UIBuilder
{
public:
    /** A builder for root using the process-wide preset store and MIDI assignment manager. */
    explicit BasicUIBuilder(SmartComponent* root);
    ~BasicUIBuilder() override = default;

    /** A BasicParameterController on the registry's descriptor of paramId, with view (when not null) bound to it. */
    IParameterController* CreateParameterController(uint32_t paramId, SmartComponent* owner, IViewControlled* view) override;
    /** Logs name, id and value of the descriptors of ids 0 to the number of registered descriptors - 1, a line each. */
    void LogParameters() override;
    /** The smallest registered id whose descriptor is named parameterName, else no parameter. */
    uint32_t GetParameterId(const std::string& componentName, const std::string& parameterName, bool& internal) const override;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
