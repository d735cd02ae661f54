/*
 * Moves parameter values between a preset and the shared parameter registry, one id at a time. A
 * preset keys its entries by parameter name, so each id is first turned into a name through its
 * descriptor. Byte data travels in stringValues and plain numbers in values.
 */
#include "presets/BasicPresetParamWrapper.h"

#include "uiengine/BasicParametersDescriptors.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
using DeclarativeUI::BasicParametersDescriptors;
using DeclarativeUI::ParameterDescriptor;

BasicParametersDescriptors& Registry()
{
    return *BasicParametersDescriptors::getInstance();
}
} // namespace

void BasicPresetParamWrapper::ApplyParameter(const PresetData& preset, std::uint32_t id)
{
    const std::string name = GetParameterName(id);
    // Text wins when a name is in both maps; a name in neither leaves the parameter as it is.
    if (const auto text = preset.stringValues.find(name); text != preset.stringValues.end())
    {
        // The block only points into the preset's string, so the preset must outlive the call.
        const DeclarativeUI::ParameterDataBlock block{text->second.data(),
                                                      static_cast<std::uint32_t>(text->second.size())};
        Registry().SetParameterData(id, block, false);
    }
    else if (const auto value = preset.values.find(name); value != preset.values.end())
    {
        Registry().SetParameterValue(id, value->second, false);
    }
}

void BasicPresetParamWrapper::StoreParameter(PresetData& preset, std::uint32_t id)
{
    const ParameterDescriptor descriptor = Registry().GetParameterDescriptor(id);
    if (descriptor.mHasData)
    {
        // A data parameter without bytes still gets an entry, an empty string, which
        // ApplyParameter later passes on as a block of size 0.
        const bool hasBytes = descriptor.mData != nullptr && descriptor.mDataSize != 0;
        preset.stringValues[descriptor.mName] =
            hasBytes ? std::string(reinterpret_cast<const char*>(descriptor.mData), descriptor.mDataSize)
                     : std::string();
    }
    else
    {
        preset.values[descriptor.mName] = descriptor.mValue;
    }
}

std::string BasicPresetParamWrapper::GetParameterName(std::uint32_t id)
{
    return Registry().GetParameterDescriptor(id).mName;
}

std::int32_t BasicPresetParamWrapper::GetParameterGroup(std::uint32_t id)
{
    // The registry's reserved integer carries the group; an unregistered id belongs to none.
    const ParameterDescriptor descriptor = Registry().GetParameterDescriptor(id);
    // Asking for kNoParameter itself also gives -1, even if the descriptor returned carries that
    // id.
    return descriptor.mId == id && descriptor.mId != DeclarativeUI::kNoParameter ? descriptor.mReserved : -1;
}

std::vector<std::uint32_t> BasicPresetParamWrapper::GetParameterIds(unsigned int /*slot*/)
{
    return Registry().GetParameterIds();
}
} // namespace Brivant::JuceBrivantLib
