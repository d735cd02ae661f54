// Hostile files where a legacy tree keeps its presets: a fifo, a link to /dev/zero, a sparse file of
// 2 GB, a folder and a file its user may not read, in every place a converter reads. Each case
// ends at once and within the memory of a preset, its file is named in the log with why, and the
// other presets of the product convert.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "ConversionTestSupport.h"
#include "LegacyTestSupport.h"
#include "TalvexTestSupport.h"
#include "conversion/legacy/DorvikConverter.h"
#include "conversion/legacy/PellamConverter.h"
#include "conversion/legacy/SDKV1Converter.h"
#include "conversion/riff/VantorConverter.h"
#include "legacyfixtures/RiffPresetBytes.h"
#include "testmain/HostileFiles.h"
#include "testmain/Unprivileged.h"

using namespace Brivant;
using namespace ConversionTesting;
using Brivant::Testing::HostileKind;
using Brivant::Testing::HostileKindCase;
using Brivant::Testing::RunGuarded;

namespace
{
/** Opens the trees to the user nobody: the legacy tree to read, the new presets to write. */
void OpenTrees(const std::string& legacyRoot, const std::string& newRoot)
{
    Brivant::Testing::OpenToOtherUsers(legacyRoot);
    for (fs::recursive_directory_iterator entry(legacyRoot), end; entry != end; ++entry)
        fs::permissions(entry->path(), fs::add_perms | fs::others_read | fs::others_exe);
    Brivant::Testing::OpenToOtherUsers(newRoot);
    for (fs::recursive_directory_iterator entry(newRoot), end; entry != end; ++entry)
        fs::permissions(entry->path(), fs::add_perms | fs::all_all);
    fs::permissions(newRoot, fs::add_perms | fs::all_all);
}

class HostileLegacyFiles : public TalvexFixture
{
protected:
    /** A place a converter reads: what writes its product's presets, where the hostile file goes, and the scan and conversion. */
    struct Place
    {
        const char* what;
        /** Writes a preset that converts ("Good") and the one the hostile file belongs to; returns the hostile file's path. */
        std::function<std::string(HostileLegacyFiles&, const std::string& legacy, const std::string& presets)> write;
        /** Scans and converts the product; the states of its entries by name. */
        std::function<std::map<std::string, ConversionState>(HostileLegacyFiles&, const std::string& legacy,
                                                             const std::string& presets)>
            run;
        /** The presets that convert whatever lies at the hostile file's place; the others may not. */
        std::vector<std::string> converting = {"Good"};
        /** A folder there is one that the product's presets may lie in, as any other: an empty one holds none. */
        bool folderHoldsPresets = false;
    };

    template <typename Converter>
    static std::map<std::string, ConversionState> ScanAndConvert(Converter& converter)
    {
        converter.Scan();
        converter.Convert();
        std::map<std::string, ConversionState> states;
        for (const ConversionEntry& entry : converter.GetPresets())
            states[entry.mName] = entry.mState;
        return states;
    }

    template <typename Converter>
    static std::map<std::string, ConversionState> Run(HostileLegacyFiles&, const std::string& legacy,
                                                      const std::string& presets)
    {
        Converter converter(legacy, presets);
        return ScanAndConvert(converter);
    }

    static std::map<std::string, ConversionState> RunTalvex(HostileLegacyFiles& fixture, const std::string& legacy,
                                                            const std::string& presets)
    {
        TalvexConverter converter(legacy, presets, fixture.mLibrary);
        return ScanAndConvert(converter);
    }

    static std::string WriteFile(const std::string& path, const std::string& content)
    {
        fs::create_directories(fs::path(path).parent_path());
        fs::ofstream(fs::path(path), std::ios::binary) << content;
        return path;
    }

    /** Dorvik presets "Good" and "Bad" (the latter's files in the set folder "Hostile"); the path of Bad's file name. */
    static std::string DorvikPresets(const std::string& legacy, const std::string& presets, const std::string& file)
    {
        fs::create_directories(presets + "/Dorvik V3");
        const LegacyTreeWriter tree(legacy + "/Dorvik V2/save");
        tree.Preset("Open", "Bank", "Good", {"Open Set", "Bank", "Good"}, "SOME_LEVEL 0.5\n");
        tree.Preset("Hostile", "Bank", "Bad", {"Hostile Set", "Bank", "Bad"}, "SOME_LEVEL 0.5\n");
        return legacy + "/Dorvik V2/save/Hostile/" + file;
    }

    static std::string StorePreset(const std::string& path, const std::string& name, JuceBrivantLib::PresetMode mode,
                                   const std::vector<JuceBrivantLib::PresetDataId>& children = {})
    {
        JuceBrivantLib::PresetData preset;
        preset.id.name = name;
        preset.id.soundDesigner = "Bank";
        preset.id.mode = mode;
        preset.children = children;
        preset.values["Voice1_Level"] = 0.5f;
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(JuceBrivantLib::WritePresetFile(path, preset)) << path;
        return path;
    }

    static std::string RiffPreset(const std::string& path)
    {
        using namespace LegacyFixtures::RiffPresetBytes;
        const ProductPreset preset = SamplePreset<VantorConverter>("Lead");
        const Bytes bytes = PresetFile(preset.form, preset.values);
        return WriteFile(path, std::string(bytes.begin(), bytes.end()));
    }

    static std::string TalvexFile(const std::string& legacy, const std::string& relative, const std::string& type,
                                  const std::string& id, const char* name, const TalvexFiles::Attributes& attributes)
    {
        const TalvexFiles::Bytes stream =
            type == "TalvexMulti" ? TalvexFiles::MultiStream({}) : TalvexFiles::ProgramStream({});
        const TalvexFiles::Bytes bytes = TalvexFiles::PresetFile(type, id, name, attributes, stream);
        return WriteFile(legacy + "/Talvex V2/Save/User/" + relative, std::string(bytes.begin(), bytes.end()));
    }

    /** Multis "Good" (of program Lead) and "Bad" (of program Odd); the path of file, Bad's multi or program. */
    static std::string TalvexPresets(const std::string& legacy, const std::string& presets, const char* file)
    {
        fs::create_directories(presets + "/Talvex V3");
        TalvexFile(legacy, "Lead.tpr", "TalvexProgram", "U_LEAD", "Lead", {});
        TalvexFile(legacy, "Odd.tpr", "TalvexProgram", "U_ODD", "Odd", {});
        TalvexFile(legacy, "Good.tmu", "TalvexMulti", "M_GOOD", "Good", {{"Program1", "Lead"}, {"Program2", "Lead"}});
        TalvexFile(legacy, "Bad.tmu", "TalvexMulti", "M_BAD", "Bad", {{"Program1", "Odd"}, {"Program2", "Odd"}});
        return legacy + "/Talvex V2/Save/User/" + file;
    }

    static const std::vector<Place>& Places()
    {
        static const std::vector<Place> places = {
            {"a set's NomPreset",
             [](HostileLegacyFiles&, const std::string& legacy, const std::string& presets) {
                 return DorvikPresets(legacy, presets, "NomPreset");
             },
             Run<DorvikConverter>},
            {"a bank's NomBanque",
             [](HostileLegacyFiles&, const std::string& legacy, const std::string& presets) {
                 return DorvikPresets(legacy, presets, "Bank/NomBanque");
             },
             Run<DorvikConverter>},
            {"a sound's NomInstrument",
             [](HostileLegacyFiles&, const std::string& legacy, const std::string& presets) {
                 return DorvikPresets(legacy, presets, "Bank/Bad/NomInstrument");
             },
             Run<DorvikConverter>},
            {"a sound's Parametres",
             [](HostileLegacyFiles&, const std::string& legacy, const std::string& presets) {
                 return DorvikPresets(legacy, presets, "Bank/Bad/Parametres");
             },
             Run<DorvikConverter>},
            {"a Pellam sound's Patch3",
             [](HostileLegacyFiles&, const std::string& legacy, const std::string& presets) {
                 fs::create_directories(presets + "/Pellam V3");
                 const LegacyTreeWriter tree(legacy + "/Pellam V2/save");
                 tree.Preset("Set", "Bank", "Good", {"Set", "Bank", "Good"}, "NBR_POLY_CARTE 1\n");
                 tree.File("Set/Bank/Good/Patch1", "LEVEL 0,5\n");
                 tree.Preset("Set", "Bank", "Bad", {"Set", "Bank", "Bad"}, "NBR_POLY_CARTE 1\n");
                 return tree.File("Set/Bank/Bad/Patch3", "LEVEL 0,5\n");
             },
             Run<PellamConverter>},
            {"a preset of the older store",
             [](HostileLegacyFiles&, const std::string& legacy, const std::string& presets) {
                 fs::create_directories(presets + "/Quintar V2");
                 const std::string user = legacy + "/Quintar V/preset/User/Bank/";
                 StorePreset(user + "Good", "Good", JuceBrivantLib::Single);
                 return StorePreset(user + "Bad", "Bad", JuceBrivantLib::Single);
             },
             Run<QuintarConverter>, {"Good"}, true},
            {"a child of a multi of the older store",
             [](HostileLegacyFiles&, const std::string& legacy, const std::string& presets) {
                 fs::create_directories(presets + "/Quintar V2");
                 const std::string folder = legacy + "/Quintar V/preset/";
                 StorePreset(folder + "User/Bank/Good", "Good", JuceBrivantLib::Single);
                 JuceBrivantLib::PresetDataId child;
                 child.name = "Child";
                 child.soundDesigner = "Voices";
                 StorePreset(folder + "User/Bank/Bad", "Bad", JuceBrivantLib::Multi, {child});
                 return StorePreset(folder + "Factory/Voices/Child", "Child", JuceBrivantLib::Single);
             },
             Run<QuintarConverter>},
            {"a RIFF preset",
             [](HostileLegacyFiles&, const std::string& legacy, const std::string& presets) {
                 fs::create_directories(presets + "/Vantor V2");
                 const std::string bank = legacy + "/Vantor V/Preset Library/User/Bank/";
                 RiffPreset(bank + "Good.vtrp");
                 return RiffPreset(bank + "Bad.vtrp");
             },
             Run<VantorConverter>},
            {"a multi of the synthesizer",
             [](HostileLegacyFiles&, const std::string& legacy, const std::string& presets) {
                 return TalvexPresets(legacy, presets, "Bad.tmu");
             },
             RunTalvex},
            {"a program of the synthesizer",
             [](HostileLegacyFiles&, const std::string& legacy, const std::string& presets) {
                 return TalvexPresets(legacy, presets, "Odd.tpr");
             },
             RunTalvex},
            {"a converted preset that the next scan reads again",
             [](HostileLegacyFiles&, const std::string& legacy, const std::string& presets) {
                 DorvikPresets(legacy, presets, "NomPreset");
                 DorvikConverter first(legacy, presets);
                 ScanAndConvert(first);
                 return presets + "/Dorvik V3/User/Hostile Set/Bad";
             },
             // Good, converted before, is offered unselected; Bad takes a free name beside what holds its own.
             Run<DorvikConverter>, {"Bad"}},
        };
        return places;
    }

    /** The test processor library that the synthesizer's converter loads. */
    std::string mLibrary = FAKE_PROCESSOR_PATH;
};
} // namespace

TEST_F(HostileLegacyFiles, EndAtOnceAreNamedAndLeaveTheOtherPresetsToConvert)
{
    // A copy of the library of its own: the user nobody may not reach the build tree.
    mLibrary = Brivant::Testing::CopyForOtherUsers(FAKE_PROCESSOR_PATH, (mTemp.Path() / "library" / "libfake.so").string());
    int index = 0;
    for (const Place& place : Places())
        for (const HostileKindCase& kind : Brivant::Testing::HostileKinds())
        {
            SCOPED_TRACE(std::string(place.what) + " as " + kind.what);
            const std::string folder = (mTemp.Path() / ("case" + std::to_string(++index))).string();
            const std::string legacy = folder + "/legacy";
            const std::string presets = folder + "/Presets";
            GetConversionRecord().clear();
            const std::string hostile = place.write(*this, legacy, presets);
            OpenTrees(legacy, presets);
            ASSERT_NO_FATAL_FAILURE(Brivant::Testing::MakeHostileFileAt(hostile, kind.kind));

            // The states of the product's presets, then whether a line of the log (or of the
            // converters' own output) named the hostile file.
            const auto body = [&] {
                std::string report;
                testing::internal::CaptureStdout();
                RunGuarded(
                    std::string(place.what) + " as " + kind.what,
                    [&] {
                        for (const auto& [name, state] : place.run(*this, legacy, presets))
                            report += "state " + std::to_string(state) + " " + name + "\n";
                    },
                    std::chrono::seconds(20), std::size_t(512) << 20);
                const std::string output = testing::internal::GetCapturedStdout();
                return report + (output.find(hostile) != std::string::npos ? "named\n" : "not named in:\n" + output);
            };
            const std::optional<std::string> report = Brivant::Testing::RunAsReaderOf(kind.kind, body);
            ASSERT_TRUE(report) << "the case did not end as the user nobody";
            std::map<std::string, ConversionState> states;
            std::istringstream lines(*report);
            std::string line;
            while (std::getline(lines, line) && line.rfind("state ", 0) == 0)
            {
                const std::size_t blank = line.find(' ', 6);
                states[line.substr(blank + 1)] = static_cast<ConversionState>(std::stoi(line.substr(6, blank - 6)));
            }
            if (!(kind.kind == HostileKind::kFolder && place.folderHoldsPresets))
            {
                EXPECT_EQ(line, "named") << *report;
            }
            for (const std::string& name : place.converting)
            {
                ASSERT_EQ(states.count(name), 1u) << name << " in\n" << *report;
                EXPECT_TRUE(states[name] == kConverted || states[name] == kConvertedModified) << name << " in\n" << *report;
            }
            if (std::find(place.converting.begin(), place.converting.end(), "Bad") == place.converting.end() &&
                states.count("Bad") != 0)
            {
                EXPECT_EQ(states["Bad"], kFailed) << *report;
            }
        }
}
