/*
 * Implements the base widget of the declarative UI: a JUCE component that is also a drawable, owns
 * its child widgets and is wired to others through named signals and slots. Slots and JUCE
 * callbacks end in the same methods, which change the state and then tell the listeners or emit a
 * signal. Children are kept in mChildren with bounds as fractions of the parent, so a resize flows
 * down the tree through resized() and UpdateChildrenBounds(). mFirstChildByName and mLastChildName
 * mirror mChildren and have to be kept in step with it. Ownership in mChildren is separate from
 * the JUCE parent link, which the OpenGL walks follow instead.
 */
#include "uiengine/SmartComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <sstream>

#include "description/PixelMath.h"

#include "skin/colours/BColour.h"
#include "foundation/Log.h"
#include "skin/images/BrivantImageManager.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
namespace
{
/** value / total in single precision; 0 for a parent without size, so that placements stay finite. */
double Ratio(int value, float total)
{
    return total != 0.0f ? static_cast<double>(static_cast<float>(value) / total) : 0.0;
}
} // namespace

SmartComponent::SmartComponent(const std::string& name)
    : juce::Component(juce::String(name)),
      BDrawable(name),
      mDisabledColour(juce::Colours::darkgrey.withAlpha(0.83f)),
      mHoverColour(CSingleton<BColour>::getInstance()->GetColour("sc-hover"))
{
    // Mouse activity causes no repaint until a hover-color attribute with a non-zero alpha turns
    // this on in GetSmartComponentAttribute.
    setRepaintsOnMouseActivity(false);

    // The registry gets the address of each member signal under a text name, and the kind passed
    // with it has to match the argument type of that signal.
    RegisterSignal("ComponentChanged", kSignalString, &mComponentChanged);
    RegisterSignal("MouseDown", kSignalString, &mMouseDownSignal);
    RegisterSignal("MouseDownVoid", kSignalVoid, &mMouseDownVoid);
    RegisterSignal("MouseUpVoid", kSignalVoid, &mMouseUpVoid);
    RegisterSignal("IsVisible", kSignalVoid, &mIsVisible);
    RegisterSignal("IsNotVisible", kSignalVoid, &mIsNotVisible);
    RegisterSignal("HeightChanged", kSignalInt, &mHeightChanged);
    RegisterSignal("WidthChanged", kSignalInt, &mWidthChanged);
    RegisterSignal("ComponentDraggedY", kSignalInt, &mComponentDraggedY);

    using StringSlot = std::function<void(const std::string&)>;
    using VoidSlot = std::function<void()>;
    using IntSlot = std::function<void(int)>;
    // The slots capture this, so they may be called only while the component exists. The
    // std::function type of each one has to agree with the kind registered beside it.
    RegisterSlot("SetSkin", kSignalString, StringSlot([this](const std::string& skin) { SetSkin(skin); }));
    RegisterSlot("UpdateOnColorChanged", kSignalVoid, VoidSlot([this] { UpdateOnColorChanged(); }));
    RegisterSlot("SetText", kSignalString, StringSlot([this](const std::string& text) {
                     mText = text;
                     repaint();
                 }));
    RegisterSlot("SetTextColor", kSignalString, StringSlot([this](const std::string& text) {
                     SetTextColour(SafeColourFromHexString(text));
                     repaint();
                 }));
    RegisterSlot("SetBackgroundColor", kSignalString, StringSlot([this](const std::string& text) {
                     mBackgroundColour = SafeColourFromHexString(text);
                     repaint();
                 }));
    RegisterSlot("SetBorderColor", kSignalString, StringSlot([this](const std::string& text) {
                     mBorderColour = SafeColourFromHexString(text);
                     repaint();
                 }));
    RegisterSlot("OpenComponent", kSignalString, StringSlot([this](const std::string& text) { OpenComponent(text); }));
    RegisterSlot("CloseComponent", kSignalString, StringSlot([this](const std::string& text) { CloseComponent(text); }));
    RegisterSlot("OpenComponentVoid", kSignalVoid, VoidSlot([this] { OpenComponent(""); }));
    RegisterSlot("CloseComponentVoid", kSignalVoid, VoidSlot([this] { CloseComponent(""); }));
    // A toggle: a visible component passes 1 to CloseOrOpen, which closes it, and a hidden one
    // passes 0, which opens it. isVisible() is the component's own flag, so a hidden parent does
    // not count.
    RegisterSlot("OpenOrCloseVoid", kSignalVoid, VoidSlot([this] { CloseOrOpen(isVisible() ? 1 : 0); }));
    RegisterSlot("OpenOrClose", kSignalInt, IntSlot([this](int value) { OpenOrClose(value); }));
    RegisterSlot("CloseOrOpen", kSignalInt, IntSlot([this](int value) { CloseOrOpen(value); }));
    RegisterSlot("SetHeight", kSignalInt, IntSlot([this](int value) { SetHeight(value); }));
    RegisterSlot("SetWidth", kSignalInt, IntSlot([this](int value) { SetWidth(value); }));
    // Runs the normal mouseDown path with a made-up event at position 0,0. Its eventComponent and
    // originalComponent are null, so listeners reached this way must not dereference them. No
    // mouseUp follows, so a component that reports clicks on release gets no click from this slot.
    RegisterSlot("SimulateMouseDown", kSignalVoid, VoidSlot([this] {
                     const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {},
                                                  juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, nullptr, nullptr,
                                                  juce::Time(), {}, juce::Time(), 0, false);
                     mouseDown(event);
                 }));
    // The two slots are mirror images: SetEnabled(0) disables and SetDisabled(0) enables, and
    // negative values count as 0.
    RegisterSlot("SetEnabled", kSignalInt, IntSlot([this](int value) { setEnabled(value > 0); }));
    RegisterSlot("SetDisabled", kSignalInt, IntSlot([this](int value) { setEnabled(value <= 0); }));
}

SmartComponent::~SmartComponent()
{
    // A copy is walked because a listener may well call RemoveListener from this callback, which
    // would invalidate an iterator into mListeners. Parts added by derived classes are already
    // destroyed at this point, so a listener can rely on no more than the base component.
    const std::set<ISmartComponentListener*> listeners = mListeners;
    for (ISmartComponentListener* listener : listeners)
        listener->onSmartComponentDeleted(this);
    mListeners.clear();

    // From here on nothing emitted while the children and drawables go can reach a slot.
    mComponentChanged.disconnect_all_slots();
    mMouseDownSignal.disconnect_all_slots();
    mMouseDownVoid.disconnect_all_slots();
    mMouseUpVoid.disconnect_all_slots();
    mIsVisible.disconnect_all_slots();
    mIsNotVisible.disconnect_all_slots();
    mHeightChanged.disconnect_all_slots();
    mWidthChanged.disconnect_all_slots();
    mComponentDraggedY.disconnect_all_slots();

    // Children are deleted while the registry members still exist, because
    // DeleteChildSmartComponentsFrom keeps the name map and the last name up to date as it goes.
    DeleteChildSmartComponents();
    while (!mDrawables.empty())
        mDrawables.pop_back();
    mBufferGraphics.reset();
    mBufferImage.reset();
}

// Children registry --------------------------------------------------------------------------

void SmartComponent::AddChildSmartComponent(SmartComponent* child)
{
    // Takes ownership of the raw pointer. Name and proportions are read once, here, so the child
    // needs its final name and bounds before the call. It is not added to the JUCE hierarchy by
    // this method.
    ChildRecord record;
    record.name = child->getName().toStdString();
    record.component.reset(child);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // In a parent 400 wide, a child at x 50 with width 100 gets relX 0.125 and relWidth 0.25.
    record.relX = Ratio(child->getX(), w);
    record.relY = Ratio(child->getY(), h);
    record.relWidth = Ratio(child->getWidth(), w);
    record.relHeight = Ratio(child->getHeight(), h);
    mLastChildName = record.name;
    // emplace leaves an existing entry alone, so with duplicate names the earliest child stays the
    // one found by name. Later ones are reached by index.
    mFirstChildByName.emplace(record.name, child);
    mChildren.push_back(std::move(record));
}

// Replaces the stored fractions without moving the child: the new values take effect at the next
// UpdateChildrenBounds(). They are relative to mWidth and mHeight, and a child that is not
// registered changes nothing.
void SmartComponent::SetChildRelativeBounds(const SmartComponent* child, int x, int y, int width, int height)
{
    const auto w = static_cast<float>(mWidth);
    const auto h = static_cast<float>(mHeight);
    for (auto& record : mChildren)
    {
        if (record.component.get() != child)
            continue;
        record.relX = Ratio(x, w);
        record.relY = Ratio(y, h);
        record.relWidth = Ratio(width, w);
        record.relHeight = Ratio(height, h);
    }
}

// The returned pointer stays owned by this component, and an index out of range gives null.
SmartComponent* SmartComponent::GetChildSmartComponent(int index) const
{
    if (index < 0 || index >= static_cast<int>(mChildren.size()))
        return nullptr;
    return mChildren[static_cast<size_t>(index)].component.get();
}

// Looks at the direct children through the map first, so a direct child wins over a deeper one of
// the same name. depth counts the levels of recursion, and callers from outside pass 0.
SmartComponent* SmartComponent::FindChildComponent(const std::string& name, bool recursive, int depth) const
{
    const auto direct = mFirstChildByName.find(name);
    if (direct != mFirstChildByName.end())
        return direct->second;
    if (recursive)
    {
        // Depth first: the whole subtree of one child is searched before its next sibling, so the
        // first match in that order is returned.
        for (const auto& record : mChildren)
            if (SmartComponent* found = record.component->FindChildComponent(name, true, depth + 1))
                return found;
    }
    // Only the outermost call logs a miss. Without this test each searched component lacking the
    // name would add a line of its own.
    if (depth == 0)
        BrivantLog("gui", kLogInfo, "Child ", name, " not found for component ", getName().toStdString(),
                   " - recursive search : ", recursive);
    return nullptr;
}

// Hands the first child of that name to the caller, who then owns it, or returns null if there is
// none. The JUCE parent link is not changed here.
std::unique_ptr<SmartComponent> SmartComponent::RemoveChildSmartComponent(const std::string& name)
{
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
    {
        if (it->name == name)
        {
            // The pointer has to leave the record before the erase, which would otherwise delete
            // the child.
            std::unique_ptr<SmartComponent> child = std::move(it->component);
            mChildren.erase(it);
            ForgetChildName(name);
            return child;
        }
    }
    return nullptr;
}

std::unique_ptr<SmartComponent> SmartComponent::RemoveChildSmartComponentAt(int index)
{
    if (index < 0 || index >= static_cast<int>(mChildren.size()))
        return nullptr;
    std::unique_ptr<SmartComponent> child = std::move(mChildren[static_cast<size_t>(index)].component);
    // The name is copied because the record holding it is erased before ForgetChildName needs it.
    const std::string name = mChildren[static_cast<size_t>(index)].name;
    mChildren.erase(mChildren.begin() + index);
    ForgetChildName(name);
    return child;
}

// Points the name at the earliest remaining child that bears it, or drops it. To be called after
// the record is erased, or the scan would find the removed child again. With children a, b, a,
// removing the first leaves the name a pointing at the third.
void SmartComponent::ForgetChildName(const std::string& name)
{
    mFirstChildByName.erase(name);
    for (const auto& record : mChildren)
        if (record.name == name)
        {
            mFirstChildByName.emplace(name, record.component.get());
            return;
        }
}

void SmartComponent::DeleteChildSmartComponents()
{
    DeleteChildSmartComponentsFrom(0);
}

// Deletes the children from index to the end, last one first. With five children and index 2,
// those at 4, 3 and 2 go, and 0 and 1 stay. A negative index deletes them all, and one past the
// end deletes none.
void SmartComponent::DeleteChildSmartComponentsFrom(int index)
{
    const size_t first = static_cast<size_t>(std::max(index, 0));
    while (mChildren.size() > first)
    {
        // The child is held in a local until its record and name entry are gone, so listeners
        // called from its destructor no longer find it in this registry.
        std::unique_ptr<SmartComponent> child = std::move(mChildren.back().component);
        // Taken from the back, a child that is the first of its name leaves no other of that name.
        const auto named = mFirstChildByName.find(mChildren.back().name);
        // If the entry points at another component, this child is a later duplicate and the entry
        // still belongs to the earlier one.
        if (named != mFirstChildByName.end() && named->second == child.get())
            mFirstChildByName.erase(named);
        mChildren.pop_back();
        // A deleted component finds itself among its siblings from the first one on, and taking a
        // child out beforehand tells each of its descendants: a child far down a long list of
        // siblings is taken out first, so that wide components go in linear time, and the others
        // go by themselves, so that deep ones do too.
        constexpr int kSiblingsScannedByItself = 64;
        // Scanning from the back finds a child at the end of the JUCE list in the first step. With
        // 100 siblings, positions 99 down to 64 are looked at, and a child below 64 is left to its
        // own destructor.
        for (int position = getNumChildComponents() - 1; position >= kSiblingsScannedByItself; --position)
            if (getChildComponent(position) == child.get())
            {
                removeChildComponent(position);
                break;
            }
        child.reset();
    }
    // GetSmartComponentAttribute looks up the previous sibling by this name, so it has to name a
    // child that still exists.
    mLastChildName = mChildren.empty() ? std::string() : mChildren.back().name;
}

// Turns the stored fractions back into pixels for the present size. Working from fractions keeps
// rounding errors from adding up over repeated resizes. A relX of 0.25 in a parent 400 wide passes
// 100.5 to ToPixels.
void SmartComponent::UpdateChildrenBounds()
{
    const int w = getWidth();
    const int h = getHeight();
    for (auto& record : mChildren)
    {
        SmartComponent* child = record.component.get();
        // Children with mIsResizing off keep their pixel bounds whatever the parent does.
        if (child == nullptr || !child->mIsResizing)
            continue;
        // A changed size makes JUCE call the child's resized(), which lays out its own children in
        // turn.
        child->setBounds(ToPixels(record.relX * w + 0.5), ToPixels(record.relY * h + 0.5),
                         ToPixels(w * record.relWidth + 0.5), ToPixels(h * record.relHeight + 0.5));
    }
    // Drawables and children are placed before the signals go out, so slots see a finished layout.
    // Both signals are emitted at each call, even if only one dimension changed.
    UpdateDrawablesBounds();
    mHeightChanged(h);
    mWidthChanged(w);
}

// Drawables are not JUCE components and get no resize callback, so they are told the size here,
// the component's own drawable base first.
void SmartComponent::UpdateDrawablesBounds()
{
    BDrawable::SetParentBounds(getWidth(), getHeight());
    for (auto& drawable : mDrawables)
        drawable->SetParentBounds(getWidth(), getHeight());
}

// Listeners ----------------------------------------------------------------------------------

void SmartComponent::AddListener(ISmartComponentListener* listener)
{
    // The listener is dereferenced for its name, so it must not be null. It is not owned and has
    // to be removed before it dies. mListeners is a set of pointers: adding one twice has no
    // effect, and the calling order follows the addresses, not the order of registration.
    BrivantLog("gui", kLogDebug, "Add Listeners for widget ", getName().toStdString(), " : ",
               listener->GetListenerName());
    mListeners.insert(listener);
}

void SmartComponent::RemoveListener(ISmartComponentListener* listener)
{
    const auto it = mListeners.find(listener);
    if (it == mListeners.end())
        return;
    BrivantLog("gui", kLogDebug, "Remove Listeners for widget ", getName().toStdString(), " : ",
               listener->GetListenerName());
    mListeners.erase(it);
}

// Visibility ---------------------------------------------------------------------------------

void SmartComponent::setVisible(bool shouldBeVisible)
{
    // The wish is recorded even if a listener refuses it below.
    mRequestedVisible = shouldBeVisible;
    bool accepted = true;
    // The callback stands left of the &&, so each listener is asked even after an earlier one
    // refused. A single false is enough to leave the visibility as it was.
    for (ISmartComponentListener* listener : mListeners)
        accepted = listener->onSmartComponentVisibilityRequest(this, shouldBeVisible) && accepted;
    if (!accepted)
        return;
    juce::Component::setVisible(shouldBeVisible);
    // isShowing() also depends on the ancestors: a component made visible inside a hidden parent
    // reports false to its listeners.
    NotifyShowing(isShowing());
    // JUCE calls visibilityChanged() only on the component whose own flag changed, so the direct
    // children are told by hand.
    for (auto& record : mChildren)
        record.component->visibilityChanged();
    repaint();
}

// Carries the same value down the tree. Children whose own flag is off are skipped with their
// subtrees, since they are not on screen whether or not this component is.
void SmartComponent::NotifyShowing(bool showing)
{
    for (ISmartComponentListener* listener : mListeners)
        listener->onSmartComponentShowingChanged(this, showing);
    for (auto& record : mChildren)
        if (record.component->juce::Component::isVisible())
            record.component->NotifyShowing(showing);
}

// The signal follows setVisible in each case, even when a listener refused, so a slot that needs
// the real state has to ask for it. CloseComponent works the same way.
void SmartComponent::OpenComponent(const std::string& /*text*/)
{
    setVisible(true);
    mIsVisible();
}

void SmartComponent::CloseComponent(const std::string& /*text*/)
{
    setVisible(false);
    mIsNotVisible();
}

void SmartComponent::OpenOrClose(int value)
{
    if (value > 0)
        OpenComponent("");
    else
        CloseComponent("");
}

void SmartComponent::CloseOrOpen(int value)
{
    if (value > 0)
        CloseComponent("");
    else
        OpenComponent("");
}

// Skin, size, properties ---------------------------------------------------------------------

void SmartComponent::SetSkin(const std::string& skin)
{
    // The image manager is a shared instance, so the skin is set for all its users, but only this
    // component and its registered descendants are told to reload.
    BrivantImageManager::GetInstance()->SetSkin(skin);
    OnSkinChanged();
    repaint();
}

void SmartComponent::OnSkinChanged()
{
    // The name is read back from the manager, so each component in the recursion applies the skin
    // the manager holds and needs no parameter.
    const std::string skin = BrivantImageManager::GetInstance()->GetSkin();
    BDrawable::SetSkin(skin);
    for (auto& drawable : mDrawables)
        drawable->SetSkin(skin);
    for (auto& record : mChildren)
        record.component->OnSkinChanged();
    repaint();
}

// Only size is used. It goes to the shared image manager and does not alter the bounds of this
// component.
void SmartComponent::SetCurrentSize(const std::string& /*resolution*/, const std::string& size)
{
    BrivantImageManager::GetInstance()->SetSize(size);
    repaint();
}

std::map<std::string, std::string> SmartComponent::GetProperties()
{
    return {{"name", getName().toStdString()}};
}

// Without a "name" entry nothing is changed and false is returned. A parent keeps the name it
// copied in AddChildSmartComponent, so renaming a registered child does not change how that parent
// finds it.
bool SmartComponent::SetProperties(const std::map<std::string, std::string>& properties)
{
    const auto it = properties.find("name");
    if (it == properties.end())
    {
        BrivantLog("description", kLogError, "could not find smart component's name in properties");
        return false;
    }
    setName(juce::String(it->second));
    return true;
}

// JUCE overrides -----------------------------------------------------------------------------

void SmartComponent::resized()
{
    // The children are laid out first, so listeners that read their bounds get the new ones.
    UpdateChildrenBounds();
    for (ISmartComponentListener* listener : mListeners)
        listener->onSmartComponentResized(this);
}

void SmartComponent::moved()
{
    for (ISmartComponentListener* listener : mListeners)
        listener->onSmartComponentMoved(this);
}

void SmartComponent::enablementChanged()
{
    juce::Component::enablementChanged();
    repaint();
}

// Gives for example: Component knob (x:3,y:4)(w:20,h:20) Parent panel (w:400,h:300). The parent
// part is left out for a component without one.
std::string SmartComponent::GetComponentDescription(int x, int y) const
{
    std::ostringstream text;
    text << "Component " << getName() << " (x:" << x << ",y:" << y << ")" << "(w:" << getWidth() << ",h:" << getHeight()
         << ")";
    if (const juce::Component* parent = getParentComponent())
        text << " Parent " << parent->getName() << " (w:" << parent->getWidth() << ",h:" << parent->getHeight() << ")";
    return text.str();
}

void SmartComponent::LogMouseEvent(const char* verb, const juce::MouseEvent& event) const
{
    BrivantLog("gui_event", kLogInfo, verb, GetComponentDescription(event.x, event.y), " on component ",
               getName().toStdString());
}

void SmartComponent::mouseMove(const juce::MouseEvent& event)
{
    LogMouseEvent("Move ", event);
}

void SmartComponent::mouseEnter(const juce::MouseEvent& event)
{
    LogMouseEvent("Enter ", event);
    for (ISmartComponentListener* listener : mListeners)
        listener->onSmartComponentMouseEnter(this, event);
}

void SmartComponent::mouseExit(const juce::MouseEvent& event)
{
    LogMouseEvent("Exit ", event);
    for (ISmartComponentListener* listener : mListeners)
        listener->onSmartComponentMouseExit(this, event);
}

void SmartComponent::mouseDown(const juce::MouseEvent& event)
{
    // Both signals are emitted before the enabled test, so slots hear presses on a disabled
    // component too, whereas the link and the listeners do not react.
    mMouseDownSignal(getName().toStdString());
    mMouseDownVoid();
    LogMouseEvent("Down ", event);
    if (!isEnabled())
        return;
    if (!mUrl.empty())
        juce::URL(juce::String(mUrl)).launchInDefaultBrowser();
    // mouseUp makes the opposite test, so a press and release on an enabled component report one
    // click, either here or there. The click comes before the plain down or up notice.
    if (mClickOnMouseDown)
        for (ISmartComponentListener* listener : mListeners)
            listener->onSmartComponentClicked(this, event);
    for (ISmartComponentListener* listener : mListeners)
        listener->onSmartComponentMouseDown(this, event);
}

void SmartComponent::mouseUp(const juce::MouseEvent& event)
{
    mMouseUpVoid();
    LogMouseEvent("Up ", event);
    if (!isEnabled())
        return;
    if (!mClickOnMouseDown)
        for (ISmartComponentListener* listener : mListeners)
            listener->onSmartComponentClicked(this, event);
    for (ISmartComponentListener* listener : mListeners)
        listener->onSmartComponentMouseUp(this, event);
}

// Listeners hear drags only while the component is enabled, but the signal is emitted regardless.
// event.y is relative to this component, so it turns negative above the top edge.
void SmartComponent::mouseDrag(const juce::MouseEvent& event)
{
    LogMouseEvent("Drag ", event);
    if (isEnabled())
        for (ISmartComponentListener* listener : mListeners)
            listener->onSmartComponentMouseDrag(this, event);
    mComponentDraggedY(event.y);
}

void SmartComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    LogMouseEvent("Double Click ", event);
    for (ISmartComponentListener* listener : mListeners)
        listener->onSmartComponentDoubleClicked(this, event);
}

// OpenGL -------------------------------------------------------------------------------------

void SmartComponent::RenderOpenGL()
{
    // Walks the JUCE children, not mChildren, and skips those that are not SmartComponents. A
    // hidden component ends the walk for its whole subtree.
    if (!isShowing())
        return;
    for (int i = 0; i < getNumChildComponents(); ++i)
    {
        auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i));
        if (child == nullptr)
            continue;
        if (mOpenGLContext == nullptr)
            return;
        if (child->mUsesOpenGL)
        {
            juce::Component* target = mOpenGLContext->target;
            if (target == nullptr)
                return;
            // Taking the difference of screen positions gives the offset inside the render target
            // however many parents lie between.
            const int dx = child->getScreenX() - target->getScreenX();
            const int dy = child->getScreenY() - target->getScreenY();
            if (dx > target->getWidth() || dy > target->getHeight())
                return;
            juce::gl::glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            // OpenGL counts y from the bottom and JUCE from the top. In a target 600 high, a child
            // 200 high at dy 100 gets viewport y 600 - 100 - 200 = 300.
            juce::gl::glViewport(dx, target->getHeight() - dy - child->getHeight(), child->getWidth(),
                                 child->getHeight());
        }
        // Children that do not draw with OpenGL themselves are entered too, since their
        // descendants may.
        child->RenderOpenGL();
    }
}

void SmartComponent::OpenGLContextCreated()
{
    // The base class only passes the event on, so an override that does not call it cuts off its
    // descendants. The same goes for OpenGLContextClosing.
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i)))
            child->OpenGLContextCreated();
}

void SmartComponent::OpenGLContextClosing()
{
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i)))
            child->OpenGLContextClosing();
}

void SmartComponent::InheritOpenGLContext()
{
    // The pointer is copied once and does not follow later changes in the parent, so contexts have
    // to be handed out from the top down. Without a SmartComponent as parent the present value
    // stays.
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
        mOpenGLContext = parent->mOpenGLContext;
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
