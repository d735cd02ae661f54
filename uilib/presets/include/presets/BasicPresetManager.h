#pragma once

#include "presets/IPresetManager.h"
#include "foundation/Singleton.h"

namespace Brivant::JuceBrivantLib
{
/** The process-wide preset manager, linked to the parameter registry through a BasicPresetParamWrapper. */
class BasicPresetManager : public IPresetManager, public CSingleton<BasicPresetManager>
{
public:
    BasicPresetManager();
    ~BasicPresetManager() override;

    bool CanSavePreset() override { return true; }
};
} // namespace Brivant::JuceBrivantLib
