/*
 * Fills the shared colour table from the description, then copies the popup menu and combo box
 * colours from it to JUCE's colour ids. The look-and-feel holds its own copies, so a later change
 * to the table shows only after ApplyColours runs again.
 */
#include "lookandfeel/BLookAndFeel.h"

#include "DeclarativeUI/BuildContext.h"
#include "basictools/CException.h"
#include "colours/BColour.h"

namespace Brivant::JuceBrivantLib
{
bool BLookAndFeel::InitFromXML(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context)
{
    if (node != nullptr)
    {
        BColour* colours = CSingleton<BColour>::getInstance();
        for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            // rapidxml names need not be null-terminated, hence the explicit length.
            const std::string tag(child->name(), child->name_size());
            if (tag == "colour")
            {
                const xml_tools::XmlAttribute* name = child->first_attribute("name");
                // Must stay ahead of name->value(), since first_attribute gives null for an entry
                // without a name.
                xml_tools::CheckRequiredAttribute(name, __FILE__, __LINE__, "name");
                colours->SetColour(name->value(), BColour::GetColourFromAttribute(child->first_attribute("color"), context));
            }
            else if (tag == "skin")
                colours->ReadSkinStyles(child, context);
        }
    }
    // Comes after the loop so that the entries and skin styles just read are included.
    ApplyColours();
    return true;
}

void BLookAndFeel::ApplyColours()
{
    const BColour* colours = CSingleton<BColour>::getInstance();
    setColour(juce::PopupMenu::backgroundColourId, colours->GetColour("popupmenu-bg"));
    setColour(juce::PopupMenu::textColourId, colours->GetColour("popupmenu-text"));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, colours->GetColour("popupmenu-active-bg"));
    setColour(juce::PopupMenu::highlightedTextColourId, colours->GetColour("popupmenu-active-text"));
    setColour(juce::ComboBox::textColourId, colours->GetColour("combobox-text"));
    setColour(juce::ComboBox::backgroundColourId, colours->GetColour("combobox-bg"));
}

juce::Font BLookAndFeel::GetDefaultFont() const
{
    // Built anew on each call: a font given to SetDefaultFont does not change this result.
    return juce::Font().withPointHeight(22.0f);
}
} // namespace Brivant::JuceBrivantLib
