/*
 * Turns the parameter attributes of an XML element into parameter ids, names and titles.
 * ReadParameterAttribute resolves one name; ReadParametersAttributes calls it for an indexed
 * family ("multi-param"), for "multiple_params" children and for a single "param", in that order.
 * The lists gather the first two sources, while the single id comes from "param" if present and
 * otherwise from the head of the list. Missing or unusable input throws.
 */
#include "uiengine/ParametersAttributes.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "description/BuildContext.h"
#include "description/BuildWork.h"
#include "description/TextTools.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
ParameterAttributes ReadParameterAttribute(const xml_tools::XmlNode* element, const std::string& componentName,
                                           const xml_tools::XmlAttribute* attribute, const BuildContext& context)
{
    const xml_tools::XmlNode* style =
        UIBuilderUtils::GetStyle(element->first_attribute("predefined-style"), context.mPredefinedStyles);
    ParameterAttributes result;
    if (attribute == nullptr)
        BRIVANT_THROW("No parameter attribute for node " + componentName);
    result.name = ReplaceAll(std::string(attribute->value()), context.mMacros);
    if (const xml_tools::XmlAttribute* internal = element->first_attribute("internal"))
        result.internal = CheckedNumbers::ReadInt(internal->value(), INT_MIN, INT_MAX) > 0;
    // Macros are replaced before this, so the resolver sees the final name. It answers
    // kNoParameter for a name it does not know.
    result.id = context.mParameterResolver(componentName, result.name, result.internal);
    if (result.id == kNoParameter)
    {
        if (context.mStrictParameterNames)
            BRIVANT_THROW("Param id not found " + result.name);
        char* end = nullptr;
        // When names are not strict, one starting with a number serves as the id itself: "42"
        // gives 42. With no digits to read, or a value above 32 bits, the id remains kNoParameter.
        const unsigned long value = std::strtoul(result.name.c_str(), &end, 10);
        if (end != result.name.c_str() && value <= 0xFFFFFFFFul)
            result.id = static_cast<uint32_t>(value);
    }
    if (const xml_tools::XmlAttribute* tooltip = UIBuilderUtils::GetAttribute("param-tooltip", element, style))
        result.paramTooltip = CheckedNumbers::ReadInt(tooltip->value(), INT_MIN, INT_MAX) > 0;
    return result;
}

ParameterAttributes ReadParametersAttributes(const xml_tools::XmlNode* element, const std::string& componentName,
                                             const BuildContext& context)
{
    ParameterAttributes result;
    // A private copy, because the index bounds and macros are changed below and must not leak into
    // the caller's context. The work counter is reached through the copy as well, so the steps
    // still count for the build.
    BuildContext copy = context;
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    std::vector<std::string> titles;

    if (const xml_tools::XmlAttribute* family = element->first_attribute("multi-param"))
    {
        // Bounds on the element override those already defined in the context, which serve as the
        // fallback.
        if (const xml_tools::XmlAttribute* min = element->first_attribute("param-idx-min"))
            copy.mNumericConstants["PARAM_MIN"] = CheckedNumbers::ReadInt(min->value(), INT_MIN, INT_MAX);
        if (const xml_tools::XmlAttribute* max = element->first_attribute("param-idx-max"))
            copy.mNumericConstants["PARAM_MAX"] = CheckedNumbers::ReadInt(max->value(), INT_MIN, INT_MAX);
        const auto minIt = copy.mNumericConstants.find("PARAM_MIN");
        if (minIt == copy.mNumericConstants.end())
            BRIVANT_THROW("PARAM_MIN need to be defined as double when using multi-param");
        const auto maxIt = copy.mNumericConstants.find("PARAM_MAX");
        if (maxIt == copy.mNumericConstants.end())
            BRIVANT_THROW("PARAM_MAX need to be defined when using multi-param");
        if (copy.mMacros.count("PARAM_IDX") == 0)
            BRIVANT_THROW("PARAM_IDX need to be defined as string when using multi-param");
        const double minValue = minIt->second;
        const double maxValue = maxIt->second;
        // Bounds a 64-bit index holds, at most 100000 apart.
        constexpr double kLargestIndex = 1.0e15;
        // Written as negated comparisons so that NaN is refused too. The check must precede the
        // casts, since converting a double that does not fit a long long is undefined.
        if (!(std::fabs(minValue) < kLargestIndex) || !(std::fabs(maxValue) < kLargestIndex) ||
            maxValue - minValue > 100000.0)
            BRIVANT_THROW("multi-param range too large for component " + componentName);
        // The casts cut towards zero, and both ends are read: 0 to 7 makes 8 parameters and adds 8
        // times kParameterSteps. A last below first reads none.
        const long long first = static_cast<long long>(minValue);
        const long long last = static_cast<long long>(maxValue);
        // Each parameter read is a step of the build's work, counted before the reads begin.
        if (copy.mWork != nullptr && last >= first)
            copy.mWork->Add((last - first + 1) * BuildWork::kParameterSteps);
        for (long long i = first; i <= last; ++i)
        {
            // Sets PARAM_IDX to the current index before the same attribute is read again, so each
            // pass can resolve to another parameter.
            UIBuilderUtils::ReplaceConstants(NodeAliasMap{{{"PARAM_IDX", std::to_string(i)}}, element}, copy.mMacros);
            result = ReadParameterAttribute(element, componentName, family, copy);
            ids.push_back(result.id);
            names.push_back(result.name);
            // An empty title keeps titles in step with ids.
            titles.emplace_back();
        }
    }

    for (const NodeAliasMap& alias : UIBuilderUtils::ReplaceNodeGetListOfAliasMap(element, copy))
    {
        UIBuilderUtils::ReplaceConstants(alias, copy.mMacros);
        for (const xml_tools::XmlNode* child = alias.node->first_node("multiple_params"); child != nullptr;
             child = child->next_sibling("multiple_params"))
        {
            const xml_tools::XmlAttribute* param = xml_tools::RequiredAttribute(child, "param");
            // Added one child at a time, as the number of children is not known in advance.
            if (copy.mWork != nullptr)
                copy.mWork->Add(BuildWork::kParameterSteps);
            result = ReadParameterAttribute(child, componentName, param, copy);
            ids.push_back(result.id);
            const xml_tools::XmlAttribute* title = child->first_attribute("title");
            // For these children names receives the title text, and only if there is one, whereas
            // titles gets an entry every time and stays aligned with ids.
            if (title != nullptr)
                names.emplace_back(title->value());
            titles.emplace_back(title != nullptr ? title->value() : "");
        }
    }

    // Uses the caller's context rather than the copy, so the index macros set above have no
    // influence on it.
    if (const xml_tools::XmlAttribute* param = element->first_attribute("param"))
        result = ReadParameterAttribute(element, componentName, param, context);
    else if (ids.empty())
        BRIVANT_THROW("No parameter passed to component: " + componentName);
    else
        result.id = ids.front();
    // Assigned at the end because each read above replaces result as a whole. With "param" alone
    // the lists are empty and only id counts.
    result.ids = ids;
    result.names = names;
    result.titles = titles;
    return result;
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
