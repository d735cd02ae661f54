/*
 * Turns an XML description into a tree of components under a given root, together with its action
 * objects, constants, styles and shared services. BuildUI runs the sections in a fixed order,
 * because later ones look up constants, styles and component names left by earlier ones. mContext
 * carries that state between the steps and into the element creators, while mComponents and
 * mContext.mListeners map names to live objects. An exception thrown in a section ends in BuildUI,
 * which takes down what was built and leaves a text in mBuildError; milder failures return false
 * and let the build go on.
 */
#include "uiengine/UIBuilder.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/ISmartComponentListener.h"
#include "description/LogLocation.h"
#include "uiengine/ParametersAttributes.h"
#include "description/PixelMath.h"
#include "uiengine/SmartComponent.h"
#include "description/TextTools.h"
#include "description/UIBuilderUtils.h"
#include "midimap/IMidiAssignmentManager.h"
#include "presetfiles/InstrumentTable.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"
#include "foundation/Timing.h"
#include "skin/images/BrivantImageManager.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
using UIBuilderUtils::NodeName;

UIBuilder::UIBuilder(IPresetManager* presetManager, IMidiAssignmentManager* midiManager, SmartComponent* root,
                     int slotIndex)
    : mRoot(root), mPresetManager(presetManager), mMidiManager(midiManager)
{
    ResetSpecialConstants();
    mContext.mSizeParameter = kNoParameter;
    mContext.mRoot = root;
    mContext.mSlotIndex = slotIndex;
    mContext.mGenerator = this;
    // The resolver captures this, so a copy of it must not be called after the builder is gone.
    mContext.mParameterResolver = [this](const std::string& component, const std::string& parameter, bool& internal) {
        return GetParameterId(component, parameter, internal);
    };
    mContext.mStrictParameterNames = mStrictNames;
    mContext.mWork = &mWork;
    // Without a MIDI manager there is nothing to compare. A mismatch throws from the constructor,
    // so no builder comes into being.
    if (mMidiManager != nullptr && !mMidiManager->CheckControllerTableSize(16, 130))
        throw CException("MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side",
                         "UIBuilder", 173);
    // The root is registered under a reserved name, so descriptions can refer to it and the loops
    // over mComponents reach it too.
    mComponents["View Component"] = root;
}

UIBuilder::~UIBuilder()
{
    // The action objects go first, while the shared services and the message manager still exist.
    DeleteListeners();
    // The style maps hold plain pointers to XML nodes; clearing them frees no node.
    mPredefinedStyles.clear();
    mContext.mPredefinedStyles.clear();
    // Services in reverse order of creation.
    mSharedServices.clear();
    mMessageManagerParent.clear();
    mMessageManager.reset();
}

void UIBuilder::DeleteListeners()
{
    // mLayouts points to objects that mListeners owns, so it is emptied without deleting anything,
    // before those pointers go stale.
    mLayouts.clear();
    for (auto& entry : mContext.mListeners)
    {
        delete entry.second;
        // The entry is set to null at once, so a lookup by name from a later destructor finds null
        // and not a deleted object. Entries that were null already, as "connect" actions leave
        // them, are harmless to delete.
        entry.second = nullptr;
    }
    mContext.mListeners.clear();
}

SmartComponent* UIBuilder::CreateCustomComponent(const xml_tools::XmlNode* /*node*/, const std::string& /*name*/)
{
    return nullptr;
}

uint32_t UIBuilder::GetParameterId(const std::string& /*componentName*/, const std::string& parameterName,
                                   bool& /*internal*/) const
{
    // The name is read as a decimal number and the component name is ignored: "42" gives 42 and
    // "12abc" gives 12. Text that does not start with a number, or is out of int range, makes
    // std::stoi throw, which during a build ends it as failed.
    return static_cast<uint32_t>(std::stoi(parameterName, nullptr, 10));
}

bool UIBuilder::BuildLookAndFeelNode(const xml_tools::XmlNode* node)
{
    return CSingleton<BLookAndFeel>::getInstance()->InitFromXML(node, mContext);
}

void UIBuilder::ResetSpecialConstants()
{
    // Reserved names are present from the start with the value -1, so an expression can name one
    // before a real value is set.
    for (const char* name : kReservedConstants)
        mContext.mNumericConstants[name] = -1.0;
}

SmartComponent* UIBuilder::FindComponent(const std::string& name) const
{
    const auto it = mComponents.find(name);
    return it != mComponents.end() ? it->second : nullptr;
}

ISmartComponentListener* UIBuilder::FindComponentListener(const std::string& name) const
{
    const auto it = mContext.mListeners.find(name);
    // Null has two meanings here: the name is unknown, or it belongs to an action that made no
    // object.
    return it != mContext.mListeners.end() ? it->second : nullptr;
}

void UIBuilder::SetViewComponent(SmartComponent* component)
{
    // This replaces the entry, whereas RegisterComponent refuses a name that is already taken.
    mComponents["View Component"] = component;
}

void UIBuilder::RegisterComponent(const std::string& name, SmartComponent* component)
{
    if (mComponents.count(name) != 0)
        BRIVANT_THROW("Component " + name + " already found.");
    mComponents[name] = component;
}

SmartComponent* UIBuilder::GetComponentFromAttribute(const xml_tools::XmlAttribute* attribute,
                                                     const std::string& attributeName, const std::string& nodeName,
                                                     bool required) const
{
    if (required)
        xml_tools::RequiredAttribute(attribute, attributeName);
    // A missing optional attribute gives null, but an attribute that names an unknown component
    // throws even when it is optional.
    if (attribute == nullptr)
        return nullptr;
    const std::string name = ReplaceAll(std::string(attribute->value()), mContext.mMacros);
    SmartComponent* component = FindComponent(name);
    if (component == nullptr)
        BRIVANT_THROW("Widget (" + name + ") not found on node " + nodeName);
    return component;
}

void UIBuilder::SetMessageManager(std::unique_ptr<SmartComponent> manager, const std::string& parentName)
{
    // Each name that points to the old manager is removed before the assignment below destroys it;
    // otherwise mComponents would keep dangling pointers. The manager may be listed under several
    // names, so the whole map is walked.
    if (mMessageManager != nullptr)
        for (auto it = mComponents.begin(); it != mComponents.end();)
            it = it->second == mMessageManager.get() ? mComponents.erase(it) : std::next(it);
    mMessageManager = std::move(manager);
    mMessageManagerParent = parentName;
    mContext.mMessageManager = mMessageManager.get();
    // With a parent name the manager is not attached yet, because that parent may not have been
    // built. BuildUI attaches it after the components and actions.
    if (mMessageManager != nullptr && parentName.empty())
    {
        mRoot->addAndMakeVisible(mMessageManager.get());
        mComponents["Message Manager"] = mMessageManager.get();
    }
}

// BuildUI ------------------------------------------------------------------------------------

namespace
{
xml_tools::XmlNode* Child(const xml_tools::XmlNode* node, const char* name)
{
    // A missing section gives null, which the optional sections accept as empty.
    return node != nullptr ? node->first_node(name) : nullptr;
}
} // namespace

bool UIBuilder::BuildUI(const std::string& path, const std::string& instrumentName)
{
    CTiming timing("BuildUI");
    mDescriptionPath = path;
    mBuildError.clear();
    // This check comes before any state of the interface is touched, so an unreadable path leaves
    // the existing components as they were.
    if (!CanOpenForReading(path))
    {
        BrivantLog("gui", kLogError, "[XML] File not existing ", path);
        mBuildError = "the file does not exist or cannot be read";
        return false;
    }
    BrivantLog("gui", kLogNotice, "[XML] Parse file ", path);

    Resources* resources = CSingleton<Resources>::getInstance();
    if (instrumentName.empty())
        resources->AddNewResourcesPath(GetParentFolder(path));
    else
    {
        // The description folder lies three steps above the file: for root/a/b/ui.xml it is root.
        const std::string descriptionFolder = GetParentFolder(GetParentFolder(GetParentFolder(path)));
        std::string productFolder;
        const bool found = GetProductFolder(descriptionFolder, productFolder);
        // With a product folder found, the resources are looked for beside it under the
        // instrument's code; otherwise under the instrument's full name. The folder below the
        // description folder is added in both cases.
        const std::string instrumentFolder =
            found ? GetParentFolder(productFolder) + "/" +
                        GetInstrumentCode(GetInstrumentIndexFromFullName(instrumentName)) + "/data/resources"
                  : GetParentFolder(productFolder) + "/" + instrumentName + "/resources";
        BrivantLog("gui", kLogNotice, "[BuildUI Slot] Polydeck Product Folder : ", productFolder);
        BrivantLog("init", kLogNotice, "[BuildUI Slot] Polydeck : instrument_resources_path : ", instrumentFolder);
        resources->AddNewResourcesPath(instrumentFolder);
        resources->AddNewResourcesPath(descriptionFolder + "/" + instrumentName + "/resources");
    }

    // The number of children before the build marks where this build's own begin, so a failure can
    // remove those and keep the earlier ones.
    const int rootChildrenBefore = mRoot->GetNumChildSmartComponents();
    mBuiltComponents = 0;
    mWork.Start(path);
    // rapidxml nodes point into the source text instead of copying it, so document and buffer must
    // both live until the last section has been read. They are declared outside the try block for
    // that reason.
    auto document = std::make_unique<xml_tools::XmlDocument>();
    std::string buffer;
    bool result = true;
    try
    {
        xml_tools::XmlNode* rootNode = xml_tools::LoadXmlDocument(path, *document, buffer, kMaxDescriptionBytes);
        if (rootNode == nullptr)
        {
            BrivantLog("gui", kLogError, BRIVANT_LOG_LOCATION("BuildUI"), " Error on opening XML document ", path);
            BRIVANT_THROW("Node (rootnode) required not defined ");
        }
        result = BuildLookAndFeelNode(Child(rootNode, "lookandfeel"));
        // An unknown constant type does not stop the build. The outcome is kept aside and joined
        // to the result after the components are built.
        const bool constantsOk = BuildConstantsAndMacrosNode(Child(rootNode, "constants"), true);
        BuildResolutionsNode(Child(rootNode, "resolutions"));
        BuildPredefinedStylesNode(Child(rootNode, "predefined-styles"));
        BuildSharedComponentsNode(Child(rootNode, "sharedcomponents"));
        {
            CTiming componentsTiming("BuildComponentsNode");
            const xml_tools::XmlNode* components = Child(rootNode, "components");
            if (components == nullptr)
                BRIVANT_THROW("Node (components) required not defined ");
            // The count is checked before the first component is created, so an oversized
            // description fails early.
            CheckComponentCount(components, path);
            // The root's own attributes come before its children, so its size is known for the
            // placeholder resolution below and for the children's layout.
            SmartComponent::GetSmartComponentAttribute(components, mRoot, mContext);
            // A nameless first entry is the placeholder that BuildResolutionsNode adds when the
            // section is absent. It takes the root's size: a root of 800 x 600 gives a resolution
            // of 800 x 600.
            if (!mContext.mResolutions.empty() && mContext.mResolutions.front().name.empty())
            {
                mContext.mResolutions.front().width = mRoot->getWidth();
                mContext.mResolutions.front().height = mRoot->getHeight();
            }
            BuildComponentsNode(components, mRoot, 0);
            result = result && constantsOk;
        }
        // CreateAction stands on the left of && so that it runs even when an earlier section has
        // already made the result false.
        if (const xml_tools::XmlNode* actions = Child(rootNode, "actions"))
            result = CreateAction(actions) && result;

        if (mMessageManager != nullptr)
        {
            if (!mMessageManagerParent.empty())
            {
                // The parent is looked up now that the components are registered. An unknown name
                // throws and discards the build.
                SmartComponent* parent = FindComponent(mMessageManagerParent);
                if (parent == nullptr)
                    throw CException("Couldn't find component " + mMessageManagerParent + " (parent of messagemanager)",
                                     "BuildUI", 328);
                parent->addAndMakeVisible(mMessageManager.get());
                mComponents["Message Manager"] = mMessageManager.get();
            }
            mMessageManager->UpdateAfterChildrenLoading();
        }

        {
            CTiming initTiming("InitAfterAllGUILoaded");
            // These hooks run once components, actions and the message manager exist, so they can
            // look up one another. The loop goes by name: a component registered under two names
            // is called twice. The null entries of connection actions are skipped in the listener
            // loop.
            for (auto& entry : mComponents)
                if (entry.second != nullptr)
                    entry.second->InitAfterAllGUILoaded(mRoot);
            for (auto& entry : mContext.mListeners)
                if (entry.second != nullptr)
                    entry.second->onAllComponentsLoaded();
        }
        {
            CTiming asyncTiming("InitAsynchronouslyAtTheEnd (not asynchronous for now)");
            // This second pass starts after the first has finished for components and listeners
            // alike, so its hooks can count on that work being done.
            for (auto& entry : mComponents)
                if (entry.second != nullptr)
                    entry.second->InitAsynchronouslyAtTheEnd();
        }
        BrivantLog("timing", kLogNotice, "[Images] Loading time : ", BrivantImageManager::GetInstance()->GetLoadingTime(),
                   " ms.");
        BrivantLog("timing", kLogNotice, "[XML] Parse file OK. (", mComponents.size(), " Components)");
    }
    catch (const std::exception& e)
    {
        BrivantLog("gui", kLogError, "[XML] Error on parse file ", path, " : ", e.what());
        result = false;
        mBuildError = e.what();
        // The error text is saved first, then everything this build added is removed.
        DiscardBuild(rootChildrenBefore);
    }
    catch (...)
    {
        BrivantLog("gui", kLogError, "[XML] Error on parse file ", path);
        result = false;
        mBuildError = "an error of no known kind";
        DiscardBuild(rootChildrenBefore);
    }
    // Here no exception was thrown: the components built so far stay in place, and the caller
    // still gets false and a text.
    if (!result && mBuildError.empty())
        mBuildError = "parts of it could not be built (the log names them)";

    // Style elements belong to the documents released now.
    mPredefinedStyles.clear();
    mContext.mPredefinedStyles.clear();
    // This document holds the style copies made for includes, so it is released after both maps
    // that point into it are cleared.
    mStyleCopies.reset();
    mIncludeStack.clear();
    return result;
}

void UIBuilder::DiscardBuild(int rootChildrenBefore)
{
    // Action objects first: they listen to the components deleted after them.
    DeleteListeners();
    mSharedServices.clear();
    // The message manager is owned by the builder but sits in the component tree. Destroying it
    // now takes it out of its parent, before the root's children are deleted.
    SetMessageManager(nullptr, "");
    // The view entry is saved because SetViewComponent may have set it to something other than the
    // root.
    SmartComponent* view = FindComponent("View Component");
    // The names go before the components they point to. Names registered before this build are
    // dropped as well, except the view.
    mComponents.clear();
    mComponents["View Component"] = view;
    // With 2 children before the build and 7 now, those from index 2 on are deleted.
    mRoot->DeleteChildSmartComponentsFrom(rootChildrenBefore);
}

// Constants, resolutions, styles -------------------------------------------------------------

namespace
{
/** A name refused when an existing name contains it or is contained in it. */
template <typename Map>
bool Overlaps(const Map& map, const std::string& name)
{
    // The test works in both directions: with "width" in the map, "wid", "width2" and "width"
    // itself are refused.
    for (const auto& entry : map)
        if (entry.first.find(name) != std::string::npos || name.find(entry.first) != std::string::npos)
            return true;
    return false;
}
} // namespace

bool UIBuilder::BuildConstantsAndMacrosNode(const xml_tools::XmlNode* node, bool resetReserved)
{
    CTiming timing("BuildConstantsAndMacrosNode");
    if (resetReserved)
        ResetSpecialConstants();
    if (node == nullptr)
        return true;
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are nodes too, and are passed over.
        if (child->type() != rapidxml::node_element)
            continue;
        const xml_tools::XmlAttribute* nameAttribute = xml_tools::RequiredAttribute(child, "name");
        const std::string name = nameAttribute->value();
        if (name.empty() || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'))
            BRIVANT_THROW("Constants can't begin with a '-' or a number: " + name);
        const std::string tag = NodeName(child);
        const xml_tools::XmlAttribute* value = child->first_attribute("value");
        if (tag == "double")
        {
            xml_tools::RequiredAttribute(value, "value");
            // Numbers and strings are kept in separate maps, so the overlap test applies within
            // one kind. The reserved constants are in the numeric map and block overlapping names
            // too.
            if (Overlaps(mContext.mNumericConstants, name))
                BRIVANT_THROW("Constants already existing in map (substring or extrastring) : " + name);
            // "nan" reads as 0 and an infinity as the largest double, as every number of a description.
            mContext.mNumericConstants[name] = CheckedNumbers::ReadDouble(value->value(), -DBL_MAX, DBL_MAX);
        }
        else if (tag == "string")
        {
            if (Overlaps(mContext.mMacros, name))
                BRIVANT_THROW("Constants already existing in map (substring or extrastring) : " + name);
            // The two special names set context fields and are not stored as macros, so they do
            // not replace text and do not block other names.
            if (name == "__SKIN__")
            {
                if (value != nullptr)
                    mContext.mSkinName = value->value();
                else
                {
                    // Without a value attribute, the skin name is the current text of a parameter.
                    // The controller is created just to read that text and is released at once.
                    const ParameterAttributes attributes = ReadParametersAttributes(child, name, mContext);
                    std::unique_ptr<IParameterController> controller(CreateParameterController(attributes.id, nullptr, nullptr));
                    mContext.mSkinName = controller->GetValueText();
                }
                // The skin is set while the constants are read, before components ask for their
                // images.
                BrivantImageManager::GetInstance()->SetSkin(mContext.mSkinName);
                BrivantLog("gui", kLogNotice, "[XML] Set Current skin to ", mContext.mSkinName);
            }
            else if (name == "__SIZE__")
            {
                const ParameterAttributes attributes = ReadParametersAttributes(child, name, mContext);
                // The parameter id is kept so that BuildResolutionsNode can compare its texts with
                // the declared resolutions.
                mContext.mSizeParameter = attributes.id;
                std::unique_ptr<IParameterController> controller(CreateParameterController(attributes.id, nullptr, nullptr));
                mContext.mSizeName = controller->GetValueText();
            }
            else
            {
                xml_tools::RequiredAttribute(value, "value");
                mContext.mMacros[name] = value->value();
            }
        }
        else
        {
            BrivantLog("gui", kLogError, "[XML] Constants Node not existing ", tag, " title = ", name);
            // An unknown type ends the section at this point: constants before it are kept, those
            // after it are not read.
            return false;
        }
    }
    return true;
}

bool UIBuilder::BuildResolutionsNode(const xml_tools::XmlNode* node)
{
    mContext.mResolutions.clear();
    if (node == nullptr)
    {
        // One default entry keeps the list from being empty, which lets BuildUI fill in its front
        // element. The size parameter is not compared in this case.
        mContext.mResolutions.push_back(Resolution{});
        return true;
    }
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const xml_tools::XmlAttribute* name = xml_tools::RequiredAttribute(child, "name");
        const xml_tools::XmlAttribute* pathAttribute = child->first_attribute("path");
        const xml_tools::XmlAttribute* w = child->first_attribute("w");
        const xml_tools::XmlAttribute* h = child->first_attribute("h");
        xml_tools::RequiredAttribute(w, "w");
        xml_tools::RequiredAttribute(h, "h");
        Resolution resolution;
        resolution.name = name->value();
        // Without a path the resolution's name serves as its path.
        resolution.path = pathAttribute != nullptr ? pathAttribute->value() : resolution.name;
        // Width and height are expressions over the numeric constants, so the constants section
        // must be built first.
        resolution.width = ToPixels(ExpressionEvaluator(w->value()).evaluate(mContext.mNumericConstants));
        resolution.height = ToPixels(ExpressionEvaluator(h->value()).evaluate(mContext.mNumericConstants));
        mContext.mResolutions.push_back(resolution);
    }
    if (mContext.mSizeParameter != kNoParameter)
    {
        std::unique_ptr<IParameterController> controller(CreateParameterController(mContext.mSizeParameter, nullptr, nullptr));
        const std::vector<std::string> texts = controller->GetTextArray();
        const int count = controller->GetNbValues();
        // The last value is chosen: with 3 values the text at index 2 is used. The text array must
        // hold at least that many entries.
        if (count >= 1)
            BrivantImageManager::GetInstance()->SetSize(texts[static_cast<size_t>(count - 1)]);
        if (texts.size() != mContext.mResolutions.size())
            BRIVANT_THROW("The resolutions node doesn't match the size parameter: The number of resolutions is not the same.");
        // Names must match in the same order: "S", "L" in the parameter against "L", "S" in the
        // section throws at the first pair.
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i] != mContext.mResolutions[i].name)
                BRIVANT_THROW("The resolutions node doesn't match the size parameter: Got \"" + texts[i] + "\" in param, \"" +
                              mContext.mResolutions[i].name + "\" in resolution node.");
    }
    return true;
}

bool UIBuilder::BuildPredefinedStylesNode(const xml_tools::XmlNode* node)
{
    if (node == nullptr)
        return true;
    for (xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (NodeName(child) != "predefined-style")
            BRIVANT_THROW("predefined-styles\t- Node not existing\t" + NodeName(child));
        AddPredefinedStyle(child);
    }
    // insert leaves a name that is already in the context untouched, so running this again adds
    // just the new styles.
    for (const auto& entry : mPredefinedStyles)
        mContext.mPredefinedStyles.insert(entry);
    return true;
}

void UIBuilder::AddPredefinedStyle(xml_tools::XmlNode* element)
{
    const xml_tools::XmlAttribute* title = xml_tools::RequiredAttribute(element, "title");
    const std::string name = title->value();
    // One map serves both style sections and the includes, so a title must be unique across the
    // whole build.
    if (mPredefinedStyles.count(name) != 0)
        BRIVANT_THROW("Style\t" + name + " already found\tin predefined styles");
    // An include's document is released once its part is built; its styles serve the whole build.
    if (!mIncludeStack.empty())
    {
        if (mStyleCopies == nullptr)
            mStyleCopies = std::make_unique<xml_tools::XmlDocument>();
        element = xml_tools::CopyXmlNode(*mStyleCopies, element);
    }
    mPredefinedStyles[name] = element;
}

bool UIBuilder::BuildSharedComponentsNode(const xml_tools::XmlNode* node)
{
    CTiming timing("BuildSharedComponentsNode");
    // The reset runs even when the section is missing, so services and a message manager from an
    // earlier build do not carry over. The context pointers are cleared with them.
    mSharedServices.clear();
    SetMessageManager(nullptr, "");
    mContext.mMultiModulationsCache = nullptr;
    mContext.mParamTooltipManager = nullptr;
    for (xml_tools::XmlNode* child = node != nullptr ? node->first_node() : nullptr; child != nullptr;
         child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag = NodeName(child);
        if (tag == "predefined-style")
            AddPredefinedStyle(child);
        else if (tag == "debugtoolbar")
            continue;
        else if (const ElementRegistry::SharedCreator* create = ElementRegistry::FindShared(tag))
            (*create)(child, *this);
        else
            BRIVANT_THROW("sharedcomponent - Node not existing " + tag);
    }
    // The copy into the context is repeated because this section can add styles after
    // BuildPredefinedStylesNode has made its own copy.
    for (const auto& entry : mPredefinedStyles)
        mContext.mPredefinedStyles.insert(entry);
    return true;
}

// Arrays -------------------------------------------------------------------------------------

bool UIBuilder::BuildArray(const xml_tools::XmlNode* node, SmartComponent* parent, int depth)
{
    const xml_tools::XmlAttribute* title = node->first_attribute("title");
    CTiming timing("Build Array " + std::string(title != nullptr ? title->value() : "") + " - parent : " +
                   parent->getName().toStdString());
    const std::vector<NodeAliasMap> copies = UIBuilderUtils::ReplaceNodeGetListOfAliasMap(node, mContext);
    long long copiedComponents = 0;
    // The components of the copies are added up before any is built, so the limit applies to the
    // expanded array: 3 copies of 40 components count as 120. A copy without components is skipped
    // here and throws in the loop below.
    for (const NodeAliasMap& copy : copies)
        if (const xml_tools::XmlNode* components = copy.node->first_node("components"))
            copiedComponents = CheckComponentCount(components, CurrentFile(), copiedComponents);
    for (const NodeAliasMap& copy : copies)
    {
        UIBuilderUtils::ReplaceConstants(copy, mContext.mMacros);
        for (const auto& alias : copy.aliases)
        {
            const char* text = alias.second.c_str();
            char* end = nullptr;
            const double value = std::strtod(text, &end);
            // An alias becomes a numeric constant if its whole text is a finite number: "12" and
            // "0.5" do, while "12px", "inf" and an empty text do not. Each copy overwrites the
            // value just before its components are built, so their expressions see that copy's
            // number.
            if (!alias.second.empty() && end != nullptr && *end == '\0' && std::isfinite(value))
                mContext.mNumericConstants[alias.first] = value;
        }
        const xml_tools::XmlNode* components = copy.node->first_node("components");
        if (components == nullptr)
            BRIVANT_THROW("Node (components) required not defined ");
        BuildComponentsNode(components, parent, depth);
    }
    return true;
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
