/*
 * Builds a keyboard from a folder of up and down pictures and turns mouse presses and drags into
 * velocities on one parameter per key. The constructor only reads file names into a map sorted by
 * note; InitAsynchronouslyAtTheEnd later creates the key components, listens to them and places
 * them. Mouse callbacks from the keys end in NoteOn and NoteOff, which share mCurrentKey as the
 * single held note. A new note must follow the release of the previous one, because NoteOn
 * overwrites that field.
 */
#include "keyboards/Keyboard.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <filesystem>
#include <vector>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Resources.h"
#include "foundation/StlUtils.h"
#include "skin/images/BrivantImageManager.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

namespace
{
const char* const kMalformedName = "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND ";
} // namespace

// Key --------------------------------------------------------------------------------------------

KeyboardKey::KeyboardKey(const std::string& name, int note, DeclarativeUI::IParameterControllerGenerator* generator,
                         uint32_t parameterId)
    : ButtonControlled(name, true, generator, parameterId), mNote(note)
{
    mHoverColour = juce::Colours::transparentWhite;
    mClickOnMouseDown = true;
    // The parameter count is tested first so that a key without a parameter skips the controller
    // lookup.
    if (GetNbParams() > 0 && GetParameterController().IsDiscrete())
        throw CException("Do not use a discrete parameter for Keyboard keys - it makes the top part of the keys "
                         "inactive due to a velocity < 0.5",
                         "KeyboardKey", __LINE__);
}

// Calls the SmartComponent handler directly, passing over ButtonControlled, as mouseUp does. The
// velocity is written by the keyboard instead, through SetVelocity.
void KeyboardKey::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
}

void KeyboardKey::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
}

void KeyboardKey::SetVelocity(unsigned velocity)
{
    // Velocity 127 becomes 1.0 and 0 becomes 0.0, the value NoteOff uses to release the key.
    const float value = static_cast<float>(velocity) / 127.0f;
    DeclarativeUI::IParameterController& controller = GetParameterController();
    BrivantLog("gui_event", kLogNotice, "Keyboard key clicked, param:", GetParamName(controller.GetParamId()),
               " velocity:", value);
    controller.BeginEdit();
    SetActiveParamsValue(value, true);
    controller.EndEdit();
}

// Keyboard ---------------------------------------------------------------------------------------

Keyboard::Keyboard(const std::string& name, const std::string& imageFolder, int firstParameterId, int firstMidiNote,
                   int keyCount, float xScale, DeclarativeUI::IParameterControllerGenerator* generator, bool fit,
                   bool transparency)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mGenerator(generator),
      mFit(fit),
      mFirstParameterId(firstParameterId),
      mFirstMidiNote(firstMidiNote),
      mTransparency(transparency),
      mXScale(xScale)
{
    const std::string marker = imageFolder + "/info.txt";
    std::string found;
    std::string folder;
    // The lookup result is a prefix to which the marker is added again; taking the parent path
    // then drops "info.txt" and leaves the picture folder.
    if (CSingleton<Resources>::getInstance()->FindFile(marker, found, true))
        folder = fs::path(found + marker).parent_path().string();
    ReadKeysFolder(folder, keyCount, firstMidiNote);
    // The map holds one record per distinct note inside the requested range, so a matching count
    // means that the range has no gaps. LoadKeysImages relies on this when it numbers parameters
    // by counting keys.
    if (static_cast<int>(mKeys.size()) != keyCount)
        BRIVANT_THROW("Nb keys in xml (" + std::to_string(keyCount) + ") is different of nb resources files (" +
                      std::to_string(mKeys.size()) + ")");
    if (!mKeys.empty() && static_cast<int>(mKeys.begin()->first) != firstMidiNote)
        BRIVANT_THROW("Midi Note found in xml (" + std::to_string(firstMidiNote) + ") is not in the file (" +
                      std::to_string(mKeys.begin()->first) + ")");
}

// The keys are owned as child components and outlive this body, so the keyboard stops listening
// before its own part is gone.
Keyboard::~Keyboard()
{
    DetachFromKeys();
    mKeys.clear();
}

void Keyboard::DetachFromKeys()
{
    for (auto& entry : mKeys)
        if (entry.second.key != nullptr)
            entry.second.key->RemoveListener(this);
}

// Fills one record per note from file names. With a scale of 0.5, "key_up_60_bounds_120_150.png"
// gives note 60 an up picture at x = 60. The up and down files may come in any order, since each
// fills its own half of the record.
void Keyboard::ReadKeysFolder(const std::string& folder, int keyCount, int firstMidiNote)
{
    DetachFromKeys();
    mKeys.clear();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        if (entry.is_directory())
            continue;
        const std::string fileName = entry.path().filename().string();
        const std::string stem = fileName.substr(0, fileName.rfind('.'));
        std::vector<std::string> fields;
        stlutils::tokenize(stem, fields, "_", false);
        // Lets the marker file sit beside the pictures without failing the name check below.
        if (fields.at(0) == "info")
            continue;
        // Five fields are enough: the end position in the sixth is not read. A single malformed
        // name rejects the whole folder.
        if (fields.size() < 5 || fields[0] != "key" || fields[3] != "bounds" || (fields[1] != "up" && fields[1] != "down"))
        {
            mKeys.clear();
            BRIVANT_THROW(kMalformedName + entry.path().string());
        }
        const int note = std::stoi(fields[2]);
        const int start = std::stoi(fields[4]);
        // Notes outside the range are skipped, not refused, so one folder can serve keyboards that
        // show fewer keys.
        if (note < firstMidiNote || note > firstMidiNote + keyCount - 1)
            continue;
        KeyResources& record = mKeys[static_cast<unsigned>(note)];
        const int x = static_cast<int>(static_cast<float>(start) * mXScale);
        if (fields[1] == "down")
        {
            record.downImage = entry.path().string();
            record.downX = x;
        }
        else
        {
            record.upImage = entry.path().string();
            record.upX = x;
        }
    }
}

void Keyboard::LoadKeysImages()
{
    int n = 0;
    const std::string keyboardName = getName().toStdString();
    for (auto& [note, record] : mKeys)
    {
        // Parameter ids follow note order because the map is sorted. With a first id of 100 and a
        // first note of 36, note 38 gets id 102.
        auto key = std::make_unique<KeyboardKey>(keyboardName + "_" + std::to_string(note), static_cast<int>(note),
                                                 mGenerator, static_cast<uint32_t>(mFirstParameterId + n));
        if (!key->SetImage("img-on", record.downImage))
            throw CException("Can't find image " + record.downImage + " for keyboard " + keyboardName, "LoadKeysImages",
                             __LINE__);
        // Hover uses the same picture as the matching state, so pointing at a key does not change
        // its look.
        key->SetImage("img-hover-on", record.downImage);
        if (!key->SetImage("img-off", record.upImage))
            throw CException("Can't find image " + record.upImage + " for keyboard " + keyboardName, "LoadKeysImages",
                             __LINE__);
        key->SetImage("img-hover-off", record.upImage);
        // Owned by the keyboard's children from here on, so that a later failure leaks nothing.
        record.key = key.get();
        AddChildSmartComponent(key.release());
        ++n;
    }
}

// Can run again: listeners are removed and key pointers cleared before the children are deleted,
// so no record keeps a pointer to a destroyed key. It then rebuilds the keys from the records read
// by the constructor.
void Keyboard::InitAsynchronouslyAtTheEnd()
{
    DetachFromKeys();
    for (auto& entry : mKeys)
        entry.second.key = nullptr;
    DeleteChildSmartComponents();
    LoadKeysImages();
    const auto first = mKeys.find(static_cast<unsigned>(mFirstMidiNote));
    if (first == mKeys.end())
        return;
    // Shifts all keys so that the leftmost edge of the first key's two pictures is 0. If they
    // start at 120 (up) and 118 (down), the base is 118 and the positions become 2 and 0.
    mBaseX = std::min(first->second.upX, first->second.downX);
    const int half = static_cast<int>(mKeys.size()) / 2;
    int n = 0;
    for (auto& [note, record] : mKeys)
    {
        record.upX -= mBaseX;
        record.downX -= mBaseX;
        KeyboardKey* key = record.key;
        key->AddListener(this);
        // In JUCE a z-order of -1 asks for the front and 0 for the back. With four keys and
        // transparency on, half is 2, so the first two notes ask for the front and the last two
        // for the back.
        addAndMakeVisible(key, mTransparency && n < half ? -1 : 0);
        int width = 0;
        int height = 0;
        key->GetImageSize("img-off", width, height);
        key->setBounds(record.upX, 0, width, height);
        // Relative bounds follow the placement.
        std::unique_ptr<SmartComponent> child = RemoveChildSmartComponent(key->getName().toStdString());
        // The removal handed ownership back and this passes it on again. It is the same object, so
        // the record's pointer and the listener stay valid.
        AddChildSmartComponent(child.release());
        ++n;
    }
}

// Copies each key's x back into its record after the base class has run, so that UpdateKeyBounds
// does not return a key to an outdated position. Both states then share that x. Keys without a
// width are left alone.
void Keyboard::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    for (auto& entry : mKeys)
        if (entry.second.key != nullptr && entry.second.key->getWidth() > 0)
            entry.second.upX = entry.second.downX = entry.second.key->getX();
}

void Keyboard::UpdateKeyBounds(unsigned note, bool on)
{
    const auto it = mKeys.find(note);
    if (it == mKeys.end() || it->second.key == nullptr)
        return;
    int width = 0;
    int height = 0;
    if (!it->second.key->GetImageSize(on ? "img-on" : "img-off", width, height) || height <= 0)
        return;
    // Fits the picture to the keyboard's height and keeps its proportions: a picture of 80 by 400
    // in a keyboard 100 high gives a scale of 0.25 and a key of 20 by 100.
    const float scale = static_cast<float>(getHeight()) / static_cast<float>(height);
    it->second.key->setBounds(on ? it->second.downX : it->second.upX, 0, static_cast<int>(static_cast<float>(width) * scale),
                              static_cast<int>(static_cast<float>(height) * scale));
}

// Lower presses are louder: y = 50 on a key 200 high gives 0.25 * 127 = 31.75, cut to 31. The very
// top gives 1, because 0 would mean release. Points below the key are capped at 127, and a key
// without height also gives 127.
int Keyboard::VelocityFromHeight(float y, int keyHeight)
{
    const float f = keyHeight > 0 ? y / static_cast<float>(keyHeight) : 1.0f;
    if (f < 1.0f / 127.0f)
        return 1;
    return static_cast<int>(std::min(f, 1.0f) * 127.0f);
}

void Keyboard::NoteOn(unsigned note, int velocity)
{
    // An unknown note leaves mCurrentKey as it was, so a note already held can still be released.
    const auto it = mKeys.find(note);
    if (it == mKeys.end() || it->second.key == nullptr)
    {
        BrivantLog("midi", kLogError, "Midi Note sent not enabled on Keyboard\ninKeyNum = ", note,
                   "\nmCurrentKey = ", mCurrentKey);
        return;
    }
    mCurrentKey = static_cast<int>(note);
    it->second.key->SetVelocity(static_cast<unsigned>(velocity));
}

void Keyboard::NoteOff()
{
    // The sign is tested before the cast, since -1 would turn into a huge unsigned note number.
    const auto it = mCurrentKey < 0 ? mKeys.end() : mKeys.find(static_cast<unsigned>(mCurrentKey));
    if (it == mKeys.end() || it->second.key == nullptr)
    {
        BrivantLog("midi", kLogError, "Midi Note sent not enabled on Keyboard\nmCurrentKey = ", mCurrentKey);
        return;
    }
    it->second.key->SetVelocity(0);
    // Cleared only after the release, which needs the number to find the key. A second NoteOff
    // then finds no held note, logs and returns.
    mCurrentKey = -1;
}

void Keyboard::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* key = dynamic_cast<KeyboardKey*>(component);
    if (key == nullptr)
        return;
    NoteOn(static_cast<unsigned>(key->GetNote()), VelocityFromHeight(event.position.y, key->getHeight()));
}

// The component is ignored on purpose: after a drag, the held note can belong to another key than
// the one where the press began.
void Keyboard::onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&)
{
    NoteOff();
}

void Keyboard::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* from = dynamic_cast<KeyboardKey*>(component);
    if (from == nullptr)
        return;
    // JUCE keeps sending drags to the key where the press began, with positions relative to it.
    // Adding that key's position gives keyboard coordinates: a key at x = 100 and an event at x =
    // 35 look up x = 135. Over anything but a key the cast gives null and the held note goes on
    // sounding.
    auto* target = dynamic_cast<KeyboardKey*>(getComponentAt(from->getPosition() + event.getPosition()));
    if (target == nullptr || target->GetNote() == mCurrentKey)
        return;
    BrivantLog("gui_event", kLogNotice, "Drag kbd - release note ", mCurrentKey);
    // Must come before NoteOn, which replaces mCurrentKey; in the other order the old key would
    // stay down and the new one would be released.
    NoteOff();
    const int velocity = VelocityFromHeight(event.position.y, target->getHeight());
    BrivantLog("gui_event", kLogNotice, "Drag event from ", from->GetNote(), " to ", target->GetNote(), "(velo:", velocity,
               ")");
    NoteOn(static_cast<unsigned>(target->GetNote()), velocity);
}

// The up and down pictures can differ in size, so moving over a key fits its bounds to the picture
// of its present state.
void Keyboard::onSmartComponentMouseMove(SmartComponent* component, const juce::MouseEvent&)
{
    if (auto* key = dynamic_cast<KeyboardKey*>(component))
        UpdateKeyBounds(static_cast<unsigned>(key->GetNote()), key->GetToggleState());
}

// Reads the element's attributes and returns a new keyboard that the caller takes over. Failures
// from the constructor, such as a wrong key count, pass through to the caller.
Keyboard* Keyboard::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const auto required = [&](const char* attribute)
    {
        const xml_tools::XmlAttribute* a = xml_tools::RequiredAttribute(node, attribute);
        return std::string(a->value());
    };
    const std::string path = required("img-path");
    const std::string midiFirst = required("midi-first");
    const std::string keyCount = required("nb-keys");
    const auto optional = [&](const char* attribute) {
        const xml_tools::XmlAttribute* a = node->first_attribute(attribute);
        return a != nullptr ? std::string(a->value()) : std::string();
    };
    const std::string scaleText = optional("scale-keys-pos-x");
    // Without the attribute, positions from the file names are used unscaled.
    const float scale = scaleText.empty() ? 1.0f : CheckedNumbers::ReadFloat(scaleText, -FLT_MAX, FLT_MAX);
    const bool fit = CheckedNumbers::ReadInt(optional("fit"), INT_MIN, INT_MAX) > 0;
    const bool transparency = CheckedNumbers::ReadInt(optional("transparency"), INT_MIN, INT_MAX) > 0;
    // Macros are expanded first, so a macro's text may itself contain "__SIZE__".
    std::string folder = DeclarativeUI::ReplaceAll(path, context.mMacros);
    folder = stlutils::replace_all(folder, "__SIZE__", BrivantImageManager::GetInstance()->GetSize());
    return new Keyboard(name, folder, static_cast<int>(parameters.id), CheckedNumbers::ReadInt(midiFirst, -DeclarativeUI::kMaxElementCount, DeclarativeUI::kMaxElementCount),
                        CheckedNumbers::ReadInt(keyCount, INT_MIN, DeclarativeUI::kMaxElementCount), scale, context.mGenerator, fit, transparency);
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_keyboard)
{
    using namespace Brivant::JuceBrivantLib;
    // Ties the "keyboard" element name to Create; the lambda only adapts the arguments, taking the
    // build context from the builder.
    DeclarativeUI::ElementRegistry::RegisterComponent(
        "keyboard",
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* { return Keyboard::Create(node, name, builder.GetBuildContext()); });
}
