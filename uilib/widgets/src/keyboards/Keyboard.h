#pragma once

#include <map>
#include <memory>
#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "widgets/core/ButtonControlled.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** One key of a bitmap keyboard: a bound toggle whose parameter receives the note's velocity. */
class KeyboardKey : public ButtonControlled
{
public:
    KeyboardKey(const std::string& name, int note, DeclarativeUI::IParameterControllerGenerator* generator,
                uint32_t parameterId);

    /** The component handling only: a key never toggles itself. */
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    /** Writes velocity / 127 to the bound parameters inside one gesture. */
    void SetVelocity(unsigned velocity);
    int GetNote() const { return mNote; }

private:
    int mNote;
};

/**
    A one-note keyboard drawn from a folder of per-key bitmaps named
    "key_<up|down>_<MIDI>_bounds_<POSXSTART>_<POSXEND>.<extension>" beside an "info.txt".
*/
class Keyboard : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct KeyResources
    {
        std::string downImage;
        int downX = -1;
        std::string upImage;
        int upX = -1;
        KeyboardKey* key = nullptr;
    };

    Keyboard(const std::string& name, const std::string& imageFolder, int firstParameterId, int firstMidiNote,
             int keyCount, float xScale, DeclarativeUI::IParameterControllerGenerator* generator, bool fit,
             bool transparency);
    ~Keyboard() override;

    void InitAsynchronouslyAtTheEnd() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    /** Rebuilds the key records from the bitmap names of folder. */
    void ReadKeysFolder(const std::string& folder, int keyCount, int firstMidiNote);
    /** Creates one key per record and gives it its images. */
    void LoadKeysImages();
    void NoteOn(unsigned note, int velocity);
    void NoteOff();
    /** Scales the key of note to the keyboard's height with the image of the given state. */
    void UpdateKeyBounds(unsigned note, bool on);

    /** Velocity 1..127 of a press at y on a key of that height: soft at the top, loud at the bottom. */
    static int VelocityFromHeight(float y, int keyHeight);

    const std::map<unsigned, KeyResources>& GetKeys() const { return mKeys; }
    int GetCurrentKey() const { return mCurrentKey; }
    int GetBaseX() const { return mBaseX; }
    bool GetFit() const { return mFit; }

    /** Builds the keyboard of a "keyboard" element. */
    static Keyboard* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context);

private:
    void DetachFromKeys();

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    std::map<unsigned, KeyResources> mKeys;
    int mCurrentKey = -1;
    bool mFit;
    int mFirstParameterId;
    int mFirstMidiNote;
    int mBaseX = 0;
    bool mTransparency;
    float mXScale;
};
} // namespace Brivant::JuceBrivantLib
