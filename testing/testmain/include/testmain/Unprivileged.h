#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Brivant::Testing
{
/**
    Runs body as the unprivileged user "nobody" in a child process and returns what it returned
    ("exception: " and the text of what it threw), or nothing when rights cannot be dropped.
    Without root rights it runs in this process.
*/
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body);

/**
    The argument vector that runs command (a full path and its arguments) as the unprivileged user
    "nobody" and group "nogroup", without other groups, through setpriv(1); empty when this process
    cannot make another user's process (it lacks root rights, or there is no setpriv).
*/
std::vector<std::string> UnprivilegedCommand(const std::vector<std::string>& command);

/**
    Opens folder and every folder above it up to the system's temporary folder to other users (read
    and enter), so that "nobody" reaches it. Only a test's own folders are opened: throws, naming the
    reason, when folder lies outside the temporary folder or when other users cannot enter the
    temporary folder itself (TMPDIR below a home of mode 0700, say).
*/
void OpenToOtherUsers(const std::string& folder);

/**
    Copies file (a library or a program of the build tree, which may lie below a folder that only its
    owner can enter) to copy, readable and runnable by every user; the folders above copy are made and
    opened as by OpenToOtherUsers. Returns copy.
*/
std::string CopyForOtherUsers(const std::string& file, const std::string& copy);
} // namespace Brivant::Testing
