/*
 * Runs BrivantPreset against real files in a temporary folder: what a save writes, what a load
 * recovers from whole and damaged files, and which attributes follow from the folder a preset lies
 * in. The PresetFile fixture supplies the folder, a base manager and helpers to write files and
 * read values. Two tables drive parameterized tests, one of damaged file contents and one of file
 * locations. Chunk objects passed to InternalSave and LoadChunk stand for the owner of the
 * preset's body, and a mock manager counts the notifications.
 */
#include "PresetFixtures.h"

#include "processor_common/BrivantPreset.h"
#include "testmain/HostileFiles.h"
#include "testmain/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

using namespace Brivant;
using namespace Brivant::Testing;
using ::testing::_;

namespace
{
/** A manager for which the given keys may hold several values. */
class MultiKeyManager : public BrivantPresetManagerInterface
{
public:
    // The second list names keys that keyCanBeSaved refuses; by default it is empty, so the keys
    // are savable.
    explicit MultiKeyManager(juce::StringArray multipleKeys, juce::StringArray unsaved = {})
        : mMultipleKeys(std::move(multipleKeys)), mUnsaved(std::move(unsaved))
    {
    }
    bool IsAMultipleValueKey(const juce::String& key) const override { return mMultipleKeys.contains(key); }
    bool keyCanBeSaved(const juce::String& key) const override { return ! mUnsaved.contains(key); }

private:
    juce::StringArray mMultipleKeys;
    juce::StringArray mUnsaved;
};

// Mocks the three notifications, so that a test can demand an exact number of calls for a given
// preset.
class MockManager : public BrivantPresetManagerInterface
{
public:
    MOCK_METHOD(void, PresetAttributesChanged, (BrivantPreset*), (override));
    MOCK_METHOD(void, PresetNameChanged, (BrivantPreset*), (override));
    MOCK_METHOD(void, PresetLoaded, (BrivantPreset*), (override));
};

class PresetFile : public ::testing::Test
{
protected:
    // The bank folder is not created by asking for it, which lets a test check that nothing was
    // written at all.
    juce::File Root() const { return juce::File(mFolder.Path().string()).getChildFile("bank"); }

    juce::File Write(const std::string& relative, const Bytes& bytes) const
    {
        const juce::File file = Root().getChildFile(relative);
        WriteFileBytes(file, bytes);
        return file;
    }

    // Starts from an empty list because GetAttributes leaves the list as it is for an absent key;
    // an absent key therefore gives an empty result.
    static juce::StringArray Values(const BrivantPreset& preset, const char* key)
    {
        juce::StringArray values;
        preset.GetAttributes(key, values);
        return values;
    }

    TempFolder mFolder;
    BrivantPresetManagerInterface mManager;
};
} // namespace

TEST_F(PresetFile, SavedFileHasTheDocumentedLayout)
{
    const juce::File file = Root().getChildFile("User/Bass/Warm.tpr");
    // InternalSave does not create missing folders but fails, so a test that saves has to make the
    // parent first.
    file.getParentDirectory().createDirectory();
    BrivantPreset preset(mManager, file, "TalvexProgram");
    preset.setUid("U_1");
    preset.SetName("Warm & <Round>");
    preset.SetAttribute("Author", "Me", false);
    ASSERT_TRUE(preset.InternalSave(nullptr));

    // Author was set last yet comes first, as the attributes are written in key order with an
    // element for each. Demo and Fact_User were never set here: the preset derived them from the
    // User folder.
    const std::string xml = "<TalvexProgram><PresetId ids=\"U_1\" name=\"Warm &amp; &lt;Round&gt;\"/>"
                            "<PresetAttributes Author=\"Me\"/><PresetAttributes Demo=\"False\"/>"
                            "<PresetAttributes Fact_User=\"User\"/></TalvexProgram>";
    // A save without a chunk still writes the DATA tag and zero flags, followed by no body.
    EXPECT_EQ(ReadFileBytes(file), PresetFileBytes().Xml(xml).Text("DATA").Int(0).Get())
        << "the file ends right after the flags";
}

TEST_F(PresetFile, RoundTripsWithAndWithoutCompression)
{
    // The 0 and 255 would expose a body that is treated as text or cut at a zero byte.
    const Bytes body = {1, 2, 3, 0, 255, 4};
    MultiKeyManager manager({"Tags"});
    const juce::File file = Root().getChildFile("Factory/Leads/Lead.tpr");
    file.getParentDirectory().createDirectory();
    {
        BrivantPreset preset(manager, file, "TalvexProgram");
        preset.setUid("F_42");
        // The literal is split because a hex escape takes in as many hex digits as follow, and the
        // c of cke is one. The Comment value below is split before its b for the same reason.
        preset.SetName(juce::CharPointer_UTF8("Br\xc3\xbc" "cke"));
        // Written "&#1;" and "&#27;", which XML refuses: the file reads back all the same.
        preset.SetAttribute("Comment", "a\x01" "b\x1b", true);
        preset.SetAttribute("Tags", "Warm", true);
        preset.SetAttribute("Tags", "Soft", true);
        // A key that may hold several values appends, even a value it already has, so Tags ends as
        // Warm, Soft, Warm.
        preset.SetAttribute("Tags", "Warm", true);
        RecordingChunk chunk(body);
        ASSERT_TRUE(preset.InternalSave(&chunk));
    }

    const Bytes plainFile = ReadFileBytes(file);
    const juce::File packedFile = Root().getChildFile("Factory/Leads/Packed.tpr");
    {
        // The same preset with its body as a zlib stream (flags bit 0).
        Bytes packed = plainFile;
        // The file ends with four bytes of flags and the 6-byte body. Cutting those 10 bytes keeps
        // the XML part and the DATA tag, after which flags of 1 and the deflated body are put in
        // their place.
        packed.resize(plainFile.size() - body.size() - 4);
        PresetFileBytes bytes;
        bytes.Raw(packed).Int(1).Raw(Deflate(body));
        WriteFileBytes(packedFile, bytes.Get());
    }

    // Both files must load alike: the flags decide whether the body is inflated, and the receiver
    // sees the same six bytes either way.
    for (const juce::File& saved : {file, packedFile})
    {
        SCOPED_TRACE(saved.getFileName());
        BrivantPreset loaded(manager, saved, "TalvexProgram");
        EXPECT_EQ(loaded.mUid, "F_42");
        EXPECT_EQ(loaded.mName, juce::String(juce::CharPointer_UTF8("Br\xc3\xbc" "cke")));
        EXPECT_EQ(loaded.mExtension, ".tpr");
        EXPECT_EQ(Values(loaded, "Tags"), juce::StringArray({"Warm", "Soft", "Warm"}));
        EXPECT_EQ(loaded.GetAttribute("Comment"), "a\x01" "b\x1b");
        EXPECT_EQ(loaded.GetXmlProblem(), "");
        EXPECT_EQ(loaded.GetAttribute("Fact_User"), "Factory");
        EXPECT_EQ(loaded.GetAttribute("Demo"), "False");
        // The root is the folder that holds Factory, not Factory itself.
        EXPECT_EQ(loaded.mRootFolder, Root());
        // A preset whose Fact_User is Factory is read-only; AttributeQueries shows the same preset
        // turning writable once the value is User.
        EXPECT_FALSE(loaded.IsWritable());

        RecordingChunk chunk;
        loaded.LoadChunk(&chunk);
        EXPECT_EQ(chunk.reads, 1);
        EXPECT_EQ(chunk.read, body);
        EXPECT_FALSE(loaded.mChunkModified);
    }
}

TEST_F(PresetFile, SaveFromBufferWritesTheDataSectionAsGiven)
{
    const juce::File file = Root().getChildFile("User/Raw.tpr");
    file.getParentDirectory().createDirectory();
    BrivantPreset preset(mManager, file, "TalvexMulti");
    // The buffer carries its own flags ahead of the body. Were flags added again on saving, the
    // body read back would begin with four zero bytes instead of 9, 9.
    const Bytes section = PresetFileBytes().Int(0).Raw({9, 9}).Get();
    ASSERT_TRUE(preset.InternalSaveFromBuffer(section.size(), section.data()));

    BrivantPreset loaded(mManager, file, "TalvexMulti");
    RecordingChunk chunk;
    loaded.LoadChunk(&chunk);
    EXPECT_EQ(chunk.read, (Bytes{9, 9}));
}

TEST_F(PresetFile, SavingKeepsTheEarlierFileUntilTheNewOneIsComplete)
{
    const juce::File file = Root().getChildFile("User/Keep.tpr");
    file.getParentDirectory().createDirectory();
    BrivantPreset preset(mManager, file, "TalvexProgram");
    RecordingChunk first({1});
    ASSERT_TRUE(preset.InternalSave(&first));
    const Bytes earlier = ReadFileBytes(file);

    // While the new body is being written, the earlier file is still whole on disk.
    class CheckingChunk : public BrivantPresetChunkInterface
    {
    public:
        explicit CheckingChunk(juce::File file) : mFile(std::move(file)) {}
        void SetChunk(juce::InputStream&) override {}
        void GetChunk(juce::OutputStream& stream) override
        {
            seen = ReadFileBytes(mFile);
            stream.writeByte(2);
        }
        Bytes seen;

    private:
        juce::File mFile;
    } checking(file);
    ASSERT_TRUE(preset.InternalSave(&checking));
    EXPECT_EQ(checking.seen, earlier);
    // The last byte of the file is the last byte of the body, so a 2 here proves that the new body
    // replaced the 1 of the first save.
    EXPECT_EQ(ReadFileBytes(file).back(), 2);
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles), 1) << "no temporary file left";

    // A file that cannot be written is reported.
    BrivantPreset nowhere(mManager, Root().getChildFile("Missing/Folder/x.tpr"), "TalvexProgram");
    EXPECT_FALSE(nowhere.InternalSave(nullptr));
    EXPECT_FALSE(nowhere.mFile.exists());
}

// A save goes through a temporary file of the writer's own beside the preset, hidden and held
// locked while it is written, and the new file keeps the earlier one's mode.
TEST_F(PresetFile, ASaveReplacesTheFileThroughAHiddenLockedFileOfItsOwn)
{
    const juce::File file = Root().getChildFile("User/Private.tpr");
    file.getParentDirectory().createDirectory();
    BrivantPreset preset(mManager, file, "TalvexProgram");
    ASSERT_TRUE(preset.InternalSave(nullptr));
    // 0640 differs from the 0644 that a umask of 022 gives a new file, so a replacement that did
    // not copy the mode would be noticed.
    ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), 0640), 0);

    class LookingChunk : public BrivantPresetChunkInterface
    {
    public:
        explicit LookingChunk(juce::File folder) : mFolder(std::move(folder)) {}
        void SetChunk(juce::InputStream&) override {}
        void GetChunk(juce::OutputStream& stream) override
        {
            // The folder holds the preset itself and, during a save, the temporary file. Skipping
            // the preset by name leaves the temporary file to be examined.
            for (const juce::File& child : mFolder.findChildFiles(juce::File::findFiles, false))
            {
                const juce::String name = child.getFileName();
                if (name == "Private.tpr")
                    continue;
                temporary = name;
                const int fd = ::open(child.getFullPathName().toRawUTF8(), O_RDONLY);
                // A flock belongs to the open file description, so this second open conflicts with
                // the writer's lock even inside one process. LOCK_NB makes the call fail at once
                // with EWOULDBLOCK; without it the test would wait for a lock that its own thread
                // holds.
                locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
                // Closing this descriptor does not release the writer's lock, which hangs on a
                // different open of the file.
                if (fd >= 0)
                    ::close(fd);
            }
            stream.writeByte(1);
        }
        juce::String temporary;
        bool locked = false;

    private:
        juce::File mFolder;
    } looking(file.getParentDirectory());
    ASSERT_TRUE(preset.InternalSave(&looking));
    // What stands between the preset's name and .tmp is left open, since just the two ends of the
    // name are fixed. The leading dot is what hides the file.
    EXPECT_TRUE(looking.temporary.startsWith(".Private.tpr.") && looking.temporary.endsWith(".tmp"))
        << looking.temporary;
    EXPECT_TRUE(looking.locked);
    struct stat status {};
    ASSERT_EQ(::stat(file.getFullPathName().toRawUTF8(), &status), 0);
    // The mask drops the file type bits of st_mode and keeps the permission bits together with
    // setuid, setgid and sticky.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles), 1) << "no temporary file left";
}

TEST_F(PresetFile, KeysThatCannotBeSavedAreLeftOut)
{
    // Two reasons keep a key out of the file: the manager refuses Secret, and a name with a space,
    // as in bad key, cannot be an XML attribute name. Neither makes the save fail, and Kept is
    // written beside them.
    MultiKeyManager manager({}, {"Secret"});
    const juce::File file = Root().getChildFile("User/Keys.tpr");
    file.getParentDirectory().createDirectory();
    BrivantPreset preset(manager, file, "TalvexProgram");
    preset.SetAttribute("Secret", "1", false);
    preset.SetAttribute("bad key", "2", false);
    preset.SetAttribute("Kept", "3", false);
    ASSERT_TRUE(preset.InternalSave(nullptr));

    BrivantPreset loaded(manager, file, "TalvexProgram");
    EXPECT_EQ(loaded.GetAttribute("Kept"), "3");
    EXPECT_EQ(loaded.GetAttribute("Secret"), "");
    EXPECT_EQ(loaded.GetAttribute("bad key"), "");
}

namespace
{
// A row of the damage table: the bytes of a whole file and what a preset loaded from it must show.
// chunkCalled is kept apart from body because a receiver called with an empty stream differs from
// one that is not called; both leave body empty.
struct DamagedFile
{
    const char* name;
    // GoogleTest finds this overload when it prints a parameter, so a failure names the case
    // instead of dumping its bytes.
    friend void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }
    Bytes bytes;
    bool chunkCalled;
    Bytes body;
    const char* uid;
    const char* presetName;
    const char* author;
};

const std::string kGoodXml = "<TalvexProgram><PresetId ids=\"U_7\" name=\"Pad\"/><PresetAttributes Author=\"Ann\"/></TalvexProgram>";

// Builds a preset text with depth elements inside one another below the root, so the deepest lies
// at level depth + 1: Nested(20) reaches level 21. The PresetId comes before them, so the id and
// name are lost only if the text is refused as a whole.
std::string Nested(int depth)
{
    std::string xml = "<TalvexProgram><PresetId ids=\"U_7\" name=\"Pad\"/>";
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml + "</TalvexProgram>";
}

class DamagedFiles : public PresetFile, public ::testing::WithParamInterface<DamagedFile>
{
};
} // namespace

// The constructor reads the XML part and LoadChunk the body. A missing id or author shows as an
// empty string and a missing name as Untitled, so nothing left over from a half-read file may
// appear in these fields.
TEST_P(DamagedFiles, LoadWhatIsThereAndNoMore)
{
    const DamagedFile& c = GetParam();
    const juce::File file = Write("User/Damaged.tpr", c.bytes);
    BrivantPreset preset(mManager, file, "TalvexProgram");
    RecordingChunk chunk;
    preset.LoadChunk(&chunk);

    EXPECT_EQ(chunk.reads, c.chunkCalled ? 1 : 0);
    EXPECT_EQ(chunk.read, c.body);
    EXPECT_EQ(preset.mUid, c.uid);
    EXPECT_EQ(preset.mName, c.presetName);
    EXPECT_EQ(preset.GetAttribute("Author"), c.author);
    EXPECT_EQ(preset.GetAttribute("Fact_User"), "User") << "the folder still gives its attributes";
}

// The rows separate two kinds of damage. A broken frame ends the reading: with a negative length,
// a length past the end, a second tag other than DATA or cut flags, the receiver is not called,
// though an XML part read before that still counts. Bad contents cost just their own part: a
// refused, unparsable or foreign XML text loses id, name and attributes, yet the body after it
// arrives. An unknown first tag is skipped, so JUNK followed by DATA still yields the body 3.
// Garbage marked as compressed gives a call with no bytes.
INSTANTIATE_TEST_SUITE_P(PresetFile, DamagedFiles,
    ::testing::Values(
        DamagedFile{"Intact", PresetFileBytes().Xml(kGoodXml).Text("DATA").Int(0).Raw({5, 6}).Get(), true, {5, 6},
                    "U_7", "Pad", "Ann"},
        DamagedFile{"Empty", {}, false, {}, "", "Untitled", ""},
        DamagedFile{"OnlyTheTag", PresetFileBytes().Text("XML").Get(), false, {}, "", "Untitled", ""},
        DamagedFile{"NegativeLength", PresetFileBytes().Text("XML").Int(-5).Text(kGoodXml).Text("DATA").Int(0).Get(),
                    false, {}, "", "Untitled", ""},
        DamagedFile{"LengthPastTheEnd",
                    PresetFileBytes().Text("XML").Int(1 << 30).Text(kGoodXml).Text("DATA").Int(0).Get(), false, {},
                    "", "Untitled", ""},
        DamagedFile{"TruncatedXml", PresetFileBytes().Text("XML").Int(500).Raw({'<', 'T'}).Get(), false, {}, "",
                    "Untitled", ""},
        DamagedFile{"XmlWithoutZeroByte",
                    PresetFileBytes()
                        .Text("XML")
                        .Int(static_cast<int32_t>(kGoodXml.size()))
                        .Raw(Bytes(kGoodXml.begin(), kGoodXml.end()))
                        .Text("DATA")
                        .Int(0)
                        .Raw({1})
                        .Get(),
                    true, {1}, "U_7", "Pad", "Ann"},
        DamagedFile{"OtherFirstTag", PresetFileBytes().Text("JUNK").Text("DATA").Int(0).Raw({3}).Get(), true, {3}, "",
                    "Untitled", ""},
        DamagedFile{"OverlongFirstTag", PresetFileBytes().Text("XMLXMLXMLXML").Text("DATA").Int(0).Raw({3}).Get(),
                    true, {3}, "", "Untitled", ""},
        DamagedFile{"OtherSecondTag", PresetFileBytes().Xml(kGoodXml).Text("DAT").Int(0).Raw({5}).Get(), false, {},
                    "U_7", "Pad", "Ann"},
        DamagedFile{"TruncatedFlags", PresetFileBytes().Xml(kGoodXml).Text("DATA").Raw({0, 0}).Get(), false, {},
                    "U_7", "Pad", "Ann"},
        DamagedFile{"CompressedGarbage", PresetFileBytes().Xml(kGoodXml).Text("DATA").Int(1).Raw({1, 2, 3, 4}).Get(),
                    true, {}, "U_7", "Pad", "Ann"},
        DamagedFile{"OtherRootType",
                    PresetFileBytes().Xml("<TalvexMulti><PresetId ids=\"M\" name=\"N\"/></TalvexMulti>").Text("DATA").Int(0).Get(),
                    true, {}, "", "Untitled", ""},
        DamagedFile{"RootTypeDiffersInCase",
                    PresetFileBytes().Xml("<talvexprogram><PresetId ids=\"M\" name=\"N\"/></talvexprogram>").Text("DATA").Int(0).Get(),
                    true, {}, "", "Untitled", ""},
        DamagedFile{"UnparsableXml", PresetFileBytes().Xml("<TalvexProgram><PresetId").Text("DATA").Int(0).Get(), true,
                    {}, "", "Untitled", ""},
        DamagedFile{"ModerateNesting", PresetFileBytes().Xml(Nested(20)).Text("DATA").Int(0).Get(), true, {}, "U_7",
                    "Pad", ""},
        DamagedFile{"DeepNesting", PresetFileBytes().Xml(Nested(100000)).Text("DATA").Int(0).Raw({8}).Get(), true, {8},
                    "", "Untitled", ""},
        DamagedFile{"CutShortCharacter",
                    PresetFileBytes().Xml("<TalvexProgram><PresetId ids=\"U_7\" name=\"Pad\"/><P\xEF").Text("DATA").Int(0).Get(),
                    true, {}, "", "Untitled", ""},
        DamagedFile{"CommentsAndCharacterData",
                    PresetFileBytes()
                        .Xml("<TalvexProgram><!-- <a><b> --><PresetId ids=\"U_7\" name=\"Pad\"/>"
                             "<Note><![CDATA[<a><a>]]></Note><PresetAttributes Author=\"Ann\"/></TalvexProgram>")
                        .Get(),
                    false, {}, "U_7", "Pad", "Ann"},
        DamagedFile{"DocumentType",
                    PresetFileBytes()
                        .Xml("<!DOCTYPE TalvexProgram [<!ENTITY a \"<x>&a;</x>\">]>"
                             "<TalvexProgram><PresetId ids=\"U_7\" name=\"Pad\"/>&a;</TalvexProgram>")
                        .Text("DATA")
                        .Int(0)
                        .Raw({4})
                        .Get(),
                    true, {4}, "", "Untitled", ""},
        DamagedFile{"MissingIdAndName",
                    PresetFileBytes().Xml("<TalvexProgram><PresetId/><Other Author=\"x\"/></TalvexProgram>").Get(),
                    false, {}, "", "Untitled", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts on which JUCE's parser never ends or reads past the end: the small files the fuzzer found,
// whole. Their XML part is not read, and says why; the rest of the file is read as it would be.
TEST_F(PresetFile, AnXmlPartIsParsedOnlyOnceChecked)
{
    // An empty problem marks a text that must be accepted; the name expected below is derived from
    // it.
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* problem;
    };
    // The positions can be counted. In the first text the root tag takes columns 1 to 13 and the b
    // tag 14 to 16, so the instruction starts at 17. In the nested text the two outer tags and the
    // PresetId take 13 + 15 + 32 = 60 columns. The outer elements are levels 1 and 2, so level 65
    // is the 63rd a element, which starts at 60 + 62 * 3 + 1 = 247.
    const Case cases[] = {
        {"31 bytes: an instruction before text",
         {'X', 'M', 'L', 0,   23,  0,   0,   0,   '<', 'T', 'a', 'l', 'v', 'e', 'x', 'M',
          'u', 'l', 't', 'i', '>', '<', 'b', '>', '<', '?', 'c', '?', '>', 'f', 0},
         "a processing instruction inside an element at line 1, column 17"},
        {"25 bytes: a reference cut short",
         {'X', 'M', 'L', 0,   17,  0,   0,   0,   '<', 'T', 'a', 'l', 'v',
          'e', 'x', 'M', 'u', 'l', 't', 'i', '>', '&', '#', 'x', 0},
         "unclosed token at line 1, column 14"},
        {"an instruction before text, well-formed",
         PresetFileBytes().Xml("<TalvexMulti><PresetId ids=\"M_1\" name=\"Multi\"/><?c?>f</TalvexMulti>").Get(),
         "a processing instruction inside an element at line 1, column 48"},
        {"nested past the preset's bound", PresetFileBytes().Xml("<TalvexMulti>" + Nested(64) + "</TalvexMulti>").Get(),
         "elements nested deeper than 64 levels at line 1, column 247"},
        {"not UTF-8", PresetFileBytes().Xml("<TalvexMulti><PresetId ids=\"M\" name=\"caf\xE9\"/></TalvexMulti>").Get(),
         "a text that is not UTF-8"},
        {"intact", PresetFileBytes().Xml("<TalvexMulti><PresetId ids=\"M_1\" name=\"Multi\"/></TalvexMulti>").Get(),
         ""},
    };
    for (const Case& c : cases)
        Brivant::Testing::RunGuarded(c.what, [&] {
            const juce::File file = Write("User/Multi.tmu", c.bytes);
            BrivantPreset preset(mManager, file, "TalvexMulti");
            EXPECT_EQ(preset.GetXmlProblem(), c.problem) << c.what;
            // The third case has a complete PresetId before the fault and still ends up Untitled:
            // a refused text contributes nothing, not even the part ahead of the problem.
            EXPECT_EQ(preset.mName, *c.problem == 0 ? "Multi" : "Untitled") << c.what;
            EXPECT_EQ(preset.GetAttribute("Fact_User"), "User") << c.what;

            // Read from the bytes a caller read, as the converters do, the same.
            juce::MemoryBlock content(c.bytes.data(), c.bytes.size());
            BrivantPreset read(mManager, file, "TalvexMulti", std::move(content));
            EXPECT_EQ(read.GetXmlProblem(), c.problem) << c.what;
        });
}

namespace
{
// A row of the location table: where the preset lies below the bank folder and what must follow
// from that. A null factUser means that no bank folder is found, and then demo and root are null
// as well and are not read.
struct Location
{
    const char* name;
    friend void PrintTo(const Location& c, std::ostream* os) { *os << c.name; }
    const char* relative;
    const char* factUser; // nullptr: no derived attribute
    const char* demo;
    const char* root;     // relative to the bank folder's parent
};

class BankLocations : public PresetFile, public ::testing::WithParamInterface<Location>
{
};
} // namespace

TEST_P(BankLocations, AttributesComeFromTheNearestBankFolder)
{
    const Location& c = GetParam();
    // The stored XML has no attributes, so whatever the preset reports was derived from its path.
    const juce::File file = Write(c.relative, PresetFileBytes().Xml("<TalvexProgram/>").Get());
    BrivantPreset preset(mManager, file, "TalvexProgram");
    if (c.factUser == nullptr)
    {
        // No bank folder means no derived attributes at all and a root that is the empty File,
        // rather than default values.
        EXPECT_TRUE(preset.mAttributes.empty());
        EXPECT_EQ(preset.mRootFolder, juce::File());
    }
    else
    {
        EXPECT_EQ(preset.GetAttribute("Fact_User"), c.factUser);
        EXPECT_EQ(preset.GetAttribute("Demo"), c.demo);
        // A root of a single dot resolves to the bank folder itself.
        EXPECT_EQ(preset.mRootFolder, Root().getChildFile(c.root));
    }
}

// The search climbs from the file and stops at the first folder named User or Factory, so
// User/Factory/x.tpr is a Factory preset whose root is User. It covers ten ancestors: with folders
// 1 to 9 in between, 9 is the first ancestor, 1 the ninth and User the tenth, which is found; one
// folder more makes User the eleventh, and nothing is derived. Demo is True for a path through
// Factory/Demo.
INSTANTIATE_TEST_SUITE_P(PresetFile, BankLocations,
    ::testing::Values(
        Location{"User", "User/Bass/x.tpr", "User", "False", "."},
        Location{"FactoryDemo", "Factory/Demo/Pads/x.tpr", "Factory", "True", "."},
        Location{"Factory", "Factory/Leads/x.tpr", "Factory", "False", "."},
        Location{"NearestWins", "User/Factory/x.tpr", "Factory", "False", "User"},
        Location{"NamesAreCaseSensitive", "user/x.tpr", nullptr, nullptr, nullptr},
        Location{"TenthAncestor", "User/1/2/3/4/5/6/7/8/9/x.tpr", "User", "False", "."},
        Location{"EleventhAncestor", "User/1/2/3/4/5/6/7/8/9/10/x.tpr", nullptr, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetFile, StoredBankAttributeGivesWayToTheFolderUnlessTheKeyHoldsSeveralValues)
{
    // The file claims Factory but lies below User, so the stored and the derived value disagree.
    const std::string xml = "<TalvexProgram><PresetAttributes Fact_User=\"Factory\" Author=\"A\"/>"
                            "<PresetAttributes Author=\"B\"/></TalvexProgram>";
    const juce::File file = Write("User/Bass/x.tpr", PresetFileBytes().Xml(xml).Get());

    BrivantPreset single(mManager, file, "TalvexProgram");
    EXPECT_EQ(Values(single, "Fact_User"), juce::StringArray({"User"}));
    // Author is a single-value key for this manager, yet both values stay: reading from the file
    // appends, unlike SetAttribute, which replaces.
    EXPECT_EQ(Values(single, "Author"), juce::StringArray({"A", "B"})) << "duplicates read from the file are kept";

    MultiKeyManager multi({"Fact_User"});
    BrivantPreset several(multi, file, "TalvexProgram");
    // With several values allowed, the folder's value is added after the stored one. GetAttribute
    // returns the first, hence Factory, although the file lies below User.
    EXPECT_EQ(Values(several, "Fact_User"), juce::StringArray({"Factory", "User"}));
    EXPECT_EQ(several.GetAttribute("Fact_User"), "Factory");
}

TEST_F(PresetFile, AttributeQueries)
{
    // The file does not exist and its path has no User or Factory folder directly above it, so the
    // preset starts without attributes.
    BrivantPreset preset(mManager, Root().getChildFile("nowhere.tpr"), "TalvexProgram");
    juce::StringArray values{"kept"};
    preset.GetAttributes("Absent", values);
    EXPECT_EQ(values, juce::StringArray({"kept"}));
    EXPECT_EQ(preset.GetAttribute("Absent"), "");

    preset.SetAttribute("Color", "Red", false);
    preset.SetAttribute("Color", "Blue", false);
    EXPECT_TRUE(preset.IsAttribute("Color", "Blue"));
    EXPECT_FALSE(preset.IsAttribute("Color", "Red")) << "a single-value key replaces its value";
    EXPECT_FALSE(preset.IsAttribute("Color", "blue"));
    EXPECT_FALSE(preset.IsWritable());
    // Writability follows the Fact_User attribute, not the file: the same preset, still without a
    // file, becomes writable here.
    preset.SetAttribute("Fact_User", "User", false);
    EXPECT_TRUE(preset.IsWritable());
}

TEST_F(PresetFile, ChangesNotifyTheManagerAndMarkThePresetModified)
{
    // Declared before the preset, so it outlives it; the preset keeps calling the manager it was
    // given.
    MockManager manager;
    BrivantPreset preset(manager, Root().getChildFile("nowhere.tpr"), "TalvexProgram");
    ASSERT_FALSE(preset.mChunkModified);

    // The count holds until the mock is destroyed, so the two later SetAttribute calls are covered
    // too: a notification from either would be a second call and fail the test.
    EXPECT_CALL(manager, PresetAttributesChanged(&preset)).Times(1);
    preset.SetAttribute("Color", "Red", true);
    EXPECT_TRUE(preset.mChunkModified);
    // Returns true when the flag was set before the call; the repeated call finds it already clear
    // and returns false.
    EXPECT_TRUE(preset.SetChunkModified(false));
    EXPECT_FALSE(preset.SetChunkModified(false));

    preset.SetAttribute("Color", "Red", true); // the same value: nothing
    EXPECT_FALSE(preset.mChunkModified);
    preset.SetAttribute("Size", "Big", false); // no notification asked
    EXPECT_FALSE(preset.mChunkModified);

    // Untitled is the name the preset already has, so the one expected call has to come from Lead.
    EXPECT_CALL(manager, PresetNameChanged(&preset)).Times(1);
    preset.SetName("Untitled"); // unchanged: nothing
    preset.SetName("Lead");
    EXPECT_TRUE(preset.mChunkModified);

    preset.setUid("U_9");
    // The flag is still up from SetName. Clearing it lets the next setUid show that changing the
    // id does not raise it.
    EXPECT_TRUE(preset.SetChunkModified(false));
    preset.setUid("U_10");
    EXPECT_FALSE(preset.mChunkModified);

    EXPECT_CALL(manager, PresetLoaded(&preset)).Times(1);
    // Raised by hand so that the check after LoadChunk proves something: loading clears the flag
    // and notifies the manager, even with no receiver and no file.
    preset.SetChunkModified(true);
    preset.LoadChunk(nullptr);
    EXPECT_FALSE(preset.mChunkModified);
}

TEST_F(PresetFile, NewUserPresetIsNamedAfterTheTimeAndNotWritten)
{
    // The id is U_ followed by the creation time in milliseconds. Taking the time on both sides
    // bounds it without relying on the clock standing still.
    const juce::int64 before = juce::Time::currentTimeMillis();
    BrivantPreset preset(mManager, "TalvexProgram", ".tpr", Root());
    const juce::int64 after = juce::Time::currentTimeMillis();

    ASSERT_TRUE(preset.mUid.startsWith("U_"));
    // Skips the two characters of the U_ prefix; a 64-bit value is needed, as current milliseconds
    // do not fit in 32 bits.
    const juce::int64 millis = preset.mUid.substring(2).getLargeIntValue();
    EXPECT_GE(millis, before);
    EXPECT_LE(millis, after);
    EXPECT_EQ(preset.mFile, Root().getChildFile("User").getChildFile(preset.mUid + ".tpr"));
    EXPECT_EQ(preset.mName, "Untitled");
    // The preset exists in memory alone, so it counts as modified until it is saved.
    EXPECT_TRUE(preset.mChunkModified);
    EXPECT_EQ(preset.GetAttribute("Fact_User"), "User");
    EXPECT_EQ(preset.GetAttribute("Demo"), "False");
    // Even the bank folder is absent, which shows that the constructor worked out the path without
    // touching the disk.
    EXPECT_FALSE(Root().exists());
}

TEST_F(PresetFile, MovingIntoTheDemoFolderKeepsTheRelativePath)
{
    const juce::File file = Write("User/Bass/Deep/x.tpr", PresetFileBytes().Xml("<TalvexProgram/>").Get());
    BrivantPreset preset(mManager, file, "TalvexProgram");
    preset.setPresetAsFactoryDemo();

    // The part of the path below User, here Bass/Deep/x.tpr, is carried over below Factory/Demo,
    // and the missing folders on the way are created.
    const juce::File destination = Root().getChildFile("Factory/Demo/Bass/Deep/x.tpr");
    EXPECT_EQ(preset.mFile, destination);
    EXPECT_TRUE(destination.existsAsFile());
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(preset.GetAttribute("Demo"), "True");
    EXPECT_EQ(preset.GetAttribute("Fact_User"), "Factory");
    // The move changes Demo and Fact_User in memory, so the preset is left marked as modified.
    EXPECT_TRUE(preset.mChunkModified);

    // Already a demo preset: nothing moves.
    preset.SetChunkModified(false);
    preset.setPresetAsFactoryDemo();
    EXPECT_EQ(preset.mFile, destination);
    EXPECT_FALSE(preset.mChunkModified);

    // Works on mFile, which by now is the new place, so the moved file is the one deleted.
    EXPECT_TRUE(preset.RemoveFile());
    EXPECT_FALSE(destination.exists());
}
