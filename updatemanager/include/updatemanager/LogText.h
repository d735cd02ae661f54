#pragma once

#include <cstddef>
#include <string>

namespace Brivant::UpdateManager
{
/**
    url without the user information of its authority, whether or not it parses: everything
    between "://" (or the start, for an address without scheme) and the last "@" goes, so that a
    password holding a raw "/", "#", "?" or "@" is dropped whole. An "@" further on (in a path or
    a query) takes the text before it along: the log loses a host, never a password.
*/
std::string WithoutUserInfo(const std::string& url);

/** url as a log line shows it: without user information (WithoutUserInfo), then as TextForLog. */
std::string UrlForLog(const std::string& url);

/**
    Outside text (from a server, a package, a system error) for a log line: the user information
    of any address in it dropped, every control character (line breaks and tabs included) written
    as "\xhh" the way the log writes the others, and at most maxLength bytes followed by "...".
    So no such text can start a line of the log, let alone one that passes for an entry.
*/
std::string TextForLog(const std::string& text, size_t maxLength = 256);

/** An outside path as the log writes paths: in double quotes, "&" before every '"' or '&', then as TextForLog. */
std::string PathForLog(const std::string& path);

/** True when text begins with prefix, ignoring ASCII case. */
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

/** True when url begins with a scheme: letters followed by "://". */
bool HasScheme(const std::string& url);

/**
    A local file name made of a name the server chose: letters, digits and "._-+%" are kept, any
    other byte becomes '_', a leading '-' becomes '_', and a name longer than maxLength keeps its
    end (where the extension is). "." and ".." give an empty name.
*/
std::string SafeFileName(const std::string& name, size_t maxLength = 128);

/** True when name is one that SafeFileName keeps as it is (and not empty): nothing in it can split or quote a word. */
bool IsSafeFileName(const std::string& name);

/** Limits of every JSON document the update manager reads. */
struct JsonLimits
{
    /** Nesting of objects and lists. */
    int mMaxDepth = 64;
    /**
        Values (members and elements): each becomes a node of a few hundred bytes, so this keeps
        the parsed tree within a few megabytes whatever the text holds.
    */
    size_t mMaxValues = 20000;
};

/** The limits in force. */
constexpr JsonLimits kJsonLimits{};

/**
    Whether the JSON text keeps within limits (strings are skipped); when not, reason says which
    limit it passes.
*/
bool JsonWithinLimits(const std::string& text, const JsonLimits& limits, std::string& reason);
} // namespace Brivant::UpdateManager
