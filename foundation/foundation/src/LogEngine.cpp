/*
 * Runs the log engine: it builds the columns of a line, writes the finished line to standard
 * output and passes a copy to an optional Output. StartLine fills the caller's LineBuffer, the
 * message is added to it, and Emit sends it out in one write. Configure reads the thresholds and
 * the file name, opens the file and points std::cout at it; the destructor puts the old buffer
 * back before the file closes. One mutex guards standard output and another the Output. A failed
 * assertion is logged, stops the worker and may throw.
 */
#include "foundation/LogEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <pthread.h>
#include <sstream>
#include <string_view>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/DyLibPath.h"
#include "foundation/FileReading.h"
#include "foundation/Platform.h"
#include "foundation/StlUtils.h"

namespace
{
// Guards standard output's buffer: once it is redirected to the log file, concurrent writes go
// through one std::filebuf, which is not safe to share between threads.
std::mutex& StdoutMutex()
{
    // Built on first use, so a static constructor elsewhere that logs finds the mutex ready.
    static std::mutex mutex;
    return mutex;
}

// Also roughly the longest time StopWorkingThread waits, since the worker looks at the stop flag
// once per period.
constexpr auto kWorkerPeriod = std::chrono::milliseconds(200);
} // namespace

// ---------------------------------------------------------------------------------------------

CLogBuffers::CLogBuffers() : mImagePath(GetDyLibFullPath()) {}

void CLogBuffers::WriteToStdout(const std::string& text)
{
    WriteToStdout(text.data(), text.size());
}

void CLogBuffers::WriteToStdout(const char* text, std::size_t size)
{
    // The mutex is not recursive: code that already holds it must not call this. Nothing is
    // flushed here, so text may stay in the buffer.
    std::lock_guard<std::mutex> lock(StdoutMutex());
    std::cout.write(text, static_cast<std::streamsize>(size));
}

void WriteLineToStdout(const std::string& line)
{
    Brivant::LogDetail::LineBuffer escaped;
    escaped.AppendEscaped(line);
    escaped.Append('\n');
    std::lock_guard<std::mutex> lock(StdoutMutex());
    std::cout.write(escaped.Data(), static_cast<std::streamsize>(escaped.Size()));
    std::cout.flush();
}

void CLogBuffers::StartWorkingThread()
{
    if (mWorker.valid())
        return;
    WriteToStdout("LOG - START THREAD " + mImagePath + "\n");
    std::lock_guard<std::mutex> lock(mWorkerMutex);
    // Cleared before the launch, or a thread started again after a stop would end at once.
    mStopFlag.store(false);
    // std::launch::async forces a real thread; a deferred task would start only at get(). The
    // worker just waits for the flag: lines are written by the threads that log.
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
    // The move leaves mWorker invalid, so a later call returns early, as when the destructor runs
    // after a failed assertion. The lock is held during the wait, so a second caller returns only
    // once the worker has ended.
    std::future<void> worker = std::move(mWorker);
    worker.get();
    lock.unlock();
    WriteToStdout("LOG FLUSH DONE " + mImagePath + "\n");
}

// ---------------------------------------------------------------------------------------------

using Brivant::LogDetail::LineBuffer;

namespace
{
// The width is a minimum: "info" in 6 gets two blanks, while "warning" keeps its 7 characters and
// pushes the rest of the line right.
void AppendPadded(LineBuffer& line, std::string_view text, std::size_t width)
{
    line.Append(text);
    if (text.size() < width)
    {
        char* blanks = line.Reserve(width - text.size());
        std::memset(blanks, ' ', width - text.size());
        line.Commit(blanks + (width - text.size()));
    }
}

/** The calling thread's column, "0x" and the thread's identity in hexadecimal, as a pointer streams. */
std::string_view ThreadColumn()
{
    struct Column
    {
        char text[24];
        unsigned char size;
    };
    // Worked out once per thread; size 0 means not yet done. The returned view points into this
    // thread's storage and must not outlive the thread.
    thread_local Column column{};
    if (column.size == 0)
    {
        const auto id = reinterpret_cast<std::uintptr_t>(reinterpret_cast<const void*>(pthread_self()));
        char* end = column.text;
        if (id != 0)
        {
            *end++ = '0';
            *end++ = 'x';
        }
        end = std::to_chars(end, column.text + sizeof column.text, id, 16).ptr;
        column.size = static_cast<unsigned char>(end - column.text);
    }
    return {column.text, column.size};
}
} // namespace

CLog::CLog()
{
    // Levels set before the engine exists are dropped here.
    ClearCategoryLevels();
    std::cout.clear();
    WriteToStdout("#### Log engine initialization.\n");
    std::cout.flush();
    mStartTime = std::chrono::system_clock::now();
    StartWorkingThread();
}

// The order matters. The last message is written and flushed while std::cout still leads to the
// log file; the saved buffer returns before the file closes, or std::cout would keep a pointer to
// a destroyed buffer; the file lock goes only after the last write. StdoutMutex is taken late
// because WriteToStdout locks it itself.
CLog::~CLog()
{
    StopWorkingThread();
    WriteToStdout("#### Log engine destruction.\n");
    std::cout.flush();
    if (mSavedStdoutBuffer != nullptr)
    {
        std::lock_guard<std::mutex> lock(StdoutMutex());
        std::cout.rdbuf(mSavedStdoutBuffer);
        mSavedStdoutBuffer = nullptr;
    }
    if (mOutputFileStream.is_open())
        mOutputFileStream.close();
    mOutputFileLock.reset();
    ClearCategoryLevels();
}

ELogLevel CLog::GetCategoryLevel(std::string_view category)
{
    // Asking about a new name adds its entry to the table.
    return static_cast<ELogLevel>(Brivant::LogDetail::ThresholdOf(Brivant::LogDetail::FindCategory(category)));
}

void CLog::SetCategoryLevel(const std::string& category, ELogLevel level)
{
    Brivant::LogDetail::FindCategory(category).mLevel.store(level, std::memory_order_relaxed);
}

bool CLog::SetCategoryLevelIfAbsent(const std::string& category, ELogLevel level)
{
    int absent = Brivant::LogDetail::CategoryEntry::kAbsent;
    return Brivant::LogDetail::FindCategory(category).mLevel.compare_exchange_strong(absent, level, std::memory_order_relaxed);
}

void CLog::ClearCategoryLevels()
{
    Brivant::LogDetail::ClearCategories();
}

// Returns the previous output, which the engine does not delete. Taking the lock waits for a Write
// running on another thread, so once this returns no other thread is still inside the old output.
// The mutex is recursive, so a Write may itself call this; in that case nothing is waited for.
CLog::Output* CLog::SetOutput(Output* output)
{
    std::lock_guard<std::recursive_mutex> lock(mOutputMutex);
    return mOutput.exchange(output, std::memory_order_acq_rel);
}

// Removes the output only if it is still the current one: after A was replaced by B, removing A
// returns false and leaves B in place.
bool CLog::RemoveOutput(Output* output)
{
    std::lock_guard<std::recursive_mutex> lock(mOutputMutex);
    Output* expected = output;
    return output != nullptr && mOutput.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

// Writes everything before the message. The time is in milliseconds since mStartTime: 1234567
// microseconds give "1234" padded to 6. It follows the system clock, so it can turn negative if
// that is set back.
void CLog::StartLine(LineBuffer& line, std::string_view category, ELogLevel level) const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now() - mStartTime).count();
    char number[24];
    const char* numberEnd = std::to_chars(number, number + sizeof number, elapsed / 1000).ptr;
    // A level outside 0 to 6 is shown as "debug" instead of reading past DicoLog.
    const int levelIndex = static_cast<int>(level) >= 0 && static_cast<int>(level) < 7 ? static_cast<int>(level) : 0;

    line.Append("[LOG] ", 6);
    AppendPadded(line, std::string_view(number, static_cast<std::size_t>(numberEnd - number)), 6);
    line.Append(" | ", 3);
    AppendPadded(line, ThreadColumn(), 5);
    line.Append(" | ", 3);
    AppendPadded(line, category, 15);
    line.Append(" | ", 3);
    AppendPadded(line, DicoLog[levelIndex], 6);
    line.Append(" | ", 3);
}

std::string CLog::getLogMsg(const char* category, ELogLevel level, std::ostringstream& message) const
{
    LineBuffer line;
    StartLine(line, category, level);
    line.AppendEscaped(message.str());
    line.Append('\n');
    return std::string(line.Data(), line.Size());
}

// Adds the line feed itself and writes the line in one call, so lines of different threads do not
// mix. The Output is served under a separate lock, so it may get lines in another order than
// standard output.
void CLog::Emit(LineBuffer& line)
{
    line.Append('\n');
    WriteToStdout(line.Data(), line.Size());
    if (GetOutput() == nullptr)
        return;
    const std::string text(line.Data(), line.Size());
    std::lock_guard<std::recursive_mutex> lock(mOutputMutex);
    // Read again under the lock, as the output may have been removed since the first test, which
    // only spares the copy. A Write that logs comes back here on the same thread and must end that
    // recursion itself.
    if (Output* output = GetOutput())
        output->Write(text);
}

CLog& Brivant::LogDetail::StartLine(LineBuffer& line, const CategoryEntry& category, ELogLevel level)
{
    CLog& engine = *CSingleton<CLog>::getInstance();
    engine.StartLine(line, std::string_view(category.mName, category.mSize), level);
    return engine;
}

void Brivant::LogDetail::EndLine(CLog& engine, LineBuffer& line)
{
    engine.Emit(line);
}

// ---------------------------------------------------------------------------------------------
// Log configuration file

namespace
{
std::string ExpandHome(const std::string& path)
{
    if (!path.empty() && path[0] == '~')
        return Brivant::Platform::HomeFolder() + path.substr(1);
    return path;
}

// Turns "Www Mmm dd hh:mm:ss yyyy" into "yyyy_Mmm_dd_hh-mm-ss", fit for a file name: the weekday
// is dropped and the year goes first. A one-digit day is padded with a blank and so yields two
// underscores.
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
    ClearCategoryLevels();

    if (configurationPath.empty())
    {
        std::cout << "#### Log conf file empty." << std::endl;
    }
    else
    {
        std::cout << std::left << "## Config File : " << configurationPath << std::endl;
        if (Brivant::CanOpenForReading(configurationPath))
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

    // Comes after the parsing, so the argument wins over an OutputFile line.
    if (!outputPath.empty())
        mOutputFilePath = outputPath;

    if (!mOutputFilePath.empty())
    {
        // A bare name goes to the desktop folder; a name with a slash or backslash is used as it
        // stands.
        if (mOutputFilePath.find_first_of("/\\") == std::string::npos)
            mOutputFilePath = ExpandHome("~/Desktop/") + "/" + mOutputFilePath;
        if (mExtendedFileName)
            mOutputFilePath += "_" + StartTimeStamp(mStartTime);
    }

    std::cout << "## Final Output File : " << mOutputFilePath << std::endl;

    if (!mOutputFileStream.is_open())
        OpenOutputFile();

    if (mOutputFileStream.is_open())
    {
        {
            std::lock_guard<std::mutex> lock(StdoutMutex());
            std::cout.flush();
            std::streambuf* previous = std::cout.rdbuf(mOutputFileStream.rdbuf());
            // Only the first buffer is saved. On a second call, previous is the log file's own
            // buffer, and restoring that in the destructor would leave std::cout on a closed file.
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

// Reports its result through mOutputFileStream: Configure redirects only if it is open. It uses
// the lock's descriptor when that is writable, opens its own when the file merely cannot be
// locked, and gives up when the file is refused or held elsewhere.
void CLog::OpenOutputFile()
{
    // Only one process writes the file: a second one empties nothing. A file that cannot be locked
    // (a file system without locks) is still written. A fifo or another special file there is
    // refused by name, without blocking on it: the log stays on standard output. So is a link: the
    // log may lie in a folder that other users write, and is emptied when opened.
    Brivant::FileLock::Options options;
    options.refuseLinks = true;
    mOutputFileLock = std::make_unique<Brivant::FileLock>(mOutputFilePath, options);
    if (mOutputFileLock->GetState() == Brivant::FileLock::State::kHeldElsewhere)
    {
        mOutputFileLock.reset();
        std::cout << "#### Output file in use by another program (" + mOutputFilePath + ")" << std::endl;
        return;
    }
    int descriptor = mOutputFileLock->IsWritable() ? mOutputFileLock->GetDescriptor() : -1;
    int own = -1;
    if (descriptor < 0 && !mOutputFileLock->IsRefused())
    {
        // No O_TRUNC: the file is emptied only after fstat has shown a regular file. O_NONBLOCK
        // makes a fifo without a reader fail at once.
        own = ::open(mOutputFilePath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                     0666);
        struct stat opened{};
        if (own >= 0 && (::fstat(own, &opened) != 0 || !S_ISREG(opened.st_mode)))
        {
            std::cout << "#### " << Brivant::NotRegularFileText(mOutputFilePath, opened.st_mode) << std::endl;
            ::close(own);
            own = -1;
        }
        descriptor = own;
    }
    if (mOutputFileLock->IsRefused())
        std::cout << "#### " << mOutputFileLock->GetError() << std::endl;
    if (descriptor < 0)
    {
        mOutputFileLock.reset();
        return;
    }
    // Emptied here and written at its end from now on, so that a writer never leaves a gap of NUL
    // bytes in a file emptied under it (a shell's "> file", say). The stream opens the very file
    // that was checked, whatever its path names meanwhile.
    const int emptied = ::ftruncate(descriptor, 0); // one that cannot be emptied is written after what it holds
    static_cast<void>(emptied);
    mOutputFileStream.open("/proc/self/fd/" + std::to_string(descriptor), std::ios::out | std::ios::app);
    // The stream has its own descriptor by now, so the one opened here can go. The lock's
    // descriptor stays with mOutputFileLock.
    if (own >= 0)
        ::close(own);
    if (!mOutputFileStream.is_open())
        mOutputFileLock.reset();
}

// Reads lines of two words: a setting with its value, or a category with its level. Order counts,
// as DebugAllFlag affects only the categories below it. A file that cannot be read or is refused
// leaves the settings alone.
void CLog::ParseConfigurationFile(const std::string& configurationPath)
{
    std::string text;
    try
    {
        if (!Brivant::ReadRegularFile(configurationPath, kMaxConfigurationBytes, text))
            return;
    }
    catch (const Brivant::FileRefused& refused)
    {
        std::cout << "## WARNING : " << refused.what() << std::endl;
        return;
    }

    int debugAll = 0;
    constexpr std::size_t kLineBuffer = 256; // a line holds at most 255 characters
    bool continuing = false;                 // the rest of a line longer than that is skipped
    for (std::size_t position = 0; position < text.size();)
    {
        // A line of 300 characters gives a piece of 255, which is still parsed, and a piece of 45
        // plus the line feed, which is skipped.
        const std::size_t limit = std::min(text.size() - position, kLineBuffer - 1);
        const std::size_t lineFeed = std::string_view(text).substr(position, limit).find('\n');
        const std::size_t end = position + (lineFeed == std::string_view::npos ? limit : lineFeed + 1);
        // Read as the text of a C buffer: up to a NUL byte.
        std::string line = text.substr(position, end - position);
        line.resize(std::min(line.size(), line.find('\0')));
        position = end;
        const bool complete = !line.empty() && line.back() == '\n';
        const bool skip = continuing;
        continuing = !complete && position < text.size();
        if (skip)
            continue;

        line = Brivant::stlutils::replace_all(line, "\n", "");
        line = Brivant::stlutils::replace_all(line, "\r", "");

        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        // Only a // at the very start marks a comment: "net info // x" has too many words and is
        // ignored with a warning.
        if (line.compare(0, 2, "//") == 0)
            continue;

        std::vector<std::string> tokens;
        Brivant::stlutils::tokenize(line, tokens, " \t", false);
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
            // atoi gives 0 for a word without a number, so "true" means off.
            mExtendedFileName = std::atoi(value.c_str()) > 0;
        }
        else if (key == "DebugAllFlag")
        {
            std::cout << "## DebugAllFlag : " << value << std::endl;
            try
            {
                // Throws on a word without a number and on overflow; both count as 0.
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
            // From 1 up, the flag gives kLogDebug whatever level the line names. Otherwise "info"
            // gives index 1, and an unknown name falls back to kLogError.
            if (debugAll < 1)
            {
                const int index = LogLevelFromName(value);
                if (index < 0)
                {
                    std::cout << "Log level " + value + " not existing." << std::endl;
                    level = kLogError;
                }
                else
                {
                    level = static_cast<ELogLevel>(index);
                }
            }
            // A category listed twice keeps the level of its first line.
            SetCategoryLevelIfAbsent(key, level);
        }
    }
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Logs first, because the exception carries only the expression, not the place or the message. A
// category whose threshold lies above kLogExcept returns instead of throwing, so the code after an
// assertion can then run with its condition false.
void AssertFailed(const char* expression, int line, const char* sourceFile, const char* category, const std::string* message)
{
    CLog* log = CSingleton<CLog>::getInstance();
    if (message != nullptr)
        log->buildLog(category, kLogError, "assert fail  => ", expression, "\n", "at file : ", sourceFile, " +", line, "\n", *message);
    else
        log->buildLog(category, kLogError, "assert fail  => ", expression, "\n", "at file : ", sourceFile, " +", line);
    log->StopWorkingThread();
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

// Spares the caller a message string, which the other overload needs even when the condition
// holds.
void CLogAssert(bool condition, const char* expression, int line, const char* sourceFile, const char* category)
{
    if (!condition)
        AssertFailed(expression, line, sourceFile, category, nullptr);
}
