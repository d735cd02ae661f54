#pragma once

#include "presets/IPresetParamWrapper.h"
#include "foundation/Singleton.h"

namespace Brivant::JuceBrivantLib
{
/**
    The parameter link of BasicPresetManager: values live in the BasicParametersDescriptors
    registry, and are written there directly, without notifying the registry's views.
*/
class BasicPresetParamWrapper : public IPresetParamWrapper, public CSingleton<BasicPresetParamWrapper>
{
public:
    explicit BasicPresetParamWrapper(IPresetManager* manager) : IPresetParamWrapper(manager) {}

    void ApplyParameter(const PresetData& preset, std::uint32_t id) override;
    void StoreParameter(PresetData& preset, std::uint32_t id) override;
    std::string GetParameterName(std::uint32_t id) override;
    std::int32_t GetParameterGroup(std::uint32_t id) override;
    /** Every registered id, ascending, whatever the slot. */
    std::vector<std::uint32_t> GetParameterIds(unsigned int slot) override;
};
} // namespace Brivant::JuceBrivantLib
