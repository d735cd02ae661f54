#pragma once

// A generated preset catalogue and the browser's SQL written out plainly, statement by statement,
// as the catalogue's queries are defined: the oracle of the query tests and the plain-SQL side of
// the catalogue benchmark. Nothing here goes through the controller's own query code.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "presetfiles/PresetData.h"
#include "catalogue/Database.h"

namespace Brivant::Testing::CatalogueReference
{
using JuceBrivantLib::InstrumentIndex;
using JuceBrivantLib::PresetDataId;
using JuceBrivantLib::SqlValue;
using JuceBrivantLib::SqlValues;

/** The 18 characteristics every catalogue starts with. */
inline const std::vector<std::string>& DefaultCharacteristics()
{
    static const std::vector<std::string> names = {
        "Acid", "Aggressive", "Ambient", "Bizarre", "Bright", "Complex", "Dark", "Digital", "Ensemble",
        "Funky", "Hard", "Long", "Noise", "Quiet", "Short", "Simple", "Soft", "Soundtrack"};
    return names;
}

/**
    count preset identities over the instruments 2 and 3 (served) and 4 (not served), 40 packs (even
    ones factory, two names both factory and user), 12 types, 25 sound designers, up to three
    characteristics each, one favourite in ten and one multi in twenty. Names are unique without
    regard to case; a few carry an apostrophe, an underscore or a percent sign.
*/
inline std::vector<PresetDataId> Generate(int count, std::uint32_t seed = 12345)
{
    static const char* const kWords[] = {"Deep", "Warm", "Soft", "Acid", "Bright", "Dark", "Glass", "Velvet",
                                         "Iron", "Silver", "Hollow", "Rising", "Frozen", "Broken", "Golden", "Neon"};
    static const char* const kNouns[] = {"Bass", "Pad", "Lead", "Keys", "Pluck", "Drone",
                                         "Brass", "Strings", "Bell", "Organ", "Choir", "Sweep"};
    static const char* const kTypes[] = {"Bass", "Pad", "Lead", "Keys", "Pluck", "Drone",
                                         "Brass", "Strings", "Bell", "Organ", "Choir", "FX"};
    std::uint32_t state = seed;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<PresetDataId> presets;
    presets.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index)
    {
        PresetDataId id;
        const std::uint32_t roll = next();
        std::string name = std::string(kWords[roll % 16]) + " " + kNouns[(roll / 16) % 12] + " " + std::to_string(index);
        if (index % 97 == 5)
            name = "Mike's " + name;
        else if (index % 89 == 7)
            name += "_x";
        else if (index % 83 == 3)
            name += " 100%";
        id.name = name;
        const std::uint32_t pack = next() % 40;
        id.factory = pack % 2 == 0;
        // Packs 38 and 39 carry the names of packs 0 and 2, as user packs.
        id.bank = "Pack " + std::to_string(pack >= 38 ? (pack - 38) * 2 : pack);
        id.type = kTypes[next() % 12];
        id.soundDesigner = "Designer " + std::to_string(next() % 25);
        const std::uint32_t instrument = next() % 100;
        id.instrument = static_cast<InstrumentIndex>(instrument < 85 ? 2 : instrument < 98 ? 3 : 4);
        std::set<std::string> characteristics;
        for (std::uint32_t count = next() % 4, made = 0; made < count; ++made)
            characteristics.insert(DefaultCharacteristics()[next() % 18]);
        id.characteristics.assign(characteristics.begin(), characteristics.end());
        id.favorite = next() % 10 == 0;
        id.mode = next() % 20 == 0 ? JuceBrivantLib::Multi : JuceBrivantLib::Single;
        presets.push_back(std::move(id));
    }
    return presets;
}

/** One result row: every column as text (NULL as ""). */
using Row = std::vector<std::string>;
/** Runs one statement with its bound values and returns its rows. */
using Runner = std::function<std::vector<Row>(const std::string& sql, const SqlValues& values)>;

/** An SQL text and its values. */
struct Statement
{
    std::string text;
    SqlValues values;
};

/** What the browser holds when it asks for a result: the grids' selections, search, switch, sort. */
struct BrowserState
{
    std::set<std::string> factoryPacks;
    std::set<std::string> userPacks;
    std::set<std::string> types;
    std::set<std::string> characteristics;
    std::set<std::string> instruments;
    std::string search;
    bool favoritesOnly = false;
    int sort1 = 1;
    bool descending1 = false;
    int sort2 = 2;
    bool descending2 = false;
    /** The controller's instrument keys. */
    std::vector<std::string> instrumentKeys;
    /** Whether the instruments grid is shown (it is hidden with exactly one instrument key). */
    bool instrumentsShown = true;
};

/** The rows of a result and the names each grid marks matching. */
struct FilterAnswer
{
    std::vector<Row> rows;
    std::vector<std::string> factoryPacks;
    std::vector<std::string> userPacks;
    std::vector<std::string> types;
    std::vector<std::string> characteristics;
    std::vector<std::string> instruments;
};

/** The names each grid lists after a refresh. */
struct RefreshAnswer
{
    std::vector<std::string> factoryPacks;
    std::vector<std::string> userPacks;
    std::vector<std::string> types;
    std::vector<std::string> characteristics;
    std::vector<std::string> playlists;
    std::vector<std::string> instruments;
};

inline const std::string kResultColumns =
    " pi.name AS pName, t.name AS tName, p.name AS pkName, pi.key_id AS pKey, pi.file_path AS pPath, sd.name AS "
    "sdName, p.name AS packName, t.name AS typeName, i.name AS iName, pi.key_id AS pID, pi.instrument_key, "
    "pi.favorite, p.factory, pi.mode ";
inline const std::string kResultJoins =
    "INNER JOIN Types t ON t.key_id = pi.type INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN "
    "Packs p ON p.key_id = pi.pack INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer ";

/** The first column of every row. */
inline std::vector<std::string> FirstColumn(const std::vector<Row>& rows)
{
    std::vector<std::string> values;
    for (const Row& row : rows)
        if (!row.empty())
            values.push_back(row.front());
    return values;
}

/** Every value of every row. */
inline std::vector<std::string> AllValues(const std::vector<Row>& rows)
{
    std::vector<std::string> values;
    for (const Row& row : rows)
        values.insert(values.end(), row.begin(), row.end());
    return values;
}

inline std::string Placeholders(std::size_t count)
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index)
        text += index == 0 ? "?" : ", ?";
    return text;
}

inline std::string SortExpression(int number)
{
    switch (number)
    {
        case 1: return "LOWER(pi.name)";
        case 2: return "LOWER(t.name)";
        case 3: return "LOWER(sd.name)";
        case 4: return "pi.favorite";
        case 5: return "LOWER(i.name)";
        case 6: return "LOWER(p.name)";
        default: return "";
    }
}

inline std::string OrderBy(const BrowserState& state)
{
    const std::string first = SortExpression(state.sort1);
    if (first.empty())
        return "";
    std::string clause = " ORDER BY " + first + (state.descending1 ? " DESC " : " ASC ");
    const std::string second = SortExpression(state.sort2);
    if (!second.empty())
        clause += ", " + second + (state.descending2 ? " DESC " : " ASC ");
    return clause;
}

/**
    The plain SQL of the browser for one state: the key look-ups of the grids' selections, the
    result statement and the facet statements, run through runner in the order the browser runs them.
*/
class Queries
{
public:
    explicit Queries(Runner runner) : mRunner(std::move(runner)) {}

    /** The condition of a plain grid's selection: its names looked up as keys, joined by separator. */
    std::string GridCondition(const std::string& table, const std::string& column, const std::string& filter,
                              const std::set<std::string>& names, const std::string& separator)
    {
        if (names.empty() && filter.empty())
            return "";
        std::string lookup = "SELECT key_id FROM " + table + " WHERE name IN (";
        SqlValues values;
        if (names.empty())
        {
            lookup += "?";
            values.emplace_back(std::string());
        }
        else
        {
            lookup += Placeholders(names.size());
            values.assign(names.begin(), names.end());
        }
        lookup += ")";
        if (!filter.empty())
            lookup += " AND " + filter;
        const std::vector<std::string> keys = FirstColumn(mRunner(lookup, values));
        if (keys.empty())
            return "";
        std::string condition = "(" + column + "=" + keys.front();
        for (std::size_t index = 1; index < keys.size(); ++index)
            condition += separator + column + "=" + keys[index];
        return condition + ")";
    }

    FilterAnswer Filter(const BrowserState& state)
    {
        // The stream starts with the characteristics' own JOIN ... WHERE.
        Statement base;
        if (!state.characteristics.empty())
        {
            base.text = "JOIN Preset_Characteristics pc0 ON pi.key_id = pc0.preset_key JOIN Characteristics c0 ON "
                        "pc0.characteristic_key = c0.key_id WHERE c0.name IN (" +
                        Placeholders(state.characteristics.size()) + ")";
            base.values.assign(state.characteristics.begin(), state.characteristics.end());
        }
        const std::string factory =
            GridCondition("Packs", "pi.pack", "factory = 1", state.factoryPacks, " OR ");
        const std::string user = GridCondition("Packs", "pi.pack", "factory = 0", state.userPacks, " OR ");
        std::string packs = !factory.empty() && !user.empty() ? "( " + factory + " OR " + user + " )"
                            : !factory.empty()                ? factory
                                                              : user;
        const std::string types = GridCondition("Types", "pi.type", "", state.types, " OR ");
        std::string instruments = GridCondition("Instruments", "pi.instrument_key", "", state.instruments, " OR ");
        if (instruments.empty() && !state.instrumentKeys.empty())
        {
            std::string keys;
            for (const std::string& key : state.instrumentKeys)
                keys += (keys.empty() ? "" : ",") + key;
            instruments = "(pi.instrument_key IN (" + keys + "))";
        }
        if (state.favoritesOnly)
            Append(base, {"(favorite='1')", {}});
        const Statement search = state.search.empty()
                                     ? Statement{}
                                     : Statement{"LOWER(pi.name) LIKE LOWER(?)", {"%" + state.search + "%"}};
        const Statement packsCondition{packs, {}};
        const Statement typesCondition{types, {}};
        const Statement instrumentsCondition{instruments, {}};

        Statement result = base;
        for (const Statement* condition : {&packsCondition, &typesCondition, &instrumentsCondition, &search})
            Append(result, *condition);
        if (!state.characteristics.empty())
            result.text += " GROUP BY pi.key_id  HAVING COUNT(pi.key_id) = " +
                           std::to_string(state.characteristics.size()) + " ";

        FilterAnswer answer;
        answer.rows = mRunner("SELECT DISTINCT(pi.key_id)," + kResultColumns + " FROM Preset_Id pi " + kResultJoins +
                                  result.text + OrderBy(state),
                              result.values);

        Statement instrumentsFacet = base;
        for (const Statement* condition : {&packsCondition, &typesCondition, &search})
            Append(instrumentsFacet, *condition);
        answer.instruments = Facet(instrumentsFacet, "i", "");
        Statement typesFacet = base;
        for (const Statement* condition : {&packsCondition, &instrumentsCondition, &search})
            Append(typesFacet, *condition);
        answer.types = Facet(typesFacet, "t", "");
        Statement packsFacet = base;
        for (const Statement* condition : {&typesCondition, &instrumentsCondition, &search})
            Append(packsFacet, *condition);
        answer.factoryPacks = Facet(packsFacet, "p", "factory = 1");
        answer.userPacks = Facet(packsFacet, "p", "factory = 0");
        answer.characteristics = CharacteristicsFacet(result, "c");
        if (!state.instrumentsShown)
            answer.instruments.clear();
        return answer;
    }

    /** The names each grid lists after a refresh, with the current instrument's playlists. */
    RefreshAnswer Refresh(const BrowserState& state, int currentInstrument)
    {
        Statement base;
        if (!state.instrumentKeys.empty())
        {
            std::string keys;
            for (const std::string& key : state.instrumentKeys)
                keys += (keys.empty() ? "" : ",") + key;
            base.text = " WHERE (pi.instrument_key IN (" + keys + "))";
        }
        RefreshAnswer answer;
        answer.factoryPacks = AllValues(FacetRows(base, "p", "factory = 1"));
        answer.userPacks = AllValues(FacetRows(base, "p", "factory = 0"));
        answer.types = AllValues(FacetRows(base, "t", ""));
        answer.characteristics = AllValues(CharacteristicsFacetRows(base, "c"));
        answer.playlists = AllValues(mRunner("SELECT DISTINCT Playlists.name FROM Playlists WHERE instrument_id = " +
                                                 std::to_string(currentInstrument) + " ORDER BY idx ASC",
                                             {}));
        answer.instruments = AllValues(FacetRows(base, "i", ""));
        return answer;
    }

private:
    static void Append(Statement& stream, const Statement& condition)
    {
        if (condition.text.empty())
            return;
        stream.text += stream.text.empty() ? " WHERE " : " AND ";
        stream.text += condition.text;
        stream.values.insert(stream.values.end(), condition.values.begin(), condition.values.end());
    }

    std::vector<Row> FacetRows(const Statement& conditions, const std::string& alias, const std::string& filter)
    {
        std::string sql = "SELECT DISTINCT " + alias + ".name FROM Preset_Id pi " + kResultJoins + conditions.text;
        if (!filter.empty())
            sql += " AND " + alias + "." + filter;
        sql += " ORDER BY LOWER(" + alias + ".name) ASC";
        return mRunner(sql, conditions.values);
    }

    std::vector<std::string> Facet(const Statement& conditions, const std::string& alias, const std::string& filter)
    {
        return FirstColumn(FacetRows(conditions, alias, filter));
    }

    std::vector<Row> CharacteristicsFacetRows(const Statement& conditions, const std::string& alias)
    {
        return mRunner("SELECT DISTINCT " + alias + ".name FROM (SELECT pi.Name AS pName, pi.key_id AS pKey FROM "
                                                    "Preset_Id pi " +
                           kResultJoins + conditions.text +
                           ") AS res JOIN Preset_Characteristics pc ON res.pKey = pc.preset_key JOIN Characteristics " +
                           alias + " ON pc.characteristic_key = " + alias + ".key_id ORDER BY LOWER(" + alias +
                           ".name) ASC",
                       conditions.values);
    }

    std::vector<std::string> CharacteristicsFacet(const Statement& conditions, const std::string& alias)
    {
        return FirstColumn(CharacteristicsFacetRows(conditions, alias));
    }

    Runner mRunner;
};
} // namespace Brivant::Testing::CatalogueReference
