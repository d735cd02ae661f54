/*
 * Reads the parameter files of the older products and turns them into presets of the new form.
 * Scan walks a product's save folder and lists what it finds; ConvertEntry takes one listed preset
 * through reading, interpreting, the product's final changes and saving. The text becomes mLines,
 * one list of words a line, which InterpretLines turns into mWorkingPreset with the tables that a
 * derived converter supplies. Both members are reused from preset to preset, so each conversion
 * resets them before it fills them.
 */
#include "conversion/legacy/ILegacyConverter.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "FolderWalk.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "QuotedText.h"
#include "foundation/Characters.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "foundation/NumberText.h"
#include "foundation/TextEncoding.h"

namespace Brivant
{
namespace fs = boost::filesystem;
using JuceBrivantLib::AppendPath;

// The older products scrambled some values into four integers, byte k (least significant first)
// being integer / divisor - offset. These are the products' constants as this program knows them.
const LegacyIntegerEncoding kFirstIntegerEncoding = {{3, 7, 5, 11}, {17, 42, 29, 63}};
// Differs from the first encoding in the numbers for the first and third integers only.
// InterpretLines picks one of the two for a whole preset.
const LegacyIntegerEncoding kSecondIntegerEncoding = {{13, 7, 9, 11}, {71, 42, 37, 63}};

namespace
{
const char* const kHeaderMarkers[] = {"Nom du fichier", "Nom de la banque", "Nom de l'instrument"};

void DropTrailingNul(std::string& text)
{
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
}

// Text that does not start with a number gives kNotReadValue instead of an error, as it may be a
// name that AdjustParameterValue turns into a value later.
float ReadValue(const std::string& text)
{
    float value = kNotReadValue;
    return ReadLeadingFloat(text, value) ? value : kNotReadValue;
}

// A word of an array row: a number, or the preset fails.
float ReadArrayNumber(const std::string& word)
{
    float value = 0;
    if (!ReadLeadingFloat(word, value))
        throw std::runtime_error("array value is not a number: " + word);
    return value;
}

// One integer of a four-line value: a leading decimal integer, or the preset fails.
std::int32_t ReadInteger(const std::string& text)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars takes a minus sign but no plus sign.
    if (begin != end && *begin == '+')
        ++begin;
    std::int32_t value = 0;
    const auto result = std::from_chars(begin, end, value);
    // No digits and a number beyond 32 bits both end here; text after the digits is ignored.
    if (result.ec != std::errc())
        throw std::runtime_error("encoded value is not an integer: " + text);
    return value;
}

// Rebuilds a float from its four bytes, lowest first. With divisor 11 and offset 63, 1386 gives
// 126 - 63 = 63; the bytes 0, 0, 0, 63 make 0x3F000000, which is 0.5. A result outside 0 to 255
// fails the preset, as it would spill into the neighbouring bytes.
float DecodeIntegers(const std::int32_t (&integers)[4], const LegacyIntegerEncoding& encoding)
{
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k)
    {
        const std::int64_t byte = integers[k] / encoding.divisors[k] - encoding.offsets[k];
        if (byte < 0 || byte > 255)
            throw std::runtime_error("encoded value byte out of range: " + std::to_string(integers[k]));
        bits |= static_cast<std::uint32_t>(byte) << (8 * k);
    }
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The IEEE-754 single-precision patterns of values, least significant byte first.
std::string FloatBytes(const std::vector<float>& values)
{
    std::string bytes;
    bytes.reserve(values.size() * 4);
    for (const float value : values)
    {
        // Shifting the bits out keeps the byte order the same on every machine: 1.0 gives 00 00 80
        // 3F.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        for (int k = 0; k < 4; ++k)
            bytes += static_cast<char>((bits >> (8 * k)) & 0xFF);
    }
    return bytes;
}

void ReportNotInitialised(const std::string& name)
{
    WriteLineToStdout("Error: Param " + name + " has a non-initialized value");
}

void ReportOutOfBounds(const std::string& name)
{
    WriteLineToStdout("Error: Param " + name + " is out of bounds");
}

// Logs a preset that the scan leaves out, with why.
void LogNotListed(const std::string& parametresPath, const std::string& reason)
{
    BrivantLog("preset", kLogError, reason, "; the preset ", QuotedText(parametresPath), " is not listed");
}

// Calls take(line) for every line of text as std::getline reads them (a last line without its line
// feed counts, none follows a last line feed), one trailing NUL byte dropped.
template <typename Take>
void ForEachLine(const std::string& text, Take take)
{
    for (std::size_t start = 0; start < text.size();)
    {
        // Without a further line feed, find gives npos and the rest of the text is the last line;
        // start then passes the end and the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        DropTrailingNul(line);
        take(line);
        start = end + 1;
    }
}

} // namespace

ILegacyConverter::ILegacyConverter(const std::string& legacyRoot, const std::string& newRoot)
    : IConverter(legacyRoot, newRoot)
{
}

// Called once mLines is filled and before it is interpreted. An override that returns false makes
// the conversion of this preset fail.
bool ILegacyConverter::OnParametersRead(const std::string&)
{
    return true;
}

void ILegacyConverter::AdjustParameterValue(const std::string&, const std::string&, float&) {}

void ILegacyConverter::OnPresetParsed() {}

// Rebuilds the list from nothing; it stays empty unless both the legacy save folder and the new
// product's folder exist.
void ILegacyConverter::Scan()
{
    ClearPresets();
    const std::string saveFolder = AppendPath(AppendPath(mLegacyRoot, GetOldProductName()), "save");
    if (!fs::exists(saveFolder) || !fs::exists(GetProductFolder()))
        return;

    const std::vector<std::string>& factoryBanks = GetFactoryBanks();
    const auto visit = [&](const fs::path& file) {
        if (file.filename() != "Parametres")
            return;
        // Three folder levels each supply a name: the sound's folder the preset name, the one
        // above it the type, and the one above that the bank, read from NomPreset.
        const fs::path soundFolder = file.parent_path();
        const fs::path bankFolder = soundFolder.parent_path();
        const fs::path setFolder = bankFolder.parent_path();

        ConversionEntry entry;
        entry.mSourcePath = file.string();
        try
        {
            entry.mBank = ReadNameFile((setFolder / "NomPreset").string());
            // A factory set is passed over without a log line, before its other name files are
            // read.
            if (std::find(factoryBanks.begin(), factoryBanks.end(), entry.mBank) != factoryBanks.end())
                return;
            entry.mName = ReadNameFile((soundFolder / "NomInstrument").string());
            entry.mType = ReadNameFile((bankFolder / "NomBanque").string());
        }
        catch (const FileRefused& refused)
        {
            LogNotListed(entry.mSourcePath, refused.what());
            return;
        }
        AddPreset(entry);
    };
    // A parameter file that is no regular file is named, not read.
    const auto passOver = [](const fs::path& path, bool) {
        if (path.filename() != "Parametres")
            return;
        try
        {
            RefuseSpecialFile(path.string());
        }
        catch (const FileRefused& refused)
        {
            LogNotListed(path.string(), refused.what());
        }
    };
    ForEachRegularFile(saveFolder, visit, passOver);
}

void ILegacyConverter::Convert()
{
    ConvertEntries();
}

// Reading and saving have a try block each, so the log tells which of them failed. Either way the
// exception ends here and costs this entry alone. OnPresetParsed needs the interpreted values, and
// the save needs its changes, hence the order.
ConversionState ILegacyConverter::ConvertEntry(ConversionEntry& entry, const ConversionRun& run)
{
    bool read = false;
    try
    {
        read = ConvertPreset(entry.mSourcePath);
        if (read)
            OnPresetParsed();
    }
    catch (const std::exception& error)
    {
        LogPresetError(entry.mSourcePath, error, "Something went wrong while converting ");
        return kFailed;
    }
    if (!read)
    {
        BrivantLog("preset", kLogError, "Failed to convert preset ", entry.mSourcePath);
        return kFailed;
    }

    // A failing save fails this preset only.
    try
    {
        StampIdentity(entry, run);
        mWorkingPreset.id.mode = JuceBrivantLib::Single;
        return SavePreset(run.productFolder, entry.mOverwrite);
    }
    catch (const std::exception& error)
    {
        LogPresetError(entry.mSourcePath, error, "Something went wrong while saving ");
        return kFailed;
    }
}

// Takes the first line only, or the whole text when it has no line feed; an empty file gives an
// empty name.
std::string ILegacyConverter::ReadNameFile(const std::string& path)
{
    const std::string text = ReadOutsideFile(path, kMaxNameFileBytes);
    std::string name = text.substr(0, text.find('\n'));
    DropTrailingNul(name);
    return ToValidUtf8(name);
}

// A run of spaces separates once, and spaces at either end add no empty word: " A  0.5 " gives A
// and 0.5. A blank line gives an empty list.
std::vector<std::string> ILegacyConverter::SplitWords(std::string line)
{
    std::vector<std::string> words;
    std::size_t position = 0;
    while (position < line.size())
    {
        while (position < line.size() && IsSpace(line[position]))
            ++position;
        const std::size_t start = position;
        while (position < line.size() && !IsSpace(line[position]))
            ++position;
        if (position > start)
            words.emplace_back(line, start, position - start);
    }
    return words;
}

bool ILegacyConverter::ReadParametres(const std::string& parametresPath)
{
    mLines.clear();
    AppendParametresLines(ReadParameterFile(parametresPath));
    return OnParametersRead(parametresPath);
}

std::string ILegacyConverter::ReadParameterFile(const std::string& path)
{
    return ToValidUtf8(ReadOutsideFile(path, kMaxParameterFileBytes));
}

// Drops a line that holds a header marker anywhere in it. A blank line is kept as an empty entry,
// so InterpretLines must check the size before it takes a word.
void ILegacyConverter::AppendParametresLines(const std::string& text)
{
    ForEachLine(text, [this](const std::string& line) {
        const bool header = std::any_of(std::begin(kHeaderMarkers), std::end(kHeaderMarkers),
                                        [&](const char* marker) { return line.find(marker) != std::string::npos; });
        if (!header)
            mLines.push_back(SplitWords(line));
    });
}

// Appends to the lines already there, each changed before it is split; header lines are not
// filtered out here.
void ILegacyConverter::AppendLines(const std::string& text, const std::function<void(std::string&)>& change)
{
    ForEachLine(text, [&](std::string& line) {
        change(line);
        mLines.push_back(SplitWords(line));
    });
}

// Maps a raw value to a position from 0 to 1. Kinds 1, 4 and 5 are linear from min to max, with
// clamping: 3 in 0 to 15 gives 0.2. The others take x as a fraction already and snap it to one of
// the span + 1 positions.
float ILegacyConverter::NormalizeValue(const LegacyParameterDescriptor& descriptor, float x)
{
    const auto min = static_cast<float>(descriptor.min);
    const auto max = static_cast<float>(descriptor.max);
    const std::int32_t span = descriptor.max - descriptor.min;

    // Over 0 to 9, 4 is linear and gives 4/9, and so is an exact 1, which gives 1/9; 0.5 is taken
    // as a fraction, falls in the sixth of ten steps and gives 5/9.
    int kind = descriptor.kind;
    if (kind == 0)
        kind = ((x >= 0.0f && x < 1.0f) || (x > 1.0f && x < 1.2f)) ? 2 : 1;

    if (kind == 1 || kind == 4 || kind == 5)
    {
        // NaN passes both comparisons below unnoticed, and a row without span would then turn it
        // into 0.
        if (std::isnan(x))
            return x;
        if (x < min || x > max)
        {
            if (!descriptor.silent)
                WriteLineToStdout("Error: parameter is out of bounds");
            x = x < min ? min : max;
        }
        // A row without span has one position.
        if (span <= 0)
            return 0.0f;
        return (x - min) / static_cast<float>(span);
    }

    const std::int32_t positions = span + 1;
    if (positions <= 1)
        return 0.0f;
    // Kind 2 cuts the unit range into as many equal parts as there are positions; kind 3 puts the
    // last position at 1 itself. With three positions, 0.4 gives 0.5 for kind 2 (floor of 1.2) but
    // 0 for kind 3 (floor of 0.8).
    const float steps = static_cast<float>(kind == 3 ? positions - 1 : positions);
    const float limit = kind == 3 ? static_cast<float>(positions) / static_cast<float>(positions - 1) : 1.0f;
    // The small addition lifts a rounded decimal over its step: with three steps, 0.333333 would
    // otherwise fall in the first.
    const float position = std::floor((x + 0.00001f) * steps);
    if (x > limit)
        WriteLineToStdout("Error: discrete parameter is out of bounds");
    // For kind 2, x = 1 lands one past the last position, so it is capped: with three positions, 3
    // becomes 2 and gives 1.
    return std::min(position, static_cast<float>(positions - 1)) / static_cast<float>(positions - 1);
}

bool ILegacyConverter::ConvertPreset(const std::string& parametresPath)
{
    mWorkingPreset = JuceBrivantLib::PresetData();
    if (!ReadParametres(parametresPath))
        return false;
    InterpretLines();
    return true;
}

// One pass over mLines that recognizes three forms: a plain name and value, a float spread over
// four integer lines of the same name, and an array whose header line gives its length. held
// counts the integers gathered so far, and buildingArray tells that rows are being read. A name
// that occurs again overwrites its earlier value, and an array cut short by the end of the file is
// not stored.
void ILegacyConverter::InterpretLines()
{
    const LegacyIntegerEncoding& encoding = UsesSecondIntegerEncoding() ? kSecondIntegerEncoding : kFirstIntegerEncoding;
    const LegacyParameterTable& table = GetParameterTable();
    const std::vector<std::string>& ignored = GetIgnoredParameters();

    int held = 0;
    std::int32_t integers[4] = {};
    bool buildingArray = false;
    std::size_t arrayLength = 0;
    std::vector<float> arrayValues;
    std::string arrayName;
    bool unchecked = false;

    for (std::size_t i = 0; i < mLines.size(); ++i)
    {
        const std::vector<std::string>& line = mLines[i];
        if (held == 3)
        {
            // The fourth line of an encoded value, already used.
            held = 0;
            continue;
        }

        std::string name;
        std::string valueText;
        float value = kNotReadValue;
        bool completedArray = false;

        if (buildingArray)
        {
            // Words beyond the array's length are ignored.
            for (const std::string& word : line)
                if (arrayValues.size() < arrayLength)
                    arrayValues.push_back(ReadArrayNumber(word));
            if (arrayValues.size() < arrayLength)
                continue;
            name = arrayName;
            valueText = FloatBytes(arrayValues);
            arrayValues.clear();
            buildingArray = false;
            completedArray = true;
        }
        else
        {
            // A line without a name and a value has nothing to store.
            if (line.size() < 2)
            {
                held = 0;
                continue;
            }
            name = line[0];
            valueText = line[1];
            value = ReadValue(valueText);

            const std::vector<std::string>* next = i + 1 < mLines.size() ? &mLines[i + 1] : nullptr;
            // Four lines of one name make one value. The first two are only gathered; the third
            // also reads the fourth ahead, decodes, and goes on below with the result, leaving
            // held at 3 so that the next turn skips the fourth line.
            if (held < 3 && next != nullptr && next->size() >= 2 && (*next)[0] == name &&
                (*next)[1].find('.') == std::string::npos)
            {
                integers[held++] = ReadInteger(valueText);
                if (held < 3)
                    continue;
                integers[3] = ReadInteger((*next)[1]);
                value = DecodeIntegers(integers, encoding);
            }
            else
            {
                // A run of integer lines that breaks off before four lines is no encoded value.
                held = 0;
                // A next line that starts with a decimal number is a row, so this line is an
                // array's header. For a length of 3, the rows "0.1 0.2" and "0.3 0.4" give three
                // values, stored as 12 bytes.
                if (next != nullptr && !next->empty() && (*next)[0].find('.') != std::string::npos)
                {
                    // Written as a negation so that NaN, which fails every comparison, is refused
                    // before the cast.
                    if (!(value >= 0.0f))
                        throw std::runtime_error("invalid array length " + valueText + " of " + name);
                    // Rows supply the values; a length beyond the file's content never completes.
                    arrayLength = value >= 1e9f ? static_cast<std::size_t>(1e9) : static_cast<std::size_t>(value);
                    arrayName = name;
                    buildingArray = true;
                    continue;
                }
            }
        }

        // Once a section start is met, range reports stay off to the end of this preset.
        if (!unchecked)
            unchecked = IsUncheckedSectionStart(name);

        if (!completedArray)
        {
            const auto descriptor = table.find(name);
            if (descriptor == table.end())
            {
                // Compared as text, so a quarter written in another form keeps its number.
                if (valueText == "2.500000e-001" || valueText == "2.500000e-01")
                    value = 0.0f;
                else if (valueText == "7.500000e-001" || valueText == "7.500000e-01")
                    value = 1.0f;
            }
            else
            {
                // Reported before normalizing, which may clamp the marker to an ordinary value.
                if (value == kNotReadValue)
                    ReportNotInitialised(name);
                value = NormalizeValue(descriptor->second, value);
            }
            // Comes last, so an override has the final word over the normalized number.
            AdjustParameterValue(name, valueText, value);
        }

        if (std::find(ignored.begin(), ignored.end(), name) != ignored.end())
            continue;

        if (completedArray)
        {
            mWorkingPreset.stringValues[name] = valueText;
            continue;
        }
        // Both cases only report; the value is stored all the same.
        if (value == kNotReadValue)
            ReportNotInitialised(name);
        else if (!unchecked && (value < 0.0f || value > 1.0f))
            ReportOutOfBounds(name);
        mWorkingPreset.values[name] = value;
    }
}
} // namespace Brivant
