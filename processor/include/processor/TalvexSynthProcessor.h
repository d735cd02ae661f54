#pragma once

#include "nks/NKSHostNotifier.h"
#include "processor/IHighLevelProcessor.h"

namespace Brivant::Processor
{
/**
    The instrument's processor: 1158 host parameters rendered in blocks of 32 frames. Until the
    audio filter is connected it renders silence and describes no parameter.
*/
class TalvexSynthProcessor : public IHighLevelProcessor<0, 2, 32>, public NKSHostNotifier
{
public:
    /** Host parameters: the filter's 1030 and the colours of the 128 keys. */
    static constexpr uint32_t kNumParameters = 1158;

    TalvexSynthProcessor();

    uint32_t GetParametersNumber() const override { return kNumParameters; }
    bool SetUpProcessing(const SetUp& setup) override { return true; }
    bool GetParameter(uint32_t index, float& value) const override;
    bool SetParameter(uint32_t index, float value) override { return true; }
    bool GetParameterInfo(uint32_t index, ParamInfo& info) const override { return false; }
};
} // namespace Brivant::Processor
