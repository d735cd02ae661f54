/*
 * Starts a bare Xvfb server for a test and drives another program's windows on it through plain
 * Xlib calls. The server object learns its display name from a pipe, and a test hands that name to
 * the connection object and to the program under test. A window id found by title is then what
 * clicking, capturing and closing work on, with positions given relative to that window. Each
 * request that changes something is followed by XSync, so the server has handled it when the
 * method returns, though the program may not have. IsUsable has to be asked first, since finding,
 * clicking and capturing use the connection without a null check.
 */
#include "testdisplay/XTestDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// Xlib's names that would clash with JUCE's.
#undef Bool
#undef Status

namespace Brivant::Testing
{
namespace
{
// The header keeps the connection as void* and so needs no Xlib header; the methods cast it back
// here.
Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
}

/** The bytes of a text property of any type (JUCE writes its titles as UTF8_STRING). */
std::string TextProperty(Display* display, Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length of 1024 counts units of 32 bits, so at most 4096 bytes of a title are read. Only
    // with format 8 is count a number of bytes; with 16 or 32 it counts larger items, and the text
    // stays empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    // Xlib can return a buffer even for a property that was not taken above, so it is freed
    // whatever the format.
    if (data != nullptr)
        XFree(data);
    return text;
}

std::string WindowTitle(Display* display, Window window)
{
    // _NET_WM_NAME holds UTF-8 and goes first; WM_NAME serves windows that set only the older
    // property.
    const std::string title = TextProperty(display, window, "_NET_WM_NAME");
    return title.empty() ? TextProperty(display, window, "WM_NAME") : title;
}
} // namespace

PrivateXServer::PrivateXServer(const std::string& screen)
{
    // Xvfb takes the first display number that no other server holds and writes it once it
    // accepts connections. It offers no shared memory: a program that ends holding a window's
    // image in a segment would leave the segment in the system's table.
    int pipeEnds[2] = {-1, -1};
    if (::pipe(pipeEnds) != 0)
        return;
    // The child inherits the write end under the same number, so the number can be passed as text.
    const std::string fd = std::to_string(pipeEnds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                          "-extension", "MIT-SHM", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    // The parent's write end is closed next, before reading: while it stayed open, a server that
    // died early would give no end of file, and the loop would sit out its timeout.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string written;
    char c = 0;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    // The 20 seconds apply to each byte, not to the whole name. "5" and a line feed give written
    // "5" and the display name ":5".
    while (started && ::poll(&wait, 1, 20000) == 1 && ::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        written += c;
    ::close(pipeEnds[0]);
    if (started && !written.empty())
    {
        mPid = pid;
        mDisplayName = ":" + written;
    }
    else if (started)
    {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

PrivateXServer::~PrivateXServer()
{
    // A pid of 0 would make kill signal the test's own process group. Waiting afterwards leaves no
    // zombie behind.
    if (mPid > 0)
    {
        ::kill(mPid, SIGTERM);
        ::waitpid(mPid, nullptr, 0);
    }
}

std::string WithoutSharedMemoryNote(const std::string& text)
{
    const std::string note = "Xlib:  extension \"MIT-SHM\" missing on display \"";
    std::string kept;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        // Only a line that begins with the note is dropped; one that quotes it further on is kept.
        // A last line without a line feed is handled too, as next is then the end of the text.
        if (text.compare(start, note.size(), note) != 0)
            kept.append(text, start, next - start);
        start = next;
    }
    return kept;
}

XTestDisplay::XTestDisplay(const std::string& displayName, bool makeWindowManagerAtoms)
{
    mDisplay = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (mDisplay == nullptr)
        return;
    // Windows come and go while the test looks at them: an error about one that is gone is no
    // reason to end the test process (Xlib's default handler exits).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (!makeWindowManagerAtoms)
        return;
    // Passing False creates an atom that does not exist yet. This has to happen before the program
    // under test looks the atoms up, so connect before starting it.
    for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                             "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS",
                             "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_NAME", "UTF8_STRING"})
        XInternAtom(AsDisplay(mDisplay), name, False);
    XSync(AsDisplay(mDisplay), False);
}

XTestDisplay::~XTestDisplay()
{
    if (mDisplay != nullptr)
        XCloseDisplay(AsDisplay(mDisplay));
}

bool XTestDisplay::IsUsable() const
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return mDisplay != nullptr && XTestQueryExtension(AsDisplay(mDisplay), &eventBase, &errorBase, &major, &minor);
}

unsigned long XTestDisplay::FindWindow(const std::string& title) const
{
    Display* display = AsDisplay(mDisplay);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are listed, bottom of the stack first, so of two windows
    // with the same title the lower one is found. The title must match exactly.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes{};
        // A window destroyed since the query yields 0 here and is passed over.
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            WindowTitle(display, children[i]) == title)
            found = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

juce::Rectangle<int> XTestDisplay::GetScreenArea(unsigned long window) const
{
    Display* display = AsDisplay(mDisplay);
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0)
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, so the window's own origin is
    // translated to the root. A borderless window at (10, 20) inside one at (100, 100) gives (110,
    // 120).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

void XTestDisplay::MovePointer(unsigned long window, int x, int y) const
{
    Display* display = AsDisplay(mDisplay);
    const juce::Rectangle<int> area = GetScreenArea(window);
    XTestFakeMotionEvent(display, DefaultScreen(display), area.getX() + x, area.getY() + y, 0);
    XSync(display, False);
}

void XTestDisplay::Click(unsigned long window, int x, int y) const
{
    Display* display = AsDisplay(mDisplay);
    MovePointer(window, x, y);
    // The pauses give the program time to take in the move before the press, and the press before
    // the release.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
}

bool XTestDisplay::ClickUntil(unsigned long window, juce::Point<int> at, const std::function<bool()>& seen,
                              std::chrono::milliseconds limit, bool repeatable) const
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kMoveAfter = std::chrono::seconds(1);
    constexpr auto kClickAgainAfter = std::chrono::seconds(5);
    const auto end = Clock::now() + limit;
    Click(window, at.x, at.y);
    auto clicked = Clock::now();
    auto moved = clicked;
    bool aside = false;
    while (!seen())
    {
        const auto now = Clock::now();
        // The limit is checked between steps, so a click may overrun it slightly; one last look
        // catches an effect that came just then.
        if (now > end)
            return seen();
        // Clicking again takes precedence over moving and restarts both timers. With a repeatable
        // click and no effect, the pointer moves about once a second and the click follows after
        // about five.
        if (repeatable && now - clicked > kClickAgainAfter)
        {
            Click(window, at.x, at.y);
            clicked = moved = Clock::now();
        }
        else if (now - moved > kMoveAfter)
        {
            // One pixel aside and back: the pointer stays on what was clicked.
            aside = !aside;
            MovePointer(window, at.x + (aside ? 1 : 0), at.y);
            moved = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

juce::Image XTestDisplay::Capture(unsigned long window) const
{
    Display* display = AsDisplay(mDisplay);
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width <= 0 ||
        attributes.height <= 0)
        return {};
    // XGetImage fails when the window is not viewable or lies partly off the screen; the error
    // handler set in the constructor lets that come back as null.
    XImage* pixels = XGetImage(display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                               static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
    if (pixels == nullptr)
        return {};
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        // With mask 0xff0000, pixel 0x336699 gives 0x330000, shifted by 16 to 0x33. A zero mask is
        // caught first because __builtin_ctzl is undefined for 0.
        return mask == 0 ? juce::uint8(0) : static_cast<juce::uint8>((pixel & mask) >> __builtin_ctzl(mask));
    };
    juce::Image image(juce::Image::RGB, attributes.width, attributes.height, false);
    {
        // The inner block ends the bitmap's access to the pixels before the image is returned.
        juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const unsigned long pixel = XGetPixel(pixels, x, y);
                bitmap.setPixelColour(x, y,
                                      juce::Colour(channel(pixel, pixels->red_mask), channel(pixel, pixels->green_mask),
                                                   channel(pixel, pixels->blue_mask)));
            }
    }
    XDestroyImage(pixels);
    return image;
}

void XTestDisplay::RequestClose(unsigned long window) const
{
    Display* display = AsDisplay(mDisplay);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask, the event goes to the client that created the window. It is a request
    // only: the program may still be running on return, so the caller has to wait for the end.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

bool SavePng(const juce::Image& image, const std::string& path)
{
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old picture would otherwise stay in
    // front of the new one.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return image.isValid() && stream.openedOk() && png.writeImageToStream(image, stream);
}
} // namespace Brivant::Testing
