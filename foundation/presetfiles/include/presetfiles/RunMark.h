#pragma once

#include <optional>
#include <string>

namespace Brivant::JuceBrivantLib
{
/**
    A hidden file that marks a run of the preset store (an import, a migration) as under way until
    the run ends. A run that a kill cuts short leaves it: the next run of the same work finds it,
    and knows the work, and the empty placeholders that claimed the names of its new files, for its
    own to complete. Hidden (its name begins with "."), it is neither a preset nor a pack.
*/
class RunMark
{
public:
    /** Writes the mark at path, holding text, replacing one that an earlier run left. */
    RunMark(const std::string& path, const std::string& text);
    /** Removes the mark: the run ended. */
    ~RunMark();
    RunMark(const RunMark&) = delete;
    RunMark& operator=(const RunMark&) = delete;

    /** The text of the mark at path that a run left; none when there is none (or none that reads). */
    static std::optional<std::string> LeftAt(const std::string& path);

private:
    std::string mPath;
    bool mWritten = false;
};
} // namespace Brivant::JuceBrivantLib
