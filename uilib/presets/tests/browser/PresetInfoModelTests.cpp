/*
 * Checks how InfoModel merges the fields of several selected presets into one record and writes
 * edits back to the catalogue. A test adds presets, puts their keys into the controller's result
 * rows with ShowRows, and calls LoadSelection with indices into those rows; edits, favourites,
 * deletion and characteristics then work on that selection. After changing comments or rows a test
 * loads again before it reads the record. Writes are checked with SQL on the same database,
 * through Column.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "browser/BrowserCombobox.h"
#include "presets/browser/PresetInfoViewer.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::BrowserFixture;
using InfoModel = PresetInfoViewer::InfoModel;
using InfoFields = PresetInfoViewer::InfoFields;
namespace fs = boost::filesystem;

namespace
{
// The marker a merged field holds when the selected presets differ in it.
const std::string kMultiple = PresetInfoViewer::kMultipleSelection;

class PresetInfoModel : public BrowserFixture
{
protected:
    Database& Db() { return mController->getModel().getDatabase(); }

    /** Makes the presets of those keys the result rows, in that order. */
    void ShowRows(const std::vector<int>& keys)
    {
        auto& rows = mController->getResultRows();
        rows.clear();
        // The rows carry only the key, with an empty identity and path, so whatever the model
        // reports must come from the database.
        for (int key : keys)
            rows.push_back({PresetDataId(), key, ""});
    }

    // Writes straight to the database and leaves the preset's file alone, which is enough for
    // tests that only read the merged record.
    void SetComment(int key, const std::string& comment)
    {
        Db().execute("UPDATE Preset_Id SET comment = ? WHERE key_id = ?", {comment, std::int64_t{key}});
    }

    // Collects the first column of the query's rows, in the order the query returns them. The
    // callers add ORDER BY where that order matters.
    std::vector<std::string> Column(const std::string& sql)
    {
        std::vector<std::string> values;
        Db().execute(sql, textListCallback, &values);
        return values;
    }

    /** Writes a user preset file and records it; returns its key. */
    int AddPresetFile(const std::string& name, const std::string& comment)
    {
        PresetData preset;
        preset.id.name = name;
        preset.id.bank = "Pads";
        preset.id.instrument = 2;
        preset.id.type = "Pad";
        preset.id.soundDesigner = "Ann";
        preset.id.comment = comment;
        preset.values = {{"Cutoff", 0.5f}};
        // The path is derived from the identity, below a folder named after the instrument. That
        // folder does not exist yet in the temporary one, so it is created before the file is
        // written.
        const std::string path =
            GetPresetFilePath(preset.id, mFolder.Path().string() + "/" + GetInstrumentFullName(preset.id.instrument));
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(WritePresetFile(path, preset));
        return mController->addOrUpdatePreset(preset.id, path, 1, true);
    }

    InfoModel Model() { return InfoModel(*mController); }
};
} // namespace

TEST_F(PresetInfoModel, MergeRuleAndReturnOrder)
{
    std::string field;
    InfoModel::MergeInfoValue(field, "a");
    EXPECT_EQ(field, "a");
    InfoModel::MergeInfoValue(field, "a");
    EXPECT_EQ(field, "a");
    InfoModel::MergeInfoValue(field, "b");
    EXPECT_EQ(field, kMultiple);
    InfoModel::MergeInfoValue(field, "a");
    // Once a field holds the marker it stays there, even if the next value equals the very first
    // one.
    EXPECT_EQ(field, kMultiple);

    // An empty first comment gives way to a later one; the other way round the comments differ.
    const int first = AddPreset("Deep", "Basses", "Bass", false);
    const int second = AddPreset("Deeper", "Basses", "Bass", false);
    SetComment(first, "");
    SetComment(second, "round");
    InfoModel model = Model();
    ShowRows({first, second});
    model.LoadSelection({0, 1});
    // The first comment is empty, so the merged field is still empty when the second arrives and
    // simply takes it. In the reverse order "round" meets an empty text, which counts as a
    // difference.
    EXPECT_EQ(model.GetInfo().comment, "round");
    SetComment(first, "round");
    SetComment(second, "");
    model.LoadSelection({0, 1});
    EXPECT_EQ(model.GetInfo().comment, kMultiple);
}

TEST_F(PresetInfoModel, OnePackTwoTypes)
{
    const int bass = AddPreset("Deep", "Mixed", "Bass", false);
    const int pad = AddPreset("Warm", "Mixed", "Pad", false, 2, "Bob");
    InfoModel model = Model();
    ShowRows({bass, pad});
    // The rows are given in reverse, yet the key list below starts with the lower key: the order
    // of selection does not show in it.
    model.LoadSelection({1, 0});
    const InfoFields& info = model.GetInfo();
    EXPECT_EQ(info.keyIds.size(), 2u);
    EXPECT_EQ(model.GetSelectionCount(), 2u);
    EXPECT_EQ(info.packName, "Mixed");
    EXPECT_EQ(info.packId, model.FindPackKey("Mixed"));
    EXPECT_EQ(info.typeName, kMultiple);
    EXPECT_EQ(info.typeId, kMultiple);
    EXPECT_EQ(info.soundDesigner, kMultiple);
    EXPECT_EQ(info.name, kMultiple);
    // Both presets have the mark off, so this field keeps a plain value while name, type and
    // designer turn into the marker.
    EXPECT_EQ(info.favorite, "0");
    EXPECT_FALSE(info.hasFactory);
    EXPECT_TRUE(model.CanEdit());
    EXPECT_EQ(model.GetKeyIdList(), "(" + std::to_string(bass) + ", " + std::to_string(pad) + ")");

    model.LoadSelection({0});
    EXPECT_EQ(model.GetInfo().name, "Deep");
    EXPECT_EQ(model.GetInfo().typeName, "Bass");
    EXPECT_EQ(model.GetInfo().typeId, model.FindTypeKey("Bass"));
}

TEST_F(PresetInfoModel, FactoryPresetsNeedSoundDesignMode)
{
    const int user = AddPreset("Deep", "Mine", "Bass", false);
    const int factory = AddPreset("Stock", "Factory", "Bass", true);
    InfoModel model = Model();
    ShowRows({user, factory});
    model.LoadSelection({0});
    EXPECT_FALSE(model.GetInfo().hasFactory);
    model.LoadSelection({0, 1});
    EXPECT_TRUE(model.GetInfo().hasFactory);
    // One factory preset is enough to lock the whole selection, even beside a user preset.
    EXPECT_FALSE(model.CanEdit());
    mController->setSoundDesignMode(true);
    // The mode is asked for at each call, so the answer changes without loading the selection
    // again.
    EXPECT_TRUE(model.CanEdit());
}

TEST_F(PresetInfoModel, EmptyOrInvalidSelections)
{
    const int key = AddPreset("Deep", "Mine", "Bass", false);
    InfoModel model = Model();
    model.LoadSelection({0});
    EXPECT_EQ(model.GetSelectionCount(), 0u) << "no result rows: nothing read";
    ShowRows({key});
    model.LoadSelection({0});
    ASSERT_EQ(model.GetSelectionCount(), 1u);
    model.LoadSelection({});
    EXPECT_EQ(model.GetInfo().name, "Deep") << "an empty selection keeps the record";
    // Indices outside the rows differ from an empty selection: the empty one kept the old record,
    // this one clears it.
    model.LoadSelection({5, -1});
    EXPECT_EQ(model.GetSelectionCount(), 0u) << "rows past the results select nothing";
    EXPECT_EQ(model.GetKeyIdList(), "()");
    std::vector<std::string> names;
    model.GetSelectionCharacteristics(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(PresetInfoModel, CharacteristicsOfTheSelection)
{
    const int first = AddPreset("Deep", "Mine", "Bass", false);
    const int second = AddPreset("Soft", "Mine", "Bass", false);
    InfoModel model = Model();
    ShowRows({first, second});
    model.LoadSelection({0, 1});
    EXPECT_TRUE(model.SetCharacteristics({"Warm", "Dark"}));
    std::vector<std::string> names;
    model.GetSelectionCharacteristics(names);
    // The names were given as Warm, Dark and come back as Dark, Warm, and each once although two
    // presets share them.
    EXPECT_EQ(names, (std::vector<std::string>{"Dark", "Warm"}));
    model.SetCharacteristics({"Bright"});
    names.clear();
    model.GetSelectionCharacteristics(names);
    EXPECT_EQ(names, std::vector<std::string>{"Bright"}) << "exactly the given names stay linked";
}

TEST_F(PresetInfoModel, KeysByBoundName)
{
    AddPreset("Deep", "It's Mine", "Bass", false);
    InfoModel model = Model();
    EXPECT_FALSE(model.FindPackKey("It's Mine").empty());
    EXPECT_EQ(model.FindPackKey(""), "");
    // Joined into the SQL text this name would match every pack. Bound as a value it is compared
    // as it stands and matches none.
    EXPECT_EQ(model.FindPackKey("x' OR '1'='1"), "");
    EXPECT_EQ(model.FindTypeKey("Nothing"), "");
    // A factory and a user pack of one name: the last row returned wins.
    AddPreset("Stock", "It's Mine", "Bass", true);
    const std::vector<std::string> keys = Column("SELECT key_id FROM Packs WHERE name = 'It''s Mine'");
    ASSERT_EQ(keys.size(), 2u);
    // Both rows carry the same name, so the name alone does not settle the key; the check ties it
    // to the order in which the rows come back.
    EXPECT_EQ(model.FindPackKey("It's Mine"), keys.back());
}

TEST_F(PresetInfoModel, CommentWritableWhenOneOrGiven)
{
    const int first = AddPreset("Deep", "Mine", "Bass", false);
    const int second = AddPreset("Soft", "Mine", "Bass", false);
    InfoModel model = Model();
    ShowRows({first, second});
    InfoFields edited;
    // The marker in the edited record means that the user typed no comment of their own.
    edited.comment = kMultiple;
    model.LoadSelection({0});
    EXPECT_TRUE(model.IsCommentWritable(edited));
    model.LoadSelection({0, 1});
    // With two presets the marker would overwrite two different comments, so it is held back. A
    // real text, as below, may replace them both.
    EXPECT_FALSE(model.IsCommentWritable(edited));
    edited.comment = "new";
    EXPECT_TRUE(model.IsCommentWritable(edited));
}

TEST_F(PresetInfoModel, ApplyEditsLeavesDifferingCommentsAlone)
{
    // These presets need real files, as the edits are applied to the files as well as to the
    // catalogue.
    const int first = AddPresetFile("One", "first");
    const int second = AddPresetFile("Two", "second");
    InfoModel model = Model();
    ShowRows({first, second});
    model.LoadSelection({0, 1});
    InfoFields edited = model.GetInfo();
    ASSERT_EQ(edited.comment, kMultiple);
    edited.favorite = "1";
    model.ApplyEdits(edited, false);
    // The favourite change reaches both presets, while the marker left in the comment field is not
    // written over either text.
    EXPECT_EQ(Column("SELECT comment FROM Preset_Id ORDER BY key_id"), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Column("SELECT favorite FROM Preset_Id ORDER BY key_id"), (std::vector<std::string>{"1", "1"}));

    // One preset: its comment is written, even the marker text.
    model.LoadSelection({0});
    edited = model.GetInfo();
    edited.comment = "changed";
    model.ApplyEdits(edited, false);
    EXPECT_EQ(Column("SELECT comment FROM Preset_Id ORDER BY key_id"), (std::vector<std::string>{"changed", "second"}));
}

TEST_F(PresetInfoModel, FavoritesAndDeletion)
{
    const int first = AddPreset("Deep", "Mine", "Bass", false);
    const int second = AddPreset("Soft", "Other", "Pad", false);
    InfoModel model = Model();
    ShowRows({first, second});
    model.LoadSelection({0, 1});
    model.SetFavorite(true);
    EXPECT_EQ(Column("SELECT favorite FROM Preset_Id ORDER BY key_id"), (std::vector<std::string>{"1", "1"}));
    model.DeleteSelection();
    EXPECT_TRUE(Column("SELECT key_id FROM Preset_Id").empty());
    model.RemoveUnusedEntries();
    // The types are checked after the clean-up, once no preset refers to them any more.
    EXPECT_TRUE(Column("SELECT name FROM Types").empty());
}

TEST_F(PresetInfoModel, CommitComboEntry)
{
    AddPreset("Stock", "Factory Basses", "Bass", true);
    AddPreset("Deep", "Mine", "Bass", false);
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <browsercombobox title="packs" x="0" y="0" w="120" h="20" item-type="Packs">
          <textbox title="packs_text" x="0" y="0" w="100" h="20" editable="1"/>
          <button title="packs_button" x="100" y="0" w="20" h="20"/>
        </browsercombobox>
        <browsercombobox title="types" x="0" y="30" w="120" h="20" item-type="Types">
          <textbox title="types_text" x="0" y="0" w="100" h="20" editable="1"/>
          <button title="types_button" x="100" y="0" w="20" h="20"/>
        </browsercombobox></components></rootnode>)"));
    auto* packs = dynamic_cast<BrowserCombobox*>(Find("packs"));
    auto* types = dynamic_cast<BrowserCombobox*>(Find("types"));
    ASSERT_NE(packs, nullptr);
    ASSERT_NE(types, nullptr);
    InfoModel model = Model();
    // Runs the query anew at each call and joins name and factory flag, so a user pack reads as
    // Fresh:0 and a factory pack as Studio:1.
    const auto packRows = [&] { return Column("SELECT name || ':' || factory FROM Packs ORDER BY key_id"); };
    const std::vector<std::string> before = packRows();

    packs->SetText("Factory Basses");
    model.CommitComboEntry(*packs, "Packs");
    EXPECT_EQ(packRows(), before) << "an existing factory pack is not entered again";
    packs->SetText(kMultiple);
    model.CommitComboEntry(*packs, "Packs");
    // The marker is a display text, not a name, and must not become a pack.
    EXPECT_EQ(packRows(), before);

    packs->SetText("Fresh");
    model.CommitComboEntry(*packs, "Packs");
    std::vector<std::string> expected = before;
    expected.push_back("Fresh:0");
    EXPECT_EQ(packRows(), expected);
    // The mode decides the flag of a new pack: 0 without it, 1 with it.
    mController->setSoundDesignMode(true);
    packs->SetText("Studio");
    model.CommitComboEntry(*packs, "Packs");
    expected.push_back("Studio:1");
    EXPECT_EQ(packRows(), expected);
    // A table name other than Packs or Types leaves the pack rows as they are.
    model.CommitComboEntry(*packs, "Other");
    EXPECT_EQ(packRows(), expected);

    types->SetText("Brand");
    model.CommitComboEntry(*types, "Types");
    EXPECT_FALSE(model.FindTypeKey("Brand").empty());
    EXPECT_EQ(types->GetText(), "Brand");
}
