#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DeclarativeUI/BuildContext.h"
#include "DeclarativeUI/IParameterController.h"
#include "basictools_xml/xml_tools.h"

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

    /** Builds the description at path; false (with the reason logged) when it fails. */
    bool BuildUI(const std::string& path, const std::string& instrumentName);

    SmartComponent* FindComponent(const std::string& name) const;
    SmartComponent* GetComponentFromAttribute(const xml_tools::XmlAttribute* attribute, const std::string& attributeName,
                                              const std::string& nodeName, bool required) const;
    ISmartComponentListener* FindComponentListener(const std::string& name) const;
    void SetViewComponent(SmartComponent* component);
    void ResetSpecialConstants();
    void OpenAboutPanel();

    // Sections.
    bool BuildConstantsAndMacrosNode(const xml_tools::XmlNode* node, bool resetReserved);
    bool BuildResolutionsNode(const xml_tools::XmlNode* node);
    bool BuildPredefinedStylesNode(const xml_tools::XmlNode* node);
    void AddPredefinedStyle(xml_tools::XmlNode* element);
    bool BuildSharedComponentsNode(const xml_tools::XmlNode* node);
    bool BuildComponentsNode(const xml_tools::XmlNode* node, SmartComponent* parent, int depth);
    bool BuildArray(const xml_tools::XmlNode* node, SmartComponent* parent, int depth);
    bool CreateAction(const xml_tools::XmlNode* node);
    bool BuildActionsArrayNode(const xml_tools::XmlNode* node);
    bool BuildConnectNode(const xml_tools::XmlNode* node, Signals* source = nullptr);
    bool BuildMultiConnectNode(const xml_tools::XmlNode* node);

    // Resolutions.
    std::vector<Resolution> GetResolutions() const { return mContext.mResolutions; }
    const std::string& GetCurrentResolution() const { return mContext.mCurrentResolution; }
    void SetCurrentResolution(const std::string& name);
    void SetBestResolutionForArea(int maxWidth, int maxHeight, float scale);
    void FitToDisplay();
    void SetEmbedded(bool embedded) { mContext.mEmbedded = embedded; }
    bool IsEmbedded() const { return mContext.mEmbedded; }
    void SetHosted(bool hosted) { mContext.mHosted = hosted; }

    // Saved component positions.
    bool SaveComponentPositions(const std::string& path);
    bool AddComponentPositions(xml_tools::XmlDocument& document, xml_tools::XmlNode* parent, SmartComponent* component);
    bool SaveRootPosition(const std::string& path);
    bool LoadComponentPositions(const std::string& path);
    bool RestoreComponentPositions(const xml_tools::XmlNode* element, SmartComponent* parent);

    // What element builders use.
    BuildContext& GetBuildContext() { return mContext; }
    const BuildContext& GetBuildContext() const { return mContext; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    IMidiAssignmentManager* GetMidiAssignmentManager() const { return mMidiManager; }
    SmartComponent* GetRoot() const { return mRoot; }
    const std::map<std::string, SmartComponent*>& GetComponents() const { return mComponents; }
    /** The layouts made by the latest run of the action factory, in creation order. */
    std::vector<Layout*> GetLayouts() const;
    const std::string& GetDescriptionPath() const { return mDescriptionPath; }

    /** Files a component under name; a name already registered throws. */
    void RegisterComponent(const std::string& name, SmartComponent* component);

    /** The message manager and the name of the component it is attached to at the end of the build. */
    void SetMessageManager(std::unique_ptr<SmartComponent> manager, const std::string& parentName);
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
    template <typename T>
    T* GetSharedService(const std::string& key) const
    {
        const auto it = mSharedServices.find(key);
        return it != mSharedServices.end() ? static_cast<T*>(it->second.get()) : nullptr;
    }
    void RemoveSharedService(const std::string& key) { mSharedServices.erase(key); }

    /** Called for every built component with a tooltip text (set by the text tooltip service); empty for none. */
    std::function<void(SmartComponent*)> mTextTooltipRegistrar;

    /** Deepest nesting of includes. */
    static constexpr int kMaxIncludeDepth = 16;
    /** Most copies one array may make. */
    static constexpr size_t kMaxArrayCopies = 10000;

protected:
    bool mStrictNames = false;

private:
    SmartComponent* BuildInclude(const xml_tools::XmlNode* node, const std::string& name, SmartComponent* parent,
                                 int depth, const xml_tools::XmlNode*& attributesNode);
    /** Undoes a failed build: action objects, services, registry entries and the root's new children. */
    void DiscardBuild(int rootChildrenBefore);
    void DeleteListeners();

    std::string mDescriptionPath;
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

    // Included files being built, to refuse cycles.
    std::vector<std::string> mIncludeStack;
    // Documents whose elements registered styles refer to, kept for the builder's life.
    std::vector<std::unique_ptr<xml_tools::XmlDocument>> mIncludedDocuments;
    std::vector<std::unique_ptr<std::string>> mIncludedBuffers;

    friend class Layout;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
