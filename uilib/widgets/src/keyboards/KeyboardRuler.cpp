/*
 * Paints 128 note columns above a strip that shows either piano keys or number labels, and draws
 * marker lines where position parameters meet. The first 128 bound ids drive the columns, the
 * remaining ones are the position parameters. OnParameterChanged feeds everything: it caches
 * column values, records the note of the changed parameter, and lets FindMarker decide whether
 * that parameter gets a marker. BeginEdit chooses the parameter whose note is highlighted; EndEdit
 * drops highlight and markers but keeps the recorded notes, so later changes can still be compared
 * with them. DrawComponent paints from this state.
 */
#include "keyboards/KeyboardRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// A fraction of the component's height: 0.1 of 200 pixels gives a strip of 20.
constexpr float kDefaultKeyboardHeight = 0.1f;
/** Position parameters whose ids are closer than this are never compared. */
constexpr int64_t kMinIdDistance = 4;
/** The first and the last twelve position parameters may also meet on neighbouring notes. */
constexpr int kFirstGroupEnd = 11;
// Positions are indexes into mExtraParamIds. A match with a parameter from this position on puts
// the marker on the right edge of the note.
constexpr int kSecondHalfStart = 24;
constexpr int kLastGroupStart = 36;
constexpr int kLabelStep = 8;

bool IsWhite(int note)
{
    // Bit k of the mask tells whether the k-th semitone above a C is white. Note 60 gives 60 % 12
    // = 0, a set bit, so white; note 61 gives bit 1, which is clear, so black.
    return ((0xAB5 >> (note % 12)) & 1) != 0;
}
} // namespace

KeyboardRuler::KeyboardRuler(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             std::vector<uint32_t> paramIds, Style style, float keyboardHeight)
    : SmartComponent(name),
      IViewControlled(generator, paramIds, this),
      mNoteValues(kNotes, 0.0f),
      mKeyboardHeight(keyboardHeight),
      mStyle(style)
{
    // Checked before the split below, since begin() + kNotes on a shorter list would run past its
    // end.
    if (paramIds.size() < static_cast<size_t>(kNotes))
        BRIVANT_THROW("Keyboard ruler " + name + " needs at least 128 parameters, " + std::to_string(paramIds.size()) +
                      " given");
    mNoteParamIds.assign(paramIds.begin(), paramIds.begin() + kNotes);
    mExtraParamIds.assign(paramIds.begin() + kNotes, paramIds.end());
    RegisterSlot(kBeginEditSlot, DeclarativeUI::kSignalInt, std::function<void(int)>([this](int id) { BeginEdit(id); }));
    RegisterSlot(kEndEditSlot, DeclarativeUI::kSignalInt, std::function<void(int)>([this](int) { EndEdit(); }));
    RegisterSlot(kEndEditAllSlot, DeclarativeUI::kSignalVoid, std::function<void()>([this] {
                     for (int i = 0; i < 12; ++i)
                     {
                         EndEdit();
                         repaint();
                     }
                 }));
}

bool KeyboardRuler::hitTest(int /*x*/, int /*y*/)
{
    // Refusing every point lets mouse events reach whatever lies behind the ruler.
    return false;
}

void KeyboardRuler::BeginEdit(int paramId)
{
    // Set before the call, because OnParameterChanged moves the highlight only for the parameter
    // named here. An id that is not bound leaves the highlight as it was.
    mEditedParamId = paramId;
    OnParameterChanged(static_cast<uint32_t>(paramId));
}

void KeyboardRuler::EndEdit()
{
    mMarkers.clear();
    mHighlightedNote = -1;
    mEditedParamId = 0;
    repaint();
}

int KeyboardRuler::PositionOf(uint32_t paramId) const
{
    for (size_t i = 0; i < mExtraParamIds.size(); ++i)
        if (mExtraParamIds[i] == paramId)
            return static_cast<int>(i);
    // The list's size stands for "not a position parameter"; OnParameterChanged tests for exactly
    // this value.
    return static_cast<int>(mExtraParamIds.size());
}

bool KeyboardRuler::FindMarker(uint32_t paramId, int note, bool& left) const
{
    left = true;
    // Parameters resting on the lowest or highest note never get a marker.
    if (note == 0 || note == kNotes - 1)
        return false;
    const int own = PositionOf(paramId);
    for (const auto& [other, otherNote] : mParamItemIndexes)
    {
        // Widened to 64 bits because unsigned ids would wrap: 2 - 5 must count as distance 3, not
        // as a huge number. The test also skips the parameter itself, whose note the caller has
        // already recorded and which would otherwise match.
        if (std::llabs(static_cast<int64_t>(other) - static_cast<int64_t>(paramId)) < kMinIdDistance)
            continue;
        const int position = PositionOf(other);
        bool match = otherNote == note;
        if (position >= kSecondHalfStart)
        {
            left = false;
            // Neighbouring notes count as meeting, seen from either side. With position 5 on note
            // 60 and position 40 on note 59, this line matches when position 5 changes (59 + 1 ==
            // 60), and the branch below matches when position 40 changes.
            match = match || (own <= kFirstGroupEnd && position >= kLastGroupStart && otherNote + 1 == note);
        }
        else
            match = match || (own >= kLastGroupStart && position <= kFirstGroupEnd && otherNote == note + 1);
        if (match)
            return true;
    }
    return false;
}

void KeyboardRuler::OnParameterChanged(uint32_t paramId)
{
    // Only bound parameters have a note (the edit slots may name any id).
    if (PositionOf(paramId) == static_cast<int>(mExtraParamIds.size()) &&
        std::find(mNoteParamIds.begin(), mNoteParamIds.end(), paramId) == mNoteParamIds.end())
        return;
    DeclarativeUI::IParameterController& controller = GetParameterController(paramId);
    for (size_t k = 0; k < mNoteParamIds.size(); ++k)
        if (mNoteParamIds[k] == paramId)
        {
            mNoteValues[k] = controller.GetValue();
            repaint();
            break;
        }
    const int note = controller.GetValueIndex();
    // Recorded for note parameters too, and before FindMarker runs. Only the changed parameter's
    // marker is settled here; the others stay until their own next change or EndEdit.
    mParamItemIndexes[paramId] = note;
    bool left = true;
    if (FindMarker(paramId, note, left))
        mMarkers[paramId] = left;
    else
        mMarkers.erase(paramId);
    if (static_cast<int>(paramId) == mEditedParamId)
        mHighlightedNote = note;
    repaint();
}

void KeyboardRuler::DrawComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float cw = static_cast<float>(w) / kNotes;
    const float half = cw / 2.0f;
    const int kh = static_cast<int>(static_cast<float>(h) * mKeyboardHeight);
    const int top = h - kh;

    g.fillAll(mBackgroundColour);
    g.setColour(juce::Colours::white);
    g.fillRect(0, top, w, kh);

    if (mStyle == kStyleKeyboard)
    {
        for (int n = 0; n < kNotes; ++n)
        {
            g.setColour(IsWhite(n) ? juce::Colours::white : juce::Colours::black);
            // Each key's x is computed from n, so rounding never adds up: at width 1000 a column
            // is 7.8125 and key 127 starts at 992, not at 127 * 7 = 889. Pixels left between the
            // truncated widths keep the white fill from above.
            g.fillRect(static_cast<int>(static_cast<float>(n) * cw), top, static_cast<int>(cw), kh);
        }
        if (mHighlightedNote >= 0)
        {
            g.setColour(mForegroundColour);
            g.fillRect(static_cast<int>(static_cast<float>(mHighlightedNote) * cw), top, static_cast<int>(cw), kh);
        }
    }
    else
    {
        g.setColour(mForegroundColour);
        g.setFont(juce::Font(10.0f, juce::Font::plain));
        const int labelWidth = static_cast<int>(kLabelStep * cw);
        for (int d = 0; d < kNotes / kLabelStep; ++d)
        {
            const int first = kLabelStep * d;
            // The group holding the highlighted note gives up its label, so the exact number can
            // take its place. For note 60 the label 56 is left out and 60 is drawn at its own
            // column.
            if (mHighlightedNote >= first && mHighlightedNote < first + kLabelStep)
                continue;
            g.drawText(std::to_string(first), static_cast<int>(static_cast<float>(first) * cw), top, labelWidth, kh,
                       juce::Justification::bottomLeft, true);
        }
        if (mHighlightedNote >= 0)
            g.drawText(std::to_string(mHighlightedNote), static_cast<int>(static_cast<float>(mHighlightedNote) * cw),
                       top, labelWidth, kh, juce::Justification::bottomLeft, true);
    }

    for (int n = 0; n < kNotes; ++n)
    {
        const float value = mNoteValues[static_cast<size_t>(n)];
        int column = n;
        if (mStyle == kStyleKeyboard)
        {
            // In keyboard style the index is the column and the value only switches the line on;
            // written this way, the test also rejects NaN.
            if (!(value > 0.0f))
                continue;
        }
        else
        {
            // In velocity style the value picks the column: 0.5 * 127 + 0.5 gives column 64.
            // Values that round to column 0 draw nothing.
            column = static_cast<int>(value * 127.0f + 0.5f);
            if (column <= 0)
                continue;
        }
        const int centre = static_cast<int>(static_cast<float>(column) * cw + half);
        const int end = static_cast<int>(static_cast<float>(centre) + half);
        for (int x = static_cast<int>(static_cast<float>(centre) - half + 1.0f); x < end; ++x)
        {
            // Fades from the centre outwards. With 10 pixel columns, column 60 has its centre at
            // 605 and x runs from 601 to 609; u is 1 at the centre and 0.2 at both ends, giving
            // alpha 0.04 there. At zero width the loop does not run, so half is never a zero
            // divisor.
            const float u = (half - std::fabs(static_cast<float>(x - centre))) / half;
            const juce::Colour colour = mForegroundColour.withAlpha(u * u);
            g.setColour(colour);
            g.drawVerticalLine(x, 0.5f, static_cast<float>(h));
            g.setGradientFill(juce::ColourGradient(colour, static_cast<float>(x), 0.5f, juce::Colours::transparentBlack,
                                                   static_cast<float>(x), 0.0f, false));
            g.drawVerticalLine(x, 0.0f, 0.5f);
        }
    }

    // Markers take the colour or fill left by the steps above.
    for (const auto& [paramId, left] : mMarkers)
    {
        const int note = GetParameterController(paramId).GetValueIndex();
        // For note 60 and 10 pixel columns the line falls at 600 on the left edge or 610 on the
        // right one.
        const int x = static_cast<int>(static_cast<float>(note) * cw) + (left ? 0 : static_cast<int>(cw));
        g.drawVerticalLine(x, 0.0f, static_cast<float>(h));
    }
}

KeyboardRuler* KeyboardRuler::Create(const xml_tools::XmlNode* node, const std::string& name,
                                     DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    std::vector<uint32_t> ids = parameters.ids;
    // The fallback gives one id, fewer than the 128 the constructor demands, so such an element
    // ends in its exception.
    if (ids.empty())
        ids.push_back(parameters.id);
    const xml_tools::XmlNode* styleNode =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    Style style = kStyleKeyboard;
    if (const xml_tools::XmlAttribute* a = DeclarativeUI::UIBuilderUtils::GetAttribute("style", node, styleNode))
        style = std::string(a->value()) == "velocity" ? kStyleVelocity : kStyleKeyboard;
    float keyboardHeight = kDefaultKeyboardHeight;
    // The height may be an expression over the numeric constants. In velocity style the attribute
    // is ignored and the default stays.
    if (style == kStyleKeyboard)
        if (const xml_tools::XmlAttribute* a = node->first_attribute("keyboard_height"))
            keyboardHeight = static_cast<float>(
                DeclarativeUI::ExpressionEvaluator(a->value()).evaluate(context.mNumericConstants));
    return new KeyboardRuler(name, context.mGenerator, ids, style, keyboardHeight);
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_keyboard_ruler)
{
    using namespace Brivant::JuceBrivantLib;
    // The tag is tied to a factory that passes on the builder's context, from which Create takes
    // the parameter generator, the predefined styles and the constants.
    DeclarativeUI::ElementRegistry::RegisterComponent(
        KeyboardRuler::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* { return KeyboardRuler::Create(node, name, builder.GetBuildContext()); });
}
