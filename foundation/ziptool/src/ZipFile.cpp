#include "ziptool/ZipFile.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

#include "basictools/CException.h"
#include "foundation/Log.h"

namespace Brivant
{
namespace
{
const char* const kChannel = "common";

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kEndRecordSignature = 0x06054B50;

constexpr std::uint64_t kLocalHeaderSize = 30;
constexpr std::uint64_t kCentralHeaderSize = 46;
constexpr std::uint64_t kEndRecordSize = 22;
constexpr std::uint64_t kMaxField16 = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint64_t kMaxField32 = std::numeric_limits<std::uint32_t>::max();

// Line numbers of the exceptions raised by this unit, as callers and logs know them.
constexpr int kLineMissingData = 108;
constexpr int kLineBadCentralWalk = 201;
constexpr int kLineDiskNumbers = 215;
constexpr int kLineRecordCounts = 227;
constexpr int kLineBadLocalSignature = 274;
constexpr int kLineLocalMismatch = 328;
constexpr int kLineEntryPastEnd = 340;
constexpr int kLineEntryOutsideEntries = 342;
constexpr int kLineEntriesOverlap = 344;
constexpr int kLineBadCentralSignature = 350;

[[noreturn]] void Fail(const std::string& message, int line, bool log)
{
    if (log)
        BrivantLog(kChannel, kLogError, message);
    throw CException(message, __FILE__, line);
}

void Put16(std::ostream& stream, std::uint16_t value)
{
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    stream.write(bytes, 2);
}

void Put32(std::ostream& stream, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
    stream.write(bytes, 4);
}

void PutBytes(std::ostream& stream, const std::string& bytes)
{
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The fields that local and central headers share, from the version needed to the name length.
void PutSharedFields(std::ostream& stream, const ZipDirectoryEntry& entry)
{
    Put16(stream, entry.versionNeeded);
    Put16(stream, entry.flags);
    Put16(stream, entry.compressionMethod);
    Put16(stream, entry.lastModificationTime);
    Put16(stream, entry.lastModificationDate);
    Put32(stream, entry.crc32);
    Put32(stream, entry.compressedSize);
    Put32(stream, entry.uncompressedSize);
    Put16(stream, static_cast<std::uint16_t>(entry.fileName.size()));
}

/*
    Random access to an archive stream within its real size: bytes at or past the end read as
    zero, and nothing is read or allocated beyond what the stream holds.
*/
class ArchiveReader
{
public:
    explicit ArchiveReader(std::istream& stream) : mStream(stream)
    {
        mStream.clear();
        mStream.seekg(0, std::ios::end);
        const std::streamoff end = mStream.tellg();
        mSize = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        mStream.clear();
    }

    std::uint64_t Size() const { return mSize; }

    std::uint16_t U16(std::uint64_t position)
    {
        unsigned char bytes[2] = {};
        Read(position, bytes, 2);
        return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    }

    std::uint32_t U32(std::uint64_t position)
    {
        unsigned char bytes[4] = {};
        Read(position, bytes, 4);
        return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
               (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    }

    /** count bytes from position; the caller bounds count (16-bit lengths, or checked against Size). */
    std::string Bytes(std::uint64_t position, std::uint64_t count)
    {
        std::string bytes(static_cast<std::size_t>(count), '\0');
        Read(position, bytes.data(), count);
        return bytes;
    }

private:
    void Read(std::uint64_t position, void* target, std::uint64_t count)
    {
        if (position >= mSize || count == 0)
            return;
        const std::uint64_t available = std::min(count, mSize - position);
        mStream.clear();
        mStream.seekg(static_cast<std::streamoff>(position));
        mStream.read(static_cast<char*>(target), static_cast<std::streamsize>(available));
        mStream.clear();
    }

    std::istream& mStream;
    std::uint64_t mSize = 0;
};

ZipDirectoryEntry ReadCentralHeader(ArchiveReader& reader, std::uint64_t& position)
{
    const std::uint32_t signature = reader.U32(position);
    if (signature != kCentralHeaderSignature)
        Fail("incorrect file format, signature of dir central in zip file is " + std::to_string(signature),
             kLineBadCentralSignature, true);

    ZipDirectoryEntry entry;
    entry.versionMadeBy = reader.U16(position + 4);
    entry.versionNeeded = reader.U16(position + 6);
    entry.flags = reader.U16(position + 8);
    entry.compressionMethod = reader.U16(position + 10);
    entry.lastModificationTime = reader.U16(position + 12);
    entry.lastModificationDate = reader.U16(position + 14);
    entry.crc32 = reader.U32(position + 16);
    entry.compressedSize = reader.U32(position + 20);
    entry.uncompressedSize = reader.U32(position + 24);
    const std::uint16_t nameLength = reader.U16(position + 28);
    const std::uint16_t extraLength = reader.U16(position + 30);
    const std::uint16_t commentLength = reader.U16(position + 32);
    entry.diskNumberStart = reader.U16(position + 34);
    entry.internalAttributes = reader.U16(position + 36);
    entry.externalAttributes = reader.U32(position + 38);
    entry.localHeaderOffset = reader.U32(position + 42);
    position += kCentralHeaderSize;
    entry.fileName = reader.Bytes(position, nameLength);
    position += nameLength;
    entry.extraField = reader.Bytes(position, extraLength);
    position += extraLength;
    entry.fileComment = reader.Bytes(position, commentLength);
    position += commentLength;
    return entry;
}

/*
    Checks the local header of a record against the record and returns where the entry's bytes
    start. The entry, header included, must lie before the central directory (entriesEnd).
*/
std::uint64_t LocateEntry(ArchiveReader& reader, const ZipDirectoryEntry& entry, std::uint64_t entriesEnd)
{
    const std::uint64_t position = entry.localHeaderOffset;
    const std::uint32_t signature = reader.U32(position);
    if (signature != kLocalHeaderSignature)
        Fail("incorrect file format, signature of local header in zip file is " + std::to_string(signature),
             kLineBadLocalSignature, true);

    const std::uint16_t versionNeeded = reader.U16(position + 4);
    const std::uint16_t method = reader.U16(position + 8);
    const std::uint32_t crc = reader.U32(position + 14);
    const std::uint32_t compressedSize = reader.U32(position + 18);
    const std::uint32_t uncompressedSize = reader.U32(position + 22);
    const std::uint16_t nameLength = reader.U16(position + 26);
    const std::uint16_t extraLength = reader.U16(position + 28);
    const std::string name = reader.Bytes(position + kLocalHeaderSize, nameLength);

    if (crc != entry.crc32 || compressedSize != entry.compressedSize || uncompressedSize != entry.uncompressedSize ||
        method != entry.compressionMethod || name != entry.fileName)
    {
        std::ostringstream message;
        message << "incorrect local header always " << versionNeeded << "[" << entry.versionNeeded << "]\n"
                << std::string(284, ' ') << "crc32, compressedsize, uncompressed, compressmethod, filename \n"
                << crc << "[" << entry.crc32 << "]\n"
                << compressedSize << "[" << entry.compressedSize << "]\n"
                << uncompressedSize << "[" << entry.uncompressedSize << "]\n"
                << method << "[" << entry.compressionMethod << "]\n"
                << name << "[" << entry.fileName << "]\n";
        Fail(message.str(), kLineLocalMismatch, true);
    }

    const std::uint64_t dataStart = position + kLocalHeaderSize + nameLength + extraLength;
    const std::uint64_t end = dataStart + compressedSize;
    if (end > reader.Size())
        Fail("incorrect file format, the entry " + name + " goes past the end of the zip file", kLineEntryPastEnd,
             true);
    if (end > entriesEnd)
        Fail("incorrect file format, the entry " + name + " runs into the central directory of the zip file",
             kLineEntryOutsideEntries, true);
    return dataStart;
}

// Where one record's entry lies, from its local header to its last byte.
struct EntrySpan
{
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t dataStart = 0;
    const ZipDirectoryEntry* record = nullptr;
};

/*
    The entries of the records, checked before any entry is read: each lies before the central
    directory and no two share a byte, so that the entries read hold at most the archive's size.
*/
std::vector<EntrySpan> LocateEntries(ArchiveReader& reader, const std::vector<ZipDirectoryEntry>& records,
                                     std::uint64_t entriesEnd)
{
    std::vector<EntrySpan> spans;
    spans.reserve(records.size());
    for (const ZipDirectoryEntry& record : records)
    {
        const std::uint64_t dataStart = LocateEntry(reader, record, entriesEnd);
        spans.push_back({record.localHeaderOffset, dataStart + record.compressedSize, dataStart, &record});
    }

    std::vector<const EntrySpan*> byPlace;
    byPlace.reserve(spans.size());
    for (const EntrySpan& span : spans)
        byPlace.push_back(&span);
    std::sort(byPlace.begin(), byPlace.end(),
              [](const EntrySpan* left, const EntrySpan* right) { return left->begin < right->begin; });
    for (std::size_t i = 1; i < byPlace.size(); ++i)
        if (byPlace[i]->begin < byPlace[i - 1]->end)
            Fail("incorrect file format, the entries " + byPlace[i - 1]->record->fileName + " and " +
                     byPlace[i]->record->fileName + " overlap in the zip file",
                 kLineEntriesOverlap, true);
    return spans;
}

// The records of the archive that reader reads, and where each entry's bytes start.
void ReadDirectory(ArchiveReader& reader, std::vector<ZipDirectoryEntry>& records, std::vector<std::uint64_t>& dataStarts)
{
    std::uint32_t signature = reader.U32(0);
    if (signature != kLocalHeaderSignature)
    {
        BrivantLog(kChannel, kLogWarning, "there is no data in this zip, or it is corrupted");
        return;
    }

    // Local headers up to the central directory; extra fields are skipped with their content.
    std::uint64_t position = 0;
    while (signature == kLocalHeaderSignature)
    {
        const std::uint32_t compressedSize = reader.U32(position + 18);
        const std::uint16_t nameLength = reader.U16(position + 26);
        const std::uint16_t extraLength = reader.U16(position + 28);
        position += kLocalHeaderSize + nameLength + extraLength + compressedSize;
        signature = reader.U32(position);
    }
    const std::uint64_t centralStart = position;

    // Every step moves forward by at least one header, and past the end the signature reads 0.
    while (signature != kEndRecordSignature)
    {
        if (signature != kCentralHeaderSignature)
            Fail("incorrect file format, signature of end dir central in zip file is " + std::to_string(signature),
                 kLineBadCentralWalk, false);
        position += kCentralHeaderSize + reader.U16(position + 28) + reader.U16(position + 30) +
                    reader.U16(position + 32);
        signature = reader.U32(position);
    }

    const std::uint16_t disk = reader.U16(position + 4);
    const std::uint16_t centralDisk = reader.U16(position + 6);
    if (disk != 0 || centralDisk != 0)
        Fail("We dont support more than one disk, this disk id is " + std::to_string(disk) +
                 "the central dir records start on disk " + std::to_string(centralDisk),
             kLineDiskNumbers, false);
    const std::uint16_t recordsOnDisk = reader.U16(position + 8);
    const std::uint16_t recordCount = reader.U16(position + 10);
    if (recordsOnDisk != recordCount)
        Fail("We dont support more than one disk, this disk id is ", kLineRecordCounts, false);
    const std::uint32_t centralOffset = reader.U32(position + 16);
    if (centralOffset != centralStart)
        BrivantLog(kChannel, kLogError,
                   "the position of the central directory computed by parsing the file and the one using the end "
                   "central dir are different");

    // Each record is read from the file before it is stored, so the count never sizes an allocation.
    position = centralStart;
    for (std::uint16_t i = 0; i < recordCount; ++i)
        records.push_back(ReadCentralHeader(reader, position));

    for (const EntrySpan& span : LocateEntries(reader, records, centralStart))
        dataStarts.push_back(span.dataStart);
}

// The DOS time and date of now, in local time.
void CurrentDosTime(std::uint16_t& time, std::uint16_t& date)
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    time = static_cast<std::uint16_t>(local.tm_sec / 2 + local.tm_min * 32 + local.tm_hour * 2048);
    const int year = local.tm_year + 1900 - 1980;
    date = static_cast<std::uint16_t>((year < 0 ? 0 : year) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
}
} // namespace

std::uint32_t ComputeCrc32(const void* data, std::size_t size)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n)
        {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();

    std::uint32_t crc = 0xFFFFFFFFu;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool ZipFile::AddFile(const std::string& name, std::istream& stream)
{
    if (mDatas.count(name) != 0)
    {
        BrivantLog(kChannel, kLogWarning, "This file ", name, " is already in the ZipFile");
        return false;
    }

    stream.clear();
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    if (end < 0)
    {
        BrivantLog(kChannel, kLogWarning, "This file ", name, " can not be read");
        return false;
    }
    const auto length = static_cast<std::uint64_t>(end);

    // The archive's 16-bit counts and lengths and its 32-bit sizes and offsets must hold the entry.
    std::uint64_t localBytes = kLocalHeaderSize + name.size() + length;
    std::uint64_t centralBytes = kCentralHeaderSize + name.size();
    for (const ZipDirectoryEntry& entry : mDirectoryEntries)
    {
        const auto data = mDatas.find(entry.fileName);
        localBytes += kLocalHeaderSize + entry.fileName.size() + (data != mDatas.end() ? data->second.size() : 0);
        centralBytes += kCentralHeaderSize + entry.fileName.size() + entry.extraField.size() + entry.fileComment.size();
    }
    if (name.size() > kMaxField16 || mDirectoryEntries.size() >= kMaxField16 || localBytes > kMaxField32 ||
        centralBytes > kMaxField32 || localBytes + centralBytes + kEndRecordSize > kMaxField32)
    {
        BrivantLog(kChannel, kLogWarning, "This file ", name, " does not fit in the ZipFile");
        return false;
    }

    std::string bytes(static_cast<std::size_t>(length), '\0');
    stream.clear();
    stream.seekg(0, std::ios::beg);
    stream.read(bytes.data(), static_cast<std::streamsize>(length));
    stream.clear();

    ZipDirectoryEntry record;
    record.crc32 = ComputeCrc32(bytes.data(), bytes.size());
    record.compressedSize = static_cast<std::uint32_t>(length);
    record.uncompressedSize = static_cast<std::uint32_t>(length);
    record.fileName = name;
    CurrentDosTime(record.lastModificationTime, record.lastModificationDate);
    mDatas.emplace(name, std::move(bytes));

    std::uint64_t offset = 0;
    for (const ZipDirectoryEntry& entry : mDirectoryEntries)
    {
        const auto data = mDatas.find(entry.fileName);
        if (data == mDatas.end())
        {
            BrivantLog(kChannel, kLogWarning, "This file ", entry.fileName,
                       " is in the directories entry but not in the data map");
            return false;
        }
        offset += kLocalHeaderSize + entry.fileName.size() + data->second.size();
    }
    record.localHeaderOffset = static_cast<std::uint32_t>(offset);
    mDirectoryEntries.push_back(std::move(record));
    return true;
}

std::ostream& operator<<(std::ostream& stream, const ZipFile& zip)
{
    stream.seekp(0);
    if (stream.fail())
        stream.setstate(std::ios::failbit);

    for (const ZipDirectoryEntry& entry : zip.mDirectoryEntries)
    {
        Put32(stream, kLocalHeaderSignature);
        PutSharedFields(stream, entry);
        Put16(stream, 0);
        PutBytes(stream, entry.fileName);
        const auto data = zip.mDatas.find(entry.fileName);
        if (data == zip.mDatas.end())
            Fail("ZipFile is corrupted, a directory entry does not exist in datas", kLineMissingData, true);
        PutBytes(stream, data->second);
    }

    const std::streamoff centralStart = stream.tellp();
    for (const ZipDirectoryEntry& entry : zip.mDirectoryEntries)
    {
        Put32(stream, kCentralHeaderSignature);
        Put16(stream, entry.versionMadeBy);
        PutSharedFields(stream, entry);
        Put16(stream, static_cast<std::uint16_t>(entry.extraField.size()));
        Put16(stream, static_cast<std::uint16_t>(entry.fileComment.size()));
        Put16(stream, entry.diskNumberStart);
        Put16(stream, entry.internalAttributes);
        Put32(stream, entry.externalAttributes);
        Put32(stream, entry.localHeaderOffset);
        PutBytes(stream, entry.fileName);
        PutBytes(stream, entry.extraField);
        PutBytes(stream, entry.fileComment);
    }
    const std::streamoff centralEnd = stream.tellp();

    const auto count = static_cast<std::uint16_t>(zip.mDirectoryEntries.size());
    Put32(stream, kEndRecordSignature);
    Put16(stream, 0);
    Put16(stream, 0);
    Put16(stream, count);
    Put16(stream, count);
    Put32(stream, static_cast<std::uint32_t>(centralEnd - centralStart));
    Put32(stream, static_cast<std::uint32_t>(centralStart));
    Put16(stream, 0);
    return stream;
}

ZipReader::ZipReader(std::istream& stream) : mStream(stream)
{
    ArchiveReader reader(mStream);
    ReadDirectory(reader, mRecords, mDataStarts);
}

std::string ZipReader::ReadEntry(std::size_t index) const
{
    ArchiveReader reader(mStream);
    return reader.Bytes(mDataStarts.at(index), mRecords.at(index).compressedSize);
}

ZipFile& operator<<(ZipFile& zip, std::istream& stream)
{
    const ZipReader reader(stream);
    zip.mDirectoryEntries = reader.Records();
    // A name met again keeps its first bytes; the later entries of that name are not read.
    for (std::size_t i = 0; i < zip.mDirectoryEntries.size(); ++i)
        if (zip.mDatas.count(zip.mDirectoryEntries[i].fileName) == 0)
            zip.mDatas.emplace(zip.mDirectoryEntries[i].fileName, reader.ReadEntry(i));
    return zip;
}
} // namespace Brivant
