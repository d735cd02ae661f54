#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Log.h"

namespace Brivant::Testing
{
/**
    Collects the messages of the log lines written while it lives (from any thread), and sets the
    thresholds of the given categories to debug meanwhile. Needs the foundation library.
*/
class LogCapture : public CLog::Output
{
public:
    explicit LogCapture(std::vector<std::string> categories = {})
        : mCategories(std::move(categories))
    {
        CLog* log = CSingleton<CLog>::getInstance();
        for (const auto& category : mCategories)
        {
            mSavedLevels.push_back(log->GetCategoryLevel(category));
            log->SetCategoryLevel(category, kLogDebug);
        }
        mPrevious = log->SetOutput(this);
    }

    ~LogCapture()
    {
        CLog* log = CSingleton<CLog>::getInstance();
        log->SetOutput(mPrevious);
        for (std::size_t i = 0; i < mCategories.size(); ++i)
            log->SetCategoryLevel(mCategories[i], mSavedLevels[i]);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(text);
    }

    /** The message parts of the captured lines (the text after the level column), without newline. */
    std::vector<std::string> Messages() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> messages;
        for (const auto& line : mLines)
        {
            // "[LOG] time | thread | category | level | message"
            std::size_t position = 0;
            for (int column = 0; column < 4 && position != std::string::npos; ++column)
            {
                position = line.find(" | ", position);
                if (position != std::string::npos)
                    position += 3;
            }
            std::string message = position == std::string::npos ? line : line.substr(position);
            if (!message.empty() && message.back() == '\n')
                message.pop_back();
            messages.push_back(message);
        }
        return messages;
    }

    /** True when a captured message equals text. */
    bool Has(const std::string& text) const
    {
        const auto messages = Messages();
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }

    /** True when a captured message begins with prefix. */
    bool HasPrefix(const std::string& prefix) const
    {
        const auto messages = Messages();
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::string& message) { return message.rfind(prefix, 0) == 0; });
    }

    /** Number of captured lines. */
    std::size_t Count() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines.size();
    }

private:
    std::vector<std::string> mCategories;
    std::vector<ELogLevel> mSavedLevels;
    CLog::Output* mPrevious = nullptr;
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};
} // namespace Brivant::Testing
