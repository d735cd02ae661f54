#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "description/BuildContext.h"
#include "description/BuildWork.h"
#include "uiengine/IParameterController.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class IPresetManager;
class IMidiAssignmentManager;
class Layout;
} // namespace Brivant::JuceBrivantLib

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
class SmartComponent;
class ISmartComponentListener;
class Signals;

/**
    Turns an XML UI description into a tree of SmartComponents below a root owned by the caller,
    with the description's action objects and shared services, and hands out parameter
    controllers to what it builds. Message thread only.
*/
class UIBuilder : public IParameterControllerGenerator
{
public:
    /**
        A builder that fills root (owned by the caller) for the instrument slot slotIndex; either
        manager may be null. Throws when midiManager's controller table is not 16 channels of 130.
    */
    UIBuilder(IPresetManager* presetManager, IMidiAssignmentManager* midiManager, SmartComponent* root, int slotIndex);
    ~UIBuilder() override;
    UIBuilder(const UIBuilder&) = delete;
    UIBuilder& operator=(const UIBuilder&) = delete;

    /** Writes the registry's parameters to the log; nothing here. */
    virtual void LogParameters() {}
    /** The element types of a derived builder; null for a tag it does not know. */
    virtual SmartComponent* CreateCustomComponent(const xml_tools::XmlNode* node, const std::string& name);
    /** A parameter name to an id; here the name read as a decimal integer (throws on other text). */
    virtual uint32_t GetParameterId(const std::string& componentName, const std::string& parameterName, bool& internal) const;
    /** Hands the "lookandfeel" section to the look-and-feel. */
    virtual bool BuildLookAndFeelNode(const xml_tools::XmlNode* node);

    /**
        Builds the description at path below the root: look-and-feel, constants, resolutions,
        styles, shared elements, components, actions, then the end-of-build calls of every
        component. instrumentName, when not empty, adds that instrument's resource folders. False
        (with the reason logged) when it fails; a failed build removes what it added.
    */
    bool BuildUI(const std::string& path, const std::string& instrumentName);
    /** Why the last BuildUI gave false, as it logged it (what stopped the build); empty after one that gave true. */
    const std::string& GetBuildError() const { return mBuildError; }

    /** The component registered under name (the root as "View Component"), or null. */
    SmartComponent* FindComponent(const std::string& name) const;
    /**
        The component named by attribute (macros replaced), for element builders; null for a missing
        optional attribute. Throws when a required one is missing or no component has the name.
    */
    SmartComponent* GetComponentFromAttribute(const xml_tools::XmlAttribute* attribute, const std::string& attributeName,
                                              const std::string& nodeName, bool required) const;
    /** The action object registered under name, or null. */
    ISmartComponentListener* FindComponentListener(const std::string& name) const;
    /** Registers component as "View Component" in place of the root. */
    void SetViewComponent(SmartComponent* component);
    /** Sets the geometry constants (PW, PH, PXB, PXE, PYB, PYE, FILL) back to -1, unset; done before each component. */
    void ResetSpecialConstants();
    /** Opens the component "AboutPanel" (an "aboutpanel" element); logs an error when there is none. */
    void OpenAboutPanel();

    // The sections of a description, as BuildUI reads them; element builders call some for their own children.
    /**
        The "constants" section: "double" constants, "string" macros, "__SKIN__" and "__SIZE__"; resetReserved resets
        the geometry constants first.
    */
    bool BuildConstantsAndMacrosNode(const xml_tools::XmlNode* node, bool resetReserved);
    /**
        The "resolutions" section (one unnamed resolution without it), checked against the "__SIZE__" parameter's items.
    */
    bool BuildResolutionsNode(const xml_tools::XmlNode* node);
    /** The "predefined-styles" section; only "predefined-style" children. */
    bool BuildPredefinedStylesNode(const xml_tools::XmlNode* node);
    /** Files one "predefined-style" element under its "title"; a title already used throws. */
    void AddPredefinedStyle(xml_tools::XmlNode* element);
    /**
        The "sharedcomponents" section, each child built by its registered shared tag; replaces the previous build's
        services.
    */
    bool BuildSharedComponentsNode(const xml_tools::XmlNode* node);
    /** The component children of node, recursively, below parent; an unknown tag goes to CreateCustomComponent. */
    bool BuildComponentsNode(const xml_tools::XmlNode* node, SmartComponent* parent, int depth);
    /** An "array" of components: its "components" child built once per copy, with the copy's aliases. */
    bool BuildArray(const xml_tools::XmlNode* node, SmartComponent* parent, int depth);
    /** The "actions" section: each child built by its registered action tag and filed under its "title". */
    bool CreateAction(const xml_tools::XmlNode* node);
    /** An "array" of actions: its "actions" child built once per copy. */
    bool BuildActionsArrayNode(const xml_tools::XmlNode* node);
    /**
        A "connect" element: signal of "src" (or of source) to slot of "dest" (of every match for "*" or "subname");
        throws when an end is missing.
    */
    bool BuildConnectNode(const xml_tools::XmlNode* node, Signals* source = nullptr);
    /** A "multi_connect" element: signal to slot from every "src" child to every "dest" child. */
    bool BuildMultiConnectNode(const xml_tools::XmlNode* node);

    // Resolutions, for the owner of the root and the elements that switch them (the toolbar's size menu).
    /** The resolutions of the description, in order. */
    std::vector<Resolution> GetResolutions() const { return mContext.mResolutions; }
    /** The name of the resolution last set. */
    const std::string& GetCurrentResolution() const { return mContext.mCurrentResolution; }
    /** Resizes the root to the named resolution, switching image size, default font and the "__SIZE__" parameter. */
    void SetCurrentResolution(const std::string& name);
    /**
        Takes the "__SIZE__" parameter's resolution when it fits the area, else the last one that fits (else the first).
    */
    void SetBestResolutionForArea(int maxWidth, int maxHeight, float scale);
    /** SetBestResolutionForArea for the user area of the display showing the root. */
    void FitToDisplay();
    /** Embedded in a host's window: the root's height is then limited by its GetMaximumHeight. */
    void SetEmbedded(bool embedded) { mContext.mEmbedded = embedded; }
    bool IsEmbedded() const { return mContext.mEmbedded; }
    /** Hosted by a plug-in host: elements with "hide-if-hosted" start hidden. Set before BuildUI. */
    void SetHosted(bool hosted) { mContext.mHosted = hosted; }

    // Saved component positions.
    /** Writes the tree's titles and, for components that save their bounds, their positions to path. */
    bool SaveComponentPositions(const std::string& path);
    /** Appends component and its children to document below parent, as SaveComponentPositions writes them. */
    bool AddComponentPositions(xml_tools::XmlDocument& document, xml_tools::XmlNode* parent, SmartComponent* component);
    /** Writes the root's title and position to path. */
    bool SaveRootPosition(const std::string& path);
    /**
        Moves the components found in a file of SaveComponentPositions, then lays the layouts out again; false when the
        file holds no document or is not a regular file within its bound (logged).
    */
    bool LoadComponentPositions(const std::string& path);
    /** Moves the component of element (found below parent by title) and, recursively, its children. */
    bool RestoreComponentPositions(const xml_tools::XmlNode* element, SmartComponent* parent);

    // What element builders use.
    /** The context handed to every element's Create. */
    BuildContext& GetBuildContext() { return mContext; }
    const BuildContext& GetBuildContext() const { return mContext; }
    /** The preset store elements bind to; may be null. */
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    /** The MIDI assignment manager bound views learn with; may be null. */
    IMidiAssignmentManager* GetMidiAssignmentManager() const { return mMidiManager; }
    /** The component the description is built into. */
    SmartComponent* GetRoot() const { return mRoot; }
    /** Every registered component by name. */
    const std::map<std::string, SmartComponent*>& GetComponents() const { return mComponents; }
    /** The layouts made by the latest run of the action factory, in creation order. */
    std::vector<Layout*> GetLayouts() const;
    /** The path of the description last built. */
    const std::string& GetDescriptionPath() const { return mDescriptionPath; }

    /** Files a component under name; a name already registered throws. */
    void RegisterComponent(const std::string& name, SmartComponent* component);

    /** The message manager and the name of the component it is attached to at the end of the build. */
    void SetMessageManager(std::unique_ptr<SmartComponent> manager, const std::string& parentName);
    /** The message manager kept by SetMessageManager, or null. */
    SmartComponent* GetMessageManager() const { return mMessageManager.get(); }

    /**
        Keeps a shared service built by the "sharedcomponents" section under a key, replacing (and
        deleting) the previous one; services are deleted before the builder.
    */
    template <typename T>
    T* SetSharedService(const std::string& key, std::unique_ptr<T> service)
    {
        T* raw = service.get();
        mSharedServices[key] = std::shared_ptr<void>(std::move(service));
        return raw;
    }
    /** The service kept under key, taken as a T (the type it was kept with), or null. */
    template <typename T>
    T* GetSharedService(const std::string& key) const
    {
        const auto it = mSharedServices.find(key);
        return it != mSharedServices.end() ? static_cast<T*>(it->second.get()) : nullptr;
    }
    /** Deletes the service kept under key, if any. */
    void RemoveSharedService(const std::string& key) { mSharedServices.erase(key); }

    /** Called for every built component with a tooltip text (set by the text tooltip service); empty for none. */
    std::function<void(SmartComponent*)> mTextTooltipRegistrar;

    /** Deepest nesting of includes. */
    static constexpr int kMaxIncludeDepth = 16;
    /**
        Deepest nesting of components, includes counted: a tree is built, painted and deleted by
        recursion, one level of it per component.
    */
    static constexpr int kMaxComponentDepth = 256;
    /** Most components one build makes, includes and array copies counted (each takes about 10 KB). */
    static constexpr int kMaxComponents = 100000;
    /** Most copies one array may make; the copies of all arrays count towards the build's work (BuildWork). */
    static constexpr size_t kMaxArrayCopies = 10000;
    /** The most bytes of a description or an included file. */
    static constexpr size_t kMaxDescriptionBytes = xml_tools::kMaxXmlFileBytes;

protected:
    /**
        Whether a parameter name that does not resolve throws instead of being read as a decimal id.
        The constructor copies it into the context: a derived builder sets
        GetBuildContext().mStrictParameterNames instead.
    */
    bool mStrictNames = false;

private:
    /** The file whose components are being built: the innermost include, or the description. */
    const std::string& CurrentFile() const;
    /**
        Counts the components that the elements below node ask for, on top of pending ones not built
        yet; throws when these and the components built pass kMaxComponents. Returns pending plus the count.
    */
    long long CheckComponentCount(const xml_tools::XmlNode* node, const std::string& file, long long pending = 0) const;
    /**
        Loads the include of node into document and buffer (released by the caller once its part is
        built) and builds its sections; returns its container, or null when its children went to parent.
    */
    SmartComponent* BuildInclude(const xml_tools::XmlNode* node, const std::string& name, SmartComponent* parent,
                                 int depth, const xml_tools::XmlNode*& attributesNode,
                                 std::unique_ptr<xml_tools::XmlDocument>& document, std::string& buffer);
    /** Undoes a failed build: action objects, services, registry entries and the root's new children. */
    void DiscardBuild(int rootChildrenBefore);
    void DeleteListeners();

    std::string mDescriptionPath;
    std::string mBuildError;
    SmartComponent* mRoot;
    std::map<std::string, SmartComponent*> mComponents;
    std::vector<ISmartComponentListener*> mLayouts;
    BuildContext mContext;
    std::unique_ptr<SmartComponent> mMessageManager;
    std::string mMessageManagerParent;
    std::map<std::string, std::shared_ptr<void>> mSharedServices;
    std::map<std::string, xml_tools::XmlNode*> mPredefinedStyles;
    IPresetManager* mPresetManager;
    IMidiAssignmentManager* mMidiManager;

    // Components made by the build under way.
    int mBuiltComponents = 0;
    // The work of the build under way, as a whole.
    BuildWork mWork;
    // Included files being built, to refuse cycles.
    std::vector<std::string> mIncludeStack;
    // Copies of the styles that includes define, kept until the build ends: their documents are released sooner.
    std::unique_ptr<xml_tools::XmlDocument> mStyleCopies;

    friend class Layout;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
