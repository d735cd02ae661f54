#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class WaveformViewer;

/**
    One audio file of a waveform viewer: its thumbnail, drawn once into the component's buffer
    image at every resize, optionally mirrored left to right. A double click selects it in the
    viewer. Created only by the viewer, whose format manager and thumbnail cache it uses.
*/
class Waveform : public DeclarativeUI::SmartComponent
{
public:
    /** Source samples per thumbnail sample. */
    static constexpr int kSamplesPerThumbnailSample = 512;
    /** The colour the wave is drawn in. */
    static constexpr juce::uint32 kWaveColour = 0xff0078cdu;

    /** Loads the file's thumbnail, waiting on the calling thread until it is complete. */
    Waveform(const std::string& path, juce::AudioThumbnailCache& cache, juce::AudioFormatManager& formatManager,
             WaveformViewer& viewer, int index);
    ~Waveform() override;

    void mouseDoubleClick(const juce::MouseEvent& event) override;
    /** Lays the component out and draws the thumbnail again at the new size. */
    void UpdateChildrenBounds() override;

    /** Draws channel 0 of the thumbnail into a new buffer image; nothing for an empty thumbnail. */
    void RedrawThumbnail();
    /** Shows another file. */
    void SetFile(const std::string& path);
    void SetMirrored(bool mirrored);
    bool IsMirrored() const { return mMirrored; }
    /** The file's length in seconds; 0 for a file that could not be read. */
    double GetTotalLength() const;
    int GetIndex() const { return mIndex; }
    const juce::AudioThumbnail& GetThumbnail() const { return *mThumbnail; }

private:
    /** Points the thumbnail at the file and waits until it is loaded. */
    void Load(const std::string& path);

    std::unique_ptr<juce::AudioThumbnail> mThumbnail;
    WaveformViewer& mViewer;
    int mIndex;
    bool mMirrored = false;

    JUCE_DECLARE_NON_COPYABLE(Waveform)
};

/**
    The audio files of one folder (or one file) side by side, each as a Waveform as wide as its share
    of the total duration. The path arrives on the slot "FileChanged"; a double click on a waveform
    selects it, shades its span and emits "SelectWaveform" with its index.
*/
class WaveformViewer : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kTag = "waveform_viewer";
    static constexpr const char* kFileChangedSlot = "FileChanged";
    static constexpr const char* kSelectWaveformSignal = "SelectWaveform";
    /** Thumbnails the cache keeps. */
    static constexpr int kCachedThumbnails = 128;

    explicit WaveformViewer(const std::string& name);
    ~WaveformViewer() override;

    /** The builder's factory of "waveform_viewer" (the element has no attribute of its own). */
    static WaveformViewer* Create(const xml_tools::XmlNode* node, const std::string& name);

    /** Shows the audio files of a folder, or one file; the same path twice in a row does nothing. */
    void OnFileChanged(const std::string& path);
    /** Adds a waveform for a file of a registered format; false when its extension names none. */
    bool AddWaveform(const std::string& path);
    /** Gives each waveform its share of the width by duration. */
    void UpdateChildrenBounds() override;
    /** The shade of the selected waveform and a separator after each one; nothing else. */
    void DrawComponent(juce::Graphics& g) override;

    /** Selects a waveform by index (repaints; emits "SelectWaveform" when notify is set). */
    void SetSelectedIndex(int index, bool notify);
    void SetWaveformMirrored(int index, bool mirrored);
    int GetSelectedIndex() const { return mSelectedIndex; }
    int GetNumWaveforms() const { return static_cast<int>(mWaveforms.size()); }
    Waveform* GetWaveform(int index) const;
    const std::string& GetPath() const { return mPath; }
    juce::AudioFormatManager& GetFormatManager() { return mFormatManager; }

    /** Carries the index of the waveform the user double-clicked. */
    boost::signals2::signal<void(int)> mSelectWaveformSignal;

private:
    void RemoveWaveforms();

    std::string mPath;
    juce::AudioThumbnailCache mThumbnailCache{kCachedThumbnails};
    juce::AudioFormatManager mFormatManager;
    std::vector<std::unique_ptr<Waveform>> mWaveforms;
    int mSelectedIndex = -1;
};
} // namespace Brivant::JuceBrivantLib
