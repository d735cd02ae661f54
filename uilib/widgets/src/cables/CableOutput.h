#pragma once

#include <string>

#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** An output socket of a cable panel: the item text it stands for and the colour of its cables. */
class CableOutput : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kTag = "cableoutput";
    static constexpr const char* kTargetAttribute = "out-target";
    static constexpr const char* kCableColourAttribute = "cable-color";

    CableOutput(const std::string& name, const std::string& target, juce::Colour cableColour);
    ~CableOutput() override = default;

    /** Builds a "cableoutput" element; a missing "out-target" throws. */
    static CableOutput* Create(const xml_tools::XmlNode* node, const std::string& name,
                               DeclarativeUI::BuildContext& context);

    const std::string& GetTarget() const { return mTarget; }
    juce::Colour GetCableColour() const { return mCableColour; }

private:
    std::string mTarget;
    juce::Colour mCableColour;
};
} // namespace Brivant::JuceBrivantLib
