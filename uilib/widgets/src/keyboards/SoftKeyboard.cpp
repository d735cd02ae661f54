/*
 * Draws a piano keyboard from four images and plays it with the mouse, with one parameter per key.
 * A mouse position becomes a key index, its height a velocity, and the result is written to that
 * key's parameter; letting go writes 0. The pressed look does not come from the mouse handlers:
 * OnParameterChanged derives it from the parameter value, so changes from elsewhere show as well.
 * Layout fills mKeySpans, which painting and hit testing share, and has to run again whenever the
 * size changes.
 */
#include "keyboards/SoftKeyboard.h"

#include <algorithm>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "skin/colours/BColour.h"
#include "skin/images/BrivantImageManager.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// The second modulo keeps negative notes in 0 to 11: -1 leaves remainder -1, then becomes 11.
int PitchClass(int note)
{
    return ((note % 12) + 12) % 12;
}

/** How far left of the next white key a black key begins, as a fraction of its width; 0 when no black key precedes. */
float BlackKeyOffset(int pitchClassOfNextWhite)
{
    switch (pitchClassOfNextWhite)
    {
        case 2:
        case 7:
            return 0.6f;
        case 4:
        case 11:
            return 0.4f;
        case 9:
            return 0.5f;
        default:
            return 0.0f;
    }
}
} // namespace

// Clamping the key count to at least 0 keeps the vector sizes valid, and raising the first active
// note to the first note means inactive keys can only lie at the low end. The images are set
// before any layout, which takes its proportions from the released ones.
SoftKeyboard::SoftKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& parameterIds, const std::string& whitePressed,
                           const std::string& whiteReleased, const std::string& blackPressed,
                           const std::string& blackReleased, int firstMidiNote, int firstActiveMidiNote, int keyCount,
                           int whiteMargin)
    : SmartComponent(name), IViewControlled(generator, parameterIds, this), mParameterIds(parameterIds),
      mFirstMidiNote(firstMidiNote), mFirstActiveMidiNote(std::max(firstActiveMidiNote, firstMidiNote)),
      mKeyCount(std::clamp(keyCount, 0, kMaxKeys)), mWhiteMargin(whiteMargin)
{
    SetImage(kWhitePressed, whitePressed);
    SetImage(kWhiteReleased, whiteReleased);
    SetImage(kBlackPressed, blackPressed);
    SetImage(kBlackReleased, blackReleased);
    for (int i = 0; i < mKeyCount; ++i)
        ++(IsWhiteKey(mFirstMidiNote + i) ? mWhiteKeyCount : mBlackKeyCount);
    mPressed.assign(static_cast<size_t>(mKeyCount), false);
    mKeySpans.assign(static_cast<size_t>(mKeyCount), {0, 0});
}

SoftKeyboard* SoftKeyboard::Create(const xml_tools::XmlNode* node, const std::string& name,
                                   const DeclarativeUI::BuildContext& context)
{
    const auto required = [&](const char* attribute)
    {
        const xml_tools::XmlAttribute* a = xml_tools::RequiredAttribute(node, attribute);
        return std::string(a->value());
    };
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const int keyCount = std::stoi(required(kNbKeysAttribute));
    // Unlike the constructor, which clamps the count, this rejects a bad one. Keys then take
    // consecutive ids: with 3 keys and a first id of 100 they get 100, 101 and 102.
    if (keyCount < 1 || keyCount > kMaxKeys)
        BRIVANT_THROW("soft-keyboard " + name + ": nb-keys must be between 1 and " + std::to_string(kMaxKeys));
    std::vector<uint32_t> ids;
    for (int i = 0; i < keyCount; ++i)
        ids.push_back(parameters.id + static_cast<uint32_t>(i));
    const int firstNote = std::stoi(required(kFirstMidiNoteAttribute));
    int firstActiveNote = firstNote;
    if (const xml_tools::XmlAttribute* a = node->first_attribute(kFirstActiveMidiNoteAttribute))
        firstActiveNote = std::max(std::stoi(a->value()), firstNote);

    std::vector<std::string> images;
    for (const char* attribute : {kWhitePressedAttribute, kWhiteReleasedAttribute, kBlackPressedAttribute, kBlackReleasedAttribute})
    {
        const std::string path = DeclarativeUI::ReplaceAll(required(attribute), context.mMacros);
        std::string found;
        // Only tests that the image exists; the path itself is passed on. The attribute order in
        // this loop must match the constructor's image arguments, which are taken by index.
        if (!BrivantImageManager::GetInstance()->FindImage(path, found, false))
            BRIVANT_THROW("Can't find image " + path + " for soft-keyboard " + name);
        images.push_back(path);
    }
    const int whiteMargin = std::stoi(required(kWhiteMarginAttribute));
    return new SoftKeyboard(name, context.mGenerator, ids, images[0], images[1], images[2], images[3], firstNote,
                            firstActiveNote, keyCount, whiteMargin);
}

bool SoftKeyboard::IsWhiteKey(int note)
{
    switch (PitchClass(note))
    {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return false;
        default:
            return true;
    }
}

// Also rejects the -1 that GetKeyIndexAt returns for a miss, and keys beyond the parameter list.
// With first note 36 and first active note 40, indexes 0 to 3 are inactive and 4 is the first that
// plays.
bool SoftKeyboard::IsKeyActive(int index) const
{
    if (index < 0 || index >= NbParams())
        return false;
    return mFirstMidiNote >= mFirstActiveMidiNote || mFirstMidiNote + index >= mFirstActiveMidiNote;
}

// Stores the inverse of the width at load, so that Layout can scale the white margin by current
// width over loaded width: at twice the width the margin doubles, apart from rounding.
void SoftKeyboard::UpdateAfterChildrenLoading()
{
    // A keyboard loaded without width keeps the unscaled margin.
    if (getWidth() > 0)
        mReferenceFactor = 1.0f / static_cast<float>(getWidth());
    Layout();
}

// Key spans are in pixels, so they are stale after a resize until Layout has run.
void SoftKeyboard::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    Layout();
}

// White keys share the width evenly, and black keys scale with them by the proportions of the
// released images. Example: 12 keys from pitch class 0, size 700 by 200, white image 20 by 100,
// black image 12 by 60. The 7 white keys are 100 pixels apart, and black keys are 60 wide and 120
// high. Spans are cleared first, so an early return leaves no key to draw or hit.
void SoftKeyboard::Layout()
{
    std::fill(mKeySpans.begin(), mKeySpans.end(), std::pair<int, int>{0, 0});
    mBlackKeyHeight = 0;
    const int width = getWidth();
    const int height = getHeight();
    int whiteWidth = 0;
    int whiteHeight = 0;
    int blackWidth = 0;
    int blackHeight = 0;
    GetImageSize(kWhiteReleased, whiteWidth, whiteHeight);
    GetImageSize(kBlackReleased, blackWidth, blackHeight);
    if (mWhiteKeyCount <= 0 || whiteWidth <= 0 || whiteHeight <= 0)
        return; // nothing to scale the keys from

    const auto W = static_cast<float>(width);
    mBlackKeyHeight = static_cast<int>(static_cast<float>(height) * static_cast<float>(blackHeight) / static_cast<float>(whiteHeight));
    const float pitch = W / static_cast<float>(mWhiteKeyCount);
    const int blackKeyWidth = static_cast<int>(static_cast<float>(blackWidth) * pitch / static_cast<float>(whiteWidth));
    const int margin = static_cast<int>(static_cast<float>(mWhiteMargin) * mReferenceFactor * W);

    int whiteIndex = 0;
    for (int i = 0; i < mKeyCount; ++i)
    {
        const int note = mFirstMidiNote + i;
        if (!IsWhiteKey(note))
            continue;
        // Each edge is computed from the index instead of by adding up truncated widths, so
        // rounding errors don't build up towards the right.
        const int left = static_cast<int>(static_cast<float>(whiteIndex) * pitch);
        const int right = std::min(static_cast<int>(static_cast<float>(whiteIndex + 1) * pitch) - margin, width);
        mKeySpans[static_cast<size_t>(i)] = {left, right};
        const float offset = BlackKeyOffset(PitchClass(note));
        if (i >= 1 && offset > 0.0f)
        {
            // A black key is placed when the white key after it is reached. In the example above,
            // pitch class 9 starts at 500, so the black key before it spans 470 to 530.
            const int blackLeft = left - static_cast<int>(offset * static_cast<float>(blackKeyWidth));
            mKeySpans[static_cast<size_t>(i - 1)] = {blackLeft, blackLeft + blackKeyWidth};
        }
        ++whiteIndex;
    }
}

// Returns -1 when no key is hit. Both edges of a span count as inside, and black keys are hit only
// down to mBlackKeyHeight.
int SoftKeyboard::GetKeyIndexAt(juce::Point<int> position) const
{
    const int x = position.x;
    const int y = position.y;
    if (x < 0 || x > getWidth() || y < 0 || y > getHeight() || mKeyCount == 0)
        return -1;
    for (int i = 0; i < mKeyCount; ++i)
    {
        const auto [left, right] = mKeySpans[static_cast<size_t>(i)];
        if (right <= left || x < left || x > right)
            continue; // a key without span is neither drawn nor hit
        if (!IsWhiteKey(mFirstMidiNote + i) && y > mBlackKeyHeight)
            continue;
        return i;
    }
    return -1;
}

// Lower on the key is louder, in whole steps of 1/127. At height 100, y 0 gives 1/127, y 50 gives
// 64/127 and y 100 gives 1. The result never falls to 0 for y from 0 up, which matters because 0
// means released.
float SoftKeyboard::GetVelocity(int y) const
{
    const int height = getHeight();
    if (height <= 0)
        return 1.0f / 127.0f;
    return static_cast<float>(static_cast<int>(static_cast<float>(y) * 126.0f / static_cast<float>(height) + 1.0f)) / 127.0f;
}

// Indexes without a check: callers pass only an index that IsKeyActive has accepted, now or when
// the key was pressed.
void SoftKeyboard::SetKeyValue(int index, float value)
{
    SetParamValue(mParameterIds[static_cast<size_t>(index)], value, true);
}

void SoftKeyboard::mouseDown(const juce::MouseEvent& event)
{
    const int index = GetKeyIndexAt(event.getPosition());
    if (!IsKeyActive(index))
        return;
    mPressedIndex = index;
    SetKeyValue(index, GetVelocity(event.getPosition().y));
}

// Sliding to another key releases the held one before pressing the next. Moving off the keyboard
// or onto an inactive key only releases, and coming back with the button down presses again.
// Moving within the held key leaves its velocity as it was. The index is cleared before 0 is
// written, so code running during that write finds no held key.
void SoftKeyboard::mouseDrag(const juce::MouseEvent& event)
{
    const int index = GetKeyIndexAt(event.getPosition());
    if (HoldsKey() && index != mPressedIndex)
    {
        const int held = mPressedIndex;
        mPressedIndex = -1;
        SetKeyValue(held, 0.0f);
    }
    if (index >= 0 && index != mPressedIndex && IsKeyActive(index))
    {
        mPressedIndex = index;
        SetKeyValue(index, GetVelocity(event.getPosition().y));
    }
}

void SoftKeyboard::mouseUp(const juce::MouseEvent& /*event*/)
{
    if (!HoldsKey())
        return;
    const int held = mPressedIndex;
    mPressedIndex = -1;
    SetKeyValue(held, 0.0f);
}

// Any value above 0 counts as pressed. A change from 0.3 to 0.8 leaves the state as it is and
// causes no repaint.
void SoftKeyboard::OnParameterChanged(uint32_t paramId)
{
    const auto found = std::find(mParameterIds.begin(), mParameterIds.end(), paramId);
    if (found == mParameterIds.end())
        return;
    const auto bit = static_cast<size_t>(found - mParameterIds.begin());
    if (bit >= mPressed.size() || bit >= mRecords.size() || mRecords[bit].controller == nullptr)
        return;
    const bool pressed = std::clamp(mRecords[bit].controller->GetValue(), 0.0f, 1.0f) > 0.0f;
    if (pressed == mPressed[bit])
        return;
    mPressed[bit] = pressed;
    repaint();
}

void SoftKeyboard::DrawComponent(juce::Graphics& g)
{
    DrawBackground(g, false, kNoColour);
    const int height = getHeight();
    const auto drawKey = [&](const char* key, std::pair<int, int> span, int keyHeight) {
        juce::Image* image = GetImage(key);
        if (image == nullptr || !image->isValid() || span.second <= span.first)
            return;
        g.drawImage(*image, juce::Rectangle<float>(static_cast<float>(span.first), 0.0f,
                                                   static_cast<float>(span.second - span.first), static_cast<float>(keyHeight)),
                    juce::RectanglePlacement::stretchToFit);
    };
    for (int i = 0; i < mKeyCount; ++i)
        if (IsWhiteKey(mFirstMidiNote + i))
            drawKey(mPressed[static_cast<size_t>(i)] ? kWhitePressed : kWhiteReleased, mKeySpans[static_cast<size_t>(i)], height);

    // Shades the inactive low end up to the right edge of the last white key in it: with first
    // note 36 and first active note 40, that is the key of note 38.
    if (mFirstMidiNote < mFirstActiveMidiNote && mKeyCount > 0)
    {
        const int x0 = mKeySpans.front().first;
        int x1 = 0;
        for (int i = 0; i < mKeyCount; ++i)
            if (IsWhiteKey(mFirstMidiNote + i) && (mFirstMidiNote + i < mFirstActiveMidiNote || i >= NbParams()))
                x1 = mKeySpans[static_cast<size_t>(i)].second;
        juce::Graphics::ScopedSaveState state(g);
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        g.fillRect(x0, 0, x1 - x0, height);
    }

    // Black keys come last because they overlap their white neighbours; the shading painted before
    // them does not cover them.
    for (int i = 0; i < mKeyCount; ++i)
        if (!IsWhiteKey(mFirstMidiNote + i))
            drawKey(mPressed[static_cast<size_t>(i)] ? kBlackPressed : kBlackReleased, mKeySpans[static_cast<size_t>(i)],
                    mBlackKeyHeight);
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_soft_keyboard)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        SoftKeyboard::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name,
           DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return SoftKeyboard::Create(node, name, builder.GetBuildContext());
        });
}
