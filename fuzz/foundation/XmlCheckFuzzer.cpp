// Feeds arbitrary texts to the check of XML texts from outside, and every text it accepts to the
// parsers that the programs hand such texts to: RapidXML as the description files are read (several
// top-level elements allowed), and JUCE's parser as the preset files and pictures are read. A parser
// that crashes, reads out of bounds or never ends on an accepted text is a finding.
#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jucetext/JuceText.h"
#include "xmlcheck/XmlCheck.h"

namespace
{
/** Smaller bounds than the programs' own, so that the fuzzer reaches them. */
Brivant::XmlBounds Bounds(bool several)
{
    Brivant::XmlBounds bounds;
    bounds.maxDepth = 64;
    bounds.maxNodes = 4096;
    bounds.severalTopLevelElements = several;
    return bounds;
}

void ParseWithRapidXml(std::string_view text)
{
    std::string buffer(text);
    rapidxml::xml_document<> document;
    try
    {
        document.parse<0>(&buffer[0]);
    }
    catch (const rapidxml::parse_error&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (Brivant::FindXmlProblem(text, Bounds(true)).empty())
        ParseWithRapidXml(text);
    if (Brivant::FindXmlProblem(text, Bounds(false)).empty())
    {
        juce::XmlDocument document(Brivant::ToJuceString(text));
        document.getDocumentElement();
    }
    return 0;
}
