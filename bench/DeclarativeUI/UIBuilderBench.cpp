// Builds generated descriptions of N panels with M children each and reports the build time and
// the heap memory per component.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <malloc.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "DeclarativeUI/BasicUIBuilder.h"
#include "DeclarativeUI/SmartComponent.h"
#include "foundation/LogEngine.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;

namespace
{
// Each run writes one generated XML description to the temporary folder, builds it again and again
// into a new SmartComponent root through a BasicUIBuilder, and deletes the file at the end. Time
// comes from the framework's clock, paused during teardown, and memory from two heap readings
// around a build. The counters divide both by the number of components the builder reports. JUCE
// and the log levels have to be set up before the benchmarks start, which main does.
constexpr int kChildren = 10;

std::string WriteDescription(int panels)
{
    // Panels are stacked 50 units apart, so 100 panels give a components area 5000 high. ROWH and
    // PW/20 are written as expressions, which leaves their evaluation to the timed build.
    std::ostringstream xml;
    xml << "<rootnode><constants><double name=\"ROWH\" value=\"4\"/></constants>"
        << "<predefined-styles><predefined-style title=\"cell\" bg-color=\"ff101010\" h=\"ROWH\"/></predefined-styles>"
        << "<components x=\"0\" y=\"0\" w=\"1000\" h=\"" << panels * 50 << "\">";
    for (int p = 0; p < panels; ++p)
    {
        xml << "<smartcomponent title=\"panel" << p << "\" x=\"0\" y=\"" << p * 50 << "\" w=\"PW\" h=\"50\">";
        for (int c = 0; c < kChildren; ++c)
            xml << "<label title=\"p" << p << "c" << c << "\" predefined-style=\"cell\" x=\"" << c * 10
                << "\" y=\"2\" w=\"PW/20\" text=\"cell\"/>";
        xml << "</smartcomponent>";
    }
    xml << "</components></rootnode>";
    // The panel count in the name keeps the files of different runs apart. The temporary stream
    // below is destroyed at the end of its statement, so the file is flushed and closed before the
    // path is returned.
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
        // Read before the root and the builder exist, so both count towards the bytes.
        const size_t before = mallinfo2().uordblks;
        auto root = std::make_unique<SmartComponent>("MAIN_PANEL");
        auto builder = std::make_unique<BasicUIBuilder>(root.get());
        if (!builder->BuildUI(path, ""))
            state.SkipWithError("build failed");
        components = builder->GetComponents().size();
        bytes = static_cast<double>(mallinfo2().uordblks - before);
        benchmark::DoNotOptimize(root.get());
        // Only the build is timed, not the teardown of the tree.
        state.PauseTiming();
        // The builder goes first because it was given a raw pointer to the root.
        builder.reset();
        root.reset();
        state.ResumeTiming();
    }
    boost::filesystem::remove(path);
    state.counters["components"] = static_cast<double>(components);
    // The inverted rate is time per component: 1100 components in 11 ms come out as 10 us.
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
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (const char* category : {"gui", "timing", "description", "internal", "init"})
        CSingleton<CLog>::getInstance()->SetCategoryLevel(category, kLogError);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
