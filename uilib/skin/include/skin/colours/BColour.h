#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

#include "description/xml/xml_tools.h"
#include "foundation/Singleton.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** The marker of an unset colour: transparent white. */
extern const juce::Colour kNoColour;

/** The named colours of the UI library, the text colours of skin styles and the parser of colour attributes. */
class BColour : public CSingleton<BColour>
{
public:
    BColour();
    virtual ~BColour() = default;

    /** Replaces the colour of an existing name; an unknown name throws. */
    void SetColour(const std::string& name, juce::Colour colour);

    /** The named colour; an unknown name logs and gives opaque red. */
    juce::Colour GetColour(const std::string& name) const;

    /** The colour of a style of a skin; an unknown skin or style throws. */
    juce::Colour GetSkinStyleColour(const std::string& skin, const std::string& style) const;

    /** Reads the "style" children of one skin element of the description. */
    void ReadSkinStyles(const xml_tools::XmlNode* skinNode, const DeclarativeUI::BuildContext& context);

    /** The colour a description attribute names: a JUCE colour name or hexadecimal ARGB, string constants replaced. */
    static juce::Colour GetColourFromAttribute(const xml_tools::XmlAttribute* attribute,
                                               const DeclarativeUI::BuildContext& context);

    /** The low 32 bits of text read as an unsigned hexadecimal number; parse errors propagate. */
    static juce::Colour FromHexString(const std::string& text);

private:
    std::map<std::string, juce::Colour> mColours;
    std::map<std::string, std::map<std::string, juce::Colour>> mSkinStyles;
};
} // namespace Brivant::JuceBrivantLib
