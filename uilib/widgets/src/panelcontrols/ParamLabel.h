#pragma once

#include <cstdint>
#include <string>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** The settings of a "param-label" element. */
struct ParamLabelAttributes
{
    std::string mUnit;
    int mMinValue = 0;
    int mMaxValue = 0;
};

/** A label showing one parameter as a whole number between two bounds, followed by a unit. */
class ParamLabel : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "param-label";

    static ParamLabel* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context);
    static ParamLabelAttributes ReadAttributes(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context);

    ParamLabel(const std::string& name, const ParamLabelAttributes& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~ParamLabel() override;

    /** Writes the value's text into the drawable text. */
    virtual void OnParameterChanged(uint32_t paramId) override;

    /** The shown whole number of a normalised value: truncated toward zero. */
    static int ScaledValue(float value, int minValue, int maxValue);

private:
    uint32_t mParamId;
    std::string mUnit;
    int mMinValue;
    int mMaxValue;
};
} // namespace Brivant::JuceBrivantLib
