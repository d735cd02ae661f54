#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace Brivant::UpdateManager::Platform
{
/** One message to or from the installer helper: named byte strings ("source", "message"). */
using HelperMessage = std::map<std::string, std::string>;

/** Largest message frame accepted in either direction. */
constexpr size_t kMaxHelperMessageSize = 1u << 20;

/** Folder holding the helper services' sockets ("/run/brivant" unless set). */
std::string GetHelperRuntimeFolder();
void SetHelperRuntimeFolder(const std::string& folder);

/** The Unix-domain socket of a service: the runtime folder, "/", the service name and ".sock". */
std::string HelperSocketPath(const std::string& serviceName);

/**
    Connects to a service's socket; -1 when it cannot be reached. A privileged service must run as
    root or as the calling user (checked with SO_PEERCRED).
*/
int ConnectToHelper(const std::string& serviceName, bool privileged);

/**
    Writes one frame: a 4-byte big-endian length, then per entry the key and the value, each
    length-prefixed. A descriptor attached (not -1) goes with the frame's first byte: the
    receiver reads that very file, whatever its path names meanwhile.
*/
bool WriteHelperMessage(int fd, const HelperMessage& message, int attached = -1);

/**
    Reads one frame written by WriteHelperMessage; false at the end of the stream, on an error or
    a malformed frame. The descriptor that came with it goes to attached (-1 when none came); one
    that came with no place for it is closed.
*/
bool ReadHelperMessage(int fd, HelperMessage& message, int* attached = nullptr);
} // namespace Brivant::UpdateManager::Platform
