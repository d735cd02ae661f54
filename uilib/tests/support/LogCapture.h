#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "foundation/Log.h"

namespace Brivant::Testing
{
/**
    Collects the log lines written while it exists (it installs itself as the CLog output and
    restores the previous one). Optionally lowers the thresholds of some categories meanwhile.
*/
class LogCapture : public CLog::Output
{
public:
    explicit LogCapture(const std::vector<std::string>& categoriesToDebug = {});
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(const std::string& text) override;

    /** Every line captured so far. */
    std::vector<std::string> Lines() const;
    /** The number of captured lines containing text. */
    int Count(const std::string& text) const;
    /** True when a captured line contains text. */
    bool Contains(const std::string& text) const { return Count(text) > 0; }
    /** The captured lines containing text, in order. */
    std::vector<std::string> Matching(const std::string& text) const;
    void Clear();

private:
    CLog::Output* mPrevious;
    std::vector<std::pair<std::string, ELogLevel>> mSavedLevels;
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};
} // namespace Brivant::Testing
