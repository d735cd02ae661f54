/*
 * Formats log lines, writes them to standard output and to one optional output object, and keeps a
 * level per category. Building a CLog starts a worker; Configure then reads levels and a file name
 * from a configuration file and points std::cout at the log file, so that later lines land there.
 * getLogMsg forms a line, and Emit sends a line first to std::cout, then to the output. Standard
 * output, the categories, the output and the worker have a mutex each. A failed assertion logs,
 * stops the worker and throws, unless its category's level is above kLogExcept.
 */
#include "foundation/Log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <pthread.h>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/DyLibPath.h"
#include "foundation/StlUtils.h"

// The index of a name is its ELogLevel value: LogLevelFromName turns a name into it and getLogMsg
// goes back, so the order must follow the enumeration.
const char* const DicoLog[7] = {"debug", "info", "notice", "warning", "error", "except", "assert"};

// The spelling must match exactly, case included: "warning" gives 3, "Warning" gives -1.
int LogLevelFromName(const std::string& name)
{
    for (int i = 0; i < 7; ++i)
        if (name == DicoLog[i])
            return i;
    return -1;
}

namespace
{
// Guards standard output's buffer: once it is redirected to the log file, concurrent writes go
// through one std::filebuf, which is not safe to share between threads.
std::mutex& StdoutMutex()
{
    // Built at first use, so a call during another file's static initialization finds it ready.
    static std::mutex mutex;
    return mutex;
}

constexpr auto kWorkerPeriod = std::chrono::milliseconds(200);
} // namespace

// ---------------------------------------------------------------------------------------------

CLogBuffers::CLogBuffers() : mImagePath(GetDyLibFullPath()) {}

void CLogBuffers::WriteToStdout(const std::string& text)
{
    std::lock_guard<std::mutex> lock(StdoutMutex());
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// One lock spans text, newline and flush, so no other writer that takes this mutex can get in
// between.
void WriteLineToStdout(const std::string& line)
{
    std::lock_guard<std::mutex> lock(StdoutMutex());
    std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
    std::cout.put('\n');
    std::cout.flush();
}

void CLogBuffers::StartWorkingThread()
{
    if (mWorker.valid())
        return;
    WriteToStdout("LOG - START THREAD " + mImagePath + "\n");
    std::lock_guard<std::mutex> lock(mWorkerMutex);
    // An earlier stop leaves the flag true, and a new worker would end at once.
    mStopFlag.store(false);
    // The worker only waits for the flag, so StopWorkingThread can block for about one
    // kWorkerPeriod, 200 ms.
    mWorker = std::async(std::launch::async, [this] {
        while (!mStopFlag.load())
            std::this_thread::sleep_for(kWorkerPeriod);
    });
}

void CLogBuffers::StopWorkingThread()
{
    std::unique_lock<std::mutex> lock(mWorkerMutex);
    if (!mWorker.valid())
        return;
    WriteToStdout("LOG - STOP THREAD asked " + mImagePath + "\n");
    mStopFlag.store(true);
    // Moving the future out leaves mWorker invalid: a second stop, such as the destructor's after
    // a failed assertion, returns at once, and a new start is possible.
    std::future<void> worker = std::move(mWorker);
    worker.get();
    lock.unlock();
    WriteToStdout("LOG FLUSH DONE " + mImagePath + "\n");
}

// ---------------------------------------------------------------------------------------------

CLog::CLog()
{
    std::cout.clear();
    WriteToStdout("#### Log engine initialization.\n");
    std::cout.flush();
    // Zero point of the elapsed time in the log lines, and source of the stamp in an extended file
    // name.
    mStartTime = std::chrono::system_clock::now();
    StartWorkingThread();
}

CLog::~CLog()
{
    StopWorkingThread();
    WriteToStdout("#### Log engine destruction.\n");
    std::cout.flush();
    if (mSavedStdoutBuffer != nullptr)
    {
        // std::cout must get its own buffer back before the file stream is closed and destroyed,
        // or later output would go through a dead buffer.
        std::lock_guard<std::mutex> lock(StdoutMutex());
        std::cout.rdbuf(mSavedStdoutBuffer);
        mSavedStdoutBuffer = nullptr;
    }
    if (mOutputFileStream.is_open())
        mOutputFileStream.close();
}

// Known categories need only the shared lock, so readers do not block each other. An unknown one
// is added at kLogWarning.
ELogLevel CLog::GetCategoryLevel(std::string_view category)
{
    {
        std::shared_lock<std::shared_mutex> lock(mCategoriesMutex);
        const auto found = mCategories.find(category);
        if (found != mCategories.end())
            return found->second;
    }
    std::unique_lock<std::shared_mutex> lock(mCategoriesMutex);
    // Another thread may add the category between the two locks; emplace then keeps that entry,
    // and its level is returned.
    return mCategories.emplace(std::string(category), kLogWarning).first->second;
}

void CLog::SetCategoryLevel(const std::string& category, ELogLevel level)
{
    std::unique_lock<std::shared_mutex> lock(mCategoriesMutex);
    mCategories[category] = level;
}

// True when the category was added. An existing level stays, so the first of two lines for one
// category in the configuration file wins.
bool CLog::SetCategoryLevelIfAbsent(const std::string& category, ELogLevel level)
{
    std::unique_lock<std::shared_mutex> lock(mCategoriesMutex);
    return mCategories.emplace(category, level).second;
}

void CLog::ClearCategoryLevels()
{
    std::unique_lock<std::shared_mutex> lock(mCategoriesMutex);
    mCategories.clear();
}

// Returns the former output. Emit holds the same mutex during Write, so no other thread is still
// inside the former output's Write through Emit once this returns.
CLog::Output* CLog::SetOutput(Output* output)
{
    std::lock_guard<std::recursive_mutex> lock(mOutputMutex);
    return mOutput.exchange(output, std::memory_order_acq_rel);
}

// Clears the output only if it is still the given one; another set in the meantime stays. False
// for null.
bool CLog::RemoveOutput(Output* output)
{
    std::lock_guard<std::recursive_mutex> lock(mOutputMutex);
    Output* expected = output;
    return output != nullptr && mOutput.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

std::string CLog::getLogMsg(const char* category, ELogLevel level, std::ostringstream& message) const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now() - mStartTime).count();
    std::ostringstream line;
    line << std::left << std::setfill(' ');
    line << "[LOG] ";
    // Milliseconds: 1234567 microseconds print as 1234, padded to six columns. A width pads but
    // never cuts, so longer values push the next columns right.
    line << std::setw(6) << (elapsed / 1000);
    line << " | ";
    line << std::setw(5) << reinterpret_cast<const void*>(pthread_self());
    line << " | ";
    line << std::setw(15) << category;
    line << " | ";
    // A level outside 0 to 6 prints as "debug" instead of reading past the table.
    line << std::setw(6) << DicoLog[static_cast<int>(level) >= 0 && static_cast<int>(level) < 7 ? static_cast<int>(level) : 0];
    line << " | ";
    line << message.str();
    line << '\n';
    return line.str();
}

void CLog::Emit(const std::string& line)
{
    WriteToStdout(line);
    // This look without the lock spares the mutex when no output is set. The second one, under the
    // lock, decides, as the output may be removed in between.
    if (GetOutput() == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(mOutputMutex);
    if (Output* output = GetOutput())
        output->Write(line);
}

// ---------------------------------------------------------------------------------------------
// Log configuration file

namespace
{
// Without HOME, the path comes back with its ~.
std::string ExpandHome(const std::string& path)
{
    if (!path.empty() && path[0] == '~')
        if (const char* home = std::getenv("HOME"))
            return home + path.substr(1);
    return path;
}

// Puts the year first and drops the weekday: Www_Mmm_dd_hh-mm-ss_yyyy becomes
// yyyy_Mmm_dd_hh-mm-ss. Blanks and colons are replaced so that the stamp fits in a file name.
std::string StartTimeStamp(std::chrono::system_clock::time_point start)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(start);
    char buffer[64] = {};
    struct tm local{};
    localtime_r(&seconds, &local);
    asctime_r(&local, buffer); // the ctime form
    std::string text = buffer;
    text = Brivant::stlutils::replace_all(text, " ", "_");
    text = Brivant::stlutils::replace_all(text, ":", "-");
    text = Brivant::stlutils::replace_all(text, "\n", "");
    const auto lastBlank = text.rfind('_');
    const auto firstBlank = text.find('_');
    if (lastBlank == std::string::npos || firstBlank == lastBlank)
        return text;
    return text.substr(lastBlank + 1) + "_" + text.substr(firstBlank + 1, lastBlank - firstBlank - 1);
}
} // namespace

void CLog::Configure(const std::string& configurationPath, const std::string& outputPath)
{
    // Must precede parsing, which only adds absent categories: levels left from before would win
    // over the file's.
    ClearCategoryLevels();

    if (configurationPath.empty())
    {
        std::cout << "#### Log conf file empty." << std::endl;
    }
    else
    {
        std::cout << std::left << "## Config File : " << configurationPath << std::endl;
        bool readable = false;
        {
            std::ifstream probe(configurationPath);
            readable = probe.is_open();
        }
        if (readable)
        {
            std::cout << "###################### " << std::endl
                      << "## Log Conf parsing ## " << std::endl
                      << "###################### " << std::endl;
            ParseConfigurationFile(configurationPath);
            std::cout << "###################### " << std::endl;
        }
        else
        {
            std::cout << "Conf file " + configurationPath + " not found." << std::endl;
        }
    }

    // Comes after parsing, so the argument wins over the file's OutputFile.
    if (!outputPath.empty())
        mOutputFilePath = outputPath;

    if (!mOutputFilePath.empty())
    {
        // A bare name goes to the desktop folder: with HOME=/home/u, run.log becomes
        // /home/u/Desktop//run.log.
        if (mOutputFilePath.find_first_of("/\\") == std::string::npos)
            mOutputFilePath = ExpandHome("~/Desktop/") + "/" + mOutputFilePath;
        if (mExtendedFileName)
            mOutputFilePath += "_" + StartTimeStamp(mStartTime);
    }

    std::cout << "## Final Output File : " << mOutputFilePath << std::endl;

    // An existing file is emptied. An empty path fails to open, and standard output then stays
    // where it was.
    if (!mOutputFileStream.is_open())
        mOutputFileStream.open(mOutputFilePath, std::ios::out | std::ios::trunc);

    if (mOutputFileStream.is_open())
    {
        {
            std::lock_guard<std::mutex> lock(StdoutMutex());
            // Text still pending belongs to the old destination.
            std::cout.flush();
            std::streambuf* previous = std::cout.rdbuf(mOutputFileStream.rdbuf());
            // Kept from the first redirection only: on a second call the current buffer is the
            // file's own, and the destructor would restore that one.
            if (mSavedStdoutBuffer == nullptr)
                mSavedStdoutBuffer = previous;
            std::cout.clear();
        }
        std::cout << "#### Stdout redirected to file " << mOutputFilePath << std::endl;
    }
    else
    {
        std::cout << "#### Output file not open (" + mOutputFilePath + ")" << std::endl;
    }
}

void CLog::ParseConfigurationFile(const std::string& configurationPath)
{
    std::FILE* file = std::fopen(configurationPath.c_str(), "r");
    if (file == nullptr)
        return;

    int debugAll = 0;
    char buffer[256];
    bool continuing = false; // the rest of a line longer than the buffer is skipped
    while (std::fgets(buffer, sizeof(buffer), file) != nullptr)
    {
        std::string line = buffer;
        const bool complete = !line.empty() && line.back() == '\n';
        const bool skip = continuing;
        // fgets takes at most 255 characters here. Of a 300-character line the first 255 are
        // parsed as a line, and the other 45 are skipped.
        continuing = !complete && !std::feof(file);
        if (skip)
            continue;

        line = Brivant::stlutils::replace_all(line, "\n", "");
        line = Brivant::stlutils::replace_all(line, "\r", "");

        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (line.compare(0, 2, "//") == 0)
            continue;

        std::vector<std::string> tokens;
        Brivant::stlutils::tokenize(line, tokens, " \t", false);
        // A value cannot hold a blank: an output path with one gives more than two tokens, and the
        // line is ignored.
        if (tokens.size() != 2)
        {
            std::cout << "## WARNING : this line is ignored as not well-formed " << line << std::endl;
            continue;
        }

        const std::string& key = tokens[0];
        const std::string& value = tokens[1];
        if (key == "OutputFile")
        {
            std::cout << "## OutputFile : " << value << std::endl;
            mOutputFilePath = value;
        }
        else if (key == "ExtendedFilename")
        {
            std::cout << "## ExtendedFilename : " << value << std::endl;
            mExtendedFileName = std::atoi(value.c_str()) > 0;
        }
        else if (key == "DebugAllFlag")
        {
            std::cout << "## DebugAllFlag : " << value << std::endl;
            try
            {
                debugAll = std::stoi(value);
            }
            catch (const std::exception&)
            {
                debugAll = 0;
            }
        }
        else
        {
            std::cout << "## Category : " << std::left << std::setw(12) << key << " level : " << value << std::endl;
            ELogLevel level = kLogDebug;
            // With DebugAllFlag at 1 or more, a category gets kLogDebug whatever its value says.
            // The flag acts only on the lines below it.
            if (debugAll < 1)
            {
                const int index = LogLevelFromName(value);
                if (index < 0)
                {
                    std::cout << "Log level " + value + " not existing." << std::endl;
                    // An unknown level name still registers the category.
                    level = kLogError;
                }
                else
                {
                    level = static_cast<ELogLevel>(index);
                }
            }
            SetCategoryLevelIfAbsent(key, level);
        }
    }
    std::fclose(file);
}

// ---------------------------------------------------------------------------------------------

namespace
{
void AssertFailed(const char* expression, int line, const char* sourceFile, const char* category, const std::string* message)
{
    CLog* log = CSingleton<CLog>::getInstance();
    if (message != nullptr)
        log->buildLog(category, kLogError, "assert fail  => ", expression, "\n", "at file : ", sourceFile, " +", line, "\n", *message);
    else
        log->buildLog(category, kLogError, "assert fail  => ", expression, "\n", "at file : ", sourceFile, " +", line);
    log->StopWorkingThread();
    // Reached after the failure is logged, so the message is written whether or not the caller
    // goes on.
    if (log->GetCategoryLevel(category) > kLogExcept)
        return;
    throw std::logic_error(expression);
}
} // namespace

void CLogAssert(bool condition, const char* expression, int line, const char* sourceFile, const char* category,
                const std::string& message)
{
    if (!condition)
        AssertFailed(expression, line, sourceFile, category, &message);
}

void CLogAssert(bool condition, const char* expression, int line, const char* sourceFile, const char* category)
{
    if (!condition)
        AssertFailed(expression, line, sourceFile, category, nullptr);
}
