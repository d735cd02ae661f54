/*
 * Maps arpeggio preset words and live parameter changes into the record. Both paths send the rate
 * word through StoreRate, which keeps a free tempo and a tempo-synced division side by side, and
 * the sync field decides which of them is shown. Live changes also report a display value and a
 * unit code.
 */
#include "engine/Common/ModuleParamMapFunct/ArpeggioParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

namespace
{
const float sTableTempoArpeggio[5] = {37.5f, 60.0f, 171.0f, 480.0f, 1225.0f};

std::int32_t AsInt(std::int16_t word)
{
    return std::int32_t(word);
}

// Both readings of the rate are stored whatever sync says, so toggling sync later needs no new
// rate word.
void StoreRate(ArpeggioParameters& p, std::int16_t word)
{
    const float r = FixedToFloat(word);
    p.tempo = ArpeggioFreeTempo(r);
    p.division = float(TempoSyncDivision(r));
}
} // namespace

float ArpeggioFreeTempo(float r)
{
    return TableLookup(sTableTempoArpeggio, r);
}

void ArpeggioPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<ArpeggioParameters*>(record);
    const ChunkView chunk(block, length);
    chunk.Read(7, p.runProgram0, AsInt);
    chunk.Read(8, p.runProgram1, AsInt);
    chunk.Read(10, p.order, AsInt);
    chunk.Read(11, p.octaveRange, AsInt);
    // One word fills two fields here, so its presence is tested by hand rather than through a
    // single Read.
    if (chunk.Has(13))
        StoreRate(p, chunk.Word(13));
    chunk.Read(14, p.sync, AsInt);
}

void ArpeggioGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                            KernelGlobals*)
{
    auto& p = *static_cast<ArpeggioParameters*>(record);
    std::int32_t* integer = nullptr;
    switch (parameter)
    {
        case 3: integer = &p.word3; break;
        case 7: integer = &p.runProgram0; break;
        case 8: integer = &p.runProgram1; break;
        case 10: integer = &p.order; break;
        case 11: integer = &p.octaveRange; break;
        case 13:
            StoreRate(p, value);
            if (p.sync != 0)
            {
                display = p.division;
                unit = 3;
            }
            else
            {
                display = p.tempo;
                unit = 2;
            }
            return;
        case 14:
            p.sync = value;
            display = float(value);
            unit = 11;
            return;
        // Leaving here keeps integer from being dereferenced while null below; record, display and
        // unit stay as they were.
        default: return;
    }
    *integer = value;
    display = float(value);
    unit = 7;
}

} // namespace talvexsynth
