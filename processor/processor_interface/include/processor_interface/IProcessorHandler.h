#pragma once

#include <cstdint>

namespace Brivant::Processor
{
/** The host's receiver of a processor's messages; never owned by the processor. */
class IProcessorHandler
{
public:
    /** Severity of error messages. */
    static constexpr int32_t kSeverityError = 2;

    /** Receives a NUL-terminated message. */
    virtual void ReportMessage(const char* text, int32_t severity) = 0;

    virtual ~IProcessorHandler() = default;
};
} // namespace Brivant::Processor
