#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Brivant::Testing
{
/**
    Runs body as the unprivileged user "nobody" in a child process and returns what it returned
    ("exception: " and the text of what it threw), or nothing when rights cannot be dropped.
    Without root rights it runs in this process.
*/
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body);

/** Opens folder and every folder above it to other users (read and enter), so that "nobody" reaches it. */
void OpenToOtherUsers(const std::string& folder);
} // namespace Brivant::Testing
