// The component factory of UIBuilder and the engine's own component tags.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AboutPanel.h"
#include "uiengine/BTopLevelComponent.h"
#include "CpuMeter.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/SmartComponent.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
using UIBuilderUtils::NodeName;

void RegisterEngineActionTags();

// BuildComponentsNode finds these creators by tag and puts the returned raw pointer straight into
// a unique_ptr, so a creator must hand over a component that nothing else will delete.
void RegisterEngineTags()
{
    // Three tags share this creator because what sets them apart here is just the tag. Their
    // attributes are read later by the factory.
    const auto plain = [](const xml_tools::XmlNode*, const std::string& name, UIBuilder&) -> SmartComponent* {
        return new SmartComponent(name);
    };
    ElementRegistry::RegisterComponent("label", plain);
    ElementRegistry::RegisterComponent("smartcomponent", plain);
    ElementRegistry::RegisterComponent("toolbar_preset", plain);
    ElementRegistry::RegisterComponent(
        "cpumeter", [](const xml_tools::XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
            // Read here as well as in the factory because the constructor needs the parameter id
            // before the general attributes are applied.
            const ParameterAttributes attributes = ReadParametersAttributes(node, name, builder.GetBuildContext());
            return new CpuMeter(name, &builder, attributes.id);
        });
    ElementRegistry::RegisterComponent("toplevel", [](const xml_tools::XmlNode* node, const std::string& name,
                                                      UIBuilder&) -> SmartComponent* {
        return BTopLevelComponent::Create(node, name);
    });
    ElementRegistry::RegisterComponent("aboutpanel", [](const xml_tools::XmlNode*, const std::string& name,
                                                        UIBuilder&) -> SmartComponent* { return new AboutPanel(name); });
    RegisterEngineActionTags();
}

namespace
{
/** Elements that belong to their parent element: the factory passes over them. */
bool IsReadByItsParent(const std::string& tag)
{
    // A tag left out of this list is treated as a component: it must have a title, it counts
    // towards the limit, and the build throws when nothing can create it. The names match exactly,
    // case included.
    return tag == "graphics" || tag == "multiple_params" || tag == "submenu" || tag == "input-submenu" ||
           tag == "output-submenu";
}
} // namespace

const std::string& UIBuilder::CurrentFile() const
{
    return mIncludeStack.empty() ? mDescriptionPath : mIncludeStack.back();
}

// Walks the tree with its own stack instead of recursion, so a deeply nested document cannot
// exhaust the call stack. The result leaves out what is already built: with 10 built, 5 pending
// and 3 elements below node, the count runs from 15 to 18 and 8 is returned.
long long UIBuilder::CheckComponentCount(const xml_tools::XmlNode* node, const std::string& file, long long pending) const
{
    // Refuses what is too large before any of it is built; the factory counts what it builds.
    long long count = mBuiltComponents + pending;
    std::vector<const xml_tools::XmlNode*> elements = {node};
    while (!elements.empty())
    {
        const xml_tools::XmlNode* element = elements.back();
        elements.pop_back();
        for (const xml_tools::XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
            if (child->type() == rapidxml::node_element && !IsReadByItsParent(NodeName(child)))
            {
                // Exactly kMaxComponents is still accepted; the next one throws.
                if (++count > kMaxComponents)
                    BRIVANT_THROW("More than " + std::to_string(kMaxComponents) + " components in " + file);
                elements.push_back(child);
            }
    }
    return count - mBuiltComponents;
}

// Builds the child elements of node into parent in document order and calls itself for their
// children. It reports failure by throwing, and returns true otherwise.
bool UIBuilder::BuildComponentsNode(const xml_tools::XmlNode* node, SmartComponent* parent, int depth)
{
    // Four spaces per level. A negative depth is raised to 0 first, since the cast to size_t would
    // turn it into a huge length.
    const std::string indentation(static_cast<size_t>(std::max(depth, 0)) * 4, ' ');
    int index = 0;
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling(), ++index)
    {
        if (child->type() != rapidxml::node_element)
        {
            // The loop header adds one on continue too, so this cancels it. Arrays and elements
            // read by their parent do keep their number.
            --index; // only elements count
            continue;
        }
        const std::string tag = NodeName(child);
        if (IsReadByItsParent(tag))
            continue;
        if (tag == "array")
        {
            BuildArray(child, parent, depth);
            continue;
        }
        const xml_tools::XmlAttribute* title = xml_tools::RequiredAttribute(child, "title");
        const std::string name = ReplaceAll(std::string(title->value()), mContext.mMacros);
        BrivantLog("gui", kLogNotice, "[XML] ", indentation, "(", depth, ") Add node ", index, ":", tag,
                   ", attribute = ", name);

        // Tested before anything is created: depths 0 to kMaxComponentDepth - 1 are built.
        if (depth >= kMaxComponentDepth)
            BRIVANT_THROW("Components nested deeper than " + std::to_string(kMaxComponentDepth) + " levels in " +
                          CurrentFile());

        // Holds the component until it joins the parent's child list, so an exception while its
        // attributes are read still frees it.
        std::unique_ptr<SmartComponent> component;
        // Where attributes and children are read from: the element itself, or for an include the
        // components node of the included file.
        const xml_tools::XmlNode* attributesNode = child;
        const xml_tools::XmlNode* includedActions = nullptr;
        // An include's document, released once its components and actions are built.
        std::unique_ptr<xml_tools::XmlDocument> includedDocument;
        // rapidxml parses in place and its nodes point into the text, so this must live as long as
        // the nodes of the included document are used.
        std::string includedBuffer;
        bool buildChildren = true;
        if (tag == "xmlfile_component")
        {
            // Null is a normal answer here: the file's components were then built directly into
            // parent.
            component.reset(
                BuildInclude(child, name, parent, depth, attributesNode, includedDocument, includedBuffer));
            if (attributesNode != nullptr && attributesNode->parent() != nullptr)
                includedActions = attributesNode->parent()->first_node("actions");
        }
        else if (const ElementRegistry::ComponentEntry* entry = ElementRegistry::FindComponent(tag))
        {
            component.reset(entry->create(child, name, *this));
            buildChildren = entry->buildChildren;
        }
        else
        {
            // The last resort for a tag the registry does not know. Here null is an error, unlike
            // for an include.
            component.reset(CreateCustomComponent(child, name));
            if (component == nullptr)
                throw CException("[XML] " + indentation + "(" + std::to_string(depth) + ") Node not existing " + tag +
                                     " title = " + name,
                                 "BuildComponentsNode", 1200);
        }

        if (component != nullptr)
        {
            if (++mBuiltComponents > kMaxComponents)
                BRIVANT_THROW("More than " + std::to_string(kMaxComponents) + " components in " + CurrentFile());
            mWork.Add(BuildWork::kComponentSteps);
            // In JUCE a z-order of -1 puts the component in front, so later siblings are drawn
            // over earlier ones.
            parent->addAndMakeVisible(component.get(), -1);
            component->InheritOpenGLContext();
            ResetSpecialConstants();
            SmartComponent::GetSmartComponentAttribute(attributesNode, component.get(), mContext);
            // The tooltip text is known only once the attributes have been read.
            if (mTextTooltipRegistrar && !component->mTooltip.empty())
                mTextTooltipRegistrar(component.get());
            const std::string componentName = component->getName().toStdString();
            SmartComponent* raw = component.release();
            parent->AddChildSmartComponent(raw);
            // The component registered is the one the parent finds under this name, with the new
            // one as fallback.
            SmartComponent* registered = parent->FindChildComponent(componentName, false, 0);
            RegisterComponent(componentName, registered != nullptr ? registered : raw);
            if (buildChildren)
                BuildComponentsNode(attributesNode, raw, depth + 1);
            // Runs after the whole subtree is built, so the component can take its children into
            // account. It runs for components without children too.
            raw->UpdateAfterChildrenLoading();
        }
        // An include's actions follow its components, even when it made no component of its own.
        // Its path is still on the stack, so CurrentFile names the right file in messages.
        if (includedActions != nullptr)
            CreateAction(includedActions);
        if (tag == "xmlfile_component")
        {
            // Undoes the push made in BuildInclude, for both of its outcomes.
            mIncludeStack.pop_back();
            mWork.SetFile(CurrentFile());
        }
    }
    return true;
}

// Returns a new component when the file's components node has attributes, and the caller then
// builds its children. Otherwise it builds them into parent itself and returns null. On return the
// path is on mIncludeStack and the caller must pop it.
SmartComponent* UIBuilder::BuildInclude(const xml_tools::XmlNode* node, const std::string& name, SmartComponent* parent,
                                        int depth, const xml_tools::XmlNode*& attributesNode,
                                        std::unique_ptr<xml_tools::XmlDocument>& document, std::string& buffer)
{
    const xml_tools::XmlAttribute* fileName = xml_tools::RequiredAttribute(node, "filename");
    std::string folder;
    std::string path;
    if (CSingleton<Resources>::getInstance()->FindFile(fileName->value(), folder, true))
        path = folder + fileName->value();
    BrivantLog("gui", kLogInfo, "Read xmlfilecomponent ", path);
    if (path.empty())
        throw CException("File not found " + path, "BuildComponentsNode", 912);
    // Refuses only files that are still open: A including B including A throws, while A including
    // B twice in a row is accepted.
    if (std::find(mIncludeStack.begin(), mIncludeStack.end(), path) != mIncludeStack.end())
        BRIVANT_THROW("Include cycle on file " + path);
    if (static_cast<int>(mIncludeStack.size()) >= kMaxIncludeDepth)
        BRIVANT_THROW("Includes nested deeper than " + std::to_string(kMaxIncludeDepth) + " at file " + path);

    // Counted before it is read: includes that include others many times over end here.
    mWork.Add(BuildWork::kIncludeSteps);
    document = std::make_unique<xml_tools::XmlDocument>();
    const xml_tools::XmlNode* rootNode = xml_tools::LoadXmlDocument(path, *document, buffer, kMaxDescriptionBytes);
    if (rootNode == nullptr)
        BRIVANT_THROW("Node (rootnode in file " + path + ") required not defined ");
    // Whole steps only: a file shorter than kIncludeBytesPerStep adds nothing beyond the fixed
    // cost above.
    mWork.Add(static_cast<long long>(buffer.size()) / BuildWork::kIncludeBytesPerStep);
    mIncludeStack.push_back(path);
    mWork.SetFile(path);
    // Constants and styles come before the components, whose titles have macros replaced as they
    // are built.
    if (const xml_tools::XmlNode* constants = rootNode->first_node("constants"))
        BuildConstantsAndMacrosNode(constants, false);
    if (const xml_tools::XmlNode* styles = rootNode->first_node("predefined-styles"))
        BuildPredefinedStylesNode(styles);
    const xml_tools::XmlNode* components = rootNode->first_node("components");
    if (components == nullptr)
        BRIVANT_THROW("Node (components) required not defined ");
    // Called for its exception; the count it returns is not needed here.
    CheckComponentCount(components, path);
    attributesNode = components;
    // A single attribute is enough to make the include a container of its own. Without one its
    // contents join parent at the same depth.
    if (components->first_attribute() != nullptr)
        return new SmartComponent(name);
    BuildComponentsNode(components, parent, depth);
    return nullptr;
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
