// The saved state blob: its layout byte for byte, the sections and their labels, records, blobs cut
// short or out of step, and the preset chunk streams inside it.

#include "InstrumentRig.h"

#include <processor_mappers/TalvexParameters.h>
#include <processor_common/ChunkTags.h>

#include <engine/Software/TalvexKernelProgram.h>

#include <gtest/gtest.h>

#include "testmain/TimeBounds.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace Brivant::Processor::Testing
{
namespace
{
// Values come out in index order, so two results can be compared with ==. An untouched 188 doesn't
// upset that, because minus infinity equals itself.
std::vector<float> ValuesOf(TalvexAudioFilter& filter)
{
    std::vector<float> values;
    for (int i = 0; i < TalvexAudioFilter::kNumParameters; ++i)
        values.push_back(filter.getParameter(i));
    return values;
}

// Equality is exact, with no tolerance: a restored value must read back as the very same float.
// Since 188 is skipped, tests that rely on this helper say nothing about the detune.
void ExpectSameValues(TalvexAudioFilter& actual, TalvexAudioFilter& expected)
{
    // 188, the detune, reads as minus infinity before anything set it.
    for (int i = 0; i < TalvexAudioFilter::kNumParameters; ++i)
    {
        if (i != 188)
        {
            EXPECT_EQ(actual.getParameter(i), expected.getParameter(i)) << i << " " << expected.getParameterName(i);
        }
    }
}

bool Apply(TalvexAudioFilter& filter, const Bytes& blob)
{
    return filter.setStateInformation(blob.data(), blob.size());
}

/** The tags of a chunk stream, in order. */
std::vector<std::string> TagsOf(const Bytes& stream)
{
    std::vector<std::string> tags;
    size_t at = 0;
    // A chunk header is 12 bytes: four of magic, four of tag, four of payload length. A 12-byte
    // payload at offset 0 therefore puts the next header at 24. A tail shorter than a header ends
    // the walk.
    while (at + 12 <= stream.size())
    {
        std::string tag;
        // The tag is stored as an integer with its low byte first, so "info" lies in the stream as
        // "ofni" and is read backwards from byte 7 to byte 4.
        for (int i = 7; i >= 4; --i)
            tag.push_back(char(stream[at + size_t(i)]));
        tags.push_back(tag);
        uint32_t length = 0;
        // Copied rather than read through a pointer, because a payload of odd length leaves the
        // next header unaligned.
        std::memcpy(&length, &stream[at + 8], 4);
        at += 12 + length;
    }
    return tags;
}

/** A filter whose two parts and multi differ from the defaults. */
struct ChangedFilter
{
    // The order matters: an effect's type is set before that effect's own values, since the line
    // passes a value to the mapper of its current type. For 249, six types and 0.6 give entry
    // round(5 x 0.6) = 3.
    ChangedFilter()
    {
        filter.setParameter(12, 0.25f);        // part 1 cutoff
        // Part 2 repeats part 1's parameters 92 further on, so this is index 104, which the tests
        // below read directly.
        filter.setParameter(12 + 92, 0.75f);   // part 2 cutoff
        filter.setParameter(184, 0.4f);        // volume
        filter.setParameter(980, 0.5f);        // global effect 1: stereo delay
        filter.setParameter(190, 0.125f);      // its first delay time
        filter.setParameter(249, 0.6f);        // part 1, line 1: parametric EQ
        filter.setParameter(49, 0.3125f);      // its first band
    }
    TestFilter filter;
};

TEST(StateBlob, AFreshFilterBlobStartsWithTheHeadValueAndTheMultiSection)
{
    TestFilter filter;
    const Bytes blob = StateOf(filter);
    // Four zero bytes are the head float 0.0, then the label with its terminator, then the magic
    // of the first chunk, low byte first: 4 + 6 + 4 = 14 bytes.
    const Bytes start = {0, 0, 0, 0, 'M', 'U', 'L', 'T', 'I', 0, 0x6B, 0x68, 0x63, 0x61};
    // This must be an ASSERT: the next line forms an iterator start.size() bytes into the blob,
    // which would be invalid for a shorter one.
    ASSERT_GT(blob.size(), start.size());
    EXPECT_EQ(Bytes(blob.begin(), blob.begin() + long(start.size())), start);

    const BlobSections sections = SplitBlob(blob);
    EXPECT_EQ(sections.names[0], "MULTI");
    EXPECT_EQ(sections.names[1], "UPPER");
    EXPECT_EQ(sections.names[2], "LOWER");
    EXPECT_EQ(TagsOf(sections.streams[0]), (std::vector<std::string>{"info", "mult", "cmul", "end "}));
    EXPECT_EQ(TagsOf(sections.streams[1]), (std::vector<std::string>{"info", "prog", "cach", "end "}));
    EXPECT_EQ(TagsOf(sections.streams[2]), (std::vector<std::string>{"info", "prog", "cach", "end "}));
    EXPECT_EQ(sections.end, blob.size()) << "each section ends with a record count";

    // Pins the version that saved programs carry. A version of 1 here would make the cache loader
    // replace the velocity and aftertouch settings with defaults.
    const Bytes info = BlobWriter().Chunk("info", BlobWriter().Text("version").Int(2).bytes).bytes;
    EXPECT_EQ(Bytes(sections.streams[1].begin(), sections.streams[1].begin() + long(info.size())), info);
}

TEST(StateBlob, TheBlobRestoresEveryValueAndTheUpperSectionHoldsProgramTwo)
{
    ChangedFilter source;
    const Bytes blob = StateOf(source.filter);
    TestFilter target;
    EXPECT_TRUE(Apply(target, blob));
    ExpectSameValues(target, source.filter);
    EXPECT_EQ(target.getParameter(104), 0.75f);

    // Program 2's section restores program 2 only.
    BlobSections sections = SplitBlob(blob);
    const Bytes fresh = StateOf(*std::make_unique<TestFilter>());
    const BlobSections defaults = SplitBlob(fresh);
    // With the multi and program 1 streams replaced by defaults, UPPER is the only section still
    // carrying a change, so 104 must move and 12 must not.
    sections.streams[0] = defaults.streams[0];
    sections.streams[2] = defaults.streams[2];
    TestFilter onlyUpper;
    EXPECT_TRUE(Apply(onlyUpper, JoinBlob(sections)));
    EXPECT_EQ(onlyUpper.getParameter(104), 0.75f);
    EXPECT_NE(onlyUpper.getParameter(12), 0.25f);
}

TEST(StateBlob, SectionNamesAreLabelsOnly)
{
    ChangedFilter source;
    BlobSections sections = SplitBlob(StateOf(source.filter));
    // The labels differ in length from the usual ones, and the last two are swapped. Values still
    // land correctly because the position of a section decides its target.
    sections.names[0] = "MultiFakePresetID";
    sections.names[1] = "LowerFakePresetID";
    sections.names[2] = "UpperFakePresetID";
    TestFilter target;
    EXPECT_TRUE(Apply(target, JoinBlob(sections)));
    ExpectSameValues(target, source.filter);
}

TEST(StateBlob, AttributeRecordsAreReadAndDropped)
{
    ChangedFilter source;
    const BlobSections sections = SplitBlob(StateOf(source.filter));
    // One record: an integer, a key text, a count of values, then that many texts. The leading 1
    // is the number of records. The last section below carries two records, one with an empty key
    // and both without values.
    const Bytes record = BlobWriter().Int(1).Int(7).Text("key").Int(2).Text("a").Text("bc").bytes;
    BlobWriter blob;
    blob.Float(3.5f).Text("MULTI").Append(sections.streams[0]).Append(record);
    blob.Text("UPPER").Append(sections.streams[1]).Int(0);
    blob.Text("LOWER").Append(sections.streams[2]).Append(BlobWriter().Int(2).Int(0).Text("").Int(0).Int(0).Text("x").Int(0).bytes);
    blob.Int(99); // one more integer after the sections is read and ignored
    TestFilter target;
    EXPECT_TRUE(Apply(target, blob.bytes));
    ExpectSameValues(target, source.filter);
    EXPECT_EQ(target.GetStateHeadValue(), 3.5f);
}

TEST(StateBlob, BlobsThatAreNotWholeLoadAsFarAsTheyGoAndReportIt)
{
    ChangedFilter source;
    const Bytes blob = StateOf(source.filter);
    const BlobSections sections = SplitBlob(blob);
    // The offset where program 2's stream ends: head 4, "MULTI" with terminator 6, its stream, an
    // empty record count 4, "UPPER" 6, its stream. The cut below adds UPPER's count, the "LOWER"
    // label and 100 bytes of its stream.
    const size_t upperEnd = 4 + 6 + sections.streams[0].size() + 4 + 6 + sections.streams[1].size();

    // Cut within the last section: the multi and program 2 are loaded, program 1 is not whole.
    TestFilter cut;
    EXPECT_FALSE(Apply(cut, Bytes(blob.begin(), blob.begin() + long(upperEnd + 4 + 6 + 100))));
    EXPECT_EQ(cut.getParameter(104), 0.75f);
    EXPECT_EQ(cut.getParameter(184), source.filter.getParameter(184));
    EXPECT_NE(cut.getParameter(12), 0.25f);

    // The last case holds all three streams and lacks just the final count, which is still
    // reported as a failure. The bad magic differs from the real one in a single byte, 0x62 for
    // 0x61.
    const struct
    {
        const char* what;
        Bytes blob;
    } cases[] = {
        {"empty", {}},
        {"head only", BlobWriter().Float(1.0f).bytes},
        {"name without its end", BlobWriter().Float(0.0f).Append({'M', 'U'}).bytes},
        {"no end chunk", BlobWriter().Float(0.0f).Text("MULTI").Chunk("info", {}).bytes},
        {"bad magic", BlobWriter().Float(0.0f).Text("MULTI").Int(0x6263686B).Int(0).Int(0).bytes},
        {"negative record count", BlobWriter().Float(0.0f).Text("MULTI").Append(sections.streams[0]).Int(-1).bytes},
        {"last record count missing", Bytes(blob.begin(), blob.end() - 4)},
    };
    for (const auto& c : cases)
    {
        TestFilter filter;
        const std::vector<float> before = ValuesOf(filter);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Apply(filter, c.blob)) << c.what;
        // Ends the capture and discards the text. It has to run in each pass, as GoogleTest allows
        // one stdout capture at a time.
        testing::internal::GetCapturedStdout();
        // Picks the cases of 0, 4 and 6 bytes, which end before any section stream. Longer ones
        // may have loaded something before failing, so their values are not compared.
        if (c.blob.size() <= 8)
        {
            EXPECT_EQ(ValuesOf(filter), before) << c.what;
        }
    }

    TestFilter head;
    EXPECT_FALSE(Apply(head, BlobWriter().Float(2.5f).bytes));
    // The head value is kept even though the load fails for want of sections.
    EXPECT_EQ(head.GetStateHeadValue(), 2.5f);
    EXPECT_FALSE(head.setStateInformation(nullptr, 100));
}

TEST(StateBlob, AHugeRecordCountStopsAtTheEndOfTheData)
{
    TestFilter source;
    const BlobSections sections = SplitBlob(StateOf(source));
    // Both counts claim far more records than the data holds, and the one record present claims
    // 0x7FFFFFFF values. Reading has to stop at the first failed read; looping to the count would
    // exceed the time limit.
    for (const int32_t count : {0x7FFFFFFF, 1000000})
    {
        BlobWriter blob;
        blob.Float(0.0f).Text("MULTI").Append(sections.streams[0]).Int(count).Int(1).Text("k").Int(0x7FFFFFFF);
        TestFilter target;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Apply(target, blob.bytes));
        EXPECT_LT(std::chrono::steady_clock::now() - start, Brivant::Testing::kLoadedMachineMargin)
            << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);
    }
}

TEST(StatePresets, TheCacheVersionComesFromTheInfoChunk)
{
    // A cache record for the first velocity route amount (local 593): versions up to 1 then give
    // the velocity and aftertouch settings their defaults (0.5 for 593).
    const Bytes record = BlobWriter().Int(593).Text("ROG1_KeybV1A").Float(0.875f).bytes;
    // The version counts only if it was read before the cache chunk and under the exact key.
    // Without it the record is treated like version 1, so 0.875 becomes 0.5.
    const struct
    {
        const char* what;
        Bytes preset;
        float expected;
    } cases[] = {
        {"version 2", BlobWriter().Chunk("info", BlobWriter().Text("version").Int(2).bytes).Chunk("cach", record).Chunk("end ", {}).bytes, 0.875f},
        {"version 1", BlobWriter().Chunk("info", BlobWriter().Text("version").Int(1).bytes).Chunk("cach", record).Chunk("end ", {}).bytes, 0.5f},
        {"no info", BlobWriter().Chunk("cach", record).Chunk("end ", {}).bytes, 0.5f},
        {"cache before info", BlobWriter().Chunk("cach", record).Chunk("info", BlobWriter().Text("version").Int(2).bytes).Chunk("end ", {}).bytes, 0.5f},
        {"other key", BlobWriter().Chunk("info", BlobWriter().Text("versio").Int(2).bytes).Chunk("cach", record).Chunk("end ", {}).bytes, 0.5f},
        {"unknown chunk skipped", BlobWriter().Chunk("info", BlobWriter().Text("version").Int(2).bytes).Chunk("xtra", {1, 2, 3}).Chunk("cach", record).Chunk("end ", {}).bytes, 0.875f},
    };
    for (const auto& c : cases)
    {
        TestFilter filter;
        // The false means the stream doesn't copy the bytes, so the preset must outlive it.
        juce::MemoryInputStream in(c.preset.data(), c.preset.size(), false);
        EXPECT_TRUE(filter.LoadProgramPreset(1, in)) << c.what;
        EXPECT_EQ(filter.GetTalvexParameters()->GetCacheValue(593), c.expected) << c.what;
    }
}

TEST(StatePresets, AProgramPresetWithoutItsEndStillRunsTheMultiResets)
{
    TestFilter filter;
    filter.setParameter(972, 40.0f); // split key
    filter.setParameter(971, 1.0f);  // split mode
    EXPECT_EQ(filter.GetKernelProgram()->GetMultiMode(), 2);
    // Changes the kernel alone; the table still holds split mode 1. The mode can return to 2 only
    // if the failed load applies the table's multi settings again.
    filter.GetKernelProgram()->SetMultiMode(0); // behind the table's back
    const Bytes preset = BlobWriter().Chunk("info", BlobWriter().Text("version").Int(2).bytes).bytes;
    juce::MemoryInputStream in(preset.data(), preset.size(), false);
    EXPECT_FALSE(filter.LoadProgramPreset(1, in));
    EXPECT_EQ(filter.GetKernelProgram()->GetMultiMode(), 2);
    EXPECT_EQ(filter.GetKernelProgram()->GetSplitKey(), 40);
}

TEST(StatePresets, ParametersSetWhileAStateLoadsAreDropped)
{
    // The cache loader tells the listener of every record; a set made from there, during the
    // load, must not reach the table.
    struct ListeningFilter : TestFilter
    {
        void parameterHasChanged(int index, float) override
        {
            // Reacts to 12 alone, so the nested set of 13 cannot trigger itself again.
            if (index == 12)
                setParameter(13, 0.9f);
        }
    } filter;
    ChangedFilter source;
    const Bytes blob = StateOf(source.filter);
    EXPECT_TRUE(Apply(filter, blob));
    // The source never sets 13, so a set that slipped through would show up as 0.9 here.
    EXPECT_EQ(filter.getParameter(13), source.filter.getParameter(13));
    // The same set succeeds after the load, which shows that dropping ends with it.
    filter.setParameter(13, 0.9f);
    EXPECT_NEAR(filter.getParameter(13), 0.9f, 1e-4f);
}
} // namespace
} // namespace Brivant::Processor::Testing
