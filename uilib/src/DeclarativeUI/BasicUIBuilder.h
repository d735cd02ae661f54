#pragma once

#include "DeclarativeUI/UIBuilder.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/** The concrete builder: controllers on the process-wide parameter registry, parameters resolved by name. */
class BasicUIBuilder : public UIBuilder
{
public:
    /** A builder for root using the process-wide preset store and MIDI assignment manager. */
    explicit BasicUIBuilder(SmartComponent* root);
    ~BasicUIBuilder() override = default;

    IParameterController* CreateParameterController(uint32_t paramId, SmartComponent* owner, IViewControlled* view) override;
    void LogParameters() override;
    /** The smallest registered id whose descriptor is named parameterName, else no parameter. */
    uint32_t GetParameterId(const std::string& componentName, const std::string& parameterName, bool& internal) const override;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
