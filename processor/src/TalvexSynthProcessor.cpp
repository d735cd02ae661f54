/*
 * Answers parameter reads: an index below kNumParameters gives 0, a higher one false with value
 * untouched.
 */
#include "processor/TalvexSynthProcessor.h"

namespace Brivant::Processor
{
TalvexSynthProcessor::TalvexSynthProcessor() : NKSHostNotifier(nullptr, nullptr) {}

bool TalvexSynthProcessor::GetParameter(uint32_t index, float& value) const
{
    if (index >= kNumParameters)
        return false;
    value = 0.0f;
    return true;
}
} // namespace Brivant::Processor
