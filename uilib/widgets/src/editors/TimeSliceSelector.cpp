/*
 * Turns a requested position into a slice number, steps down past slices whose flag is not set,
 * and hands the base Slider the normalised value of the slice it lands on. The flags are read from
 * their controllers on each request, so no copy can go stale. Create builds the id list that this
 * search indexes.
 */
#include "editors/TimeSliceSelector.h"

#include <algorithm>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "editors/TimeSliceLine.h"

namespace Brivant::JuceBrivantLib
{
TimeSliceSelector::TimeSliceSelector(const std::string& name, const SSliderAttribute& attributes,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& ids)
    : Slider(name, attributes, generator, ids), mParamIds(ids)
{
}

void TimeSliceSelector::SetValueFromGui(const float& position)
{
    const int count = GetParameterController(mParamIds.front()).GetNbValues();
    // With 51 values, 0.5 gives 25.5 and so slice 25; position 1 would give 51 and is held at 50.
    int s = count > 0 ? std::min(static_cast<int>(position * static_cast<float>(count)), count - 1) : 0;
    s = std::clamp(s, 0, static_cast<int>(mParamIds.size()) - 2);
    int r = 0;
    // The flag of slice j sits at 1 + j, behind the selection id. Slice 0 is not tested: it is the
    // result when no higher flag is set.
    for (int j = s; j > 0; --j)
        if (GetParameterController(mParamIds[static_cast<size_t>(1 + j)]).GetValueIndex() == 1)
        {
            r = j;
            break;
        }
    // Slice 23 of 51 becomes 23 / 50 = 0.46; a single value would divide by zero.
    const float value = count - 1 == 0 ? 0.0f : static_cast<float>(r) / static_cast<float>(count - 1);
    Slider::SetValueFromGui(value);
}

TimeSliceSelector* TimeSliceSelector::Create(const xml_tools::XmlNode* node, const std::string& name,
                                             DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    if (parameters.ids.size() < 2)
        throw CException("[TimeSliceSelector] two parameters required for component " + name, "Create", __LINE__);
    SSliderAttribute attributes = GetSliderAttribute(node, context);
    attributes.style = kDraggableText;
    std::vector<uint32_t> ids{parameters.ids[0]};
    // The description gives the first flag id; the other flags must follow it without a gap.
    for (uint32_t k = 0; k < TimeSliceLine::kSliceCount; ++k)
        ids.push_back(parameters.ids[1] + k);
    return new TimeSliceSelector(name, attributes, context.mGenerator, ids);
}

BRIVANT_UI_REGISTRATION(widgets_time_slice_selector)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        TimeSliceSelector::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return TimeSliceSelector::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
