/*
 * Takes the place of the log's output while the object lives and keeps the lines in parsed form.
 * Write splits each incoming line and stores it; Lines hands out a copy, which Messages filters
 * and Contains searches. Stored lines are accessed under mMutex, so logging threads and the test
 * can overlap. Destruction puts back the previous output and levels, so nested captures must end
 * in reverse order.
 */
#include "LogCapture.h"

namespace Brivant::UpdateManager::Testing
{
namespace
{
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    // Text that is empty or all blanks has no first position and must not reach substr.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}
} // namespace

LogCapture::LogCapture()
{
    mPrevious = CSingleton<CLog>::getInstance()->SetOutput(this);
}

LogCapture::~LogCapture()
{
    CLog& log = *CSingleton<CLog>::getInstance();
    log.SetOutput(mPrevious);
    for (const auto& [category, level] : mSavedLevels)
        log.SetCategoryLevel(category, level);
}

void LogCapture::SetLevel(const std::string& category, ELogLevel level)
{
    CLog& log = *CSingleton<CLog>::getInstance();
    std::lock_guard<std::mutex> lock(mMutex);
    // Only the first change of a category saves its level; a second call would otherwise save the
    // level set by the first.
    if (mSavedLevels.find(category) == mSavedLevels.end())
        mSavedLevels[category] = log.GetCategoryLevel(category);
    log.SetCategoryLevel(category, level);
}

void LogCapture::Write(const std::string& text)
{
    // "[LOG] time | thread | category | level | message\n"
    std::vector<size_t> bars;
    // The search stops after four separators, so a " | " inside the message remains part of it.
    for (size_t pos = text.find(" | "); pos != std::string::npos && bars.size() < 4; pos = text.find(" | ", pos + 3))
        bars.push_back(pos);
    if (bars.size() < 4)
        return;
    CapturedLine line;
    line.mCategory = Trim(text.substr(bars[1] + 3, bars[2] - bars[1] - 3));
    line.mLevel = Trim(text.substr(bars[2] + 3, bars[3] - bars[2] - 3));
    line.mMessage = text.substr(bars[3] + 3);
    if (!line.mMessage.empty() && line.mMessage.back() == '\n')
        line.mMessage.pop_back();
    // Parsing needs no lock, as it works on local data; only the append does.
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.push_back(std::move(line));
}

std::vector<CapturedLine> LogCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
}

std::vector<std::string> LogCapture::Messages(const std::string& category, const std::string& level) const
{
    std::vector<std::string> result;
    // Lines takes and releases the mutex itself. Holding it here as well would deadlock, since
    // std::mutex is not recursive.
    for (const auto& line : Lines())
        if (line.mCategory == category && (level.empty() || line.mLevel == level))
            result.push_back(line.mMessage);
    return result;
}

bool LogCapture::Contains(const std::string& category, const std::string& text) const
{
    for (const auto& message : Messages(category))
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// Drops only the captured lines; the saved levels stay for the destructor.
void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.clear();
}
} // namespace Brivant::UpdateManager::Testing
