#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "conversion/IConverter.h"

namespace Brivant
{
/** How a folder-per-preset product's parameter is brought into 0..1. */
struct LegacyParameterDescriptor
{
    std::int32_t min = 0;
    std::int32_t max = 1;
    std::int32_t kind = 0; ///< 0 by value, 1/4/5 continuous, 3 discrete over positions - 1, other discrete
    bool silent = false;   ///< no out-of-bounds message from the continuous clamp
};

/** A product's parameter table, by legacy parameter name. */
using LegacyParameterTable = std::map<std::string, LegacyParameterDescriptor>;

/** The value of a parameter line whose value could not be read. */
constexpr float kNotReadValue = -42.0f;

/** The four divisors and offsets that decode a value written as four integer lines. */
struct LegacyIntegerEncoding
{
    std::int32_t divisors[4];
    std::int32_t offsets[4];
};

/** The two encodings of four-line values (bytes 2 and 4 shared). */
extern const LegacyIntegerEncoding kFirstIntegerEncoding;
extern const LegacyIntegerEncoding kSecondIntegerEncoding;

/**
    The converter of the products that kept each preset as a folder of text files below
    "<legacy root>/<old product name>/save": a "Parametres" file in the sound folder with
    "NomInstrument" beside it, "NomBanque" in the bank folder above and "NomPreset" in the set
    folder above that. Products supply their tables and hooks.
*/
class ILegacyConverter : public IConverter
{
public:
    /** Lines of words of the parameter file being converted. */
    using Lines = std::vector<std::vector<std::string>>;

    ILegacyConverter(const std::string& legacyRoot, const std::string& newRoot);

    void Scan() override;
    void Convert() override;

    /** The product's parameter table. */
    virtual const LegacyParameterTable& GetParameterTable() const = 0;
    /** Parameter names never stored. */
    virtual const std::vector<std::string>& GetIgnoredParameters() const = 0;
    /** "NomPreset" texts of the product's factory sets, which the scan leaves out. */
    virtual const std::vector<std::string>& GetFactoryBanks() const = 0;
    /** True for the name from which on values are stored without the 0..1 report. */
    virtual bool IsUncheckedSectionStart(const std::string& name) const = 0;
    /** True when four-line values use the second encoding. */
    virtual bool UsesSecondIntegerEncoding() const = 0;
    /** Called once the parameter file's lines are read; false fails the preset. */
    virtual bool OnParametersRead(const std::string& parametresPath);
    /** Lets the product change a value after normalisation. */
    virtual void AdjustParameterValue(const std::string& name, const std::string& valueText, float& value);
    /** Called after a preset was read, before its identity is set and it is saved. */
    virtual void OnPresetParsed();

    /** The largest name file read ("NomPreset", "NomBanque", "NomInstrument"). */
    static constexpr std::size_t kMaxNameFileBytes = std::size_t(4) << 10;
    /** The largest parameter file read ("Parametres", and the product's own further ones). */
    static constexpr std::size_t kMaxParameterFileBytes = std::size_t(4) << 20;

    /**
        Reads one preset's parameter file into the working preset; false when OnParametersRead
        refuses it. Throws FileRefused when a file of it cannot be read.
    */
    bool ConvertPreset(const std::string& parametresPath);

    /** Fills the line list from a parameter file; throws FileRefused, naming the file and why, when it cannot be read. */
    bool ReadParametres(const std::string& parametresPath);

    /**
        The first line of a name file (one trailing NUL dropped) as valid UTF-8 (Latin-1 where it is
        not). Throws FileRefused, naming the file and why, when it cannot be read: missing, no
        regular file, past kMaxNameFileBytes, without permission.
    */
    static std::string ReadNameFile(const std::string& path);

    /**
        The text of a parameter file as valid UTF-8 (Latin-1 where it is not); throws FileRefused,
        naming the file and why, when it cannot be read or lies past kMaxParameterFileBytes.
    */
    static std::string ReadParameterFile(const std::string& path);

    /** A legacy value brought into 0..1 by its descriptor. */
    static float NormalizeValue(const LegacyParameterDescriptor& descriptor, float value);

    /** The words of one parameter-file line: one trailing NUL dropped, split at white space. */
    static std::vector<std::string> SplitWords(std::string line);

    /** The lines of the preset being converted. */
    const Lines& GetLines() const { return mLines; }

protected:
    ConversionState ConvertEntry(ConversionEntry& entry, const ConversionRun& run) override;

    /** Appends the lines of a parameter file's text (header lines dropped) to the line list. */
    void AppendParametresLines(const std::string& text);

    /** Appends the lines of a text to the line list, each after change (one trailing NUL dropped first). */
    void AppendLines(const std::string& text, const std::function<void(std::string&)>& change);

    /** Turns the line list into the working preset's values. */
    void InterpretLines();

    Lines mLines;
};
} // namespace Brivant
