#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"
#include "skin/drawables/BDrawable.h"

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

    Made by an element's Create (or by code), filled with the common attributes by the builder and
    called back by it as the tree is built; message thread only.
*/
class SmartComponent : public juce::Component, public BDrawable, public Slots, public Signals
{
public:
    /** A component named name that publishes the built-in signals and slots. */
    explicit SmartComponent(const std::string& name);
    ~SmartComponent() override;

    // juce::Component. The mouse callbacks emit the built-in mouse signals and tell the listeners
    // (clicks on release, or on press with mClickOnMouseDown; presses, releases and drags only while
    // enabled); setVisible asks the listeners first and does nothing when one refuses.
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
    /** Passed down to the children when the shared OpenGL context is created. */
    virtual void OpenGLContextCreated();
    /** Passed down to the children when the shared OpenGL context closes. */
    virtual void OpenGLContextClosing();
    /** Copies the parent's OpenGL context link. */
    virtual void InheritOpenGLContext();
    /** Hands the current size to the drawable part and to every extra drawable. */
    virtual void UpdateDrawablesBounds();
    /** Places the registered children from their relative bounds. */
    virtual void UpdateChildrenBounds();
    /** Whether the parent places this component from its relative bounds ("is-resizing"). */
    virtual void SetIsResizing(bool isResizing) { mIsResizing = isResizing; }
    /** Sets the image manager's skin, then OnSkinChanged. */
    virtual void SetSkin(const std::string& skin) override;
    /** Applies the current skin to the drawables and to every registered child. */
    virtual void OnSkinChanged();
    /** Sets the image manager's size name. */
    virtual void SetCurrentSize(const std::string& resolution, const std::string& size);
    /** The "SetHeight" slot. */
    virtual void SetHeight(int height) { setSize(getWidth(), height); }
    /** The "SetWidth" slot. */
    virtual void SetWidth(int width) { setSize(width, getHeight()); }
    /** Limit of the root's height when the builder is embedded. */
    virtual int GetMaximumHeight() { return 2147483647; }
    /** Slot target for colour changes; nothing by default. */
    virtual void UpdateOnColorChanged() {}
    /** Shows the component and emits "IsVisible". */
    virtual void OpenComponent(const std::string& text);
    /** Hides the component and emits "IsNotVisible". */
    virtual void CloseComponent(const std::string& text);
    /** The "OpenOrClose" slot: opens for a value above 0, closes otherwise. */
    virtual void OpenOrClose(int value);
    /** The "CloseOrOpen" slot: closes for a value above 0, opens otherwise. */
    virtual void CloseOrOpen(int value);
    /** Whether the builder saves and restores this component's position ("should-save-bounds"). */
    virtual bool GetShouldSaveBounds() { return mShouldSaveBounds; }
    virtual void SetShouldSaveBounds(bool shouldSave) { mShouldSaveBounds = shouldSave; }
    /** Gives a component without width or height the size of one of its images. */
    virtual void SetSizeFromImage(const std::string& key);
    /** The component's state as named texts: "name" here, elements add their own. */
    virtual std::map<std::string, std::string> GetProperties();
    /** Applies texts of GetProperties; false, with an error logged, without "name". */
    virtual bool SetProperties(const std::map<std::string, std::string>& properties);

    // Children registry.
    /** Takes ownership of child and records its bounds relative to this component. */
    void AddChildSmartComponent(SmartComponent* child);
    /** Records new bounds of a registered child, relative to this component's size. */
    void SetChildRelativeBounds(const SmartComponent* child, int x, int y, int width, int height);
    /** The registered child at index, in registration order; null out of range. */
    SmartComponent* GetChildSmartComponent(int index) const;
    /** The number of registered children. */
    int GetNumChildSmartComponents() const { return static_cast<int>(mChildren.size()); }
    /** The first registered child of that name, searched depth first when recursive; callers pass depth 0. */
    SmartComponent* FindChildComponent(const std::string& name, bool recursive, int depth = 0) const;
    /** Removes the first record of that name and hands its child back; null when none. */
    std::unique_ptr<SmartComponent> RemoveChildSmartComponent(const std::string& name);
    /** Removes the record at index and hands its child back; null for an index out of range. */
    std::unique_ptr<SmartComponent> RemoveChildSmartComponentAt(int index);
    /** Destroys every registered child, last first. */
    void DeleteChildSmartComponents();
    /** Destroys the registered children from index on, last first. */
    void DeleteChildSmartComponentsFrom(int index);
    /** The name of the child registered last: the "previous sibling" of the next child's geometry. */
    const std::string& GetLastChildName() const { return mLastChildName; }

    // Listeners: the action objects and elements that observe this component (not owned).
    /** Adds an observer of clicks, mouse, visibility, size and deletion; called by actions and elements. */
    void AddListener(ISmartComponentListener* listener);
    /** Removes an observer; nothing for one not added. */
    void RemoveListener(ISmartComponentListener* listener);
    /** The observers, told of this component's deletion by its destructor. */
    const std::set<ISmartComponentListener*>& GetListeners() const { return mListeners; }

    /** "Component name (x:..,y:..)(w:..,h:..)" with the parent's size when there is a parent. */
    std::string GetComponentDescription(int x, int y) const;

    // Images.
    /** Whether this component, or its parent for it, paints a snapshot instead of itself. */
    bool IsDrawnFromSnapshot() const { return mDrawFromSnapshot || mParentDrawsSnapshot; }
    /** On: takes a snapshot and paints it instead of the component (unclipped); off: paints normally again. */
    void SetDrawFromSnapshot(bool on);
    /** Makes a new transparent buffer image of the component's size, and a Graphics on it. */
    void CreateBufferImage();
    /** Whether the parent's OpenGL pass sets the viewport to this component. */
    bool GetUsesOpenGL() const { return mUsesOpenGL; }
    void SetUsesOpenGL(bool usesOpenGL) { mUsesOpenGL = usesOpenGL; }
    /** Registers the picture found for path under key, replacing the key's earlier one; false when none is found. */
    bool SetImage(const std::string& key, const std::string& path);
    /** The picture registered under key, loaded again when the cache dropped it; null for an unknown key. */
    juce::Image* GetImage(const std::string& key);
    /** The size of the picture registered under key; false for an unknown key. */
    bool GetImageSize(const std::string& key, int& width, int& height);
    /** Frame index of the strip registered under key; an invalid image for an unknown key. */
    juce::Image GetImageFromStrip(const std::string& key, int index);
    /**
        Registers the film strip found for path under key; when its frame files do not exist yet, cuts
        the strip into frameCount files beside it. False when no picture is found.
    */
    bool SetImageStrip(const std::string& key, const std::string& path, unsigned frameCount);
    /** Sets the "bg-image" picture and, for a side still 0, the component's size from it. */
    bool SetBackgroundImage(const std::string& path);
    /** Sets the "bg-image-hover" picture. */
    bool SetBackgroundImageHover(const std::string& path);
    /** The picture registered as "bg-image", or null. */
    juce::Image* GetBackgroundImage() { return GetImage("bg-image"); }
    /** The picture registered as "bg-image-hover", or null. */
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
    /** Paints mSnapshot instead of the component (SetDrawFromSnapshot). */
    bool mDrawFromSnapshot = false;
    /** Set by a parent that paints a snapshot of its children. */
    bool mParentDrawsSnapshot = false;
    juce::Image mSnapshot;
    /** "disable-color": what elements (buttons, sliders, text boxes) paint with while disabled. */
    juce::Colour mDisabledColour;
    /** "fg-color": painted over the component's own drawing; transparent white for none. */
    juce::Colour mForegroundColour{0x00ffffffu};
    /** "hover-color": the background while the mouse is over the component. */
    juce::Colour mHoverColour;
    /** "url": opened in the browser on a press. */
    std::string mUrl;
    /** "check-bounds": the attribute reader refuses bounds outside the parent. */
    bool mCheckBounds = true;
    /** "should-save-bounds". */
    bool mShouldSaveBounds = true;
    bool mUsesOpenGL = false;
    /** The visibility last asked for, whether or not a listener refused it. */
    bool mRequestedVisible = true;
    /** "alpha-hit-test" off: a button or slider takes clicks on transparent pixels of its picture too. */
    bool mIgnoreAlphaHitTest = false;
    /** "alpha-hit-test-threshold": the alpha below which a pixel counts as transparent. */
    float mAlphaHitTestThreshold = 64.0f / 255.0f;
    /** The effect of "dropshadow". */
    juce::DropShadowEffect mDropShadow;
    /** The resolved picture path of each image key, in registration order. */
    std::vector<std::pair<std::string, std::string>> mImagePaths;
    /** The buffer of CreateBufferImage and a Graphics drawing into it. */
    std::unique_ptr<juce::Image> mBufferImage;
    std::unique_ptr<juce::Graphics> mBufferGraphics;
    /** The "graphics" decorations, drawn after the component's own. */
    std::vector<std::unique_ptr<IDrawable>> mDrawables;
    /** The listeners hear of a click on press rather than on release. */
    bool mClickOnMouseDown = false;
    /** The OpenGL context link shared down the tree (InheritOpenGLContext); not owned. */
    OpenGLContextLink* mOpenGLContext = nullptr;
    /** "is-resizing". */
    bool mIsResizing = true;

    // Built-in signals, published under the names that descriptions connect.
    /** "ComponentChanged": emitted by elements when what they show changes (a preset loader's pick). */
    boost::signals2::signal<void(const std::string&)> mComponentChanged;
    /** "MouseDown": the component's name, on every press. */
    boost::signals2::signal<void(const std::string&)> mMouseDownSignal;
    /** "MouseDownVoid": on every press. */
    boost::signals2::signal<void()> mMouseDownVoid;
    /** "MouseUpVoid": on every release. */
    boost::signals2::signal<void()> mMouseUpVoid;
    /** "IsVisible": after OpenComponent. */
    boost::signals2::signal<void()> mIsVisible;
    /** "IsNotVisible": after CloseComponent. */
    boost::signals2::signal<void()> mIsNotVisible;
    /** "HeightChanged": the height, whenever the children are placed again. */
    boost::signals2::signal<void(int)> mHeightChanged;
    /** "WidthChanged": the width, whenever the children are placed again. */
    boost::signals2::signal<void(int)> mWidthChanged;
    /** "ComponentDraggedY": the mouse's y on every drag. */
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
