#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Log.h"

namespace Brivant::Testing
{
/**
    Collects the log lines written while it lives (from any thread): it installs itself as the CLog
    output and restores the previous one, and sets the given categories to debug meanwhile.
    Needs the foundation library.
*/
class LogCapture : public CLog::Output
{
public:
    explicit LogCapture(const std::vector<std::string>& categoriesToDebug = {})
    {
        CLog* log = CSingleton<CLog>::getInstance();
        for (const auto& category : categoriesToDebug)
        {
            mSavedLevels.emplace_back(category, log->GetCategoryLevel(category));
            log->SetCategoryLevel(category, kLogDebug);
        }
        mPrevious = log->SetOutput(this);
    }

    ~LogCapture()
    {
        CLog* log = CSingleton<CLog>::getInstance();
        log->SetOutput(mPrevious);
        for (const auto& [category, level] : mSavedLevels)
            log->SetCategoryLevel(category, level);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(text);
    }

    /** Every whole line captured so far (newline included). */
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

    /** The message parts of the captured lines (the text after the level column), without newline. */
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const auto& line : Lines())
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

    /** Number of captured lines containing text. */
    int Count(const std::string& text) const { return static_cast<int>(Matching(text).size()); }

    /** True when a captured line contains text. */
    bool Contains(const std::string& text) const { return Count(text) > 0; }

    /** The captured lines containing text, in order. */
    std::vector<std::string> Matching(const std::string& text) const
    {
        std::vector<std::string> result;
        for (const auto& line : Lines())
            if (line.find(text) != std::string::npos)
                result.push_back(line);
        return result;
    }

    /** Forgets the lines captured so far. */
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }

private:
    CLog::Output* mPrevious = nullptr;
    std::vector<std::pair<std::string, ELogLevel>> mSavedLevels;
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};
} // namespace Brivant::Testing
