#pragma once

#include "processor_interface/IProcessorFactory.h"

namespace Brivant::Processor
{
/** The instrument's factory, with the version, vendor and product texts a host may show. */
class TalvexSynthProcessorFactory : public IProcessorFactory
{
public:
    /** Fills the three texts, each null-terminated. */
    TalvexSynthProcessorFactory();

    IProcessor* CreateProcessor() override;

    char versionText[256];
    char vendorText[256];
    char productText[256];
};
} // namespace Brivant::Processor
