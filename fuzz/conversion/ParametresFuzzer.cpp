// Interprets arbitrary bytes as the parameter file of each folder-per-preset product. The first
// byte picks the product; malformed lines may fail the preset with std::runtime_error only.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "conversion/legacy/BrennoConverter.h"
#include "conversion/legacy/CastrelConverter.h"
#include "conversion/legacy/DorvikConverter.h"
#include "conversion/legacy/LumeqConverter.h"
#include "conversion/legacy/PellamConverter.h"

namespace
{
template <typename Product>
class Fuzzed : public Product
{
public:
    Fuzzed() : Product("", "") {}

    void Run(const std::string& text)
    {
        this->mWorkingPreset = Brivant::JuceBrivantLib::PresetData();
        this->mLines.clear();
        std::istringstream stream(text);
        this->AppendParametresLines(stream);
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
    switch (data[0] % 5)
    {
    case 0:
        Interpret<Brivant::DorvikConverter>(text);
        break;
    case 1:
        Interpret<Brivant::PellamConverter>(text);
        break;
    case 2:
        Interpret<Brivant::BrennoConverter>(text);
        break;
    case 3:
        Interpret<Brivant::CastrelConverter>(text);
        break;
    default:
        Interpret<Brivant::LumeqConverter>(text);
        break;
    }
    return 0;
}
