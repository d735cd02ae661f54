/*
 * Exercises the Steinberg IBStream classes, the wrappers over them and the stream factory, using
 * memory buffers and temporary folders in place of a host. Small helpers make repeatable payloads,
 * drain a stream and push bytes through a factory-made compressor, and the tests combine them,
 * often as tables of cases. A separate zlib peer packs and unpacks the same data, so the
 * compressed format is checked against something other than the classes themselves. Output is
 * inspected after the stream has been released or destroyed, since that is when compressed data
 * becomes complete and a file target is replaced. The factory is a shared singleton, so a test
 * that drops it has to leave it able to come back.
 */
#include <streams/CryZipStreams.h>
#include <streams/IBStreamWrappers.h>
#include <streams/JucedStreams.h>
#include <streams/VantorGzipCryptStreamFactory.h>

#include "streams_testsupport/MemoryBStream.h"
#include "ZlibPeer.h"

#include <testmain/TempFolder.h>

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Brivant::CryZipInputStream;
using Brivant::CryZipOutputStream;
using Brivant::IBInputStreamWrapper;
using Brivant::IBOutputStreamWrapper;
using Brivant::JucedFileInputStream;
using Brivant::JucedFileOutputStream;
using Brivant::JucedInputStream;
using Brivant::VantorGzipCryptStreamFactory;
using Brivant::Testing::MemoryBStream;
using Brivant::Testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;
using Steinberg::IBStream;

/** Bytes that compress a little but not much, like real preset values. */
Bytes Varied(size_t count)
{
    // The seed is fixed, so the same count gives the same bytes in every run, and a shorter result
    // is a prefix of a longer one. Unsigned arithmetic makes the overflow in the generator well
    // defined.
    Bytes bytes(count);
    std::uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1103515245u + 12345u;
        // Values stay within 0 to 69: up to 63 from the generator plus up to 6 from the index. For
        // the first byte, state >> 16 is 54236, and 54236 % 64 + 0 gives 28. The limited range is
        // what leaves a compressor something to gain.
        bytes[i] = static_cast<std::uint8_t>((state >> 16) % 64 + (i % 7));
    }
    return bytes;
}

std::string ReadFile(const boost::filesystem::path& path)
{
    // Binary mode and stream buffer iterators keep zeros, whitespace and line ends as they are
    // stored. A file that cannot be opened yields an empty string, so callers compare against
    // content that is not empty.
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** Reads everything a stream delivers, `step` bytes at a time. */
Bytes ReadAll(IBStream& stream, Steinberg::int32 step = 4096)
{
    Bytes all;
    // The buffer holds exactly one step, so step must be positive and is also the most that one
    // read may deliver.
    std::vector<std::uint8_t> buffer(static_cast<size_t>(step));
    for (;;)
    {
        Steinberg::int32 delivered = 0;
        // A failed read and a read that delivers nothing both end the loop, so a caller cannot
        // tell damage from a normal end by the result. Bytes reported along with a failure are
        // dropped.
        if (stream.read(buffer.data(), step, &delivered) != Steinberg::kResultOk || delivered <= 0)
            return all;
        // Only the delivered part is appended, because a short read leaves older bytes in the rest
        // of the buffer.
        all.insert(all.end(), buffer.begin(), buffer.begin() + delivered);
    }
}

/** Compresses `plain` through a CryZipOutputStream released by the factory. */
Bytes CompressThroughStreams(const Bytes& plain, bool compress)
{
    MemoryBStream destination;
    auto* factory = VantorGzipCryptStreamFactory::getInstance();
    CryZipOutputStream* output = factory->CreateOutputStream(&destination, compress);
    // Starts at -1 so that a write which never sets its count is noticed, even for an empty
    // payload where the expected count is 0.
    Steinberg::int32 written = -1;
    EXPECT_EQ(output->write(plain.data(), static_cast<Steinberg::int32>(plain.size()), &written), Steinberg::kResultOk);
    EXPECT_EQ(written, static_cast<Steinberg::int32>(plain.size()));
    // Must come before the bytes are taken: releasing completes the compressed stream, and the
    // destination has to be alive while that happens.
    factory->ReleaseOutputStream(output);
    return destination.Bytes();
}

/** One kind of the library's IBStreams, made fresh for each case over its own source. */
struct StreamKind
{
    const char* name;
    bool isInput;
    // Returns a new stream holding one reference, which the caller must give up. The folder or
    // memory passed in has to outlive the stream.
    std::function<IBStream*(const TempFolder&, MemoryBStream&)> make;
};

std::vector<StreamKind> AllStreamKinds()
{
    // The memory serves as the source for CryZipInputStream and as the destination for
    // CryZipOutputStream; the other kinds ignore it. Labels are used in failure traces, while
    // isInput selects which direction has to be refused.
    return {
        {"JucedInputStream", true,
         [](const TempFolder&, MemoryBStream&) {
             return new JucedInputStream(new juce::MemoryInputStream("0123456789", 10, true), true);
         }},
        {"JucedFileInputStream", true,
         [](const TempFolder& folder, MemoryBStream&) {
             return new JucedFileInputStream(juce::File(folder.WriteFile("in.bin", "0123456789").string()));
         }},
        {"JucedFileOutputStream", false,
         [](const TempFolder& folder, MemoryBStream&) {
             return new JucedFileOutputStream(juce::File((folder.Path() / "out.bin").string()));
         }},
        {"CryZipInputStream", true, [](const TempFolder&, MemoryBStream& source) { return new CryZipInputStream(&source, true); }},
        {"CryZipOutputStream", false,
         [](const TempFolder&, MemoryBStream& destination) { return new CryZipOutputStream(&destination, true); }},
    };
}

TEST(PresetStreams, AnswerTheInterfaceQueryAndCountReferences)
{
    for (const StreamKind& kind : AllStreamKinds())
    {
        SCOPED_TRACE(kind.name);
        TempFolder folder;
        MemoryBStream memory;
        IBStream* stream = kind.make(folder, memory);

        // A recognisable non-null value, so a query that reports success without setting the
        // pointer fails the comparison below.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(stream->queryInterface(Steinberg::FUnknown::iid, &object), Steinberg::kResultOk);
        EXPECT_EQ(object, stream);
        EXPECT_EQ(stream->queryInterface(Steinberg::IBStream::iid, &object), Steinberg::kResultOk);
        EXPECT_EQ(object, stream);

        // Sixteen characters, the full size of a TUID, matching neither interface. The pointer
        // still holds the stream from the previous query, so finding null afterwards shows that a
        // refused query clears it.
        const Steinberg::TUID other = {'s', 'o', 'm', 'e', ' ', 'o', 't', 'h', 'e', 'r', ' ', 'i', 'd', '.', '.', '.'};
        EXPECT_EQ(stream->queryInterface(other, &object), Steinberg::kNoInterface);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(stream->queryInterface(Steinberg::IBStream::iid, nullptr), Steinberg::kResultFalse);

        // 1 at construction, 2 more from the two successful queries.
        EXPECT_EQ(stream->addRef(), 4u);
        // The refused query and the one without a place must add no reference, or these numbers
        // would be higher. The fourth release reaches 0 and ends the stream's life, so nothing
        // deletes it and it must not be touched afterwards.
        EXPECT_EQ(stream->release(), 3u);
        EXPECT_EQ(stream->release(), 2u);
        EXPECT_EQ(stream->release(), 1u);
        EXPECT_EQ(stream->release(), 0u);
    }
}

TEST(PresetStreams, RefuseTheOtherDirection)
{
    for (const StreamKind& kind : AllStreamKinds())
    {
        SCOPED_TRACE(kind.name);
        TempFolder folder;
        MemoryBStream memory;
        // Declared after the folder and memory, so it is destroyed before them and can still reach
        // them while closing.
        std::unique_ptr<IBStream> stream(kind.make(folder, memory));
        char buffer[4] = {'a', 'b', 'c', 'd'};
        // Any non-zero start would do: a refusal has to set the count to 0, not merely leave it
        // alone, or a caller that looks only at the count would believe bytes had moved.
        Steinberg::int32 count = 99;
        if (kind.isInput)
            EXPECT_EQ(stream->write(buffer, 4, &count), Steinberg::kResultFalse);
        else
            EXPECT_EQ(stream->read(buffer, 4, &count), Steinberg::kResultFalse);
        EXPECT_EQ(count, 0);
    }
}

/** Ten readable bytes for the input streams, six bytes already written for the output streams. */
std::unique_ptr<IBStream> MakeForSeek(const std::string& kind, const TempFolder& folder, MemoryBStream& memory)
{
    // Streams are returned at their start, with nothing written yet; the caller writes the six
    // bytes for the output kinds or seeks the input kinds to the wanted position.
    if (kind == "JucedInputStream")
        return std::make_unique<JucedInputStream>(new juce::MemoryInputStream("0123456789", 10, true), true);
    if (kind == "JucedFileInputStream")
        return std::make_unique<JucedFileInputStream>(juce::File(folder.WriteFile("in.bin", "0123456789").string()));
    if (kind == "CryZipInputStream")
        return std::make_unique<CryZipInputStream>(&memory, true);
    if (kind == "JucedFileOutputStream")
        return std::make_unique<JucedFileOutputStream>(juce::File((folder.Path() / "out.bin").string()));
    // Made without compression because the compressing form refuses to seek, which would leave
    // nothing to compare in the table.
    if (kind == "CryZipOutputStream")
        return std::make_unique<CryZipOutputStream>(&memory, false);
    // An unknown name gives null, which the caller asserts against before using the stream.
    return nullptr;
}

TEST(PresetStreams, SeekAndTellFollowEachStreamsRules)
{
    struct Case
    {
        const char* kind;
        Steinberg::int64 from; // position before the call
        Steinberg::int64 pos;
        Steinberg::int32 mode;
        bool withPlace;
        Steinberg::tresult result;
        // Position that tell must report after the call. For a refused seek it equals `from`,
        // since a refusal must not move the stream.
        Steinberg::int64 after;
    };
    // The input kinds over ten bytes resolve an end seek by adding the offset, so -2 gives 8,
    // while both CryZip kinds and the file output refuse end seeks. Those three also refuse a seek
    // without a place for the result, even when the target is the current position, as with 6 to
    // 6. Mode 3 lies outside the three defined modes, and -5 from 4 would land at -1, so both are
    // refused.
    const Case cases[] = {
        {"JucedInputStream", 0, 4, IBStream::kIBSeekSet, true, Steinberg::kResultOk, 4},
        {"JucedInputStream", 4, 3, IBStream::kIBSeekCur, true, Steinberg::kResultOk, 7},
        {"JucedInputStream", 4, -2, IBStream::kIBSeekEnd, true, Steinberg::kResultOk, 8},
        {"JucedInputStream", 4, 3, IBStream::kIBSeekCur, false, Steinberg::kResultOk, 7},
        {"JucedInputStream", 4, 0, 3, true, Steinberg::kResultFalse, 4},
        {"JucedInputStream", 4, -5, IBStream::kIBSeekCur, true, Steinberg::kResultFalse, 4},
        {"JucedFileInputStream", 2, -1, IBStream::kIBSeekEnd, true, Steinberg::kResultOk, 9},
        {"JucedFileInputStream", 2, 5, IBStream::kIBSeekSet, false, Steinberg::kResultOk, 5},
        {"CryZipInputStream", 0, 3, IBStream::kIBSeekSet, true, Steinberg::kResultOk, 3},
        {"CryZipInputStream", 3, 2, IBStream::kIBSeekCur, true, Steinberg::kResultOk, 5},
        {"CryZipInputStream", 3, 2, IBStream::kIBSeekCur, false, Steinberg::kResultFalse, 3},
        {"CryZipInputStream", 3, -1, IBStream::kIBSeekEnd, true, Steinberg::kResultFalse, 3},
        {"JucedFileOutputStream", 6, 2, IBStream::kIBSeekSet, true, Steinberg::kResultOk, 2},
        {"JucedFileOutputStream", 6, -2, IBStream::kIBSeekCur, true, Steinberg::kResultOk, 4},
        {"JucedFileOutputStream", 6, 2, IBStream::kIBSeekSet, false, Steinberg::kResultFalse, 6},
        {"JucedFileOutputStream", 6, -1, IBStream::kIBSeekEnd, true, Steinberg::kResultFalse, 6},
        {"CryZipOutputStream", 6, 0, IBStream::kIBSeekCur, true, Steinberg::kResultOk, 6},
        {"CryZipOutputStream", 6, 2, IBStream::kIBSeekSet, true, Steinberg::kResultOk, 2},
        {"CryZipOutputStream", 6, 6, IBStream::kIBSeekSet, false, Steinberg::kResultFalse, 6},
        {"CryZipOutputStream", 6, -1, IBStream::kIBSeekEnd, true, Steinberg::kResultFalse, 6},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind) + " from " + std::to_string(c.from) + " pos " + std::to_string(c.pos) +
                     " mode " + std::to_string(c.mode) + (c.withPlace ? "" : " without place"));
        TempFolder folder;
        MemoryBStream memory(Brivant::Testing::ZlibPeer::Compress(Varied(10)));
        std::unique_ptr<IBStream> stream = MakeForSeek(c.kind, folder, memory);
        ASSERT_NE(stream, nullptr);

        Steinberg::int64 position = -1;
        // Output rows reach 6 by writing six bytes, which gives them content to move within. Input
        // rows seek there, always with a place for the result, because CryZipInputStream refuses
        // to move without one.
        if (c.from == 6 && std::string(c.kind).find("Output") != std::string::npos)
            ASSERT_EQ(stream->write("abcdef", 6, nullptr), Steinberg::kResultOk);
        else
            ASSERT_EQ(stream->seek(c.from, IBStream::kIBSeekSet, &position), Steinberg::kResultOk);

        Steinberg::int64 result = -1;
        EXPECT_EQ(stream->seek(c.pos, c.mode, c.withPlace ? &result : nullptr), c.result);
        // The returned position is compared only where one was asked for and the seek succeeded;
        // tell covers the remaining rows below.
        if (c.withPlace && c.result == Steinberg::kResultOk)
        {
            EXPECT_EQ(result, c.after);
        }
        EXPECT_EQ(stream->tell(nullptr), Steinberg::kResultFalse);
        ASSERT_EQ(stream->tell(&position), Steinberg::kResultOk);
        EXPECT_EQ(position, c.after);
    }
}

// Deflate output depends on what came before it, so bytes already fed in cannot be revisited. Even
// a return to 0 is refused, where the uncompressed form of the same class accepts moving from 6 to
// 2.
TEST(PresetStreams, CompressedOutputCannotMove)
{
    MemoryBStream destination;
    CryZipOutputStream output(&destination, true);
    ASSERT_EQ(output.write("abcdef", 6, nullptr), Steinberg::kResultOk);
    Steinberg::int64 result = -1;
    EXPECT_EQ(output.seek(0, IBStream::kIBSeekSet, &result), Steinberg::kResultFalse);
}

TEST(PresetStreams, FileInputReadsTheFileAndAMissingFileDeliversNothing)
{
    TempFolder folder;
    JucedFileInputStream present(juce::File(folder.WriteFile("present.bin", "hello preset").string()));
    char buffer[32] = {};
    Steinberg::int32 delivered = 0;
    // Asks for 32 bytes of a 12-byte file. The short read still succeeds, so callers must rely on
    // the count, not the result, to find the end.
    EXPECT_EQ(present.read(buffer, sizeof(buffer), &delivered), Steinberg::kResultOk);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(delivered)), "hello preset");
    EXPECT_EQ(present.read(buffer, -1, &delivered), Steinberg::kResultFalse);

    // Neither construction nor reading reports the missing file: the result is OK with a count of
    // 0, the same signal ReadAll takes as the end.
    JucedFileInputStream missing(juce::File((folder.Path() / "missing.bin").string()));
    EXPECT_EQ(missing.read(buffer, sizeof(buffer), &delivered), Steinberg::kResultOk);
    EXPECT_EQ(delivered, 0);
}

TEST(PresetStreams, FileOutputReplacesTheTargetOnlyWhenEveryWriteSucceeded)
{
    TempFolder folder;
    const auto target = folder.WriteFile("bank/preset.bin", "old content");

    {
        JucedFileOutputStream output(juce::File(target.string()));
        Steinberg::int32 written = 0;
        EXPECT_EQ(output.write("new", 3, &written), Steinberg::kResultOk);
        EXPECT_EQ(written, 3);
        // The write is accepted but the target is untouched while the stream is open. The
        // replacement happens when the stream is destroyed, which is why each output lives in its
        // own block.
        EXPECT_EQ(ReadFile(target), "old content");
    }
    EXPECT_EQ(ReadFile(target), "new");

    {
        JucedFileOutputStream output(juce::File(target.string()));
        EXPECT_EQ(output.write("partial", 7, nullptr), Steinberg::kResultOk);
        Steinberg::int32 written = 5;
        // A negative size is refused, resets the count and marks the whole stream as failed. The
        // valid write after it is refused too, and on destruction the earlier "partial" is
        // discarded, so the target keeps "new".
        EXPECT_EQ(output.write("x", -1, &written), Steinberg::kResultFalse);
        EXPECT_EQ(written, 0);
        EXPECT_EQ(output.write("more", 4, nullptr), Steinberg::kResultFalse);
    }
    EXPECT_EQ(ReadFile(target), "new");

    // The parent folders do not exist beforehand; the stream has to create them.
    const auto created = folder.Path() / "made" / "for" / "it.bin";
    {
        JucedFileOutputStream output(juce::File(created.string()));
        EXPECT_EQ(output.write("abc", 3, nullptr), Steinberg::kResultOk);
    }
    EXPECT_EQ(ReadFile(created), "abc");

    // Nothing but the targets is left behind.
    std::vector<std::string> files;
    for (auto& entry : boost::filesystem::recursive_directory_iterator(folder.Path()))
        if (boost::filesystem::is_regular_file(entry.path()))
            files.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before the comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"it.bin", "preset.bin"}));

    // The parent of this path is a regular file, so the target can never be created, and the write
    // itself has to report that. Made after the listing above, which would otherwise include
    // "plainfile".
    const auto blocked = folder.WriteFile("plainfile", "x") / "child.bin";
    {
        JucedFileOutputStream output(juce::File(blocked.string()));
        EXPECT_EQ(output.write("abc", 3, nullptr), Steinberg::kResultFalse);
    }
    EXPECT_FALSE(boost::filesystem::exists(blocked));
}

// The file replaced keeps its mode, as every file replaced whole does; bytes past a seek beyond the
// end follow a gap of zeros, and a seek alone writes nothing.
TEST(PresetStreams, FileOutputKeepsTheModeAndFillsAGapPastTheEndWithZeros)
{
    TempFolder folder;
    const auto target = folder.WriteFile("private.bin", "old content");
    // Owner-only access differs from the mode new files commonly get, so a replacement created
    // with default permissions would show up in the final check.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    {
        JucedFileOutputStream output(juce::File(target.string()));
        Steinberg::int64 position = -1;
        ASSERT_EQ(output.write("ab", 2, nullptr), Steinberg::kResultOk);
        // Traced through: "ab" ends at 2, moving 3 on gives 5, "c" lands there and makes the
        // length 6, then "B" overwrites index 1. The last seek to 10 is followed by no write, so
        // the length stays 6.
        ASSERT_EQ(output.seek(3, IBStream::kIBSeekCur, &position), Steinberg::kResultOk);
        EXPECT_EQ(position, 5);
        ASSERT_EQ(output.tell(&position), Steinberg::kResultOk);
        EXPECT_EQ(position, 5);
        ASSERT_EQ(output.write("c", 1, nullptr), Steinberg::kResultOk);
        ASSERT_EQ(output.seek(1, IBStream::kIBSeekSet, &position), Steinberg::kResultOk);
        ASSERT_EQ(output.write("B", 1, nullptr), Steinberg::kResultOk);
        ASSERT_EQ(output.seek(10, IBStream::kIBSeekSet, &position), Steinberg::kResultOk);
    }
    // The explicit length is needed because the text contains zeros, at which a plain C string
    // would end.
    EXPECT_EQ(ReadFile(target), std::string("aB\0\0\0c", 6));
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The mask drops the file type bits and keeps the permissions together with the set-id and
    // sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(PresetStreams, CompressedRoundTripGivesBackTheBytesWritten)
{
    struct Case
    {
        const char* name;
        Bytes payload;
        bool compress;
        Steinberg::int32 readStep;
    };
    // Step sizes vary how the end is met: 8 bytes by 3 end in a short read of 2, and 307200 by
    // 7001 in one of 6157, while 307200 by 4096 is exactly 75 full reads, so the end shows only as
    // a read of nothing. The zeros must return whole, so the limit on expansion has to leave room
    // for them.
    const Case cases[] = {
        {"empty, compressed", {}, true, 64},
        {"short text, compressed", Bytes{'V', 'S', 'T', 'P', 0, 1, 2, 3}, true, 3},
        {"varied 300 KB, compressed", Varied(300 * 1024), true, 7001},
        {"varied 300 KB, plain", Varied(300 * 1024), false, 4096},
        {"zeros 512 KB, compressed", Bytes(512 * 1024, 0), true, 65536},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes stored = CompressThroughStreams(c.payload, c.compress);
        if (c.compress)
        {
            // Checked by the peer first, since a writer and reader that shared the same mistake
            // would still agree with each other. An empty payload must also produce a complete
            // zlib stream.
            const auto peer = Brivant::Testing::ZlibPeer::Decompress(stored);
            ASSERT_TRUE(peer.has_value()) << "not a complete zlib stream";
            EXPECT_EQ(*peer, c.payload);
        }
        else
            EXPECT_EQ(stored, c.payload);

        MemoryBStream source(stored);
        auto* factory = VantorGzipCryptStreamFactory::getInstance();
        CryZipInputStream* input = factory->CreateInputStream(&source, c.compress);
        EXPECT_EQ(ReadAll(*input, c.readStep), c.payload);
        factory->ReleaseInputStream(input);
    }
}

TEST(PresetStreams, CompressedStreamIsCompleteOnlyOnceReleased)
{
    MemoryBStream destination;
    auto* factory = VantorGzipCryptStreamFactory::getInstance();
    CryZipOutputStream* output = factory->CreateOutputStream(&destination, true);
    const Bytes payload = Varied(5000);
    ASSERT_EQ(output->write(payload.data(), 5000, nullptr), Steinberg::kResultOk);
    // Without its ending the stream is not accepted by the peer, so a destination read too early
    // is unusable even though the write succeeded.
    EXPECT_FALSE(Brivant::Testing::ZlibPeer::Decompress(destination.Bytes()).has_value());
    factory->ReleaseOutputStream(output);
    EXPECT_EQ(Brivant::Testing::ZlibPeer::Decompress(destination.Bytes()), payload);
}

TEST(PresetStreams, ReadsAStreamMadeByTheSystemZlib)
{
    const Bytes payload = Varied(70000);
    // Level 0 stores without compressing, 1 is the fastest and 9 the strongest. A stored deflate
    // block holds at most 65535 bytes, so 70000 bytes at level 0 need more than one block.
    for (int level : {0, 1, 9})
    {
        SCOPED_TRACE(level);
        MemoryBStream source(Brivant::Testing::ZlibPeer::Compress(payload, level));
        CryZipInputStream input(&source, true);
        EXPECT_EQ(ReadAll(input, 1000), payload);
    }
}

TEST(PresetStreams, DamagedCompressedDataDeliversNoMoreThanItHolds)
{
    const Bytes payload = Varied(200000);
    const Bytes packed = Brivant::Testing::ZlibPeer::Compress(payload);

    struct Case
    {
        const char* name;
        Bytes stored;
    };
    // The low four bits of a zlib header's first byte must be 8 for deflate; 0xAB has 11 there, so
    // that case fails at the header, whereas the truncated one begins validly and breaks off
    // midway.
    const Case cases[] = {
        {"truncated", Bytes(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2))},
        {"not zlib", Bytes(1000, 0xAB)},
        {"empty", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryBStream source(c.stored);
        CryZipInputStream input(&source, true);
        const Bytes delivered = ReadAll(input);
        // Has to be asserted before the comparison below, which reads as many bytes from the
        // payload as were delivered. Whatever arrives ahead of the damage must be a true prefix.
        ASSERT_LT(delivered.size(), payload.size());
        EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(), payload.begin()));
    }
}

TEST(PresetStreams, DecompressionIsBoundedByTheCompressedInput)
{
    const Bytes zeros(16 << 20, 0);
    const Bytes once = Brivant::Testing::ZlibPeer::Compress(zeros, 9);
    const Bytes twice = Brivant::Testing::ZlibPeer::Compress(once, 9);
    // The larger of a fixed allowance and a multiple of the compressed size, so small inputs are
    // not held to the ratio alone.
    const auto bound = [](size_t input) {
        return std::max<std::int64_t>(CryZipInputStream::kMinDecompressedAllowance,
                                      CryZipInputStream::kMaxExpansionRatio * static_cast<std::int64_t>(input));
    };

    {
        MemoryBStream source(once);
        CryZipInputStream input(&source, true);
        const auto delivered = static_cast<std::int64_t>(ReadAll(input, 1 << 20).size());
        EXPECT_GE(delivered, CryZipInputStream::kMinDecompressedAllowance);
        EXPECT_LE(delivered, bound(once.size()));
        // Falling short of the 16 MiB shows that the limit stopped the stream, not the end of its
        // data.
        EXPECT_LT(delivered, static_cast<std::int64_t>(zeros.size()));
    }
    {
        // Stacked decompressors share one budget: the inner one cannot multiply it again.
        MemoryBStream source(twice);
        CryZipInputStream outer(&source, true);
        CryZipInputStream inner(&outer, true);
        const auto delivered = static_cast<std::int64_t>(ReadAll(inner, 1 << 20).size());
        EXPECT_GT(delivered, 0);
        // Measured against the outermost compressed size. With a budget of its own, the inner
        // stream could count the already expanded bytes as its input and exceed this.
        EXPECT_LE(delivered, bound(twice.size()));
    }
}

TEST(PresetStreams, WriteFailuresOfTheDestinationAreReported)
{
    for (bool compress : {false, true})
    {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        MemoryBStream destination;
        destination.writeLimit = 100;
        CryZipOutputStream output(&destination, compress);
        const Bytes payload = Varied(300000);
        const Steinberg::tresult result = output.write(payload.data(), static_cast<Steinberg::int32>(payload.size()), nullptr);
        // The compressor may hold the bytes back: then completing the stream is what fails.
        EXPECT_FALSE(result == Steinberg::kResultOk && output.Finish());
        EXPECT_LE(destination.Bytes().size(), 100u);
    }
}

TEST(PresetStreams, InputWrapperTestsExhaustionWithoutMoving)
{
    struct Case
    {
        const char* name;
        Steinberg::int64 position;
        bool exhausted;
    };
    const Case cases[] = {{"start", 0, false}, {"middle", 5, false}, {"last byte", 9, false}, {"end", 10, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        JucedInputStream stream(new juce::MemoryInputStream("0123456789", 10, true), true);
        Steinberg::int64 position = 0;
        ASSERT_EQ(stream.seek(c.position, IBStream::kIBSeekSet, &position), Steinberg::kResultOk);
        // At position 9 one byte remains, so the wrapper is not exhausted; at 10 it is. The
        // position is compared after the test because probing for the end must be undone. The
        // total length is reported as -1, unknown.
        IBInputStreamWrapper wrapper(&stream);
        EXPECT_EQ(wrapper.getTotalLength(), -1);
        EXPECT_EQ(wrapper.isExhausted(), c.exhausted);
        EXPECT_EQ(wrapper.getPosition(), c.position);
    }

    // Over a stream that only moves when given a place for the result.
    MemoryBStream memory(Bytes{1, 2, 3});
    CryZipInputStream plain(&memory, false);
    IBInputStreamWrapper wrapper(&plain);
    EXPECT_FALSE(wrapper.isExhausted());
    EXPECT_EQ(wrapper.getPosition(), 0);
    char bytes[3] = {};
    // Getting all 3 bytes shows that the earlier exhaustion test gave back anything it consumed.
    EXPECT_EQ(wrapper.read(bytes, 3), 3);
    EXPECT_TRUE(wrapper.isExhausted());
}

TEST(PresetStreams, OutputWrapperReportsPositionAndRefusal)
{
    MemoryBStream destination;
    destination.writeLimit = 4;
    IBOutputStreamWrapper wrapper(&destination);
    EXPECT_TRUE(wrapper.write("abc", 3));
    EXPECT_EQ(wrapper.getPosition(), 3);
    EXPECT_FALSE(wrapper.HasFailed());
    // Three bytes are in and the limit is 4, so three more do not fit. The failure is remembered,
    // yet positioning still works afterwards.
    EXPECT_FALSE(wrapper.write("def", 3));
    EXPECT_TRUE(wrapper.HasFailed());
    EXPECT_TRUE(wrapper.setPosition(1));
    EXPECT_EQ(wrapper.getPosition(), 1);

    // A wrapper over no stream must stay usable, answering 0 and refusing writes.
    IBOutputStreamWrapper none(nullptr);
    EXPECT_EQ(none.getPosition(), 0);
    EXPECT_FALSE(none.write("a", 1));
}

TEST(PresetStreams, FactoryReleasesOnlyWhatItMakes)
{
    TempFolder folder;
    auto* factory = VantorGzipCryptStreamFactory::getInstance();
    EXPECT_EQ(factory, VantorGzipCryptStreamFactory::getInstance());

    JucedFileInputStream file(juce::File(folder.WriteFile("f.bin", "abc").string()));
    // The file stream is a local variable the factory did not make. Both calls must leave it
    // alone, and the read that follows shows it is still working.
    factory->ReleaseInputStream(&file);
    factory->ReleaseOutputStream(&file);
    char buffer[3] = {};
    Steinberg::int32 delivered = 0;
    EXPECT_EQ(file.read(buffer, 3, &delivered), Steinberg::kResultOk);
    EXPECT_EQ(delivered, 3);

    MemoryBStream memory(Bytes{1, 2, 3});
    CryZipInputStream* input = factory->CreateInputStream(&memory, false);
    factory->ReleaseOutputStream(input); // not an output stream: ignored
    EXPECT_EQ(input->read(buffer, 3, &delivered), Steinberg::kResultOk);
    EXPECT_EQ(delivered, 3);
    factory->ReleaseInputStream(input);

    // All streams made by the factory are released before this, and `factory` is not used again.
    // The last line goes through getInstance, which has to build a new instance.
    VantorGzipCryptStreamFactory::ReleaseInstance();
    EXPECT_FALSE(VantorGzipCryptStreamFactory::HasInstance());
    EXPECT_EQ(CompressThroughStreams(Bytes{9, 8, 7}, false), (Bytes{9, 8, 7}));
}
} // namespace
