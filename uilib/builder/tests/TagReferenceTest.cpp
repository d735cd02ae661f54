/*
 * Keeps the tag reference document and the element registry in step. The test counts the tag
 * headings in the document, takes the registered tags and compares the two in both directions,
 * collecting the differences in sorted sets that Joined turns into readable failure messages.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <istream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "uiengine/ElementRegistry.h"

using Brivant::JuceBrivantLib::DeclarativeUI::ElementRegistry;

namespace
{
const std::string kReferencePath = std::string(BRIVANT_SOURCE_DIR) + "/docs/description-tags.md";

/** How often each tag has a heading "### `tag`" in the reference. */
std::map<std::string, int> DocumentedTags(std::istream& reference)
{
    // The whole line has to match: three hashes, a space and the tag in backquotes, with only
    // blanks after it. A heading of another level or with further words is not counted. The
    // trailing blanks also cover a carriage return left by getline.
    static const std::regex heading("^### `([^`]+)`\\s*$");
    std::map<std::string, int> tags;
    std::smatch match;
    for (std::string line; std::getline(reference, line);)
        if (std::regex_match(line, match, heading))
            ++tags[match[1].str()];
    return tags;
}

std::string Joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}
} // namespace

TEST(TagReference, DocumentsEveryRegisteredTagOnceAndNothingElse)
{
    std::ifstream reference(kReferencePath);
    // Stops the test here, since an unreadable file would give an empty map and report every
    // registered tag as undocumented.
    ASSERT_TRUE(reference.is_open()) << "cannot read " << kReferencePath;
    const std::map<std::string, int> documented = DocumentedTags(reference);
    const std::vector<std::string> tags = ElementRegistry::GetTags();
    // The set drops repeats, so a tag that GetTags lists twice still needs just one section.
    const std::set<std::string> registered(tags.begin(), tags.end());

    std::set<std::string> undocumented;
    for (const std::string& tag : registered)
        if (documented.count(tag) == 0)
            undocumented.insert(tag);
    std::set<std::string> unregistered;
    std::set<std::string> repeated;
    for (const auto& [tag, headings] : documented)
    {
        if (registered.count(tag) == 0)
            unregistered.insert(tag);
        if (headings > 1)
            repeated.insert(tag);
    }

    // These checks do not stop the test, so one run reports all three kinds of difference.
    EXPECT_TRUE(undocumented.empty()) << "registered tags without a section in " << kReferencePath << ": "
                                      << Joined(undocumented);
    EXPECT_TRUE(unregistered.empty()) << "sections in " << kReferencePath << " for tags that are not registered: "
                                      << Joined(unregistered);
    EXPECT_TRUE(repeated.empty()) << "tags with more than one section in " << kReferencePath << ": " << Joined(repeated);
}
