/*
 * Answers the browser's questions about the catalogue with SELECT statements run on the model's
 * one connection. A menu query is put together from fixed column and join texts plus a WHERE part
 * that grows condition by condition; names given by the caller are bound to placeholders, while
 * numbers are written into the text. Callbacks then turn the result rows into preset identities,
 * name lists or a single text. The statements only read, and none takes the model's write turn.
 * Where no row matches, the lookup gives an empty list, an empty text, false or a default
 * identity.
 */
#include "catalogue/CatalogueLookups.h"

#include <algorithm>

#include "presetfiles/InstrumentTable.h"
#include "catalogue/SqlCondition.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// These three values mean "no restriction": the condition is left out of the query altogether
// instead of being compared with a column.
constexpr int kAnyKind = 2;
constexpr int kAnyInstrument = 20;
constexpr int kAnyPack = 2;

// The order of these columns is a contract with readPresetDataIdRow, which reads them by position,
// and with the callbacks, which expect exactly 11 of them. A column added, removed or moved here
// must be changed there too.
const std::string kMenuColumns =
    "SELECT pi.key_id, pi.name AS presetName, i.key_id AS instruID, i.version AS instruVers, sd.name AS sdName, "
    "t.name AS typeName, p.name AS pkName, pi.favorite AS pFav, p.factory as pkFactory, pi.comment, pi.mode ";
const std::string kMenuSource = " FROM Preset_Id pi ";
// Inner joins: a preset whose instrument, type, sound designer or pack row is missing does not
// appear in any menu result.
const std::string kMenuJoins =
    " INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Types t ON t.key_id = pi.type INNER JOIN "
    "Sound_Designers sd ON sd.key_id = pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack ";
// Must stay below the three texts it joins, since objects of one source file are initialised in
// the order of their definitions.
const std::string kMenuSelect = kMenuColumns + kMenuSource + kMenuJoins;

/** Fills a PresetDataId from the 11 columns of a menu row. */
void readPresetDataIdRow(char** values, PresetDataId& preset)
{
    // A NULL column reads as an empty text, because constructing a std::string from a null pointer
    // is undefined.
    const auto text = [&](int column) { return std::string(values[column] != nullptr ? values[column] : ""); };
    preset.name = text(1);
    preset.instrument = static_cast<InstrumentIndex>(ReadDecimalInteger(values[2]));
    preset.version = text(3);
    preset.soundDesigner = text(4);
    preset.type = text(5);
    preset.bank = text(6);
    preset.favorite = text(7) == "1";
    preset.factory = text(8) == "1";
    preset.comment = text(9);
    preset.mode = static_cast<PresetMode>(ReadDecimalInteger(values[10]));
    // The time of this reading, not a value from the catalogue, so two readings of one preset can
    // differ in it.
    preset.timestamp = GetCurrentTimeInSeconds();
}

int appendPresetDataIdRow(void* context, int count, char** values, char**)
{
    // A row of another width is skipped, as reading up to column 10 would run past its end. The
    // result stays 0 because any other value would end an SQLite exec query early.
    if (count != 11)
        return 0;
    PresetDataId preset;
    readPresetDataIdRow(values, preset);
    static_cast<std::vector<PresetDataId>*>(context)->push_back(std::move(preset));
    return 0;
}

int presetRowCallback(void* context, int count, char** values, char**)
{
    if (count == 11)
        readPresetDataIdRow(values, *static_cast<PresetDataId*>(context));
    return 0;
}

/** The pack, factory, kind and instrument conditions of the menu queries. */
void AppendPackConditions(SqlCondition& stream, const std::string& packName, int factoryMode)
{
    if (!packName.empty())
        appendWhereOrAnd(stream, SqlCondition{"p.name = ?", {packName}});
    // Mode 1 asks for packs with factory = 0 and mode 0 for those with factory = 1, so the mode is
    // the reverse of the column. With a pack name and mode 1 the text becomes " WHERE p.name = ?
    // AND  p.factory = 0", with the name as its one bound value.
    if (factoryMode != kAnyPack)
        appendWhereOrAnd(stream, FixedCondition(std::string(" p.factory = ") + (factoryMode == 1 ? "0" : "1")));
}

// Adds fixed text only, never a bound value; GetPresetList relies on this. Kind 1 and instrument 3
// on an empty stream give " WHERE   pi.mode =1 AND  pi.instrument_key =3".
void AppendKindAndInstrument(SqlCondition& stream, int kind, int instrument)
{
    if (kind != kAnyKind)
        appendWhereOrAnd(stream, FixedCondition("  pi.mode =" + std::to_string(kind)));
    if (instrument != kAnyInstrument)
        appendWhereOrAnd(stream, FixedCondition(" pi.instrument_key =" + std::to_string(instrument)));
}
} // namespace

// The model cannot be copied, so it is held by reference and must outlive this object.
CatalogueLookups::CatalogueLookups(PresetDatabaseModel& model) : mModel(model)
{
}

std::vector<std::string> CatalogueLookups::GetTypeList(int kind, const std::string& packName, int factoryMode,
                                                       int instrument)
{
    // Conditions are collected apart from the statement because appendWhereOrAnd writes WHERE only
    // into an empty text; appended straight to the SELECT, the first one would start with AND. It
    // also lets the joins come before them.
    SqlCondition conditions;
    AppendPackConditions(conditions, packName, factoryMode);
    AppendKindAndInstrument(conditions, kind, instrument);
    SqlCondition statement = FixedCondition("SELECT DISTINCT(t.name) FROM Types t INNER JOIN Preset_Id pi ON pi.type = "
                                            "t.key_id INNER JOIN Packs p ON pi.pack = p.key_id ");
    if (instrument != kAnyInstrument)
        statement += " INNER JOIN Instruments i ON i.key_id = pi.instrument_key ";
    statement += conditions;
    statement += " ORDER BY LOWER(t.name) ASC";
    std::vector<std::string> names;
    mModel.getDatabase().execute(statement.text, statement.values, textListCallback, &names);
    return names;
}

std::vector<PresetDataId> CatalogueLookups::GetPresetListByPackAndType(int kind, const std::string& packName,
                                                                       int factoryMode, const std::string& typeName,
                                                                       int instrument)
{
    SqlCondition conditions;
    AppendPackConditions(conditions, packName, factoryMode);
    if (!typeName.empty())
        appendWhereOrAnd(conditions, SqlCondition{"t.name = ?", {typeName}});
    AppendKindAndInstrument(conditions, kind, instrument);

    // The count only sizes the vector. It uses the same joins and conditions as the query below,
    // so the two agree unless the catalogue changes in between, and then the vector simply grows.
    std::uint64_t count = 0;
    mModel.getDatabase().execute("SELECT COUNT(pi.key_id) " + kMenuSource + kMenuJoins + conditions.text,
                                 conditions.values, numberCallback, &count);
    std::vector<PresetDataId> presets;
    presets.reserve(static_cast<std::size_t>(count));
    // Sorted by type name alone; the order of presets within one type is not fixed.
    mModel.getDatabase().execute(kMenuSelect + conditions.text + " ORDER BY LOWER(t.name) ASC", conditions.values,
                                 appendPresetDataIdRow, &presets);
    return presets;
}

std::vector<PresetDataId> CatalogueLookups::GetPresetList(int kind, int instrument)
{
    SqlCondition conditions;
    AppendKindAndInstrument(conditions, kind, instrument);
    std::uint64_t count = 0;
    mModel.getDatabase().execute("SELECT COUNT(pi.key_id) " + kMenuSource + kMenuJoins + conditions.text,
                                 numberCallback, &count);
    std::vector<PresetDataId> presets;
    presets.reserve(static_cast<std::size_t>(count));
    // No values are passed, since the kind and instrument conditions hold no placeholders.
    mModel.getDatabase().execute(kMenuSelect + conditions.text + " ORDER BY LOWER(pi.name) ASC", appendPresetDataIdRow,
                                 &presets);
    return presets;
}

std::string CatalogueLookups::FindPresetFile(const PresetDataId& preset)
{
    std::string path;
    // The bound values follow the order of the placeholders: the preset name first, then the pack
    // name, which the identity calls bank.
    mModel.getDatabase().execute("SELECT pi.file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                                 "WHERE pi.name = ? AND pi.instrument_key = " +
                                     std::to_string(preset.instrument) + " AND p.name = ?",
                                 {preset.name, preset.bank}, textCallback, &path);
    return path;
}

bool CatalogueLookups::FindPresetFileByName(const std::string& name)
{
    std::string path;
    mModel.getDatabase().execute("SELECT file_path FROM Preset_Id WHERE name = ?", {name}, textCallback, &path);
    // Tells whether the catalogue has a path for the name; the disk is not looked at, and a row
    // with an empty path counts as not found.
    return !path.empty();
}

bool CatalogueLookups::PackExists(const std::string& pack)
{
    std::string name;
    mModel.getDatabase().execute("SELECT name FROM Packs WHERE name = ?", {pack}, textCallback, &name);
    return !name.empty();
}

PresetDataId CatalogueLookups::GetPresetRow(std::uint32_t key)
{
    PresetDataId preset;
    mModel.getDatabase().execute(kMenuSelect + " WHERE pi.key_id=" + std::to_string(key), presetRowCallback, &preset);
    // The menu columns carry no characteristics, so a second query adds them. For an unknown key
    // the rest of the identity keeps its defaults.
    GetCharacteristicsOfPresets(std::to_string(key), preset.characteristics);
    return preset;
}

// Adds to names without clearing it first. A characteristic that several of the presets share is
// given once, as the outer query goes over Characteristics.
void CatalogueLookups::GetCharacteristicsOfPresets(const std::string& keys, std::vector<std::string>& names)
{
    if (keys.empty())
        return;
    // The keys are the catalogue's own numbers; anything else in the list is dropped.
    std::string list;
    std::size_t start = 0;
    // The bound includes the size itself so that the last part is taken: there find gives npos,
    // min turns it into the size, and start then moves past the end. "12,,7" yields the parts
    // "12", "" and "7", and the list "12,7".
    while (start <= keys.size())
    {
        const std::size_t comma = std::min(keys.find(',', start), keys.size());
        const std::string part = keys.substr(start, comma - start);
        if (!part.empty())
            list += (list.empty() ? "" : ",") + std::to_string(ReadDecimalInteger(part.c_str()));
        start = comma + 1;
    }
    // Reached with an empty list when keys holds nothing but commas.
    if (list.empty())
        return;
    mModel.getDatabase().execute("SELECT name FROM Characteristics WHERE key_id IN (SELECT Characteristic_key FROM "
                                 "Preset_Characteristics WHERE preset_key IN (" +
                                     list + ") )",
                                 textListCallback, &names);
}

std::vector<std::string> CatalogueLookups::GetPackNames(int factoryMode, int kind, int instrument)
{
    if (factoryMode == 0)
        return GetUsedNames("Packs", kind, instrument, "pack", "factory", "1");
    if (factoryMode == 1)
        return GetUsedNames("Packs", kind, instrument, "pack", "factory", "0");
    return GetUsedNames("Packs", kind, instrument, "pack", "", "");
}

std::vector<std::string> CatalogueLookups::GetTypeNames(int kind, int instrument)
{
    return GetUsedNames("Types", kind, instrument, "type", "", "");
}

// Gives only names that at least one preset uses, because of the inner join with Preset_Id;
// keyColumn is the column there that points to the table. The filter applies only when both its
// column and value are given: "factory" and "1" add "t.factory = 1".
std::vector<std::string> CatalogueLookups::GetUsedNames(const std::string& table, int kind, int instrument,
                                                        const std::string& keyColumn, const std::string& filterColumn,
                                                        const std::string& filterValue)
{
    // Table, columns and value are fixed texts of the program's own.
    std::string sql =
        "SELECT DISTINCT(t.name) FROM " + table + " t  INNER JOIN Preset_Id pi ON pi." + keyColumn + " = t.key_id ";
    if (instrument != kAnyInstrument)
        sql += " INNER JOIN Instruments i ON i.key_id = pi.instrument_key ";
    SqlCondition conditions;
    if (kind != kAnyKind)
        appendWhereOrAnd(conditions, FixedCondition(" pi.mode =" + std::to_string(kind)));
    if (instrument != kAnyInstrument)
        appendWhereOrAnd(conditions, FixedCondition(" pi.instrument_key =" + std::to_string(instrument)));
    if (!filterColumn.empty() && !filterValue.empty())
        appendWhereOrAnd(conditions, FixedCondition("t." + filterColumn + " = " + filterValue));
    sql += conditions.text + " ORDER BY LOWER(t.name) ASC";
    std::vector<std::string> names;
    mModel.getDatabase().execute(sql, textListCallback, &names);
    return names;
}

// Unlike GetPackNames, this also lists packs that hold no preset, and in no fixed order.
std::vector<std::string> CatalogueLookups::GetPackNameList(int factoryMode)
{
    std::string sql = "SELECT name FROM Packs ";
    if (factoryMode == 0)
        sql += "WHERE factory = 1";
    else if (factoryMode == 1)
        sql += "WHERE factory = 0";
    std::vector<std::string> names;
    mModel.getDatabase().execute(sql, textListCallback, &names);
    return names;
}

std::vector<std::string> CatalogueLookups::GetTypeNameList()
{
    std::vector<std::string> names;
    mModel.getDatabase().execute("SELECT name FROM Types", textListCallback, &names);
    return names;
}

std::string CatalogueLookups::GetInstrumentName(int instrumentKey)
{
    std::string name;
    mModel.getDatabase().execute("SELECT name FROM Instruments WHERE key_id = " + std::to_string(instrumentKey),
                                 textCallback, &name);
    return name;
}

void CatalogueLookups::GetCharacteristicNames(std::vector<std::string>& names)
{
    mModel.getDatabase().execute("SELECT name FROM Characteristics ORDER BY LOWER(name) ASC", textListCallback, &names);
}

} // namespace Brivant::JuceBrivantLib
