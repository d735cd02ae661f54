/*
 * Lets an effect record carry another effect's record inside it. A preset chunk names the hosted
 * kind, the matching record is built in hostedStorage, and the nested part of the chunk goes to
 * that kind's reader. Live changes are passed on to the hosted record in the same way, and are
 * ignored while no body kind is hosted.
 */
#include "engine/Common/ModuleParamMapFunct/EffectParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "engine/Common/Parameters/PresetChunkCallbacks.h"

#include <new>

namespace talvexsynth
{

namespace
{
constexpr std::uint8_t kHostedLevel = 3;
constexpr std::uint8_t kNoHostedKind = 0;
} // namespace

EffectParameters::EffectParameters()
{
    Hosted()->kind = kNoHostedKind;
}

void EffectParameters::SetHostedKind(int kind)
{
    if (!IsEffectBodyKind(kind))
    {
        new (hostedStorage) ModuleParameters();
        Hosted()->kind = kNoHostedKind;
        return;
    }
    // ConstructRecord makes a new record in the storage, so the header fields are filled in after
    // it.
    ModuleParameters* hosted = ConstructRecord(kind, hostedStorage);
    hosted->kind = std::uint8_t(kind);
    hosted->instance = instance;
    hosted->level = kHostedLevel;
    hosted->slot = slot;
}

void EffectPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals)
{
    auto& p = *static_cast<EffectParameters*>(record);
    const ChunkView chunk(block, length);
    // The kind is the high byte of word 11: 0x0C34 gives 0x0C, or 12.
    const int kind = (std::uint16_t(chunk.Word(11)) >> 8) & 0xFF;
    p.packed = std::uint32_t(kind & 0xFF) | (std::uint32_t(std::uint16_t(chunk.Word(8)) & 0xFF) << 8)
               | (std::uint32_t(p.instance) << 16);
    // A different or non-body kind replaces the hosted record. The same kind keeps it, and only
    // its header is refreshed before the nested chunk is read.
    if (p.HostedKind() != kind || !IsEffectBodyKind(kind))
        p.SetHostedKind(kind);
    else
    {
        ModuleParameters* hosted = p.Hosted();
        hosted->instance = p.instance;
        hosted->level = kHostedLevel;
        hosted->slot = p.slot;
    }
    p.renderPass = 2;
    if (IsEffectBodyKind(kind) && length > kEffectNestedChunkWord)
        PresetChunkCallbacks::ChunkReader(kind)(block + kEffectNestedChunkWord, length - kEffectNestedChunkWord,
                                                p.Hosted(), globals);
}

void EffectGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                          KernelGlobals* globals)
{
    auto& p = *static_cast<EffectParameters*>(record);
    const int kind = p.HostedKind();
    if (IsEffectBodyKind(kind))
        PresetChunkCallbacks::ValueReader(kind)(value, parameter, display, unit, p.Hosted(), globals);
}

} // namespace talvexsynth
