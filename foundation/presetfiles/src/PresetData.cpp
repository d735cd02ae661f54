/*
 * Resolves which instrument a preset uses on a slot, compares presets and identities, and
 * describes or checks an identity's texts. Preset equality builds on identity equality, which also
 * serves the children and groups, and compares parameter values with a tolerance. Instrument
 * lookups that find no child log a line and return 0 instead of throwing.
 */
#include "presetfiles/PresetData.h"

#include <algorithm>
#include <cmath>

#include "presetfiles/InstrumentTable.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Absolute, not relative: 0.5 and 0.500005 count as equal, 0.5 and 0.50002 do not. It absorbs the
// rounding of values written to an archive with eight digits.
constexpr double kValueTolerance = 0.00001;
} // namespace

bool PresetDataId::operator==(const PresetDataId& other) const
{
    // Favorite, comment and timestamp count too, so marking a preset as favorite makes its id
    // unequal to the earlier one.
    return name == other.name && bank == other.bank && instrument == other.instrument &&
           soundDesigner == other.soundDesigner && type == other.type && characteristics == other.characteristics &&
           factory == other.factory && favorite == other.favorite && comment == other.comment &&
           timestamp == other.timestamp && version == other.version && extra0 == other.extra0 &&
           extra1 == other.extra1 && extra2 == other.extra2 && mode == other.mode;
}

InstrumentIndex PresetData::GetInstrumentIndex() const
{
    // A preset of the multi-host instrument takes the instrument of its first child.
    if (id.instrument != kMultiHostInstrument)
        return id.instrument;
    if (children.empty())
    {
        BrivantLog("preset", kLogError, "This preset is a Single of Polydeck, it should have children - ",
                   PresetDataIdToString(id));
        return 0;
    }
    return children.front().instrument;
}

InstrumentIndex PresetData::GetInstrumentOnSlot(unsigned int slot) const
{
    if (slot == 0)
        return id.instrument;
    // Slot 0 is the preset itself, so slot 1 is children[0]. With two children, slot 3 is out of
    // range.
    if (slot <= children.size())
        return children[slot - 1].instrument;
    BrivantLog("preset", kLogInfo, "Cannot get instrument on slot ", slot, " - only ", children.size(),
               " slots availables");
    return 0;
}

bool PresetData::operator==(const PresetData& other) const
{
    if (id != other.id)
        return false;

    // Must come before the loop, which tests only one iterator for its end. Both maps are sorted
    // by name, so equal maps pair up position by position.
    if (values.size() != other.values.size())
        return false;
    for (auto mine = values.begin(), theirs = other.values.begin(); mine != values.end(); ++mine, ++theirs)
    {
        const double difference = std::fabs(static_cast<double>(mine->second) - static_cast<double>(theirs->second));
        // A NaN on either side fails the comparison.
        if (mine->first != theirs->first || !(difference < kValueTolerance))
        {
            BrivantLog("preset", kLogInfo, "Preset are different ", mine->first, " : ", mine->second, " =/= ",
                       theirs->first, " : ", theirs->second);
            return false;
        }
    }

    // Unlike the values, these are compared exactly.
    return stringValues == other.stringValues && children == other.children && groups == other.groups;
}

std::string PresetDataIdToString(const PresetDataId& id)
{
    // Any mode other than Single is shown as Multi.
    std::string text = "p : " + id.name + " sd : " + id.soundDesigner + " pk : " + id.bank +
                       " i : " + GetInstrumentName(id.instrument) + " t : " + id.type +
                       " m : " + (id.mode == Single ? "Single" : "Multi") + " c : [";
    for (std::size_t i = 0; i < id.characteristics.size(); ++i)
    {
        if (i != 0)
            text += ", ";
        text += id.characteristics[i];
    }
    text += "] (";
    text += id.factory ? "Factory" : "User";
    text += ")";
    return text;
}

bool HoldsNulByte(const PresetDataId& id)
{
    // Searches the string's full length, so text after an embedded NUL is covered as well.
    const auto holds = [](const std::string& text) { return text.find('\0') != std::string::npos; };
    return holds(id.name) || holds(id.bank) || holds(id.soundDesigner) || holds(id.type) || holds(id.comment) ||
           holds(id.version) || std::any_of(id.characteristics.begin(), id.characteristics.end(), holds);
}
} // namespace Brivant::JuceBrivantLib
