#include "guitest/GuiTestEnvironment.h"
#include "testdisplay/XTestDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Xlib's names that would clash with JUCE's.
#undef Bool
#undef Status

namespace
{
/**
    The System V shared-memory segments that this process created and that still exist, read from
    the kernel's table of every segment (other processes' segments are no concern of the test).
*/
std::vector<std::string> OwnSegments()
{
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);
    std::istringstream header(line);
    std::vector<std::string> columns;
    for (std::string column; header >> column;)
        columns.push_back(column);
    std::size_t idColumn = columns.size();
    std::size_t creatorColumn = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        if (columns[i] == "shmid")
            idColumn = i;
        else if (columns[i] == "cpid")
            creatorColumn = i;
    }
    if (idColumn == columns.size() || creatorColumn == columns.size())
        return {"(no shmid and cpid columns in /proc/sysvipc/shm)"};
    const std::string self = std::to_string(::getpid());
    std::vector<std::string> own;
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::vector<std::string> values;
        for (std::string value; fields >> value;)
            values.push_back(value);
        if (values.size() > creatorColumn && values[creatorColumn] == self)
            own.push_back(values[idColumn]);
    }
    return own;
}

/** Whether the X server named displayName ($DISPLAY when empty) offers the extension. */
bool OffersExtension(const std::string& displayName, const char* extension)
{
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (display == nullptr)
        return false;
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    const bool offered = XQueryExtension(display, extension, &opcode, &eventBase, &errorBase) != 0;
    XCloseDisplay(display);
    return offered;
}

/** A window that notes, as it is painted, the segments this process holds then. */
class PaintedWindow : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::darkcyan);
        ++mPaints;
        mSegmentsWhilePainting = OwnSegments();
    }

    int mPaints = 0;
    std::vector<std::string> mSegmentsWhilePainting;
};
} // namespace

// A window's image in X shared memory outlives a test process that ends without freeing it: the
// segment stays in the system's table, which then fills. The tests' X servers offer no shared memory.
TEST(TestXServers, OfferNoSharedMemory)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    ASSERT_TRUE(OffersExtension("", "XTEST")) << "no usable display at " << std::getenv("DISPLAY");
    EXPECT_FALSE(OffersExtension("", "MIT-SHM")) << "the test executable's own display";

    const Brivant::Testing::PrivateXServer server;
    ASSERT_FALSE(server.GetDisplayName().empty()) << "Xvfb did not start";
    ASSERT_TRUE(OffersExtension(server.GetDisplayName(), "XTEST"));
    EXPECT_FALSE(OffersExtension(server.GetDisplayName(), "MIT-SHM")) << "a test's private server";
}

TEST(TestXServers, PaintedWindowHoldsNoSharedMemory)
{
    ASSERT_TRUE(Brivant::Testing::GuiTestEnvironment::IsInitialised());
    PaintedWindow window;
    window.setSize(320, 200);
    window.addToDesktop(0);
    window.setVisible(true);
    window.repaint();
    ASSERT_TRUE(Brivant::Testing::PumpMessageLoopUntil([&window] { return window.mPaints > 0; }, 2000))
        << "the window was never painted";
    // paint() draws into the window's image, which JUCE puts in a segment where the server offers shared memory.
    EXPECT_TRUE(window.mSegmentsWhilePainting.empty())
        << "segments of this process while painting: " << ::testing::PrintToString(window.mSegmentsWhilePainting);
    EXPECT_TRUE(OwnSegments().empty()) << "segments of this process: " << ::testing::PrintToString(OwnSegments());
    window.removeFromDesktop();
}

TEST(TestXServers, ProgramsErrorsLoseOnlyTheNoteOfTheMissingSharedMemory)
{
    const std::string note = "Xlib:  extension \"MIT-SHM\" missing on display \":3.0\".\n";
    const struct
    {
        std::string mWritten;
        std::string mKept;
    } cases[] = {
        {"", ""},
        {note, ""},
        {"refused\n" + note, "refused\n"},
        {note + "refused\n", "refused\n"},
        {"one\n" + note + "two", "one\ntwo"},
        // The program's own words about the extension, or a line that only holds the note further on.
        {"no \"MIT-SHM\" missing on display \":3\"\n", "no \"MIT-SHM\" missing on display \":3\"\n"},
        {"said: " + note, "said: " + note},
        {"Xlib:  extension \"XTEST\" missing on display \":3.0\".\n",
         "Xlib:  extension \"XTEST\" missing on display \":3.0\".\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Brivant::Testing::WithoutSharedMemoryNote(c.mWritten), c.mKept) << c.mWritten;
}
