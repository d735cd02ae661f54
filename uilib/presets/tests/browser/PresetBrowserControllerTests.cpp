/*
 * Checks the controller as a catalogue of presets: each is recorded with an identity and a file
 * path, then looked up by full identity, by name and by pack. One controller serves the whole
 * test, so the lookups rest on the two presets recorded at its start.
 */
#include <gtest/gtest.h>

#include "presets/browser/PresetBrowserController.h"

using namespace Brivant::JuceBrivantLib;

namespace
{
PresetDataId Id(const std::string& name, const std::string& bank, InstrumentIndex instrument)
{
    PresetDataId id;
    id.name = name;
    id.bank = bank;
    id.instrument = instrument;
    return id;
}
} // namespace

TEST(PresetCatalogue, RecordsPresetsByFileAndFindsThem)
{
    PresetBrowserController catalogue("/tmp/presets.db", {"Castrel"}, "Polydeck", true, false);
    EXPECT_EQ(catalogue.GetDatabasePath(), "/tmp/presets.db");
    const int deep = catalogue.addOrUpdatePreset(Id("Deep", "Bass", 2), "/p/Castrel V3/User/Bass/Deep", 0, true);
    const int lead = catalogue.addOrUpdatePreset(Id("Lead", "Keys", 5), "/p/Lumeq V/User/Keys/Lead", 0, true);
    EXPECT_NE(deep, lead);
    // The row of a path is updated in place.
    EXPECT_EQ(catalogue.addOrUpdatePreset(Id("Deep", "Bass", 2), "/p/Castrel V3/User/Bass/Deep", 0, true), deep);

    // The three empty results each change one part of a recorded identity: instrument 3 for 2,
    // bank Keys for Bass, or a lower-case name. The match is therefore exact and case-sensitive.
    const struct
    {
        PresetDataId id;
        std::string path;
    } lookups[] = {
        {Id("Deep", "Bass", 2), "/p/Castrel V3/User/Bass/Deep"},
        {Id("Deep", "Bass", 3), ""},
        {Id("Deep", "Keys", 2), ""},
        {Id("deep", "Bass", 2), ""},
        {Id("Lead", "Keys", 5), "/p/Lumeq V/User/Keys/Lead"},
    };
    for (const auto& lookup : lookups)
        EXPECT_EQ(catalogue.findPresetFile(lookup.id), lookup.path) << PresetDataIdToString(lookup.id);

    EXPECT_TRUE(catalogue.findPresetFileByName("Lead"));
    EXPECT_FALSE(catalogue.findPresetFileByName("Bass"));
    EXPECT_TRUE(catalogue.packExists("Keys"));
    EXPECT_FALSE(catalogue.packExists("Deep"));
    catalogue.refresh();
    EXPECT_TRUE(catalogue.packExists("Bass"));
}
