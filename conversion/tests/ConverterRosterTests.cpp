#include <thread>

#include "LegacyTestSupport.h"
#include "TalvexTestSupport.h"
#include "conversion/ConversionEngine.h"
#include "conversion/ConverterRoster.h"
#include "legacyfixtures/RiffPresetBytes.h"

using namespace Brivant;
using namespace ConversionTesting;
using JuceBrivantLib::PresetData;
namespace RiffPresetBytes = LegacyFixtures::RiffPresetBytes;

namespace
{
class ConverterRosterTest : public TalvexFixture
{
protected:
    ConverterRosterTest()
    {
        // The synthesizer's converter finds the test processor where the installed library lies.
        const std::string library = mLegacyRoot + TalvexConverter::kInstalledLibrary;
        // Creating a link does not create the folders above it and throws when they are missing,
        // so the library's folder has to come first.
        fs::create_directories(fs::path(library).parent_path());
        fs::create_symlink(FAKE_PROCESSOR_PATH, library);
    }

    /** One preset for every product below the legacy root, and every product folder. */
    void LayOutOnePresetPerProduct(int talvexMultis = 1, std::size_t talvexPadding = 0) const
    {
        using namespace RiffPresetBytes;
        PresetValues vantor;
        vantor.prui = Concat({NameText(Units("Lead")), Bytes(6 * 384, 0)});
        vantor.vstp = Floats(RampValues(155));
        vantor.proc = Concat({Floats(RampValues(36)), Bytes(6 * 512, 1), Floats(RampValues(19))});
        WriteBytes("Vantor V/Preset Library/User/Bank/One.vtrp", PresetFile("VTRP", vantor));
        PresetValues gashel;
        gashel.prui = NameText(Units("Keys"));
        gashel.vstp = Floats(RampValues(102));
        gashel.proc = Floats(RampValues(27));
        gashel.compressed = true;
        WriteBytes("Gashel V/Preset Library/User/Bank/One.gshp", PresetFile("GSHP", gashel));

        Program("User", "Lead", "U_LEAD", "Lead", {{0, 0.5f}});
        for (int k = 0; k < talvexMultis; ++k)
            Multi("Multi" + std::to_string(k), ("One" + std::to_string(k)).c_str(), "Lead", "Lead", {{185, 0.5f}},
                  {{"Comment", std::string(talvexPadding, 'x')}});

        for (const char* product : {"Dorvik V2", "Pellam V2", "Brenno V2", "Castrel V2", "Lumeq V2"})
            LegacyTreeWriter(mLegacyRoot + "/" + product + "/save")
                .Preset("Set", "Bank", "Sound", {"Mine", "Keys", "One"}, "SOME_LEVEL 0.5\n");

        for (const char* product : {"Quintar V", "Frisal V", "Tembra V"})
        {
            PresetData preset;
            preset.id.name = "One";
            preset.id.soundDesigner = "Ann";
            preset.id.type = "Keys";
            preset.values = {{"Gain", 0.5f}};
            const std::string path = mLegacyRoot + "/" + product + "/preset/User/Ann/One";
            fs::create_directories(fs::path(path).parent_path());
            EXPECT_TRUE(JuceBrivantLib::WritePresetFile(path, preset));
        }
    }

    // Unlike the other branches, callers leave out the legacy root, since the path is taken below
    // the "legacy" folder of the temporary directory. The string is built from a range, so zero
    // bytes in the preset do not cut it short.
    void WriteBytes(const std::string& relativePath, const RiffPresetBytes::Bytes& bytes) const
    {
        mTemp.WriteFile("legacy/" + relativePath, std::string(bytes.begin(), bytes.end()));
    }

    static void CreateProductFolders(ConversionEngine& engine)
    {
        // The folder paths are asked of the converters themselves, which is why an engine must
        // exist before this can run.
        for (IConverter* converter : engine.GetConverters())
            fs::create_directories(converter->GetProductFolder());
    }

    // Runs body on a second thread and returns once it has ended. The join makes everything body
    // wrote visible to the caller without a lock, and keeps locals that body captured by reference
    // alive long enough. An exception that leaves body ends the whole test program, as it does in
    // any std::thread.
    template <typename Body>
    static void OnWorkerThread(Body body)
    {
        std::thread worker(body);
        worker.join();
    }
};
} // namespace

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
    EXPECT_EQ(engine.GetConverters()[2], &engine.GetRoster()->mTalvex);
    EXPECT_TRUE(engine.GetRoster()->mTalvex.HasProcessor());
}

TEST_F(ConverterRosterTest, OneScanAndOneConversionFillEveryProductFolder)
{
    LayOutOnePresetPerProduct();
    ConversionEngine engine(mLegacyRoot, mNewRoot);
    CreateProductFolders(engine);

    OnWorkerThread([&] { engine.Scan(); });
    EXPECT_TRUE(engine.IsDone());
    int selected = 0;
    for (const IConverter* converter : engine.GetConverters())
    {
        EXPECT_EQ(converter->GetPresets().size(), 1u) << converter->GetOldProductName();
        selected += converter->GetNbSelectedPresets();
    }
    EXPECT_EQ(engine.GetNbSelectedPresets(), selected);
    EXPECT_EQ(selected, 11);

    engine.ResetConversionStates();
    testing::internal::CaptureStdout();
    OnWorkerThread([&] { engine.Convert(); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.GetNbConvertedPresets() + engine.GetNbModifiedPresets(), 11);
    EXPECT_EQ(engine.GetNbFailedPresets(), 0);
    for (const IConverter* converter : engine.GetConverters())
        EXPECT_EQ(FilesBelow(converter->GetProductFolder()).size(), 1u) << converter->GetNewProductName();
    EXPECT_EQ(GetConversionRecord().size(), 11u);
    EXPECT_TRUE(fs::exists(mAppResources + "/converted.csv"));
}

TEST_F(ConverterRosterTest, AStopDuringTheSynthesizerScanLeavesTheLaterProductsUnscanned)
{
    // Enough multis, slow enough to read, that the stop lands while they are being listed.
    constexpr int kMultis = 1000;
    LayOutOnePresetPerProduct(kMultis, 16 * 1024);
    ConversionEngine engine(mLegacyRoot, mNewRoot);
    CreateProductFolders(engine);
    const TalvexConverter& talvex = engine.GetRoster()->mTalvex;

    std::thread worker([&] { engine.Scan(); });
    while (talvex.GetNbSelectedPresets() == 0 && !engine.IsDone())
        std::this_thread::yield();
    engine.RequestStop();
    worker.join();

    ASSERT_EQ(engine.GetRoster()->mDorvik.GetPresets().size(), 0u) << "the stop came after the synthesizer's scan";
    EXPECT_EQ(engine.GetRoster()->mVantor.GetPresets().size(), 1u);
    EXPECT_EQ(engine.GetRoster()->mGashel.GetPresets().size(), 1u);
    EXPECT_EQ(talvex.GetPresets().size(), static_cast<std::size_t>(kMultis));
    const std::vector<IConverter*>& converters = engine.GetConverters();
    for (auto later = converters.begin() + 3; later != converters.end(); ++later)
        EXPECT_TRUE((*later)->GetPresets().empty()) << (*later)->GetOldProductName();
}
