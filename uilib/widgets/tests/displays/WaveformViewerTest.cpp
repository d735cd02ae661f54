/*
 * Tests a viewer that loads the audio file or folder it is given and lays the waveforms side by
 * side, each as wide as its share of the total duration. The helpers write short tones or raw
 * bytes into a temporary folder, OnFileChanged makes the viewer load them, and the tests look at
 * lengths, bounds and rendered pixels. A folder is listed in whatever order the file system gives,
 * so tests on several files go by file name or by the measured width of the first waveform.
 * Selections reach mSelected through the signal connected in SetUp.
 */
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <boost/filesystem.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "uiengine/ElementRegistry.h"
#include "uiengine/Signals.h"
#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "uiengine_testsupport/DesktopInput.h"
#include "ui_testsupport/Screenshot.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"
#include "displays/WaveformViewer.h"

namespace
{
using Brivant::JuceBrivantLib::Waveform;
using Brivant::JuceBrivantLib::WaveformViewer;
using Brivant::Testing::Near;
using Brivant::Testing::TempFolder;

const juce::Colour kWave(Waveform::kWaveColour);

/** Writes seconds of a sine swelling from 0 to 0.8 with a writer of format; false when it could not be written. */
bool WriteTone(juce::AudioFormat& format, const std::string& path, double seconds, double rate = 8000.0,
               int channels = 1)
{
    // Creates missing folders, so a path such as sub/d.wav needs no preparation.
    juce::File(path).getParentDirectory().createDirectory();
    auto stream = std::make_unique<juce::FileOutputStream>(juce::File(path));
    if (!stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(stream.get(), rate, static_cast<unsigned>(channels),
                                                                           16, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream once it has been created, and without the release both would
    // delete it. When no writer was created the unique_ptr still has to delete the stream, which
    // is why the release comes after the check.
    stream.release();
    // Zero seconds give zero frames, and the result is a file with a header and no samples, which
    // some tests use.
    const int frames = static_cast<int>(seconds * rate);
    juce::AudioBuffer<float> buffer(channels, frames);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(channel, i,
                             0.8f * static_cast<float>(i) / static_cast<float>(frames) *
                                 std::sin(2.0f * 3.14159265f * 100.0f * static_cast<float>(i / rate)));
    // The writer is destroyed on return, which completes the header and closes the file before the
    // caller opens it.
    return writer->writeFromAudioSampleBuffer(buffer, 0, frames);
}

bool WriteWav(const std::string& path, double seconds)
{
    juce::WavAudioFormat format;
    return WriteTone(format, path, seconds);
}

bool WriteAiff(const std::string& path, double seconds)
{
    juce::AiffAudioFormat format;
    return WriteTone(format, path, seconds);
}

bool WriteOgg(const std::string& path, double seconds)
{
    juce::OggVorbisAudioFormat format;
    return WriteTone(format, path, seconds, 22050.0, 2);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // when the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

/** A RIFF header of 16-bit mono PCM whose data chunk claims size bytes, followed by data. */
std::string WavHeader(std::uint32_t size, const std::string& data, std::uint16_t channels = 1)
{
    std::string header = "RIFF";
    // RIFF numbers are little-endian, so the lowest byte goes first on any host.
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const auto put16 = [&](std::uint16_t v) {
        header += static_cast<char>(v & 0xff);
        header += static_cast<char>(v >> 8);
    };
    // The RIFF size counts the data and the 36 header bytes that follow this field. Near the
    // 32-bit limit it is held at the maximum, because 0xfffffff0 + 36 would wrap to 20.
    put32(size > 0xffffffffu - 36u ? 0xffffffffu : 36u + size);
    header += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(channels);
    put32(8000);
    put32(8000u * 2u * channels);
    // A frame holds one 16-bit sample per channel, so 1000 channels make frames of 2000 bytes. The
    // field is 16 bits wide, so the channel count must stay below 32768.
    put16(static_cast<std::uint16_t>(2 * channels));
    put16(16);
    header += "data";
    put32(size);
    return header + data;
}

class WaveformViewers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mViewer.setSize(800, 100);
        mViewer.mSelectWaveformSignal.connect([this](int index) { mSelected.push_back(index); });
    }

    std::string Path(const std::string& name) const { return (mFolder.Path() / name).string(); }

    /** The bounds of each waveform by file name. */
    std::map<std::string, juce::Rectangle<int>> BoundsByName() const
    {
        std::map<std::string, juce::Rectangle<int>> bounds;
        for (int i = 0; i < mViewer.GetNumWaveforms(); ++i)
        {
            const Waveform* waveform = mViewer.GetWaveform(i);
            bounds[juce::File(waveform->getName()).getFileName().toStdString()] = waveform->getBounds();
        }
        return bounds;
    }

    // At scale 1 one image pixel is one pixel of the viewer, so the tests can look up pixels by
    // component coordinates.
    juce::Image Snapshot() { return mViewer.createComponentSnapshot(mViewer.getLocalBounds(), true, 1.0f); }

    TempFolder mFolder;
    WaveformViewer mViewer{"viewer"};
    std::vector<int> mSelected;
};

TEST_F(WaveformViewers, AFolderIsShownByDurationInListingOrder)
{
    ASSERT_TRUE(WriteWav(Path("a.wav"), 2.0));
    ASSERT_TRUE(WriteAiff(Path("c.aif"), 6.0));
    WriteBytes(Path("b.txt"), "not audio");
    boost::filesystem::create_directories(mFolder.Path() / "sub");
    ASSERT_TRUE(WriteWav(Path("sub/d.wav"), 1.0));

    mViewer.OnFileChanged(mFolder.Path().string());
    ASSERT_EQ(mViewer.GetNumWaveforms(), 2) << "the text file and the subfolder are skipped";
    // The sum does not depend on which file is listed first. With d.wav from the subfolder it
    // would be 9.
    EXPECT_NEAR(mViewer.GetWaveform(0)->GetTotalLength() + mViewer.GetWaveform(1)->GetTotalLength(), 8.0, 1e-6);
    const auto bounds = BoundsByName();
    // 8 seconds share 800 pixels, 100 pixels a second: 2 s take 200 and 6 s take 600.
    EXPECT_EQ(bounds.at("a.wav").getWidth(), 200);
    EXPECT_EQ(bounds.at("c.aif").getWidth(), 600);
    EXPECT_EQ(bounds.at("a.wav").getHeight(), 100);
    // Side by side in listing order.
    EXPECT_EQ(mViewer.GetWaveform(0)->getX(), 0);
    EXPECT_EQ(mViewer.GetWaveform(1)->getX(), mViewer.GetWaveform(0)->getWidth());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(mViewer.GetWaveform(i)->GetIndex(), i);
        EXPECT_EQ(mViewer.getIndexOfChildComponent(mViewer.GetWaveform(i)), i) << "each added in front";
    }
}

TEST_F(WaveformViewers, OneFileOfEachFormatCoversTheWidth)
{
    ASSERT_TRUE(WriteOgg(Path("one.ogg"), 1.5));
    ASSERT_TRUE(WriteWav(Path("UPPER.WAV"), 0.5));
    ASSERT_TRUE(WriteAiff(Path("x.aiff"), 0.5));
    for (const char* name : {"one.ogg", "UPPER.WAV", "x.aiff"})
    {
        mViewer.OnFileChanged(Path(name));
        ASSERT_EQ(mViewer.GetNumWaveforms(), 1) << name;
        EXPECT_GT(mViewer.GetWaveform(0)->GetTotalLength(), 0.4) << name;
        EXPECT_EQ(mViewer.GetWaveform(0)->getBounds(), juce::Rectangle<int>(0, 0, 800, 100)) << name;
    }
    ASSERT_EQ(mViewer.GetFormatManager().getNumKnownFormats(), 3);
    const std::vector<std::pair<const char*, const char*>> formats = {
        {"WAV file", ".wav .bwf"}, {"AIFF file", ".aiff .aif"}, {"Ogg-Vorbis file", ".ogg"}};
    for (int i = 0; i < 3; ++i)
    {
        const juce::AudioFormat* format = mViewer.GetFormatManager().getKnownFormat(i);
        EXPECT_EQ(format->getFormatName().toStdString(), formats[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(format->getFileExtensions().joinIntoString(" ").toStdString(),
                  formats[static_cast<std::size_t>(i)].second);
    }
}

TEST_F(WaveformViewers, ThePathDecidesWhetherAnythingIsReloaded)
{
    ASSERT_TRUE(WriteWav(Path("a.wav"), 1.0));
    mViewer.OnFileChanged(Path("a.wav"));
    const Waveform* first = mViewer.GetWaveform(0);
    mViewer.SetSelectedIndex(0, false);
    mViewer.OnFileChanged(Path("a.wav"));
    EXPECT_EQ(mViewer.GetWaveform(0), first) << "the same path twice does nothing";

    mViewer.OnFileChanged("");
    EXPECT_EQ(mViewer.GetNumWaveforms(), 0);
    EXPECT_EQ(mViewer.getNumChildComponents(), 0);
    EXPECT_EQ(mViewer.GetSelectedIndex(), 0) << "the selection is a bare index";

    WriteBytes(Path("only.txt"), "text");
    boost::filesystem::create_directories(mFolder.Path() / "none");
    WriteBytes(Path("none/readme"), "text");
    mViewer.OnFileChanged(Path("none"));
    EXPECT_EQ(mViewer.GetNumWaveforms(), 0);
    const juce::Image image = Snapshot();
    for (int x = 0; x < 800; x += 50)
        EXPECT_EQ(image.getPixelAt(x, 50).getAlpha(), 0) << "nothing is drawn at x " << x;
}

TEST_F(WaveformViewers, MissingEmptyAndDamagedFilesGiveEmptyWaveforms)
{
    ASSERT_TRUE(WriteWav(Path("empty.wav"), 0.0));
    WriteBytes(Path("noise.wav"), std::string(3000, '\x5a'));
    WriteBytes(Path("zero.aif"), "");
    // The length 13 is given because the text holds a NUL, at which the constructor from a plain
    // literal would stop after 4 bytes.
    WriteBytes(Path("cut.ogg"), std::string("OggS\0\x02garbage", 13));
    for (const char* name : {"missing.wav", "empty.wav", "noise.wav", "zero.aif", "cut.ogg"})
    {
        mViewer.OnFileChanged(Path(name));
        ASSERT_EQ(mViewer.GetNumWaveforms(), 1) << name;
        // With a total length of 0 no share of the width can be worked out, so the waveform is
        // left with empty bounds.
        EXPECT_EQ(mViewer.GetWaveform(0)->GetTotalLength(), 0.0) << name;
        EXPECT_TRUE(mViewer.GetWaveform(0)->getBounds().isEmpty()) << name << ": no bounds from the layout";
        EXPECT_EQ(mViewer.GetWaveform(0)->mBufferImage, nullptr) << name << ": nothing drawn";
    }

    // A waveform of length 0 beside a real one keeps its bounds and takes no width.
    ASSERT_TRUE(WriteWav(Path("dir/real.wav"), 1.0));
    ASSERT_TRUE(WriteWav(Path("dir/void.wav"), 0.0));
    mViewer.OnFileChanged(Path("dir"));
    const auto bounds = BoundsByName();
    EXPECT_EQ(bounds.at("real.wav"), juce::Rectangle<int>(0, 0, 800, 100));
    EXPECT_TRUE(bounds.at("void.wav").isEmpty());
}

TEST_F(WaveformViewers, AHeaderClaimingMoreDataThanTheFileIsBoundByTheFile)
{
    // 4000 bytes of samples (2000 frames, 0.25 s) under a data chunk that claims almost 4 GiB, and 1000
    // channels of one frame.
    WriteBytes(Path("long.wav"), WavHeader(0xfffffff0u, std::string(4000, '\x10')));
    WriteBytes(Path("wide.wav"), WavHeader(0xfffffff0u, std::string(2000, '\x10'), 1000));
    mViewer.OnFileChanged(Path("long.wav"));
    ASSERT_EQ(mViewer.GetNumWaveforms(), 1);
    // The limit is the whole file, 4044 bytes with the header, in 2-byte frames at 8000 Hz, about
    // 0.253 s. Taken at its word, the header would give about 268435 s.
    EXPECT_LE(mViewer.GetWaveform(0)->GetTotalLength(), 4044.0 / 2.0 / 8000.0);
    EXPECT_GT(mViewer.GetWaveform(0)->GetTotalLength(), 0.2);
    mViewer.OnFileChanged(Path("wide.wav"));
    ASSERT_EQ(mViewer.GetNumWaveforms(), 1);
    // A frame takes 2000 bytes here, and the 2044 bytes of the file hold one whole frame.
    EXPECT_LE(mViewer.GetWaveform(0)->GetTotalLength(), 1.0 / 8000.0);
}

TEST_F(WaveformViewers, AFolderThatCannotBeWalkedIsLoggedAndShowsWhatWasAdded)
{
    // An entry whose status cannot be read (a link to itself) ends the walk.
    ASSERT_TRUE(WriteWav(Path("walk/a.wav"), 1.0));
    // The target is relative to the folder of the link, so the link points back at itself and
    // asking for its status gives an error.
    boost::filesystem::create_symlink("loop", mFolder.Path() / "walk" / "loop");
    Brivant::Testing::LogCapture log({"gui"});
    mViewer.OnFileChanged(Path("walk"));
    EXPECT_TRUE(log.Has("WaveformViewer:182 [ FileChanged ] an error occured while trying to iter through the path: " +
                        Path("walk")));
    // The walk may meet the link before or after a.wav, so both zero and one waveform are right.
    ASSERT_LE(mViewer.GetNumWaveforms(), 1);
    if (mViewer.GetNumWaveforms() == 1)
    {
        EXPECT_EQ(mViewer.GetWaveform(0)->getBounds(), juce::Rectangle<int>(0, 0, 800, 100)) << "laid out";
    }
}

TEST_F(WaveformViewers, TheSnapshotShowsTheWavesTheSeparatorsAndTheSelection)
{
    ASSERT_TRUE(WriteWav(Path("a.wav"), 2.0));
    ASSERT_TRUE(WriteAiff(Path("c.aif"), 6.0));
    mViewer.OnFileChanged(mFolder.Path().string());
    ASSERT_EQ(mViewer.GetNumWaveforms(), 2);
    // Either file may come first, so this is 200 or 600, and the positions around the boundary are
    // derived from it.
    const int split = mViewer.GetWaveform(0)->getWidth();

    juce::Image image = Snapshot();
    Brivant::Testing::SaveScreenshot(image, "waveform_viewer.png");
    // Each pixel spans 10 ms, one full cycle of the 100 Hz tone, so the drawn range reaches both
    // sides of the axis in every column. The peak of 0.8 takes 40 of the 50 pixels above the axis,
    // which keeps row 2 clear.
    for (int x : {10, split / 2, split + 10, 700})
    {
        EXPECT_TRUE(Near(image.getPixelAt(x, 50), kWave)) << "the wave crosses the middle at x " << x;
        EXPECT_EQ(image.getPixelAt(x, 2).getAlpha(), 0) << "the 0.8 wave leaves the top free at x " << x;
    }
    EXPECT_TRUE(Near(image.getPixelAt(split, 2), juce::Colours::grey)) << "separator after the first waveform";
    EXPECT_EQ(image.getPixelAt(split - 1, 2).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(split + 1, 2).getAlpha(), 0);

    // A double click on the second waveform selects it, and again.
    juce::Component window;
    window.setSize(800, 100);
    window.addAndMakeVisible(mViewer);
    window.addToDesktop(0);
    window.setVisible(true);
    Brivant::Testing::DesktopInput input(window);
    Waveform& second = *mViewer.GetWaveform(1);
    input.DoubleClick(second, 40, 50);
    input.DoubleClick(second, 60, 50);
    // The signal is sent for each double click, also when the waveform is already selected.
    EXPECT_EQ(mSelected, (std::vector<int>{1, 1}));
    EXPECT_EQ(mViewer.GetSelectedIndex(), 1);
    window.removeFromDesktop();

    image = Snapshot();
    const juce::Colour shade = image.getPixelAt(split + 20, 2);
    EXPECT_TRUE(Near(shade, juce::Colours::grey.withAlpha(0.3f), 3)) << shade.toDisplayString(true);
    EXPECT_EQ(image.getPixelAt(split / 2, 2).getAlpha(), 0) << "the first waveform is not shaded";

    // The wave swells to the right; mirrored, it swells to the left, pixel for pixel.
    const juce::Image before = second.mBufferImage->createCopy();
    const int width = before.getWidth();
    // At the right end the tone is near 0.8 and reaches up to about row 10, so row 15 is covered;
    // at the left end it is almost 0 and stays near the axis.
    EXPECT_TRUE(Near(before.getPixelAt(width - 3, 15), kWave));
    EXPECT_EQ(before.getPixelAt(2, 15).getAlpha(), 0);
    // The comparison needs the deep copy taken above: a plain copy of an Image shares its pixels
    // and would change too if the buffer were redrawn in place.
    mViewer.SetWaveformMirrored(1, true);
    EXPECT_TRUE(second.IsMirrored());
    // Mirroring sends column x to width - 1 - x, so column 0 trades places with the last one.
    for (int x : {0, 2, 17, width / 3, width - 3, width - 1})
        for (int y : {5, 15, 30, 50})
            EXPECT_EQ(second.mBufferImage->getPixelAt(width - 1 - x, y), before.getPixelAt(x, y)) << x << "," << y;
    Brivant::Testing::SaveScreenshot(Snapshot(), "waveform_viewer_mirrored.png");
    // There are only waveforms 0 and 1, and the call with index 5 has to return normally.
    mViewer.SetWaveformMirrored(5, true);
}

TEST(WaveformViewerElement, TheTagBuildsAViewerWithItsSlotAndSignal)
{
    EXPECT_NE(Brivant::JuceBrivantLib::DeclarativeUI::ElementRegistry::FindComponent(WaveformViewer::kTag), nullptr);
    std::unique_ptr<WaveformViewer> viewer(WaveformViewer::Create(nullptr, "waves"));
    EXPECT_EQ(viewer->getName().toStdString(), "waves");
    Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo info;
    // GetSlot and GetSignal fill the same info, so the type is checked before the next call
    // overwrites it.
    ASSERT_TRUE(viewer->GetSlot("FileChanged", info));
    EXPECT_EQ(info.type, Brivant::JuceBrivantLib::DeclarativeUI::kSignalString);
    ASSERT_TRUE(viewer->GetSignal("SelectWaveform", info));
    EXPECT_EQ(info.type, Brivant::JuceBrivantLib::DeclarativeUI::kSignalInt);
}
} // namespace
