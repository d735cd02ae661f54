#pragma once

#include <string>

namespace Brivant::UpdateManager
{
/** url without the user information of its authority, so that no password is logged. */
std::string UrlForLog(const std::string& url);

/** True when text begins with prefix, ignoring ASCII case. */
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

/** True when the JSON text nests objects and lists at most maxDepth deep (strings are skipped). */
bool JsonDepthWithin(const std::string& text, int maxDepth);

/** Nesting limit of every JSON document the update manager reads. */
constexpr int kMaxJsonDepth = 64;
} // namespace Brivant::UpdateManager
