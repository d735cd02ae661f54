// Reads arbitrary bytes as every preset archive record; a record that reads must write and read again.
#include <boost/archive/archive_exception.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "presetfiles/PresetArchive.h"

using namespace Brivant::JuceBrivantLib;

namespace
{
// Decodes the same text as four kinds of record, each in its own try block so that an archive
// refused by one still reaches the others. The preset record is also encoded and decoded again,
// and a difference traps. Its value map is compared through SameKeys, by keys and not by values.
bool SameKeys(const PresetData& a, const PresetData& b)
{
    // Equal sizes let the loop test the end of one map alone; without this check j could run past
    // the end of b.
    if (a.values.size() != b.values.size())
        return false;
    for (auto i = a.values.begin(), j = b.values.begin(); i != a.values.end(); ++i, ++j)
        if (i->first != j->first)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try
    {
        PresetData preset;
        DecodePresetDataArchive(preset, text);
        PresetData again;
        DecodePresetDataArchive(again, EncodePresetDataArchive(preset));
        if (again.id != preset.id || again.children != preset.children || again.groups != preset.groups ||
            again.stringValues != preset.stringValues || !SameKeys(again, preset))
            __builtin_trap();
    }
    catch (const boost::archive::archive_exception&)
    {
    }
    try
    {
        // From here on the records are decoded and dropped, with no encoding back.
        PresetDataParseHelper helper;
        DecodePresetDataArchive(helper, text);
    }
    catch (const boost::archive::archive_exception&)
    {
    }
    try
    {
        PresetDataFactoryModified record;
        DecodeFactoryModifiedArchive(record, text);
    }
    catch (const boost::archive::archive_exception&)
    {
    }
    try
    {
        PresetManagerState state;
        DecodePresetManagerArchive(state, text);
    }
    catch (const boost::archive::archive_exception&)
    {
    }
    return 0;
}
