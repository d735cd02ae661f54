/*
 * Gives the preset manager its parameter wrapper on construction and drops it before the base
 * class is destroyed.
 */
#include "Preset/BasicPresetManager.h"

#include "Preset/BasicPresetParamWrapper.h"

namespace Brivant::JuceBrivantLib
{
BasicPresetManager::BasicPresetManager()
{
    mPresetParamWrapper = std::make_unique<BasicPresetParamWrapper>(this);
}

BasicPresetManager::~BasicPresetManager()
{
    mPresetParamWrapper.reset();
}
} // namespace Brivant::JuceBrivantLib
