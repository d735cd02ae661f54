/*
 * Runs the converters of the single products, from a legacy tree to the saved presets and the
 * conversion record. A table holds a layout function, the expected entries and a check of the
 * saved files for each product, and one test drives every row through ConversionEngine with its
 * own roots. The conversion record and its csv file are shared between rows, so they are reset
 * before each engine is built. Further tests call routing lookups, parameter tables and parse
 * hooks directly, for edge cases that a whole conversion would hide.
 */
#include <thread>

#include "ConversionTestSupport.h"
#include "LegacyTestSupport.h"
#include "presetfiles/PresetArchive.h"
#include "conversion/ConversionEngine.h"
#include "conversion/legacy/BrennoConverter.h"
#include "conversion/legacy/CastrelConverter.h"
#include "conversion/legacy/DorvikConverter.h"
#include "conversion/legacy/LumeqConverter.h"
#include "conversion/legacy/PellamConverter.h"
#include "conversion/legacy/SDKV1Converter.h"

using namespace Brivant;
using namespace ConversionTesting;
using JuceBrivantLib::PresetData;
using JuceBrivantLib::PresetDataId;
using Values = std::map<std::string, float>;

namespace
{
// Every converter of the folder-per-preset and older-store families.
struct Products
{
    // All converters get the same two roots; their product names keep the folders apart. Tests
    // that only read tables pass empty roots.
    Products(const std::string& legacyRoot, const std::string& newRoot)
        : dorvik(legacyRoot, newRoot), pellam(legacyRoot, newRoot), brenno(legacyRoot, newRoot),
          castrel(legacyRoot, newRoot), lumeq(legacyRoot, newRoot), quintar(legacyRoot, newRoot),
          frisal(legacyRoot, newRoot), tembra(legacyRoot, newRoot)
    {
    }
    DorvikConverter dorvik;
    PellamConverter pellam;
    BrennoConverter brenno;
    CastrelConverter castrel;
    LumeqConverter lumeq;
    QuintarConverter quintar;
    FrisalConverter frisal;
    TembraConverter tembra;
};

// A failed load is recorded but does not stop the test. The caller then gets whatever the preset
// holds, so its value checks fail as well.
PresetData Load(const std::string& path)
{
    PresetData preset;
    EXPECT_TRUE(JuceBrivantLib::LoadPresetFile(path, preset, false)) << path;
    return preset;
}

// Writes a preset file of the older preset store at legacy/product/preset/kind/soundDesigner/name.
void WriteOlderStorePreset(const std::string& legacyRoot, const std::string& product, const std::string& kind,
                           PresetData preset, const std::string& folder = "")
{
    // The folder normally carries the sound designer's name. Passing another one, such as
    // "Deep/Er", shows that the folder and the designer stored in the file may differ.
    const std::string path = legacyRoot + "/" + product + "/preset/" + kind + "/" +
                             (folder.empty() ? preset.id.soundDesigner : folder) + "/" + preset.id.name;
    boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
    // A fatal failure leaves just this helper, not the test that called it.
    ASSERT_TRUE(JuceBrivantLib::WritePresetFile(path, preset));
}

// Makes a preset as the older store held it, with a bank and an instrument number that the
// conversion is expected to replace.
PresetData OlderStorePreset(const std::string& name, const std::string& soundDesigner, Values values)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.soundDesigner = soundDesigner;
    preset.id.bank = "Old Bank";
    preset.id.type = "Keys";
    // Matches none of the numbers expected after conversion, such as 13 for Quintar, so a number
    // that was merely copied would be noticed.
    preset.id.instrument = 99;
    preset.values = std::move(values);
    return preset;
}

// Makes a reference to another preset. Name and sound designer are enough for the converter to
// find the child in the store.
PresetDataId Child(const std::string& name, const std::string& soundDesigner)
{
    PresetDataId child;
    child.name = name;
    child.soundDesigner = soundDesigner;
    return child;
}

// What one scanned preset must come to. The number of these per product must equal the number of
// entries the scan finds.
struct ExpectedEntry
{
    std::string name;
    ConversionState state;
    std::string savedPath; ///< below the new preset root; empty when nothing is saved
};

// One product's run: pick chooses its converter, layout writes the legacy files before the scan,
// and check reads the saved presets afterwards. Lambdas without captures turn into these function
// pointers, so they get all they need as arguments.
struct ProductCase
{
    const char* product;
    IConverter& (*pick)(Products&);
    void (*layout)(const std::string& legacyRoot);
    std::vector<ExpectedEntry> entries;
    void (*check)(const std::string& newRoot);
};

const ProductCase kProductCases[] = {
    {"Dorvik", [](Products& p) -> IConverter& { return p.dorvik; },
     [](const std::string& legacyRoot) {
         // "Vibrato" leaves IN_AM_LFO at None and uses neither the wheel nor the LFO outputs that
         // block the wheel vibrato, so the converter sets one up. In "Plain", OUTPUT_SINE_LFO is
         // in use and the patch stays as written.
         const LegacyTreeWriter tree(legacyRoot + "/Dorvik V2/save");
         tree.Preset("Set1", "Bank1", "Sound1", {"User Set", "Modular", "Vibrato"},
                     "NBR_VOICES 3\nSWITCH_PAS3_SEQUENCEUR 0.5\nIN_FM1_OSC1 OUTPUT_SAW_OSC2\nIN_AM_LFO None\n"
                     "IN_FILTER OUTPUT_SQUARE_MONO_LFO\nAMOUNT_AM_LFO 0.1\n");
         tree.Preset("Set1", "Bank1", "Sound2", {"User Set", "Modular", "Plain"},
                     "IN_FM1_OSC1 OUTPUT_SINE_LFO\nIN_AM_LFO None\n");
     },
     {{"Vibrato", kConverted, "Dorvik V3/User/User Set/Vibrato"}, {"Plain", kConverted, "Dorvik V3/User/User Set/Plain"}},
     [](const std::string& newRoot) {
         const PresetData vibrato = Load(newRoot + "/Dorvik V3/User/User Set/Vibrato");
         // Routing values are positions in 64ths: OUTPUT_SAW_OSC2 is 8 / 64 = 0.125. IN_AM_LFO was
         // None, 1 / 64, and is moved to the wheel at 62 / 64, with AMOUNT_AM_LFO raised from 0.1
         // to 0.5. NBR_VOICES 3 is scaled to 3 / 9.
         EXPECT_EQ(vibrato.values, (Values{{"NBR_VOICES", 3.0f / 9.0f},
                                           {"SWITCH_PAS3_SEQUENCEUR", 0.5f},
                                           {"IN_FM1_OSC1", 0.125f},
                                           {"IN_AM_LFO", 0.96875f},
                                           {"IN_FILTER", 44.0f / 64.0f},
                                           {"AMOUNT_AM_LFO", 0.5f},
                                           {"DEPTH_VIBRATO", 1.0f},
                                           {"SPEED_LFO", 0.5f},
                                           {"DELAI_VIBRATO", 0.0f}}));
         EXPECT_EQ(vibrato.id.type, "Modular");
         EXPECT_EQ(vibrato.id.version, "3");
         EXPECT_EQ(vibrato.id.instrument, 5u);
         const PresetData plain = Load(newRoot + "/Dorvik V3/User/User Set/Plain");
         EXPECT_EQ(plain.values, (Values{{"IN_FM1_OSC1", 41.0f / 64.0f}, {"IN_AM_LFO", 1.0f / 64.0f}}));
     }},

    {"Pellam", [](Products& p) -> IConverter& { return p.pellam; },
     [](const std::string& legacyRoot) {
         // "Layers" has files for patches 1 and 3, "Alone" has none. A comma serves as decimal
         // sign in the patch files, and a zero byte may end a line.
         const LegacyTreeWriter tree(legacyRoot + "/Pellam V2/save");
         tree.Preset("Set", "Bank", "Multi", {"Mine", "Combi", "Layers"},
                     "ZONE2_INF 60\nPARAM_FREQ_ECOUT 5\nLEVEL 0,5\nDEBUT_LIGNE1_NON_AUTO 0\n");
         tree.File("Set/Bank/Multi/Patch1", "MODULATION03_OUTPUT 12\nLEVEL 0,5\n\n");
         tree.File("Set/Bank/Multi/Patch3", std::string("PARAM_FREQ_ECOUT 0,25") + '\0' + "\n");
         tree.Preset("Set", "Bank", "Single", {"Mine", "Combi", "Alone"}, "ZONE2_INPUT 20\n");
     },
     {{"Layers", kConverted, "Pellam V3/User/Mine/Layers"}, {"Alone", kConverted, "Pellam V3/User/Mine/Alone"}},
     [](const std::string& newRoot) {
         const PresetData layers = Load(newRoot + "/Pellam V3/User/Mine/Layers");
         // ZONE2_INF 60 gives 0.375. "LEVEL 0,5" is read as 0 in Parametres, where reading stops
         // at the comma, but as 0.5 in Patch1. Patch values get the patch name as prefix, and
         // PARAM_FREQ_ECOUT, dropped from Parametres, is kept for Patch3.
         EXPECT_EQ(layers.values, (Values{{"ZONE2_INF", 0.375f},
                                          {"LEVEL", 0.0f},
                                          {"DEBUT_LIGNE1_NON_AUTO", 0.0f},
                                          {"Patch1_MODULATION03_OUTPUT", 12.0f / 38.0f},
                                          {"Patch1_LEVEL", 0.5f},
                                          {"Patch3_PARAM_FREQ_ECOUT", 0.25f}}));
         ASSERT_EQ(layers.children.size(), 8u);
         // Patch3 stays in slot 3 and the slots without a file take Patch1, the first one present.
         const char* const names[] = {"Patch1", "Patch1", "Patch3", "Patch1",
                                      "Patch1", "Patch1", "Patch1", "Patch1"};
         for (std::size_t slot = 0; slot < 8; ++slot)
         {
             EXPECT_EQ(layers.children[slot].name, names[slot]);
             EXPECT_EQ(layers.children[slot].bank, "PACK");
             EXPECT_EQ(layers.children[slot].soundDesigner, "SD");
             EXPECT_EQ(layers.children[slot].type, "TYPE");
             EXPECT_TRUE(layers.children[slot].factory);
         }
         // The loaded file reads Single although it has children; the working preset of a sound
         // with patches is Multi, as PellamPatchFilesFillTheSlots shows.
         EXPECT_EQ(layers.id.mode, JuceBrivantLib::Single);
         const PresetData alone = Load(newRoot + "/Pellam V3/User/Mine/Alone");
         EXPECT_EQ(alone.values, (Values{{"ZONE2_INPUT", 1.0f}}));
         EXPECT_TRUE(alone.children.empty());
     }},

    {"Brenno", [](Products& p) -> IConverter& { return p.brenno; },
     [](const std::string& legacyRoot) {
         // "Wobble" has the older LFO_WAVE, which is turned into LFO_WAVE_EXT; "Kept" already has
         // the newer name and keeps its value.
         const LegacyTreeWriter tree(legacyRoot + "/Brenno V2/save");
         tree.Preset("Set", "Bank", "One", {"Mine", "Bass", "Wobble"},
                     "MODE_ZONE 2\nLFO_WAVE 0.6\nPARAM_FREQ_ECOUT 3\n" +
                         LegacyTreeWriter::EncodedLines("ENC", 0.125f, kSecondIntegerEncoding) + "ON_GLIDE 1\n");
         tree.Preset("Set", "Bank", "Two", {"Mine", "Bass", "Kept"}, "NBR_VOIES 5\nLFO_WAVE_EXT 0.3\n");
     },
     {{"Wobble", kConverted, "Brenno V3/User/Mine/Wobble"}, {"Kept", kConverted, "Brenno V3/User/Mine/Kept"}},
     [](const std::string& newRoot) {
         // LFO_WAVE 0.6 is scaled by 5 / 6 to LFO_WAVE_EXT 0.5 and its old name disappears.
         // PARAM_FREQ_ECOUT is ignored, and ENC comes back from four lines in the second integer
         // encoding.
         EXPECT_EQ(Load(newRoot + "/Brenno V3/User/Mine/Wobble").values,
                   (Values{{"MODE_ZONE", 1.0f}, {"LFO_WAVE_EXT", 0.5f}, {"ENC", 0.125f}, {"ON_GLIDE", 1.0f}}));
         EXPECT_EQ(Load(newRoot + "/Brenno V3/User/Mine/Kept").values,
                   (Values{{"NBR_VOIES", 5.0f / 9.0f}, {"LFO_WAVE_EXT", 0.3f}}));
     }},

    {"Castrel", [](Products& p) -> IConverter& { return p.castrel; },
     [](const std::string& legacyRoot) {
         // Oscillators 1, 4 and 7 are copied to parameters named 921A1, 921A2 and 921A3. "Saw"
         // also holds a value for FREQ_OSC_921A3, to show which of the two wins.
         const LegacyTreeWriter tree(legacyRoot + "/Castrel V2/save");
         tree.Preset("Set", "Bank", "One", {"Mine", "Modules", "Formant"},
                     "TRANCHE2U_1 3\nWIDTH_OSC4 0.3\nCOARSE_BENDER_OSC 0\nIN_FM2_OSC4 OUT_LFO1_SIN\n"
                     "INPUTX OUT_Castrel_RIGHT\n");
         tree.Preset("Set", "Bank", "Two", {"Mine", "Modules", "Saw"},
                     "IN_FM1_OSC1 OUT_OSC1_SAW\nFREQ_OSC_921A3 0.9\nFREQ_OSC7 0.4\n");
     },
     {{"Formant", kConverted, "Castrel V3/User/Mine/Formant"}, {"Saw", kConverted, "Castrel V3/User/Mine/Saw"}},
     [](const std::string& newRoot) {
         // Parameters of OSC4 appear twice, under their own name and under 921A2, where the prefix
         // IN_ becomes INPUT_. Routing values are positions in 159ths, so OUT_LFO1_SIN is 95 /
         // 159.
         EXPECT_EQ(Load(newRoot + "/Castrel V3/User/Mine/Formant").values,
                   (Values{{"TRANCHE2U_1", 0.5f},
                           {"WIDTH_OSC4", 0.3f},
                           {"WIDTH_OSC_921A2", 0.3f},
                           {"COARSE_BENDER_OSC", 0.0f},
                           {"IN_FM2_OSC4", 95.0f / 159.0f},
                           {"INPUT_FM2_OSC_921A2", 95.0f / 159.0f},
                           {"INPUTX", 1.0f}}));
         // The copy overwrites what the file says: FREQ_OSC_921A3 was 0.9 and takes 0.4 from
         // FREQ_OSC7. Oscillator parameters that the text lacks are not created.
         EXPECT_EQ(Load(newRoot + "/Castrel V3/User/Mine/Saw").values,
                   (Values{{"IN_FM1_OSC1", 1.0f / 159.0f},
                           {"INPUT_FM1_OSC_921A1", 1.0f / 159.0f},
                           {"FREQ_OSC7", 0.4f},
                           {"FREQ_OSC_921A3", 0.4f}}));
     }},

    {"Lumeq", [](Products& p) -> IConverter& { return p.lumeq; },
     [](const std::string& legacyRoot) {
         // "Defaults" has no wheel target switched on, so the converter adds a default wheel and
         // LFO setup. "Wheel" has WHEEL_PW_B at 1 and must keep its own choice.
         const LegacyTreeWriter tree(legacyRoot + "/Lumeq V2/save");
         tree.Preset("Set", "Bank", "One", {"Mine", "Vector", "Defaults"}, "SYNTH_MODE 1\nWHEEL_FREQ_A 0\n");
         tree.Preset("Set", "Bank", "Two", {"Mine", "Vector", "Wheel"},
                     "SQUARE_OSC1 0\nWHEEL_PW_B 1\nMATRIX_LINE_2 0\nMATRIX_LINE_8 3\n");
     },
     {{"Defaults", kConverted, "Lumeq V3/User/Mine/Defaults"}, {"Wheel", kConverted, "Lumeq V3/User/Mine/Wheel"}},
     [](const std::string& newRoot) {
         // WHEEL_FREQ_A 0 from the text is replaced by 1. The matrix lines and amounts are added
         // as well, since this text has none.
         EXPECT_EQ(Load(newRoot + "/Lumeq V3/User/Mine/Defaults").values,
                   (Values{{"SYNTH_MODE", 0.5f},       {"WHEEL_FREQ_A", 1.0f},   {"WHEEL_FREQ_B", 1.0f},
                           {"WHEEL_PW_A", 0.0f},       {"WHEEL_PW_B", 0.0f},     {"WHEEL_FILTRE", 0.0f},
                           {"WHEEL_LFO_NOISE", 0.0f},  {"SPEED_LFO", 0.71874237f}, {"SYNCHRO_LFO", 0.0f},
                           {"SAW_LFO", 0.0f},          {"SQUARE_LFO", 0.0f},     {"TRIANGLE_LFO", 1.0f},
                           {"MATRIX_LINE_2", 15.0f},   {"MATRIX_LINE_8", 2048.0f}, {"MATRIX_AMOUNT2", 0.0f},
                           {"MATRIX_AMOUNT8", 0.2f},   {"VS_LFO2_RATE", 0.7f},   {"VS_LFO2_SYNC", 0.0f},
                           {"VS_LFO2_WAVE", 0.0f}}));
         // With a wheel target on, the missing frequency and pulse width switches are filled with
         // 0 and no LFO values are added. The matrix lines keep their plain numbers, 0 and 3.
         EXPECT_EQ(Load(newRoot + "/Lumeq V3/User/Mine/Wheel").values,
                   (Values{{"SQUARE_OSC1", 0.0f},
                           {"WHEEL_FREQ_A", 0.0f},
                           {"WHEEL_FREQ_B", 0.0f},
                           {"WHEEL_PW_A", 0.0f},
                           {"WHEEL_PW_B", 1.0f},
                           {"MATRIX_LINE_2", 0.0f},
                           {"MATRIX_LINE_8", 3.0f}}));
     }},

    {"Quintar", [](Products& p) -> IConverter& { return p.quintar; },
     [](const std::string& legacyRoot) {
         WriteOlderStorePreset(legacyRoot, "Quintar V", "User",
                               OlderStorePreset("Mix", "Ann",
                                                {{"Voice12_Zone", 0.5f}, {"Voice13_Zone", 0.25f}, {"Voice1_Pan", 0.3f}}));
         // A multi preset with one child in the User folder and one in Factory, so both folders
         // have to be searched. ChildA also holds a value above 1 and names without the Voice1_
         // prefix.
         PresetData duo = OlderStorePreset("Duo", "Ann", {{"Voice1_Volume", 0.9f}, {"Other", 0.1f}});
         duo.id.mode = JuceBrivantLib::Multi;
         duo.children = {Child("ChildA", "Ann"), Child("ChildB", "Bob")};
         WriteOlderStorePreset(legacyRoot, "Quintar V", "User", duo);
         PresetData childA = OlderStorePreset("ChildA", "Ann",
                                              {{"Voice1_Cutoff", 0.5f}, {"Voice1_Res", 1.5f}, {"Other", 0.7f}});
         childA.stringValues = {{"Voice1_Wave", "Saw"}, {"Name", "A"}};
         WriteOlderStorePreset(legacyRoot, "Quintar V", "User", childA);
         WriteOlderStorePreset(legacyRoot, "Quintar V", "Factory",
                               OlderStorePreset("ChildB", "Bob", {{"Voice1_Cutoff", 0.25f}}));
     },
     {{"Mix", kConverted, "Quintar V2/User/Ann/Mix"},
      {"Duo", kConvertedModified, "Quintar V2/User/Ann/Duo"},
      {"ChildA", kConverted, "Quintar V2/User/Ann/ChildA"}},
     [](const std::string& newRoot) {
         const PresetData mix = Load(newRoot + "/Quintar V2/User/Ann/Mix");
         // Zone and pan of voices 1 to 12 move from Voice to MultiV; Voice13 lies past the last
         // one and keeps its name.
         EXPECT_EQ(mix.values, (Values{{"MultiV12_Zone", 0.5f}, {"Voice13_Zone", 0.25f}, {"MultiV1_Pan", 0.3f}}));
         // The bank is taken from the sound designer; "Old Bank" is dropped.
         EXPECT_EQ(mix.id.bank, "Ann");
         EXPECT_EQ(mix.id.soundDesigner, "Ann");
         EXPECT_EQ(mix.id.type, "Keys");
         EXPECT_EQ(mix.id.version, "2");
         EXPECT_EQ(mix.id.instrument, 13u);
         const PresetData duo = Load(newRoot + "/Quintar V2/User/Ann/Duo");
         // The Voice1_ values of a child are merged under the voice of its slot, so the cutoff of
         // ChildB becomes Voice2_Cutoff. Other and Name of ChildA stay out, as does its Voice1_Res
         // of 1.5, and Duo ends as modified.
         EXPECT_EQ(duo.values, (Values{{"MultiV1_Volume", 0.9f},
                                       {"Other", 0.1f},
                                       {"Voice1_Cutoff", 0.5f},
                                       {"Voice2_Cutoff", 0.25f}}));
         EXPECT_EQ(duo.stringValues, (std::map<std::string, std::string>{{"Voice1_Wave", "Saw"}}));
         EXPECT_EQ(duo.id.mode, JuceBrivantLib::Multi);
         ASSERT_EQ(duo.children.size(), 2u);
         // The child references get the new instrument number too, not just the preset itself.
         EXPECT_EQ(duo.children[0].instrument, 13u);
         EXPECT_EQ(duo.children[1].instrument, 13u);
         EXPECT_EQ(duo.children[1].name, "ChildB");
         // A stored preset keeps its values, even outside 0..1.
         EXPECT_EQ(Load(newRoot + "/Quintar V2/User/Ann/ChildA").values,
                   (Values{{"Voice1_Cutoff", 0.5f}, {"Voice1_Res", 1.5f}, {"Other", 0.7f}}));
     }},

    {"Frisal", [](Products& p) -> IConverter& { return p.frisal; },
     [](const std::string& legacyRoot) {
         // Lies two folders deep and names no sound designer, so the scan has to descend and the
         // bank has to come from elsewhere. The factory preset below must not be listed.
         WriteOlderStorePreset(legacyRoot, "Frisal V", "User", OlderStorePreset("Bright", "", {{"Gain", 0.8f}}),
                               "Deep/Er");
         WriteOlderStorePreset(legacyRoot, "Frisal V", "User", OlderStorePreset("Dark", "Cy", {{"Gain", 0.2f}}));
         WriteOlderStorePreset(legacyRoot, "Frisal V", "Factory", OlderStorePreset("Stock", "Cy", {{"Gain", 0.5f}}));
     },
     {{"Bright", kConverted, "Frisal V2/User/From KS4/Bright"}, {"Dark", kConverted, "Frisal V2/User/Cy/Dark"}},
     [](const std::string& newRoot) {
         // Without a sound designer the bank falls back to "From KS4", while the designer field
         // itself stays empty.
         const PresetData bright = Load(newRoot + "/Frisal V2/User/From KS4/Bright");
         EXPECT_EQ(bright.values, (Values{{"Gain", 0.8f}}));
         EXPECT_EQ(bright.id.soundDesigner, "");
         EXPECT_EQ(bright.id.instrument, 12u);
         EXPECT_EQ(Load(newRoot + "/Frisal V2/User/Cy/Dark").values, (Values{{"Gain", 0.2f}}));
     }},

    {"Tembra", [](Products& p) -> IConverter& { return p.tembra; },
     [](const std::string& legacyRoot) {
         // One child exists in Factory and the other nowhere. A single child that cannot be found
         // fails the whole preset, and nothing of it is saved.
         PresetData broken = OlderStorePreset("Broken", "Dee", {{"Gain", 0.5f}});
         broken.id.mode = JuceBrivantLib::Multi;
         broken.children = {Child("Here", "Dee"), Child("Missing", "Dee")};
         WriteOlderStorePreset(legacyRoot, "Tembra V", "User", broken);
         // A child named ".." fails the preset in the same way instead of being followed as a
         // path.
         PresetData escaping = OlderStorePreset("Escaping", "Dee", {{"Gain", 0.5f}});
         escaping.id.mode = JuceBrivantLib::Multi;
         escaping.children = {Child("..", "Dee")};
         WriteOlderStorePreset(legacyRoot, "Tembra V", "User", escaping);
         WriteOlderStorePreset(legacyRoot, "Tembra V", "Factory", OlderStorePreset("Here", "Dee", {{"Voice1_A", 0.5f}}));
     },
     {{"Broken", kFailed, ""}, {"Escaping", kFailed, ""}},
     [](const std::string&) {}},
};

class LegacyProducts : public ConversionFixture
{
};
} // namespace

// Scans and converts each product alone, then compares entry states, saved files and the record
// before the row's own check looks at the values.
TEST_F(LegacyProducts, ScanAndConvertEveryProductThroughTheEngine)
{
    for (const ProductCase& row : kProductCases)
    {
        SCOPED_TRACE(row.product);
        // Every row gets its own roots, so the file count further down sees the files of one
        // product alone.
        const std::string legacyRoot = (mTemp.Path() / row.product / "legacy").string();
        const std::string newRoot = (mTemp.Path() / row.product / "Presets").string();
        // The record in memory outlives an engine, so both it and its file must be emptied before
        // the next engine is built. Otherwise paths of earlier rows would appear in the comparison
        // below.
        GetConversionRecord().clear();
        fs::remove(mResources + "/converted.csv"); // read by the engine's constructor
        Products products(legacyRoot, newRoot);
        IConverter& converter = row.pick(products);
        // The scan lists nothing unless the folder of the new product exists.
        fs::create_directories(newRoot + "/" + converter.GetNewProductName());
        row.layout(legacyRoot);

        ConversionEngine engine({&converter});
        // Scan and Convert run on a thread other than the one that built the engine. Joining at
        // once keeps the order fixed and makes the entries readable here.
        std::thread([&] { engine.Scan(); }).join();
        ASSERT_TRUE(engine.IsDone());
        std::vector<ConversionEntry>& entries = converter.GetPresets();
        // Fatal, as a different number of entries means the scan itself went wrong and the
        // conversion would say little.
        ASSERT_EQ(entries.size(), row.entries.size());
        engine.ResetConversionStates();
        std::thread([&] { engine.Convert(); }).join();

        std::vector<std::string> saved;
        for (const ExpectedEntry& expected : row.entries)
        {
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [&](const ConversionEntry& e) { return e.mName == expected.name; });
            ASSERT_NE(entry, entries.end()) << expected.name;
            EXPECT_EQ(entry->mState, expected.state) << expected.name;
            if (!expected.savedPath.empty())
                saved.push_back(newRoot + "/" + expected.savedPath);
        }
        // The record is expected in path order, whatever the order in which the presets were
        // converted.
        std::sort(saved.begin(), saved.end());

        // The record names exactly the saved files, with the timestamp each holds.
        std::string record;
        for (const std::string& path : saved)
        {
            PresetDataId id;
            // The timestamp is read back from the saved file, as it cannot be known in advance.
            EXPECT_TRUE(JuceBrivantLib::ReadPresetDataId(path, id)) << path;
            record += path + ";" + std::to_string(id.timestamp) + "\n";
        }
        EXPECT_EQ(ReadAll(mResources + "/converted.csv"), record);
        // Catches files that no expected entry accounts for; for Tembra both sides are 0.
        EXPECT_EQ(FilesBelow(newRoot).size(), saved.size());
        row.check(newRoot);
    }
}

// Names map to 64ths, which a float holds exactly, so plain equality is right. The match is on the
// full name and its case: a trailing space or lower case gives 0, which differs from None at 1 /
// 64.
TEST(DorvikRouting, OutputNamesToValues)
{
    const std::pair<const char*, float> cases[] = {
        {"OUTPUT_SAW_OSC2", 0.125f},         {"None", 0.015625f},         {"OUTPUT_SINE_OSC1", 0.03125f},
        {"OUTPUT_PITCHBEND", 0.984375f},     {"OUTPUT_FOOT_SWITCH", 0.984375f}, {"OUTPUT_MOLETTE", 0.96875f},
        {"OUTPUT_SAW_OSC1", 0.046875f},      {"output_saw_osc2", 0.0f},   {"0.5", 0.0f},
        {"", 0.0f},                          {"OUTPUT_SAW_OSC2 ", 0.0f},
    };
    for (const auto& [name, value] : cases)
        EXPECT_EQ(DorvikConverter::GetRoutingValue(name), value) << name;
}

// The wheel vibrato is set up when IN_AM_LFO is present and as good as unused and the patch routes
// neither the sine or triangle LFO nor the wheel.
TEST(DorvikRouting, WheelVibratoOnlyForAFreePatch)
{
    struct Case
    {
        std::string text;
        bool vibrato;
    };
    // The limit for IN_AM_LFO lies between two neighbours: OUTPUT_SINE_OSC1 at 2 / 64 still counts
    // as free, OUTPUT_SAW_OSC1 at 3 / 64 does not. An unknown name reads as 0 and counts as free,
    // but a missing IN_AM_LFO does not.
    const Case cases[] = {
        {"IN_AM_LFO None\n", true},
        {"IN_AM_LFO None\nIN_X OUTPUT_SQUARE_MONO_LFO\n", true},
        {"IN_AM_LFO None\nIN_X OUTPUT_SINE_LFO\n", false},
        {"IN_AM_LFO None\nIN_X OUTPUT_TRIANGLE_LFO\n", false},
        {"IN_AM_LFO None\nIN_X OUTPUT_MOLETTE\n", false},
        {"IN_AM_LFO OUTPUT_SINE_OSC1\n", true},
        {"IN_AM_LFO OUTPUT_SAW_OSC1\n", false},
        {"IN_AM_LFO nothing\n", true},
        {"IN_X None\n", false},
    };
    Interpreting<DorvikConverter> converter("", "");
    for (const auto& c : cases)
    {
        converter.Interpret(c.text);
        auto& values = converter.GetWorkingPreset().values;
        // Planted between reading and the hook, so that an untouched patch still shows 0.25 and a
        // vibrato patch shows 1.
        values["DEPTH_VIBRATO"] = 0.25f;
        converter.OnPresetParsed();
        EXPECT_EQ(values.at("DEPTH_VIBRATO"), c.vibrato ? 1.0f : 0.25f) << c.text;
        if (c.vibrato)
        {
            EXPECT_EQ(values.at("IN_AM_LFO"), 0.96875f);
            EXPECT_EQ(values.at("AMOUNT_AM_LFO"), 0.5f);
            EXPECT_EQ(values.at("SPEED_LFO"), 0.5f);
            EXPECT_EQ(values.at("DELAI_VIBRATO"), 0.0f);
        }
    }
}

// Checks the output lookup, which input names use it, and the list of oscillator copies.
TEST(CastrelRouting, ModuleOutputsAndInputs)
{
    // Some outputs share a position: OUT_OSC2_SYNCHRO and OUT_OSC2_TRIGG are both 127. None and
    // unknown names give 0, so they cannot be told apart afterwards.
    const std::pair<const char*, float> outputs[] = {
        {"OUT_LFO1_SIN", 95.0f / 159.0f},      {"OUT_Castrel_RIGHT", 1.0f},
        {"OUT_OSC2_SYNCHRO", 127.0f / 159.0f}, {"OUT_OSC2_TRIGG", 127.0f / 159.0f},
        {"OUT_TRIGG_CLAVIER", 78.0f / 159.0f}, {"OUT_TRIGG_ON_CLAVIER", 78.0f / 159.0f},
        {"OUT_ADSR_VCA1_OUTPUT", 50.0f / 159.0f}, {"OUT_FILT3_OUTPUT", 48.0f / 159.0f},
        {"OUT_OSC1_SAW", 1.0f / 159.0f},       {"OUT_NOISE_PASSE_HAUT", 94.0f / 159.0f},
        {"OUT_TRIGG_INV_SUIVEUR4", 150.0f / 159.0f}, {"None", 0.0f},
        {"out_lfo1_sin", 0.0f},                {"OUT_UNKNOWN", 0.0f},
    };
    for (const auto& [name, value] : outputs)
        EXPECT_EQ(CastrelConverter::GetRoutingValue(name), value) << name;
    // Positions run from 0 to 159, so the divisor 159 maps the last output, OUT_Castrel_RIGHT, to
    // exactly 1.
    EXPECT_EQ(CastrelConverter::GetModuleOutputs().size(), 160u);

    // Routing applies to names that start with "IN_" or "INPUT". For the others the text is read
    // as a number, which fails and leaves -42.
    const std::pair<const char*, bool> inputs[] = {
        {"IN_FM1_OSC1", true}, {"INPUT", true}, {"INPUTX", true}, {"IN", false}, {"INP_X", false}, {"OUT_X", false},
    };
    Interpreting<CastrelConverter> converter("", "");
    for (const auto& [name, isInput] : inputs)
    {
        converter.Interpret(std::string(name) + " OUT_LFO1_SIN\n");
        const float value = converter.GetWorkingPreset().values.at(name);
        EXPECT_EQ(value, isInput ? 95.0f / 159.0f : -42.0f) << name;
    }

    const auto& copies = CastrelConverter::GetOscillatorCopies();
    // Fatal, since front() below needs a list that is not empty.
    ASSERT_EQ(copies.size(), 48u);
    EXPECT_EQ(copies.front(), (std::pair<std::string, std::string>{"WIDTH_OSC1", "WIDTH_OSC_921A1"}));
    EXPECT_NE(std::find(copies.begin(), copies.end(),
                        std::pair<std::string, std::string>{"IN_PWM2_OSC7", "INPUT_PWM2_OSC_921A3"}),
              copies.end());
}

// Guards the table sizes and a few irregular spellings. Rows are found by exact name, and a value
// whose name has no row is stored without being scaled.
TEST(LegacyProductTables, SizesAndSpellings)
{
    Products products("", "");
    EXPECT_EQ(products.dorvik.GetParameterTable().size(), 44u);
    EXPECT_EQ(products.pellam.GetParameterTable().size(), 293u);
    EXPECT_EQ(products.brenno.GetParameterTable().size(), 65u);
    EXPECT_EQ(products.castrel.GetParameterTable().size(), 98u);
    EXPECT_EQ(products.lumeq.GetParameterTable().size(), 27u);
    const auto& pellam = products.pellam.GetParameterTable();
    // The tenth modulation is spelled 010 for AMOUNT but 10 for OUTPUT and INPUT. Making the names
    // uniform would lose the rows for one of them.
    for (const char* present : {"Patch8_MODULATION010_AMOUNT", "Patch1_MODULATION10_OUTPUT", "Patch1_MODULATION10_INPUT",
                                "VOLUME_VOIE9", "ZONE4_SUP", "NUM_PATCH_VOIE8"})
        EXPECT_EQ(pellam.count(present), 1u) << present;
    for (const char* absent : {"Patch8_MODULATION10_AMOUNT", "Patch1_MODULATION010_OUTPUT", "PANORAMIQUE_VOIE9"})
        EXPECT_EQ(pellam.count(absent), 0u) << absent;
    EXPECT_EQ(products.brenno.GetIgnoredParameters(), std::vector<std::string>{"PARAM_FREQ_ECOUT"});
    EXPECT_TRUE(products.castrel.GetIgnoredParameters().empty());
    EXPECT_TRUE(products.brenno.UsesSecondIntegerEncoding());
    EXPECT_FALSE(products.dorvik.UsesSecondIntegerEncoding());
    EXPECT_TRUE(products.lumeq.IsUncheckedSectionStart("VS_LFO1_SYNC"));
    EXPECT_TRUE(products.lumeq.IsUncheckedSectionStart("SQUARE_OSC1"));
    EXPECT_FALSE(products.lumeq.IsUncheckedSectionStart("square_osc1"));
}

// Calls the hooks that run after parsing by hand, on text chosen to sit at their limits.
TEST(LegacyProductHooks, BrennoWaveAndLumeqWheel)
{
    struct Case
    {
        std::string text;
        Values values;
    };
    // The factor 5 / 6 is applied to whatever was read, so the -42 of an unreadable value becomes
    // -35. If both names are present, LFO_WAVE wins and replaces LFO_WAVE_EXT.
    const Case brenno[] = {
        {"LFO_WAVE 0.6\n", {{"LFO_WAVE_EXT", 0.5f}}},
        {"LFO_WAVE 1\n", {{"LFO_WAVE_EXT", 5.0f / 6.0f}}},
        {"LFO_WAVE abc\nON_GLIDE 0\n", {{"LFO_WAVE_EXT", -35.0f}, {"ON_GLIDE", 0.0f}}},
        {"LFO_WAVE 7.500000e-01\nLFO_WAVE_EXT 0.1\n", {{"LFO_WAVE_EXT", 5.0f / 6.0f}}},
        {"LFO_WAVE_EXT 0.1\n", {{"LFO_WAVE_EXT", 0.1f}}},
    };
    Interpreting<BrennoConverter> brennoConverter("", "");
    for (const auto& c : brenno)
    {
        brennoConverter.Interpret(c.text);
        brennoConverter.OnPresetParsed();
        EXPECT_EQ(brennoConverter.GetWorkingPreset().values, c.values) << c.text;
    }

    Interpreting<LumeqConverter> lumeq("", "");
    // The wheel counts as used at 1 and not just below it: 0.999 still brings the default setup
    // and with it TRIANGLE_LFO.
    for (const char* text : {"WHEEL_FILTRE 0.999\n", "WHEEL_FILTRE 1\n"})
    {
        lumeq.Interpret(std::string(text) + "MATRIX_LINE_2 3\n");
        lumeq.OnPresetParsed();
        const Values& values = lumeq.GetWorkingPreset().values;
        EXPECT_EQ(values.count("TRIANGLE_LFO"), std::string(text) == "WHEEL_FILTRE 0.999\n" ? 1u : 0u) << text;
        // MATRIX_LINE_2 is in the text, so the matrix defaults stay out even when the wheel
        // defaults are added.
        EXPECT_EQ(values.count("MATRIX_LINE_8"), 0u);
    }
}

// Converts sounds with one, eight and no patch files, and checks which patch each of the eight
// slots names.
TEST_F(LegacyProducts, PellamPatchFilesFillTheSlots)
{
    struct Case
    {
        std::vector<int> patches;
        std::vector<std::string> names;
    };
    // With patch 3 alone, all slots take it, so the filler is the first patch present and not
    // always Patch1. Without patch files there are no children.
    const Case cases[] = {
        {{3}, {"Patch3", "Patch3", "Patch3", "Patch3", "Patch3", "Patch3", "Patch3", "Patch3"}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, {"Patch1", "Patch2", "Patch3", "Patch4", "Patch5", "Patch6", "Patch7", "Patch8"}},
        {{}, {}},
    };
    const LegacyTreeWriter tree(mLegacyRoot + "/Pellam V2/save");
    Interpreting<PellamConverter> converter(mLegacyRoot, mNewRoot);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const std::string sound = "Set/Bank/Sound" + std::to_string(i);
        // Each case has its own sound folder, so patch files of one case are not found by the
        // next. The returned path of Parametres goes straight to ConvertPreset, with no scan
        // before it.
        const std::string parametres = tree.Preset("Set", "Bank", "Sound" + std::to_string(i), {"S", "B", "N"}, "A 0\n");
        for (int patch : cases[i].patches)
            tree.File(sound + "/Patch" + std::to_string(patch), "\nLEVEL 0,5\n");
        ASSERT_TRUE(converter.ConvertPreset(parametres));
        const PresetData& preset = converter.GetWorkingPreset();
        std::vector<std::string> names;
        for (const auto& child : preset.children)
            names.push_back(child.name);
        EXPECT_EQ(names, cases[i].names);
        EXPECT_EQ(preset.id.mode, cases[i].patches.empty() ? JuceBrivantLib::Single : JuceBrivantLib::Multi);
        // One value for A in Parametres, plus one prefixed LEVEL for each patch file; slots that
        // repeat a patch add no values.
        EXPECT_EQ(preset.values.size(), 1 + cases[i].patches.size());
    }
}
