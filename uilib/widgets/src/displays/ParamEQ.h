#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/** The attributes of a "param-eq" element. */
struct ParamEQAttributes
{
    juce::Colour colour{0x00000000u};
    int pointSize = 10;
    int minFreq = 12;
    int maxFreq = 20000;
    int dbLines = 2;
    int freqLines = 11;
    int bandMin[4] = {-1, -1, -1, -1};
    int bandMax[4] = {-1, -1, -1, -1};
    bool drawGrid = true;
    bool drawGlow = false;
    std::string pinImage;
};

/**
    The response of a four-band equaliser (low shelf, two bells, high shelf) on a logarithmic
    frequency axis and a decibel axis, with one pin per active band. Dragging a pin sets the
    band's frequency and gain; dragging a bell's pin with the right button sets its Q.
*/
class ParamEQ : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "param-eq";
    static constexpr const char* kPinImageKey = "pin-image";
    static constexpr int kBandCount = 4;
    static constexpr int kParameterCount = 14;
    static constexpr double kSampleRate = 44100.0;

    ParamEQ(const std::string& name, const ParamEQAttributes& attributes,
            DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~ParamEQ() override = default;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    /** Re-reads the bands and rebuilds the filters and the curve, whichever parameter changed. */
    void OnParameterChanged(uint32_t paramId) override;

    /** Frequency in Hz of band (0 to 3) for a normalised value. */
    float GetBandFrequency(int band, float value) const;
    /** Normalised value of a frequency for band (0 to 3), before clamping. */
    float GetNormalisedFrequency(int band, float frequency) const;
    /** Gain in dB of a normalised gain. */
    static float GainDb(float value);
    /** Q of a normalised value, before the axis factor. */
    static float QOf(float value);
    /** A grid label: thousands with "K", cut to one decimal, no decimal when whole. */
    static std::string FormatGridValue(float value);
    /** Level in dB of all active bands at a frequency. */
    double GetResponseDb(double frequency) const;

    /** Pixel column of a frequency. */
    int XOfFrequency(double frequency) const;
    /** Frequency of a pixel column. */
    double FrequencyOfX(double x) const;
    /** Pixel row of a level in dB, kept inside the curve area. */
    double YOfLevel(double db) const;
    /** Right end of the curve area. */
    int XEnd() const;
    /** Selects the active band whose pin is nearest to (x, y) when near enough and begins its gestures. */
    bool SelectBand(float x, float y);

    int GetSelectedBand() const { return mSelectedBand; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const juce::Path& GetFillPath() const { return mFillPath; }
    juce::Rectangle<int> GetMargins() const { return {mLeftMargin, mTopMargin, mRightMargin, mBottomMargin}; }
    bool IsBandOn(int band) const { return mOn[band] != 0; }
    /** The pin's centre of band (0 to 3). */
    juce::Point<float> PinPosition(int band) const;
    /** The labels of the frequency and level grids, in drawing order. */
    std::vector<std::string> FrequencyLabels() const;
    std::vector<std::string> LevelLabels() const;

    static ParamEQAttributes GetParamEQAttribute(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context);
    /** Builds the display of a "param-eq" element. */
    static ParamEQ* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context);

private:
    void ReadBandValues();
    void ComputeCoefficients();
    void BuildResponsePath();
    void ApplyMouse(int band, const juce::MouseEvent& event, float dragged);
    void Write(int position, float value);
    std::vector<int> BandPositions(int band) const;
    int BreakpointIndex(int frequency) const;
    float Scale() const;
    void DrawFrequencyGrid(juce::Graphics& g);
    void DrawLevelGrid(juce::Graphics& g);

    std::vector<uint32_t> mParamIds;
    float mFreq[4] = {0.0f, 0.3f, 0.5f, 0.7f};
    float mGain[4] = {0.6f, 0.6f, 0.6f, 0.6f};
    float mQ[2] = {0.5f, 0.5f};
    int mOn[4] = {0, 0, 0, 0};
    double mB0[4] = {}, mB1[4] = {}, mB2[4] = {}, mA1[4] = {}, mA2[4] = {};
    float mQAtPress = 0.0f;
    juce::Colour mColour;
    juce::Colour mGridColour;
    juce::Path mCurvePath;
    juce::Path mFillPath;
    int mSelectedBand = -1;
    int mPointSize;
    int mDbLines;
    int mFreqLines;
    int mDbRange = 40;
    int mLeftMargin;
    int mBottomMargin;
    int mRightMargin;
    int mTopMargin;
    int mMaxFreq;
    int mMinFreq;
    bool mDrawGrid;
    bool mDrawGlow;
    int mBandMin[4];
    int mBandMax[4];
    int mReferenceHeight = 0;
    int mPinImageHeight = 0;
};
} // namespace Brivant::JuceBrivantLib
