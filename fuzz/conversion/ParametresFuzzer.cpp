// Interprets arbitrary bytes as the parameter file of each folder-per-preset product. The first
// byte picks the product; malformed lines may fail the preset with std::runtime_error only.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>

#include "conversion/ConverterRoster.h"

namespace
{
/** The folder-per-preset products of the roster, in engine order. */
using Products = Brivant::ConverterRoster::Converters::Of<Brivant::ILegacyConverter>;
static_assert(Products::kCount > 0, "the roster has folder-per-preset products");

template <typename Product>
class Fuzzed : public Product
{
public:
    Fuzzed() : Product("", "") {}

    void Run(const std::string& text)
    {
        this->mWorkingPreset = Brivant::JuceBrivantLib::PresetData();
        this->mLines.clear();
        this->AppendParametresLines(text);
        this->InterpretLines();
        this->OnPresetParsed();
    }
};

template <typename Product>
void Interpret(const std::string& text)
{
    static Fuzzed<Product> product;
    try
    {
        product.Run(text);
    }
    catch (const std::runtime_error&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The parser's diagnostics go to standard output; drop them.
    std::cout.setstate(std::ios::badbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Products::VisitAt(data[0] % Products::kCount,
                      [&](auto product) { Interpret<typename decltype(product)::Type>(text); });
    return 0;
}
