#include "basictools_xml/xml_tools.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "basictools/CException.h"
#include "foundation/FileReading.h"
#include "foundation/XmlNesting.h"

namespace Brivant::xml_tools
{
bool ParseBoolAttribute(const std::string& value, const std::string& nodeName, const std::string& attributeName)
{
    if (value == "0")
        return false;
    if (value == "1")
        return true;
    BRIVANT_THROW("Invalid argument for attribute " + attributeName + " in node " + nodeName + ": required 0 or 1");
}

bool GetBoolAttribute(const XmlAttribute* attribute, const std::string& nodeName)
{
    if (attribute == nullptr)
        BRIVANT_THROW("Attribute empty for node " + nodeName);
    return ParseBoolAttribute(attribute->value(), nodeName, attribute->name());
}

bool GetBoolAttributeWithConstants(const XmlAttribute* attribute, const std::string& nodeName,
                                   const std::map<std::string, double>& constants)
{
    if (attribute == nullptr)
        BRIVANT_THROW("Attribute empty for node " + nodeName);
    const std::string value = attribute->value();
    const auto constant = constants.find(value);
    if (constant == constants.end())
        return ParseBoolAttribute(value, nodeName, attribute->name());
    const double rounded = std::round(constant->second);
    const std::string text = std::isfinite(rounded) ? std::to_string(static_cast<long long>(rounded)) : value;
    return ParseBoolAttribute(text, nodeName, attribute->name());
}

void CheckRequiredAttribute(const XmlAttribute* attribute, const char* file, int line, const std::string& attributeName)
{
    if (attribute == nullptr)
        throw CException("Attribute (" + attributeName + ") required not defined", file, line);
}

const XmlAttribute* RequiredAttribute(const XmlNode* node, const char* attributeName, const char* file, int line)
{
    return RequiredAttribute(node != nullptr ? node->first_attribute(attributeName) : nullptr, attributeName, file,
                             line);
}

const XmlAttribute* RequiredAttribute(const XmlAttribute* attribute, const std::string& attributeName, const char* file,
                                      int line)
{
    CheckRequiredAttribute(attribute, file, line, attributeName);
    return attribute;
}

XmlNode* LoadXmlDocument(const std::string& path, XmlDocument& document, std::string& buffer, std::size_t maxBytes)
{
    std::string text;
    if (!ReadRegularFile(path, maxBytes, text))
        return nullptr;
    // The lines are joined without their breaks.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    buffer += text;

    // An empty buffer has no first character to parse in place.
    if (buffer.empty())
        throw std::out_of_range("empty XML document " + path);
    // The parser recurses once per level: a deeper file would exhaust the stack.
    if (!XmlNestingWithin(buffer.c_str(), kMaxXmlNesting))
        throw std::runtime_error("XML elements nested deeper than " + std::to_string(kMaxXmlNesting) +
                                 " levels in " + path);
    document.parse<0>(&buffer[0]);
    for (XmlNode* node = document.first_node(); node != nullptr; node = node->next_sibling())
    {
        if (node->type() == rapidxml::node_element && std::string(node->name(), node->name_size()) == "rootnode")
            return node;
    }
    return nullptr;
}

XmlNode* CreateXmlDocument(XmlDocument*& document)
{
    if (document == nullptr)
        return nullptr;
    XmlNode* declaration = document->allocate_node(rapidxml::node_declaration);
    declaration->append_attribute(document->allocate_attribute("version", "1.0"));
    declaration->append_attribute(document->allocate_attribute("encoding", "utf-8"));
    document->append_node(declaration);
    XmlNode* root = document->allocate_node(rapidxml::node_element, "rootnode");
    document->append_node(root);
    return root;
}

namespace
{
/** path with every symbolic link followed to the file it finally names; false for a loop. */
bool FollowLinks(const boost::filesystem::path& path, boost::filesystem::path& target)
{
    constexpr int kMaxLinks = 40;
    target = path;
    for (int hop = 0; hop < kMaxLinks; ++hop)
    {
        boost::system::error_code error;
        if (!boost::filesystem::is_symlink(boost::filesystem::symlink_status(target, error)))
            return true;
        const boost::filesystem::path next = boost::filesystem::read_symlink(target, error);
        if (error)
            return false;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return false;
}

/**
    Writes text to a file that is open and empty and closes it, flushed (to the disk too when sync
    is set); false when any step failed.
*/
bool WriteAndClose(std::FILE* file, const std::string& text, bool sync)
{
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool flushed = std::fflush(file) == 0 && (!sync || ::fsync(::fileno(file)) == 0);
    const bool closed = std::fclose(file) == 0;
    return written && flushed && closed;
}

/** The model of a file's temporary names: "." + its name (shortened to fit) + ".xxxx-xxxx.tmp". */
constexpr const char* kTemporaryTail = ".%%%%-%%%%.tmp";
constexpr std::size_t kLongestName = 255;

/** What the temporary files of the file named name begin with. */
std::string TemporaryPrefix(const std::string& name)
{
    // A name near the system's limit leaves no room for the tail: its start serves.
    const std::size_t room = kLongestName - std::strlen(kTemporaryTail) - 2;
    return "." + name.substr(0, room) + ".";
}

/** True when name is one of the temporary names that begin with prefix. */
bool IsTemporaryName(const std::string& name, const std::string& prefix)
{
    const std::string tail = kTemporaryTail;
    if (name.size() != prefix.size() + tail.size() - 1 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t index = 1; index < tail.size(); ++index)
    {
        const char c = name[prefix.size() + index - 1];
        if (tail[index] == '%' ? !std::isxdigit(static_cast<unsigned char>(c)) : c != tail[index])
            return false;
    }
    return true;
}

bool SameFile(const struct stat& left, const struct stat& right)
{
    return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

/**
    Removes the temporary files of prefix in folder that a writer left behind: a writer holds its
    file locked until it is renamed, so one that can be locked belongs to a writer that died. Only
    the files of the user who saves go: another user's are theirs to remove (root's saves included).
*/
void RemoveAbandonedTemporaries(const boost::filesystem::path& folder, const std::string& prefix)
{
    boost::system::error_code error;
    for (boost::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        const std::string candidate = entry->path().string();
        if (!IsTemporaryName(entry->path().filename().string(), prefix))
            continue;
        const int descriptor = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat opened{};
        struct stat named{};
        if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::lstat(candidate.c_str(), &named) == 0 &&
            SameFile(opened, named))
            ::unlink(candidate.c_str());
        ::close(descriptor);
    }
}

/** A new temporary file of prefix in folder, open for writing and locked; -1 (errno set) when none can be made. */
int CreateLockedTemporary(const boost::filesystem::path& folder, const std::string& prefix, std::string& temporary)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        boost::system::error_code error;
        const boost::filesystem::path name = boost::filesystem::unique_path(prefix + (kTemporaryTail + 1), error);
        if (error)
        {
            errno = error.value();
            return -1;
        }
        const std::string candidate = (folder / name).string();
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0)
        {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR)
        {
        }
        // Taken for an abandoned file and removed between its creation and the lock: another name.
        struct stat opened{};
        struct stat named{};
        if (::fstat(descriptor, &opened) == 0 && ::lstat(candidate.c_str(), &named) == 0 && SameFile(opened, named))
        {
            temporary = candidate;
            return descriptor;
        }
        ::close(descriptor);
    }
    errno = EEXIST;
    return -1;
}

/**
    Gives the new file at descriptor the owner and group of the file it replaces, where the saving
    user may (root may give both, another user a group of its own), then its mode: the owner's
    change comes first, as it clears the set-id bits.
*/
void KeepOwnerAndMode(int descriptor, const struct stat& replaced)
{
    struct stat made{};
    if (::fstat(descriptor, &made) == 0 && (made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) &&
        ::fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0 && made.st_gid != replaced.st_gid)
        ::fchown(descriptor, static_cast<uid_t>(-1), replaced.st_gid);
    ::fchmod(descriptor, replaced.st_mode & 07777);
}

/** Writes all of text to descriptor; false (errno set) when a write fails. */
bool WriteWhole(int descriptor, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size())
    {
        const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}
} // namespace

bool SaveXmlDocument(const std::string& path, const XmlDocument* document)
{
    if (document == nullptr)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::string text;
    rapidxml::print(std::back_inserter(text), *document);
    return WriteAndClose(file, text, false);
}

bool ReplaceTextFile(const std::string& path, const std::string& text)
{
    boost::filesystem::path target;
    if (!FollowLinks(path, target))
    {
        errno = ELOOP;
        return false;
    }
    const boost::filesystem::path folder = target.has_parent_path() ? target.parent_path() : boost::filesystem::path(".");
    const std::string prefix = TemporaryPrefix(target.filename().string());
    RemoveAbandonedTemporaries(folder, prefix);

    // A folder that takes no new file fails the save: the target is never written in place, where a
    // full disk or a kill would leave it cut.
    std::string temporary;
    const int descriptor = CreateLockedTemporary(folder, prefix, temporary);
    if (descriptor < 0)
        return false;
    struct stat targetStatus{};
    if (::stat(target.c_str(), &targetStatus) == 0)
        KeepOwnerAndMode(descriptor, targetStatus);

    const bool replaced = WriteWhole(descriptor, text) && ::fsync(descriptor) == 0 &&
                          ::rename(temporary.c_str(), target.c_str()) == 0;
    const int error = errno;
    // The lock is held until the temporary file is renamed or removed.
    if (!replaced)
        ::unlink(temporary.c_str());
    ::close(descriptor);
    errno = error;
    return replaced;
}

bool ReplaceXmlDocument(const std::string& path, const XmlDocument* document)
{
    if (document == nullptr)
        return false;
    std::string text;
    rapidxml::print(std::back_inserter(text), *document);
    return ReplaceTextFile(path, text);
}

namespace
{
/** A copy of text (size characters and the zero that ends them) in document's pool. */
char* CopyText(XmlDocument& document, const char* text, std::size_t size)
{
    return document.allocate_string(text, size + 1);
}
} // namespace

XmlNode* CopyXmlNode(XmlDocument& document, const XmlNode* node)
{
    XmlNode* copy = document.allocate_node(node->type());
    copy->name(CopyText(document, node->name(), node->name_size()), node->name_size());
    copy->value(CopyText(document, node->value(), node->value_size()), node->value_size());
    for (const XmlAttribute* attribute = node->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
        copy->append_attribute(document.allocate_attribute(
            CopyText(document, attribute->name(), attribute->name_size()),
            CopyText(document, attribute->value(), attribute->value_size()), attribute->name_size(),
            attribute->value_size()));
    // The nesting is that of a file already checked against kMaxXmlNesting.
    for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
        copy->append_node(CopyXmlNode(document, child));
    return copy;
}

void AddXmlAttribute(XmlDocument& document, XmlNode* node, const std::string& name, const std::string& value)
{
    // A NUL byte would end the printed file early: no reader could take it back.
    if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
        BRIVANT_THROW("A NUL byte in the value of attribute " + name.substr(0, name.find('\0')));
    char* nameCopy = document.allocate_string(name.c_str(), name.size() + 1);
    char* valueCopy = document.allocate_string(value.c_str(), value.size() + 1);
    node->append_attribute(document.allocate_attribute(nameCopy, valueCopy, name.size(), value.size()));
}
} // namespace Brivant::xml_tools
