#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/core/Slider.h"

namespace Brivant::JuceBrivantLib
{
/**
    A draggable-text slider over the selected-slice parameter of a time slice line that only stops
    on active slices: a requested inactive slice falls back to the nearest active one below it.
*/
class TimeSliceSelector : public Slider
{
public:
    static constexpr const char* kTag = "timesliceselector";

    /** ids: the selected-slice parameter, then the 51 active flags. */
    TimeSliceSelector(const std::string& name, const SSliderAttribute& attributes,
                      DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~TimeSliceSelector() override = default;

    void SetValueFromGui(const float& position) override;

    /** Builds the selector of a "timesliceselector" element from its two parameter ids. */
    static TimeSliceSelector* Create(const xml_tools::XmlNode* node, const std::string& name,
                                     DeclarativeUI::BuildContext& context);

private:
    std::vector<uint32_t> mParamIds;
};
} // namespace Brivant::JuceBrivantLib
