#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "basictools_xml/xml_tools.h"
#include "drawables/BDrawable.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
struct BuildContext;

/** The link to an OpenGL context shared down a tree; target is the component the context renders into. */
struct OpenGLContextLink
{
    juce::Component* target = nullptr;
};

/**
    The base of every element built from an XML UI description: a component with description
    drawing, a registry of described children placed by bounds relative to this component,
    observers, and built-in named signals and slots.
*/
class SmartComponent : public juce::Component, public BDrawable, public Slots, public Signals
{
public:
    explicit SmartComponent(const std::string& name);
    ~SmartComponent() override;

    // juce::Component
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void setVisible(bool shouldBeVisible) override;
    void enablementChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void moved() override;

    /** Called by the builder once this component's own children are built. */
    virtual void UpdateAfterChildrenLoading() {}
    /** Called by the builder on every component once the whole tree exists. */
    virtual void InitAfterAllGUILoaded(SmartComponent* /*root*/) {}
    /** Called by the builder on every component last. */
    virtual void InitAsynchronouslyAtTheEnd() {}
    /** The standard painting of described elements. */
    virtual void DrawComponent(juce::Graphics& g);
    /** Painting over the children; nothing by default. */
    virtual void DrawOverChildren(juce::Graphics& /*g*/) {}
    /** OpenGL pass over the children. */
    virtual void RenderOpenGL();
    virtual void OpenGLContextCreated();
    virtual void OpenGLContextClosing();
    /** Copies the parent's OpenGL context link. */
    virtual void InheritOpenGLContext();
    /** Hands the current size to the drawable part and to every extra drawable. */
    virtual void UpdateDrawablesBounds();
    /** Places the registered children from their relative bounds. */
    virtual void UpdateChildrenBounds();
    virtual void SetIsResizing(bool isResizing) { mIsResizing = isResizing; }
    /** Sets the image manager's skin, then OnSkinChanged. */
    virtual void SetSkin(const std::string& skin) override;
    /** Applies the current skin to the drawables and to every registered child. */
    virtual void OnSkinChanged();
    /** Sets the image manager's size name. */
    virtual void SetCurrentSize(const std::string& resolution, const std::string& size);
    virtual void SetHeight(int height) { setSize(getWidth(), height); }
    virtual void SetWidth(int width) { setSize(width, getHeight()); }
    /** Limit of the root's height when the builder is embedded. */
    virtual int GetMaximumHeight() { return 2147483647; }
    /** Slot target for colour changes; nothing by default. */
    virtual void UpdateOnColorChanged() {}
    /** Shows the component and emits "IsVisible". */
    virtual void OpenComponent(const std::string& text);
    /** Hides the component and emits "IsNotVisible". */
    virtual void CloseComponent(const std::string& text);
    virtual void OpenOrClose(int value);
    virtual void CloseOrOpen(int value);
    virtual bool GetShouldSaveBounds() { return mShouldSaveBounds; }
    virtual void SetShouldSaveBounds(bool shouldSave) { mShouldSaveBounds = shouldSave; }
    /** Gives a component without width or height the size of one of its images. */
    virtual void SetSizeFromImage(const std::string& key);
    virtual std::map<std::string, std::string> GetProperties();
    virtual bool SetProperties(const std::map<std::string, std::string>& properties);

    // Children registry.
    /** Takes ownership of child and records its bounds relative to this component. */
    void AddChildSmartComponent(SmartComponent* child);
    void SetChildRelativeBounds(const SmartComponent* child, int x, int y, int width, int height);
    SmartComponent* GetChildSmartComponent(int index) const;
    int GetNumChildSmartComponents() const { return static_cast<int>(mChildren.size()); }
    /** The first registered child of that name, searched depth first when recursive; callers pass depth 0. */
    SmartComponent* FindChildComponent(const std::string& name, bool recursive, int depth = 0) const;
    /** Removes the first record of that name and hands its child back; null when none. */
    std::unique_ptr<SmartComponent> RemoveChildSmartComponent(const std::string& name);
    /** Removes the record at index and hands its child back; null for an index out of range. */
    std::unique_ptr<SmartComponent> RemoveChildSmartComponentAt(int index);
    /** Destroys every registered child, last first. */
    void DeleteChildSmartComponents();
    const std::string& GetLastChildName() const { return mLastChildName; }

    // Listeners.
    void AddListener(ISmartComponentListener* listener);
    void RemoveListener(ISmartComponentListener* listener);
    const std::set<ISmartComponentListener*>& GetListeners() const { return mListeners; }

    /** "Component name (x:..,y:..)(w:..,h:..)" with the parent's size when there is a parent. */
    std::string GetComponentDescription(int x, int y) const;

    // Images.
    bool IsDrawnFromSnapshot() const { return mDrawFromSnapshot || mParentDrawsSnapshot; }
    /** On: takes a snapshot and paints it instead of the component (unclipped); off: paints normally again. */
    void SetDrawFromSnapshot(bool on);
    void CreateBufferImage();
    bool GetUsesOpenGL() const { return mUsesOpenGL; }
    void SetUsesOpenGL(bool usesOpenGL) { mUsesOpenGL = usesOpenGL; }
    bool SetImage(const std::string& key, const std::string& path);
    juce::Image* GetImage(const std::string& key);
    bool GetImageSize(const std::string& key, int& width, int& height);
    juce::Image GetImageFromStrip(const std::string& key, int index);
    bool SetImageStrip(const std::string& key, const std::string& path, unsigned frameCount);
    bool SetBackgroundImage(const std::string& path);
    bool SetBackgroundImageHover(const std::string& path);
    juce::Image* GetBackgroundImage() { return GetImage("bg-image"); }
    juce::Image* GetBackgroundImageHover() { return GetImage("bg-image-hover"); }
    /** The resolved path registered under key, or empty. */
    std::string GetImagePath(const std::string& key) const;

    /** Reads the common attributes of a component element into component, already added to its parent. */
    static void GetSmartComponentAttribute(const xml_tools::XmlNode* node, SmartComponent* component,
                                           const BuildContext& context);

    /** The registered children's relative bounds, for tests and saved positions. */
    struct ChildRecord
    {
        std::string name;
        std::unique_ptr<SmartComponent> component;
        double relX = 0.0;
        double relY = 0.0;
        double relWidth = 0.0;
        double relHeight = 0.0;
    };
    const std::vector<ChildRecord>& GetChildRecords() const { return mChildren; }

    // Members read and written by widgets, animators and the attribute reader.
    bool mDrawFromSnapshot = false;
    bool mParentDrawsSnapshot = false;
    juce::Image mSnapshot;
    juce::Colour mDisabledColour;
    juce::Colour mForegroundColour{0x00ffffffu};
    juce::Colour mHoverColour;
    std::string mUrl;
    bool mCheckBounds = true;
    bool mShouldSaveBounds = true;
    bool mUsesOpenGL = false;
    bool mRequestedVisible = true;
    bool mIgnoreAlphaHitTest = false;
    float mAlphaHitTestThreshold = 64.0f / 255.0f;
    juce::DropShadowEffect mDropShadow;
    std::vector<std::pair<std::string, std::string>> mImagePaths;
    std::unique_ptr<juce::Image> mBufferImage;
    std::unique_ptr<juce::Graphics> mBufferGraphics;
    std::vector<std::unique_ptr<IDrawable>> mDrawables;
    bool mClickOnMouseDown = false;
    OpenGLContextLink* mOpenGLContext = nullptr;
    bool mIsResizing = true;

    // Built-in signals.
    boost::signals2::signal<void(const std::string&)> mComponentChanged;
    boost::signals2::signal<void(const std::string&)> mMouseDownSignal;
    boost::signals2::signal<void()> mMouseDownVoid;
    boost::signals2::signal<void()> mMouseUpVoid;
    boost::signals2::signal<void()> mIsVisible;
    boost::signals2::signal<void()> mIsNotVisible;
    boost::signals2::signal<void(int)> mHeightChanged;
    boost::signals2::signal<void(int)> mWidthChanged;
    boost::signals2::signal<void(int)> mComponentDraggedY;

private:
    void LogMouseEvent(const char* verb, const juce::MouseEvent& event) const;
    void ForgetChildName(const std::string& name);
    void NotifyShowing(bool showing);

    std::set<ISmartComponentListener*> mListeners;
    std::vector<ChildRecord> mChildren;
    // The first registered child of each name, so that a direct lookup does not scan the records.
    std::map<std::string, SmartComponent*> mFirstChildByName;
    std::string mLastChildName;

    JUCE_DECLARE_NON_COPYABLE(SmartComponent)
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
