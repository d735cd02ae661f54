#pragma once
// The audio side's parameter record of one module slot.

#include <cstdint>

namespace talvexsynth
{

/**
    Common header of every parameter record; each kind's record derives from it and adds its
    own fields. Records are plain data, filled from chunks by the kind's readers.
*/
struct ModuleParameters
{
    std::uint8_t inputConnectionCount = 0;  ///< connections whose destination is this slot
    std::uint8_t outputConnectionCount = 0; ///< connections whose source is this slot
    std::uint8_t kind = 0;
    std::uint8_t instance = 0;
    std::uint8_t renderPass = 0; ///< program modules: 0 before the voices, 1 after; effect slots 2
    std::uint8_t level = 0;
    std::uint8_t slot = 0;
    std::uint8_t owner = 0; ///< owning program index + 1, 0 for kernel records
};

/** Record of a kind that has no fields of its own. */
struct EmptyParameters : ModuleParameters
{
};

} // namespace talvexsynth
