/*
 * Implements the processor library's factory: GetProcessorFactory hands out a new factory with its
 * texts filled in, and CreateProcessor a new processor that keeps no link to it.
 */
#include "processor_interface/TalvexSynthProcessorFactory.h"

#include "processor_instrument/TalvexSynthProcessor.h"

#include <cstdio>

namespace Brivant::Processor
{
TalvexSynthProcessorFactory::TalvexSynthProcessorFactory()
{
    // snprintf cuts a text too long for its array and still terminates it.
    std::snprintf(versionText, sizeof(versionText), "%s", "?.?.?");
    std::snprintf(vendorText, sizeof(vendorText), "%s", "Brivant");
    std::snprintf(productText, sizeof(productText), "%s", "TalvexSynth");
}

IProcessor* TalvexSynthProcessorFactory::CreateProcessor()
{
    return new TalvexSynthProcessor();
}
} // namespace Brivant::Processor

Brivant::Processor::IProcessorFactory* GetProcessorFactory()
{
    return new Brivant::Processor::TalvexSynthProcessorFactory();
}
