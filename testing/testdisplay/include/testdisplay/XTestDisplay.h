#pragma once

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <functional>
#include <string>

namespace Brivant::Testing
{
/**
    An X server of the test's own (Xvfb on a display number it finds free, one screen of 1280 by
    1024 pixels of 24 bits unless another screen is given as "WxHxD"), so that the windows of
    other tests never cover the program that the test drives; stopped with the object. It offers
    no shared memory (MIT-SHM), so that no program leaves a segment of a window's image behind.
*/
class PrivateXServer
{
public:
    explicit PrivateXServer(const std::string& screen = "1280x1024x24");
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    /** The display's name, such as ":5"; empty when the server did not start. */
    const std::string& GetDisplayName() const { return mDisplayName; }

private:
    int mPid = 0;
    std::string mDisplayName;
};

/**
    text, a program's standard error, without the line that libXext writes as a program asks an X
    server of the tests for shared memory (JUCE asks once as it opens the display): the servers
    offer none. What the program itself wrote is kept as it was.
*/
std::string WithoutSharedMemoryNote(const std::string& text);

/**
    The test's own connection to an X display for driving another program's windows:
    finds a top-level window by title, clicks with the XTEST extension as a user would, reads a
    window's pixels and asks a window to close. Message thread of nothing: plain Xlib calls.
*/
class XTestDisplay
{
public:
    /**
        Connects to the display named displayName ($DISPLAY when empty). A bare X server has no
        window manager, so the atoms that JUCE only looks up are missing and its windows then lack
        the close protocol: they are made unless makeWindowManagerAtoms is false (a test of a bare
        server as users meet it).
    */
    explicit XTestDisplay(const std::string& displayName = "", bool makeWindowManagerAtoms = true);
    ~XTestDisplay();
    XTestDisplay(const XTestDisplay&) = delete;
    XTestDisplay& operator=(const XTestDisplay&) = delete;

    /** True when the display opened and has the XTEST extension. */
    bool IsUsable() const;

    /** A viewable top-level window titled title, or 0. */
    unsigned long FindWindow(const std::string& title) const;

    /** The window's area on the screen (0 when it is gone). */
    juce::Rectangle<int> GetScreenArea(unsigned long window) const;

    /** Moves the pointer to (x, y) of the window and clicks the first button there. */
    void Click(unsigned long window, int x, int y) const;

    /** Moves the pointer to (x, y) of the window, pressing nothing. */
    void MovePointer(unsigned long window, int x, int y) const;

    /**
        Clicks (x, y) of the window until its effect is seen, within limit; true once seen() holds.
        A program on an idle X server may leave events that it read while waiting for another reply
        in its queue until the next event comes: while the effect is not seen, the pointer is moved
        now and then, which makes the program read them. The click itself is sent again, every few
        seconds, only when repeatable: for a click whose effect cannot be doubled, and whose seen()
        is false exactly while nothing of it has happened (for a button that starts work, seen()
        looks at the work's first trace, not at its end).
    */
    bool ClickUntil(unsigned long window, juce::Point<int> at, const std::function<bool()>& seen,
                    std::chrono::milliseconds limit, bool repeatable) const;

    /** The window's pixels as an RGB image (invalid when the window is gone). */
    juce::Image Capture(unsigned long window) const;

    /** Asks the window to close, as a window manager's close button does. */
    void RequestClose(unsigned long window) const;

private:
    void* mDisplay = nullptr;
};

/** Writes image as a PNG file; false when it cannot be written. */
bool SavePng(const juce::Image& image, const std::string& path);
} // namespace Brivant::Testing
