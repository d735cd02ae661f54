#pragma once
// Multi mode, split key, polyphony mode and arpeggiator mode (host 971-974).

#include "processor_mappers/ParameterMapper.h"

namespace talvexsynth
{
class TalvexKernelProgram;
}

namespace Brivant::Processor
{
class ParameterMapping;

/** Note names by pitch class. */
extern const char* const note_string[12];

/** The four play settings of the kernel program; the split key is a key number, not a 0-1 value. */
class PlayModeMapper : public ParameterMapper
{
public:
    PlayModeMapper(ParameterMapping* table, talvexsynth::TalvexKernelProgram* program);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetName(int index) override;
    /** The split key as a note name and octave (60 reads C4); a negative key has no text. */
    juce::String GetValueText(int index, float value) override;

private:
    ParameterMapping* mTable;
    talvexsynth::TalvexKernelProgram* mProgram;
};
} // namespace Brivant::Processor
