// Feeds arbitrary mapping tags to the curve factory and converts through every curve it builds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "basictools/CException.h"
#include "basictools/math/mapping/Mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte gives a probe position from 0 to 1, so 51 gives 0.2. The tag starts at the
    // second byte, and a one-byte input tries the empty tag.
    const float probe = static_cast<float>(data[0]) / 255.0f;
    const std::string tag(reinterpret_cast<const char*>(data + 1), size - 1);
    try
    {
        // Only a CException counts as a refused tag; any other exception escapes and ends the run.
        Brivant::MappingTools::Mapping mapping(tag, -1, 0.0f, 1.0f);
        for (float p : {0.0f, probe, 0.5f, 1.0f, -1.0f, 2.0f, NAN})
        {
            // The volatile results must be stored, so the optimizer cannot drop them as unused.
            volatile float v = mapping.PositionToValue(p);
            volatile float q = mapping.ValueToPosition(v);
            (void)q;
        }
    }
    catch (const Brivant::CException&)
    {
    }
    return 0;
}
