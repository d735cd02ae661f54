/*
 * Gives the manager a parameter wrapper built on the manager itself, and destroys that wrapper
 * before the base class goes.
 */
#include "presets/BasicPresetManager.h"

#include "presets/BasicPresetParamWrapper.h"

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
