/*
 * Checks GetProcessState against variants of the running process's own identity text. The text is
 * split at '|', one field is swapped and the parts are joined again, so a case differs from a live
 * identity in that field alone. A few cases pass texts that are not built this way.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "catalogue/ProcessIdentity.h"

using namespace Brivant::JuceBrivantLib;

namespace
{
/** The identity's fields: host, boot, process namespace, process id, start time. */
std::vector<std::string> Fields(const std::string& identity)
{
    std::vector<std::string> fields;
    std::istringstream stream(identity);
    // An empty text gives no fields, and a trailing '|' adds no empty one: "a|b|" gives two.
    for (std::string field; std::getline(stream, field, '|');)
        fields.push_back(field);
    return fields;
}

std::string Join(const std::vector<std::string>& fields)
{
    std::string text;
    for (const std::string& field : fields)
        text += (text.empty() ? "" : "|") + field;
    return text;
}

/** The id of a process that has ended and been reaped. */
std::string EndedProcessId()
{
    const pid_t child = ::fork();
    // _exit keeps the child from running on into the test runner or flushing output buffers copied
    // from the parent.
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, the ended child remains a zombie that still holds its process id.
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::to_string(child);
}
} // namespace

TEST(ProcessIdentity, TellsWhetherTheProcessItNamesStillRuns)
{
    const std::string own = CurrentProcessIdentity();
    const std::vector<std::string> fields = Fields(own);
    // Stops the test here, since the cases below index fields 0 to 4 unchecked.
    ASSERT_EQ(fields.size(), 5u) << own;

    const auto with = [&](std::size_t field, const std::string& value)
    {
        std::vector<std::string> changed = fields;
        changed[field] = value;
        return Join(changed);
    };
    // Appending "1" to the start time always changes it: "500" becomes "5001".
    const struct
    {
        const char* what;
        std::string identity;
        ProcessState state;
    } cases[] = {
        {"this process", own, ProcessState::Running},
        {"a process that ended", with(3, EndedProcessId()), ProcessState::Gone},
        {"its id taken by a later process", with(4, fields[4] + "1"), ProcessState::Gone},
        {"a process of an earlier boot", with(1, "00000000-0000-0000-0000-000000000000"), ProcessState::Gone},
        {"a process of another machine", with(0, fields[0] + "-elsewhere"), ProcessState::Unknown},
        {"a process of another namespace", with(2, "pid:[1]"), ProcessState::Unknown},
        {"no identity", "", ProcessState::Unknown},
        {"another form", "1234", ProcessState::Unknown},
        {"an id that is no number", with(3, "12a"), ProcessState::Unknown},
        {"an id too large", with(3, "12345678901234567890"), ProcessState::Unknown},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(GetProcessState(entry.identity), entry.state) << entry.what << ": " << entry.identity;
}
