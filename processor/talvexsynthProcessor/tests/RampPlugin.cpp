/*
 * Makes a small loadable library whose factory creates ramp processors, giving the boundary tests
 * a plugin with predictable samples.
 */
#include "processor_testsupport/RampProcessor.h"

#include "processor_interface/IProcessorFactory.h"

namespace
{
class RampFactory : public Brivant::Processor::IProcessorFactory
{
public:
    Brivant::Processor::IProcessor* CreateProcessor() override { return new Brivant::Processor::Testing::RampProcessor(); }
};
} // namespace

Brivant::Processor::IProcessorFactory* GetProcessorFactory()
{
    return new RampFactory();
}
