#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Log.h"

namespace Brivant::UpdateManager::Testing
{
/** One captured log message. */
struct CapturedLine
{
    std::string mCategory;
    std::string mLevel;
    std::string mMessage;
};

/** Records every log message while it lives; sets category thresholds and restores them afterwards. */
class LogCapture : public CLog::Output
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /** Sets a category's threshold until the capture ends. */
    void SetLevel(const std::string& category, ELogLevel level);

    /** Every captured message so far. */
    std::vector<CapturedLine> Lines() const;

    /** The messages of one category, optionally of one level ("" for any). */
    std::vector<std::string> Messages(const std::string& category, const std::string& level = "") const;

    /** True when some message of category contains text. */
    bool Contains(const std::string& category, const std::string& text) const;

    /** Forgets the lines captured so far. */
    void Clear();

    void Write(const std::string& text) override;

private:
    mutable std::mutex mMutex;
    std::vector<CapturedLine> mLines;
    std::map<std::string, ELogLevel> mSavedLevels;
    CLog::Output* mPrevious = nullptr;
};
} // namespace Brivant::UpdateManager::Testing
