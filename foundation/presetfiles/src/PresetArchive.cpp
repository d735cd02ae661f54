/*
 * Turns presets into a text archive of space-separated tokens and back, starting with a signature
 * and a library version. The writer appends to one string; the reader moves a cursor over the
 * given text and throws an archive exception at malformed input. Both remember which classes they
 * have met, because class information stands only at the first appearance, so the reader must
 * visit classes and fields in exactly the order the writer emits them. Writing uses one fixed set
 * of class versions, while reading also takes the shorter layouts of lower ones. Identity-only
 * decoding stops after the id and leaves the remaining text unparsed.
 */
#include "presetfiles/PresetArchive.h"

#include <array>
#include <boost/archive/archive_exception.hpp>
#include <charconv>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>

#include "foundation/Characters.h"
#include "foundation/NumberText.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
using boost::archive::archive_exception;

// Stored as a text with its length, so an archive starts with "22 serialization::archive" and then
// the library version.
const std::string_view kSignature = "serialization::archive";

// Classes that carry class information in an archive.
enum ArchiveClass
{
    // These values only index the seen and version arrays and are not written, so their order is
    // free as long as kClassCount stays last and sizes those arrays.
    kClassPresetData,
    kClassPresetDataId,
    kClassFactoryModified,
    kClassPresetManager,
    kClassPresetState,
    kClassTextList,
    kClassIdList,
    kClassIdListList,
    kClassValueMap,
    kClassStringMap,
    kClassValuePair,
    kClassStringPair,
    kClassCount
};

// Class versions written.
constexpr unsigned int kPresetDataVersion = 3;
// The reader branches on this number: version 0 is a short layout, and the extra bytes and the
// mode exist from version 2 on.
constexpr unsigned int kPresetDataIdVersion = 3;
constexpr unsigned int kFactoryModifiedVersion = 3;
constexpr unsigned int kContainerVersion = 0;

// ---------------------------------------------------------------------------------------------

class ArchiveWriter
{
public:
    ArchiveWriter()
    {
        mText.reserve(4096);
        Text(std::string(kSignature));
        Unsigned(kPresetArchiveLibraryVersion);
    }

    // Moves the text out, so the writer is spent after this call.
    std::string Finish()
    {
        mText += '\n';
        return std::move(mText);
    }

    void Unsigned(std::uint64_t value)
    {
        Separate();
        // The largest 64-bit value has 20 digits, so the conversion cannot run out of room and its
        // error code needs no check.
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
        mText.append(buffer, result.ptr);
    }

    void Signed(std::int32_t value)
    {
        Separate();
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
        mText.append(buffer, result.ptr);
    }

    void Bool(bool value) { Unsigned(value ? 1 : 0); }

    // General notation, 8 significant digits of the float's exact value.
    void Float(float value)
    {
        // Trailing zeros are dropped: 0.1f becomes "0.1". Eight digits do not always restore the
        // identical float, so values read back need a comparison with a tolerance.
        Separate();
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 8);
        mText.append(buffer, result.ptr);
    }

    void Text(const std::string& text)
    {
        // The size counts bytes, which lets the text hold spaces or line breaks: "Warm Pad"
        // becomes "8 Warm Pad". An empty text is "0" and a space, so two spaces can follow each
        // other before the next token.
        Unsigned(text.size());
        mText += ' ';
        mText += text;
    }

    // Tracking flag and class version, at the class's first appearance only.
    void ClassInfo(ArchiveClass archiveClass, unsigned int version)
    {
        // In a list of three ids that opens the use of their class, the first is preceded by "0 3"
        // and the other two by nothing.
        if (mSeen[archiveClass])
            return;
        mSeen[archiveClass] = true;
        Unsigned(0);
        Unsigned(version);
    }

    // A list or map: class information, element count and item version.
    void Container(ArchiveClass archiveClass, std::size_t count, unsigned int itemVersion)
    {
        // The item version is repeated for each container, unlike the class information. The first
        // empty text list gives "0 0 0 0", a later one just "0 0".
        ClassInfo(archiveClass, kContainerVersion);
        Unsigned(count);
        Unsigned(itemVersion);
    }

    void Id(const PresetDataId& id)
    {
        // The order of these fields is the file format; a change here needs the same change in the
        // reader's Id and a new class version.
        ClassInfo(kClassPresetDataId, kPresetDataIdVersion);
        Text(id.name);
        Text(id.bank);
        Signed(static_cast<std::int32_t>(id.instrument));
        Text(id.soundDesigner);
        Text(id.type);
        Container(kClassTextList, id.characteristics.size(), 0);
        for (const auto& characteristic : id.characteristics)
            Text(characteristic);
        Bool(id.factory);
        Bool(id.favorite);
        Text(id.comment);
        Unsigned(id.timestamp);
        Text(id.version);
        Unsigned(id.extra0);
        Unsigned(id.extra1);
        Unsigned(id.extra2);
        Signed(static_cast<std::int32_t>(id.mode));
    }

    void IdList(const std::vector<PresetDataId>& ids)
    {
        Container(kClassIdList, ids.size(), kPresetDataIdVersion);
        for (const auto& id : ids)
            Id(id);
    }

    void Preset(const PresetData& preset)
    {
        ClassInfo(kClassPresetData, kPresetDataVersion);
        Id(preset.id);
        IdList(preset.children);

        // The children have already introduced the id list class, so the lists inside the groups
        // carry no class information: a group of two ids starts with "2 3".
        Container(kClassIdListList, preset.groups.size(), kContainerVersion);
        for (const auto& group : preset.groups)
            IdList(group);

        Container(kClassValueMap, preset.values.size(), 0);
        for (const auto& [name, value] : preset.values)
        {
            // Written inside the loop, so an empty map has no pair information and the next use of
            // the class still introduces it.
            ClassInfo(kClassValuePair, kContainerVersion);
            Text(name);
            Float(value);
        }

        Container(kClassStringMap, preset.stringValues.size(), 0);
        for (const auto& [name, value] : preset.stringValues)
        {
            ClassInfo(kClassStringPair, kContainerVersion);
            Text(name);
            Text(value);
        }
    }

private:
    void Separate()
    {
        // The very first token gets no leading space.
        if (!mText.empty())
            mText += ' ';
    }

    std::string mText;
    std::array<bool, kClassCount> mSeen{};
};

// ---------------------------------------------------------------------------------------------

class ArchiveReader
{
public:
    // Keeps pointers into the text, which must outlive the reader. The signature is checked before
    // the version, so a text of another kind is reported as such and not as an unsupported
    // version.
    explicit ArchiveReader(std::string_view text) : mPos(text.data()), mEnd(text.data() + text.size())
    {
        if (ReadText() != kSignature)
            throw archive_exception(archive_exception::invalid_signature);
        if (Unsigned(std::numeric_limits<std::uint32_t>::max()) > kPresetArchiveLibraryVersion)
            throw archive_exception(archive_exception::unsupported_version);
    }

    [[noreturn]] static void Fail() { throw archive_exception(archive_exception::input_stream_error); }

    std::uint64_t Unsigned(std::uint64_t maximum = std::numeric_limits<std::uint64_t>::max())
    {
        const std::string_view token = Token();
        std::uint64_t value = 0;
        const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
        // The whole token must be a number within the limit: "12a", "-1" and values too large for
        // 64 bits all fail.
        if (result.ec != std::errc() || result.ptr != token.data() + token.size() || value > maximum)
            Fail();
        return value;
    }

    std::int32_t Signed()
    {
        const std::string_view token = Token();
        std::int32_t value = 0;
        const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
        if (result.ec != std::errc() || result.ptr != token.data() + token.size())
            Fail();
        return value;
    }

    bool Bool() { return Unsigned(1) != 0; }

    std::uint8_t Byte() { return static_cast<std::uint8_t>(Unsigned(std::numeric_limits<std::uint8_t>::max())); }

    float Float()
    {
        // "inf" and "nan" are accepted, which is also how the writer spells such values.
        const std::string_view token = Token();
        float value = 0;
        const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
        if (result.ec != std::errc() || result.ptr != token.data() + token.size())
            Fail();
        return value;
    }

    // Length, one separating character, then that many bytes.
    std::string_view ReadText()
    {
        // The view returned points into the reader's text. An empty text at the very end may lack
        // its separating character; a longer one may not.
        const std::uint64_t size = Unsigned();
        if (mPos < mEnd)
            ++mPos;
        else if (size != 0)
            Fail();
        // The size is compared with the bytes left before the cursor moves: a size of 5 with 3
        // bytes left fails instead of passing the end.
        if (size > static_cast<std::uint64_t>(mEnd - mPos))
            Fail();
        const std::string_view text(mPos, static_cast<std::size_t>(size));
        mPos += size;
        return text;
    }

    void Text(std::string& target) { target.assign(ReadText()); }

    // The class version, read from the class information at the class's first appearance.
    unsigned int ClassInfo(ArchiveClass archiveClass)
    {
        // Later calls consume no tokens and return the version remembered from the first.
        if (!mSeen[archiveClass])
        {
            if (Unsigned() != 0) // tracked objects are never written by these records
                Fail();
            mVersion[archiveClass] = static_cast<unsigned int>(Unsigned(std::numeric_limits<std::uint32_t>::max()));
            mSeen[archiveClass] = true;
        }
        return mVersion[archiveClass];
    }

    // The element count of a list or map; its item version is not needed to read the elements.
    std::uint64_t Container(ArchiveClass archiveClass)
    {
        // The count is not checked here. One that is too large fails in the caller's loop when the
        // tokens run out, since each element reads at least one.
        ClassInfo(archiveClass);
        const std::uint64_t count = Unsigned();
        Unsigned();
        return count;
    }

    void Id(PresetDataId& id)
    {
        const unsigned int version = ClassInfo(kClassPresetDataId);
        Text(id.name);
        // Version 0 stores no bank, so it follows from the factory flag. Fields not set here keep
        // what the id held before.
        if (version == 0)
        {
            Text(id.soundDesigner);
            Text(id.type);
            id.factory = Bool();
            id.bank = id.factory ? "Factory" : "User";
            return;
        }
        Text(id.bank);
        id.instrument = static_cast<InstrumentIndex>(Signed());
        Text(id.soundDesigner);
        Text(id.type);

        std::uint64_t count = Container(kClassTextList);
        std::vector<std::string> characteristics;
        while (count-- > 0)
            characteristics.emplace_back(ReadText());
        id.characteristics = std::move(characteristics);

        id.factory = Bool();
        id.favorite = Bool();
        Text(id.comment);
        id.timestamp = Unsigned();
        Text(id.version);
        // Version 1 ends before these fields, which then stay as they were.
        if (version >= 2)
        {
            id.extra0 = Byte();
            id.extra1 = Byte();
            id.extra2 = Byte();
            id.mode = static_cast<PresetMode>(Signed());
        }
    }

    std::vector<PresetDataId> IdList()
    {
        std::uint64_t count = Container(kClassIdList);
        std::vector<PresetDataId> ids;
        while (count-- > 0)
        {
            ids.emplace_back();
            Id(ids.back());
        }
        return ids;
    }

    // The identity part of a preset: class information, the version-0 leading values and the id.
    unsigned int PresetIdentity(PresetData& preset)
    {
        const unsigned int version = ClassInfo(kClassPresetData);
        if (version != 0)
        {
            Id(preset.id);
            return version;
        }
        // These three bytes are stored as extra1, extra0, extra2: a start of "5 7 9" gives extra1
        // = 5, extra0 = 7 and extra2 = 9.
        const std::uint8_t a = Byte();
        const std::uint8_t b = Byte();
        const std::uint8_t c = Byte();
        const std::int32_t mode = Signed();
        // The flag is dropped, but it must be read to bring the cursor to the id.
        Bool();
        Id(preset.id);
        // Assigned after Id, which would overwrite them when the id's own version is 2 or more.
        preset.id.extra1 = a;
        preset.id.extra0 = b;
        preset.id.extra2 = c;
        // A stored mode above 1, such as 4, becomes Multi; others are cast as they stand.
        preset.id.mode = mode <= 1 ? static_cast<PresetMode>(mode) : Multi;
        return version;
    }

    void Preset(PresetData& preset)
    {
        // Parts are replaced one after another, so an exception midway leaves the preset with a
        // new id and possibly old values.
        const unsigned int version = PresetIdentity(preset);
        preset.children = IdList();

        // Tests for exactly 3, so raising the written preset version means changing this line too.
        // Other versions leave the groups untouched.
        if (version == 3)
        {
            std::uint64_t count = Container(kClassIdListList);
            std::vector<std::vector<PresetDataId>> groups;
            while (count-- > 0)
                groups.push_back(IdList());
            preset.groups = std::move(groups);
        }

        std::uint64_t count = Container(kClassValueMap);
        std::map<std::string, float> values;
        while (count-- > 0)
        {
            ClassInfo(kClassValuePair);
            std::string name(ReadText());
            const float value = Float();
            // The writer emits keys in map order, so the end is the right hint and insertion stays
            // cheap. Unsorted keys still land correctly, and of duplicates the first wins.
            values.emplace_hint(values.end(), std::move(name), value);
        }
        preset.values = std::move(values);

        count = Container(kClassStringMap);
        std::map<std::string, std::string> stringValues;
        while (count-- > 0)
        {
            ClassInfo(kClassStringPair);
            std::string name(ReadText());
            std::string value(ReadText());
            stringValues.emplace_hint(stringValues.end(), std::move(name), std::move(value));
        }
        preset.stringValues = std::move(stringValues);

        if (version == 0)
            MoveNumericStringValues(preset);
    }

private:
    // Version 0 kept numbers among the string values: those that convert move to the values.
    static void MoveNumericStringValues(PresetData& preset)
    {
        for (auto entry = preset.stringValues.begin(); entry != preset.stringValues.end();)
        {
            float number = 0;
            if (ReadLeadingFloat(entry->second, number))
            {
                // Replaces a number already stored under that name. It must precede the erase,
                // which destroys the key used here.
                preset.values[entry->first] = number;
                entry = preset.stringValues.erase(entry);
            }
            else
            {
                ++entry;
            }
        }
    }

    std::string_view Token()
    {
        // Skipping runs of whitespace absorbs the double space after an empty text. At the end of
        // the text this fails, so callers never get an empty token.
        while (mPos < mEnd && IsSpace(*mPos))
            ++mPos;
        if (mPos == mEnd)
            Fail();
        const char* start = mPos;
        while (mPos < mEnd && !IsSpace(*mPos))
            ++mPos;
        return {start, static_cast<std::size_t>(mPos - start)};
    }

    const char* mPos;
    const char* mEnd;
    std::array<bool, kClassCount> mSeen{};
    // Meaningful only where mSeen is set.
    std::array<unsigned int, kClassCount> mVersion{};
};

std::string ReadRest(std::istream& stream)
{
    if (!stream.good())
        ArchiveReader::Fail();
    // Stream buffer iterators keep whitespace, which the byte-counted texts depend on.
    std::string text(std::istreambuf_iterator<char>(stream), {});
    if (stream.bad())
        ArchiveReader::Fail();
    return text;
}
} // namespace

std::string EncodePresetDataArchive(const PresetData& presetData)
{
    ArchiveWriter writer;
    writer.Preset(presetData);
    return writer.Finish();
}

void WritePresetDataArchive(std::ostream& stream, const PresetData& presetData)
{
    if (!stream.good())
        throw archive_exception(archive_exception::output_stream_error);
    // The archive is complete before the first byte goes out, so a failed encoding leaves the
    // stream untouched.
    const std::string text = EncodePresetDataArchive(presetData);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!stream.good())
        throw archive_exception(archive_exception::output_stream_error);
}

void DecodePresetDataArchive(PresetData& presetData, std::string_view text)
{
    ArchiveReader reader(text);
    reader.Preset(presetData);
}

void ReadPresetDataArchive(PresetData& presetData, std::istream& stream)
{
    // The temporary string lives until the call returns, so the view into it stays valid while
    // decoding.
    DecodePresetDataArchive(presetData, ReadRest(stream));
}

void DecodePresetDataArchive(PresetDataParseHelper& helper, std::string_view text)
{
    ArchiveReader reader(text);
    reader.PresetIdentity(helper);
}

std::string EncodeFactoryModifiedArchive(const PresetDataFactoryModified& record)
{
    ArchiveWriter writer;
    // With the favorite flag set, the header is followed by "0 3 1".
    writer.ClassInfo(kClassFactoryModified, kFactoryModifiedVersion);
    writer.Bool(record.favorite);
    return writer.Finish();
}

void DecodeFactoryModifiedArchive(PresetDataFactoryModified& record, std::string_view text)
{
    ArchiveReader reader(text);
    // The version is not used, but the call must consume its two tokens; otherwise Bool would take
    // the tracking flag for the favorite.
    reader.ClassInfo(kClassFactoryModified);
    record.favorite = reader.Bool();
}

std::string EncodePresetManagerArchive(const PresetManagerState& state)
{
    ArchiveWriter writer;
    // Both enclosing classes are introduced before the preset, giving "0 0 0 0" ahead of the
    // preset's own "0 3".
    writer.ClassInfo(kClassPresetManager, kContainerVersion);
    writer.ClassInfo(kClassPresetState, kContainerVersion);
    writer.Preset(state.preset);
    writer.Bool(state.modified);
    return writer.Finish();
}

void DecodePresetManagerArchive(PresetManagerState& state, std::string_view text)
{
    ArchiveReader reader(text);
    reader.ClassInfo(kClassPresetManager);
    reader.ClassInfo(kClassPresetState);
    reader.Preset(state.preset);
    state.modified = reader.Bool();
}
} // namespace Brivant::JuceBrivantLib
