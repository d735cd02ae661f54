// A folder-per-preset legacy preset made of arbitrary bytes: its three name files, its parameter
// file and a further parameter file of the product (Pellam's "Patch3"), read from disk by a scan
// and a conversion of each folder-per-preset product. The first byte picks the product; the rest
// is split at "\n#\n" into the files. Every text the scan and the conversion keep is valid UTF-8,
// whatever the encoding of the bytes: anything else stops the run.
#include <boost/filesystem.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzinput/FuzzInput.h"
#include "conversion/ConverterRoster.h"
#include "foundation/TextEncoding.h"

namespace
{
using Products = Brivant::ConverterRoster::Converters::Of<Brivant::ILegacyConverter>;
static_assert(Products::kCount > 0, "the roster has folder-per-preset products");

const char* const kFiles[] = {"Set/NomPreset", "Set/Bank/NomBanque", "Set/Bank/Sound/NomInstrument",
                              "Set/Bank/Sound/Parametres", "Set/Bank/Sound/Patch3"};

std::string gRoot;

void Check(bool valid, const std::string& what)
{
    if (!valid)
    {
        std::fprintf(stderr, "not valid UTF-8: %s\n", what.c_str());
        std::abort();
    }
}

template <typename Product>
void ScanAndRead(const std::vector<std::string>& parts)
{
    const std::string save = gRoot + "/legacy/" + Product("", "").GetOldProductName() + "/save/";
    for (std::size_t k = 0; k < std::size(kFiles); ++k)
    {
        const std::string path = save + kFiles[k];
        std::remove(path.c_str());
        if (k < parts.size() && !Brivant::Fuzzing::WriteInput(path, reinterpret_cast<const uint8_t*>(parts[k].data()),
                                                               parts[k].size()))
            return;
    }
    Product product(gRoot + "/legacy", gRoot + "/presets");
    product.Scan();
    for (const Brivant::ConversionEntry& entry : product.GetPresets())
    {
        for (const std::string* text : {&entry.mName, &entry.mBank, &entry.mType})
            Check(Brivant::IsValidUtf8(*text), "entry text " + *text);
        try
        {
            if (!product.ConvertPreset(entry.mSourcePath))
                continue;
            product.OnPresetParsed();
        }
        catch (const std::runtime_error&)
        {
            // A malformed line fails the preset (FileRefused is one as well).
            continue;
        }
        for (const auto& [name, value] : product.GetWorkingPreset().values)
            Check(Brivant::IsValidUtf8(name), "parameter name " + name);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The parser's diagnostics go to standard output; drop them.
    std::cout.setstate(std::ios::badbit);
    gRoot = Brivant::Fuzzing::NewFolder("fuzz_legacy_folder");
    if (gRoot.empty())
        return 0;
    for (std::size_t index = 0; index < Products::kCount; ++index)
        Products::VisitAt(index, [](auto product) {
            using Product = typename decltype(product)::Type;
            const Product converter("", "");
            boost::system::error_code error;
            boost::filesystem::create_directories(gRoot + "/presets/" + converter.GetNewProductName(), error);
            boost::filesystem::create_directories(
                gRoot + "/legacy/" + converter.GetOldProductName() + "/save/Set/Bank/Sound", error);
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gRoot.empty() || size < 1 || size > Brivant::Fuzzing::kMaxInputSize)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> parts;
    for (std::size_t start = 0;;)
    {
        const std::size_t end = text.find("\n#\n", start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 3;
    }
    Products::VisitAt(data[0] % Products::kCount,
                      [&](auto product) { ScanAndRead<typename decltype(product)::Type>(parts); });
    return 0;
}
