// Reads arbitrary bytes as a RIFF preset file of one of the RIFF-file products (the first byte
// picks it) and feeds its three value chunks to the product's value reader. Only a load failure or
// a value that cannot be read or stored may stop it; what is stored must be whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "fuzzinput/FuzzInput.h"
#include "streams_testsupport/MemoryBStream.h"
#include "conversion/ConverterRoster.h"

namespace
{
/** The RIFF-file products of the roster, in engine order. */
using Products = Brivant::ConverterRoster::Converters::Of<Brivant::IWLV1Converter>;
static_assert(Products::kCount > 0, "the roster has RIFF-file products");

template <typename Product>
void Read(const std::vector<std::uint8_t>& bytes)
{
    static Product product("", "");
    Brivant::Testing::MemoryBStream stream(bytes);
    Brivant::PresetRiffChunk root;
    try
    {
        root.Load(&stream, -1);
    }
    catch (const std::exception&)
    {
    }
    product.GetWorkingPreset() = Brivant::JuceBrivantLib::PresetData();
    try
    {
        product.FindSubChunk(&root, Brivant::IWLV1Converter::kPruiChunk);
        product.FindSubChunk(root.FindContentChunk(), Brivant::IWLV1Converter::kVstpChunk);
        product.FindSubChunk(root.FindContentChunk(), Brivant::IWLV1Converter::kProcChunk);
    }
    catch (const std::runtime_error&)
    {
    }
    for (const auto& [name, value] : product.GetWorkingPreset().values)
        if (!(value >= 0.0f && value <= 1.0f))
            std::abort();
    for (const auto& [name, text] : product.GetWorkingPreset().stringValues)
        if (text.size() != Brivant::VantorConverter::kCurveBlockSize && text.size() != Brivant::VantorConverter::kRawBlockSize)
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Diagnostics and log lines go to standard output.
    Brivant::Fuzzing::DropStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    Products::VisitAt(data[0] % Products::kCount,
                      [&](auto product) { Read<typename decltype(product)::Type>(bytes); });
    return 0;
}
