// Builds generated descriptions of N panels with M children each and reports the build time and
// the heap memory per component; builds and deletes N components side by side and in chains as deep
// as a description may nest them, and reports the time of each per component.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <malloc.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "builder/BasicUIBuilder.h"
#include "uiengine/SmartComponent.h"
#include "foundation/LogEngine.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;

namespace
{
// Two benchmarks share one pattern: write a generated XML description to the temporary folder,
// build it in each iteration under a new SmartComponent root, then remove the file. BM_BuildUI
// measures panels of styled labels, pausing the framework's clock during teardown, and takes heap
// readings around the build. BM_BuildAndTeardown reads the steady clock itself, so that building
// and deleting get separate figures for flat and for nested trees. Both run on the thread on which
// main has initialised JUCE.
constexpr int kChildren = 10;

std::string WriteDescription(int panels)
{
    std::ostringstream xml;
    xml << "<rootnode><constants><double name=\"ROWH\" value=\"4\"/></constants>"
        << "<predefined-styles><predefined-style title=\"cell\" bg-color=\"ff101010\" h=\"ROWH\"/></predefined-styles>"
        << "<components x=\"0\" y=\"0\" w=\"1000\" h=\"" << panels * 50 << "\">";
    for (int p = 0; p < panels; ++p)
    {
        xml << "<smartcomponent title=\"panel" << p << "\" x=\"0\" y=\"" << p * 50 << "\" w=\"PW\" h=\"50\">";
        // The title joins both numbers, as in p3c7, so no two labels share one. The ten labels of
        // a panel start at x 0 to 90.
        for (int c = 0; c < kChildren; ++c)
            xml << "<label title=\"p" << p << "c" << c << "\" predefined-style=\"cell\" x=\"" << c * 10
                << "\" y=\"2\" w=\"PW/20\" text=\"cell\"/>";
        xml << "</smartcomponent>";
    }
    xml << "</components></rootnode>";
    const auto path = boost::filesystem::temp_directory_path() / ("bench_ui_" + std::to_string(panels) + ".xml");
    std::ofstream(path.string()) << xml.str();
    return path.string();
}

void BM_BuildUI(benchmark::State& state)
{
    const int panels = static_cast<int>(state.range(0));
    const std::string path = WriteDescription(panels);
    size_t components = 0;
    double bytes = 0.0;
    for (auto _ : state)
    {
        const size_t before = mallinfo2().uordblks;
        auto root = std::make_unique<SmartComponent>("MAIN_PANEL");
        auto builder = std::make_unique<BasicUIBuilder>(root.get());
        if (!builder->BuildUI(path, ""))
            state.SkipWithError("build failed");
        components = builder->GetComponents().size();
        // Taken while root and builder are both alive. Each iteration overwrites the figure, so
        // the counter shows the last one.
        bytes = static_cast<double>(mallinfo2().uordblks - before);
        benchmark::DoNotOptimize(root.get());
        // Only the build is timed, not the teardown of the tree.
        state.PauseTiming();
        builder.reset();
        root.reset();
        state.ResumeTiming();
    }
    // The file has to stay until the loop ends, since each iteration reads it again.
    boost::filesystem::remove(path);
    state.counters["components"] = static_cast<double>(components);
    state.counters["us_per_component"] =
        benchmark::Counter(static_cast<double>(components), benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
    state.counters["bytes_per_component"] = bytes / static_cast<double>(components);
}
// The machine is shared: the minimum of several repetitions is the figure least disturbed by others.
BENCHMARK(BM_BuildUI)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& values) {
        return *std::min_element(values.begin(), values.end());
    });

/** count labels side by side (deep false), or in chains of kChain labels each inside the previous one. */
std::string WriteTree(int count, bool deep)
{
    // Chains are written whole, so count should be a multiple of 250: 1000 gives 4 chains with
    // exactly 1000 labels, while 1100 would give 5 chains with 1250 labels and the per-component
    // figures would still divide by 1100.
    constexpr int kChain = 250;
    std::ostringstream xml;
    xml << "<rootnode><components x=\"0\" y=\"0\" w=\"1000\" h=\"1000\">";
    if (!deep)
        for (int i = 0; i < count; ++i)
            xml << "<label title=\"s" << i << "\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>";
    else
        for (int chain = 0; chain * kChain < count; ++chain)
        {
            // The tags are left open here, which puts each label inside the one before; the next
            // loop closes the same number.
            for (int level = 0; level < kChain; ++level)
                xml << "<label title=\"c" << chain << "_" << level << "\" x=\"0\" y=\"0\" w=\"PW\" h=\"PH\">";
            for (int level = 0; level < kChain; ++level)
                xml << "</label>";
        }
    xml << "</components></rootnode>";
    const auto path = boost::filesystem::temp_directory_path() /
                      ("bench_ui_tree_" + std::to_string(count) + (deep ? "_deep" : "_wide") + ".xml");
    std::ofstream(path.string()) << xml.str();
    return path.string();
}

void BM_BuildAndTeardown(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool deep = state.range(1) != 0;
    const std::string path = WriteTree(count, deep);
    using Clock = std::chrono::steady_clock;
    double buildSeconds = 0.0;
    double teardownSeconds = 0.0;
    for (auto _ : state)
    {
        auto root = std::make_unique<SmartComponent>("MAIN_PANEL");
        auto builder = std::make_unique<BasicUIBuilder>(root.get());
        // The clock starts after root and builder are constructed, so the build figure covers
        // BuildUI alone, while the teardown figure includes deleting both objects.
        const Clock::time_point start = Clock::now();
        if (!builder->BuildUI(path, ""))
            state.SkipWithError("build failed");
        const Clock::time_point built = Clock::now();
        builder.reset();
        root.reset();
        const Clock::time_point gone = Clock::now();
        buildSeconds += std::chrono::duration<double>(built - start).count();
        teardownSeconds += std::chrono::duration<double>(gone - built).count();
    }
    boost::filesystem::remove(path);
    // Turns summed seconds into microseconds per component and iteration. With 1000 components and
    // 2 iterations the factor is 500, so 0.02 s of building in total gives 10 us.
    const double perComponent = 1e6 / (static_cast<double>(count) * static_cast<double>(state.iterations()));
    // The label repeats the value of kChain as text, so the two must be changed together.
    state.SetLabel(deep ? "chains of 250" : "side by side");
    state.counters["build_us_per_component"] = buildSeconds * perComponent;
    state.counters["teardown_us_per_component"] = teardownSeconds * perComponent;
}
// The product gives six runs, each size once flat and once nested. The first argument arrives as
// range(0), the second as range(1).
BENCHMARK(BM_BuildAndTeardown)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"components", "deep"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    // Declared first so that JUCE is shut down last, after the benchmarks have deleted their
    // components.
    juce::ScopedJuceInitialiser_GUI gui;
    for (const char* category : {"gui", "timing", "description", "internal", "init"})
        CSingleton<CLog>::getInstance()->SetCategoryLevel(category, kLogError);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
