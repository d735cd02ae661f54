/*
 * Checks the XML helpers against exact results and exact error texts: reading 0/1 attributes,
 * loading a file into a document, copying an element, saving, replacing a file on disk, and two
 * text helpers. The loading tests write small files into a temporary folder, load them into a
 * document and a buffer that the test owns, and compare the root or the thrown message. Attribute
 * tests parse a string in memory instead. Tables of cases drive much of it, and a case's text or
 * number is streamed into its expectations so that a failure tells which one broke. The tests on
 * replaced files expect more when run as root, because only then can they give a file to another
 * user.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "description/TextTools.h"
#include "basictools/CException.h"
#include "description/xml/xml_tools.h"
#include "ui_testsupport/XmlFragment.h"
#include "testmain/HostileFiles.h"
#include "testmain/TempFolder.h"

using namespace Brivant::xml_tools;
using Brivant::CException;
using Brivant::JuceBrivantLib::DeclarativeUI::GetProductFolder;
using Brivant::JuceBrivantLib::DeclarativeUI::ReplaceAll;
using Brivant::Testing::ThrownMessage;

namespace
{
// Gives the text of the CException that action throws, without the source location at its end, so
// that expectations do not depend on where the library throws. Another type of exception passes
// through and fails the test.
std::string MessageOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CException& e)
    {
        const std::string text = e.what();
        return text.substr(0, text.rfind('('));
    }
    return "no exception";
}

std::string Repeated(const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

/** A parsed one-element document for attribute tests. */
struct OneNode
{
    // Takes the string by value because the parser needs a writable buffer that lasts as long as
    // the nodes.
    explicit OneNode(std::string xml) : text(std::move(xml))
    {
        document.parse<0>(&text[0]);
        node = document.first_node();
    }
    // Declared before document, so it is built first and destroyed last: the document is parsed
    // from this very buffer. Changing the string after the constructor could pull the buffer from
    // under the nodes.
    std::string text;
    XmlDocument document;
    XmlNode* node = nullptr;
};
} // namespace

TEST(XmlTools, ParseBoolAttributeAcceptsOnlyZeroAndOne)
{
    EXPECT_TRUE(ParseBoolAttribute("1", "panel", "hide"));
    EXPECT_FALSE(ParseBoolAttribute("0", "panel", "hide"));
    // "01" and " 1" would pass as the number 1, so these cases pin down that the text itself is
    // compared, not its numeric value.
    for (const char* bad : {"true", "01", " 1", ""})
        EXPECT_EQ(MessageOf([&] { ParseBoolAttribute(bad, "panel", "hide"); }),
                  "Invalid argument for attribute hide in node panel: required 0 or 1")
            << '"' << bad << '"';
}

// The value of a constant is rounded first and then has to be 0 or 1. The halves fix the
// direction: 0.5 becomes 1, and -0.5 is refused, so it goes to -1 and not to 0. 0.49 gives 0, and
// 2.0 is out of range as it stands.
TEST(XmlTools, BoolAttributesWithConstantsRoundToTheNearestInteger)
{
    struct Case
    {
        double on;
        const char* expected; // "1", "0" or the error
    };
    const Case cases[] = {{1.0, "1"}, {0.5, "1"}, {0.49, "0"}, {-0.5, "error"}, {2.0, "error"}};
    for (const Case& c : cases)
    {
        OneNode element("<panel hide=\"ON\"/>");
        // The attribute's text is the name ON, so its result depends wholly on the value that this
        // case puts into the map.
        const std::map<std::string, double> constants{{"ON", c.on}};
        const XmlAttribute* attribute = element.node->first_attribute("hide");
        if (std::string(c.expected) == "error")
            EXPECT_EQ(MessageOf([&] { GetBoolAttributeWithConstants(attribute, "panel", constants); }),
                      "Invalid argument for attribute hide in node panel: required 0 or 1")
                << c.on;
        else
            EXPECT_EQ(GetBoolAttributeWithConstants(attribute, "panel", constants), std::string(c.expected) == "1") << c.on;
    }
    // A literal needs no constant: "1" is read with an empty map.
    OneNode literal("<panel hide=\"1\"/>");
    EXPECT_TRUE(GetBoolAttributeWithConstants(literal.node->first_attribute("hide"), "panel", {}));
    // With a null attribute there is no attribute name to report, so the message names the node
    // alone.
    EXPECT_EQ(MessageOf([] { GetBoolAttributeWithConstants(nullptr, "panel", {}); }), "Attribute empty for node panel");
    EXPECT_EQ(MessageOf([] { GetBoolAttribute(nullptr, "panel"); }), "Attribute empty for node panel");
}

// The file and line come in as arguments and end up in the message, so an error points at the code
// that needed the attribute, not at the helper.
TEST(XmlTools, CheckRequiredAttributeThrowsAtTheCallersLocation)
{
    OneNode element("<connect src=\"a\"/>");
    CheckRequiredAttribute(element.node->first_attribute("src"), "here", 1, "src");
    try
    {
        CheckRequiredAttribute(nullptr, "where.cpp", 12, "src");
        // Reached only when the call above did not throw; without it a missing exception would
        // pass unnoticed.
        FAIL();
    }
    catch (const CException& e)
    {
        // Compares the full text, location included, which is why MessageOf is not used here.
        EXPECT_STREQ(e.what(), "Attribute (src) required not defined(where.cpp::Line 12)");
    }
}

// The root is looked up by its exact name among the top-level elements. "RootNode" is not found
// because case counts, while in the last case the rootnode is found although another element comes
// first.
TEST(XmlTools, LoadXmlDocumentFindsTheTopLevelRootnode)
{
    Brivant::Testing::TempFolder folder;
    struct Case
    {
        const char* content;
        const char* expectedChild; // null when no rootnode is expected
    };
    const Case cases[] = {{"<rootnode>\n<a/>\n</rootnode>\n", "a"},
                          {"<RootNode><a/></RootNode>", nullptr},
                          {"<other/>\n<rootnode><b/></rootnode>", "b"}};
    int n = 0;
    for (const Case& c : cases)
    {
        // The counter gives each case a file of its own: d0.xml, d1.xml, d2.xml.
        const auto path = folder.WriteFile("d" + std::to_string(n++) + ".xml", c.content);
        XmlDocument document;
        std::string buffer;
        XmlNode* root = LoadXmlDocument(path.string(), document, buffer);
        if (c.expectedChild == nullptr)
            EXPECT_EQ(root, nullptr) << c.content;
        else
        {
            // ASSERT ends the test on null, which keeps the next line from dereferencing it.
            ASSERT_NE(root, nullptr) << c.content;
            EXPECT_STREQ(root->first_node()->name(), c.expectedChild);
        }
    }

    XmlDocument document;
    std::string buffer;
    // A missing file is reported by a null root, not by an exception, unlike the malformed file
    // below.
    EXPECT_EQ(LoadXmlDocument((folder.Path() / "missing.xml").string(), document, buffer), nullptr);
    const auto broken = folder.WriteFile("broken.xml", "<rootnode><a></rootnode>");
    // Column 16 is the name in the wrong closing tag: "<rootnode>" takes columns 1 to 10, "<a>" 11
    // to 13 and "</" 14 and 15.
    EXPECT_EQ(ThrownMessage([&] { LoadXmlDocument(broken.string(), document, buffer); }),
              "mismatched tag at line 1, column 16 in " + broken.string());
    const auto empty = folder.WriteFile("empty.xml", "");
    std::string emptyBuffer;
    EXPECT_THROW(LoadXmlDocument(empty.string(), document, emptyBuffer), std::out_of_range);
}

// Every reader of the library's files loads them here: a text that is not well-formed, nested deeper
// than the parser's stack allows or with more nodes than the reader's bound is refused, naming the
// reason, where it lies in the file and the file, before the parser recurses into it or builds a node.
TEST(XmlTools, LoadXmlDocumentParsesOnlyCheckedTexts)
{
    using Brivant::Testing::NestedXml;
    Brivant::Testing::TempFolder folder;
    constexpr int kLimit = Brivant::kMaxXmlDepth;
    // The start of the message shared by the depth cases; each adds the line and column of the
    // first element that is too deep.
    const std::string deeper = "elements nested deeper than " + std::to_string(kLimit) + " levels at line ";
    struct Case
    {
        const char* what;
        std::string content;
        std::string refusal; // before " in <path>"; empty when the file is read
        Brivant::XmlBounds nodes = Brivant::XmlBounds();
    };
    // A bound small enough to count by hand: the case that just fits has rootnode, two elements
    // and two attributes, which makes 5.
    Brivant::XmlBounds fiveNodes;
    fiveNodes.maxNodes = 5;
    const Case cases[] = {
        {"at the depth limit", NestedXml(1, "<rootnode>", NestedXml(kLimit - 1, "<a>", "x")), ""},
        {"one level more", NestedXml(1, "<rootnode>", NestedXml(kLimit, "<a>", "x")), deeper + "1, column 776"},
        {"40,000 levels", NestedXml(1, "<rootnode>", NestedXml(40000, "<smartcomponent title='t'>")),
         deeper + "1, column 6641"},
        {"100,000 levels, one a line", NestedXml(100000, "<a>\n"), deeper + "257, column 1"},
        {"unclosed, 1,000,000 levels", std::string(1000000, '<').replace(0, 10, "<rootnode>"),
         "not well-formed (invalid token) at line 1, column 12"},
        // Once the lines are joined, "-\n->" ends the comment: the tags in it open and close elements.
        {"levels that the joining opens",
         "<rootnode>" + Repeated("<!-- -\n-><b> -->", kLimit) + Repeated("<!-- -\n-></b> -->", kLimit) + "</rootnode>",
         deeper + "1, column 3844 once its lines are joined"},
        {"a JUCE parser's endless loop", "<rootnode><a><?c?>f</a></rootnode>",
         "a processing instruction inside an element at line 1, column 14"},
        {"at the bound of nodes", "<rootnode>" + NestedXml(2, "<a x='1'>") + "</rootnode>", "", fiveNodes},
        {"one node more", "<rootnode>" + NestedXml(2, "<a x='1'>") + "t</rootnode>",
         "more than 5 elements, attributes and texts at line 1, column 37", fiveNodes},
        // A written file's nodes take eight bytes each at the least: 33 bytes hold 4, 37 bytes not 5.
        {"as dense as a written file", "<rootnode><a/><b/><c/></rootnode>", "", WrittenFileNodes()},
        {"denser than a written file", "<rootnode><a/><b/><c/><d/></rootnode>",
         "more than 4 elements, attributes and texts (one per 8 bytes) at line 1, column 23", WrittenFileNodes()},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string path = folder.WriteFile("checked" + std::to_string(n++) + ".xml", c.content).string();
        XmlDocument document;
        std::string buffer;
        const XmlNode* root = nullptr;
        // The node bound is the last parameter, so the file size bound before it has to be spelled
        // out too. The lambda assigns to root outside itself, which lets the checks below see it
        // after the call.
        const std::string thrown =
            ThrownMessage([&] { root = LoadXmlDocument(path, document, buffer, kMaxXmlFileBytes, c.nodes); });
        // One comparison serves both outcomes, as ThrownMessage gives an empty text when nothing
        // is thrown.
        EXPECT_EQ(thrown, c.refusal.empty() ? "" : c.refusal + " in " + path) << c.what;
        if (c.refusal.empty())
            EXPECT_NE(root, nullptr) << c.what;
        else
            EXPECT_EQ(document.first_node(), nullptr) << c.what << ": nothing is parsed";
    }
}

// Only a regular file within the reader's bound is read: a device, fifo, socket or folder, however
// named, and a file past the bound end in an error naming the file, at once and without reading it.
TEST(XmlTools, LoadXmlDocumentReadsOnlyRegularFilesWithinTheirBound)
{
    Brivant::Testing::TempFolder folder;
    // The helper supplies each file's path together with the start of the refusal expected for it;
    // the path completes the message.
    for (const auto& file : Brivant::Testing::MakeHostileFiles(folder.Path(), kMaxXmlFileBytes, "64 MiB"))
        Brivant::Testing::RunGuarded(file.what, [&] {
            XmlDocument document;
            std::string buffer;
            EXPECT_EQ(ThrownMessage([&] { LoadXmlDocument(file.path, document, buffer); }), file.refusal + file.path)
                << file.what;
            // The refusal has to come before any content reaches the caller's buffer.
            EXPECT_EQ(buffer, "") << file.what;
        });

    // A reader's own bound: at it the file is read, one byte more is refused.
    const std::string text = "<rootnode><a/></rootnode>";
    // The text is 25 bytes long, so a bound of 25 lets it through and one of 24 refuses it with
    // "More than 24 bytes".
    const std::string path = folder.WriteFile("small.xml", text).string();
    XmlDocument document;
    std::string buffer;
    EXPECT_NE(LoadXmlDocument(path, document, buffer, text.size()), nullptr);
    // A fresh document and buffer keep the refused load apart from the one that succeeded.
    XmlDocument refusing;
    std::string refused;
    EXPECT_EQ(ThrownMessage([&] { LoadXmlDocument(path, refusing, refused, text.size() - 1); }),
              "More than " + std::to_string(text.size() - 1) + " bytes in " + path);
}

// A copied element lives on in its own document: names, values and children, a NUL byte included.
TEST(XmlTools, CopyXmlNodeOutlivesItsSource)
{
    // Owns the copy, so it is declared outside the block in which the source lives and dies.
    XmlDocument copies;
    XmlNode* copy = nullptr;
    {
        // Destroyed at the end of this block along with its text buffer. A copy that merely
        // pointed at the source's names or values would dangle in the checks below.
        OneNode source(R"(<predefined-style title="cell" w="PW/2" text="a&#0;b"><graphics x="1">t</graphics></predefined-style>)");
        copy = CopyXmlNode(copies, source.node);
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy->name()), "predefined-style");
    EXPECT_EQ(std::string(copy->first_attribute("title")->value()), "cell");
    EXPECT_EQ(std::string(copy->first_attribute("w")->value()), "PW/2");
    const XmlAttribute* text = copy->first_attribute("text");
    // The length has to be passed on both sides: read as C strings, both would stop at the NUL and
    // compare equal as "a", hiding a truncated copy.
    EXPECT_EQ(std::string(text->value(), text->value_size()), std::string("a\0b", 3));
    const XmlNode* graphics = copy->first_node("graphics");
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(std::string(graphics->first_attribute("x")->value()), "1");
    EXPECT_EQ(std::string(graphics->value()), "t");
}

TEST(XmlTools, SaveAndAddAttributeRoundTrip)
{
    Brivant::Testing::TempFolder folder;
    const std::string path = (folder.Path() / "out.xml").string();
    // Saving a null document fails without creating the file, as the next line confirms.
    EXPECT_FALSE(SaveXmlDocument(path, nullptr));
    EXPECT_FALSE(boost::filesystem::exists(path));

    OneNode parsed("<rootnode><component/></rootnode>");
    XmlDocument& document = parsed.document;
    XmlNode* component = parsed.node->first_node("component");
    {
        // Gone before the document is saved, so the title survives only if AddXmlAttribute copies
        // the text into the document.
        const std::string transient = "Panel A";
        AddXmlAttribute(document, component, "title", transient);
    }
    AddXmlAttribute(document, component, "x", "12");
    ASSERT_TRUE(SaveXmlDocument(path, &document));

    XmlDocument loaded;
    std::string buffer;
    XmlNode* loadedRoot = LoadXmlDocument(path, loaded, buffer);
    ASSERT_NE(loadedRoot, nullptr);
    const XmlNode* loadedComponent = loadedRoot->first_node("component");
    ASSERT_NE(loadedComponent, nullptr);
    EXPECT_STREQ(loadedComponent->first_attribute("title")->value(), "Panel A");
    // Going by position instead of by name shows that attributes are appended: title was added
    // first and x second.
    EXPECT_STREQ(loadedComponent->first_attribute()->next_attribute()->value(), "12");
    // The folders in this path do not exist. Saving does not create them and answers false instead
    // of throwing.
    EXPECT_FALSE(SaveXmlDocument((folder.Path() / "no" / "such" / "dir.xml").string(), &document));

    // A NUL byte would end the printed file early: neither a value nor a name may hold one.
    const std::string nul("a\0b", 3);
    EXPECT_THROW(AddXmlAttribute(document, component, "name", nul), std::exception);
    EXPECT_THROW(AddXmlAttribute(document, component, nul, "value"), std::exception);
    // The refusal of the value comes before the attribute is attached, so the element is left
    // unchanged.
    EXPECT_EQ(component->first_attribute("name"), nullptr);
}

// The temporary files that killed writers left beside a file go at its next replacement; those of
// a writer at work (which holds its file locked), those of other files and (saved by root) those
// of other users stay.
TEST(XmlTools, ReplacingAFileRemovesTheTemporaryFilesOfKilledWriters)
{
    Brivant::Testing::TempFolder folder;
    const boost::filesystem::path target = folder.WriteFile("plugin.playlist.xml", "<rootnode/>");
    // Names that must be gone afterwards: the target's own name after a dot, then two groups of
    // hexadecimal digits and ".tmp".
    std::vector<std::string> left;
    for (const char* name : {".plugin.playlist.xml.0a1b-2c3d.tmp", ".plugin.playlist.xml.ffff-0000.tmp"})
        left.push_back(folder.WriteFile(name, "<rootnode><playl").string());
    // Names that must survive, each for a different reason. The file at index 0 is the one locked
    // below, so it has to stay first.
    std::vector<std::string> kept = {folder.WriteFile(".plugin.playlist.xml.9999-9999.tmp", "at work").string(),
                                     folder.WriteFile(".other.xml.0a1b-2c3d.tmp", "another file's").string(),
                                     folder.WriteFile(".plugin.playlist.xml.backup.tmp", "not one").string()};
    // Only root may give a file away, so the case of another user's file is left out for other
    // users.
    if (::geteuid() == 0)
    {
        kept.push_back(folder.WriteFile(".plugin.playlist.xml.abcd-ef01.tmp", "another user's").string());
        ASSERT_EQ(::chown(kept.back().c_str(), 65534, 65534), 0);
    }
    const int working = ::open(kept[0].c_str(), O_RDWR);
    ASSERT_GE(working, 0);
    // The lock must be held while ReplaceTextFile runs, because it is all that sets this file
    // apart from the removed ones. An flock lock belongs to the open file, so even within one
    // process a second open of the same path finds it locked.
    ASSERT_EQ(::flock(working, LOCK_EX), 0);

    ASSERT_TRUE(ReplaceTextFile(target.string(), "<rootnode><playlist/></rootnode>"));
    ::close(working);
    std::ifstream replaced(target.string());
    // Reads the file back byte for byte, which also shows that the writer adds nothing to the text
    // it is given.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(replaced), {}), "<rootnode><playlist/></rootnode>");
    for (const std::string& path : left)
        EXPECT_FALSE(boost::filesystem::exists(path)) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(boost::filesystem::exists(path)) << path;
    // Counts the whole folder: the kept files plus the target, so 4 entries, or 5 as root. A
    // temporary file left by this very replacement would raise the number.
    EXPECT_EQ(std::distance(boost::filesystem::directory_iterator(folder.Path()), {}),
              static_cast<std::ptrdiff_t>(kept.size()) + 1)
        << "no file of its own left";
}

// The file that replaces another keeps its mode and, where the saving user may give them (root
// may), its owner and group; a file that is new has the saving user's.
TEST(XmlTools, AReplacedFileKeepsItsOwnerGroupAndMode)
{
    Brivant::Testing::TempFolder folder;
    const boost::filesystem::path target = folder.WriteFile("plugin.playlist.xml", "<rootnode/>");
    // Set explicitly so that the expected mode does not depend on the umask of the test run.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // Decides what can be expected below: root moves the file to user and group 65534 first,
    // another user can only keep their own.
    const bool root = ::geteuid() == 0;
    if (root)
    {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(ReplaceTextFile(target.string(), "<rootnode><playlist/></rootnode>"));
    struct stat status{};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also holds and keeps the permission and
    // special bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, root ? 65534u : ::geteuid());
    EXPECT_EQ(status.st_gid, root ? 65534u : ::getegid());

    const boost::filesystem::path made = folder.Path() / "new.xml";
    // Nothing exists at this path, so there is no owner to carry over, and the call must succeed
    // all the same.
    ASSERT_TRUE(ReplaceTextFile(made.string(), "<rootnode/>"));
    ASSERT_EQ(::stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, ::geteuid());
}

// The answer is true when a "data" folder has something below it, and the result is then what
// stands before it. Otherwise the result is the parent of the last folder, a trailing slash not
// counting. "/a/data/" ends in data with nothing below, so it gives false, with "/a" as the
// parent.
TEST(XmlTools, GetProductFolder)
{
    struct Case
    {
        const char* folder;
        const char* expected;
        bool isData;
    };
    const Case cases[] = {{"/a/b/data/c", "/a/b", true}, {"/a/b/c/d/", "/a/b/c", false}, {"/data/c", "", true}, {"/a/data/", "/a", false}};
    for (const Case& c : cases)
    {
        // A value that no case expects, so a call that leaves the result alone is noticed with
        // either answer.
        std::string result = "untouched";
        EXPECT_EQ(GetProductFolder(c.folder, result), c.isData) << c.folder;
        EXPECT_EQ(result, c.expected) << c.folder;
    }
}

TEST(XmlTools, ReplaceAll)
{
    EXPECT_EQ(ReplaceAll<std::string>("x_N_N", {{"_N", "_12"}}), "x_12_12");
    // The pairs are applied one after the other: "A" becomes "AB", then the second pair turns the
    // new B into C. The first pair does not search its own output again, or "A" to "AB" would not
    // end.
    EXPECT_EQ(ReplaceAll<std::string>("A", {{"A", "AB"}, {"B", "C"}}), "AC");
    EXPECT_EQ(ReplaceAll<std::string>("abc", {{"", "zz"}, {"b", "B"}}), "aBc");
    // Values that are not strings need a function that turns them into text; here 7 becomes "7".
    EXPECT_EQ(ReplaceAll<int>("n=N", {{"N", 7}}, [](const int& v) { return std::to_string(v); }), "n=7");
}
