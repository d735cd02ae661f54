#pragma once

#include <cstddef>
#include <string>

namespace Brivant::UpdateManager
{
/** url without the user information of its authority, so that no password is logged. */
std::string UrlForLog(const std::string& url);

/** Outside text for a log line: at most maxLength bytes, control characters shown as '?'. */
std::string TextForLog(const std::string& text, size_t maxLength = 256);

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

/** True when the JSON text nests objects and lists at most maxDepth deep (strings are skipped). */
bool JsonDepthWithin(const std::string& text, int maxDepth);

/** Nesting limit of every JSON document the update manager reads. */
constexpr int kMaxJsonDepth = 64;
} // namespace Brivant::UpdateManager
