#pragma once

#include "processor_interface/IProcessor.h"

#include <cstdint>

/** Marks the processor library's exported entry point. */
#define BRIVANT_PROCESSOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace Brivant::Processor
{
/** The factory that the processor library's exported function hands out; owned by the caller. */
class IProcessorFactory
{
public:
    /** Version of the processor interface. */
    static constexpr int32_t kAPIVersion = 2;

    /** The interface version. */
    virtual int32_t GetAPIVersion() { return kAPIVersion; }
    /** A new processor, owned by the caller; it does not depend on the factory. */
    virtual IProcessor* CreateProcessor() = 0;

    virtual ~IProcessorFactory() = default;
};

/** The type of the exported entry point, for hosts that look it up. */
using GetProcessorFactoryFunction = IProcessorFactory* (*)();

/** The name under which hosts look up the entry point. */
inline constexpr const char* kGetProcessorFactoryName = "GetProcessorFactory";
} // namespace Brivant::Processor

/** Returns a new factory owned by the caller. */
BRIVANT_PROCESSOR_EXPORT Brivant::Processor::IProcessorFactory* GetProcessorFactory();
