#pragma once

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <cstring>
#include <sstream>
#include <string>

#include "conversion/legacy/ILegacyConverter.h"

namespace ConversionTesting
{
/** Lays out folder-per-preset legacy presets below a product's "save" folder. */
class LegacyTreeWriter
{
public:
    /** The texts of a preset's three name files. */
    struct Names
    {
        std::string set;   ///< "NomPreset" of the set folder
        std::string bank;  ///< "NomBanque" of the bank folder
        std::string sound; ///< "NomInstrument" of the sound folder
    };

    explicit LegacyTreeWriter(std::string saveFolder) : mSaveFolder(std::move(saveFolder)) {}

    /** Writes save/set/bank/sound/Parametres and the three name files; returns the Parametres path. */
    std::string Preset(const std::string& setFolder, const std::string& bankFolder, const std::string& soundFolder,
                       const Names& names, const std::string& parametres) const
    {
        File(setFolder + "/NomPreset", names.set + "\n");
        File(setFolder + "/" + bankFolder + "/NomBanque", names.bank + "\n");
        const std::string sound = setFolder + "/" + bankFolder + "/" + soundFolder;
        File(sound + "/NomInstrument", names.sound + "\n");
        return File(sound + "/Parametres", parametres);
    }

    /** Writes a file below the save folder; returns its path. */
    std::string File(const std::string& relativePath, const std::string& content) const
    {
        const boost::filesystem::path path = boost::filesystem::path(mSaveFolder) / relativePath;
        boost::filesystem::create_directories(path.parent_path());
        boost::filesystem::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(content.data(), static_cast<std::streamsize>(content.size()));
        return path.string();
    }

    /** The four parameter lines that encode value under name. */
    static std::string EncodedLines(const std::string& name, float value, const Brivant::LegacyIntegerEncoding& encoding)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        std::string lines;
        for (int k = 0; k < 4; ++k)
        {
            const int byte = static_cast<int>((bits >> (8 * k)) & 0xFF);
            lines += name + " " + std::to_string((byte + encoding.offsets[k]) * encoding.divisors[k]) + "\n";
        }
        return lines;
    }

private:
    std::string mSaveFolder;
};

/** A folder-per-preset converter that also interprets parameter-file text given directly. */
template <typename Converter>
class Interpreting : public Converter
{
public:
    using Converter::Converter;

    /** Interprets a parameter file's text into the working preset, as a conversion would. */
    void Interpret(const std::string& text)
    {
        this->mWorkingPreset = Brivant::JuceBrivantLib::PresetData();
        this->mLines.clear();
        std::istringstream stream(text);
        this->AppendParametresLines(stream);
        this->InterpretLines();
    }
};
} // namespace ConversionTesting
