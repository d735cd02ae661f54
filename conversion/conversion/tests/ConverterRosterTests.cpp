/*
 * Runs the whole set of converters through the engine, on legacy folders laid out with one preset
 * per product. The fixture links a test processor into place before an engine or roster is built,
 * then tests create the engine, lay out the presets, scan, and convert, with scans and conversions
 * on a worker thread that is joined before results are read. Besides the full run, the tests cover
 * the order and identity of the products, a stop requested in mid-scan, temporary files left by a
 * killed run, and data folders reached under different names.
 */
#include <fstream>
#include <set>
#include <thread>
#include <type_traits>

#include "LegacyTestSupport.h"
#include "TalvexTestSupport.h"
#include "conversion/ConversionEngine.h"
#include "conversion/ConverterRoster.h"
#include "legacyfixtures/RiffPresetBytes.h"
#include "testmain/ChildProcess.h"

using namespace Brivant;
using namespace ConversionTesting;
using JuceBrivantLib::InstrumentIndex;
using JuceBrivantLib::PresetData;
namespace RiffPresetBytes = LegacyFixtures::RiffPresetBytes;

namespace
{
class ConverterRosterTest : public TalvexFixture
{
protected:
    // Done in the constructor because the link has to exist before a test body builds its engine
    // or roster.
    ConverterRosterTest()
    {
        // The synthesizer's converter finds the test processor where the installed library lies.
        const std::string library = mLegacyRoot + TalvexConverter::kInstalledLibrary;
        fs::create_directories(fs::path(library).parent_path());
        fs::create_symlink(FAKE_PROCESSOR_PATH, library);
    }

    /** One preset for every product of the roster below the legacy root. */
    void LayOutOnePresetPerProduct(ConverterRoster& roster, int talvexMultis = 1, std::size_t talvexPadding = 0) const
    {
        // The lambda is instantiated once per product type, and "type" is only a tag carrying that
        // type. The branches use members that only one family of converters has, so they must be
        // "if constexpr": a discarded branch is not compiled for the other products.
        ConverterRoster::Converters::ForEach([&](auto type) {
            using Product = typename decltype(type)::Type;
            const Product& product = roster.Get<Product>();
            const std::string folder = product.GetOldProductName();
            if constexpr (std::is_base_of_v<ILegacyConverter, Product>)
            {
                LegacyTreeWriter(mLegacyRoot + "/" + folder + "/save")
                    .Preset("Set", "Bank", "Sound", {"Mine", "Keys", "One"}, "SOME_LEVEL 0.5\n");
            }
            else if constexpr (std::is_base_of_v<IWLV1Converter, Product>)
            {
                const auto preset = RiffPresetBytes::SamplePreset<Product>("Keys");
                WriteBytes(folder + "/Preset Library/User/Bank/One." + product.GetPresetFileExtension(),
                           RiffPresetBytes::PresetFile(preset.form, preset.values));
            }
            else if constexpr (std::is_base_of_v<SDKV1Converter, Product>)
            {
                PresetData preset;
                preset.id.name = "One";
                preset.id.soundDesigner = "Ann";
                preset.id.type = "Keys";
                preset.values = {{"Gain", 0.5f}};
                const std::string path = mLegacyRoot + "/" + folder + "/preset/User/Ann/One";
                fs::create_directories(fs::path(path).parent_path());
                EXPECT_TRUE(JuceBrivantLib::WritePresetFile(path, preset));
            }
            else
            {
                // A product of a new family stops the build here. Without this it would fall into
                // the branch below and get files meant for the synthesizer.
                static_assert(std::is_same_v<Product, TalvexConverter>, "a product the layout does not know");
                // The program does not count as a preset of its own: one program with one multi
                // scans as one entry, and with 1000 multis as 1000. The padding goes into each
                // multi's comment and only makes the files longer to read.
                Program("User", "Lead", "U_LEAD", "Lead", {{0, 0.5f}});
                for (int k = 0; k < talvexMultis; ++k)
                    Multi("Multi" + std::to_string(k), ("One" + std::to_string(k)).c_str(), "Lead", "Lead",
                          {{185, 0.5f}}, {{"Comment", std::string(talvexPadding, 'x')}});
            }
        });
    }

    void WriteBytes(const std::string& relativePath, const RiffPresetBytes::Bytes& bytes) const
    {
        // Built from iterators, so zero bytes in the binary data are kept.
        mTemp.WriteFile("legacy/" + relativePath, std::string(bytes.begin(), bytes.end()));
    }

    static void CreateProductFolders(ConversionEngine& engine)
    {
        for (IConverter* converter : engine.GetConverters())
            fs::create_directories(converter->GetProductFolder());
    }

    template <typename Body>
    static void OnWorkerThread(Body body)
    {
        // Joined before returning, so the body may capture locals by reference and the test can
        // read the results at once.
        std::thread worker(body);
        worker.join();
    }
};
} // namespace

// The order matters beyond this test: the stop test below relies on the synthesizer being third
// and on the products after it starting at index 3.
TEST_F(ConverterRosterTest, ElevenProductsInEngineOrder)
{
    ConversionEngine engine(mLegacyRoot, mNewRoot);
    ASSERT_NE(engine.GetRoster(), nullptr);
    std::vector<std::pair<std::string, int>> products;
    for (const IConverter* converter : engine.GetConverters())
        products.emplace_back(converter->GetOldProductName(), converter->GetProductId());
    const std::vector<std::pair<std::string, int>> expected = {
        {"Vantor V", 8},  {"Gashel V", 9},   {"Talvex V2", 7}, {"Dorvik V2", 5}, {"Pellam V2", 4}, {"Brenno V2", 3},
        {"Castrel V2", 2}, {"Lumeq V2", 6}, {"Quintar V", 13}, {"Frisal V", 12}, {"Tembra V", 11}};
    EXPECT_EQ(products, expected);
    // Compares addresses: the engine's list points at the roster's own converters, so a change
    // made through one is seen through the other.
    EXPECT_EQ(engine.GetConverters()[2], &engine.GetRoster()->Get<TalvexConverter>());
    EXPECT_TRUE(engine.GetRoster()->Get<TalvexConverter>().HasProcessor());
}

// Building the engine is enough to clean up; no scan is needed. Only the dot-named ".tmp" file
// goes, while the finished preset beside it stays.
TEST_F(ConverterRosterTest, TheEngineRemovesWhatSavesOfAKilledRunLeftBelowThePresetsRoot)
{
    const std::string bank = mNewRoot + "/Castrel V3/User/Keys";
    fs::create_directories(bank);
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before the engine starts.
    for (const char* name : {"/.0123-4567-89ab-cdef.tmp", "/Lead"})
        std::ofstream(bank + name) << "a preset";

    ConversionEngine engine(mLegacyRoot, mNewRoot);
    EXPECT_FALSE(fs::exists(bank + "/.0123-4567-89ab-cdef.tmp"));
    EXPECT_TRUE(fs::exists(bank + "/Lead"));
}

TEST_F(ConverterRosterTest, EachProductIsADistinctSelectableInstrumentNamedLikeItsFolder)
{
    ConverterRoster roster(mLegacyRoot, mNewRoot);
    std::set<int> ids;
    for (const IConverter* converter : roster.GetConverters())
    {
        SCOPED_TRACE(converter->GetOldProductName());
        const int id = converter->GetProductId();
        // These are ASSERTs because the id is cast to InstrumentIndex below; an id out of range
        // ends the test first.
        ASSERT_GT(id, 0);
        ASSERT_LT(id, static_cast<int>(JuceBrivantLib::kNbInstruments));
        // insert returns false in "second" if the id is already in the set, which exposes two
        // products sharing one instrument.
        EXPECT_TRUE(ids.insert(id).second) << "instrument " << id << " is another product's";
        EXPECT_TRUE(JuceBrivantLib::IsSelectableInstrument(static_cast<InstrumentIndex>(id)));
        // The presets land in the folder named after the instrument they are stamped with.
        EXPECT_EQ(JuceBrivantLib::GetInstrumentFullName(static_cast<InstrumentIndex>(id)),
                  converter->GetNewProductName());
    }
}

TEST_F(ConverterRosterTest, OneScanAndOneConversionFillEveryProductFolder)
{
    ConversionEngine engine(mLegacyRoot, mNewRoot);
    // Needs the engine's roster, since the folder names come from the converters themselves, and
    // must come before the scan that is to find the files.
    LayOutOnePresetPerProduct(*engine.GetRoster());
    CreateProductFolders(engine);
    constexpr int kProducts = static_cast<int>(ConverterRoster::Converters::kCount);

    OnWorkerThread([&] { engine.Scan(); });
    EXPECT_TRUE(engine.IsDone());
    int selected = 0;
    for (const IConverter* converter : engine.GetConverters())
    {
        EXPECT_EQ(converter->GetPresets().size(), 1u) << converter->GetOldProductName();
        selected += converter->GetNbSelectedPresets();
    }
    // The engine's total has to equal the sum over its converters, and that sum has to be one per
    // product.
    EXPECT_EQ(engine.GetNbSelectedPresets(), selected);
    EXPECT_EQ(selected, kProducts);

    engine.ResetConversionStates();
    testing::internal::CaptureStdout();
    OnWorkerThread([&] { engine.Convert(); });
    testing::internal::GetCapturedStdout();
    // Both states mean a file was written; a preset whose texts had to be altered counts as
    // modified, not as converted.
    EXPECT_EQ(engine.GetNbConvertedPresets() + engine.GetNbModifiedPresets(), kProducts);
    EXPECT_EQ(engine.GetNbFailedPresets(), 0);
    for (const IConverter* converter : engine.GetConverters())
        EXPECT_EQ(FilesBelow(converter->GetProductFolder()).size(), 1u) << converter->GetNewProductName();
    // One line per product also shows that no two products saved to the same path, as the path is
    // the record's key.
    EXPECT_EQ(GetConversionRecord().size(), static_cast<std::size_t>(kProducts));
    EXPECT_TRUE(fs::exists(mAppResources + "/converted.csv"));
}

TEST_F(ConverterRosterTest, AStopDuringTheSynthesizerScanLeavesTheLaterProductsUnscanned)
{
    // Enough multis, slow enough to read, that the stop lands while they are being listed.
    constexpr int kMultis = 1000;
    ConversionEngine engine(mLegacyRoot, mNewRoot);
    // 1000 multis with 16 KiB of padding each come to about 16 MB, all to be read while the loop
    // below waits for the first entry.
    LayOutOnePresetPerProduct(*engine.GetRoster(), kMultis, 16 * 1024);
    CreateProductFolders(engine);
    const TalvexConverter& talvex = engine.GetRoster()->Get<TalvexConverter>();

    std::thread worker([&] { engine.Scan(); });
    // Waits until the synthesizer has listed at least one preset, so the stop falls inside its
    // scan. The IsDone check ends the wait if the scan finishes without listing anything.
    while (talvex.GetNbSelectedPresets() == 0 && !engine.IsDone())
        std::this_thread::yield();
    engine.RequestStop();
    worker.join();

    // Dorvik comes right after the synthesizer. If it has been scanned, the stop came too late and
    // the checks below would say nothing, so this one ends the test with a message of its own.
    ASSERT_EQ(engine.GetRoster()->Get<DorvikConverter>().GetPresets().size(), 0u)
        << "the stop came after the synthesizer's scan";
    EXPECT_EQ(engine.GetRoster()->Get<VantorConverter>().GetPresets().size(), 1u);
    EXPECT_EQ(engine.GetRoster()->Get<GashelConverter>().GetPresets().size(), 1u);
    // The stop takes effect between products: the scan already running lists all its multis, and
    // only the converters after it are skipped.
    EXPECT_EQ(talvex.GetPresets().size(), static_cast<std::size_t>(kMultis));
    const std::vector<IConverter*>& converters = engine.GetConverters();
    for (auto later = converters.begin() + 3; later != converters.end(); ++later)
        EXPECT_TRUE((*later)->GetPresets().empty()) << (*later)->GetOldProductName();
}

// The record knows a data folder however it is named: through a link, with "." in its path, or
// with ";" in its name (a record line is split at its last ";"). A second start under the other
// name offers nothing again, and the record gets no second line.
TEST_F(ConverterRosterTest, ADataFolderNamedAnotherWayOrHoldingASeparatorIsTheSameFolderOfTheRecord)
{
    const fs::path real = mTemp.Path() / "real";
    fs::create_directories(real);
    fs::create_symlink(real, mTemp.Path() / "link");
    fs::create_directories(mTemp.Path() / "data;folder");
    const struct
    {
        const char* what;
        std::string first;  ///< the data folder of the first start
        std::string second; ///< the same folder at the second start
    } cases[] = {
        {"a name with separators", (mTemp.Path() / "data;folder").string(), (mTemp.Path() / "data;folder").string()},
        {"through a link", (mTemp.Path() / "link").string(), real.string()},
        {"with a \".\" in its path", (real / ".").string() + "/", real.string()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both the file and the map in memory are reset, otherwise lines of the case before would
        // be counted in this one.
        fs::remove(GetConvertedCsvPath());
        GetConversionRecord().clear();
        const auto presetsOf = [](const std::string& data) { return data + "/Brivant/Presets"; };
        // The last two cases share the folder "real", so presets converted by the earlier one have
        // to go.
        fs::remove_all(presetsOf(c.second));
        // Written once, under the second name; the first start reaches the same file through its
        // own name for the folder.
        LegacyTreeWriter(c.second + "/Brivant/Dorvik V2/save")
            .Preset("Set", "Bank", "Sound", {"Mine", "Keys", "One"}, "SOME_LEVEL 0.5\n");
        int selected[2] = {};
        // Neither the record nor the presets are cleared between the starts, since the second has
        // to recognize what the first one converted.
        for (int start = 0; start < 2; ++start)
        {
            const std::string data = start == 0 ? c.first : c.second;
            ConversionEngine engine(data + "/Brivant", presetsOf(data));
            CreateProductFolders(engine);
            OnWorkerThread([&] { engine.Scan(); });
            selected[start] = engine.GetNbSelectedPresets();
            testing::internal::CaptureStdout();
            OnWorkerThread([&] { engine.Convert(); });
            testing::internal::GetCapturedStdout();
        }
        EXPECT_EQ(selected[0], 1);
        EXPECT_EQ(selected[1], 0) << "offered again";
        const auto lines = Brivant::Testing::ReadLines(GetConvertedCsvPath());
        ASSERT_EQ(lines.size(), 1u);
        const std::string canonical = fs::canonical(c.second).string();
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The line must hold the resolved path even if the first start used the link. For
        // "data;folder" the path has a ";" of its own, and the timestamp follows the last one.
        EXPECT_EQ(lines[0].rfind(canonical + "/Brivant/Presets/Dorvik V3/User/Mine/One;", 0), 0u) << lines[0];
    }
}
