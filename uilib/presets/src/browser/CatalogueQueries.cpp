/*
 * Builds the SQL for the preset browser's result list and filter grids, runs it, and keeps the
 * answers until the database's stamp changes. A filter pass turns the grids' selections and the
 * search text into one set of statements, fills the result rows from the complete one, and then
 * works out which names the grids mark as matching. Where the conditions agree, names come from
 * the rows just read instead of another query, and comparing statement texts decides whether that
 * is allowed. Filtering, refreshing and counting therefore renew the kept answers before their
 * first look-up. The last filter's arguments are stored so that a refresh can repeat it.
 */
#include "presets/browser/CatalogueQueries.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "presets/IPresetManager.h"
#include "presetfiles/InstrumentTable.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowser.h"
#include "presets/browser/SmartFilledComponent.h"
#include "foundation/Timing.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// The readers address these columns by position. Both SELECTs put pi.key_id in front, so that is
// column 0, pName is 1, pKey is 4, iName is 9, factory is 13 and mode is 14: 15 columns in all.
// Adding or moving one means changing FillResultRow, ResultCollector::Call and both checks for 15.
const std::string kResultColumns =
    " pi.name AS pName, t.name AS tName, p.name AS pkName, pi.key_id AS pKey, pi.file_path AS pPath, sd.name AS "
    "sdName, p.name AS packName, t.name AS typeName, i.name AS iName, pi.key_id AS pID, pi.instrument_key, "
    "pi.favorite, p.factory, pi.mode ";
// Despite the parentheses, SQL applies DISTINCT to the whole row of columns and not to the key
// alone.
const std::string kResultSelect = "SELECT DISTINCT(pi.key_id)," + kResultColumns + " FROM Preset_Id pi ";
// Has neither DISTINCT nor FROM: a preset that sits in two slots of a playlist must give two rows,
// and FilterPlaylist supplies its own joins.
const std::string kPlaylistSelect = "SELECT pi.key_id," + kResultColumns;
// Inner joins, so a preset without a matching type, instrument, pack or sound designer is left out
// of the results. The text also serves as a prefix that ResultHasRowsOf and LinkedCharacteristics
// compare byte for byte, so conditions must be joined to it through WithJoins.
const std::string kResultJoins =
    "INNER JOIN Types t ON t.key_id = pi.type INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN "
    "Packs p ON p.key_id = pi.pack INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer ";

// The joins must stand before any WHERE, so they are put in front of a finished condition; the
// caller's condition stays as it was.
SqlCondition WithJoins(const SqlCondition& stream)
{
    SqlCondition text = FixedCondition(kResultJoins);
    text += stream;
    return text;
}

bool IsShown(SmartFilledComponent* grid)
{
    return grid != nullptr && grid->isVisible();
}

// Kept answers beyond this many are forgotten at once; a search typed letter by letter adds a few each time.
constexpr std::size_t kKeptNameLists = 256;
// The callback tags of the kept name lists.
constexpr char kFacetTag = 'f';
// The same query text is kept separately under the two tags because a facet's list may be in any
// order, while a grid's list must be in the statement's order.
constexpr char kGridTag = 'g';

// Turns a NULL column into an empty string, since std::string and std::string_view must not be
// built from a null pointer.
const char* Text(const char* value)
{
    return value != nullptr ? value : "";
}

/** Identifies a list of result rows cheaply: their keys, paths and names, in order. */
std::uint64_t Checksum(const std::vector<PresetResultRow>& rows)
{
    // Each value is mixed in by xor and then multiplication, so the order of the rows counts as
    // well as their content. Of the path and the name only the lengths go in, which spares a pass
    // over their characters.
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](std::uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    for (const PresetResultRow& row : rows)
    {
        // The cast keeps a negative key to its 32 bits: -1 is mixed in as 4294967295 and not
        // sign-extended to 64 bits.
        mix(static_cast<std::uint32_t>(row.key));
        mix(row.filePath.size());
        mix(row.preset.name.size());
    }
    return hash;
}

/** The result rows' callback with, beside each row, the names and keys that the facets may take. */
struct ResultCollector
{
    // The pointers lead into the model's rows and the kept result, both owned elsewhere, which
    // must outlive the query.
    std::vector<PresetResultRow>* rows;
    std::vector<std::int64_t>* keys;
    std::set<std::string, std::less<>>* types;
    std::set<std::string, std::less<>>* instruments;
    std::set<std::string, std::less<>>* packs;
    // Scratch text for one pack entry, held here so that its buffer is used again from row to row.
    std::string pack;

    // The transparent std::less<> lets find take the view directly, so a name already in the set
    // costs no allocation.
    static void Insert(std::set<std::string, std::less<>>& names, std::string_view name)
    {
        // Most rows repeat a name: look it up before making a copy of it.
        if (names.find(name) == names.end())
            names.emplace(name);
    }

    // A row that readResultColumns refuses adds no key and no names either, so rows and keys keep
    // the same length and order.
    static int Call(void* context, const ColumnReader& row)
    {
        auto* collector = static_cast<ResultCollector*>(context);
        if (!readResultColumns(*collector->rows, row))
            return 0;
        // Taken from the column in 64 bits, not from the row, whose key is cut to 32: the links
        // are compared with the full value.
        collector->keys->push_back(row.Integer(4));
        Insert(*collector->types, Text(row.Text(2)));
        Insert(*collector->instruments, Text(row.Text(9)));
        // The factory flag goes in front of the pack's name, split off by a zero byte that a C
        // string cannot contain. Flag 1 and pack Bass give "1", the zero byte, "Bass", so a
        // factory pack and a user pack of one name stay two entries. A NULL flag leaves the part
        // before the zero byte empty.
        collector->pack.assign(Text(row.Text(13)));
        collector->pack.push_back('\0');
        collector->pack.append(Text(row.Text(3)));
        Insert(*collector->packs, collector->pack);
        return 0;
    }
};

/** The text of a plain grid's facet query (SmartFilledComponent::GetFacetQuery) on joins and conditions. */
std::string PlainFacetText(const std::string& alias, const std::string& conditions,
                           const SmartFilledComponent::SFilledComponentData& data)
{
    // This text is compared with the grid's own statement and not run, so it must match it to the
    // space. With alias p, no conditions and the filter factory = 1 it ends in "WHERE p.factory =
    // 1 ORDER BY LOWER(p.name) ASC". If the two drift apart, the names are simply read from the
    // database again.
    std::string text = "SELECT DISTINCT " + alias + ".name FROM Preset_Id pi " + conditions;
    if (!data.filterColumn.empty())
        text += (conditions.empty() ? " WHERE " : " AND ") + alias + "." + data.filterColumn + " = " + data.filterValue;
    return text + " ORDER BY LOWER(" + alias + ".name) ASC";
}

/** The text of the characteristics grid's facet query (FilterCharacteristicsHolder::GetFacetQuery). */
std::string CharacteristicsFacetText(const std::string& alias, const std::string& conditions)
{
    // Also used just for comparison. The match tells the callers that the statement goes from the
    // selected presets over their links to the characteristics' names, which is what the quicker
    // ways reproduce.
    return "SELECT DISTINCT " + alias + ".name FROM (SELECT pi.Name AS pName, pi.key_id AS pKey FROM Preset_Id pi " +
           conditions + ") AS res JOIN Preset_Characteristics pc ON res.pKey = pc.preset_key JOIN Characteristics " +
           alias + " ON pc.characteristic_key = " + alias + ".key_id ORDER BY LOWER(" + alias + ".name) ASC";
}

/** SQLite's own LOWER: the 26 ASCII capitals folded, every other byte kept. */
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}

// The sizes are compared first because std::equal with three iterators would read past the end of
// a shorter b.
bool SameAsciiLower(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

/** A set of preset keys: a bitmap when the keys are dense (row ids mostly are), sorted keys otherwise. */
class PresetKeySet
{
public:
    // Chooses the bitmap when no key is negative and the largest is below eight times the number
    // of keys plus 1024. With 1000 keys the limit is 9024, so the bitmap stays in proportion to
    // the list. An empty list leaves largest at -1 and gives a bitmap of no bits, in which nothing
    // is found.
    explicit PresetKeySet(const std::vector<std::int64_t>& keys)
    {
        std::int64_t largest = -1;
        bool negative = false;
        for (const std::int64_t key : keys)
        {
            largest = std::max(largest, key);
            negative = negative || key < 0;
        }
        if (!negative && largest < static_cast<std::int64_t>(8 * keys.size() + 1024))
        {
            mBits.assign(static_cast<std::size_t>(largest + 1), false);
            for (const std::int64_t key : keys)
                mBits[static_cast<std::size_t>(key)] = true;
            mDense = true;
            return;
        }
        // Sparse or negative keys cannot index a bitmap; they are sorted because Has uses a binary
        // search. Duplicates do no harm there.
        mSorted = keys;
        std::sort(mSorted.begin(), mSorted.end());
    }

    bool Has(std::int64_t key) const
    {
        // The range is tested before the index because the keys asked for come from the links
        // table and may lie beyond the largest key of the set.
        if (mDense)
            return key >= 0 && key < static_cast<std::int64_t>(mBits.size()) && mBits[static_cast<std::size_t>(key)];
        return std::binary_search(mSorted.begin(), mSorted.end(), key);
    }

private:
    bool mDense = false;
    std::vector<bool> mBits;
    std::vector<std::int64_t> mSorted;
};

/** Two integer columns per row. */
int IntegerPairCallback(void* context, const ColumnReader& row)
{
    if (row.Count() == 2)
        static_cast<std::vector<std::pair<std::int64_t, std::int64_t>>*>(context)->emplace_back(row.Integer(0),
                                                                                                row.Integer(1));
    return 0;
}
} // namespace

CatalogueQueries::CatalogueQueries(PresetDatabaseModel& model, const BrowserRegistrations& registrations)
    : mModel(model), mRegistrations(registrations)
{
}

// Everything kept goes at once when the stamp differs, so that answers from two states of the
// catalogue are not mixed. Pointers from FindKept do not survive this.
void CatalogueQueries::RenewKeptAnswers()
{
    const Database::Stamp stamp = mModel.getDatabase().GetStamp();
    if (stamp == mKeptAnswers.stamp)
        return;
    mKeptAnswers = KeptAnswers();
    // Set after the reset, which puts a fresh stamp in place; otherwise the next call would not
    // see the current one and would drop the answers again.
    mKeptAnswers.stamp = stamp;
}

// The bound values belong to the key: searches for "a" and "ab" have the same text with a ? and
// differ only in their value. A null result means not kept, while an empty kept list is a real
// answer and gives a valid pointer. The pointer leads into the kept lists, so copy from it before
// the next Keep.
const std::vector<std::string>* CatalogueQueries::FindKept(char tag, const SqlCondition& query) const
{
    const auto kept = mKeptAnswers.names.find(std::make_pair(std::string(1, tag) + query.text, query.values));
    return kept != mKeptAnswers.names.end() ? &kept->second : nullptr;
}

// When 256 lists are held, all of them go before the new one is stored; the kept result, links and
// count stay. The names passed in must not refer to a kept list, since the clearing would destroy
// them first.
void CatalogueQueries::Keep(char tag, const SqlCondition& query, const std::vector<std::string>& names)
{
    if (mKeptAnswers.names.size() >= kKeptNameLists)
        mKeptAnswers.names.clear();
    mKeptAnswers.names[std::make_pair(std::string(1, tag) + query.text, query.values)] = names;
}

// A failed query still returns the names read before the failure, but they are not kept, so the
// next call asks the database again.
std::vector<std::string> CatalogueQueries::KeptNames(char tag, const SqlCondition& query, RowCallback callback)
{
    if (const auto* kept = FindKept(tag, query))
        return *kept;
    std::vector<std::string> names;
    if (mModel.getDatabase().execute(query.text, query.values, callback, &names) == 0)
        Keep(tag, query, names);
    return names;
}

// Asks the database once whether its LOWER matches AsciiLower, because a replaced LOWER may fold
// other letters too. The probe is A, Z and the UTF-8 bytes of a capital A with grave: the plain
// function gives "az" and leaves those two bytes alone. A negative mAsciiLower means not asked
// yet. If the query fails, the answer is no, and the shortcuts that sort names here stay off.
bool CatalogueQueries::LowerFoldsAsciiOnly()
{
    if (mAsciiLower < 0)
    {
        std::string folded;
        mModel.getDatabase().execute("SELECT LOWER('AZ\xC3\x80')", SqlValues(), textCallback, &folded);
        mAsciiLower = folded == "az\xC3\x80" ? 1 : 0;
    }
    return mAsciiLower == 1;
}

// Tells whether the name alone fixes the order of the rows, with no tie left for a second sort
// column. It compares neighbours only, which finds every tie just when the rows are already sorted
// by LOWER(name). "Bass" next to "bass" is a tie; an empty list or a single row has none.
bool CatalogueQueries::NamesOrderRows(const std::vector<PresetResultRow>& rows)
{
    if (!LowerFoldsAsciiOnly())
        return false;
    for (std::size_t index = 1; index < rows.size(); ++index)
        if (SameAsciiLower(rows[index - 1].preset.name, rows[index].preset.name))
            return false;
    return true;
}

// Brings the model's rows in line with the complete statement, and records beside them the keys
// and names from which NamesFromResult answers the facets.
void CatalogueQueries::FillResults(const FilterStatements& statements, int sortColumn1, bool sortDescending1)
{
    ResultNames& result = mKeptAnswers.result;
    auto& rows = mModel.getResultRows();
    const bool sorted = !statements.orderBy.empty();
    // The rows may stay when conditions and values are the same and the order cannot differ. That
    // holds for an equal ORDER BY, and also when both sort by name in the same direction and no
    // two names tie: changing the second column from type to pack then moves no row. Row count and
    // checksum notice when something else has changed the model's rows; the checksum comes last
    // because it walks through them all.
    if (result.valid && result.complete.text == statements.complete.text &&
        result.complete.values == statements.complete.values && result.rowCount == rows.size() &&
        (result.orderBy == statements.orderBy ||
         (sorted && sortColumn1 == 1 && result.firstSortColumn == 1 && result.firstDescending == sortDescending1 &&
          result.firstSortUnique)) &&
        result.checksum == Checksum(rows))
    {
        // The rows hold this statement's answer on the same catalogue: only the pending row goes.
        mModel.clearPendingIndex();
        return;
    }
    // The collector appends, so both the rows and the old names have to be emptied before the
    // query.
    mModel.clearResults();
    result = ResultNames();
    ResultCollector collector{&rows, &result.keys, &result.types, &result.instruments, &result.packs, {}};
    if (mModel.getDatabase().executeColumns(kResultSelect + kResultJoins + statements.complete.text +
                                                statements.orderBy,
                                            statements.complete.values, &ResultCollector::Call, &collector) != 0)
    {
        // The rows read before the failure stay in the model, but the record is dropped, so no
        // facet takes its names from a partial answer.
        result = ResultNames();
        return;
    }
    // Set only after the query has succeeded, as the other methods rely on the names and keys once
    // this is true.
    result.valid = true;
    result.conditions = statements.conditions;
    result.complete = statements.complete;
    result.characteristicsSelected = statements.characteristicsSelected;
    result.orderBy = statements.orderBy;
    result.firstSortColumn = sorted ? sortColumn1 : 0;
    result.firstDescending = sortDescending1;
    // NamesOrderRows needs rows sorted by name, so it is asked only when column 1 is the first
    // sort column.
    result.firstSortUnique = sorted && sortColumn1 == 1 && NamesOrderRows(rows);
    result.rowCount = rows.size();
    result.checksum = Checksum(rows);
}

// The conditions come in with the joins in front, while the result's are kept without them, so the
// joins are added for the comparison. Values are compared too, since the text of a search holds
// just a placeholder. With two characteristics selected, the HAVING can drop presets that the bare
// conditions select, so then only the complete statement counts as equal.
bool CatalogueQueries::ResultHasRowsOf(const SqlCondition& conditions) const
{
    const ResultNames& result = mKeptAnswers.result;
    if (!result.valid)
        return false;
    const auto same = [&](const SqlCondition& resultConditions) {
        return conditions.values == resultConditions.values && conditions.text == kResultJoins + resultConditions.text;
    };
    // Without the GROUP BY, the conditions select the result's presets when at most one
    // characteristic is selected (a preset has each characteristic once).
    return same(result.complete) || (result.characteristicsSelected <= 1 && same(result.conditions));
}

// Answers a facet from the kept result, without a query over the presets. It returns false, with
// names untouched, as soon as the grid's statement is not exactly one it can reproduce. The caller
// must pass an empty list, because some branches append. The names come sorted by bytes, not in
// the statement's order.
bool CatalogueQueries::NamesFromResult(SmartFilledComponent* grid, const SqlCondition& query,
                                       const SqlCondition& conditions, const std::string& alias,
                                       std::vector<std::string>& names)
{
    if (!ResultHasRowsOf(conditions) || query.values != conditions.values)
        return false;
    const ResultNames& result = mKeptAnswers.result;
    // Handled apart because the result rows carry no characteristics; these are found through the
    // presets' links.
    if (grid == mRegistrations.GetCharacteristics())
    {
        if (query.text != CharacteristicsFacetText(alias, conditions.text))
            return false;
        // Loaded only after the text has matched, so that the links table is not read for a
        // statement that cannot be answered here.
        LoadCharacteristicLinks();
        if (!mKeptAnswers.linksLoaded)
            return false;
        // The names of the characteristics that the result's presets link to.
        const PresetKeySet keys(result.keys);
        // Testing for a characteristic already found comes first and spares the key look-up for
        // its remaining links.
        std::set<std::int64_t> linked;
        for (const auto& [preset, characteristic] : mKeptAnswers.links)
            if (linked.count(characteristic) == 0 && keys.Has(preset))
                linked.insert(characteristic);
        for (const std::int64_t characteristic : linked)
        {
            const auto name = mKeptAnswers.characteristicNames.find(characteristic);
            // A link to a characteristic that has no row gives no name, just as the inner join of
            // the statement would drop it.
            if (name != mKeptAnswers.characteristicNames.end())
                names.push_back(name->second);
        }
        // Two characteristics may share a name, which the statement's DISTINCT gives once.
        // std::unique removes neighbours only, hence the sort.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return true;
    }
    const auto& data = grid->GetData();
    if (query.text != PlainFacetText(alias, conditions.text, data))
        return false;
    // The sets are already sorted and free of duplicates, so they can be taken as they are. A
    // filter column on these tables is not recorded with the names and goes to the database.
    if (alias == "t" && data.filterColumn.empty())
        names.assign(result.types.begin(), result.types.end());
    else if (alias == "i" && data.filterColumn.empty())
        names.assign(result.instruments.begin(), result.instruments.end());
    else if (alias == "p" && (data.filterColumn.empty() ||
                              (data.filterColumn == "factory" && (data.filterValue == "0" || data.filterValue == "1"))))
    {
        // An integer column equals 0 or 1 exactly when its text is that digit.
        for (const std::string& pack : result.packs)
        {
            // For the entry "1", zero byte, "Bass" the separator is at 1: the text before it is
            // compared with the filter value and the text after it is the name. With filter value
            // 0 this entry is passed over.
            const std::size_t separator = pack.find('\0');
            if (data.filterColumn.empty() || pack.compare(0, separator, data.filterValue) == 0)
                names.push_back(pack.substr(separator + 1));
        }
        // Needed when there is no filter: a factory pack and a user pack of the same name are two
        // entries but one name once the flag is cut off.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
    }
    else
        return false;
    return true;
}

// Tries the cheapest source first: a kept list, then the rows of the result, then the database.
// The conditions come without the joins, which are added here.
std::vector<std::string> CatalogueQueries::FacetNames(SmartFilledComponent* grid, const SqlCondition& conditions,
                                                      const char* alias)
{
    const SqlCondition withJoins = WithJoins(conditions);
    const SqlCondition query = grid->GetFacetQuery(withJoins, alias);
    if (const auto* kept = FindKept(kFacetTag, query))
        return *kept;
    // The facets only mark names, so the order of the names does not matter here.
    std::vector<std::string> names;
    if (!NamesFromResult(grid, query, withJoins, alias, names))
        return KeptNames(kFacetTag, query, firstColumnListCallback);
    Keep(kFacetTag, query, names);
    return names;
}

// With instrument A selected, the result yields A, and a query for the presets that the instrument
// condition leaves out may yield B and C. Together they are the facet's list, without reading the
// presets of A again.
bool CatalogueQueries::InstrumentsBesideResult(const FilterStatements& statements, const SqlCondition& query,
                                               std::vector<std::string>& names)
{
    const ResultNames& result = mKeptAnswers.result;
    // The result's rows are those of its conditions (see ResultHasRowsOf), which are the facet's
    // and the instrument condition: the facet's presets are those and the ones it leaves out. A
    // preset for which the condition is NULL has no instrument key and joins no instrument.
    if (statements.otherInstruments.empty() || !result.valid || result.characteristicsSelected > 1 ||
        result.conditions.text != statements.conditions.text ||
        result.conditions.values != statements.conditions.values)
        return false;
    // The instruments grid must be registered; InstrumentFacetNames has checked that before it
    // calls this.
    const auto& data = mRegistrations.GetInstruments()->GetData();
    // The two halves add up to the facet only if its statement is the plain one on these same
    // conditions, so the text and values are compared before anything is run.
    const SqlCondition facet = WithJoins(statements.instrumentsFacet);
    if (!data.filterColumn.empty() || query.values != facet.values ||
        query.text != PlainFacetText("i", facet.text, data))
        return false;
    const SqlCondition others =
        mRegistrations.GetInstruments()->GetFacetQuery(WithJoins(statements.otherInstruments), "i");
    std::vector<std::string> otherNames;
    // On failure names is still empty, and the caller falls back to the full facet query.
    if (mModel.getDatabase().execute(others.text, others.values, firstColumnListCallback, &otherNames) != 0)
        return false;
    // An instrument name can turn up in both halves, for instance when two instruments share it,
    // so the joined list is sorted and repeats are removed.
    names.assign(result.instruments.begin(), result.instruments.end());
    names.insert(names.end(), otherNames.begin(), otherNames.end());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return true;
}

// Unlike FacetNames, this must return names in the order in which they will be displayed. It
// expects the base with the joins already in front.
std::vector<std::string> CatalogueQueries::GridListNames(SmartFilledComponent* grid, const SqlCondition& base,
                                                         const char* alias)
{
    const SqlCondition query = grid->GetFacetQuery(base, alias);
    if (const auto* kept = FindKept(kGridTag, query))
        return *kept;
    // A grid shows its names in the statement's order, ORDER BY LOWER(name): taken from the
    // result only when that order is the folded names' order without ties.
    std::vector<std::string> names;
    if (LowerFoldsAsciiOnly() && NamesFromResult(grid, query, base, alias, names))
    {
        std::vector<std::pair<std::string, std::string>> folded;
        folded.reserve(names.size());
        // AsciiLower copies the name while the arguments are evaluated, and std::move is only a
        // cast until emplace_back builds the pair. The original is therefore still whole when it
        // is folded, whatever the order of evaluation.
        for (std::string& name : names)
            folded.emplace_back(AsciiLower(name), std::move(name));
        // std::string compares as unsigned bytes, as SQLite's default collation does, so the
        // folded names sort as the statement sorts them.
        std::sort(folded.begin(), folded.end());
        bool ties = false;
        // After the sort, equal folded names are neighbours. "Pad" and "PAD" both fold to "pad",
        // and ORDER BY LOWER(name) does not say which comes first, so in that case the database
        // decides.
        for (std::size_t index = 1; index < folded.size(); ++index)
            ties = ties || folded[index - 1].first == folded[index].first;
        if (!ties)
        {
            names.clear();
            for (auto& entry : folded)
                names.push_back(std::move(entry.second));
            Keep(kGridTag, query, names);
            return names;
        }
        names.clear();
    }
    return KeptNames(kGridTag, query, textListCallback);
}

// Finds the characteristics by walking their links until one reaches a selected preset, which is
// quick when nearly every preset is selected. The answer is kept under the grid's own statement
// and the given tag, so FacetNames and GridListNames find it as well.
std::vector<std::string> CatalogueQueries::LinkedCharacteristics(char tag, const SqlCondition& conditions)
{
    const SqlCondition query = mRegistrations.GetCharacteristics()->GetFacetQuery(conditions, "c");
    if (const auto* kept = FindKept(tag, query))
        return *kept;
    const RowCallback callback = tag == kGridTag ? textListCallback : firstColumnListCallback;
    // The rewritten statement is used only when the grid's statement is the expected one and the
    // conditions start with the joins, which are cut off below. Otherwise the tag picks the
    // matching way: ordered names for a grid, the plain facet query for marking.
    if (query.text != CharacteristicsFacetText("c", conditions.text) ||
        conditions.text.compare(0, kResultJoins.size(), kResultJoins) != 0)
        return tag == kGridTag ? GridListNames(mRegistrations.GetCharacteristics(), conditions, "c")
                               : KeptNames(tag, query, callback);
    // The names of the characteristics linked to some preset that the conditions select, as the
    // grid's statement gives them: for each characteristic, its links until one reaches such a preset.
    SqlCondition where = FixedCondition(conditions.text.substr(kResultJoins.size()));
    where.values = conditions.values;
    // This ties the inner query to the outer characteristic. It is added at the very end, so the
    // conditions must not close with a GROUP BY: Refresh passes a base without one, and
    // MarkMatchingNames comes here only when no characteristic is selected.
    appendWhereOrAnd(where, FixedCondition("pcl.characteristic_key = c.key_id"));
    // The result's joins are repeated inside EXISTS, so that a preset which they drop from the
    // results does not count here either.
    SqlCondition linked = FixedCondition("SELECT DISTINCT c.name FROM Characteristics c WHERE EXISTS (SELECT 1 FROM "
                                         "Preset_Characteristics pcl INNER JOIN Preset_Id pi ON pi.key_id = "
                                         "pcl.preset_key " +
                                         kResultJoins);
    linked += where;
    linked += ") ORDER BY LOWER(c.name) ASC";
    std::vector<std::string> names;
    if (mModel.getDatabase().execute(linked.text, linked.values, callback, &names) == 0)
        Keep(tag, query, names);
    return names;
}

// Reads the links once for as long as the kept answers last. After a failure linksLoaded stays
// false, so the caller does without them and the next call tries again.
void CatalogueQueries::LoadCharacteristicLinks()
{
    if (mKeptAnswers.linksLoaded)
        return;
    Database& database = mModel.getDatabase();
    std::vector<std::pair<std::string, std::string>> names;
    // Only integer keys can equal a preset's key or a characteristic's key.
    if (database.executeColumns("SELECT preset_key, characteristic_key FROM Preset_Characteristics WHERE "
                                "typeof(preset_key) = 'integer' AND typeof(characteristic_key) = 'integer'",
                                SqlValues(), IntegerPairCallback, &mKeptAnswers.links) != 0 ||
        database.execute("SELECT key_id, name FROM Characteristics", SqlValues(), textPairCallback, &names) != 0)
    {
        // Some links may have been read before the failure; without clearing them, the next
        // attempt would append the same ones again.
        mKeptAnswers.links.clear();
        return;
    }
    for (const auto& [key, name] : names)
        mKeptAnswers.characteristicNames.emplace(ReadDecimalInteger(key.c_str()), name);
    mKeptAnswers.linksLoaded = true;
}

// A grid that is not registered gives an empty condition, which means no restriction.
// Characteristics are joined by AND because a preset can have several; the other grids use the OR
// form below.
SqlCondition CatalogueQueries::FilterConditionAnd(SmartFilledComponent* grid)
{
    return grid != nullptr ? grid->GetSelectionCondition(" AND ") : SqlCondition{};
}

SqlCondition CatalogueQueries::FilterConditionOr(SmartFilledComponent* grid)
{
    return grid != nullptr ? grid->GetSelectionCondition(" OR ") : SqlCondition{};
}

// Appends the characteristics and favourites to stream, which all facets share, and returns packs,
// types, instruments and search apart, so that a facet can leave its own grid out. With
// ignoreFilters the grids' selections are skipped, but the model's instrument keys, the favourites
// and the search still apply.
void CatalogueQueries::BuildSearchCondition(const std::string& searchText, bool favoritesOnly, SqlCondition& stream,
                                            SqlCondition& packs, SqlCondition& types, SqlCondition& instruments,
                                            SqlCondition& search, bool ignoreFilters)
{
    search = {};
    SqlCondition characteristics;
    SqlCondition factory;
    SqlCondition user;
    if (!ignoreFilters)
    {
        characteristics = FilterConditionAnd(mRegistrations.GetCharacteristics());
        factory = FilterConditionOr(mRegistrations.GetFactoryPacks());
        user = FilterConditionOr(mRegistrations.GetUserPacks());
    }
    // The outer parentheses keep the OR together once other conditions follow: without them,
    // factory OR user AND types would let every selected factory pack through, whatever its type.
    if (!factory.empty() && !user.empty())
    {
        packs = FixedCondition("( ");
        packs += factory;
        packs += " OR ";
        packs += user;
        packs += " )";
    }
    else
        packs = !factory.empty() ? factory : user;
    types = ignoreFilters ? SqlCondition{} : FilterConditionOr(mRegistrations.GetTypes());
    instruments = ignoreFilters ? SqlCondition{} : FilterConditionOr(mRegistrations.GetInstruments());
    // With no instrument selected, the list is still limited to the instruments that the model
    // covers. If the model names none, there is no limit.
    if (instruments.empty() && !mModel.getInstrumentKeys().empty())
        instruments = FixedCondition("(pi.instrument_key IN (" + mModel.getInstrumentKeyList() + "))");

    stream += characteristics;
    if (favoritesOnly)
        appendWhereOrAnd(stream, FixedCondition("(favorite='1')"));
    // The text is bound as a value, so a quote in it needs no escaping: searching for bass binds
    // "%bass%" and finds it anywhere in the name.
    if (!searchText.empty())
        search = SqlCondition{"LOWER(pi.name) LIKE LOWER(?)", {"%" + searchText + "%"}};
}

// Number 0, like any number without a case, gives an empty text, which stands for no sorting. The
// numbers merely choose among fixed texts, so no text from outside enters the ORDER BY.
std::string CatalogueQueries::GetSortColumn(int number)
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

std::string CatalogueQueries::AppendSortDirection(bool descending, const std::string& expression)
{
    if (expression.empty())
        return "";
    return expression + (descending ? " DESC " : " ASC ");
}

// The second column breaks ties of the first and is ignored without it. Columns 1 ascending and 4
// descending give " ORDER BY LOWER(pi.name) ASC , pi.favorite DESC ".
std::string CatalogueQueries::AppendOrderBy(int sortColumn1, bool sortDescending1, int sortColumn2,
                                            bool sortDescending2)
{
    const std::string first = AppendSortDirection(sortDescending1, GetSortColumn(sortColumn1));
    if (first.empty())
        return "";
    const std::string second = AppendSortDirection(sortDescending2, GetSortColumn(sortColumn2));
    return " ORDER BY " + first + (second.empty() ? "" : ", " + second);
}

// Builds the result's statement and the facets' conditions from one set of parts, without running
// any of them. The texts are compared later, so the parts have to be appended in the same order
// wherever equal conditions should be recognised.
CatalogueQueries::FilterStatements CatalogueQueries::BuildFilterStatements(
    const std::string& searchText, bool favoritesOnly, int sortColumn1, bool sortDescending1, int sortColumn2,
    bool sortDescending2)
{
    FilterStatements statements;
    SqlCondition stream;
    SqlCondition packs;
    SqlCondition types;
    SqlCondition instruments;
    SqlCondition search;
    // Until all grids are registered the conditions stay empty, including search and favourites,
    // and just the sorting applies.
    if (mRegistrations.AllGridsRegistered())
        BuildSearchCondition(searchText, favoritesOnly, stream, packs, types, instruments, search, false);
    statements.orderBy = AppendOrderBy(sortColumn1, sortDescending1, sortColumn2, sortDescending2);

    // Each facet leaves its own grid's condition out.
    statements.instrumentsFacet = stream;
    for (const SqlCondition* condition : {&packs, &types, &search})
        appendWhereOrAnd(statements.instrumentsFacet, *condition);
    // Left empty when there is no instrument condition, which tells InstrumentsBesideResult that
    // there is no second half to ask for.
    if (!instruments.empty())
    {
        // The cheap test before the search's LIKE.
        SqlCondition excluded = FixedCondition("NOT ");
        excluded += instruments;
        statements.otherInstruments = stream;
        for (const SqlCondition* condition : {&packs, &types, &excluded, &search})
            appendWhereOrAnd(statements.otherInstruments, *condition);
    }
    statements.typesFacet = stream;
    for (const SqlCondition* condition : {&packs, &instruments, &search})
        appendWhereOrAnd(statements.typesFacet, *condition);
    statements.packsFacet = stream;
    for (const SqlCondition* condition : {&types, &instruments, &search})
        appendWhereOrAnd(statements.packsFacet, *condition);

    // Added to stream only now, because the facets above started from copies that must not hold
    // these parts.
    for (const SqlCondition* condition : {&packs, &types, &instruments, &search})
        appendWhereOrAnd(stream, *condition);
    // Kept before the GROUP BY is added, so that ResultHasRowsOf and InstrumentsBesideResult can
    // compare the bare conditions.
    statements.conditions = stream;
    statements.characteristicsSelected =
        mRegistrations.GetCharacteristics() != nullptr ? mRegistrations.GetCharacteristics()->GetNumSelected() : 0;
    // The count keeps a preset only if it has a row for each selected characteristic: with two
    // selected, a group of one row is dropped.
    if (statements.characteristicsSelected > 0)
        stream += " GROUP BY pi.key_id  HAVING COUNT(pi.key_id) = " +
                  std::to_string(statements.characteristicsSelected) + " ";
    statements.complete = stream;
    return statements;
}

// Stores the arguments first, as RepeatLastFilter and FillResultsOfGridLists build the same list
// from them later.
void CatalogueQueries::FilterPresetList(const std::string& searchText, bool favoritesOnly, int sortColumn1,
                                        bool sortDescending1, int sortColumn2, bool sortDescending2)
{
    mSearchText = searchText;
    mFavoritesOnly = favoritesOnly;
    mSortColumn1 = sortColumn1;
    mSortDescending1 = sortDescending1;
    mSortColumn2 = sortColumn2;
    mSortDescending2 = sortDescending2;
    CTiming timing("Time to filterPresetList", true);

    const FilterStatements statements =
        BuildFilterStatements(searchText, favoritesOnly, sortColumn1, sortDescending1, sortColumn2, sortDescending2);
    // The kept answers must be renewed before the rows are filled, and the rows filled before any
    // names are asked for, since the facets draw on this result.
    RenewKeptAnswers();
    FillResults(statements, sortColumn1, sortDescending1);

    const std::vector<std::string> instrumentNames = InstrumentFacetNames(statements);
    // MarkMatchingNames uses these four grids without testing them for null; the instruments grid
    // may be missing and is tested there.
    if (mRegistrations.GetCharacteristics() != nullptr && mRegistrations.GetTypes() != nullptr &&
        mRegistrations.GetFactoryPacks() != nullptr && mRegistrations.GetUserPacks() != nullptr)
        MarkMatchingNames(statements, instrumentNames);
}

std::vector<std::string> CatalogueQueries::InstrumentFacetNames(const FilterStatements& statements)
{
    std::vector<std::string> names;
    SmartFilledComponent* const instruments = mRegistrations.GetInstruments();
    if (instruments == nullptr)
        return names;
    // The query is built even when the answer is kept, since its text and values are the key. A
    // list made from two halves is kept under the whole facet's query, so later calls find it
    // directly.
    const SqlCondition query = instruments->GetFacetQuery(WithJoins(statements.instrumentsFacet), "i");
    if (const auto* kept = FindKept(kFacetTag, query))
        names = *kept;
    else if (InstrumentsBesideResult(statements, query, names))
        Keep(kFacetTag, query, names);
    else
        names = FacetNames(instruments, statements.instrumentsFacet, "i");
    return names;
}

void CatalogueQueries::MarkMatchingNames(const FilterStatements& statements,
                                         const std::vector<std::string>& instrumentNames)
{
    SmartFilledComponent* const factoryPacks = mRegistrations.GetFactoryPacks();
    SmartFilledComponent* const userPacks = mRegistrations.GetUserPacks();
    SmartFilledComponent* const types = mRegistrations.GetTypes();
    SmartFilledComponent* const instruments = mRegistrations.GetInstruments();
    FilterCharacteristicsHolder* const characteristics = mRegistrations.GetCharacteristics();
    // The two pack grids share one condition; what tells them apart is the filter column and value
    // in each grid's own data.
    const auto typeNames = FacetNames(types, statements.typesFacet, "t");
    const auto factoryNames = FacetNames(factoryPacks, statements.packsFacet, "p");
    const auto userNames = FacetNames(userPacks, statements.packsFacet, "p");
    // The look-ups find a preset at once for conditions that select nearly every preset, as
    // the grids' lists do; for others they may walk every link, and the links are read instead.
    const SqlCondition characteristicsFacet = WithJoins(statements.complete);
    // A kept grid list for the same conditions shows that they are those of the unfiltered lists,
    // where walking the links ends early. Requiring no selected characteristic also keeps a GROUP
    // BY away from LinkedCharacteristics.
    const bool listKept = statements.characteristicsSelected == 0 &&
                          FindKept(kGridTag, characteristics->GetFacetQuery(characteristicsFacet, "c")) != nullptr;
    const auto characteristicNames = listKept ? LinkedCharacteristics(kFacetTag, characteristicsFacet)
                                              : FacetNames(characteristics, statements.complete, "c");

    // The names are worked out for hidden grids too, but only a visible grid is given its marks.
    if (IsShown(factoryPacks))
        factoryPacks->SetMatchingNames(factoryNames);
    if (IsShown(userPacks))
        userPacks->SetMatchingNames(userNames);
    if (IsShown(types))
        types->SetMatchingNames(typeNames);
    if (IsShown(instruments))
        instruments->SetMatchingNames(instrumentNames);
    if (IsShown(characteristics))
        characteristics->SetMatchingNames(characteristicNames);
}

// Gives joins and conditions without a GROUP BY, even when characteristics are selected. With no
// search, no favourites and the filters ignored, what remains is at most the limit to the model's
// instrument keys.
SqlCondition CatalogueQueries::BuildResultQuery(const std::string& searchText, bool favoritesOnly, bool ignoreFilters)
{
    SqlCondition stream;
    SqlCondition packs;
    SqlCondition types;
    SqlCondition instruments;
    SqlCondition search;
    BuildSearchCondition(searchText, favoritesOnly, stream, packs, types, instruments, search, ignoreFilters);
    // The same order as in BuildFilterStatements, so that an unfiltered list gets the same text as
    // the base of the grids' lists and its rows can serve for both.
    for (const SqlCondition* condition : {&packs, &types, &instruments, &search})
        appendWhereOrAnd(stream, *condition);
    return WithJoins(stream);
}

void CatalogueQueries::FillFilterComponent(SmartFilledComponent* grid, const SqlCondition& query)
{
    if (grid == nullptr)
        return;
    ShowGridNames(grid, KeptNames(kGridTag, query, textListCallback));
}

// Sizes the grid and hands over the names; the grid must not be null. The guard is raised around
// the change of bounds and lowered again before ShowItems.
void CatalogueQueries::ShowGridNames(SmartFilledComponent* grid, const std::vector<std::string>& names)
{
    const auto& data = grid->GetData();
    grid->mLayoutGuard = true;
    const int rows = data.elemByRow > 0 ? grid->GetNumRowsFixed(data.elemByRow) : grid->GetNumRowsFlow();
    // Each row has its padding below it and one more padding goes on top: 3 rows of height 20 with
    // padding 4 need 3 * 24 + 4 = 76, which a scale of 1.5 makes 114. Without rows the height is
    // padding plus one, here 5.
    const int height = rows > 0 ? rows * (data.itemHeight + data.padding) + data.padding : data.padding + 1;
    grid->setBounds(grid->getX(), grid->getY(), grid->getWidth(),
                    static_cast<int>(static_cast<float>(height) * data.scale));
    grid->mLayoutGuard = false;
    grid->ShowItems(names, false, false);
}

// Rebuilds the grids' lists from the unfiltered catalogue and then brings back the rows of the
// current view, a playlist or the last filter.
void CatalogueQueries::Refresh()
{
    if (!mRegistrations.AllGridsRegistered() || mRegistrations.GetPlaylists() == nullptr)
        return;
    RenewKeptAnswers();
    const SqlCondition base = BuildResultQuery("", false, true);
    // Skipped in the playlist view, where FilterPlaylist replaces the rows at the end anyway.
    if (!mPlaylistView)
        FillResultsOfGridLists(base);
    ShowGridList(mRegistrations.GetFactoryPacks(), base, "p");
    ShowGridList(mRegistrations.GetUserPacks(), base, "p");
    ShowGridList(mRegistrations.GetTypes(), base, "t");
    ShowGridNames(mRegistrations.GetCharacteristics(), LinkedCharacteristics(kGridTag, base));
    PlaylistComponent* const playlists = mRegistrations.GetPlaylists();
    // The result rows say nothing about playlists, so this grid's names come from its own query or
    // its kept list.
    FillFilterComponent(playlists, playlists->GetFacetQuery(base, "Playlists"));
    ShowGridList(mRegistrations.GetInstruments(), base, "i");
    // Has to come last. If the rows were already filled for the grids' lists, repeating the filter
    // finds them unchanged and keeps them.
    if (mPlaylistView)
        FilterPlaylist(mPlaylistIndex);
    else
        RepeatLastFilter();
}

// Reads the coming result early when it covers the same presets as the grids' lists, so that one
// query serves both. If a filter or search makes the conditions differ, it does nothing and the
// lists find their own names.
void CatalogueQueries::FillResultsOfGridLists(const SqlCondition& base)
{
    // The list that follows the grids' lists: when it has their conditions (no filter, no
    // search), its rows give their names as well, so it is read first.
    const FilterStatements next = BuildFilterStatements(mSearchText, mFavoritesOnly, mSortColumn1, mSortDescending1,
                                                        mSortColumn2, mSortDescending2);
    const SqlCondition nextConditions = WithJoins(next.complete);
    if (nextConditions.text != base.text || nextConditions.values != base.values)
        return;
    // Before the first list, the room that ReserveResultRows gives it.
    auto& rows = mModel.getResultRows();
    // Reserving only when nothing has been allocated yet saves the vector from growing step by
    // step during the first load.
    if (rows.capacity() == 0)
        rows.reserve(static_cast<std::size_t>(GetPresetCount()) + 5);
    FillResults(next, mSortColumn1, mSortDescending1);
}

void CatalogueQueries::ShowGridList(SmartFilledComponent* grid, const SqlCondition& base, const char* alias)
{
    ShowGridNames(grid, GridListNames(grid, base, alias));
}

// Shows one playlist in the order of its slots and remembers its number for Refresh. The outer
// joins keep a slot whose preset is gone, as a row with empty texts that MarkMissingItems can fill
// in.
void CatalogueQueries::FilterPlaylist(int playlistIndex)
{
    mPlaylistIndex = playlistIndex;
    mModel.clearResults();
    // The rows no longer answer a filter statement, so the record must go; otherwise facets could
    // take their names from the filter result that was here before.
    mKeptAnswers.result = ResultNames();
    mModel.getDatabase().execute(
        kPlaylistSelect +
            " FROM Preset_Playlists ppl LEFT OUTER JOIN Preset_id pi ON pi.key_id = ppl.preset_key LEFT OUTER JOIN "
            "Types t ON t.key_id = pi.type LEFT OUTER JOIN Instruments i ON i.key_id = pi.instrument_key LEFT OUTER "
            "JOIN Packs p ON p.key_id = pi.pack LEFT OUTER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "
            "INNER JOIN Playlists pl ON pl.key_id = ppl.playlist_key WHERE pl.idx = " +
            std::to_string(playlistIndex) + " and pl.instrument_id = " + std::to_string(GetCurrentInstrumentIndex()) +
            " ORDER BY ppl.idx ASC",
        readResultRow, &mModel.getResultRows());
    // Must follow the query directly, as it fills in the rows just read, and must come before the
    // browser is told to update.
    MarkMissingItems(playlistIndex);
    if (mRegistrations.GetPlaylists() != nullptr)
        mRegistrations.GetPlaylists()->SetSelectedPlaylist(playlistIndex);
    if (mRegistrations.GetPresetBrowser() != nullptr)
        mRegistrations.GetPresetBrowser()->UpdateResults(false);
}

// Puts the names of missing presets into the empty rows of a playlist. The list comes from an
// optional function; without one there is nothing to mark.
void CatalogueQueries::MarkMissingItems(int playlistIndex)
{
    const std::vector<IndexedName> missing = mMissingItems ? mMissingItems(playlistIndex) : std::vector<IndexedName>();
    if (missing.empty())
        return;
    // The rows are the playlist's slots in the order of their numbers.
    std::vector<std::string> slots;
    // The same playlist and order as in FilterPlaylist, so the number at position n belongs to row
    // n.
    mModel.getDatabase().execute("SELECT pp.idx FROM Preset_Playlists pp INNER JOIN Playlists pl ON pl.key_id = "
                                 "pp.playlist_key WHERE pl.idx = " +
                                     std::to_string(playlistIndex) + " and pl.instrument_id = " +
                                     std::to_string(GetCurrentInstrumentIndex()) + " ORDER BY pp.idx ASC",
                                 textListCallback, &slots);
    std::vector<PresetResultRow>& rows = mModel.getResultRows();
    // If the counts differ, positions no longer pair up, and naming no row is better than naming
    // the wrong one.
    if (slots.size() != rows.size())
        return;
    for (std::size_t row = 0; row < rows.size(); ++row)
    {
        const int slot = static_cast<int>(ReadDecimalInteger(slots[row].c_str()));
        // Matched by slot number and not by position, since the numbers may have gaps: slots 1, 4
        // and 7 are the rows 0, 1 and 2.
        const auto item = std::find_if(missing.begin(), missing.end(),
                                       [&](const IndexedName& candidate) { return candidate.idx == slot; });
        // A row with a file path has its preset, so it keeps its own name even if its slot is
        // reported as missing.
        if (item == missing.end() || !rows[row].filePath.empty())
            continue;
        // The full text is kept as the missing path, while the list shows its last part:
        // "Bank/Lead" is displayed as "Lead".
        rows[row].missingPath = item->name;
        rows[row].preset.name = boost::filesystem::path(item->name).filename().string();
    }
}

// The stored search text is passed by reference and then assigned to itself, which std::string
// allows.
void CatalogueQueries::RepeatLastFilter()
{
    FilterPresetList(mSearchText, mFavoritesOnly, mSortColumn1, mSortDescending1, mSortColumn2, mSortDescending2);
}

void CatalogueQueries::ClearFiltersAndFilter(const std::string& searchText, bool favoritesOnly, int sortColumn1,
                                             bool sortDescending1, int sortColumn2, bool sortDescending2)
{
    // The casts give all entries the one pointer type that the initializer list needs. The
    // selections are cleared before filtering because the conditions are read from the grids.
    for (SmartFilledComponent* grid :
         {mRegistrations.GetFactoryPacks(), mRegistrations.GetUserPacks(), mRegistrations.GetTypes(),
          static_cast<SmartFilledComponent*>(mRegistrations.GetCharacteristics()),
          static_cast<SmartFilledComponent*>(mRegistrations.GetPlaylists()), mRegistrations.GetInstruments()})
        if (grid != nullptr)
            grid->ClearSelection();
    FilterPresetList(searchText, favoritesOnly, sortColumn1, sortDescending1, sortColumn2, sortDescending2);
}

// Makes room for every preset before the first list is read, so that the rows are not moved while
// it is filled, and then lists them by name. This also makes that plain filter the one that
// RepeatLastFilter repeats.
void CatalogueQueries::ReserveResultRows()
{
    const std::size_t wanted = static_cast<std::size_t>(GetPresetCount()) + 5;
    auto& rows = mModel.getResultRows();
    if (rows.capacity() < wanted)
        rows.reserve(wanted);
    FilterPresetList("", false, 1, false, 0, false);
}

std::uint32_t CatalogueQueries::GetPresetCount()
{
    // A panel's first load asks twice, with nothing written in between.
    RenewKeptAnswers();
    // The keys are compared as well as the stamp, because the model's instruments can change
    // without anything being written to the database.
    const std::string keys = mModel.getInstrumentKeyList();
    if (mKeptAnswers.presetCountKept && mKeptAnswers.presetCountKeys == keys)
        return mKeptAnswers.presetCount;
    const std::string sql = keys.empty() ? "SELECT COUNT(key_id) FROM Preset_Id"
                                         : "SELECT COUNT(key_id) FROM Preset_Id WHERE instrument_key IN (" + keys + ")";
    std::uint64_t count = 0;
    // A failure counts as 0 and is not kept, so the next call asks again.
    if (mModel.getDatabase().execute(sql, numberCallback, &count) != 0)
        return 0;
    mKeptAnswers.presetCount = static_cast<std::uint32_t>(count);
    mKeptAnswers.presetCountKept = true;
    mKeptAnswers.presetCountKeys = keys;
    return mKeptAnswers.presetCount;
}

namespace
{
/** Fills a result row from the columns of the result queries, read through column. */
template <typename Columns>
void FillResultRow(PresetResultRow& row, const Columns& column)
{
    // A NULL column becomes an empty text. In a playlist this happens for each column of a slot
    // whose preset is gone, and the empty path is how MarkMissingItems recognises such a row.
    const auto text = [&](int index) {
        const char* value = column.Text(index);
        return value != nullptr ? value : "";
    };
    // Columns 0, 7, 8 and 10 repeat others and are not read. The instrument's name in column 9 is
    // not stored in the row either; ResultCollector picks it up for the facets.
    row.preset.name = text(1);
    row.preset.type = text(2);
    row.preset.bank = text(3);
    row.preset.soundDesigner = text(6);
    row.preset.instrument = static_cast<InstrumentIndex>(column.Integer(11));
    row.preset.favorite = column.IsOne(12);
    row.preset.factory = column.IsOne(13);
    row.preset.mode = static_cast<PresetMode>(column.Integer(14));
    row.key = static_cast<std::int32_t>(column.Integer(4));
    row.filePath = text(5);
}

/** The columns of a row as SQLite's texts. */
struct TextColumns
{
    // Borrowed from the callback's arguments, so this is used within the call and not stored. An
    // entry is null where the column is NULL.
    char** values;

    const char* Text(int index) const { return values[index]; }
    std::int64_t Integer(int index) const { return ReadDecimalInteger(values[index]); }
    // The null test must come first, as strcmp may not be given a null pointer; a NULL flag counts
    // as not set.
    bool IsOne(int index) const { return values[index] != nullptr && std::strcmp(values[index], "1") == 0; }
};
} // namespace

// The text form of the row reader, used for playlists, where no names are collected for the
// facets. It shares FillResultRow with readResultColumns, so both read the same positions.
int readResultRow(void* context, int count, char** values, char**)
{
    if (count != 15)
        return 0;
    // Filled in place: a result has up to every preset of the catalogue.
    FillResultRow(static_cast<std::vector<PresetResultRow>*>(context)->emplace_back(), TextColumns{values});
    return 0;
}

bool readResultColumns(std::vector<PresetResultRow>& rows, const ColumnReader& row)
{
    // Checked before the row is added, so a refused row leaves the vector as it was, and the false
    // result tells the collector to skip it too.
    if (row.Count() != 15)
        return false;
    FillResultRow(rows.emplace_back(), row);
    return true;
}
} // namespace Brivant::JuceBrivantLib
