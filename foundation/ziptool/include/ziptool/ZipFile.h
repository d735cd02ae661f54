#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace Brivant
{
/** One central directory record of a zip archive, in the order of its fields in the file. */
struct ZipDirectoryEntry
{
    std::uint16_t versionMadeBy = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t compressionMethod = 0;
    std::uint16_t lastModificationTime = 0;
    std::uint16_t lastModificationDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t diskNumberStart = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;
    std::string fileName;
    std::string extraField;
    std::string fileComment;
};

/**
    A zip archive held in memory: the bytes of every entry by name and the directory records.
    Entries are stored uncompressed; the archive is single-disk, without zip64. Structural errors
    while reading raise Brivant::CException and are logged on "common".
*/
class ZipFile
{
public:
    /** Every entry's bytes by entry name. */
    std::map<std::string, std::string> mDatas;
    /** The directory records, in the order the entries were added or read. */
    std::vector<ZipDirectoryEntry> mDirectoryEntries;

    /**
        Adds an entry holding the whole content of stream. False, changing nothing, when the name
        is taken, the stream's length cannot be read or the entry would not fit the format.
    */
    bool AddFile(const std::string& name, std::istream& stream);
};

/** Writes the archive to stream from its start. */
std::ostream& operator<<(std::ostream& stream, const ZipFile& zip);

/**
    The directory of an archive read from a stream, with where each entry's bytes lie, checked as
    operator<< checks them before any entry is read; each entry is then read on its own, when asked.
*/
class ZipReader
{
public:
    /**
        Reads the directory of the archive in stream, which must outlive the reader. A stream that
        is not a zip gives no record; structural errors raise Brivant::CException, logged on "common".
    */
    explicit ZipReader(std::istream& stream);

    /** The directory records, in the archive's order. */
    const std::vector<ZipDirectoryEntry>& Records() const { return mRecords; }

    /** The bytes of the entry of record index: as many as its record says, all within the archive. */
    std::string ReadEntry(std::size_t index) const;

private:
    std::istream& mStream;
    std::vector<ZipDirectoryEntry> mRecords;
    std::vector<std::uint64_t> mDataStarts;
};

/**
    Reads an archive from stream into an empty zip; a stream that is not a zip leaves it empty.
    Records whose entries overlap, or do not lie before the central directory, are refused before
    any entry is read, so the entries read hold no more bytes than the stream.
*/
ZipFile& operator<<(ZipFile& zip, std::istream& stream);

/** The CRC-32 of the zip format (reflected polynomial 0xEDB88320). */
std::uint32_t ComputeCrc32(const void* data, std::size_t size);
} // namespace Brivant
