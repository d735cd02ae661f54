/*
 * Keeps two colour tables, one of fixed names filled at construction and one of text colours per
 * skin and style, and turns description text into colours. ReadSkinStyles fills the second table,
 * so it has to run before GetSkinStyleColour can find anything. Each style colour passes through
 * GetColourFromAttribute, which tries JUCE's colour names first and leaves the rest to
 * FromHexString. Lookups fail in two ways: a missing named colour still yields a visible red,
 * while a missing skin or style throws.
 */
#include "skin/colours/BColour.h"

#include <stdexcept>

#include "description/BuildContext.h"
#include "description/TextTools.h"
#include "basictools/CException.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
const juce::Colour kNoColour(0x00ffffffu);

BColour::BColour()
{
    // Values are 0xAARRGGBB, so "sc-hover" with alpha 00 is fully transparent. SetColour refuses
    // names outside this table, so a new name has to be added here first.
    const std::pair<const char*, juce::uint32> table[] = {
        {"combobox-text", 0xffffffff},      {"combobox-bg", 0xff050505},
        {"popupmenu-bg", 0xff2a2f39},       {"popupmenu-active-bg", 0xffd3d3d3},
        {"popupmenu-text", 0xffd3d3d3},     {"popupmenu-active-text", 0xff2a2f39},
        {"label-passive", 0xff7aacde},      {"label-active-blue", 0xffbfdfff},
        {"label-active-orange", 0xffff9900}, {"bg-darkblue", 0xff0f1d2a},
        {"ferrow-darkgrey", 0xff1a1a1a},    {"ferrow-grey", 0xffd1d1d1},
        {"ferrow-blue", 0xff008ff7},        {"sc-default-text", 0xff000000},
        {"sc-hover", 0x00ffffff},           {"window-bg", 0xff2b2b2b},
        {"window-title-text", 0xffb3b3b3},  {"window-title-text-inactive", 0xffb3b3b3},
        {"window-title-bg", 0xff2b2b2b}};
    for (const auto& entry : table)
        mColours[entry.first] = juce::Colour(entry.second);
}

void BColour::SetColour(const std::string& name, juce::Colour colour)
{
    const auto it = mColours.find(name);
    // Looking up with find instead of operator[] keeps a misspelled name from silently becoming a
    // new entry.
    if (it == mColours.end())
        throw CException("Colour " + name + " not defined.", "SetColour", __LINE__);
    it->second = colour;
}

juce::Colour BColour::GetColour(const std::string& name) const
{
    const auto it = mColours.find(name);
    if (it == mColours.end())
    {
        BrivantLog("gui", kLogError, "Colour ", name, " not found.");
        return juce::Colour(0xffff0000u);
    }
    return it->second;
}

juce::Colour BColour::GetSkinStyleColour(const std::string& skin, const std::string& style) const
{
    const auto skinIt = mSkinStyles.find(skin);
    if (skinIt == mSkinStyles.end() || skinIt->second.empty())
        BRIVANT_THROW("This skin doesn't exist");
    const auto styleIt = skinIt->second.find(style);
    if (styleIt == skinIt->second.end())
        BRIVANT_THROW("This font style doesn't exist");
    return styleIt->second;
}

void BColour::ReadSkinStyles(const xml_tools::XmlNode* skinNode, const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlAttribute* nameAttribute = xml_tools::RequiredAttribute(skinNode, "name");
    const std::string skin = nameAttribute->value();
    for (const xml_tools::XmlNode* style = skinNode->first_node("style"); style != nullptr; style = style->next_sibling())
    {
        if (style->type() != rapidxml::node_element)
            continue;
        const xml_tools::XmlAttribute* styleName = xml_tools::RequiredAttribute(style, "name");
        auto& styles = mSkinStyles[skin];
        // emplace leaves an existing entry alone and the assignment below overwrites it, so the
        // last of several styles with one name wins. The entry exists before its colour is parsed:
        // if parsing throws, a new style stays transparent black and an old one keeps its colour.
        auto& colour = styles.emplace(styleName->value(), juce::Colour(0x00000000u)).first->second;
        colour = GetColourFromAttribute(style->first_attribute("color"), context);
    }
}

juce::Colour BColour::GetColourFromAttribute(const xml_tools::XmlAttribute* attribute,
                                             const DeclarativeUI::BuildContext& context)
{
    if (attribute == nullptr)
        BRIVANT_THROW("Attribute color empty - should be tested before calling function");
    const std::string text = attribute->value();
    const juce::Colour named = juce::Colours::findColourForName(juce::String(text), juce::Colours::white);
    // White doubles as the "not found" result, so it counts as a match only when the text is
    // exactly "white".
    if (named != juce::Colours::white || text == "white")
        return named;
    // Constants are replaced only after the name lookup, so a constant has to expand to
    // hexadecimal digits, not to a colour name.
    const std::string replaced = DeclarativeUI::ReplaceAll(text, context.mMacros);
    // The standard conversion reads the leading hexadecimal digits and ignores what follows them.
    // A value that fails is named by its beginning only: descriptions may hold very long ones.
    constexpr size_t kShownCharacters = 32;
    const std::string shown = text.size() > kShownCharacters ? text.substr(0, kShownCharacters) + "..." : text;
    try
    {
        return FromHexString(replaced);
    }
    catch (const std::out_of_range&)
    {
        BRIVANT_THROW("Invalid colour \"" + shown + "\": hexadecimal value out of range");
    }
    catch (const std::invalid_argument&)
    {
        BRIVANT_THROW("Invalid colour \"" + shown + "\": neither a colour name nor hexadecimal ARGB");
    }
}

juce::Colour BColour::FromHexString(const std::string& text)
{
    // Six digits leave alpha at 0: "ff0000" is a fully transparent red, "ffff0000" an opaque one.
    // Nine digits such as "1ff0000ff" lose the leading 1 to the mask and give 0xff0000ff; only a
    // value beyond 64 bits throws out_of_range.
    const unsigned long long value = std::stoull(text, nullptr, 16);
    return juce::Colour(static_cast<juce::uint32>(value & 0xffffffffull));
}
} // namespace Brivant::JuceBrivantLib
