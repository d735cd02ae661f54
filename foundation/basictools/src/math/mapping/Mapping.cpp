/*
 * Turns a mapping tag into a curve and converts parameter values to control positions and back
 * through it. The constructor looks the tag up in a process-wide cache and calls CreateCurve only
 * on a miss, so mappings with the same tag point at one curve. ValueToPosition and PositionToValue
 * do the scaling between mMin and mMax around the curve, except for curves that have their own
 * range.
 */
#include "basictools/math/mapping/Mapping.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "basictools/CException.h"

namespace Brivant::MappingTools
{
namespace
{
// The mutex guards the map. Entries are never removed, and the unique_ptr keeps each curve at a
// fixed address while the map grows, which is what lets Mapping objects hold and copy plain
// pointers. Removing an entry would leave those pointers dangling.
struct CurveCache
{
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<IPotardMapping>> curves;
};

CurveCache& Cache()
{
    static CurveCache cache;
    return cache;
}

const char* const kOrderCentreExpectation =
    " - Expected: Type(Order,Center), where order is a float and type can be X,InvX,Exp,BipolarExp,BipolarX";
const char* const kOrvanoExpectation =
    " - Expected: OrvanoTable(table), where table can be Orv50Herz, OrvDecayAdjust, OrvHarmonic, Orv100_0, "
    "Orv25_000Semitones or Orv30_000";

// Text after the number is ignored, so "2abc" reads as 2. On failure value keeps what it held.
bool ParseFloat(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(begin, &end);
    if (end == begin || errno == ERANGE)
        return false;
    value = parsed;
    return true;
}

// "X(2)" gives order 2 and leaves centre at 0.5; a tag without a parenthesis keeps both defaults.
// Empty parentheses, as in "X()", throw.
void ParseOrderAndCentre(const std::string& tag, float& order, float& centre)
{
    order = 1.0f;
    centre = 0.5f;
    const auto open = tag.rfind('(');
    if (open == std::string::npos)
        return;

    const auto insideStart = open + 1;
    const auto insideEnd = tag.size() - 1; // the final character is taken as ")"
    // For a tag ending in "(" the end lies before the start, so the comparison must come before
    // the subtraction, which would wrap around.
    const std::string inside = insideEnd > insideStart ? tag.substr(insideStart, insideEnd - insideStart) : std::string();

    bool ok = false;
    const auto comma = inside.rfind(',');
    if (comma != std::string::npos)
        ok = ParseFloat(inside.substr(0, comma), order) && ParseFloat(inside.substr(comma + 1), centre);
    else
        ok = ParseFloat(inside, order);

    if (!ok)
        throw CException("Not well formed mapping tag " + tag + kOrderCentreExpectation, __FILE__, __LINE__);
}

std::unique_ptr<IPotardMapping> CreateCurve(const std::string& tag)
{
    const auto open = tag.rfind('(');
    const std::string type = open == std::string::npos ? tag : tag.substr(0, open);

    if (type == "OrvanoTable")
    {
        const auto close = tag.rfind(')');
        std::string name;
        if (open != std::string::npos && close != std::string::npos && close > open)
            name = tag.substr(open + 1, close - open - 1);
        if (!Orvano::OrvanoPotardMapping::IsKnownTable(name))
            throw CException("Not well formed mapping tag " + tag + kOrvanoExpectation, __FILE__, __LINE__);
        return std::make_unique<Orvano::OrvanoPotardMapping>(tag, name);
    }
    // The fixed curves are chosen before the order is parsed, so whatever stands in parentheses
    // after their names is not examined.
    if (type == "PotA")
        return std::make_unique<PotAMapping>(tag);
    if (type == "EnveloppeTime")
        return std::make_unique<EnveloppeTimeMapping>(tag);
    if (type == "MixerTime")
        return std::make_unique<MixerTimeMapping>(tag);

    float order = 1.0f;
    float centre = 0.5f;
    // Parsing precedes the check of the type, so an unknown type with a malformed order reports
    // the order and not the type.
    ParseOrderAndCentre(tag, order, centre);

    if (type == "linear")
        return std::make_unique<PolynomialPotardMapping>(tag, 1.0f);
    if (type == "X")
        return std::make_unique<PolynomialPotardMapping>(tag, order);
    if (type == "InvX")
        return std::make_unique<InvPolynomialPotardMapping>(tag, order);
    if (type == "Exp")
        return std::make_unique<ExponentialPotardMapping>(tag, order);
    if (type == "BipolarExp")
        return std::make_unique<BipolarExpPotardMapping>(tag, order);
    if (type == "BipolarX")
        return std::make_unique<BipolarPolynomialPotardMapping>(tag, order);
    if (type == "BipolarVariableCenterInvPow")
        return std::make_unique<BipolarVariableCenterInvPowPotardMapping>(tag, order, centre);

    throw CException("Potard Mapping not found " + tag, __FILE__, __LINE__);
}

float Clamp01(float x)
{
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 1.0f;
    return x;
}
} // namespace

Mapping::Mapping(const std::string& tag, int precision, float min, float max)
    : mMin(min), mMax(max), mPrecision(precision), mSecondaryPrecision(precision), mCurve(nullptr)
{
    CurveCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // The key is the exact text: "X(2)" and "X(2.0)" get separate entries.
    const auto found = cache.curves.find(tag);
    if (found != cache.curves.end())
    {
        mCurve = found->second.get();
        return;
    }
    // The lock is held while the curve is made, so two threads asking for one new tag create it
    // once. If CreateCurve throws, nothing has been stored and the lock is released.
    std::unique_ptr<IPotardMapping> curve = CreateCurve(tag);
    mCurve = curve.get();
    cache.curves.emplace(tag, std::move(curve));
}

float Mapping::ValueToPosition(float value) const
{
    float x = value;
    // For "X(2)" with the range 20 to 220, the value 70 becomes 50 / 200 = 0.25 and its position
    // is 0.5; PositionToValue(0.5) leads back to 70. A curve with its own range gets the value as
    // it is.
    if (!mCurve->HasOwnRange())
    {
        const float span = mMax - mMin;
        // An empty range has no width to divide by, so its values all count as the start of the
        // curve.
        if (span == 0.0f)
            x = 0.0f;
        else
        {
            if (value > mMax)
                value = mMax;
            else if (value < mMin)
                value = mMin;
            x = (value - mMin) / span;
        }
    }
    const float y = mCurve->ToPosition(x);
    if (y < 0.0f)
        return 0.0f;
    if (y > 1.0f)
        return 1.0f;
    return y;
}

float Mapping::PositionToValue(float position) const
{
    const float p = Clamp01(position);
    const float y = mCurve->ToValue(p);
    if (mCurve->HasOwnRange())
        return y;
    return y * (mMax - mMin) + mMin;
}

size_t GetCachedCurveCount()
{
    CurveCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.curves.size();
}
} // namespace Brivant::MappingTools
