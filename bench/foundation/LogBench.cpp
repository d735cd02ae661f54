// Log lines per second to /dev/null, one thread and eight, beside spdlog writing the same lines
// synchronously to the same sink; and the cost of a message below its category's threshold, beside
// spdlog's dropped message (a level compare).
#include <benchmark/benchmark.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/LogEngine.h"

namespace
{
// Atomic because the eight-thread rows allocate concurrently; relaxed increments suffice, as
// nothing but the total is read from it.
std::atomic<long> gAllocations{0};
}

// Counts every allocation so that the dropped-message benchmark can show it allocates nothing.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void __libc_free(void* p);

// Replaces the global operator new for the whole program, and the default new[] forwards here too.
// It calls glibc's allocator directly; direct malloc calls are not counted.
void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = __libc_malloc(size))
        return p;
    throw std::bad_alloc();
}
// Memory from the replaced operator new has to go back to the same allocator, so both the plain
// and the sized form are replaced.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }

namespace
{
CLog& Log()
{
    return *CSingleton<CLog>::getInstance();
}

std::shared_ptr<spdlog::logger> SpdLogger()
{
    // The static's initialization runs once even when eight threads arrive together, so they share
    // one logger and one sink; the _mt sink serializes their writes with a mutex.
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>("/dev/null");
        auto l = std::make_shared<spdlog::logger>("bench", sink);
        l->set_pattern("[LOG] %-6o | %-5t | %-15n | %-6l | %v");
        // At info, the error lines of BM_SpdlogWritten pass and the debug lines of
        // BM_SpdlogDropped stop at the level compare.
        l->set_level(spdlog::level::info);
        return l;
    }();
    return logger;
}

void BM_CLogWritten(benchmark::State& state)
{
    for (auto _ : state)
        BrivantLog("benchmark", kLogError, "value ", state.iterations(), " of ", "bench");
    state.SetItemsProcessed(state.iterations());
}
// Threads and UseRealTime also shape the reported names, such as
// "BM_CLogWritten/real_time/threads:8", which PrintRatios looks up; change them together.
BENCHMARK(BM_CLogWritten)->Threads(1)->Threads(8)->UseRealTime();

void BM_SpdlogWritten(benchmark::State& state)
{
    auto logger = SpdLogger();
    for (auto _ : state)
        logger->error("value {} of {}", state.iterations(), "bench");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpdlogWritten)->Threads(1)->Threads(8)->UseRealTime();

// Counts the allocations of the dropped messages that fn logs.
template <typename Fn>
void MeasureDropped(benchmark::State& state, Fn fn)
{
    fn(); // the first use registers the category
    // Read after the first call, so that what registration allocates is left out of the count.
    const long before = gAllocations.load();
    for (auto _ : state)
        fn();
    // The counter spans the process, so another allocating thread would distort the result; the
    // dropped-message rows run on one thread. One allocation per message would show as 1.
    const long allocations = gAllocations.load() - before;
    state.counters["allocs_per_msg"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

void BM_CLogDropped(benchmark::State& state)
{
    MeasureDropped(state, [&] { BrivantLog("benchmark_dropped", kLogInfo, "value ", state.iterations(), " of ", "bench"); });
}
BENCHMARK(BM_CLogDropped);

// The category held in a constant pointer, as many sources name theirs.
const char* const kDroppedCategory = "benchmark_dropped";

// Same category text and level as BM_CLogDropped; what differs is that the call passes a pointer
// variable instead of a literal.
void BM_CLogDroppedPointerCategory(benchmark::State& state)
{
    MeasureDropped(state, [&] { BrivantLog(kDroppedCategory, kLogInfo, "value ", state.iterations(), " of ", "bench"); });
}
BENCHMARK(BM_CLogDroppedPointerCategory);

void BM_SpdlogDropped(benchmark::State& state)
{
    auto logger = SpdLogger();
    MeasureDropped(state, [&] { logger->debug("value {} of {}", state.iterations(), "bench"); });
}
BENCHMARK(BM_SpdlogDropped);

// Prints the usual console table and, along the way, keeps the figures by benchmark name, so that
// PrintRatios can compare the two loggers once the runs are over.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const auto found = run.counters.find("items_per_second");
            // Runs without SetItemsProcessed have no such counter. A later run of the same name
            // replaces the earlier figure.
            if (found != run.counters.end())
                mRates[run.benchmark_name()] = found->second;
            // The adjusted time is per iteration in the run's own unit; 0.002 in microseconds
            // becomes 2 ns.
            mNanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
        }
    }

    void PrintRatios(std::ostream& out) const
    {
        for (const char* suffix : {"/real_time/threads:1", "/real_time/threads:8"})
        {
            const auto ours = mRates.find(std::string("BM_CLogWritten") + suffix);
            const auto theirs = mRates.find(std::string("BM_SpdlogWritten") + suffix);
            // A command-line filter may have left out either side; the ratio is then omitted. Here
            // a ratio above 1 means CLog writes more lines per second.
            if (ours != mRates.end() && theirs != mRates.end())
                out << "CLog / spdlog lines per second" << suffix << ": " << ours->second / theirs->second << "\n";
        }
        const auto theirs = mNanoseconds.find("BM_SpdlogDropped");
        for (const char* name : {"BM_CLogDropped", "BM_CLogDroppedPointerCategory"})
        {
            const auto ours = mNanoseconds.find(name);
            if (ours != mNanoseconds.end() && theirs != mNanoseconds.end())
                out << name << ": " << ours->second << " ns, / spdlog's dropped message (" << theirs->second
                    << " ns): " << ours->second / theirs->second << "\n";
        }
    }

private:
    static double NanosecondsPer(benchmark::TimeUnit unit)
    {
        switch (unit)
        {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1.0;
        }
    }

    std::map<std::string, double> mRates;
    std::map<std::string, double> mNanoseconds;
};
} // namespace

int main(int argc, char** argv)
{
    // Takes standard output's buffer before std::cout is redirected, so the report still reaches
    // the terminal.
    std::ostream report(std::cout.rdbuf());
    std::ofstream devNull("/dev/null");
    Log();
    std::cout.rdbuf(devNull.rdbuf()); // the engine writes its lines to standard output

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Without its own stream the reporter would print to std::cout, which now leads to /dev/null.
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(report);

    // Released while std::cout still points to /dev/null, so anything written during the release
    // stays out of the report.
    CSingleton<CLog>::ReleaseInstance();
    // devNull is destroyed when main returns; std::cout must not keep its buffer, as it is flushed
    // again at program exit.
    std::cout.rdbuf(report.rdbuf());
    return 0;
}
