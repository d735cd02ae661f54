#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "conversion/legacy/BrennoConverter.h"
#include "conversion/legacy/CastrelConverter.h"
#include "conversion/legacy/DorvikConverter.h"
#include "conversion/legacy/LumeqConverter.h"
#include "conversion/legacy/PellamConverter.h"
#include "conversion/legacy/SDKV1Converter.h"
#include "conversion/riff/GashelConverter.h"
#include "conversion/riff/VantorConverter.h"
#include "conversion/talvex/TalvexConverter.h"

namespace Brivant
{
/** A converter type, as a ConverterList hands it to a visitor. */
template <typename Converter>
struct ConverterType
{
    using Type = Converter;
};

template <typename... Converters>
class ConverterSet;

template <typename... Converters>
struct ConverterList;

namespace RosterDetail
{
/** Type: the ConverterList Kept followed by those of Rest that derive from Family, in order. */
template <typename Family, typename Kept, typename... Rest>
struct Filter
{
    using Type = Kept;
};

/** One step: First is kept when it derives from Family. */
template <typename Family, typename... Kept, typename First, typename... Rest>
struct Filter<Family, ConverterList<Kept...>, First, Rest...>
    : Filter<Family,
             std::conditional_t<std::is_base_of_v<Family, First>, ConverterList<Kept..., First>,
                                ConverterList<Kept...>>,
             Rest...>
{
};
} // namespace RosterDetail

/** A fixed list of converter types, in order. */
template <typename... Converters>
struct ConverterList
{
    /** The number of types. */
    static constexpr std::size_t kCount = sizeof...(Converters);

    /** One converter of each type, by value. */
    using Set = ConverterSet<Converters...>;

    /** The types that derive from Family, in the same order. */
    template <typename Family>
    using Of = typename RosterDetail::Filter<Family, ConverterList<>, Converters...>::Type;

    /** Calls visit(ConverterType<C>()) for every type C, in order. */
    template <typename Visit>
    static void ForEach(Visit&& visit)
    {
        (visit(ConverterType<Converters>()), ...);
    }

    /** Calls visit(ConverterType<C>()) for the type C at position index; does nothing past the list. */
    template <typename Visit>
    static void VisitAt(std::size_t index, Visit&& visit)
    {
        std::size_t position = 0;
        ForEach([&](auto type) {
            if (position++ == index)
                visit(type);
        });
    }
};

/** Holds one converter made from the legacy root and the new preset root. */
template <typename Converter>
struct ConverterSlot
{
    ConverterSlot(const std::string& legacyRoot, const std::string& newRoot) : converter(legacyRoot, newRoot) {}

    Converter converter;
};

/** The synthesizer's converter loads the processor library from legacyRoot + TalvexConverter::kInstalledLibrary. */
template <>
struct ConverterSlot<TalvexConverter>
{
    ConverterSlot(const std::string& legacyRoot, const std::string& newRoot)
        : converter(legacyRoot, newRoot, legacyRoot + TalvexConverter::kInstalledLibrary)
    {
    }

    TalvexConverter converter;
};

/** One converter of each type, by value, made in order and destroyed in reverse order. */
template <typename... Converters>
class ConverterSet : private ConverterSlot<Converters>...
{
public:
    ConverterSet(const std::string& legacyRoot, const std::string& newRoot)
        : ConverterSlot<Converters>(legacyRoot, newRoot)...
    {
    }
    ConverterSet(const ConverterSet&) = delete;
    ConverterSet& operator=(const ConverterSet&) = delete;

    /** The converter of type Converter. */
    template <typename Converter>
    Converter& Get()
    {
        return static_cast<ConverterSlot<Converter>&>(*this).converter;
    }

    /** Every converter, in order. */
    template <typename Family = IConverter>
    std::vector<Family*> GetAll()
    {
        return {&Get<Converters>()...};
    }
};

/**
    The eleven product converters, one of each, in engine order (members are destroyed in reverse
    order): the one list of the products converted, from which the engine, the program's tools,
    the tests, the benchmarks and the fuzz targets take theirs.
*/
struct ConverterRoster
{
    /** The converter types, in engine order. */
    using Converters = ConverterList<VantorConverter, GashelConverter, TalvexConverter, DorvikConverter,
                                     PellamConverter, BrennoConverter, CastrelConverter, LumeqConverter,
                                     QuintarConverter, FrisalConverter, TembraConverter>;

    /** Makes every converter, in order, from the two roots (see IConverter). */
    ConverterRoster(const std::string& legacyRoot, const std::string& newRoot);
    ConverterRoster(const ConverterRoster&) = delete;
    ConverterRoster& operator=(const ConverterRoster&) = delete;

    /** The converters in engine order. */
    std::vector<IConverter*> GetConverters();

    /** The roster's converter of type Converter. */
    template <typename Converter>
    Converter& Get()
    {
        return mConverters.template Get<Converter>();
    }

private:
    Converters::Set mConverters;
};
} // namespace Brivant
