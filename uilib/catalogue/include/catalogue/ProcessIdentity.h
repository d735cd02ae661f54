#pragma once

#include <string>

namespace Brivant::JuceBrivantLib
{
/** What an identity written by CurrentProcessIdentity tells of its process now. */
enum class ProcessState
{
    /** The process runs. */
    Running,
    /** The process ended (or the machine started again since). */
    Gone,
    /** Nothing can be told: no identity, another form, or a process of another machine or namespace. */
    Unknown
};

/**
    This process named so that another process of the same machine can tell whether it still runs:
    the machine and its boot, the process namespace, the process id and the process's start time;
    empty when the system does not tell them.
*/
std::string CurrentProcessIdentity();

/** Whether the process that identity names still runs. */
ProcessState GetProcessState(const std::string& identity);
} // namespace Brivant::JuceBrivantLib
