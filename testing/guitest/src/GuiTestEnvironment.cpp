#include "guitest/GuiTestEnvironment.h"

#include "testmain/TimeBounds.h"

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

    The server's own pointer is parked in the screen's far corner before any window opens: it starts
    in the middle of the screen, inside a test's window, and the window system's enter and move
    events for it, read late on a loaded machine, would overrule the mouse events a test sends.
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
        if (openDisplay == nullptr || internAtom == nullptr || (mDisplay = openDisplay(nullptr)) == nullptr)
            return;
        for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                 "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                 "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                 "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                                 "_NET_WM_ALLOWED_ACTIONS"})
            internAtom(mDisplay, name, 0);
        ParkPointer();
    }
    ~WindowManagerAtoms()
    {
        using CloseDisplay = int (*)(void*);
        if (mDisplay != nullptr)
            if (auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(mLibrary, "XCloseDisplay")))
                closeDisplay(mDisplay);
        if (mLibrary != nullptr)
            dlclose(mLibrary);
    }
    WindowManagerAtoms(const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator=(const WindowManagerAtoms&) = delete;

private:
    void ParkPointer()
    {
        using DefaultScreen = int (*)(void*);
        using RootWindow = unsigned long (*)(void*, int);
        using DisplaySize = int (*)(void*, int);
        using WarpPointer = int (*)(void*, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int);
        using Sync = int (*)(void*, int);
        auto defaultScreen = reinterpret_cast<DefaultScreen>(dlsym(mLibrary, "XDefaultScreen"));
        auto rootWindow = reinterpret_cast<RootWindow>(dlsym(mLibrary, "XRootWindow"));
        auto displayWidth = reinterpret_cast<DisplaySize>(dlsym(mLibrary, "XDisplayWidth"));
        auto displayHeight = reinterpret_cast<DisplaySize>(dlsym(mLibrary, "XDisplayHeight"));
        auto warpPointer = reinterpret_cast<WarpPointer>(dlsym(mLibrary, "XWarpPointer"));
        auto sync = reinterpret_cast<Sync>(dlsym(mLibrary, "XSync"));
        if (defaultScreen == nullptr || rootWindow == nullptr || displayWidth == nullptr || displayHeight == nullptr
            || warpPointer == nullptr || sync == nullptr)
            return;
        const int screen = defaultScreen(mDisplay);
        warpPointer(mDisplay, 0, rootWindow(mDisplay, screen), 0, 0, 0, 0, displayWidth(mDisplay, screen) - 1,
                    displayHeight(mDisplay, screen) - 1);
        sync(mDisplay, 0);
    }

    void* mLibrary = nullptr;
    void* mDisplay = nullptr;
};

class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mAtoms = std::make_unique<WindowManagerAtoms>();
        mInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        // An animation that still runs (the stand-in window of a fade-out, on the desktop) ends
        // while the display is open: JUCE's shutdown would delete its window after closing it.
        if (mInitialiser != nullptr)
            juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
        mInitialiser.reset();
        mAtoms.reset();
    }
    bool IsInitialised() const { return mInitialiser != nullptr; }

private:
    std::unique_ptr<WindowManagerAtoms> mAtoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mInitialiser;
};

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
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMilliseconds) +
                          static_cast<juce::uint32>(kLoadedMachineMargin.count());
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}
} // namespace Brivant::Testing
