#include "actions/DiscreteParamConverter.h"

#include <cmath>
#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "description/UIBuilderUtils.h"
#include "actions/ActionAttributes.h"
#include "basictools/CException.h"
#include "skin/colours/BColour.h"

namespace Brivant::JuceBrivantLib
{

namespace
{
struct TypeKeyword
{
    const char* keyword;
    DiscreteParamConverter::ConversionType type;
};

const TypeKeyword kTypes[] = {
    {"string", DiscreteParamConverter::kString},
    {"color", DiscreteParamConverter::kColor},
    {"int", DiscreteParamConverter::kInt},
    {"string_int", DiscreteParamConverter::kStringInt},
};
} // namespace

DiscreteParamConverter::DiscreteParamConverter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                               uint32_t paramId, ConversionType type, const std::vector<DiscreteItem>& items)
    : IViewControlled(generator, paramId, nullptr), ISmartComponentListener(name), mType(type), mItems(items)
{
    CheckParameterIsDiscrete(paramId);
    if (mType == kInt && mItems.empty())
    {
        const int count = GetParameterController(paramId).GetNbValues();
        for (int i = 0; i < count; ++i)
            mItems.push_back(DiscreteItem{{}, {}, i});
    }
    CheckDiscreteValuesCount(paramId, static_cast<int>(mItems.size()));

    RegisterSignal(kStringIntChangedSignal, DeclarativeUI::kSignalStringInt, &mStringIntChanged);
    RegisterSignal(kStringChangedSignal, DeclarativeUI::kSignalString, &mStringChanged);
    RegisterSignal(kColorChangedSignal, DeclarativeUI::kSignalString, &mColorChanged);
    RegisterSignal(kIntChangedSignal, DeclarativeUI::kSignalInt, &mIntChanged);
}

DiscreteParamConverter::~DiscreteParamConverter()
{
    mStringIntChanged.disconnect_all_slots();
    mStringChanged.disconnect_all_slots();
    mColorChanged.disconnect_all_slots();
    mIntChanged.disconnect_all_slots();
}

DiscreteParamConverter* DiscreteParamConverter::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                       DeclarativeUI::BuildContext& context)
{
    const uint32_t paramId = DeclarativeUI::ReadParametersAttributes(node, name, context).id;

    const std::string typeText = xml_tools::RequiredAttribute(node, kTypeAttribute)->value();
    const TypeKeyword* type = nullptr;
    for (const TypeKeyword& candidate : kTypes)
        if (typeText == candidate.keyword)
            type = &candidate;
    if (type == nullptr)
        throw CException("[DISCRETE PARAM CONVERTER] Unknown type " + typeText, "Create", __LINE__);

    std::vector<DiscreteItem> items;
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(child);
        if (tag != kChildNode)
            throw CException("[DISCRETE PARAM CONVERTER] Unknown node " + tag, "Create", __LINE__);
        DiscreteItem item;
        switch (type->type)
        {
            case kString:
                item.mString = xml_tools::RequiredAttribute(child, kStringAttribute)->value();
                break;
            case kColor:
                item.mColor = DeclarativeUI::ReplaceAll(
                    std::string(xml_tools::RequiredAttribute(child, kColorAttribute)->value()), context.mMacros);
                BColour::FromHexString(item.mColor); // only checked: the text is what is emitted
                break;
            case kInt:
                item.mInt = std::stoi(xml_tools::RequiredAttribute(child, kIntAttribute)->value());
                break;
            case kStringInt:
                item.mString = xml_tools::RequiredAttribute(child, kStringAttribute)->value();
                item.mInt = std::stoi(xml_tools::RequiredAttribute(child, kIntAttribute)->value());
                break;
        }
        items.push_back(item);
    }
    return new DiscreteParamConverter(name, context.mGenerator, paramId, type->type, items);
}

void DiscreteParamConverter::OnParameterChanged(uint32_t)
{
    DeclarativeUI::IParameterController& controller = GetParameterController(GetParamIdFromIndex(0));
    const float value = controller.GetValue();
    const int count = controller.GetNbValues();
    int index = 0;
    if (count >= 1)
    {
        const float position = std::trunc(value * static_cast<float>(count));
        if (std::isnan(position))
            return;
        if (position >= static_cast<float>(count - 1))
            index = count - 1;
        else if (position < 0.0f)
            return;
        else
            index = static_cast<int>(position);
    }
    if (index >= static_cast<int>(mItems.size()))
        return;
    const DiscreteItem& item = mItems[static_cast<size_t>(index)];
    switch (mType)
    {
        case kString:
            mStringChanged(item.mString);
            break;
        case kColor:
            mColorChanged(item.mColor);
            break;
        case kInt:
            mIntChanged(item.mInt);
            break;
        case kStringInt:
            mStringIntChanged(item.mString, item.mInt);
            break;
    }
}

void DiscreteParamConverter::onAllComponentsLoaded() { OnParameterChanged(GetParamIdFromIndex(0)); }
} // namespace Brivant::JuceBrivantLib
