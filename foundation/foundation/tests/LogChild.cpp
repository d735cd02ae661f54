// Child process for the logging tests: runs one scenario and exits; the test reads its output.
#include <unistd.h>

#include <boost/filesystem/path.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "foundation/LogEngine.h"

namespace
{
CLog& Log()
{
    return *CSingleton<CLog>::getInstance();
}

void Format()
{
    Log().buildLog("newcat", kLogInfo, "dropped info");
    Log().buildLog("newcat", kLogWarning, "kept ", 42, ' ', std::string("warning"));
    Log().SetCategoryLevel("dbg", kLogDebug);
    Log().buildLog("dbg", kLogDebug, "debug line");
    Log().buildLog("dbg", kLogInfo, "info line");
    Log().buildLog("dbg", kLogNotice, "notice line");
    Log().buildLog("averyveryverylongcategoryname", kLogError, "long category");
    Log().buildLog("paths", kLogError, boost::filesystem::path("a \"b\" & c"));
    Log().buildLog("multi", kLogError, "first\n[LOG] ## second");
    std::cout.flush();
    Log().StopWorkingThread();
    Log().StopWorkingThread();
    CSingleton<CLog>::ReleaseInstance();
}

void Threads()
{
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
            {
                const std::string category = "cat" + std::to_string(i % 16);
                Log().buildLog(category.c_str(), kLogError, "thread ", t, " line ", i);
            }
        });
    for (auto& thread : threads)
        thread.join();
    CSingleton<CLog>::ReleaseInstance();
}

void StopTime()
{
    Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto start = std::chrono::steady_clock::now();
    Log().StopWorkingThread();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "STOP_MS " << elapsed.count() << std::endl;
    CSingleton<CLog>::ReleaseInstance();
}

void Reinit()
{
    Log().buildLog("x", kLogError, "one");
    CSingleton<CLog>::ReleaseInstance();
    Log().buildLog("x", kLogError, "two");
    CSingleton<CLog>::ReleaseInstance();
}

// A call site keeps its category across engines; the fresh engine's table starts empty.
void Rebuild()
{
    for (int round = 0; round < 2; ++round)
    {
        if (round == 0)
            Log().SetCategoryLevel("rebuilt", kLogDebug);
        BrivantLog("rebuilt", kLogInfo, "info in round ", round);
        BrivantLog("rebuilt", kLogWarning, "warning in round ", round);
        CSingleton<CLog>::ReleaseInstance();
    }
}

void Assert()
{
    try
    {
        CLogAssert(false, "a == b", 12, "file.cpp", "asserts", "details");
        std::cout << "NO THROW" << std::endl;
    }
    catch (const std::logic_error& error)
    {
        std::cout << "THROWN " << error.what() << std::endl;
    }
    Log().SetCategoryLevel("lenient", kLogAssert);
    CLogAssert(false, "c", 13, "file.cpp", "lenient");
    std::cout << "RETURNED" << std::endl;
    CSingleton<CLog>::ReleaseInstance();
}
// Reads a configuration file, then prints each named category's threshold and the output settings.
void Parse(const std::string& configuration, char** categories, int count)
{
    Log().ParseConfigurationFile(configuration);
    for (int i = 0; i < count; ++i)
        std::cout << "LEVEL " << categories[i] << " " << Log().GetCategoryLevel(categories[i]) << std::endl;
    std::cout << "OUTPUT " << Log().mOutputFilePath << std::endl;
    std::cout << "EXTENDED " << Log().mExtendedFileName << std::endl;
    CSingleton<CLog>::ReleaseInstance();
}

// Configures the engine, then writes one line through it and one straight to standard output.
void Configure(const std::string& configuration, const std::string& output)
{
    Log().Configure(configuration, output);
    Log().buildLog("conftest", kLogError, "after configuration");
    std::cout << "PATH " << Log().mOutputFilePath << std::endl;
    Log().StopWorkingThread();
    CSingleton<CLog>::ReleaseInstance();
    std::cout << "BACK ON THE CONSOLE" << std::endl;
}
// Configures the engine and logs "first", then logs each line read from standard input, each
// written out at once, until the input ends: a program that keeps its log file open and writes again.
void Keep(const std::string& configuration, const std::string& output)
{
    Log().Configure(configuration, output);
    Log().buildLog("conftest", kLogError, "first");
    std::cout.flush();
    for (std::string line; std::getline(std::cin, line);)
    {
        Log().buildLog("conftest", kLogError, line);
        std::cout.flush();
    }
    Log().StopWorkingThread();
    CSingleton<CLog>::ReleaseInstance();
}
} // namespace

int main(int argc, char** argv)
{
    // A scenario that hangs (a reader blocked on a fifo, reading without end) ends here: its test fails instead.
    ::alarm(30);
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "parse" && argc > 2)
    {
        Parse(argv[2], argv + 3, argc - 3);
        return 0;
    }
    if (scenario == "configure" && argc > 3)
    {
        Configure(argv[2], argv[3]);
        return 0;
    }
    if (scenario == "keep" && argc > 3)
    {
        Keep(argv[2], argv[3]);
        return 0;
    }
    if (scenario == "format")
        Format();
    else if (scenario == "threads")
        Threads();
    else if (scenario == "stoptime")
        StopTime();
    else if (scenario == "reinit")
        Reinit();
    else if (scenario == "rebuild")
        Rebuild();
    else if (scenario == "assert")
        Assert();
    else
        return 2;
    return 0;
}
