/*
 * Turns a voice's note, bend and pressure into control values, refreshed once per block.
 * NoteOnEvent sets a target key and a step; DoProcess then moves the current key towards it and
 * writes the outputs that have connections. Finite glide state outlives a configure, so a new note
 * glides from the last key reached.
 */
#include "CKeyboardFollow.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "Common/Parameters/ParamMath.h"

#include <cmath>

namespace talvexsynth
{

void CKeyboardFollow::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindKeyboardFollow, record, kernelGlobals);
    for (auto& output : outputs)
        output.ResetSmall();
    firstBlock = 1.0f;
    if (initialised != 1 || !std::isfinite(currentKey) || !std::isfinite(smoothedBend))
    {
        currentKey = 0.0f;
        targetKey = 0.0f;
        glideStep = 0.0f;
        smoothedBend = 0.0f;
        velocity = 0;
        initialised = 1;
    }
    // The pointers are dropped here, so SetProgramValues has to follow a configure; until then
    // both values read as 0.
    programBend = nullptr;
    programPressure = nullptr;
}

void CKeyboardFollow::NoteOnEvent(int key, int, int noteVelocity)
{
    const auto* p = static_cast<const KeyboardFollowParameters*>(parameters);
    const float glideMs = p ? p->glideTimeMs : 0.0f;
    targetKey = float(key);
    const float d = targetKey - currentKey;
    // The step is per block: 12 keys up at 44.1 kHz with 100 ms gives 12 / 44.101, about 0.272.
    // The added 0.001 avoids a division by zero at glide time 0, where the resulting step of 1000
    // d is cut back to d below.
    float step = d / (globals->sampleRate * glideMs * 0.001f * 0.01f + 0.001f);
    if (step >= 0.0f && currentKey + step > targetKey)
        step = d;
    if (step <= 0.0f && currentKey + step < targetKey)
        step = d;
    glideStep = step;
    velocity = noteVelocity;
}

float CKeyboardFollow::ReadCurve(const float* table, float x)
{
    return TableLookup(table, kCurveTablePoints, x);
}

void CKeyboardFollow::DoProcess(const ConnectionDescriptor*, ConnectionBuffer const*, const std::uint8_t*)
{
    const float bend = programBend ? *programBend : 0.0f;
    if (firstBlock != 0.0f)
        smoothedBend = bend;
    smoothedBend = smoothedBend + 0.05f * (bend - smoothedBend);
    firstBlock = 0.0f;

    // A step that lands past the target is pulled back on the next call, in either direction.
    if ((glideStep <= 0.0f && currentKey <= targetKey) || (glideStep > 0.0f && targetKey <= currentKey))
        currentKey = targetKey;
    else
        currentKey = currentKey + glideStep;

    const auto* p = static_cast<const KeyboardFollowParameters*>(parameters);
    if (!p)
        return;
    for (int k = 0; k < 4; ++k)
        if (outputs[k].ConnectionCount() > 0)
            outputs[k].value.f = (currentKey - p->CentreKey(k)) * p->Amount(k) / 12.0f;
    if (outputs[kOutVelocity].ConnectionCount() > 0)
        outputs[kOutVelocity].value.f = ReadCurve(p->velocityTable, float(velocity) / 127.0f);
    if (outputs[kOutPitchBend].ConnectionCount() > 0)
        outputs[kOutPitchBend].value.f = smoothedBend;
    if (outputs[kOutAftertouch].ConnectionCount() > 0)
    {
        const float pressure = globals->voicePressure[OwnerIndex() & (kNumVoices - 1)]
                               + (programPressure ? *programPressure : 0.0f);
        outputs[kOutAftertouch].value.f = ReadCurve(p->aftertouchTable, pressure);
    }
}

} // namespace talvexsynth
