#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools_xml/xml_tools.h"
#include "foundation/Singleton.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** The look-and-feel read from the description's "lookandfeel" section. */
class BLookAndFeel : public juce::LookAndFeel_V4, public CSingleton<BLookAndFeel>
{
public:
    BLookAndFeel() = default;
    ~BLookAndFeel() override = default;

    /** Reads the section when given (its "colour" entries override the colour table), then applies the colours. */
    bool InitFromXML(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context);
    /** Hands the colour table's colours to the JUCE colour ids the library draws with. */
    void ApplyColours();

    /** A fresh copy of the library's text font at point height 22. */
    juce::Font GetDefaultFont() const;
    /** The font the look-and-feel draws texts with. */
    void SetDefaultFont(const juce::Font& font) { mDefaultFont = font; }
    const juce::Font& GetCurrentDefaultFont() const { return mDefaultFont; }

private:
    juce::Font mDefaultFont{juce::Font().withPointHeight(22.0f)};
};
} // namespace Brivant::JuceBrivantLib
