#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

#include "uiengine/BasicParametersDescriptors.h"

namespace Brivant::Testing
{
/** Stores floats as the data block of parameter id. */
inline void SetFloatData(uint32_t id, const std::vector<float>& values, bool notify)
{
    JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors::getInstance()->SetParameterData(
        id, {values.data(), static_cast<uint32_t>(values.size() * sizeof(float))}, notify);
}

/** The data block of parameter id read as floats. */
inline std::vector<float> FloatData(uint32_t id)
{
    const auto descriptor = JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors::getInstance()->GetParameterDescriptor(id);
    std::vector<float> values(descriptor.mDataSize / sizeof(float));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = reinterpret_cast<const float*>(descriptor.mData)[i];
    return values;
}

/** Every point a path visits (start points and line ends), in order. */
inline std::vector<juce::Point<float>> PathPoints(const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back(it.x1, it.y1);
    return points;
}

/** The number of sub-paths of a path. */
inline int SubPathCount(const juce::Path& path)
{
    int count = 0;
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            ++count;
    return count;
}
} // namespace Brivant::Testing
