/*
 * Builds a cable socket from its XML element and keeps its target text and cable colour for later
 * reading. The target must stand on the element itself, while the colour may also come from a
 * predefined style.
 */
#include "cables/CableOutput.h"

#include "description/BuildContext.h"
#include "description/TextTools.h"
#include "description/UIBuilderUtils.h"
#include "skin/colours/BColour.h"

namespace Brivant::JuceBrivantLib
{
CableOutput::CableOutput(const std::string& name, const std::string& target, juce::Colour cableColour)
    : SmartComponent(name), mTarget(target), mCableColour(cableColour)
{
}

CableOutput* CableOutput::Create(const xml_tools::XmlNode* node, const std::string& name,
                                 DeclarativeUI::BuildContext& context)
{
    using DeclarativeUI::UIBuilderUtils::GetAttribute;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const xml_tools::XmlAttribute* target = xml_tools::RequiredAttribute(node, kTargetAttribute, "widgets/CableOutput");
    // Without a colour attribute the socket reports fully transparent black.
    juce::Colour colour(0x00000000u);
    if (const xml_tools::XmlAttribute* attribute = GetAttribute(kCableColourAttribute, node, style))
        colour = BColour::GetColourFromAttribute(attribute, context);
    // Macros in the target are replaced once, here, so GetTarget returns the final text. The
    // caller receives a raw pointer to the new object.
    return new CableOutput(name, DeclarativeUI::ReplaceAll(std::string(target->value()), context.mMacros), colour);
}
} // namespace Brivant::JuceBrivantLib
