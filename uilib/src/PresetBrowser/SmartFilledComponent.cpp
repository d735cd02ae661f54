/*
 * Keeps the names, selection and matching marks of a filter grid and turns them into SQL for the
 * preset query. LoadItems reads the names and ShowItems stores them, SetMatchingNames marks those
 * that FindMatchingItem may stop at, and ToggleCurrentItem edits the selection that
 * GetSelectionCondition translates. The queries share the alias pi for Preset_Id, so conditions
 * passed to GetFacetQuery have to use it too.
 */
#include "PresetBrowser/SmartFilledComponent.h"

#include "PresetBrowser/PresetBrowserController.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// A count of 3 gives "?,?,?", one mark for each value bound later.
std::string Placeholders(std::size_t count)
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index)
        text += index == 0 ? "?" : ",?";
    return text;
}
} // namespace

SmartFilledComponent::SmartFilledComponent(const std::string& name, const SFilledComponentData& data,
                                           PresetBrowserController* controller)
    : DeclarativeUI::SmartComponent(name), mData(data), mController(controller)
{
}

SmartFilledComponent::~SmartFilledComponent() = default;

// Names are first looked up as key ids, then compared by key. With column pack_key, keys 3 and 8
// and separator " OR ", the text is "(pack_key=3 OR pack_key=8)". The separator has to bring its
// own spaces, and the parentheses keep the group together when other conditions are added with
// AND. Without a controller no lookup runs and the condition is empty.
SqlCondition SmartFilledComponent::GetSelectionCondition(const std::string& separator)
{
    if (mSelectedNames.empty() && mData.filterColumn.empty())
        return {};
    SqlCondition lookup;
    if (mSelectedNames.empty())
        lookup = SqlCondition{"SELECT key_id FROM " + mData.table + " WHERE name IN (?)", {std::string()}};
    else
    {
        lookup.text = "SELECT key_id FROM " + mData.table + " WHERE name IN (" + Placeholders(mSelectedNames.size()) +
                      ")";
        lookup.values.assign(mSelectedNames.begin(), mSelectedNames.end());
    }
    // The filter value goes into the text as it stands, not as a bound value, so it has to be a
    // complete SQL expression.
    if (!mData.filterColumn.empty())
        lookup.text += " AND " + mData.filterColumn + " = " + mData.filterValue;

    std::vector<std::string> keys;
    if (mController != nullptr)
        mController->getModel().getDatabase().execute(lookup.text, lookup.values, singleColumnListCallback, &keys);
    if (keys.empty())
        return {};
    std::string text = "(" + mData.column + "=" + keys.front();
    for (std::size_t index = 1; index < keys.size(); ++index)
        text += separator + mData.column + "=" + keys[index];
    return FixedCondition(text + ")");
}

// Only Preset_Id is named in the FROM part, so the conditions have to join the table called alias.
// With a filter column, non-empty conditions also have to contain their WHERE already, since the
// filter is then added with AND.
SqlCondition SmartFilledComponent::GetFacetQuery(const SqlCondition& conditions, const std::string& alias)
{
    SqlCondition query{"SELECT DISTINCT " + alias + ".name FROM Preset_Id pi ", {}};
    query += conditions;
    if (!mData.filterColumn.empty())
        query += (conditions.empty() ? " WHERE " : " AND ") + alias + "." + mData.filterColumn + " = " +
                 mData.filterValue;
    query += " ORDER BY LOWER(" + alias + ".name) ASC";
    return query;
}

void SmartFilledComponent::LoadItems(bool show)
{
    std::string sql = "SELECT name FROM " + mData.table;
    if (!mData.filterColumn.empty())
        sql += " WHERE " + mData.filterColumn + " = " + mData.filterValue;
    sql += " ORDER BY name ASC";
    std::vector<std::string> names;
    if (mController != nullptr)
        mController->getModel().getDatabase().execute(sql, textListCallback, &names);
    // The height follows the names just read, even when show is false. With 7 names, 3 a row,
    // height 20, padding 0 and scale 1, that is (7 + 2) / 3 = 3 rows and a height of 60.
    if (mData.elemByRow > 0)
    {
        const int rows = (static_cast<int>(names.size()) + mData.elemByRow - 1) / mData.elemByRow;
        setSize(getWidth(), static_cast<int>(mData.scale * static_cast<float>(rows * (mData.padding + mData.itemHeight))));
    }
    if (show)
        ShowItems(names, false, false);
}

// Selection, marks and cursor index are left alone, so the index may point past the end of a
// shorter list; ToggleCurrentItem checks for that.
void SmartFilledComponent::ShowItems(const std::vector<std::string>& names, bool, bool)
{
    mItemNames = names;
}

void SmartFilledComponent::SetMatchingNames(const std::vector<std::string>& names)
{
    mMatchingNames = std::set<std::string>(names.begin(), names.end());
    repaint();
}

void SmartFilledComponent::ClearSelection()
{
    mSelectedNames.clear();
}

// Only the shown text changes; selection and matching still go by name.
void SmartFilledComponent::ReplaceItemName(const std::string& name, const std::string& text)
{
    mDisplayNames[name] = text;
}

std::string SmartFilledComponent::GetDisplayName(const std::string& name) const
{
    const auto found = mDisplayNames.find(name);
    return found != mDisplayNames.end() ? found->second : name;
}

int SmartFilledComponent::GetNumRowsFixed(int elemByRow) const
{
    if (elemByRow <= 0)
        return 0;
    // Rounds up without adding a row to a full grid: 8 items at 4 a row give (8 + 3) / 4 = 2.
    return (static_cast<int>(mItemNames.size()) + elemByRow - 1) / elemByRow;
}

int SmartFilledComponent::GetNumRowsFlow() const
{
    return static_cast<int>(mItemNames.size());
}

// The start item itself can be the answer, and the search does not wrap; setFilterCursor carries
// it on into other grids.
int SmartFilledComponent::FindMatchingItem(int start, bool forward) const
{
    const int count = static_cast<int>(mItemNames.size());
    if (start < 0 || start >= count)
        return -1;
    for (int index = start; index >= 0 && index < count; index += forward ? 1 : -1)
        if (IsMatching(mItemNames[static_cast<std::size_t>(index)]))
            return index;
    return -1;
}

void SmartFilledComponent::ToggleCurrentItem()
{
    if (mCurrentIndex < 0 || mCurrentIndex >= static_cast<int>(mItemNames.size()) || !isEnabled())
        return;
    const std::string& name = mItemNames[static_cast<std::size_t>(mCurrentIndex)];
    // erase returns 0 when the name was not selected, which is the case for inserting it. The
    // reference points into mItemNames, so erasing from the set leaves it valid.
    if (mSelectedNames.erase(name) == 0)
        mSelectedNames.insert(name);
    repaint();
}

// Unlike the base version, this gives joins with their own WHERE, so it has to follow "FROM
// Preset_Id pi" directly. The separator is not used.
SqlCondition FilterCharacteristicsHolder::GetSelectionCondition(const std::string&)
{
    if (mSelectedNames.empty())
        return {};
    SqlCondition condition{"JOIN Preset_Characteristics pc0 ON pi.key_id = pc0.preset_key JOIN Characteristics c0 ON "
                           "pc0.characteristic_key = c0.key_id WHERE c0.name IN (" +
                               Placeholders(mSelectedNames.size()) + ")",
                           {}};
    condition.values.assign(mSelectedNames.begin(), mSelectedNames.end());
    return condition;
}

// The conditions stay inside the subquery, which yields only preset keys. The outer joins then
// list all characteristics of those presets, not just the selected names that the conditions may
// have joined as c0.
SqlCondition FilterCharacteristicsHolder::GetFacetQuery(const SqlCondition& conditions, const std::string& alias)
{
    SqlCondition query{"SELECT DISTINCT " + alias +
                           ".name FROM (SELECT pi.Name AS pName, pi.key_id AS pKey FROM Preset_Id pi ",
                       {}};
    query += conditions;
    query += ") AS res JOIN Preset_Characteristics pc ON res.pKey = pc.preset_key JOIN Characteristics " + alias +
             " ON pc.characteristic_key = " + alias + ".key_id ORDER BY LOWER(" + alias + ".name) ASC";
    return query;
}
} // namespace Brivant::JuceBrivantLib
