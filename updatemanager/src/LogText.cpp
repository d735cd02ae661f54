/*
 * Prepares outside text for log lines and file names, and measures JSON text before it is parsed.
 * The log functions meet in TextForLog, which masks user information, cuts the text and then
 * escapes control bytes; the URL and path variants do their own step first and pass the result on.
 * The JSON check is a single pass over the raw bytes that builds no tree.
 */
#include "updatemanager/LogText.h"

#include <cctype>

namespace Brivant::UpdateManager
{
namespace
{
// Where the authority of url starts: after its "://", or at the start when it names no scheme.
size_t AuthorityStart(const std::string& url, size_t from = 0)
{
    const size_t schemeEnd = url.find("://", from);
    return schemeEnd == std::string::npos ? from : schemeEnd + 3;
}

// Drops the user information of every address in text: from each "://" to the last "@" before
// the next blank.
std::string WithoutEmbeddedUserInfo(const std::string& text)
{
    std::string result;
    size_t copied = 0;
    for (size_t scheme = text.find("://"); scheme != std::string::npos; scheme = text.find("://", scheme + 3))
    {
        const size_t start = scheme + 3;
        const size_t end = text.find_first_of(" \t\r\n", start);
        const size_t at = text.rfind('@', end == std::string::npos ? std::string::npos : end - 1);
        if (at == std::string::npos || at < start || start < copied)
            continue;
        result.append(text, copied, start - copied);
        copied = at + 1;
    }
    return copied == 0 ? text : result + text.substr(copied);
}
} // namespace

std::string WithoutUserInfo(const std::string& url)
{
    const size_t start = AuthorityStart(url);
    const size_t at = url.rfind('@');
    if (at == std::string::npos || at < start)
        return url;
    return url.substr(0, start) + url.substr(at + 1);
}

std::string UrlForLog(const std::string& url)
{
    // User information goes first because TextForLog masks only after a "://"; user:pw@host
    // without a scheme would otherwise be logged whole.
    return TextForLog(WithoutUserInfo(url), 2048);
}

std::string TextForLog(const std::string& text, size_t maxLength)
{
    static constexpr char kHex[] = "0123456789abcdef";
    // Masking comes before the cut: a cut between password and '@' would remove the mark that the
    // masking looks for.
    const std::string masked = WithoutEmbeddedUserInfo(text);
    const std::string kept = masked.substr(0, maxLength);
    std::string shown;
    shown.reserve(kept.size());
    for (const char c : kept)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
        {
            // A newline becomes the four characters \x0a, so outside text cannot start a log line
            // of its own. The shown text can therefore exceed maxLength.
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
        }
        else
        {
            shown += c;
        }
    }
    return masked.size() > maxLength ? shown + "..." : shown;
}

std::string PathForLog(const std::string& path)
{
    std::string quoted = "\"";
    for (const char c : path)
    {
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return TextForLog(quoted + "\"", 4096);
}

bool HasScheme(const std::string& url)
{
    size_t i = 0;
    while (i < url.size() && std::isalpha(static_cast<unsigned char>(url[i])))
        ++i;
    return i > 0 && url.compare(i, 3, "://") == 0;
}

std::string SafeFileName(const std::string& name, size_t maxLength)
{
    if (name == "." || name == "..")
        return {};
    // The cut comes first and the leading '-' is checked last, since the cut can bring one to the
    // front: ab-x.y with a maxLength of 4 gives _x.y.
    std::string safe = name.size() > maxLength ? name.substr(name.size() - maxLength) : name;
    for (char& c : safe)
    {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = byte < 0x80 && (std::isalnum(byte) || c == '.' || c == '_' || c == '-' || c == '+' || c == '%');
        if (!kept)
            c = '_';
    }
    if (!safe.empty() && safe[0] == '-')
        safe[0] = '_';
    return safe;
}

bool IsSafeFileName(const std::string& name)
{
    // Passing the name's own size rules out the cut, so only a replaced byte or a dot name makes
    // the two differ.
    return !name.empty() && SafeFileName(name, name.size()) == name;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool JsonWithinLimits(const std::string& text, const JsonLimits& limits, std::string& reason)
{
    // The parsed tree has a node for the document, one for every member of an object (its ':')
    // and one for every element of a list (its first value, then each ',').
    constexpr int kMaxTrackedDepth = 256;
    bool inList[kMaxTrackedDepth + 1] = {false};
    bool listStarts = false;
    int depth = 0;
    // Starts at 1 for the document itself: [1,2] counts to 3 and {"a":[]} to 2, as an empty list
    // adds no element.
    size_t values = 1;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        const bool startsElement = listStarts && c != ']';
        listStarts = false;
        if (startsElement || c == ':' || (c == ',' && depth > 0 && inList[depth]))
        {
            if (++values > limits.mMaxValues)
            {
                reason = "more than " + std::to_string(limits.mMaxValues) + " values";
                return false;
            }
        }
        if (c == '"')
        {
            inString = true;
        }
        else if (c == '{' || c == '[')
        {
            // Checked before inList is written, which keeps depth within the array whatever limit
            // the caller passes.
            if (++depth > limits.mMaxDepth || depth > kMaxTrackedDepth)
            {
                reason = "nesting deeper than " + std::to_string(limits.mMaxDepth);
                return false;
            }
            inList[depth] = c == '[';
            listStarts = c == '[';
        }
        else if ((c == '}' || c == ']') && depth > 0)
        {
            --depth;
        }
    }
    return true;
}
} // namespace Brivant::UpdateManager
