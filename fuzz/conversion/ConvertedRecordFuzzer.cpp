// Feeds arbitrary conversion records ("converted.csv") to the record's reader: lines of any
// length, separators, numbers of any size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzinput/FuzzInput.h"
#include "conversion/IConverter.h"
#include "foundation/Resources.h"

namespace
{
std::string gPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The record's reader logs each damaged line on standard output.
    Brivant::Fuzzing::DropStandardOutput();
    const std::string folder = Brivant::Fuzzing::NewFolder("fuzz_converted_record");
    if (!folder.empty())
    {
        CSingleton<Brivant::Resources>::getInstance()->SetResourcesFolder(folder);
        gPath = Brivant::GetConvertedCsvPath();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Brivant::Fuzzing::WriteInput(gPath, data, size))
        return 0;
    Brivant::GetConversionRecord().clear();
    // As a program's start reads it: each input whole, whatever the file held before.
    Brivant::ReadConvertedCsvAtStart(std::string());
    return 0;
}
