#pragma once

#include <array>
#include <map>
#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "keyboards/EightPositionsKeyboardKey.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
class IParameterControllerGenerator;
} // namespace DeclarativeUI

/**
    A keyboard drawn from pre-rendered pictures, made for keyboards in perspective. Each key is one
    or two overlapping picture parts bound to the key's parameter; the picture a part shows is one
    of eight positions chosen by its own state and the state of the keys just below it. A press
    writes a velocity taken from the press height; drags play legato.

    The picture folder (found through the resources by its "info.txt") holds one "key_<note>"
    folder per key with files "[<part>_]pos_<n>_x_<X>.<ext>": part "lower" for the lower part,
    any other word or none for the upper part, position n from 1 to 8, X the picture's x.
*/
class EightPositionsKeyboard : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kTag = "eight-positions-keyboard";

    /** The pictures and parts of one key. */
    struct KeyResources
    {
        std::array<std::string, EightPositionsKeyboardKey::kPositionCount> mLowerPaths;
        std::array<std::string, EightPositionsKeyboardKey::kPositionCount> mUpperPaths;
        std::array<int, EightPositionsKeyboardKey::kPositionCount> mPosX{};
        std::array<int, EightPositionsKeyboardKey::kPositionCount> mWidths{};
        std::array<int, EightPositionsKeyboardKey::kPositionCount> mLowerHeights{};
        std::array<int, EightPositionsKeyboardKey::kPositionCount> mUpperHeights{};
        EightPositionsKeyboardKey* mLowerKey = nullptr;
        EightPositionsKeyboardKey* mUpperKey = nullptr;
    };

    EightPositionsKeyboard(const std::string& name, const std::string& imgPath, int paramIdBase, int midiFirst,
                           int nbKeys, float scaleKeysPosX, DeclarativeUI::IParameterControllerGenerator* generator,
                           bool transparency);
    ~EightPositionsKeyboard() override;

    /** Builds an "eight-positions-keyboard" element. */
    static EightPositionsKeyboard* Create(const xml_tools::XmlNode* node, const std::string& name,
                                          DeclarativeUI::BuildContext& context);

    // SmartComponent
    /** Creates, places and stacks the key parts. */
    void InitAsynchronouslyAtTheEnd() override;
    /** Re-places every part, reloads its picture and scales the keys to the width. */
    void UpdateChildrenBounds() override;

    // ISmartComponentListener
    /** A press on a part (reported at mouse-down) plays its note. */
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentToggleStateChanged(DeclarativeUI::SmartComponent* component) override;

    /** Releases the held note. */
    void OnKeyMouseUp();
    /** Plays legato across the keys. */
    void OnKeyDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event);
    /** Updates the pictures of a key and of the keys above it after its state changed. */
    void OnKeyToggled(DeclarativeUI::SmartComponent* component);

    /** Reads the key folders of notes firstNote to firstNote + nbKeys - 1. */
    void ScanImageFolder(const std::string& folder, int nbKeys, int firstNote);
    /** Creates the parts of every key and reads their picture sizes. */
    void CreateKeys();
    /** Places both parts of a key from the upper part's position. */
    void UpdateKeyBounds(unsigned note);
    /** The velocity of a press at height y of a part. */
    int ComputeVelocity(const EightPositionsKeyboardKey& part, float y) const;
    void NoteOn(unsigned inKeyNum, unsigned velocity);
    void NoteOff();
    static bool IsWhiteKey(int note);

    const std::map<unsigned, KeyResources>& GetKeyResources() const { return mKeyResources; }
    int GetCurrentKey() const { return mCurrentKey; }
    int GetNaturalWidth() const { return mNaturalWidth; }
    float GetKeysScale() const { return mKeysScale; }
    DeclarativeUI::SmartComponent& GetTransformedComponent() { return mTransformedComponent; }

private:
    /** The parts of a note, or null. */
    KeyResources* Find(unsigned note);
    void StopListeningToKeys();

    DeclarativeUI::IParameterControllerGenerator* mParamGenerator;
    std::map<unsigned, KeyResources> mKeyResources;
    int mCurrentKey = -1;
    int mParamIdBase;
    int mFirstMidiNote;
    bool mTransparency;
    float mKeysScale = 1.0f;
    float mScaleKeysPosX;
    int mNaturalWidth = 0;
    DeclarativeUI::SmartComponent mTransformedComponent;
    int mLastPressX = 0;
    int mLastPressY = 0;
};
} // namespace Brivant::JuceBrivantLib
