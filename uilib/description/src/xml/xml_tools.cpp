#include "description/xml/xml_tools.h"

#include <unistd.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "basictools/CException.h"
#include "foundation/FileReading.h"
#include "foundation/FileReplacement.h"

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

XmlBounds WrittenFileNodes()
{
    XmlBounds bounds;
    bounds.maxNodes = std::numeric_limits<std::size_t>::max();
    bounds.bytesPerNode = 8;
    return bounds;
}

XmlNode* LoadXmlDocument(const std::string& path, XmlDocument& document, std::string& buffer, std::size_t maxBytes,
                         const XmlBounds& nodes)
{
    std::string text;
    if (!ReadRegularFile(path, maxBytes, text))
        return nullptr;
    // The lines are joined without their breaks.
    std::remove_copy(text.begin(), text.end(), std::back_inserter(buffer), '\n');

    // An empty buffer has no first character to parse in place.
    if (buffer.empty())
        throw std::out_of_range("empty XML document " + path);
    // The parser sees the joined text only once it is checked: it recurses once per level and
    // builds every node it meets.
    XmlBounds bounds = nodes;
    bounds.maxBytes = std::numeric_limits<std::size_t>::max();
    bounds.severalTopLevelElements = true;
    if (const std::string problem = FindXmlProblem(buffer, bounds); !problem.empty())
    {
        // The file's own lines tell where it is at fault, unless only the joining made it so.
        const std::string inFile = FindXmlProblem(text, bounds);
        throw std::runtime_error((inFile.empty() ? problem + " once its lines are joined" : inFile) + " in " + path);
    }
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
    const TemporaryNames names = HiddenTemporaryNames(target.filename().string());
    RemoveAbandonedFiles(folder.string(), names, AbandonedOwners::kThisUser);

    // A folder that takes no new file fails the save: the target is never written in place, where a
    // full disk or a kill would leave it cut.
    int error = 0;
    bool replaced = false;
    {
        ReplacementOptions options;
        options.keepOwner = true;
        FileReplacement file(target.string(), names, options);
        replaced = file.Write(text) && file.Sync() && file.Commit();
        error = file.Error();
    }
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
    // The nesting is that of a file already checked against kMaxXmlDepth.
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
