// Saving and restoring the positions of a built component tree.
#include <cfloat>
#include <cstdio>
#include <stdexcept>

#include "Layout.h"
#include "description/PixelMath.h"
#include "uiengine/SmartComponent.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
namespace
{
// Falls back to 1.0 when no display is found or its scale is not positive, so callers can divide
// by the result.
double DisplayScale(const SmartComponent* root)
{
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(root->getScreenPosition());
    return display != nullptr && display->scale > 0.0 ? display->scale : 1.0;
}

// rapidxml keeps the pointer to the name without copying it, so name must outlive the document;
// string literals do. A null parent makes the element the top of the document.
xml_tools::XmlNode* AppendElement(xml_tools::XmlDocument& document, xml_tools::XmlNode* parent, const char* name)
{
    xml_tools::XmlNode* element = document.allocate_node(rapidxml::node_element, name);
    if (parent != nullptr)
        parent->append_node(element);
    else
        document.append_node(element);
    return element;
}
} // namespace

// Writes one element per component, nested like the tree. A component that does not save its
// bounds still gets its title, because restoring has to pass through it to reach its children.
bool UIBuilder::AddComponentPositions(xml_tools::XmlDocument& document, xml_tools::XmlNode* parent, SmartComponent* component)
{
    xml_tools::XmlNode* element = AppendElement(document, parent, "component");
    xml_tools::AddXmlAttribute(document, element, "title", component->getName().toStdString());
    if (component->GetShouldSaveBounds())
    {
        const auto scale = static_cast<float>(DisplayScale(mRoot));
        // Stored multiplied by the display scale and divided by it again on loading: x = 100 at
        // scale 1.5 is written as 150 and comes back as 100 at the same scale.
        xml_tools::AddXmlAttribute(document, element, "x", std::to_string(static_cast<float>(component->getX()) * scale));
        xml_tools::AddXmlAttribute(document, element, "y", std::to_string(scale * static_cast<float>(component->getY())));
    }
    for (int i = 0; i < component->GetNumChildSmartComponents(); ++i)
        AddComponentPositions(document, element, component->GetChildSmartComponent(i));
    return true;
}

bool UIBuilder::SaveComponentPositions(const std::string& path)
{
    xml_tools::XmlDocument document;
    xml_tools::XmlNode* root = AppendElement(document, nullptr, "rootnode");
    AddComponentPositions(document, root, mRoot);
    xml_tools::SaveXmlDocument(path, &document);
    return true;
}

// Writes the root alone, without children, and its position as plain integers with no display
// scale applied.
bool UIBuilder::SaveRootPosition(const std::string& path)
{
    xml_tools::XmlDocument document;
    xml_tools::XmlNode* root = AppendElement(document, nullptr, "rootnode");
    xml_tools::XmlNode* element = AppendElement(document, root, "component");
    xml_tools::AddXmlAttribute(document, element, "title", mRoot->getName().toStdString());
    xml_tools::AddXmlAttribute(document, element, "x", std::to_string(mRoot->getX()));
    xml_tools::AddXmlAttribute(document, element, "y", std::to_string(mRoot->getY()));
    xml_tools::SaveXmlDocument(path, &document);
    return true;
}

// Returns false when the file is empty, refused or has no root node. Matching starts at the
// children of the first component element, so the position saved for the root itself is not
// applied.
bool UIBuilder::LoadComponentPositions(const std::string& path)
{
    xml_tools::XmlDocument document;
    std::string buffer;
    const xml_tools::XmlNode* root = nullptr;
    try
    {
        root = xml_tools::LoadXmlDocument(path, document, buffer);
    }
    catch (const std::out_of_range&)
    {
        return false; // an empty file
    }
    catch (const FileRefused& refused)
    {
        BrivantLog("gui", kLogError, "[XML] Error on opening positions file ", path, " : ", refused.what());
        return false;
    }
    if (root == nullptr)
        return false;
    if (const xml_tools::XmlNode* rootComponent = root->first_node())
        for (const xml_tools::XmlNode* child = rootComponent->first_node(); child != nullptr; child = child->next_sibling())
            if (child->type() == rapidxml::node_element)
                RestoreComponentPositions(child, mRoot);
    // Done once after the loop, so the layouts work from the restored positions and not from a
    // half-restored tree.
    for (Layout* layout : GetLayouts())
        layout->Relayout(true);
    return true;
}

bool UIBuilder::RestoreComponentPositions(const xml_tools::XmlNode* element, SmartComponent* parent)
{
    const xml_tools::XmlAttribute* title = xml_tools::RequiredAttribute(element, "title");
    SmartComponent* component = parent->FindChildComponent(title->value(), false, 0);
    // A title that no longer exists is skipped together with everything below it, so a file saved
    // from a different description can still be loaded in part.
    if (component == nullptr)
        return true;
    const auto scale = static_cast<float>(DisplayScale(mRoot));
    const xml_tools::XmlAttribute* x = element->first_attribute("x");
    const xml_tools::XmlAttribute* y = element->first_attribute("y");
    // Both coordinates are needed to move a component. Without them it stays where it is, but its
    // children are still visited.
    if (component->GetShouldSaveBounds() && x != nullptr && y != nullptr)
    {
        // Dividing by the current scale, not the one in use when saving: a stored 150 gives 100 at
        // scale 1.5 and 75 at scale 2.
        const int px = ToPixels(CheckedNumbers::RequireFloat(x->value(), -FLT_MAX, FLT_MAX, "x") / scale);
        const int py = ToPixels(CheckedNumbers::RequireFloat(y->value(), -FLT_MAX, FLT_MAX, "y") / scale);
        // The parent is given the same position as the component, so the two agree when the
        // layouts run afterwards. The size is passed through unchanged.
        parent->SetChildRelativeBounds(component, px, py, component->getWidth(), component->getHeight());
        component->setTopLeftPosition(px, py);
    }
    for (const xml_tools::XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            RestoreComponentPositions(child, component);
    return true;
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
