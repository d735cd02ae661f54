/*
 * Checks what crosses the border of a built library: the symbols it exports, and the factories and
 * processors a host gets through them. The symbol test runs nm on the file and parses its listing.
 * The others open a library through LoadedLibrary, take a factory from it and drive a processor
 * with HostBuffers. In each of them the library is declared before the objects it made, so it is
 * destroyed after them.
 */
#include "processor_testsupport/HostBuffers.h"
#include "processor_testsupport/LoadedLibrary.h"

#include "processor_interface/IProcessorFactory.h"
#include "processor_interface/TalvexSynthProcessorFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Brivant::Processor;
using Brivant::Processor::Testing::HostBuffers;
using Brivant::Processor::Testing::LoadedLibrary;

namespace
{
// Returns what the command prints to standard output. If it cannot be started the result is empty,
// which makes the symbol comparison fail instead of passing unnoticed.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    return output;
}

/** The names of the defined dynamic symbols of a library, as nm lists them. */
std::vector<std::string> DefinedDynamicSymbols(const char* path, bool functionsOnly)
{
    std::vector<std::string> names;
    std::istringstream lines(RunCommand(std::string(NM_PATH) + " -D --defined-only '" + path + "'"));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string address, type, name;
        // A symbol line has three fields, such as "0000000000001139 T GetProcessorFactory"; lines
        // with fewer, blank ones included, are skipped.
        if (! (fields >> address >> type >> name))
            continue;
        // nm's letters for code: T and t for text, W and w for weak symbols, i for indirect
        // functions.
        const bool function = type == "T" || type == "t" || type == "W" || type == "w" || type == "i";
        if (! functionsOnly || function)
            names.push_back(name);
    }
    return names;
}
} // namespace

TEST(LibraryBoundary, ProcessorLibraryExportsOnlyTheFactoryFunction)
{
    // Comparing whole lists catches an extra export as well as a missing one. The second check
    // drops the type filter, so exported data counts too.
    EXPECT_EQ(DefinedDynamicSymbols(PROCESSOR_LIBRARY_PATH, true), std::vector<std::string>{"GetProcessorFactory"});
    EXPECT_EQ(DefinedDynamicSymbols(PROCESSOR_LIBRARY_PATH, false), std::vector<std::string>{"GetProcessorFactory"});
}

TEST(LibraryBoundary, RampPluginRebuffersThroughTheLoadedInterface)
{
    LoadedLibrary library(RAMP_PLUGIN_PATH);
    ASSERT_TRUE(library.Loaded()) << dlerror();
    // Declared outside the inner block, so the factory is already destroyed when the processor is
    // initialised and rendered.
    std::unique_ptr<IProcessor> processor;
    {
        std::unique_ptr<IProcessorFactory> factory = library.NewFactory();
        EXPECT_EQ(factory->GetAPIVersion(), 2);
        processor.reset(factory->CreateProcessor());
    }
    ASSERT_TRUE(processor->Init(nullptr));

    // Parameter 0 adds 1000 to what the ramp renders; stamped past the end of the 40-frame call,
    // it lands on the call's last frame, in the second block.
    HostBuffers host;
    // Output comes one 32-frame block late. The calls of 40 and 24 frames make 64 samples: 32
    // zeros, then the first block's ramp, 1 to 32.
    std::vector<float> heard;
    host.parameters.push_back({0, 50, 1.0f});
    ASSERT_TRUE(processor->Process(host.Call(40)));
    heard.insert(heard.end(), host.left.begin(), host.left.end());
    host.ClearPackets();
    ASSERT_TRUE(processor->Process(host.Call(24)));
    heard.insert(heard.end(), host.left.begin(), host.left.end());
    ASSERT_EQ(heard.size(), 64u);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(heard[i], 0.0f) << i;
        EXPECT_EQ(heard[32 + i], static_cast<float>(i + 1)) << 32 + i;
    }

    // This call hears the second block, 33 to 64, where the parameter change landed, so the
    // samples run from 1033 to 1064. The block before it had to stay without the 1000.
    ASSERT_TRUE(processor->Process(host.Call(32)));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(host.left[i], static_cast<float>(32 + i + 1) + 1000.0f) << i;
    EXPECT_TRUE(processor->Terminate());
}

TEST(LibraryBoundary, ProcessorLibraryHandsOutIndependentFactories)
{
    LoadedLibrary library(PROCESSOR_LIBRARY_PATH);
    ASSERT_TRUE(library.Loaded()) << dlerror();
    std::unique_ptr<IProcessorFactory> first = library.NewFactory();
    std::unique_ptr<IProcessorFactory> second = library.NewFactory();
    // Two live factories must be separate objects, as each unique_ptr deletes its own.
    ASSERT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetAPIVersion(), 2);

    // The loaded factory is laid out as the declaration says: the texts follow the vtable.
    const auto* a = reinterpret_cast<const TalvexSynthProcessorFactory*>(first.get());
    const auto* b = reinterpret_cast<const TalvexSynthProcessorFactory*>(second.get());
    const struct
    {
        const char* a;
        const char* b;
        const char* expected;
    } texts[] = {{a->versionText, b->versionText, "?.?.?"},
                 {a->vendorText, b->vendorText, "Brivant"},
                 {a->productText, b->productText, "TalvexSynth"}};
    // Equal contents at different addresses show that each factory carries its own copy of the
    // texts. The memchr check wants the terminator within the first 256 bytes.
    for (const auto& text : texts)
    {
        EXPECT_STREQ(text.a, text.expected);
        EXPECT_STREQ(text.b, text.expected);
        EXPECT_NE(std::memchr(text.a, 0, 256), nullptr);
        EXPECT_NE(text.a, text.b);
    }
}

TEST(LibraryBoundary, ProcessorOutlivesItsFactoryAndRendersABlock)
{
    LoadedLibrary library(PROCESSOR_LIBRARY_PATH);
    ASSERT_TRUE(library.Loaded()) << dlerror();
    // The factory is a temporary that is destroyed at the end of this statement, so everything
    // below runs without it.
    std::unique_ptr<IProcessor> processor(library.NewFactory()->CreateProcessor());
    ASSERT_NE(processor, nullptr);

    ASSERT_TRUE(processor->Init(nullptr));
    Brivant::Processor::SetUp setup;
    EXPECT_TRUE(processor->SetUpProcessing(setup));
    const ProcessorInfo* info = processor->GetInfo();
    EXPECT_EQ(info->numParameters, 1158u);
    EXPECT_EQ(info->numOutputs, 2u);
    EXPECT_EQ(info->numInputs, 0u);

    HostBuffers host;
    // No note was sent, so the block must be exactly zero, not merely quiet.
    ASSERT_TRUE(processor->Process(host.Call(32)));
    for (float sample : host.left)
        EXPECT_EQ(sample, 0.0f);
    float value = -1.0f;
    // Valid indices end at 1157.
    EXPECT_FALSE(processor->GetParameter(1158, value));
}
