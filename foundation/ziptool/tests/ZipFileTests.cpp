#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <ctime>
#include <functional>
#include <iterator>
#include <sstream>

#include "basictools/CException.h"
#include "logcapture/LogCapture.h"
#include "testmain/RunCommand.h"
#include "testmain/TempFolder.h"
#include "ziptool/ZipFile.h"

using Brivant::CException;
using Brivant::ComputeCrc32;
using Brivant::ZipDirectoryEntry;
using Brivant::ZipFile;
using Brivant::Testing::LogCapture;
using Brivant::Testing::RunCommand;
using Brivant::Testing::TempFolder;
namespace fs = boost::filesystem;

namespace
{
std::uint32_t U32At(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint16_t U16At(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void SetU32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void SetU16(std::string& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

bool Add(ZipFile& zip, const std::string& name, const std::string& content)
{
    std::istringstream stream(content);
    return zip.AddFile(name, stream);
}

std::string Write(const ZipFile& zip)
{
    std::ostringstream stream;
    stream << zip;
    return stream.str();
}

ZipFile Read(const std::string& bytes)
{
    std::istringstream stream(bytes);
    ZipFile zip;
    zip << stream;
    return zip;
}

// The archive of the worked example: "a" holding 3 bytes, then "b" holding none.
std::string TwoEntryArchive()
{
    ZipFile zip;
    Add(zip, "a", "xyz");
    Add(zip, "b", "");
    return Write(zip);
}

// The text of the CException raised while reading bytes, or "" when none is raised.
std::string ReadError(const std::string& bytes)
{
    try
    {
        Read(bytes);
    }
    catch (const CException& error)
    {
        return error.what();
    }
    return {};
}

std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}
} // namespace

TEST(ZipArchive, WorkedExampleLayout)
{
    const std::string bytes = TwoEntryArchive();
    ASSERT_EQ(bytes.size(), 181u);

    EXPECT_EQ(U32At(bytes, 0), 0x04034B50u);
    EXPECT_EQ(bytes.substr(30, 4), "axyz");
    EXPECT_EQ(U32At(bytes, 34), 0x04034B50u);
    EXPECT_EQ(U32At(bytes, 34 + 18), 0u);
    EXPECT_EQ(U32At(bytes, 65), 0x02014B50u);
    EXPECT_EQ(U32At(bytes, 65 + 42), 0u);
    EXPECT_EQ(U32At(bytes, 65 + 47 + 42), 34u);

    const std::size_t end = 181 - 22;
    EXPECT_EQ(U32At(bytes, end), 0x06054B50u);
    EXPECT_EQ(U16At(bytes, end + 4), 0u);
    EXPECT_EQ(U16At(bytes, end + 6), 0u);
    EXPECT_EQ(U16At(bytes, end + 8), 2u);
    EXPECT_EQ(U16At(bytes, end + 10), 2u);
    EXPECT_EQ(U32At(bytes, end + 12), 94u);
    EXPECT_EQ(U32At(bytes, end + 16), 65u);
    EXPECT_EQ(U16At(bytes, end + 20), 0u);
}

TEST(ZipArchive, RecordsOfAddedEntries)
{
    ZipFile zip;
    ASSERT_TRUE(Add(zip, "a", "xyz"));
    ASSERT_TRUE(Add(zip, "bank/name", std::string("\0\1\2", 3)));
    ASSERT_EQ(zip.mDirectoryEntries.size(), 2u);

    const ZipDirectoryEntry& first = zip.mDirectoryEntries[0];
    EXPECT_EQ(first.fileName, "a");
    EXPECT_EQ(first.crc32, ComputeCrc32("xyz", 3));
    EXPECT_EQ(first.compressedSize, 3u);
    EXPECT_EQ(first.uncompressedSize, 3u);
    EXPECT_EQ(first.compressionMethod, 0u);
    EXPECT_EQ(first.versionMadeBy, 0u);
    EXPECT_EQ(first.versionNeeded, 0u);
    EXPECT_EQ(first.localHeaderOffset, 0u);
    EXPECT_EQ(zip.mDirectoryEntries[1].localHeaderOffset, 30u + 1 + 3);
    EXPECT_EQ(zip.mDatas.at("bank/name"), std::string("\0\1\2", 3));

    // The local date and time of the call, in DOS form.
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    const std::uint16_t date = first.lastModificationDate;
    EXPECT_EQ(date >> 9, local.tm_year + 1900 - 1980);
    EXPECT_EQ((date >> 5) & 0x0F, local.tm_mon + 1);
    EXPECT_EQ(date & 0x1F, local.tm_mday);
    const std::uint16_t time = first.lastModificationTime;
    EXPECT_LE((time >> 11), 23);
    EXPECT_LE(((time >> 5) & 0x3F), 59);
}

TEST(ZipArchive, Crc32OfKnownInputs)
{
    const struct
    {
        std::string bytes;
        std::uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(4, '\0'), 0x2144DF1Cu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeCrc32(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
}

TEST(ZipArchive, AddingATakenNameChangesNothing)
{
    LogCapture log;
    ZipFile zip;
    ASSERT_TRUE(Add(zip, "a", "first"));
    EXPECT_FALSE(Add(zip, "a", "second"));
    EXPECT_TRUE(log.Has("This file a is already in the ZipFile"));
    EXPECT_EQ(zip.mDirectoryEntries.size(), 1u);
    EXPECT_EQ(zip.mDatas.at("a"), "first");
}

TEST(ZipArchive, EntriesThatDoNotFitTheFormatAreRefused)
{
    LogCapture log;
    ZipFile zip;
    const std::string longName(65536, 'n');
    EXPECT_FALSE(Add(zip, longName, "x"));
    EXPECT_TRUE(log.Has("This file " + longName + " does not fit in the ZipFile"));
    EXPECT_TRUE(zip.mDatas.empty());
    EXPECT_TRUE(zip.mDirectoryEntries.empty());
    EXPECT_TRUE(Add(zip, std::string(65535, 'n'), "x"));
}

TEST(ZipArchive, ReadingBackWhatWasWritten)
{
    ZipFile zip;
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"Bass/Deep", "22 serialization::archive 10 ..."},
        {"empty", ""},
        {"binary", std::string("\0PK\3\4\xFF", 6)},
        {std::string(300, 'x'), std::string(70000, 'y')},
        {"A/b", "upper case sorts first"},
    };
    for (const auto& [name, content] : entries)
        ASSERT_TRUE(Add(zip, name, content));

    const ZipFile back = Read(Write(zip));
    EXPECT_EQ(back.mDatas, zip.mDatas);
    ASSERT_EQ(back.mDirectoryEntries.size(), zip.mDirectoryEntries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const ZipDirectoryEntry& written = zip.mDirectoryEntries[i];
        const ZipDirectoryEntry& read = back.mDirectoryEntries[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(read.fileName, written.fileName);
        EXPECT_EQ(read.crc32, written.crc32);
        EXPECT_EQ(read.compressedSize, written.compressedSize);
        EXPECT_EQ(read.uncompressedSize, written.uncompressedSize);
        EXPECT_EQ(read.lastModificationTime, written.lastModificationTime);
        EXPECT_EQ(read.lastModificationDate, written.lastModificationDate);
        EXPECT_EQ(read.localHeaderOffset, written.localHeaderOffset);
        EXPECT_EQ(read.versionNeeded, written.versionNeeded);
        EXPECT_EQ(read.externalAttributes, written.externalAttributes);
    }
}

namespace
{
/** An archive in memory that counts the bytes read from it. */
class CountingBuffer : public std::stringbuf
{
public:
    explicit CountingBuffer(const std::string& bytes) : std::stringbuf(bytes, std::ios::in) {}
    std::streamsize mRead = 0;

protected:
    std::streamsize xsgetn(char* target, std::streamsize count) override
    {
        const std::streamsize read = std::stringbuf::xsgetn(target, count);
        mRead += read;
        return read;
    }
};
} // namespace

// A reader of a large archive holds its directory and reads the entries it is asked for alone.
TEST(ZipArchive, TheDirectoryIsReadFirstAndEachEntryOnlyWhenAsked)
{
    ZipFile zip;
    ASSERT_TRUE(Add(zip, "Bass/Huge", std::string(std::size_t(1) << 20, 'h')));
    ASSERT_TRUE(Add(zip, "Bass/Deep", "ten bytes!"));
    CountingBuffer buffer(Write(zip));
    std::istream stream(&buffer);

    const Brivant::ZipReader reader(stream);
    ASSERT_EQ(reader.Records().size(), 2u);
    EXPECT_EQ(reader.Records()[0].fileName, "Bass/Huge");
    EXPECT_EQ(reader.Records()[0].compressedSize, 1u << 20);
    EXPECT_LT(buffer.mRead, 1024) << "the directory alone is read";

    const std::streamsize directory = buffer.mRead;
    EXPECT_EQ(reader.ReadEntry(1), "ten bytes!");
    EXPECT_EQ(buffer.mRead - directory, 10);
}

TEST(ZipArchive, InputThatIsNotAZipGivesAnEmptyArchive)
{
    for (const std::string& bytes : {std::string(), std::string("PK"), std::string("hello world"),
                                    std::string("PK\5\6") + std::string(18, '\0')})
    {
        LogCapture log;
        const ZipFile zip = Read(bytes);
        EXPECT_TRUE(zip.mDatas.empty());
        EXPECT_TRUE(zip.mDirectoryEntries.empty());
        EXPECT_TRUE(log.Has("there is no data in this zip, or it is corrupted")) << bytes;
    }
}

TEST(ZipArchive, StructuralErrorsRaiseTheirMessages)
{
    const std::string valid = TwoEntryArchive();
    const std::size_t central = 65;
    const std::size_t end = 181 - 22;
    const struct
    {
        const char* what;
        std::function<void(std::string&)> damage;
        std::string message;
    } cases[] = {
        {"end record on disk 1", [&](std::string& b) { SetU16(b, end + 4, 1); },
         "We dont support more than one disk, this disk id is 1the central dir records start on disk 0"},
        {"central directory on disk 3", [&](std::string& b) { SetU16(b, end + 6, 3); },
         "We dont support more than one disk, this disk id is 0the central dir records start on disk 3"},
        {"record counts differ", [&](std::string& b) { SetU16(b, end + 8, 1); },
         "We dont support more than one disk, this disk id is "},
        {"broken central signature", [&](std::string& b) { SetU32(b, central + 47, 0x12345678); },
         "incorrect file format, signature of end dir central in zip file is 305419896"},
        {"more records announced than held", [&](std::string& b) {
             SetU16(b, end + 8, 3);
             SetU16(b, end + 10, 3);
         },
         "incorrect file format, signature of dir central in zip file is 101010256"},
        {"local header offset off its header", [&](std::string& b) { SetU32(b, central + 47 + 42, 33); },
         "incorrect file format, signature of local header in zip file is "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = valid;
        c.damage(bytes);
        const std::string error = ReadError(bytes);
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST(ZipArchive, LocalHeaderThatDisagreesWithItsRecordListsBothValues)
{
    std::string bytes = TwoEntryArchive();
    const std::uint32_t crc = ComputeCrc32("xyz", 3);
    SetU32(bytes, 14, 7);

    LogCapture log;
    const std::string error = ReadError(bytes);
    const std::string expected = "incorrect local header always 0[0]\n" + std::string(284, ' ') +
                                 "crc32, compressedsize, uncompressed, compressmethod, filename \n7[" +
                                 std::to_string(crc) + "]\n3[3]\n3[3]\n0[0]\na[a]\n";
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    EXPECT_TRUE(log.Contains("incorrect local header always 0[0]"));
}

TEST(ZipArchive, CentralOffsetThatDisagreesIsOnlyLogged)
{
    std::string bytes = TwoEntryArchive();
    SetU32(bytes, 181 - 22 + 16, 999);
    LogCapture log;
    const ZipFile zip = Read(bytes);
    EXPECT_EQ(zip.mDatas.at("a"), "xyz");
    EXPECT_TRUE(log.Has("the position of the central directory computed by parsing the file and the one using the "
                        "end central dir are different"));
}

TEST(ZipArchive, EntryLargerThanTheArchiveIsRefusedBeforeAllocating)
{
    // A second record whose local header hides in its own comment and announces nearly 4 GiB.
    ZipFile zip;
    Add(zip, "a", "xyz");
    std::string bytes = Write(zip);
    const std::size_t endRecord = bytes.size() - 22;
    std::string tail = bytes.substr(endRecord);
    bytes.resize(endRecord);

    const std::uint32_t huge = 0xFFFFFF00u;
    std::string fake(30, '\0');
    SetU32(fake, 0, 0x04034B50u);
    SetU32(fake, 18, huge);
    SetU32(fake, 22, huge);
    SetU16(fake, 26, 1);
    fake += "x";

    std::string record(46, '\0');
    SetU32(record, 0, 0x02014B50u);
    SetU32(record, 20, huge);
    SetU32(record, 24, huge);
    SetU16(record, 28, 1);
    SetU16(record, 32, static_cast<std::uint16_t>(fake.size()));
    SetU32(record, 42, static_cast<std::uint32_t>(bytes.size() + 46 + 1));
    bytes += record + "x" + fake;
    SetU16(tail, 8, 2);
    SetU16(tail, 10, 2);
    bytes += tail;

    LogCapture log;
    const std::string error = ReadError(bytes);
    EXPECT_EQ(error.rfind("incorrect file format, the entry x goes past the end of the zip file", 0), 0u) << error;
}

namespace
{
struct CraftedRecord
{
    std::string name;
    std::uint32_t offset;
    std::uint32_t size;
    std::string content = "";
};

/*
    An archive whose first entriesSize bytes ('x' unless written) hold a local header for each
    record at the record's offset, followed by the record's content (written in order, later ones
    over earlier bytes), then the central directory of the records and the end record.
*/
std::string CraftedArchive(std::size_t entriesSize, const std::vector<CraftedRecord>& records)
{
    // A local (30 bytes) or central (46 bytes) header: both sizes, then the name length, from sizesAt.
    const auto header = [](std::size_t length, std::uint32_t signature, std::size_t sizesAt, const CraftedRecord& record) {
        std::string bytes(length, '\0');
        SetU32(bytes, 0, signature);
        SetU32(bytes, sizesAt, record.size);
        SetU32(bytes, sizesAt + 4, record.size);
        SetU16(bytes, sizesAt + 8, static_cast<std::uint16_t>(record.name.size()));
        return bytes;
    };
    std::string bytes(entriesSize, 'x');
    std::string central;
    for (const CraftedRecord& record : records)
    {
        const std::string local = header(30, 0x04034B50u, 18, record) + record.name + record.content;
        bytes.replace(record.offset, local.size(), local);
        std::string directory = header(46, 0x02014B50u, 20, record);
        SetU32(directory, 42, record.offset);
        central += directory + record.name;
    }
    std::string end(22, '\0');
    SetU32(end, 0, 0x06054B50u);
    SetU16(end, 8, static_cast<std::uint16_t>(records.size()));
    SetU16(end, 10, static_cast<std::uint16_t>(records.size()));
    SetU32(end, 12, static_cast<std::uint32_t>(central.size()));
    SetU32(end, 16, static_cast<std::uint32_t>(bytes.size()));
    return bytes + central + end;
}

// n records whose entries all end with one shared block: each local header lies in the bytes of the one before.
std::vector<CraftedRecord> SharedBlockRecords(std::uint32_t count, std::uint32_t block, std::size_t& entriesSize)
{
    const std::uint32_t header = 30 + 3;
    entriesSize = count * header + block;
    std::vector<CraftedRecord> records;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::string name = "e" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        records.push_back({name, i * header, static_cast<std::uint32_t>(entriesSize) - (i + 1) * header});
    }
    return records;
}
} // namespace

TEST(ZipArchive, EntriesThatShareBytesOrLieOutsideTheEntriesAreRefused)
{
    std::size_t sharedSize = 0;
    const std::vector<CraftedRecord> shared = SharedBlockRecords(20, 64 * 1024, sharedSize);
    const struct
    {
        const char* what;
        std::size_t entriesSize;
        std::vector<CraftedRecord> records;
        std::string error;
        std::string firstA = "";
    } cases[] = {
        {"entries side by side", 65, {{"a", 0, 3, "xyz"}, {"b", 34, 0}}, "", "xyz"},
        {"a name met twice keeps its first entry", 68, {{"a", 0, 3, "one"}, {"a", 34, 3, "two"}}, "", "one"},
        {"records sharing one block", sharedSize, shared,
         "incorrect file format, the entries e00 and e01 overlap in the zip file"},
        {"two records of one entry", 34, {{"a", 0, 3}, {"a", 0, 3}},
         "incorrect file format, the entries a and a overlap in the zip file"},
        {"an entry inside another that runs on into the central directory", 64, {{"a", 0, 33}, {"b", 31, 10}},
         "incorrect file format, the entry b runs into the central directory of the zip file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const std::string bytes = CraftedArchive(c.entriesSize, c.records);
        const std::string error = ReadError(bytes);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        if (!c.error.empty())
            continue;
        const ZipFile zip = Read(bytes);
        EXPECT_EQ(zip.mDirectoryEntries.size(), c.records.size());
        EXPECT_EQ(zip.mDatas.at("a"), c.firstA);
    }
}

TEST(ZipArchive, EveryTruncationIsEmptyAnErrorOrTheWholeEntries)
{
    // Fields cut from the end record read as zero; the entries before it are whole.
    const std::string valid = TwoEntryArchive();
    const ZipFile whole = Read(valid);
    LogCapture log;
    for (std::size_t length = 0; length < valid.size(); ++length)
    {
        SCOPED_TRACE(length);
        try
        {
            const ZipFile zip = Read(valid.substr(0, length));
            EXPECT_TRUE(zip.mDatas.empty() || zip.mDatas == whole.mDatas);
        }
        catch (const CException&)
        {
        }
    }
}

TEST(ZipArchive, WritingARecordWithoutBytesRaises)
{
    ZipFile zip;
    Add(zip, "a", "xyz");
    ZipDirectoryEntry orphan;
    orphan.fileName = "ghost";
    zip.mDirectoryEntries.push_back(orphan);

    LogCapture log;
    std::ostringstream stream;
    try
    {
        stream << zip;
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("ZipFile is corrupted, a directory entry does not exist in datas", 0),
                  0u);
        EXPECT_NE(std::string(error.what()).find("::Line 108)"), std::string::npos);
    }
    EXPECT_TRUE(log.Has("ZipFile is corrupted, a directory entry does not exist in datas"));
    // What was written before stays: a's header and bytes, then ghost's header.
    EXPECT_EQ(stream.str().size(), 34u + 30 + 5);

    // Adding after the orphan record refuses, and keeps the new bytes.
    EXPECT_FALSE(Add(zip, "c", "c"));
    EXPECT_TRUE(log.Has("This file ghost is in the directories entry but not in the data map"));
    EXPECT_EQ(zip.mDatas.count("c"), 1u);
    EXPECT_EQ(zip.mDirectoryEntries.size(), 2u);
}

// Debian's zip and unzip as peers of the format.
class ZipPeer : public ::testing::Test
{
protected:
    TempFolder mTemp;
};

TEST_F(ZipPeer, OurArchivesPassUnzipAndListTheirEntries)
{
    ZipFile zip;
    ASSERT_TRUE(Add(zip, "Bass/Deep Sub", "first preset"));
    ASSERT_TRUE(Add(zip, "Bass/Empty", ""));
    ASSERT_TRUE(Add(zip, "Lead/Saw", std::string(5000, 's')));
    const fs::path archive = mTemp.Path() / "bundle.zip";
    {
        fs::ofstream file(archive, std::ios::binary);
        file << zip;
    }

    std::string output;
    EXPECT_EQ(RunCommand("unzip -t " + Quote(archive), output), 0) << output;
    EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;

    ASSERT_EQ(RunCommand("zipinfo -1 " + Quote(archive), output), 0) << output;
    EXPECT_EQ(output, "Bass/Deep Sub\nBass/Empty\nLead/Saw\n");

    const fs::path out = mTemp.Path() / "out";
    ASSERT_EQ(RunCommand("unzip -q " + Quote(archive) + " -d " + Quote(out), output), 0) << output;
    fs::ifstream extracted(out / "Lead" / "Saw", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(extracted), {}), std::string(5000, 's'));
}

TEST_F(ZipPeer, ArchivesStoredByZipRead)
{
    mTemp.WriteFile("src/Bass/Deep", "deep bytes");
    mTemp.WriteFile("src/Lead/Saw", "saw bytes");
    const fs::path archive = mTemp.Path() / "stored.zip";
    std::string output;
    // zip puts extra fields (times, owners) in its local headers.
    ASSERT_EQ(RunCommand("cd " + Quote(mTemp.Path() / "src") + " && zip -0 -q -r " + Quote(archive) + " Bass Lead", output), 0)
        << output;

    fs::ifstream file(archive, std::ios::binary);
    const ZipFile zip = Read(std::string(std::istreambuf_iterator<char>(file), {}));
    EXPECT_EQ(zip.mDatas.at("Bass/Deep"), "deep bytes");
    EXPECT_EQ(zip.mDatas.at("Lead/Saw"), "saw bytes");
    EXPECT_EQ(zip.mDatas.at("Bass/"), "");
    EXPECT_EQ(zip.mDirectoryEntries.size(), 4u);
}
