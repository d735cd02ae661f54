#pragma once

#include <string>
#include <string_view>

namespace Brivant
{
/**
    True when text is well-formed UTF-8: every sequence complete, in its shortest form, no
    surrogate and nothing past U+10FFFF.
*/
bool IsValidUtf8(std::string_view text);

/**
    text as it is when it is well-formed UTF-8; otherwise each of its bytes read as one Latin-1
    character, written in UTF-8. Every text, from a file in any encoding, so becomes valid UTF-8
    and no byte is lost.
*/
std::string ToValidUtf8(std::string_view text);
} // namespace Brivant
