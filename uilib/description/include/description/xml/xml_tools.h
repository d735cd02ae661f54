#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "description/xml/RapidXml.h"
#include "xmlcheck/XmlCheck.h"

namespace Brivant::xml_tools
{
using XmlDocument = rapidxml::xml_document<char>;
using XmlNode = rapidxml::xml_node<char>;
using XmlAttribute = rapidxml::xml_attribute<char>;

/** "0" is false and "1" true; anything else throws naming the attribute and the node. */
bool ParseBoolAttribute(const std::string& value, const std::string& nodeName, const std::string& attributeName);

/** The boolean value of an attribute; a missing attribute throws. */
bool GetBoolAttribute(const XmlAttribute* attribute, const std::string& nodeName);

/** As GetBoolAttribute, but a value naming a numeric constant uses that constant rounded to an integer. */
bool GetBoolAttributeWithConstants(const XmlAttribute* attribute, const std::string& nodeName,
                                   const std::map<std::string, double>& constants);

/** Throws "Attribute (name) required not defined" located at file and line when the attribute is missing. */
void CheckRequiredAttribute(const XmlAttribute* attribute, const char* file, int line, const std::string& attributeName);

/**
    The attribute named attributeName of node. A missing one throws the required-attribute error,
    located by default where this is called.
*/
const XmlAttribute* RequiredAttribute(const XmlNode* node, const char* attributeName,
                                      const char* file = __builtin_FILE(), int line = __builtin_LINE());

/** attribute itself, found by attributeName; a missing one throws as RequiredAttribute(node, ...). */
const XmlAttribute* RequiredAttribute(const XmlAttribute* attribute, const std::string& attributeName,
                                      const char* file = __builtin_FILE(), int line = __builtin_LINE());

/** The most bytes an XML file may hold unless its reader says otherwise: far beyond any real description. */
constexpr std::size_t kMaxXmlFileBytes = 64u << 20;

/**
    The bounds of the nodes of a file that the programs write themselves (MIDI configurations,
    playlists): no count of their own, but one node per eight bytes at the most, the least that any of
    theirs takes. A file of denser nodes (empty elements by the million) was not written by them, and
    the nodes of one read cost about twelve times its size at the most.
*/
XmlBounds WrittenFileNodes();

/**
    Reads the file at path into buffer (lines joined without their breaks) and parses it in place.
    Returns the top-level "rootnode", or null when the file cannot be opened or has none. The buffer
    must outlive the document. Only a regular file of at most maxBytes is read: any other file throws
    Brivant::FileRefused naming it, without blocking on a fifo. The joined text is checked before it
    is parsed (Brivant::FindXmlProblem, several top-level elements allowed, with the depth and node
    bounds of nodes): a text that fails throws std::runtime_error naming the reason, where in the
    file it lies and the file.
*/
XmlNode* LoadXmlDocument(const std::string& path, XmlDocument& document, std::string& buffer,
                         std::size_t maxBytes = kMaxXmlFileBytes, const XmlBounds& nodes = XmlBounds());

/**
    Appends the declaration (version "1.0", encoding "utf-8") and the element "rootnode" to the
    document and returns that element; null when there is no document.
*/
XmlNode* CreateXmlDocument(XmlDocument*& document);

/** Prints the document to path; false when there is no document or the file cannot be written. */
bool SaveXmlDocument(const std::string& path, const XmlDocument* document);

/**
    Prints the document to path without losing the previous file when the write fails: into a new
    file beside the target, renamed over it, with the target's permissions. A symbolic link is
    written through to the file it names (the link stays). A folder that takes no new file fails
    the save, the target as it was. False (errno telling why) when the file was not replaced.
*/
bool ReplaceXmlDocument(const std::string& path, const XmlDocument* document);

/**
    Writes text to path as ReplaceXmlDocument writes a document: into a new file beside the target,
    locked while it is written, flushed to the disk, then renamed over it. The new file keeps the
    target's mode and, where the saving user may set them, its owner and group. The temporary files
    that killed writers of this user left beside the target are removed first. False (errno telling
    why) when the file was not replaced whole; the target is then as it was.
*/
bool ReplaceTextFile(const std::string& path, const std::string& text);

/**
    A copy of node with its attributes and everything below it, names and values included, made in
    document's pool: it outlives the document node came from. Recursive, one level per element.
*/
XmlNode* CopyXmlNode(XmlDocument& document, const XmlNode* node);

/** Appends an attribute whose name and value are copied into the document's pool; a NUL byte in either throws. */
void AddXmlAttribute(XmlDocument& document, XmlNode* node, const std::string& name, const std::string& value);
} // namespace Brivant::xml_tools
