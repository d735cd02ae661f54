// Feeds arbitrary velocity-profile files to the profile reader of the browsable velocity editor:
// a file either fails or gives points within 0..1, never more points than the file has bytes.
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "fuzzinput/FuzzInput.h"
#include "widgets/editors/BrowsableVelocityEditor.h"

using Brivant::JuceBrivantLib::BrowsableVelocityEditor;

namespace
{
std::string gPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = Brivant::Fuzzing::NewFolder("fuzz_velocity_profile");
    if (!folder.empty())
        gPath = folder + "/profile.vel";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Brivant::Fuzzing::WriteInput(gPath, data, size))
        return 0;
    std::vector<std::pair<float, float>> points;
    try
    {
        if (BrowsableVelocityEditor::ReadProfileFile(gPath, points) != BrowsableVelocityEditor::ProfileRead::kRead)
        {
            if (!points.empty())
                __builtin_trap();
            return 0;
        }
    }
    catch (const std::exception&)
    {
        return 0;
    }
    if (points.size() > size)
        __builtin_trap();
    for (const auto& [x, y] : points)
        if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f))
            __builtin_trap();
    return 0;
}
