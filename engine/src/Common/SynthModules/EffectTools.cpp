/*
 * Defines the single read-only block of zeros that effects can share.
 */
#include "EffectTools.h"

namespace talvexsynth
{

const float kSilentBlock[kBlockLength] = {};

} // namespace talvexsynth
