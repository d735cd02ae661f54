/*
 * Turns a parameter value into the text of a label, such as "63 ms" for 0.5 between 0 and 127 with
 * the unit "ms". Create reads the bounds and unit from XML and builds the label. Each parameter
 * change then runs ScaledValue and stores the result in mText before asking for a repaint.
 */
#include "panelcontrols/ParamLabel.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "tooltips/TooltipManager.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
ParamLabelAttributes ParamLabel::ReadAttributes(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context)
{
    using DeclarativeUI::UIBuilderUtils::GetAttribute;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    ParamLabelAttributes attributes;
    if (const xml_tools::XmlAttribute* unit = GetAttribute("unit", node, style))
        attributes.mUnit = DeclarativeUI::ReplaceAll(std::string(unit->value()), context.mMacros);
    const xml_tools::XmlAttribute* minimum = GetAttribute("min-val", node, style);
    // Each bound may come from the node or its style, and is checked as required before its value
    // is read below. The unit is optional and stays empty when absent.
    xml_tools::RequiredAttribute(minimum, "min-val");
    const xml_tools::XmlAttribute* maximum = GetAttribute("max-val", node, style);
    xml_tools::RequiredAttribute(maximum, "max-val");
    attributes.mMinValue = CheckedNumbers::ReadInt(minimum->value(), INT_MIN, INT_MAX);
    attributes.mMaxValue = CheckedNumbers::ReadInt(maximum->value(), INT_MIN, INT_MAX);
    return attributes;
}

ParamLabel* ParamLabel::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    auto label = std::make_unique<ParamLabel>(name, ReadAttributes(node, context), context.mGenerator, parameters.id);
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(label.get(), label.get());
    return label.release();
}

ParamLabel::ParamLabel(const std::string& name, const ParamLabelAttributes& attributes,
                       DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name),
      IViewControlled(generator, paramId, this),
      mParamId(paramId),
      mUnit(attributes.mUnit),
      mMinValue(attributes.mMinValue),
      mMaxValue(attributes.mMaxValue)
{
    // Gives the label its text before any change arrives. The call belongs in the body because it
    // uses the unit and bounds initialised above; inside a constructor it resolves to this class's
    // own version.
    OnParameterChanged(mParamId);
}

ParamLabel::~ParamLabel() = default;

int ParamLabel::ScaledValue(float value, int minValue, int maxValue)
{
    // The span is taken in 64 bits and the result kept in range: bounds far apart must not overflow.
    const auto span = static_cast<float>(static_cast<long long>(maxValue) - static_cast<long long>(minValue));
    // A minimum above the maximum makes the span negative, so the number falls as the value rises:
    // 0.25 between 10 and 0 gives 7.5, returned as 7.
    const float scaled = value * span + static_cast<float>(minValue);
    // The negated test also catches NaN, for which every ordered comparison is false, so the cast
    // at the end never receives it.
    if (!(scaled > static_cast<float>(INT_MIN)))
        return INT_MIN;
    // INT_MAX rounds up to 2147483648 as a float, which does not fit in an int, so equality has to
    // be caught here too.
    if (!(scaled < static_cast<float>(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(scaled);
}

void ParamLabel::OnParameterChanged(uint32_t /*paramId*/)
{
    mText = std::to_string(ScaledValue(GetParameterController(mParamId).GetValue(), mMinValue, mMaxValue)) + " " + mUnit;
    repaint();
}

BRIVANT_UI_REGISTRATION(widgets_param_label)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        ParamLabel::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return ParamLabel::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
