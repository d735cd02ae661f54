#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    A musical keyboard drawn from four key images scaled to the component. Each key is bound to
    its own parameter: a press sets it to a velocity taken from the click height, a release to 0,
    and any value above 0 shows the key pressed. Keys below the first active note are greyed and
    do not react.
*/
class SoftKeyboard : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // Description vocabulary.
    static constexpr const char* kTag = "soft-keyboard";
    static constexpr const char* kNbKeysAttribute = "nb-keys";
    static constexpr const char* kFirstMidiNoteAttribute = "first-midi-note";
    static constexpr const char* kFirstActiveMidiNoteAttribute = "first-active-midi-note";
    static constexpr const char* kWhitePressedAttribute = "white-pressed";
    static constexpr const char* kWhiteReleasedAttribute = "white-released";
    static constexpr const char* kBlackPressedAttribute = "black-pressed";
    static constexpr const char* kBlackReleasedAttribute = "black-released";
    static constexpr const char* kWhiteMarginAttribute = "white-margin";

    // Image keys.
    static constexpr const char* kWhitePressed = "WhitePressed";
    static constexpr const char* kWhiteReleased = "WhiteReleased";
    static constexpr const char* kBlackPressed = "BlackPressed";
    static constexpr const char* kBlackReleased = "BlackReleased";

    /** The most keys a keyboard can have: one per MIDI note. */
    static constexpr int kMaxKeys = 128;

    SoftKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& parameterIds, const std::string& whitePressed,
                 const std::string& whiteReleased, const std::string& blackPressed, const std::string& blackReleased,
                 int firstMidiNote, int firstActiveMidiNote, int keyCount, int whiteMargin);
    ~SoftKeyboard() override = default;

    /** The UI builder's factory for "soft-keyboard". */
    static SoftKeyboard* Create(const xml_tools::XmlNode* node, const std::string& name,
                                const DeclarativeUI::BuildContext& context);

    /** True for the pitch classes C D E F G A B. */
    static bool IsWhiteKey(int note);
    /** Whether key index is bound and not below the first active note. */
    bool IsKeyActive(int index) const;
    /** The key under (x, y), black keys tested on their height only; -1 when none. */
    int GetKeyIndexAt(juce::Point<int> position) const;
    /** The velocity of a press at height y: from 1/127 at the top to 1 at the bottom. */
    float GetVelocity(int y) const;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void OnParameterChanged(uint32_t paramId) override;

    const std::vector<std::pair<int, int>>& GetKeySpans() const { return mKeySpans; }
    int GetBlackKeyHeight() const { return mBlackKeyHeight; }
    int GetWhiteKeyCount() const { return mWhiteKeyCount; }
    int GetBlackKeyCount() const { return mBlackKeyCount; }
    bool IsPressed(int index) const { return index >= 0 && index < mKeyCount && mPressed[static_cast<size_t>(index)]; }
    int GetPressedIndex() const { return mPressedIndex; }

private:
    void Layout();
    int NbParams() const { return static_cast<int>(mParameterIds.size()); }
    bool HoldsKey() const { return mPressedIndex >= 0 && mPressedIndex < NbParams(); }
    void SetKeyValue(int index, float value);

    std::vector<uint32_t> mParameterIds;
    float mReferenceFactor = 1.0f;
    int mFirstMidiNote;
    int mFirstActiveMidiNote;
    int mKeyCount;
    int mWhiteMargin;
    int mWhiteKeyCount = 0;
    int mBlackKeyCount = 0;
    std::vector<bool> mPressed;
    std::vector<std::pair<int, int>> mKeySpans;
    int mBlackKeyHeight = 0;
    int mPressedIndex = -1;
};
} // namespace Brivant::JuceBrivantLib
