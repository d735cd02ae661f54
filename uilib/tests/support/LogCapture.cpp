#include "LogCapture.h"

namespace Brivant::Testing
{
LogCapture::LogCapture(const std::vector<std::string>& categoriesToDebug)
{
    CLog* log = CSingleton<CLog>::getInstance();
    for (const std::string& category : categoriesToDebug)
    {
        mSavedLevels.emplace_back(category, log->GetCategoryLevel(category));
        log->SetCategoryLevel(category, kLogDebug);
    }
    mPrevious = log->SetOutput(this);
}

LogCapture::~LogCapture()
{
    CLog* log = CSingleton<CLog>::getInstance();
    log->SetOutput(mPrevious);
    for (const auto& saved : mSavedLevels)
        log->SetCategoryLevel(saved.first, saved.second);
}

void LogCapture::Write(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.push_back(text);
}

std::vector<std::string> LogCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
}

int LogCapture::Count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    int count = 0;
    for (const std::string& line : mLines)
        if (line.find(text) != std::string::npos)
            ++count;
    return count;
}

std::vector<std::string> LogCapture::Matching(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> result;
    for (const std::string& line : mLines)
        if (line.find(text) != std::string::npos)
            result.push_back(line);
    return result;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.clear();
}
} // namespace Brivant::Testing
