#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/LogEngine.h"

namespace Brivant::Testing
{
/**
    Collects the log lines written while it lives (from any thread): it installs itself as the CLog
    output and restores the previous one, and sets the given categories to debug meanwhile (and any
    category given to SetLevel) until it ends.
    Needs the foundation library.
*/
class LogCapture : public CLog::Output
{
public:
    explicit LogCapture(const std::vector<std::string>& categoriesToDebug = {})
    {
        for (const auto& category : categoriesToDebug)
            SetLevel(category, kLogDebug);
        mPrevious = CSingleton<CLog>::getInstance()->SetOutput(this);
    }

    ~LogCapture()
    {
        CLog* log = CSingleton<CLog>::getInstance();
        log->SetOutput(mPrevious);
        for (auto saved = mSavedLevels.rbegin(); saved != mSavedLevels.rend(); ++saved)
            log->SetCategoryLevel(saved->first, saved->second);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /** Sets a category's threshold until the capture ends. */
    void SetLevel(const std::string& category, ELogLevel level)
    {
        CLog* log = CSingleton<CLog>::getInstance();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            const bool saved = std::any_of(mSavedLevels.begin(), mSavedLevels.end(),
                                           [&](const auto& entry) { return entry.first == category; });
            if (!saved)
                mSavedLevels.emplace_back(category, log->GetCategoryLevel(category));
        }
        log->SetCategoryLevel(category, level);
    }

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

    /** One captured line taken apart: "[LOG] time | thread | category | level | message". */
    struct Parsed
    {
        std::string category;
        std::string level;
        std::string message; ///< without the newline; the whole line when it has no columns
    };

    static Parsed Parse(const std::string& line)
    {
        std::size_t bars[4];
        std::size_t position = 0;
        int found = 0;
        for (; found < 4; ++found)
        {
            position = line.find(" | ", position);
            if (position == std::string::npos)
                break;
            bars[found] = position;
            position += 3;
        }
        Parsed parsed;
        parsed.message = found == 4 ? line.substr(bars[3] + 3) : line;
        if (!parsed.message.empty() && parsed.message.back() == '\n')
            parsed.message.pop_back();
        if (found == 4)
        {
            parsed.category = Trimmed(line.substr(bars[1] + 3, bars[2] - bars[1] - 3));
            parsed.level = Trimmed(line.substr(bars[2] + 3, bars[3] - bars[2] - 3));
        }
        return parsed;
    }

    /** The message parts of the captured lines (the text after the level column), without newline. */
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const auto& line : Lines())
            messages.push_back(Parse(line).message);
        return messages;
    }

    /** The messages of one category, optionally of one level ("" for any), such as "error". */
    std::vector<std::string> Messages(const std::string& category, const std::string& level = "") const
    {
        std::vector<std::string> messages;
        for (const auto& line : Lines())
        {
            Parsed parsed = Parse(line);
            if (parsed.category == category && (level.empty() || parsed.level == level))
                messages.push_back(std::move(parsed.message));
        }
        return messages;
    }

    /** True when a message of category contains text. */
    bool Contains(const std::string& category, const std::string& text) const
    {
        const auto messages = Messages(category);
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::string& message) { return message.find(text) != std::string::npos; });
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
    static std::string Trimmed(const std::string& text)
    {
        const std::size_t first = text.find_first_not_of(' ');
        const std::size_t last = text.find_last_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }

    CLog::Output* mPrevious = nullptr;
    std::vector<std::pair<std::string, ELogLevel>> mSavedLevels;
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};
} // namespace Brivant::Testing
