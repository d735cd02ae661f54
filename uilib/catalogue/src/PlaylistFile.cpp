#include "catalogue/PlaylistFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "basictools/CheckedNumbers.h"
#include "description/xml/xml_tools.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
/** Logs at error on "gui" behind the reader's and writer's prefix: the source, the line and the operation. */
template <typename... Args>
void LogLocated(int line, const char* operation, const Args&... parts)
{
    BrivantLog("gui", kLogError, "PlaylistComponent", ":", line, " [ ", operation, " ] ", parts...);
}

std::string AttributeValue(const xml_tools::XmlAttribute* attribute)
{
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

bool IsNamed(const xml_tools::XmlNode* node, const char* name)
{
    return node->type() == rapidxml::node_element && std::string(node->name(), node->name_size()) == name;
}

/** What a node that the format does not know is, for the log. */
std::string NodeText(const xml_tools::XmlNode* node)
{
    if (node->type() == rapidxml::node_element)
        return "the element <" + std::string(node->name(), node->name_size()) + ">";
    return node->type() == rapidxml::node_cdata ? "character data" : "text";
}

/**
    A node that a lenient reading does not understand: the reading is not whole (damaged set); the
    first one of a reading is logged.
*/
void NotUnderstood(const xml_tools::XmlNode* node, const xml_tools::XmlNode* parent, bool& damaged)
{
    if (!damaged)
        LogLocated(__LINE__, "ParseFromFile", " Not understood, so the file is not read whole: ", NodeText(node),
                   parent != nullptr ? " in " + NodeText(parent) : std::string());
    damaged = true;
}

int ReadNumber(const std::string& text)
{
    return CheckedNumbers::ReadInt(text, INT_MIN, INT_MAX);
}

bool HoldsNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

/**
    Reads the "playlist" elements below root into content.entries, as far as the bounds; returns the
    first playlist element that is not read (null when every one was). Strictly, the first fault
    throws (a missing attribute, a factory value other than "0" or "1") and a playlist cut by the
    bound on items is read as far as the bound; otherwise a faulty playlist or item is left out
    (damaged is set) and a playlist that the bound cuts is not read.
*/
xml_tools::XmlNode* ReadPlaylists(xml_tools::XmlNode* root, const std::string& path, bool strict, bool firstOnly,
                                  PlaylistFileContent& content, bool& damaged)
{
    const char* const operation = "ParseFromFile";
    std::size_t items = 0;
    for (xml_tools::XmlNode* node = root->first_node(); node != nullptr; node = node->next_sibling())
    {
        if (!IsNamed(node, "playlist"))
        {
            // What the format does not know may be a playlist whose tag was damaged.
            if (!strict)
                NotUnderstood(node, root, damaged);
            continue;
        }
        if (content.entries.size() == PlaylistFile::kMaxPlaylists)
        {
            LogLocated(__LINE__, operation, " The file holds more than ", PlaylistFile::kMaxPlaylists,
                       " playlists, read as far as the last of them; the others are kept as they are: ", path);
            content.read = PlaylistFileRead::Cut;
            return node;
        }
        const xml_tools::XmlAttribute* idx = node->first_attribute("idx");
        const xml_tools::XmlAttribute* name = node->first_attribute("name");
        if (strict)
        {
            xml_tools::RequiredAttribute(idx, "idx");
            xml_tools::RequiredAttribute(name, "name");
        }
        else if (idx == nullptr || name == nullptr)
        {
            LogLocated(__LINE__, operation, " Playlist skipped, it lacks its number or its name");
            damaged = true;
            continue;
        }
        PlaylistFileEntry entry;
        entry.name = AttributeValue(name);
        // "&#0;" reads as a NUL byte, which no name in the catalogue can hold.
        if (HoldsNul(entry.name))
        {
            LogLocated(__LINE__, operation, " Playlist skipped, its name holds a NUL byte");
            damaged = true;
            continue;
        }
        entry.idx = ReadNumber(AttributeValue(idx));
        if (const xml_tools::XmlAttribute* factory = node->first_attribute("factory"))
        {
            const std::string value = AttributeValue(factory);
            if (strict)
                entry.factory = xml_tools::ParseBoolAttribute(value, "factory", "factory");
            else if (value == "0" || value == "1")
                entry.factory = value == "1";
            else
            {
                // What the value was meant to say, as far as it tells.
                entry.factory = value == "true";
                LogLocated(__LINE__, operation, " Playlist ", entry.name, " : the factory attribute is not 0 or 1");
                damaged = true;
            }
        }
        else
            BrivantLog("gui", kLogError,
                       "[XML] Playlist file : you should define a factory attribute for each playlist");
        // The items take the room they use: a file of many empty playlists reserves nothing for them.
        for (xml_tools::XmlNode* itemNode = node->first_node(); itemNode != nullptr;
             itemNode = itemNode->next_sibling())
        {
            if (!IsNamed(itemNode, "item"))
            {
                if (!strict)
                    NotUnderstood(itemNode, node, damaged);
                continue;
            }
            if (!strict && itemNode->first_node() != nullptr)
                NotUnderstood(itemNode->first_node(), itemNode, damaged);
            if (items == PlaylistFile::kMaxItems)
            {
                LogLocated(__LINE__, operation, " The file holds more than ", PlaylistFile::kMaxItems,
                           " playlist items, read as far as the last of them; the others are kept as they are: ",
                           path);
                content.read = PlaylistFileRead::Cut;
                if (!strict)
                    return node;
                content.entries.push_back(std::move(entry));
                return nullptr;
            }
            const xml_tools::XmlAttribute* itemIdx = itemNode->first_attribute("idx");
            const xml_tools::XmlAttribute* itemPath = itemNode->first_attribute("path");
            if (strict)
            {
                xml_tools::RequiredAttribute(itemIdx, "idx");
                xml_tools::RequiredAttribute(itemPath, "path");
            }
            else if (itemIdx == nullptr || itemPath == nullptr)
            {
                LogLocated(__LINE__, operation, " Playlist item skipped, it lacks its slot or its path");
                damaged = true;
                continue;
            }
            const std::string stored = AttributeValue(itemPath);
            if (HoldsNul(stored))
            {
                LogLocated(__LINE__, operation, " Playlist item skipped, its path holds a NUL byte");
                damaged = true;
                continue;
            }
            entry.items.push_back({stored, ReadNumber(AttributeValue(itemIdx))});
            ++items;
            if (firstOnly)
                break;
        }
        content.entries.push_back(std::move(entry));
        if (firstOnly)
            break;
    }
    return nullptr;
}

/** The numbers of the playlist elements from first on. */
std::set<int> NumbersFrom(const xml_tools::XmlNode* first)
{
    std::set<int> numbers;
    for (const xml_tools::XmlNode* node = first; node != nullptr; node = node->next_sibling())
        if (IsNamed(node, "playlist"))
            if (const xml_tools::XmlAttribute* idx = node->first_attribute("idx"))
                numbers.insert(ReadNumber(AttributeValue(idx)));
    return numbers;
}

// Making out what a text that does not parse names ---------------------------------------------

/** The UTF-8 form of a code point (0 a NUL byte, as the parser makes it); nothing for one that is none. */
std::string Utf8(unsigned long code)
{
    std::string text;
    if (code == 0)
        return std::string(1, '\0');
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return text;
    if (code < 0x80)
        text += static_cast<char>(code);
    else if (code < 0x800)
    {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

/** An attribute value with its entities replaced, as the parser replaces them. */
std::string DecodeEntities(const std::string& value)
{
    static const std::pair<const char*, char> kNamed[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string text;
    text.reserve(value.size());
    for (std::size_t index = 0; index < value.size();)
    {
        if (value[index] != '&')
        {
            text += value[index++];
            continue;
        }
        bool replaced = false;
        for (const auto& [entity, character] : kNamed)
            if (value.compare(index, std::strlen(entity), entity) == 0)
            {
                text += character;
                index += std::strlen(entity);
                replaced = true;
                break;
            }
        const std::size_t end = value.find(';', index);
        if (!replaced && value.compare(index, 2, "&#") == 0 && end != std::string::npos && end - index <= 10)
        {
            const bool hexadecimal = index + 2 < end && (value[index + 2] == 'x' || value[index + 2] == 'X');
            const std::string digits = value.substr(index + (hexadecimal ? 3 : 2), end - index - (hexadecimal ? 3 : 2));
            char* stop = nullptr;
            const unsigned long code = digits.empty() ? 0 : std::strtoul(digits.c_str(), &stop, hexadecimal ? 16 : 10);
            if (!digits.empty() && stop != nullptr && *stop == '\0')
            {
                text += Utf8(code);
                index = end + 1;
                replaced = true;
            }
        }
        if (!replaced)
            text += value[index++];
    }
    return text;
}

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == ':' || c == '.';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/** The tag at text[at] ('<'): its name (closing: with '/' before it) and its attributes; at goes past it. */
struct Tag
{
    std::string name;
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attributes;

    const std::string* Find(const char* attribute) const
    {
        for (const auto& [name, value] : attributes)
            if (name == attribute)
                return &value;
        return nullptr;
    }
};

Tag ReadTag(const std::string& text, std::size_t& at)
{
    Tag tag;
    std::size_t index = at + 1;
    if (index < text.size() && text[index] == '/')
    {
        tag.closing = true;
        ++index;
    }
    while (index < text.size() && IsNameCharacter(text[index]))
        tag.name += text[index++];
    while (index < text.size() && text[index] != '>' && text[index] != '<')
    {
        if (IsBlank(text[index]) || text[index] == '/')
        {
            ++index;
            continue;
        }
        std::string name;
        while (index < text.size() && IsNameCharacter(text[index]))
            name += text[index++];
        if (name.empty())
        {
            ++index;
            continue;
        }
        while (index < text.size() && IsBlank(text[index]))
            ++index;
        if (index >= text.size() || text[index] != '=')
            continue;
        ++index;
        while (index < text.size() && IsBlank(text[index]))
            ++index;
        if (index >= text.size())
            break;
        const char quote = text[index];
        if (quote != '"' && quote != '\'')
            continue;
        const std::size_t end = text.find(quote, index + 1);
        // A value without its closing quote before the next tag ends its tag there.
        const std::size_t next = text.find('<', index + 1);
        if (end == std::string::npos || (next != std::string::npos && next < end))
        {
            index = next == std::string::npos ? text.size() : next;
            tag.attributes.clear();
            break;
        }
        tag.attributes.emplace_back(name, DecodeEntities(text.substr(index + 1, end - index - 1)));
        index = end + 1;
    }
    at = index < text.size() && text[index] == '>' ? index + 1 : index;
    return tag;
}

/** Skips what no tag holds (a comment, a section of character data, a declaration); false when text[at] opens a tag. */
bool SkipMarkup(const std::string& text, std::size_t& at)
{
    static const std::pair<const char*, const char*> kSkipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    for (const auto& [open, close] : kSkipped)
        if (text.compare(at, std::strlen(open), open) == 0)
        {
            const std::size_t end = text.find(close, at + std::strlen(open));
            at = end == std::string::npos ? text.size() : end + std::strlen(close);
            return true;
        }
    return false;
}

/**
    What a text that does not parse names: each "playlist" tag with a number and a name, and each
    "item" tag with a slot and a path after it, up to the closing tag or the next playlist; within
    the reading's bounds.
*/
void Salvage(const std::string& text, PlaylistFileContent& content)
{
    std::size_t items = 0;
    bool open = false;
    PlaylistFileEntry entry;
    const auto close = [&] {
        if (open)
            content.entries.push_back(std::move(entry));
        entry = PlaylistFileEntry();
        open = false;
    };
    for (std::size_t at = text.find('<'); at != std::string::npos && at < text.size(); at = text.find('<', at))
    {
        if (SkipMarkup(text, at))
            continue;
        const Tag tag = ReadTag(text, at);
        if (tag.name == "playlist" && tag.closing)
            close();
        else if (tag.name == "playlist")
        {
            close();
            const std::string* idx = tag.Find("idx");
            const std::string* name = tag.Find("name");
            if (idx == nullptr || name == nullptr || HoldsNul(*name))
                continue;
            if (content.entries.size() == PlaylistFile::kMaxPlaylists)
                break;
            entry.idx = ReadNumber(*idx);
            entry.name = *name;
            const std::string* factory = tag.Find("factory");
            entry.factory = factory != nullptr && (*factory == "1" || *factory == "true");
            open = true;
        }
        else if (tag.name == "item" && !tag.closing && open)
        {
            const std::string* idx = tag.Find("idx");
            const std::string* path = tag.Find("path");
            if (idx == nullptr || path == nullptr || HoldsNul(*path))
                continue;
            if (items == PlaylistFile::kMaxItems)
                break;
            entry.items.push_back({*path, ReadNumber(*idx)});
            ++items;
        }
        // The items after a tag of another name (a damaged playlist tag, say) belong to no playlist read.
        else if (!tag.closing && !tag.name.empty() && tag.name != "item" && tag.name != "rootnode")
            close();
    }
    close();
}

// The lock --------------------------------------------------------------------------------------

/** What tells that path is a symbolic link to nothing: the reason a change or a reading gives; empty when it is not. */
std::string DanglingLinkText(const std::string& path)
{
    struct stat link{};
    struct stat target{};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || ::stat(path.c_str(), &target) == 0 ||
        errno != ENOENT)
        return {};
    boost::system::error_code error;
    const boost::filesystem::path leadsTo = boost::filesystem::read_symlink(path, error);
    return "the file is a symbolic link to " + (error ? std::string("a file") : leadsTo.string()) +
           ", which does not exist";
}

bool SameFile(const struct stat& left, const struct stat& right)
{
    return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

/**
    The exclusive lock on the playlist file (flock(2)), which every change of it holds from its
    reading to its rename. The lock is on the file that the path names once it is held: a change
    that another program put in place meanwhile is a new file, which is locked in its turn. A file
    that is missing is made, empty, to be locked; a change that does not write it removes it again.
    (The foundation's FileLock suits a lock file, taken at once: this one waits, opens the file for
    reading only, and follows the file that a rename puts in place.)
*/
class ReplacedFileLock
{
public:
    ReplacedFileLock(const std::string& path, std::chrono::milliseconds wait) : mPath(path)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (int attempt = 0; attempt < 64 && mDescriptor < 0; ++attempt)
        {
            bool created = false;
            int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor < 0 && errno == ENOENT)
            {
                descriptor = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
                created = descriptor >= 0;
                if (descriptor < 0 && errno == EEXIST)
                {
                    // Not made because a link stands there, which leads nowhere: no file is made through it.
                    mError = DanglingLinkText(path);
                    if (!mError.empty())
                        return;
                    continue;
                }
            }
            if (descriptor < 0)
            {
                mError = std::strerror(errno);
                return;
            }
            struct stat opened{};
            if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode))
            {
                ::close(descriptor);
                mError = "it is not a regular file";
                return;
            }
            if (!Lock(descriptor, deadline))
            {
                ::close(descriptor);
                if (mError.empty())
                    mError = "another program is changing the file and did not end in time";
                return;
            }
            // Replaced (or removed) while this one waited: the file the path names now is locked.
            struct stat named{};
            if (::stat(path.c_str(), &named) != 0 || !SameFile(opened, named))
            {
                ::close(descriptor);
                continue;
            }
            mDescriptor = descriptor;
            mCreated = created;
        }
        if (mDescriptor < 0 && mError.empty())
            mError = "it is replaced too often to be locked";
    }
    ~ReplacedFileLock()
    {
        if (mDescriptor >= 0)
            ::close(mDescriptor);
    }
    ReplacedFileLock(const ReplacedFileLock&) = delete;
    ReplacedFileLock& operator=(const ReplacedFileLock&) = delete;

    bool IsHeld() const { return mDescriptor >= 0; }
    const std::string& Error() const { return mError; }
    /** True when the file was made to be locked and holds nothing. */
    bool Created() const { return mCreated; }
    /** The size of the locked file. */
    std::uint64_t Size() const
    {
        struct stat status{};
        return ::fstat(mDescriptor, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    }
    /** Removes the file that was made to be locked, when nothing was written to it. */
    void RemoveCreated()
    {
        struct stat opened{};
        struct stat named{};
        if (mCreated && ::fstat(mDescriptor, &opened) == 0 && opened.st_size == 0 &&
            ::stat(mPath.c_str(), &named) == 0 && SameFile(opened, named))
            ::unlink(mPath.c_str());
        mCreated = false;
    }

private:
    bool Lock(int descriptor, std::chrono::steady_clock::time_point deadline)
    {
        for (;;)
        {
            if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
                return true;
            // A file system without locks leaves the file to its writer alone.
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
            {
                mError = std::strerror(errno);
                return false;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string mPath;
    int mDescriptor = -1;
    bool mCreated = false;
    std::string mError;
};

// The copy of a damaged file ------------------------------------------------------------------

/** The damaged files a copy was kept of, by stamp, so that each is kept once. */
class KeptCopies
{
public:
    static KeptCopies& Instance()
    {
        static KeptCopies copies;
        return copies;
    }
    /** A file without a stamp is never one a copy was kept of. */
    bool Has(const std::string& stamp)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return !stamp.empty() && mStamps.count(stamp) != 0;
    }
    void Add(const std::string& stamp)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStamps.insert(stamp);
    }

private:
    std::mutex mMutex;
    std::set<std::string> mStamps;
};

std::string TimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

/**
    Keeps the file at path as it is under a name beside it that tells the time: a second name of
    the same file (nothing is copied), or where the file system has none, a copy. The name of the
    copy; empty (reason set) when none could be made.
*/
std::string KeepCopy(const std::string& path, std::string& reason)
{
    const std::string base = path + ".damaged-" + TimeText();
    for (int number = 1; number < 100; ++number)
    {
        const std::string copy = number == 1 ? base : base + "-" + std::to_string(number);
        // The file the path names: through a symbolic link, not the link.
        if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, copy.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return copy;
        if (errno == EEXIST)
            continue;
        std::string text;
        struct stat status{};
        try
        {
            if (::stat(path.c_str(), &status) != 0 ||
                !ReadRegularFile(path, static_cast<std::size_t>(status.st_size) + 1, text))
            {
                reason = std::strerror(errno);
                return {};
            }
        }
        catch (const FileRefused& refused)
        {
            reason = refused.what();
            return {};
        }
        // The name tells the time of this save: no other file takes it.
        errno = 0;
        if (xml_tools::ReplaceTextFile(copy, text))
            return copy;
        reason = errno != 0 ? std::strerror(errno) : "the copy cannot be written";
        return {};
    }
    reason = "no free name for a copy";
    return {};
}

std::atomic<PlaylistFile::ReadCall> sReadCall{&ReadOutsideFile};

/** The system's reason in a refusal of the reader ("Cannot read <path> : <reason>"), else the refusal. */
std::string RefusalReason(const FileRefused& refused, const std::string& path)
{
    const std::string text = refused.what();
    const std::string prefix = "Cannot read " + path + " : ";
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

/** Whether path names a regular file within the reading's bound: a refusal of it is a failed read. */
bool IsRegularWithinBound(const std::string& path)
{
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0 &&
           static_cast<std::uint64_t>(status.st_size) <= xml_tools::kMaxXmlFileBytes;
}

/** The file is there and could not be read: nothing of it is known. */
void Fail(PlaylistFileContent& content, const std::string& path, const std::string& failure)
{
    content.entries.clear();
    content.unreadNumbers.clear();
    content.read = PlaylistFileRead::Failed;
    content.failure = failure;
    BrivantLog("preset", kLogError, "[Playlist] The playlist file cannot be used, ", failure,
               ": the catalogue keeps its playlists, and the file is left as it is : ", path);
}

/** The reading is not whole: what could be read of it is read. */
void NotWhole(PlaylistFileContent& content, const std::string& path, const std::string& why)
{
    content.read = PlaylistFileRead::Unreadable;
    BrivantLog("preset", kLogError, "[Playlist] The playlist file cannot be read whole: ", why, "; ",
               content.entries.size(),
               " playlists could be read of it, the catalogue keeps those it holds besides, and the file is kept as "
               "a copy before it is written again : ",
               path);
}

/** A refusal of the reader: a failed read of a regular file, else a file refused for its kind or size. */
void Refused(PlaylistFileContent& content, const std::string& path, const FileRefused& refused)
{
    LogLocated(__LINE__, "ParseFromFile", " ", refused.what());
    if (IsRegularWithinBound(path))
    {
        Fail(content, path, "the file cannot be read (" + RefusalReason(refused, path) + ")");
        return;
    }
    content.entries.clear();
    content.unreadNumbers.clear();
    NotWhole(content, path, refused.what());
}

/**
    Reads the file at path (which exists) for the catalogue or a change; the document holds what is
    not read. The stamp that content holds stays.
*/
void ReadInto(const std::string& path, xml_tools::XmlDocument& document, std::string& buffer,
              PlaylistFileContent& content, xml_tools::XmlNode*& firstUnread)
{
    content.entries.clear();
    content.unreadNumbers.clear();
    content.read = PlaylistFileRead::Whole;
    content.failure.clear();
    firstUnread = nullptr;
    // The bytes as the disk gives them: a read that fails is told from a text that does not parse.
    std::string text;
    try
    {
        text = sReadCall.load()(path, xml_tools::kMaxXmlFileBytes);
    }
    catch (const FileRefused& refused)
    {
        Refused(content, path, refused);
        return;
    }
    if (text.empty())
    {
        NotWhole(content, path, "it is empty: cut to nothing, or being made");
        return;
    }
    bool damaged = false;
    try
    {
        xml_tools::XmlNode* root = xml_tools::LoadXmlDocument(path, document, buffer, xml_tools::kMaxXmlFileBytes,
                                                              xml_tools::WrittenFileNodes());
        if (root == nullptr)
            throw std::runtime_error("no rootnode element");
        for (const xml_tools::XmlNode* node = document.first_node(); node != nullptr; node = node->next_sibling())
            if (node != root)
                NotUnderstood(node, nullptr, damaged);
        firstUnread = ReadPlaylists(root, path, false, false, content, damaged);
        content.unreadNumbers = NumbersFrom(firstUnread);
    }
    catch (const FileRefused& refused)
    {
        firstUnread = nullptr;
        Refused(content, path, refused);
        return;
    }
    catch (const std::exception& error)
    {
        // What the parser could not take: what the text names is made out of it.
        BrivantLog("gui", kLogError, "[XML] Error on parse playlist file ", path, " : ", error.what());
        content.entries.clear();
        content.unreadNumbers.clear();
        firstUnread = nullptr;
        Salvage(text, content);
        NotWhole(content, path, error.what());
        return;
    }
    if (damaged)
        NotWhole(content, path, "it holds what the format does not allow");
}

void AppendPlaylist(xml_tools::XmlDocument& document, xml_tools::XmlNode* root, const PlaylistFileEntry& playlist)
{
    xml_tools::XmlNode* element = document.allocate_node(rapidxml::node_element, "playlist");
    root->append_node(element);
    xml_tools::AddXmlAttribute(document, element, "idx", std::to_string(playlist.idx));
    xml_tools::AddXmlAttribute(document, element, "name", playlist.name);
    xml_tools::AddXmlAttribute(document, element, "factory", playlist.factory ? "1" : "0");
    for (const PlaylistFileItem& slot : playlist.items)
    {
        xml_tools::XmlNode* item = document.allocate_node(rapidxml::node_element, "item");
        element->append_node(item);
        xml_tools::AddXmlAttribute(document, item, "idx", std::to_string(slot.idx));
        xml_tools::AddXmlAttribute(document, item, "path", slot.path);
    }
}
} // namespace

PlaylistFileRead PlaylistFile::ReadStrictly(const std::string& path, std::vector<PlaylistFileEntry>& entries,
                                            bool firstOnly)
{
    // The playlists read before an error stay in entries.
    PlaylistFileContent content;
    content.read = PlaylistFileRead::Whole;
    content.entries.reserve(128);
    try
    {
        boost::system::error_code error;
        if (path.empty() || !boost::filesystem::exists(path, error))
        {
            BrivantLog("gui", kLogInfo, "PlaylistComponent", ":", __LINE__, " [ ", "ParseFromFile", " ] ",
                       " File not found : ", path);
            entries = std::move(content.entries);
            return PlaylistFileRead::Missing;
        }
        xml_tools::XmlDocument document;
        std::string buffer;
        xml_tools::XmlNode* root = xml_tools::LoadXmlDocument(path, document, buffer, xml_tools::kMaxXmlFileBytes,
                                                              xml_tools::WrittenFileNodes());
        if (root == nullptr)
        {
            LogLocated(__LINE__, "ParseFromFile", " Error on opening playlist XML file : ", path);
            entries = std::move(content.entries);
            return PlaylistFileRead::Unreadable;
        }
        bool damaged = false;
        ReadPlaylists(root, path, true, firstOnly, content, damaged);
        entries = std::move(content.entries);
        return content.read;
    }
    catch (const std::exception& exception)
    {
        BrivantLog("gui", kLogError, "[XML] Error on parse playlist file ", path, " : ", exception.what());
    }
    catch (...)
    {
        BrivantLog("gui", kLogError, "[XML] Error on parse playlist file ", path);
    }
    entries = std::move(content.entries);
    return PlaylistFileRead::Unreadable;
}

PlaylistFileContent PlaylistFile::Read(const std::string& path)
{
    PlaylistFileContent content;
    if (path.empty())
        return content;
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
    {
        const int error = errno;
        const std::string dangling = DanglingLinkText(path);
        if (!dangling.empty())
            Fail(content, path, dangling);
        else if (error != ENOENT)
            Fail(content, path, std::string("the file cannot be read (") + std::strerror(error) + ")");
        return content;
    }
    content.stamp = Stamp(path);
    // An empty file is one being made, or one cut to nothing: no reason to take the playlists for gone.
    if (S_ISREG(status.st_mode) && status.st_size == 0)
    {
        NotWhole(content, path, "it is empty: cut to nothing, or being made");
        return content;
    }
    xml_tools::XmlDocument document;
    std::string buffer;
    xml_tools::XmlNode* firstUnread = nullptr;
    ReadInto(path, document, buffer, content, firstUnread);
    return content;
}

PlaylistFile::ReadCall PlaylistFile::SetReadCall(ReadCall call)
{
    return sReadCall.exchange(call);
}

std::string PlaylistFile::Stamp(const std::string& path)
{
    struct stat status{};
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return {};
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" + std::to_string(status.st_size) +
           ":" + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
}

std::string PlaylistFile::FullPath(const std::string& root, const std::string& stored)
{
    if (root.empty())
        return stored;
    // The root, a separator and the stored text, with the separators that doubles leaves made single.
    const std::string joined = root + "/" + stored;
    std::string full;
    full.reserve(joined.size());
    for (const char c : joined)
        if (c != '/' || full.empty() || full.back() != '/')
            full += c;
    return full;
}

std::string PlaylistFile::StoredPath(const std::string& root, const std::string& full)
{
    if (!root.empty() && full.size() > root.size() && full.compare(0, root.size(), root) == 0 &&
        (full[root.size()] == '/' || root.back() == '/'))
        return full.substr(root.back() == '/' ? root.size() - 1 : root.size());
    return full;
}

PlaylistFile::Outcome PlaylistFile::ChangeFile(const std::string& path, const Change& change,
                                               const Supplement& supplement)
{
    Outcome outcome;
    if (path.empty())
    {
        outcome.reason = "no playlist file is set up";
        return outcome;
    }
    ReplacedFileLock lock(path, kLockWait);
    if (!lock.IsHeld())
    {
        outcome.reason = lock.Error();
        return outcome;
    }
    xml_tools::XmlDocument source;
    std::string buffer;
    xml_tools::XmlNode* firstUnread = nullptr;
    PlaylistFileContent& content = outcome.content;
    content.stamp = Stamp(path);
    // Empty: made now to be locked, left so by a program that ended as it made it, or cut to nothing.
    const bool emptied = lock.Size() == 0 && !lock.Created();
    if (lock.Size() == 0)
        content.read = PlaylistFileRead::Missing;
    else
        ReadInto(path, source, buffer, content, firstUnread);
    // Nothing of the file is known: writing it would lose what it holds.
    if (content.read == PlaylistFileRead::Failed)
    {
        outcome.reason = content.failure;
        return outcome;
    }
    // A file made now, or one that is not read whole, keeps what the program holds and it lacks.
    bool damaged = content.read == PlaylistFileRead::Unreadable;
    if ((damaged || content.read == PlaylistFileRead::Missing) && supplement)
        supplement(content.entries);
    // An empty file beside playlists of the user's lost them: it is kept like a damaged one.
    if (emptied && std::any_of(content.entries.begin(), content.entries.end(),
                               [](const PlaylistFileEntry& playlist) { return !playlist.factory; }))
    {
        BrivantLog("preset", kLogError, "[Playlist] The playlist file is empty, while the catalogue holds playlists of "
                   "the user's: it is kept as a copy before it is written again with them : ", path);
        damaged = true;
    }

    bool changed = false;
    try
    {
        changed = change(content.entries);
    }
    catch (const std::exception& error)
    {
        lock.RemoveCreated();
        outcome.reason = error.what();
        return outcome;
    }
    if (!changed)
    {
        lock.RemoveCreated();
        outcome.made = true;
        return outcome;
    }

    // A file that is not read whole is written again only once it is kept as it was.
    if (damaged && !KeptCopies::Instance().Has(content.stamp))
    {
        std::string why;
        const std::string copy = KeepCopy(path, why);
        if (copy.empty())
        {
            outcome.reason = "the file cannot be read whole, and no copy of it can be kept: " + why;
            return outcome;
        }
        KeptCopies::Instance().Add(content.stamp);
        outcome.notice = "The playlist file " + path + " could not be read whole: it is kept as " + copy +
                         ", and written again with what could be read of it and the playlists and items that the "
                         "catalogue holds besides";
        BrivantLog("preset", kLogWarning, "[Playlist] ", outcome.notice);
    }

    try
    {
        auto document = std::make_unique<xml_tools::XmlDocument>();
        xml_tools::XmlDocument* pointer = document.get();
        xml_tools::XmlNode* root = xml_tools::CreateXmlDocument(pointer);
        if (root == nullptr)
        {
            LogLocated(__LINE__, "SaveToFile", " Error on opening playlist XML document.");
            outcome.reason = "the document cannot be made";
            lock.RemoveCreated();
            return outcome;
        }
        for (const PlaylistFileEntry& playlist : content.entries)
            AppendPlaylist(*document, root, playlist);
        // What the reading did not take is written as it was read, the source document kept for it.
        for (xml_tools::XmlNode* node = firstUnread; node != nullptr;)
        {
            xml_tools::XmlNode* next = node->next_sibling();
            node->parent()->remove_node(node);
            root->append_node(node);
            node = next;
        }
        // Replaced whole or not at all: a failed write leaves the old file as it was.
        errno = 0;
        if (!xml_tools::ReplaceXmlDocument(path, document.get()))
        {
            outcome.reason = errno != 0 ? std::strerror(errno) : "the file cannot be written";
            LogLocated(__LINE__, "SaveToFile", " Failed to save playlist on file ", path);
            BrivantLog("gui", kLogError, "[XML] The playlist file is kept as it was : ", outcome.reason);
            lock.RemoveCreated();
            return outcome;
        }
    }
    catch (const std::exception& exception)
    {
        outcome.reason = exception.what();
        BrivantLog("gui", kLogError, "[XML] Error on write playlist file ", path, " : ", exception.what());
        lock.RemoveCreated();
        return outcome;
    }
    outcome.made = true;
    if (content.read != PlaylistFileRead::Cut)
        content.read = PlaylistFileRead::Whole;
    content.stamp = Stamp(path);
    return outcome;
}

bool PlaylistFile::CreateFile(const std::string& path, const std::string& text, std::string& reason)
{
    ReplacedFileLock lock(path, kLockWait);
    if (!lock.IsHeld())
    {
        reason = lock.Error();
        return false;
    }
    // Another program made it meanwhile: its file stays.
    if (lock.Size() != 0)
        return true;
    errno = 0;
    if (xml_tools::ReplaceTextFile(path, text))
        return true;
    reason = errno != 0 ? std::strerror(errno) : "the file cannot be written";
    lock.RemoveCreated();
    return false;
}
} // namespace Brivant::JuceBrivantLib
