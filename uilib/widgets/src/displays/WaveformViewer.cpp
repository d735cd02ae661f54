/*
 * Shows the audio files of a folder, or a single file, as thumbnails side by side and lets a
 * double click select one. A path enters through OnFileChanged, which drops the old waveforms,
 * adds one for each file with a registered extension and then divides the width by duration.
 * Loading blocks the calling thread, so the lengths are known by the time the layout adds them up.
 * The waveforms use the viewer's format manager and thumbnail cache and refer back to the viewer,
 * so they must not outlive it.
 */
#include "displays/WaveformViewer.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <type_traits>

#include "uiengine/ElementRegistry.h"
#include "uiengine/Signals.h"
#include "uiengine/UIBuilder.h"
#include "foundation/Log.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr int kLoadPollMs = 100;
/** The most sample frames one byte of Ogg Vorbis data can decode to (half the largest block). */
constexpr juce::int64 kMaxVorbisFramesPerByte = 4096;

juce::String ToJuce(const std::string& text)
{
    return ToJuceString(text);
}

/**
    A format whose readers never claim more samples than their file can hold: a damaged header
    that announces more data than the file has would otherwise size the thumbnail after it.
*/
template <typename Format>
class BoundedAudioFormat final : public Format
{
public:
    juce::AudioFormatReader* createReaderFor(juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        // The length is read before the stream is handed over, because the base class may delete
        // the stream when opening fails.
        const juce::int64 size = stream != nullptr ? stream->getTotalLength() : 0;
        juce::AudioFormatReader* reader = Format::createReaderFor(stream, deleteStreamIfOpeningFails);
        // A negative length, meaning unknown, counts as 0 and so caps the reader at 0 samples.
        if (reader != nullptr)
            reader->lengthInSamples = std::min(reader->lengthInSamples, MaxFrames(*reader, std::max<juce::int64>(size, 0)));
        return reader;
    }

private:
    static juce::int64 MaxFrames(const juce::AudioFormatReader& reader, juce::int64 size)
    {
        if constexpr (std::is_same_v<Format, juce::OggVorbisAudioFormat>)
            return size * kMaxVorbisFramesPerByte;
        else
        {
            // Uncompressed samples take at least one byte each.
            const juce::int64 channels = std::max<juce::int64>(reader.numChannels, 1);
            // Bits round up to whole bytes, so 12 bits count as 2. A stereo 16-bit file of 44100
            // bytes is capped at 44100 / (2 * 2) = 11025 frames.
            const juce::int64 bytesPerSample = std::max<juce::int64>((reader.bitsPerSample + 7) / 8, 1);
            return size / (channels * bytesPerSample);
        }
    }
};
} // namespace

// Waveform -----------------------------------------------------------------------------------

Waveform::Waveform(const std::string& path, juce::AudioThumbnailCache& cache, juce::AudioFormatManager& formatManager,
                   WaveformViewer& viewer, int index)
    : SmartComponent(path),
      mThumbnail(std::make_unique<juce::AudioThumbnail>(kSamplesPerThumbnailSample, formatManager, cache)),
      mViewer(viewer), mIndex(index)
{
    Load(path);
}

Waveform::~Waveform()
{
    // The thumbnail stops its loading before the component goes.
    mThumbnail.reset();
}

void Waveform::Load(const std::string& path)
{
    // The file's time is part of the cache key, so that a rewritten file is read again.
    mThumbnail->setSource(new juce::FileInputSource(juce::File(ToJuce(path)), true));
    // The cache's thread reads the file; a file that cannot be read gives an empty, loaded thumbnail.
    while (!mThumbnail->isFullyLoaded())
        juce::Thread::sleep(kLoadPollMs);
}

void Waveform::mouseDoubleClick(const juce::MouseEvent&)
{
    if (mViewer.GetNumWaveforms() > mIndex)
        mViewer.SetSelectedIndex(mIndex, true);
}

void Waveform::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    RedrawThumbnail();
}

void Waveform::RedrawThumbnail()
{
    // The negated test also turns away a length that is not a number.
    const double length = mThumbnail->getTotalLength();
    if (!(length > 0.0))
        return;
    CreateBufferImage();
    mBufferGraphics->setColour(juce::Colour(kWaveColour));
    mThumbnail->drawChannel(*mBufferGraphics, mBufferImage->getBounds(), 0.0, length, 0, 1.0f);
    // The swap works on the image just drawn, so turning mirroring off needs only another redraw.
    if (mMirrored)
    {
        // Column x and column width - 1 - x trade their pixels, as stored.
        juce::Image::BitmapData pixels(*mBufferImage, juce::Image::BitmapData::readWrite);
        // Going to half the width swaps each pair once; going further would swap them back. With
        // width 5, columns 0 and 4 and columns 1 and 3 trade places and column 2 stays.
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width / 2; ++x)
            {
                juce::uint8* left = pixels.getPixelPointer(x, y);
                std::swap_ranges(left, left + pixels.pixelStride, pixels.getPixelPointer(pixels.width - 1 - x, y));
            }
    }
    repaint();
}

void Waveform::SetFile(const std::string& path)
{
    // Load returns only when the thumbnail is complete, so the redraw that follows sees the whole
    // file.
    Load(path);
    RedrawThumbnail();
    mText = path;
}

void Waveform::SetMirrored(bool mirrored)
{
    mMirrored = mirrored;
    RedrawThumbnail();
}

double Waveform::GetTotalLength() const
{
    return mThumbnail->getTotalLength();
}

// WaveformViewer -----------------------------------------------------------------------------

WaveformViewer::WaveformViewer(const std::string& name) : SmartComponent(name)
{
    // The manager takes ownership of each format; the flag marks WAV as the default one.
    mFormatManager.registerFormat(new BoundedAudioFormat<juce::WavAudioFormat>(), true);
    mFormatManager.registerFormat(new BoundedAudioFormat<juce::AiffAudioFormat>(), false);
    mFormatManager.registerFormat(new BoundedAudioFormat<juce::OggVorbisAudioFormat>(), false);
    RegisterSlot(kFileChangedSlot, DeclarativeUI::kSignalString,
                 std::function<void(const std::string&)>([this](const std::string& path) { OnFileChanged(path); }));
    RegisterSignal(kSelectWaveformSignal, DeclarativeUI::kSignalInt, &mSelectWaveformSignal);
}

WaveformViewer::~WaveformViewer()
{
    // The waveforms go while the cache and the format manager they use still exist.
    RemoveWaveforms();
    mSelectWaveformSignal.disconnect_all_slots();
}

WaveformViewer* WaveformViewer::Create(const xml_tools::XmlNode*, const std::string& name)
{
    return new WaveformViewer(name);
}

void WaveformViewer::RemoveWaveforms()
{
    // The children are detached from the component first, then destroyed from the last to the
    // first.
    removeAllChildren();
    while (!mWaveforms.empty())
        mWaveforms.pop_back();
}

void WaveformViewer::OnFileChanged(const std::string& path)
{
    if (path == mPath)
        return;
    mPath = path;
    // Removal comes before the test for an empty path, so an empty path clears the display.
    RemoveWaveforms();
    if (mPath.empty())
        return;

    bool added = false;
    // With an error code the test does not throw: a path that does not exist counts as no
    // directory and goes to AddWaveform as a single file.
    boost::system::error_code error;
    if (boost::filesystem::is_directory(mPath, error))
    {
        try
        {
            // Only the folder's direct entries are visited, not those of its subfolders.
            // AddWaveform stands before "|| added" so that it runs for every file even after one
            // has succeeded. If the iteration throws, the waveforms added so far stay and are
            // still laid out.
            for (boost::filesystem::directory_iterator entry(mPath), end; entry != end; ++entry)
                if (!boost::filesystem::is_directory(entry->status()))
                    added = AddWaveform(entry->path().string()) || added;
        }
        catch (...)
        {
            BrivantLog("gui", kLogError,
                       "WaveformViewer:182 [ FileChanged ] an error occured while trying to iter through the path: ",
                       mPath);
        }
    }
    else
        added = AddWaveform(mPath);
    // One layout after the last file is enough, since every share depends on the total duration.
    if (added)
        UpdateChildrenBounds();
}

bool WaveformViewer::AddWaveform(const std::string& path)
{
    const std::string extension = boost::filesystem::path(path).extension().string();
    // The extension alone decides; the content is not looked at here. A file that has a known
    // extension but cannot be read still gets a waveform, of length 0.
    if (extension.empty() || mFormatManager.findFormatForFileExtension(ToJuce(extension)) == nullptr)
        return false;
    // The index is the position the waveform is about to take in mWaveforms, so it must be taken
    // before the push.
    const int index = static_cast<int>(mWaveforms.size());
    auto waveform = std::make_unique<Waveform>(path, mThumbnailCache, mFormatManager, *this, index);
    addAndMakeVisible(*waveform, -1);
    mWaveforms.push_back(std::move(waveform));
    return true;
}

void WaveformViewer::UpdateChildrenBounds()
{
    if (mWaveforms.empty())
        return;
    double total = 0.0;
    for (const auto& waveform : mWaveforms)
        total += waveform->GetTotalLength();
    // With no duration at all the shares would divide by zero.
    if (!(total > 0.0))
        return;
    const int height = getHeight();
    int x = 0;
    for (const auto& waveform : mWaveforms)
    {
        // Shares are cut to whole pixels. At width 401, files of 1 s and 3 s get 100 and 300
        // pixels, and one pixel stays free at the right.
        const int width = static_cast<int>(static_cast<double>(getWidth()) * (waveform->GetTotalLength() / total));
        if (width > 0)
            waveform->setBounds(x, 0, width, height);
        x += width;
    }
}

void WaveformViewer::DrawComponent(juce::Graphics& g)
{
    const int height = getHeight();
    int x = 0;
    for (int index = 0; index < GetNumWaveforms(); ++index)
    {
        // The spans are rebuilt by adding up the children's actual widths in layout order, so the
        // shade and separators follow the waveforms.
        const int width = mWaveforms[static_cast<std::size_t>(index)]->getWidth();
        if (index == mSelectedIndex)
        {
            g.setColour(juce::Colours::grey.withAlpha(0.3f));
            g.fillRect(x, 0, width, height);
        }
        x += width;
        g.setColour(juce::Colours::grey);
        g.drawVerticalLine(x, 0.0f, static_cast<float>(height));
    }
}

void WaveformViewer::SetSelectedIndex(int index, bool notify)
{
    // A negative index passes this test; it matches no waveform, so the shade disappears.
    if (mWaveforms.empty() || index >= GetNumWaveforms())
        return;
    mSelectedIndex = index;
    repaint();
    if (notify)
        mSelectWaveformSignal(index);
}

void WaveformViewer::SetWaveformMirrored(int index, bool mirrored)
{
    // An index out of range gives a null pointer and is ignored.
    if (Waveform* waveform = GetWaveform(index))
        waveform->SetMirrored(mirrored);
}

Waveform* WaveformViewer::GetWaveform(int index) const
{
    if (index < 0 || index >= GetNumWaveforms())
        return nullptr;
    // The viewer keeps ownership; the pointer is valid only until the waveforms are next removed,
    // for example by a new path.
    return mWaveforms[static_cast<std::size_t>(index)].get();
}

BRIVANT_UI_REGISTRATION(widgets_waveform_viewer)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        WaveformViewer::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder&) -> DeclarativeUI::SmartComponent* {
            return WaveformViewer::Create(node, name);
        });
}
} // namespace Brivant::JuceBrivantLib
