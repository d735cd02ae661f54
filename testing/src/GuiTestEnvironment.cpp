/*
 * Sets up JUCE's GUI once for a whole gtest run and gives tests two ways to run its message loop.
 * A global environment, registered during static initialisation, holds an X connection that
 * supplies window-manager atoms and the JUCE initialiser that relies on them. The pump functions
 * dispatch on the calling thread, which has to be JUCE's message thread.
 */
#include "testing/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

namespace Brivant::Testing
{
namespace
{
/**
    A bare X server (xvfb-run starts no window manager) lacks the window-manager atoms that JUCE
    looks up without creating them, and JUCE then sets properties with a null atom. Interning
    them from a connection kept open for the run (the server resets when its last client leaves)
    makes real windows work. libX11 is loaded at run time, as JUCE itself does.
*/
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (std::getenv("DISPLAY") == nullptr)
            return;
        mLibrary = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (mLibrary == nullptr)
            return;
        using OpenDisplay = void* (*)(const char*);
        using InternAtom = unsigned long (*)(void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(mLibrary, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom>(dlsym(mLibrary, "XInternAtom"));
        // The assignment stands last, so a display is opened only when both functions were found;
        // the null name makes Xlib use DISPLAY.
        if (openDisplay == nullptr || internAtom == nullptr || (mDisplay = openDisplay(nullptr)) == nullptr)
            return;
        // The final 0 is Xlib's only-if-exists flag turned off, so an atom that is missing gets
        // created.
        for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                 "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                 "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                 "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                                 "_NET_WM_ALLOWED_ACTIONS"})
            internAtom(mDisplay, name, 0);
    }
    ~WindowManagerAtoms()
    {
        using CloseDisplay = int (*)(void*);
        // The connection closes before the library is unloaded, because closeDisplay points into
        // it. After an early return from the constructor the pointers still null are skipped.
        if (mDisplay != nullptr)
            if (auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(mLibrary, "XCloseDisplay")))
                closeDisplay(mDisplay);
        if (mLibrary != nullptr)
            dlclose(mLibrary);
    }
    WindowManagerAtoms(const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator=(const WindowManagerAtoms&) = delete;

private:
    void* mLibrary = nullptr;
    void* mDisplay = nullptr;
};

class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The atoms have to exist before JUCE starts and looks them up.
        mAtoms = std::make_unique<WindowManagerAtoms>();
        mInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        // JUCE shuts down first, while the atoms' connection still keeps the server from
        // resetting.
        mInitialiser.reset();
        mAtoms.reset();
    }
    bool IsInitialised() const { return mInitialiser != nullptr; }

private:
    std::unique_ptr<WindowManagerAtoms> mAtoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mInitialiser;
};

// gtest owns the environment and deletes it, so nothing here may.
JuceGuiEnvironment* gEnvironment =
    static_cast<JuceGuiEnvironment*>(::testing::AddGlobalTestEnvironment(new JuceGuiEnvironment));
} // namespace

bool GuiTestEnvironment::IsInitialised()
{
    return gEnvironment != nullptr && gEnvironment->IsInitialised();
}

void PumpMessageLoop(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

bool PumpMessageLoopUntil(const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMilliseconds);
    while (!condition())
    {
        // The condition is asked again at the deadline, so a change since the loop's check still
        // counts. With a timeout of 12, slices start at about 0, 5 and 10, and the wait ends near
        // 15.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}
} // namespace Brivant::Testing
