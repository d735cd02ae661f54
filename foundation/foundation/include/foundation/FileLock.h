#pragma once

#include <chrono>
#include <string>

namespace Brivant
{
/**
    An exclusive lock on a file that every process of the machine respects (flock(2)), held until
    the object is destroyed or the process ends. A program that the process starts does not inherit
    it, unless it is handed over (HandOver) to the program that replaces the process.

    No mode or owner of the file switches it off: flock needs no write permission, so a file that
    cannot be opened for writing is locked through a read-only open. A path that is not a regular
    file (a folder, a fifo, a socket, a device, or a link to one) is refused at once, by name: it is
    opened without blocking and the opened file is checked. In a folder that other users write, a
    lock refuses links as well (refuseLinks), so that it never makes or opens the file a link names.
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

    /** How a lock is taken. */
    struct Options
    {
        /**
            Where the file is missing and cannot be made (a read-only folder), the folder itself is
            locked; a lock of the file then takes the folder's too, so that programs that can make
            the file and programs that cannot exclude each other.
        */
        bool lockFolderWhereNoFile = false;
        /** How long another holder is waited for before the state is kHeldElsewhere. */
        std::chrono::milliseconds wait{0};
        /**
            The environment variable that names the descriptor of this lock handed over by the
            program this process replaced (HandOver): when it is such a lock on the same file, it is
            taken over. Not used when null.
        */
        const char* handOverVariable = nullptr;
        /** A symbolic link at the path is refused by name, never followed (nor the file it names made). */
        bool refuseLinks = false;
        /**
            The mode of the lock file where this process's user owns it (made now, or before): set
            whatever the umask, so that other users can open the file to lock it. Left as it is when
            negative.
        */
        int mode = -1;
    };

    /** Opens path (created when missing, its content left) and tries to lock it once. */
    explicit FileLock(const std::string& path);
    /** Opens path as above and locks it as options say. */
    FileLock(const std::string& path, const Options& options);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /** What became of the attempt to lock. */
    State GetState() const { return mState; }

    /** Why the file could not be opened or locked; empty unless the state is kFailed. */
    const std::string& GetError() const { return mError; }

    /** The system's error number of the failure; 0 unless the state is kFailed, ELOOP for a refused link. */
    int GetErrorNumber() const { return mErrorNumber; }

    /** True when the path is refused for not being a regular file (GetError names it and its kind). */
    bool IsRefused() const { return mRefused; }

    /** The path whose file holds the lock: the file, or its folder where no file could be made. */
    const std::string& GetLockedPath() const { return mLockedPath; }

    /** The locked file, opened for writing when it could be; -1 unless held. */
    int GetDescriptor() const { return mDescriptor; }

    /** True when the locked file was opened for writing. */
    bool IsWritable() const { return mWritable; }

    /** True when the lock was taken over from the program this process replaced. */
    bool IsHandedOver() const { return mHandedOver; }

    /**
        Lets the program that replaces this process (execv) hold the lock on: its descriptors stay
        open across the replacement, and the environment variable names them. False (nothing
        changed) unless held. WithdrawHandOver undoes it when the replacement failed.
    */
    bool HandOver(const char* variable);
    /** The descriptors close on exec again and variable is removed from the environment. */
    void WithdrawHandOver(const char* variable);

private:
    /** Takes over the lock that variable names; true when it did. */
    bool TakeOver(const std::string& path, const char* variable);
    /** Opens path or, where no file can be made, its folder; false (mError set) when neither opens. */
    bool Open(const std::string& path, const Options& options);
    /** Fails the attempt with text for the system's error number error. */
    bool Fail(std::string text, int error);
    /** Locks descriptor, waiting up to wait; false (mState set) when it is not. */
    bool Lock(int descriptor, std::chrono::milliseconds wait);

    int mDescriptor = -1;
    int mFolderDescriptor = -1; ///< the folder, locked beside the file with lockFolderWhereNoFile
    State mState = State::kFailed;
    std::string mError;
    int mErrorNumber = 0;
    std::string mLockedPath;
    bool mWritable = false;
    bool mHandedOver = false;
    bool mRefused = false;
};
} // namespace Brivant
