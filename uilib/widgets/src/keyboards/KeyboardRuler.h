#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    A passive display over or under a keyboard: 128 note columns with a keyboard strip (or
    velocity labels) along the bottom and soft bars showing one value per note. The first 128
    bound parameters hold the note values; further parameters hold note positions, which are
    marked where two of them meet while one is being edited. Clicks pass through it.
*/
class KeyboardRuler : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "kbdruler";
    static constexpr const char* kBeginEditSlot = "kbdruler_beginEdit";
    static constexpr const char* kEndEditSlot = "kbdruler_endEdit";
    static constexpr const char* kEndEditAllSlot = "kbdruler_endEditAll";
    /** Number of note columns and of note parameters. */
    static constexpr int kNotes = 128;

    enum Style
    {
        kStyleKeyboard = 0,
        kStyleVelocity = 1
    };

    /** At least 128 parameter ids; fewer throw. */
    KeyboardRuler(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  std::vector<uint32_t> paramIds, Style style, float keyboardHeight);
    ~KeyboardRuler() override = default;

    /** Builds a "kbdruler" element. */
    static KeyboardRuler* Create(const xml_tools::XmlNode* node, const std::string& name,
                                 DeclarativeUI::BuildContext& context);

    // juce::Component
    bool hitTest(int x, int y) override;
    // SmartComponent
    void DrawComponent(juce::Graphics& g) override;
    // IViewControlled
    /** Takes a note value, or the position of a parameter and its marker. */
    void OnParameterChanged(uint32_t paramId) override;

    /** Highlights the note of the parameter being edited. */
    void BeginEdit(int paramId);
    /** Clears the markers and the highlight. */
    void EndEdit();

    Style GetStyle() const { return mStyle; }
    float GetKeyboardHeight() const { return mKeyboardHeight; }
    int GetHighlightedNote() const { return mHighlightedNote; }
    float GetNoteValue(int note) const { return mNoteValues[static_cast<size_t>(note)]; }
    const std::map<uint32_t, bool>& GetMarkers() const { return mMarkers; }

private:
    /** The index of a parameter among the position parameters, or their count. */
    int PositionOf(uint32_t paramId) const;
    /** Whether another position parameter sits on note (or its neighbour); left says on which edge to mark. */
    bool FindMarker(uint32_t paramId, int note, bool& left) const;

    std::vector<uint32_t> mNoteParamIds;
    std::vector<uint32_t> mExtraParamIds;
    std::vector<float> mNoteValues;
    std::map<uint32_t, int> mParamItemIndexes;
    std::map<uint32_t, bool> mMarkers;
    float mKeyboardHeight;
    int mHighlightedNote = -1;
    int mEditedParamId = 0;
    Style mStyle;
};
} // namespace Brivant::JuceBrivantLib
