/*
 * Checks how configurations are written to XML files and read back, using a temporary folder and a
 * fresh manager per fixture test. Loading tests write hand-made text, load it and look at the
 * configuration list, the selected name and the log; saving tests compare the bytes of the file or
 * load it into a second manager. Loading stores configurations one after another and selects the
 * default name at the end, so a failed load can leave new entries but not a new selection. Saving
 * either replaces the file whole or leaves the earlier one as it was.
 */
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "midimap/BasicMidiAssignmentManager.h"
#include "description/xml/xml_tools.h"
#include "ui_testsupport/FileSizeLimit.h"
#include "testmain/HostileFiles.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"

using Brivant::JuceBrivantLib::BasicMidiAssignmentManager;
using Brivant::JuceBrivantLib::MidiAssignmentConfig;
using Brivant::JuceBrivantLib::MidiCCAssignment;
using Brivant::JuceBrivantLib::MidiConfigManager;
using Brivant::JuceBrivantLib::ParamIdResolver;
using Brivant::Testing::LogCapture;
using Brivant::Testing::TempFolder;

namespace
{
constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

std::string ReadFile(const boost::filesystem::path& path)
{
    // Binary mode, so that the comparison is byte for byte. A file that cannot be opened gives an
    // empty string, not an error.
    std::ifstream file(path.string(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

MidiAssignmentConfig Named(const std::string& name)
{
    MidiAssignmentConfig config{};
    config.SetName(name);
    return config;
}

const MidiCCAssignment& Slot(const MidiAssignmentConfig& config, int controller, int channel)
{
    // The pair must be in range, since GetIndex throws or answers -1 otherwise. The reference
    // points into config, which has to outlive it.
    return config.mAssignments[MidiAssignmentConfig::GetIndex(controller, channel)];
}

/** A file of the given "rootnode" content. */
std::string File(const std::string& content)
{
    return std::string(kHeader) + "<rootnode>" + content + "</rootnode>";
}

class MidiConfigFile : public ::testing::Test
{
protected:
    // Each call uses the same file name, so a test sees the text of its latest call only; tests
    // that need several files side by side go to mFolder directly.
    std::string Write(const std::string& content) { return mFolder.WriteFile("config.midiconfig", content).string(); }
    std::string Path() const { return (mFolder.Path() / "config.midiconfig").string(); }

    /** Names of the files in the folder. */
    std::vector<std::string> FolderContent() const
    {
        // A directory is listed in no set order, so comparing the result with a list is sound only
        // while one file is expected.
        std::vector<std::string> names;
        for (const auto& entry : boost::filesystem::directory_iterator(mFolder.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder mFolder;
    BasicMidiAssignmentManager mManager;
};
} // namespace

TEST(XmlDocumentStart, DeclarationAndRootElement)
{
    Brivant::xml_tools::XmlDocument* none = nullptr;
    // A null document is answered with null, not with a new document.
    EXPECT_EQ(Brivant::xml_tools::CreateXmlDocument(none), nullptr);

    Brivant::xml_tools::XmlDocument document;
    Brivant::xml_tools::XmlDocument* pointer = &document;
    Brivant::xml_tools::XmlNode* root = Brivant::xml_tools::CreateXmlDocument(pointer);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(root->name()), "rootnode");
    // The root comes after the declaration as the last node, so whatever is to be saved has to go
    // below it and not beside it.
    EXPECT_EQ(document.last_node(), root);
    std::string text;
    rapidxml::print(std::back_inserter(text), document);
    // The rapidxml printer ends the element with one newline and the document with another, which
    // is why the expected files below also end in two.
    EXPECT_EQ(text, std::string(kHeader) + "<rootnode/>\n\n");
}

TEST_F(MidiConfigFile, AnEmptyWorkingSetWritesTheDefaultNameOnly)
{
    ASSERT_TRUE(mManager.SaveMIDIConfigs(Path(), ""));
    // The default element is written even with an empty name, because a file without it fails to
    // load.
    EXPECT_EQ(ReadFile(Path()), std::string(kHeader) + "<rootnode>\n\t<defaultmidiconfig name=\"\"/>\n</rootnode>\n\n");
}

TEST_F(MidiConfigFile, WrittenLayoutOfAssignmentsRangesAndEmptyConfigurations)
{
    MidiAssignmentConfig live = Named("Live & <Loud>");
    // The ampersand and the angle brackets must come out as entities, or the attribute would not
    // be valid XML.
    live.AssignParam(74, 0, 12);
    live.AssignParam(1, 2, 7);
    // Range ends are 7-bit numbers in memory and fractions in the file: 64 / 127 is written as
    // 0.503937.
    live.mAssignments[MidiAssignmentConfig::GetIndex(1, 2)].mMin = 64;
    live.mAssignments[MidiAssignmentConfig::GetIndex(1, 2)].mIsRelative = 1;
    live.AssignParam(3, 0, -1); // assigned to no parameter: not written
    mManager.SetConfig(live.GetName(), live);
    mManager.SetConfig("Empty", Named("Empty"));
    mManager.SetCurrentConfigName("Empty");

    ASSERT_TRUE(mManager.SaveMIDIConfigs(Path(), ""));
    // Assignments follow the slot index, so controller 74 on channel 0 (74) precedes controller 1
    // on channel 2 (261). Configurations follow the order of the list, and the takeover mode is
    // not written.
    EXPECT_EQ(ReadFile(Path()),
              std::string(kHeader) +
                  "<rootnode>\n"
                  "\t<defaultmidiconfig name=\"Empty\"/>\n"
                  "\t<midiconfig name=\"Live &amp; &lt;Loud&gt;\">\n"
                  "\t\t<assignment controller=\"74\" channel=\"0\" paramid=\"12\" min=\"0.000000\" max=\"1.000000\" isrelative=\"0\"/>\n"
                  "\t\t<assignment controller=\"1\" channel=\"2\" paramid=\"7\" min=\"0.503937\" max=\"1.000000\" isrelative=\"1\"/>\n"
                  "\t</midiconfig>\n"
                  "\t<midiconfig name=\"Empty\"/>\n"
                  "</rootnode>\n\n");
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"config.midiconfig"}) << "no temporary file left";
}

TEST_F(MidiConfigFile, ExportingOneConfigurationWritesOnlyThatOne)
{
    mManager.SetConfig("A", Named("A"));
    mManager.SetConfig("B", Named("B"));
    mManager.SetCurrentConfigName("A");
    // The second argument picks one configuration by name, where an empty string writes the whole
    // set. The default element still carries the selected name A, although A itself is not in this
    // file.
    ASSERT_TRUE(mManager.SaveMIDIConfigs(Path(), "B"));
    EXPECT_EQ(ReadFile(Path()), std::string(kHeader) +
                                    "<rootnode>\n\t<defaultmidiconfig name=\"A\"/>\n\t<midiconfig name=\"B\"/>\n</rootnode>\n\n");
    // An unknown name is no error: the save succeeds and writes the default element alone.
    ASSERT_TRUE(mManager.SaveMIDIConfigs(Path(), "Missing"));
    EXPECT_EQ(ReadFile(Path()), std::string(kHeader) + "<rootnode>\n\t<defaultmidiconfig name=\"A\"/>\n</rootnode>\n\n");
}

TEST_F(MidiConfigFile, SavedConfigurationsLoadBackWithoutTheirTakeoverModes)
{
    MidiAssignmentConfig studio = Named("Studio");
    for (int channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        for (int controller = 0; controller < MidiAssignmentConfig::kNbControllersPerChannel; controller += 7)
        {
            // The channel stays below 100, so each of the 304 slots gets a parameter number of its
            // own and a swapped slot would show. Controllers 0, 7, 14 and 21 already bring in the
            // four takeover modes.
            studio.AssignParam(controller, channel, controller * 100 + channel);
            MidiCCAssignment& slot = studio.mAssignments[MidiAssignmentConfig::GetIndex(controller, channel)];
            // Some ranges run backwards, such as 127 to 126 for controller 126 on channel 1, and
            // must survive. So must the rounding to six decimals: 0.503937 * 127 is just under 64,
            // so the reader has to round and not cut.
            slot.mMin = (controller + channel) % 128;
            slot.mMax = 127 - channel;
            slot.mIsRelative = controller % 2;
            slot.mTakeover = controller % 4;
        }
    mManager.SetConfig("Studio", studio);
    mManager.SetConfig("Live", Named("Live"));
    mManager.SetCurrentConfigName("Studio");
    ASSERT_TRUE(mManager.SaveMIDIConfigs(Path(), ""));

    // A second manager, so that what is compared comes from the file and not from memory.
    BasicMidiAssignmentManager loaded;
    ASSERT_TRUE(loaded.LoadWorkingConfigs(Path()));
    EXPECT_EQ(loaded.GetConfigNames(), (std::vector<std::string>{"Studio", "Live"}));
    EXPECT_EQ(loaded.GetCurrentConfigName(), "Studio");
    const MidiAssignmentConfig& back = loaded.GetConfig("Studio");
    for (int index = 0; index < MidiAssignmentConfig::kNbAssignableControllers; ++index)
    {
        const MidiCCAssignment& expected = studio.mAssignments[index];
        const MidiCCAssignment& actual = back.mAssignments[index];
        ASSERT_EQ(actual.mIsAssigned, expected.mIsAssigned) << index;
        // A free slot has to agree in its flag only; its other fields are not written and so not
        // compared.
        if (!expected.mIsAssigned)
            continue;
        EXPECT_EQ(actual.mParamId, expected.mParamId) << index;
        EXPECT_EQ(actual.mMin, expected.mMin) << index;
        EXPECT_EQ(actual.mMax, expected.mMax) << index;
        EXPECT_EQ(actual.mIsRelative, expected.mIsRelative) << index;
        EXPECT_EQ(actual.mTakeover, Brivant::JuceBrivantLib::kTakeoverNone) << index;
    }
}

TEST_F(MidiConfigFile, AttributesAreReadWithTheirDefaultsAndLimits)
{
    // Attributes and elements the reader does not know, such as "other", are passed over without
    // failing the load. The default element names the configuration, so GetCurrentConfig below is
    // the one just read.
    const std::string path = Write(File(
        "<defaultmidiconfig name=\"Read\"/>"
        "<midiconfig name=\"Read\" other=\"x\">"
        "<assignment controller=\"1\" channel=\"0\" paramid=\"5\" min=\"-0.5\" max=\"2\" isrelative=\"2\"/>"
        "<assignment controller=\"2\" channel=\"0\" paramid=\"6\" min=\"1.5\" max=\"0.5\" isrelative=\"1\" takeover=\"hook\"/>"
        "<assignment controller=\"3\" channel=\"15\" paramid=\"7\" min=\"abc\" takeover=\"scale\"/>"
        "<assignment controller=\"4\" channel=\"0\" paramid=\"8\" takeover=\"legacy_relative\"/>"
        "<assignment controller=\"5\" channel=\"0\"/>"
        "<assignment controller=\"6\" channel=\"1\" paramid=\"9\" takeover=\"none\"/>"
        "<assignment controller=\"6\" channel=\"1\" paramid=\"10\" min=\"0.25\"/>"
        "<Assignment controller=\"7\" channel=\"0\" paramid=\"11\"/>"
        "<other/>"
        "</midiconfig>"));
    ASSERT_TRUE(mManager.LoadWorkingConfigs(path));
    const MidiAssignmentConfig& config = mManager.GetCurrentConfig();
    ASSERT_EQ(config.GetName(), "Read");

    struct Expected
    {
        int controller, channel, paramId, min, max, relative, takeover;
    };
    // Fractions are multiplied by 127 and rounded: 0.5 gives 63.5 and so 64, 0.25 gives 31.75 and
    // so 32. A missing min is 0 and a missing max is 127. The rows without a takeover attribute
    // expect mode 0, and the words hook, scale and legacy_relative give 1, 2 and 3.
    const Expected table[] = {
        {1, 0, 5, 0, 127, 0, 0},  // min not above 0 is 0, max not below 1 is 1, isrelative 2 is absolute
        {2, 0, 6, 127, 64, 1, 1}, // a min above 1 is the top: a 7-bit value holds no more
        {3, 15, 7, 0, 127, 0, 2}, // not a number reads as 0
        {4, 0, 8, 0, 127, 0, 3},
        {6, 1, 10, 32, 127, 0, 0}, // the later assignment of a slot wins
    };
    for (const Expected& e : table)
    {
        const MidiCCAssignment& slot = Slot(config, e.controller, e.channel);
        EXPECT_TRUE(slot.mIsAssigned) << e.controller;
        EXPECT_EQ(slot.mParamId, e.paramId) << e.controller;
        EXPECT_EQ(slot.mMin, e.min) << e.controller;
        EXPECT_EQ(slot.mMax, e.max) << e.controller;
        EXPECT_EQ(slot.mIsRelative, e.relative) << e.controller;
        EXPECT_EQ(slot.mTakeover, e.takeover) << e.controller;
    }
    EXPECT_EQ(config.GetParamId(5, 0), -1) << "neither paramid nor param reads as unassigned";
    EXPECT_EQ(config.GetParamId(7, 0), -1) << "element names are compared exactly";
}

TEST_F(MidiConfigFile, RangeEndsBeyondNumbersReadAsTheNearestEnd)
{
    // Each end has its own fallback: text that is no number, or nan, makes min 0 but max 127.
    // Infinite and huge values go to the end they point to, so min "inf" is 127 and max "-inf" is
    // 0. Ends in reverse order are kept, as 0.5 and 0.25 giving 64 and 32 show.
    const struct
    {
        const char* min;
        const char* max;
        int expectedMin, expectedMax;
    } cases[] = {
        {"1e300", "1", 127, 127},      {"0", "-1e300", 0, 0},     {"inf", "-inf", 127, 0},
        {"-inf", "inf", 0, 127},        {"nan", "nan", 0, 127},    {"1e-300", "0.999999999", 0, 127},
        {"-0", "1e999", 0, 127},        {"3", "abc", 127, 127},    {"0.5", "0.25", 64, 32},
    };
    for (const auto& c : cases)
    {
        // A fresh manager per row, so that the configuration R of the row before cannot stand in
        // for one that failed to load.
        BasicMidiAssignmentManager manager;
        const std::string path = Write(File(std::string("<defaultmidiconfig name=\"R\"/><midiconfig name=\"R\">") +
                                            "<assignment controller=\"1\" channel=\"0\" paramid=\"5\" min=\"" + c.min +
                                            "\" max=\"" + c.max + "\"/></midiconfig>"));
        ASSERT_TRUE(manager.LoadWorkingConfigs(path)) << c.min << " " << c.max;
        const MidiCCAssignment& slot = Slot(manager.GetCurrentConfig(), 1, 0);
        EXPECT_EQ(slot.mMin, c.expectedMin) << c.min;
        EXPECT_EQ(slot.mMax, c.expectedMax) << c.max;
    }

    // A name holding a NUL byte ("&#0;") could never be written back: the file is not XML, nothing is read.
    BasicMidiAssignmentManager named;
    {
        LogCapture nul({"description"});
        EXPECT_FALSE(named.LoadWorkingConfigs(Write(File(
            "<defaultmidiconfig name=\"B\"/><midiconfig name=\"a&#0;b\"/><midiconfig name=\"B\"/>"))));
        // Column 59 is the ampersand: 10 characters of root tag, 29 of default element and 19 up
        // to and including the letter a come before it.
        EXPECT_TRUE(nul.Has("[XML] Error on parse midi config file " + Path() +
                            " : reference to invalid character number at line 2, column 59 in " + Path()));
    }
    // Even B, which is well formed, is absent: the text is parsed whole before a configuration is
    // stored.
    EXPECT_EQ(named.GetConfigNames(), std::vector<std::string>{});

    // Numbers beyond an int are the nearest int, so they fail the range checks instead of wrapping.
    LogCapture log({"description"});
    // 4294967297 is 2^32 + 1 and would wrap to 1, a valid controller, in a 32-bit int.
    EXPECT_FALSE(mManager.LoadWorkingConfigs(Write(File(
        "<defaultmidiconfig name=\"R\"/><midiconfig name=\"R\"><assignment controller=\"4294967297\" channel=\"0\" "
        "paramid=\"1\"/></midiconfig>"))));
    EXPECT_TRUE(log.Contains(" : inMidiCC < kNbControllersPerChannel"));
}

TEST_F(MidiConfigFile, LoadingMergesIntoTheListAndSelectsTheNamedConfiguration)
{
    mManager.SetConfig("Kept", Named("Kept"));
    mManager.SetConfig("Twice", Named("Twice"));
    // The name Twice is in the list already and comes two times in the file. Each occurrence
    // replaces the entry whole and keeps its place, so controller 1 of the first one is gone and
    // only controller 2 remains. The default element stands last here and first elsewhere; its
    // position does not matter.
    const std::string path = Write(File("<midiconfig name=\"Twice\"><assignment controller=\"1\" channel=\"0\" paramid=\"1\"/></midiconfig>"
                                        "<midiconfig name=\"New\"/>"
                                        "<midiconfig name=\"Twice\"><assignment controller=\"2\" channel=\"0\" paramid=\"2\"/></midiconfig>"
                                        "<defaultmidiconfig name=\"New\"/>"));
    ASSERT_TRUE(mManager.LoadWorkingConfigs(path));
    EXPECT_EQ(mManager.GetConfigNames(), (std::vector<std::string>{"Kept", "Twice", "New"}));
    EXPECT_EQ(mManager.GetConfig("Twice").GetParamId(1, 0), -1);
    EXPECT_EQ(mManager.GetConfig("Twice").GetParamId(2, 0), 2);
    EXPECT_EQ(mManager.GetCurrentConfigName(), "New");

    // A file without configurations is valid and leaves the list alone, yet it changes the
    // selection.
    const std::string unknown = Write(File("<defaultmidiconfig name=\"Nowhere\"/>"));
    EXPECT_TRUE(mManager.LoadWorkingConfigs(unknown));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "") << "a name in neither the file nor the list selects nothing";
}

TEST_F(MidiConfigFile, LongNamesAreCutAndAppendedAgainOnTheNextLoad)
{
    const std::string name(140, 'n');
    const std::string path = Write(File("<defaultmidiconfig name=\"" + name + "\"/><midiconfig name=\"" + name + "\"/>"));
    ASSERT_TRUE(mManager.LoadWorkingConfigs(path));
    ASSERT_EQ(mManager.GetMidiConfigNb(), 1);
    EXPECT_EQ(mManager.GetConfigNames()[0], name.substr(0, 127));
    // The default name is compared at its full 140 characters with a stored name of 127, so it
    // matches nothing and no configuration is selected.
    EXPECT_EQ(mManager.GetCurrentConfigName(), "");
    ASSERT_TRUE(mManager.LoadWorkingConfigs(path));
    // For the same reason the second load does not find the entry of the first. It appends
    // another, and the list then holds two configurations with one and the same cut name.
    EXPECT_EQ(mManager.GetMidiConfigNb(), 2);
}

TEST_F(MidiConfigFile, ReferenceSetResolvesParameterNames)
{
    const std::string path = Write(File("<defaultmidiconfig name=\"Factory\"/>"
                                        "<midiconfig name=\"Factory\"><assignment controller=\"10\" channel=\"3\" param=\"Cutoff\" "
                                        "takeover=\"hook\"/></midiconfig>"));
    std::vector<std::string> asked;
    // The resolver records what it is asked and answers 77 for any name. It holds asked by
    // reference, so asked is declared before it.
    const ParamIdResolver resolver = [&asked](const std::string& name) {
        asked.push_back(name);
        return 77;
    };
    ASSERT_TRUE(mManager.LoadReferenceConfigs(path, resolver));
    EXPECT_EQ(asked, std::vector<std::string>{"Cutoff"});
    EXPECT_EQ(mManager.GetReferenceConfigName(), "Factory");
    EXPECT_EQ(mManager.GetMidiConfigNb(), 0) << "the working set is untouched";
    int paramId = 0;
    float min = 0.0f;
    float max = 0.0f;
    bool relative = true;
    int takeover = 0;
    // The working set is empty, so the last argument, true, makes the read fall back on the
    // reference configuration that the default element selected.
    mManager.GetMIDICCAssignment(10, 3, paramId, min, max, relative, takeover, true);
    EXPECT_EQ(paramId, 77);
    EXPECT_EQ(takeover, Brivant::JuceBrivantLib::kTakeoverHook);

    LogCapture log({"midi"});
    // The very same file is refused as a working set: a parameter name needs a resolver, and this
    // call takes none.
    EXPECT_FALSE(mManager.LoadWorkingConfigs(path));
    EXPECT_TRUE(log.HasPrefix("MidiConfigFile.cpp:"));
    EXPECT_TRUE(log.Contains(" [ LoadMIDIConfigs ] Can't use a param name in that context. Please use paramid instead."));
}

TEST_F(MidiConfigFile, FailedLoadsKeepWhatWasStoredBeforeAndTheSelectedName)
{
    struct Case
    {
        const char* what;
        std::string content; // "rootnode" content after a first, valid configuration "First"
        std::string logged;  // a text of the logged line
    };
    // The valid configuration comes before the broken one, so the test can tell a load that keeps
    // earlier entries from one that drops everything. Its name is also the default, which must not
    // become current when the load fails later on.
    const std::string first = "<defaultmidiconfig name=\"First\"/><midiconfig name=\"First\"/>";
    const std::string assignment = "<midiconfig name=\"Broken\"><assignment ";
    // A missing controller or channel fails a range check instead of counting as 0, which would
    // silently take a real slot. Takeover words are compared exactly, so "Hook" is unknown where
    // "hook" is accepted. The last row expects no particular log text.
    const std::vector<Case> cases = {
        {"both param and paramid", assignment + "controller=\"1\" channel=\"0\" paramid=\"1\" param=\"x\"/></midiconfig>",
         " [ LoadMIDIConfigs ]  Can't have both 'param' and 'paramid' attributes."},
        {"unknown takeover", assignment + "controller=\"1\" channel=\"0\" paramid=\"1\" takeover=\"Hook\"/></midiconfig>",
         " [ LoadMIDIConfigs ]  Unknown takeover mode : Hook"},
        {"no controller", assignment + "channel=\"0\" paramid=\"1\"/></midiconfig>",
         " : inMidiCC < kNbControllersPerChannel"},
        {"controller 130", assignment + "controller=\"130\" channel=\"0\" paramid=\"1\"/></midiconfig>",
         " : inMidiCC < kNbControllersPerChannel"},
        {"no channel", assignment + "controller=\"1\" paramid=\"1\"/></midiconfig>",
         " : result>=0 && result<kNbAssignableControllers"},
        {"channel 16", assignment + "controller=\"1\" channel=\"16\" paramid=\"1\"/></midiconfig>", " : channel < kNbChannels"},
        {"configuration without name", "<midiconfig/>", ""},
    };
    for (const Case& c : cases)
    {
        BasicMidiAssignmentManager manager;
        manager.SetConfig("Current", Named("Current"));
        manager.SetCurrentConfigName("Current");
        const std::string path = Write(File(first + c.content));
        LogCapture log({"midi", "description"});
        EXPECT_FALSE(manager.LoadWorkingConfigs(path)) << c.what;
        // Broken is absent from the list: a configuration is added only after its assignments have
        // been read without error.
        EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"Current", "First"})) << c.what;
        EXPECT_EQ(manager.GetCurrentConfigName(), "Current") << c.what;
        if (!c.logged.empty())
        {
            EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        }
    }
}

// A file nested beyond what the parser's recursion allows, or of denser nodes than a written one, is
// refused before it is parsed; a file naming more configurations than a set takes stops at the limit,
// keeping what it stored.
TEST_F(MidiConfigFile, DeepAndWideFilesEndInAnErrorWithoutExhaustingTheProcess)
{
    const auto repeat = [](const std::string& text, std::size_t count) {
        std::string result;
        for (std::size_t i = 0; i < count; ++i)
            result += text;
        return result;
    };
    std::string manyConfigs;
    for (std::size_t i = 0; i < 10000; ++i)
        manyConfigs += "<midiconfig name=\"C" + std::to_string(i) + "\"/>";
    // One assignment is 52 bytes for an element and three attributes, 13 bytes per node. That
    // stays clear of the limit of one node per 8 bytes, so the 200,000 of them must load; they all
    // go to one slot.
    const std::string assignment = "<assignment controller=\"1\" channel=\"0\" paramid=\"7\"/>";
    struct Case
    {
        const char* what;
        std::string content;
        bool answer;
        std::string logged;
        // The limit counts the whole set and not just what the file brings, so with "Current"
        // present one fewer configuration is taken from the file.
        std::size_t configurations; // in the working set afterwards, "Current" included
    };
    // The columns follow from the content starting at 11. The root is level 1 and each nested tag
    // has 21 characters, so level 257 opens at 11 + 255 * 21 = 5366. In the second row the root
    // and 500006 elements of 4 characters use up the 500007 nodes allowed, and the next element is
    // the one reported.
    const Case cases[] = {
        {"40,000 levels", repeat("<midiconfig name=\"x\">", 40000), false,
         " : elements nested deeper than 256 levels at line 2, column 5366 in " + Path(), 1},
        // Empty elements took 25 times their size in the parser's nodes; a written file's take 8 bytes
        // each at the least: 4,000,059 bytes once joined hold 500,007.
        {"a million empty elements", repeat("<a/>", 1000000), false,
         " : more than 500007 elements, attributes and texts (one per 8 bytes) at line 2, column " +
             std::to_string(11 + 4 * 500006) + " in " + Path(),
         1},
        {"10,000 configurations", manyConfigs, false,
         " More than 256 MIDI configurations, the rest of file " + Path() + " is not read",
         MidiConfigManager::kMaxLoadedConfigs},
        {"200,000 assignments", "<defaultmidiconfig name=\"Many\"/><midiconfig name=\"Many\">" +
                                    repeat(assignment, 200000) + "</midiconfig>",
         true, "", 2},
    };
    for (const Case& c : cases)
    {
        BasicMidiAssignmentManager manager;
        manager.SetConfig("Current", Named("Current"));
        LogCapture log({"midi", "description"});
        // The file is written under the same path for each row, which is why the expected texts
        // can be built from Path() beforehand.
        EXPECT_EQ(manager.LoadWorkingConfigs(Write(File(c.content))), c.answer) << c.what;
        EXPECT_EQ(manager.GetMidiConfigNb(), static_cast<int>(c.configurations)) << c.what;
        if (!c.logged.empty())
        {
            EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        }
    }
}

TEST_F(MidiConfigFile, FilesThatCannotBeReadAnswerFalse)
{
    const std::string missing = (mFolder.Path() / "missing.midiconfig").string();
    // Both categories are captured, since failures of the loader and failures of the XML reader do
    // not log under the same one.
    LogCapture log({"midi", "description"});
    EXPECT_FALSE(mManager.LoadWorkingConfigs(missing));
    EXPECT_TRUE(log.Contains(" [ LoadMIDIConfigs ]  Error on opening XML file : filename_plug_prefmidi = " + missing));

    const std::string empty = Write("");
    EXPECT_FALSE(mManager.LoadWorkingConfigs(empty));
    EXPECT_TRUE(log.HasPrefix("[XML] Error on parse midi config file " + empty + " : "));

    // Cleared before each further load, so that a line of the previous failure cannot satisfy the
    // next check.
    log.Clear();
    EXPECT_FALSE(mManager.LoadWorkingConfigs(Write("<rootnode><midiconfig name=\"x\"></rootnode>")));
    EXPECT_TRUE(log.HasPrefix("[XML] Error on parse midi config file "));

    log.Clear();
    // Well-formed XML with a different root element is reported with the same words as a file that
    // does not exist.
    EXPECT_FALSE(mManager.LoadWorkingConfigs(Write("<other/>")));
    EXPECT_TRUE(log.Contains("Error on opening XML file"));

    log.Clear();
    mManager.SetCurrentConfigName("");
    // The default element is looked for after the configurations are stored, so the answer is
    // false and the list has grown all the same.
    EXPECT_FALSE(mManager.LoadWorkingConfigs(Write(File("<midiconfig name=\"Stored\"/>"))));
    EXPECT_TRUE(log.HasPrefix("[XML] Error on parse midi config file " + Path() + " : Node (defaultmidiconfig) required not defined "));
    EXPECT_TRUE(mManager.ConfigExists("Stored")) << "stored before the missing default name was found";

    log.Clear();
    // Here the element is present but lacks its name, which has a message of its own; an empty
    // name, as in a saved empty set, is accepted.
    EXPECT_FALSE(mManager.LoadWorkingConfigs(Write(File("<defaultmidiconfig/>"))));
    EXPECT_TRUE(log.HasPrefix("[XML] Error on parse midi config file " + Path() + " : Attribute (name) required not defined"));
}

// A configuration file that is no regular file, or far larger than any, is refused by name at once
// (a fifo blocked the load, /dev/zero took memory without end), and the set keeps what it held.
TEST_F(MidiConfigFile, SpecialAndOversizedFilesAreRefusedAtOnce)
{
    mManager.SetConfig("Stored", Named("Stored"));
    for (const auto& file : Brivant::Testing::MakeHostileFiles(mFolder.Path(), MidiConfigManager::kMaxFileBytes, "64 MiB"))
        Brivant::Testing::RunGuarded(file.what, [&] {
            // The helper supplies the reason for each kind of file; the path appears twice in the
            // line, once as the file being read and once at the end of the reason.
            const std::string logged = "[XML] Error on parse midi config file " + file.path + " : " + file.refusal + file.path;
            LogCapture log({"midi", "description"});
            EXPECT_FALSE(mManager.LoadWorkingConfigs(file.path)) << file.what;
            EXPECT_TRUE(log.Has(logged)) << file.what;
            log.Clear();
            // No resolver is needed: the file is refused before a parameter name could be read
            // from it.
            EXPECT_FALSE(mManager.LoadReferenceConfigs(file.path, ParamIdResolver())) << file.what;
            EXPECT_TRUE(log.Has(logged)) << file.what;
            EXPECT_TRUE(mManager.ConfigExists("Stored")) << file.what;
        });
}

TEST_F(MidiConfigFile, AFailedSaveKeepsThePreviousFile)
{
    // Saving into a folder that does not exist.
    const std::string nowhere = (mFolder.Path() / "none" / "config.midiconfig").string();
    LogCapture log({"midi"});
    // The save does not create missing folders; it logs the path and answers false.
    EXPECT_FALSE(mManager.SaveMIDIConfigs(nowhere, ""));
    EXPECT_TRUE(log.Contains(" [ SaveMIDIConfigs ]  Failed to save midi config pref on file " + nowhere));

    // A write cut short by the file-size limit leaves the earlier file whole, with its permissions.
    const std::string earlier = "<rootnode/>";
    const std::string path = Write(earlier);
    // 0640 is not what a new file commonly gets, so finding it again after the save shows that the
    // permissions were carried over to the replacement.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    MidiAssignmentConfig full = Named("Full");
    for (int channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        for (int controller = 0; controller < MidiAssignmentConfig::kNbControllersPerChannel; ++controller)
            full.AssignParam(controller, channel, controller);
    mManager.SetConfig("Full", full);

    // Starts as true, so the check below also fails if the save is never run.
    bool saved4k = true;
    ASSERT_TRUE(Brivant::Testing::WithFileSizeLimit(4096, [&] { saved4k = mManager.SaveMIDIConfigs(path, ""); }));
    EXPECT_FALSE(saved4k);
    EXPECT_EQ(ReadFile(path), earlier);
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"config.midiconfig"}) << "the temporary file is removed";

    // The same save without the limit succeeds, which pins the failure above on the limit and not
    // on the content.
    ASSERT_TRUE(mManager.SaveMIDIConfigs(path, ""));
    struct stat status{};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    BasicMidiAssignmentManager loaded;
    ASSERT_TRUE(loaded.LoadWorkingConfigs(path));
    // Controller 129 on channel 15 is the last slot, 15 * 130 + 129 = 2079, so finding it shows
    // the file was read to its end.
    EXPECT_EQ(loaded.GetConfig("Full").GetParamId(129, 15), 129);
}

namespace
{
/** Runs action with the file-system rights of an unprivileged user (the thread's own, even under root). */
template <typename Action>
void AsUnprivilegedUser(Action action)
{
    // These calls return the previous id, which is what gets put back afterwards. When the
    // file-system user changes from 0 to another, Linux also withdraws the capabilities that
    // override file permissions, so mode bits hold for a test run as root. Without the privilege
    // to change them the ids stay as they are.
    const uid_t previousUser = static_cast<uid_t>(::setfsuid(65534));
    const gid_t previousGroup = static_cast<gid_t>(::setfsgid(65534));
    action();
    ::setfsgid(previousGroup);
    ::setfsuid(previousUser);
}
} // namespace

TEST_F(MidiConfigFile, SavingWritesThroughLinksAndNeverInPlace)
{
    mManager.SetConfig("Saved", Named("Saved"));
    mManager.SetCurrentConfigName("Saved");
    // Loads into a manager of its own and asks for the selected name, which needs both the default
    // element and the configuration in the file. The earlier content has neither, so an untouched
    // file fails.
    const auto holdsSaved = [](const std::string& path) {
        BasicMidiAssignmentManager loaded;
        return loaded.LoadWorkingConfigs(path) && loaded.GetCurrentConfigName() == "Saved";
    };
    const std::string earlier = "<rootnode/>";

    // A link, relative or absolute, and a link to a link: the file it names gets the content, the link stays.
    const boost::filesystem::path real = mFolder.WriteFile("real/config.midiconfig", earlier);
    const boost::filesystem::path links = mFolder.Path() / "links";
    boost::filesystem::create_directories(links);
    // A relative target is resolved from the folder of the link, not from the working directory of
    // the process; the chained link adds a second such step.
    boost::filesystem::create_symlink("../real/config.midiconfig", links / "relative.midiconfig");
    boost::filesystem::create_symlink(real, links / "absolute.midiconfig");
    boost::filesystem::create_symlink("relative.midiconfig", links / "chained.midiconfig");
    for (const char* name : {"relative.midiconfig", "absolute.midiconfig", "chained.midiconfig"})
    {
        // Put back to the earlier content for each link, or the result of the previous pass would
        // satisfy the check.
        mFolder.WriteFile("real/config.midiconfig", earlier);
        const boost::filesystem::path link = links / name;
        ASSERT_TRUE(mManager.SaveMIDIConfigs(link.string(), "")) << name;
        // Renaming a new file over the link's own path would turn the link into a regular file and
        // leave its target stale.
        EXPECT_TRUE(boost::filesystem::is_symlink(link)) << name;
        EXPECT_TRUE(holdsSaved(real.string())) << name;
        EXPECT_EQ(boost::filesystem::directory_iterator(real.parent_path())->path().filename(), "config.midiconfig")
            << "no temporary file is left beside the target";
    }
    // The link names itself, so following it ends nowhere; the save has to give up with false.
    boost::filesystem::create_symlink("loop.midiconfig", links / "loop.midiconfig");
    EXPECT_FALSE(mManager.SaveMIDIConfigs((links / "loop.midiconfig").string(), ""));

    // A folder that takes no new file, holding a file that could be written: never rewritten in
    // place (a full disk would leave it cut), the save fails and the file stays as it was.
    const boost::filesystem::path locked = mFolder.WriteFile("locked/config.midiconfig", earlier);
    ASSERT_EQ(::chmod(locked.c_str(), 0666), 0);
    // Creating or replacing an entry needs write permission on the folder, while writing into the
    // file needs it on the file alone, which 0666 grants. The folder gets 0755 back after the
    // save, since its entries could not be removed otherwise.
    ASSERT_EQ(::chmod(locked.parent_path().c_str(), 0555), 0);
    bool savedLocked = true;
    // Run without root's rights, because root may create files in a folder whatever its mode bits
    // say.
    AsUnprivilegedUser([&] { savedLocked = mManager.SaveMIDIConfigs(locked.string(), ""); });
    ::chmod(locked.parent_path().c_str(), 0755);
    EXPECT_FALSE(savedLocked);
    EXPECT_EQ(ReadFile(locked.string()), earlier);

    // A name so long that no temporary name fits beside it.
    const boost::filesystem::path longName = mFolder.WriteFile(std::string(250, 'l'), earlier);
    EXPECT_TRUE(mManager.SaveMIDIConfigs(longName.string(), ""));
    EXPECT_TRUE(holdsSaved(longName.string()));
}
