/*
 * Keeps a single gate value, which a preset load resets to zero without looking at the block and
 * an edit of parameter 5 sets, with display and unit left untouched.
 */
#include "engine/Common/ModuleParamMapFunct/KeyTriggParamMap.h"

#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

void KeyTriggPresetChunk(const std::int16_t*, int, ModuleParameters* record, KernelGlobals*)
{
    static_cast<KeyTriggParameters*>(record)->gate = 0.0f;
}

void KeyTriggGetMappedValue(std::int16_t value, int parameter, float&, int&, ModuleParameters* record, KernelGlobals*)
{
    if (parameter == 5)
        static_cast<KeyTriggParameters*>(record)->gate = FixedToFloat(value);
}

} // namespace talvexsynth
