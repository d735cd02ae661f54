#pragma once

#include <string>

namespace Brivant
{
/**
    An exclusive lock on a file that every process of the machine respects (flock(2)): taken at once
    or not at all, held until the object is destroyed or the process ends. A program that the
    process starts does not inherit it.
*/
class FileLock
{
public:
    /** What became of the attempt to lock. */
    enum class State
    {
        kHeld,          ///< this object holds the lock
        kHeldElsewhere, ///< another process holds it
        kFailed         ///< the file could not be opened or locked (GetError says why)
    };

    /** Opens path for writing, creating it when missing and leaving its content, and tries to lock it. */
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /** What became of the attempt to lock. */
    State GetState() const { return mState; }

    /** Why the file could not be opened or locked; empty unless the state is kFailed. */
    const std::string& GetError() const { return mError; }

private:
    int mDescriptor = -1;
    State mState = State::kFailed;
    std::string mError;
};
} // namespace Brivant
