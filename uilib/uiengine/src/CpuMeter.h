#pragma once

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/** Shows the value in [0, 1] of its parameter as up to eleven vertical bars. */
class CpuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    CpuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~CpuMeter() override = default;

    void DrawComponent(juce::Graphics& g) override;
    void OnParameterChanged(uint32_t paramId) override;

    /** The value times 10, rounded half up. */
    int GetLevel() const { return mLevel; }

private:
    int mLevel = 0;
};
} // namespace Brivant::JuceBrivantLib
