// Reads arbitrary bytes as a zip archive; whatever reads must pack into a new archive that reads back the same.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzzinput/FuzzInput.h"
#include "basictools/CException.h"
#include "ziptool/ZipFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader logs each damaged archive on standard output.
    Brivant::Fuzzing::DropStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brivant::ZipFile zip;
    try
    {
        std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
        zip << input;
    }
    catch (const Brivant::CException&)
    {
        return 0;
    }

    Brivant::ZipFile repacked;
    for (const auto& entry : zip.mDirectoryEntries)
    {
        const auto bytes = zip.mDatas.find(entry.fileName);
        if (bytes == zip.mDatas.end())
            __builtin_trap();
        std::istringstream content(bytes->second);
        if (!repacked.AddFile(entry.fileName, content) && repacked.mDatas.count(entry.fileName) == 0)
            __builtin_trap();
    }
    if (repacked.mDatas != zip.mDatas)
        __builtin_trap();

    std::stringstream archive;
    archive << repacked;
    Brivant::ZipFile back;
    back << archive;
    if (back.mDatas != repacked.mDatas)
        __builtin_trap();
    return 0;
}
