// Feeds arbitrary descriptions to the UI builder: parsing, sections, expressions, arrays,
// attributes, components and actions, on an X server of the target's own. Its dictionary (make-dictionary.py) holds
// every element tag and attribute name, so that mutations reach the widgets' factories; at start
// the target checks that every registered tag is in it.
#include <juce_gui_basics/juce_gui_basics.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "builder/BasicUIBuilder.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/SmartComponent.h"
#include "fuzzinput/FuzzInput.h"
#include "foundation/LogEngine.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;

namespace
{
std::string gPath;

/** The text of the dictionary that libFuzzer was given (-dict=...), or "" without one. */
std::string DictionaryText(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "-dict=", 6) == 0)
        {
            std::ifstream file(argv[i] + 6, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    return "";
}

/** Stops the run when a registered tag is missing from the dictionary: its widget would go unfuzzed. */
void CheckDictionary(int argc, char** argv)
{
    const std::string dictionary = DictionaryText(argc, argv);
    if (dictionary.empty())
        return;
    bool complete = true;
    for (const std::string& tag : ElementRegistry::GetTags())
        if (dictionary.find("\"<" + tag + " \"") == std::string::npos)
        {
            std::fprintf(stderr, "fuzz_ui_builder: the tag %s is missing from the dictionary\n", tag.c_str());
            complete = false;
        }
    if (!complete)
        std::abort();
}

/**
    Runs the target again on an X server of its own (the GUI tests' script): the windows that
    descriptions open must never reach another display, and without one JUCE would attach to
    ":0.0", whoever's it is, and end with it. Returns only in the target run that way.
*/
void RunOnOwnDisplay(int argc, char** argv)
{
    constexpr const char* kMarker = "BRIVANT_FUZZ_OWN_DISPLAY";
    if (std::getenv(kMarker) != nullptr)
    {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && display[0] != '\0')
            return;
        std::fprintf(stderr, "fuzz_ui_builder: no display of its own\n");
        std::abort();
    }
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(self) - 1)
    {
        std::fprintf(stderr, "fuzz_ui_builder: cannot find its own executable\n");
        std::abort();
    }
    setenv(kMarker, "1", 1);
    std::vector<char*> arguments = {const_cast<char*>(BRIVANT_OWN_DISPLAY_SCRIPT), self};
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(BRIVANT_OWN_DISPLAY_SCRIPT, arguments.data());
    std::perror("fuzz_ui_builder: " BRIVANT_OWN_DISPLAY_SCRIPT);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    RunOnOwnDisplay(*argc, *argv);
    CheckDictionary(*argc, *argv);
    // Never destroyed: at exit JUCE's own statics may already be gone. What JUCE deletes at
    // shutdown is deleted before them instead.
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    (void)gui;
    juce::Font warmUp(12.0f); // creates JUCE's list of objects deleted at shutdown before the handler below
    std::atexit([] { juce::DeletedAtShutdown::deleteAll(); });
    for (const char* category : {"gui", "timing", "description", "internal", "init", "gui_event"})
        CSingleton<CLog>::getInstance()->SetCategoryLevel(category, kLogAssert);
    const std::string folder = Brivant::Fuzzing::NewFolder("fuzz_ui_builder");
    if (!folder.empty())
        gPath = folder + "/description.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Brivant::Fuzzing::WriteInput(gPath, data, size))
        return 0;
    auto root = std::make_unique<SmartComponent>("MAIN_PANEL");
    {
        BasicUIBuilder builder(root.get());
        builder.BuildUI(gPath, "");
    }
    return 0;
}
