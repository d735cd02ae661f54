#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Brivant::JuceBrivantLib
{
/** One item of a playlist read from the playlist file: the path as stored and the slot. */
struct PlaylistFileItem
{
    std::string path;
    int idx = 0;
};

/** One playlist read from the playlist file. */
struct PlaylistFileEntry
{
    std::string name;
    int idx = 0;
    bool factory = false;
    std::vector<PlaylistFileItem> items;
};

/** How a reading of the playlist file went. */
enum class PlaylistFileRead
{
    /** No file. */
    Missing,
    /** Read to its end. */
    Whole,
    /** Read as far as the bound on playlists or items, which the file holds more of. */
    Cut,
    /**
        Not read whole: the file does not parse, is empty, is refused (beyond its bound), or holds an
        element that the format does not allow (a playlist or item it cannot take, a tag of another
        name, text); what was made out of it is read.
    */
    Unreadable,
    /**
        The file is there but could not be read at all (a read error, no permission, a symbolic link
        to nothing): nothing of it is known, and nothing is written over it.
    */
    Failed
};

/** The playlist file as one reading found it. */
struct PlaylistFileContent
{
    /** The playlists read, in the file's order, their items' paths as stored. */
    std::vector<PlaylistFileEntry> entries;
    PlaylistFileRead read = PlaylistFileRead::Missing;
    /** The numbers of the playlists past the bound, which are not read (a cut file). */
    std::set<int> unreadNumbers;
    /** What tells this file from a later one (PlaylistFile::Stamp); empty without a file. */
    std::string stamp;
    /** Why the file could not be read (Failed), as the user is told. */
    std::string failure;
};

/**
    The user's playlist file ("plugin.playlist.xml"): its format, its readings and the one way it is
    changed. The file is the lasting copy of the playlists that every running program shares: each
    change is one step under an exclusive lock on the file, which reads the file again, applies the
    change to what it holds and puts the result in place by a rename, so that the changes of several
    programs apply in the order they were made.

    What the program does not hold it keeps: the playlists past the reading's bound are written back
    as they were read, and a file that is not read whole is kept as a copy beside it, named with the
    time, before it is first written again from what could be read of it; a file that cannot be read
    at all is not written.

    Item paths below the presets root are stored relative to it (the text after the root, beginning
    with its separator); others in full. Thread-safe: it keeps no state but the damaged files it has
    kept a copy of.
*/
class PlaylistFile
{
public:
    /** The most playlists read from the file: eight times the numbers a playlist can take. */
    static constexpr std::size_t kMaxPlaylists = 1024;
    /** The most items read from the file: as many playlists, each with its 128 slots filled. */
    static constexpr std::size_t kMaxItems = kMaxPlaylists * 128;
    /** How long a change waits for another program's change of the file to end. */
    static constexpr std::chrono::milliseconds kLockWait{5000};

    /**
        Reads the file as the format requires (the first error ends the reading, logged; entries
        keeps what was read before it). firstOnly stops after the first item of the first playlist.
    */
    static PlaylistFileRead ReadStrictly(const std::string& path, std::vector<PlaylistFileEntry>& entries,
                                         bool firstOnly);

    /**
        Reads the file for the catalogue and for a change: a playlist or item that the format does
        not allow, or an element or text that it does not know, is left out and the reading goes on
        (Unreadable), and a file that does not parse gives what can be made out of its text
        (Unreadable). A playlist that the bound on items cuts is not read: it counts among those past
        the bound. An empty file (being made, or cut to nothing) is Unreadable. A file that is there
        and does not read at all is Failed, with the reason.
    */
    static PlaylistFileContent Read(const std::string& path);

    /** The call that reads the file's bytes, bounded, as foundation's ReadOutsideFile does (and throws). */
    using ReadCall = std::string (*)(const std::string& path, std::size_t maxBytes);
    /** Makes call the one of every later reading of the process (a test's disk that fails); returns the one before. */
    static ReadCall SetReadCall(ReadCall call);

    /** What tells that the file at path changed: its identity, size and modification time; empty when none. */
    static std::string Stamp(const std::string& path);

    /** The full path that a stored item path names, against the canonical presets root (empty: none). */
    static std::string FullPath(const std::string& root, const std::string& stored);
    /** The text that stores a full path: relative to the root when it lies below it, else the path. */
    static std::string StoredPath(const std::string& root, const std::string& full);

    /** A change of the playlists read from the file; false when it changes nothing. */
    using Change = std::function<bool(std::vector<PlaylistFileEntry>& playlists)>;
    /**
        Adds to the playlists read from a file that is not read whole, or to those of a file that is
        made now, the playlists and items that the program holds and the file lacks.
    */
    using Supplement = std::function<void(std::vector<PlaylistFileEntry>& playlists)>;

    /** What became of a change. */
    struct Outcome
    {
        /** The file holds the change (or needed none). */
        bool made = false;
        /** Why the change was not made. */
        std::string reason;
        /** What the user is to know besides: the copy kept of a file that did not parse whole. */
        std::string notice;
        /** The file as it is now, once the change is made. */
        PlaylistFileContent content;
    };

    /**
        Changes the file at path: takes its lock (waiting at most kLockWait for another program's
        change), reads it, applies change, and puts the result in place by a rename; a file that did
        not exist is made. Nothing is written when change changes nothing, when the file cannot be
        read (Failed), or when the change cannot be made whole (the file then stays as it was). A
        file that is not read whole, or an empty one where the program holds playlists of the user's,
        is first kept as a copy beside it, once for each such file.
    */
    static Outcome ChangeFile(const std::string& path, const Change& change, const Supplement& supplement = {});

    /**
        Makes the file at path with text, unless a file with content is there (made meanwhile by
        another program): true when it is there now; reason says why not.
    */
    static bool CreateFile(const std::string& path, const std::string& text, std::string& reason);
};
} // namespace Brivant::JuceBrivantLib
