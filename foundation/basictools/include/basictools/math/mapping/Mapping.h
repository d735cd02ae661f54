#pragma once

#include <string>

#include "basictools/math/mapping/PotardMapping.h"

namespace Brivant::MappingTools
{
/** A knob curve named by a mapping tag, with the parameter's range; copies share the curve. */
class Mapping
{
public:
    /** Resolves tag to a (cached) curve; throws CException for an unknown or malformed tag. */
    Mapping(const std::string& tag = "linear", int precision = -1, float min = 0.0f, float max = 1.0f);
    virtual ~Mapping() = default;
    Mapping(const Mapping&) = default;
    Mapping& operator=(const Mapping&) = default;

    /** Parameter value to control position in [0, 1]. */
    virtual float ValueToPosition(float value) const;

    /** Control position to parameter value. */
    virtual float PositionToValue(float position) const;

    /** The curve this mapping uses. */
    const IPotardMapping& GetCurve() const { return *mCurve; }

    float mMin;
    float mMax;
    int mPrecision;
    int mSecondaryPrecision;

private:
    const IPotardMapping* mCurve;
};

/** Number of curves in the process-wide curve cache (for tests). */
size_t GetCachedCurveCount();
} // namespace Brivant::MappingTools
