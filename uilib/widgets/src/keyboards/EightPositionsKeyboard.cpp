/*
 * Plays a keyboard drawn from a folder of pictures, one subfolder per note, with a picture for
 * each of up to eight positions of a key. The constructor scans and checks the folder;
 * InitAsynchronouslyAtTheEnd then creates the key components, listens to them and stacks them.
 * Mouse events from the keys go through ComputeVelocity to NoteOn and NoteOff, which send a
 * velocity to both parts of a key, while toggles change the position of the key to the right. Keys
 * live in mTransformedComponent at the pictures' own size, and one transform scales them to the
 * widget. mKeyResources ties this together: paths and sizes by note, plus pointers to the current
 * components.
 */
#include "keyboards/EightPositionsKeyboard.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"
#include "foundation/StlUtils.h"
#include "skin/images/BrivantImageManager.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

namespace
{
const char* const kMalformedName =
    "EightPositionsKeyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND ";
const char* const kContinuation = "\n[LOG] ## ";
constexpr int kPositions = EightPositionsKeyboardKey::kPositionCount;

/** A picture of a key folder: its part, position (1 to 8) and x. */
struct PictureName
{
    bool lower = false;
    int position = 0;
    int x = 0;
};

/** Reads "[<part>_]pos_<n>_x_<X>" (the long form first); false when the name has neither form. */
bool ReadPictureName(const std::string& stem, PictureName& picture)
{
    std::vector<std::string> pieces;
    stlutils::tokenize(stem, pieces, "_", false);
    if (pieces.size() >= 5 && pieces[1] == "pos" && pieces[3] == "x")
    {
        picture.lower = pieces[0] == "lower";
        picture.position = std::stoi(pieces[2]);
        picture.x = std::stoi(pieces[4]);
        return true;
    }
    if (pieces.size() >= 4 && pieces[0] == "pos" && pieces[2] == "x")
    {
        picture.lower = false;
        picture.position = std::stoi(pieces[1]);
        picture.x = std::stoi(pieces[3]);
        return true;
    }
    return false;
}

// Stored paths carry a placeholder instead of the picture size, so they are resolved with the
// manager's current size when needed.
std::string ResolveSize(const std::string& path)
{
    return stlutils::replace_all(path, "__SIZE__", BrivantImageManager::GetInstance()->GetSize());
}

// Accepts null because black keys have no lower part and notes beyond the ends have no record,
// which lets the stacking code go without tests.
void ToFront(EightPositionsKeyboardKey* part)
{
    if (part != nullptr)
        part->toFront(true);
}
} // namespace

EightPositionsKeyboard::EightPositionsKeyboard(const std::string& name, const std::string& imgPath, int paramIdBase,
                                               int midiFirst, int nbKeys, float scaleKeysPosX,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               bool transparency)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mParamGenerator(generator),
      mParamIdBase(paramIdBase),
      mFirstMidiNote(midiFirst),
      mTransparency(transparency),
      mScaleKeysPosX(scaleKeysPosX),
      mTransformedComponent(name + "_Transformed")
{
    // The info.txt file serves to locate the folder: what is used of its path is the parent
    // directory, which is then scanned.
    const std::string folder = ResolveSize(imgPath);
    const std::string marker = folder + "/info.txt";
    std::string found;
    std::string infoPath;
    if (CSingleton<Resources>::getInstance()->FindFile(marker, found, true))
        infoPath = found + marker;
    ScanImageFolder(fs::path(infoPath).parent_path().string(), nbKeys, midiFirst);
    // The scan keeps notes from midiFirst to midiFirst + nbKeys - 1, so finding exactly nbKeys of
    // them means there are no gaps. The stacking code and the parameter numbering rely on that run
    // of consecutive notes.
    if (static_cast<int>(mKeyResources.size()) != nbKeys)
        BRIVANT_THROW("Nb keys in xml (" + std::to_string(nbKeys) + ") is different of nb resources files (" +
                      std::to_string(mKeyResources.size()) + ")");
    // The map is sorted by note, so begin() is the lowest key found.
    if (!mKeyResources.empty() && static_cast<int>(mKeyResources.begin()->first) != midiFirst)
        BRIVANT_THROW("Midi Note found in xml (" + std::to_string(midiFirst) + ") is not in the file (" +
                      std::to_string(mKeyResources.begin()->first) + ")");
}

// The destructor body runs before the members are destroyed, so the keys still exist here and can
// drop their pointer to this listener.
EightPositionsKeyboard::~EightPositionsKeyboard()
{
    StopListeningToKeys();
}

void EightPositionsKeyboard::StopListeningToKeys()
{
    for (auto& entry : mKeyResources)
    {
        if (entry.second.mLowerKey != nullptr)
            entry.second.mLowerKey->RemoveListener(this);
        if (entry.second.mUpperKey != nullptr)
            entry.second.mUpperKey->RemoveListener(this);
    }
}

// Each set bit of 0xAB5 marks a white key within the octave: 0, 2, 4, 5, 7, 9 and 11. Note 60 has
// remainder 0 and is white, note 61 has remainder 1 and is black. The sign test keeps a negative
// remainder from being used as a shift count.
bool EightPositionsKeyboard::IsWhiteKey(int note)
{
    const int remainder = note % 12;
    return remainder >= 0 && ((0xAB5 >> remainder) & 1) != 0;
}

// The pointer leads into the map and stays valid until the record is erased, which happens when
// the folder is scanned.
EightPositionsKeyboard::KeyResources* EightPositionsKeyboard::Find(unsigned note)
{
    const auto it = mKeyResources.find(note);
    return it != mKeyResources.end() ? &it->second : nullptr;
}

// Pictures ------------------------------------------------------------------------------------

void EightPositionsKeyboard::ScanImageFolder(const std::string& folder, int nbKeys, int firstNote)
{
    // Maps the current size back to the placeholder, the reverse of ResolveSize, so the stored
    // paths are not tied to the size in use during the scan.
    const std::map<std::string, std::string> toPlaceholder{{BrivantImageManager::GetInstance()->GetSize(), "__SIZE__"}};
    mKeyResources.clear();
    // Directory order is unspecified, but that does not affect the key order: the map sorts the
    // notes and the position number picks the array slot.
    for (const fs::directory_entry& keyFolder : fs::directory_iterator(folder))
    {
        if (!keyFolder.is_directory())
            continue;
        const std::string keyName = keyFolder.path().filename().string();
        std::vector<std::string> pieces;
        stlutils::tokenize(keyName, pieces, "_", false);
        // A folder such as "key_60" holds note 60. A folder with another first word ends the scan
        // with the keys read so far, and the constructor's count check then judges the result.
        if (pieces.at(0) != "key")
        {
            BrivantLog("gui", kLogError, "Folder found in EightPositionsKeyboard path is not a key : ", keyName);
            return;
        }
        const int note = std::stoi(pieces.at(1));
        if (note < firstNote || note >= firstNote + nbKeys)
            continue;
        for (const fs::directory_entry& file : fs::directory_iterator(keyFolder.path()))
        {
            const std::string fileName = file.path().filename().string();
            // Without a dot, rfind gives npos and substr returns the whole name.
            const size_t dot = fileName.rfind('.');
            PictureName picture;
            // Positions run from 1 to 8; anything else is refused like a malformed name.
            if (!ReadPictureName(fileName.substr(0, dot), picture) || picture.position < 1 ||
                picture.position > kPositions)
            {
                // The map is emptied before throwing so that no half-read keys remain.
                mKeyResources.clear();
                BRIVANT_THROW(kMalformedName + file.path().string());
            }
            // The record is created by the first valid picture, so an empty key folder adds no key
            // and the count check notices it.
            KeyResources& record = mKeyResources[static_cast<unsigned>(note)];
            const auto slot = static_cast<size_t>(picture.position - 1);
            const std::string stored = DeclarativeUI::ReplaceAll(file.path().string(), toPlaceholder);
            (picture.lower ? record.mLowerPaths : record.mUpperPaths)[slot] = stored;
            // There is one x per position, shared by the upper and lower pictures; the file read
            // last sets it.
            record.mPosX[slot] = picture.x;
        }
    }
}

// Makes the components from the scanned paths and measures their pictures. It does not remove
// earlier components, so InitAsynchronouslyAtTheEnd has to clear them first.
void EightPositionsKeyboard::CreateKeys()
{
    const std::string name = getName().toStdString();
    mNaturalWidth = 0;
    int t = 0;
    for (auto& [note, record] : mKeyResources)
    {
        // Parameters follow the rank of the key: with 60 as the lowest note, note 62 uses
        // mParamIdBase + 2. Both parts of a key share the id.
        const auto paramId = static_cast<uint32_t>(mParamIdBase + t);
        const std::string prefix = name + "_" + std::to_string(note) + "_";
        // A lower part exists for a white key that has a lower picture for position 1. Other keys
        // consist of the upper part alone, which is why mLowerKey is tested for null throughout.
        if (IsWhiteKey(static_cast<int>(note)) && !record.mLowerPaths[0].empty())
        {
            auto lower = std::make_unique<EightPositionsKeyboardKey>(prefix + "Lower", static_cast<int>(note),
                                                                     mParamGenerator, paramId);
            record.mLowerKey = lower.get();
            mTransformedComponent.AddChildSmartComponent(lower.release());
        }
        auto upper = std::make_unique<EightPositionsKeyboardKey>(prefix + "Upper", static_cast<int>(note),
                                                                 mParamGenerator, paramId);
        // The raw pointer is recorded before release() gives the component away.
        record.mUpperKey = upper.get();
        mTransformedComponent.AddChildSmartComponent(upper.release());

        // Stops at the first position without an upper picture, so positions have to be filled
        // from 1 upward: with 1, 2 and 4 present, 4 is not loaded.
        for (int i = 0; i < kPositions && !record.mUpperPaths[static_cast<size_t>(i)].empty(); ++i)
        {
            const auto slot = static_cast<size_t>(i);
            record.mUpperKey->AddPositionPath(record.mUpperPaths[slot]);
            int width = 0;
            int height = 0;
            if (BrivantImageManager::GetImageSize(record.mUpperKey->GetPositionPath(i), width, height))
            {
                record.mWidths[slot] = width;
                record.mUpperHeights[slot] = height;
            }
            // The natural width is the furthest right edge over the loaded positions: a picture 30
            // wide at x = 690 makes it at least 720.
            mNaturalWidth = std::max(mNaturalWidth, record.mPosX[slot] + record.mWidths[slot]);
            if (!record.mLowerPaths[slot].empty() && record.mLowerKey != nullptr)
            {
                record.mLowerKey->AddPositionPath(record.mLowerPaths[slot]);
                if (BrivantImageManager::GetImageSize(ResolveSize(record.mLowerPaths[slot]), width, height))
                {
                    // The lower picture's width replaces the upper's, and UpdateKeyBounds gives it
                    // to both parts.
                    record.mWidths[slot] = width;
                    record.mLowerHeights[slot] = height;
                }
            }
        }
        ++t;
    }
}

// Layout --------------------------------------------------------------------------------------

void EightPositionsKeyboard::UpdateKeyBounds(unsigned note)
{
    KeyResources* record = Find(note);
    if (record == nullptr || record->mUpperKey == nullptr)
        return;
    record->mUpperKey->RefreshPosition();
    if (record->mLowerKey != nullptr)
        record->mLowerKey->RefreshPosition();
    const auto p = static_cast<size_t>(std::clamp(record->mUpperKey->GetPositionIndex(), 0, kPositions - 1));
    record->mUpperKey->setBounds(record->mPosX[p], 0, record->mWidths[p], record->mUpperHeights[p]);
    if (record->mLowerKey != nullptr)
        record->mLowerKey->setBounds(record->mPosX[p], 0, record->mWidths[p], record->mLowerHeights[p]);
}

// Rebuilds the keys from the scanned records and can run again. The order matters: listeners are
// removed while the old keys exist, then the pointers are cleared, then the keys are deleted, so
// no record points to a deleted component.
void EightPositionsKeyboard::InitAsynchronouslyAtTheEnd()
{
    DeleteChildSmartComponents();
    StopListeningToKeys();
    for (auto& entry : mKeyResources)
        entry.second.mLowerKey = entry.second.mUpperKey = nullptr;
    mTransformedComponent.DeleteChildSmartComponents();
    CreateKeys();
    addAndMakeVisible(mTransformedComponent);

    const int n = static_cast<int>(mKeyResources.size());
    int i = 0;
    for (auto& [note, record] : mKeyResources)
    {
        // In JUCE a z-order of -1 adds in front and 0 adds at the back. With transparency and 25
        // keys, the first 12 are added in front and the other 13 behind.
        const int z = mTransparency && i < n / 2 ? -1 : 0;
        if (record.mLowerKey != nullptr)
            record.mLowerKey->AddListener(this);
        record.mUpperKey->AddListener(this);
        mTransformedComponent.addAndMakeVisible(record.mUpperKey, z);
        if (record.mLowerKey != nullptr)
            mTransformedComponent.addAndMakeVisible(record.mLowerKey, z);
        UpdateKeyBounds(note);
        ++i;
    }
    // The container keeps the width of the unscaled pictures; the transform set in
    // UpdateChildrenBounds fits it to the widget.
    mTransformedComponent.setBounds(0, 0, mNaturalWidth, getHeight());
    UpdateChildrenBounds();

    // Keys nearer the middle in front of keys nearer the ends, the front parts of white keys in
    // front of their neighbours' upper parts.
    const auto upper = [this](int note) {
        const KeyResources* record = Find(static_cast<unsigned>(note));
        return record != nullptr ? record->mUpperKey : nullptr;
    };
    const auto lower = [this](int note) {
        const KeyResources* record = Find(static_cast<unsigned>(note));
        return record != nullptr ? record->mLowerKey : nullptr;
    };
    const int f = mFirstMidiNote;
    if (n > 1)
    {
        // Works inwards from both ends, so keys raised later, nearer the middle, lie on top. With
        // f = 48 and n = 25, the first pass raises the upper parts of 49 and 71, then the lower
        // parts of 48 and 72.
        for (int k = 0; k < n / 2; ++k)
        {
            ToFront(upper(f + k + 1));
            ToFront(upper(f + n - 2 - k));
            ToFront(lower(f + k));
            ToFront(lower(f + n - 1 - k));
            // Two adjacent white keys have no black key between them, as with 52 and 53. Raising
            // the lower part of the outer key put it over its neighbour's upper part, so that
            // upper part is raised again.
            if (IsWhiteKey(f + k) && IsWhiteKey(f + k + 1))
                ToFront(upper(f + k + 1));
            if (IsWhiteKey(f + n - 1 - k) && IsWhiteKey(f + n - 2 - k))
                ToFront(upper(f + n - 2 - k));
        }
    }
    // With an odd number of keys the loop stops on either side of the middle one, so its lower
    // part is raised here: 48 + 12 = 60 in the example above.
    const int centre = n > 1 ? f + n / 2 : f;
    if (IsWhiteKey(centre))
        ToFront(lower(centre));
}

// May be called before the keys are created, so records without an upper part are skipped.
void EightPositionsKeyboard::UpdateChildrenBounds()
{
    for (auto& [note, record] : mKeyResources)
    {
        if (record.mUpperKey == nullptr)
            continue;
        UpdateKeyBounds(note);
        // Follows UpdateKeyBounds, which refreshes the position that the picture depends on.
        record.mUpperKey->UpdatePositionImage();
        if (record.mLowerKey != nullptr)
            record.mLowerKey->UpdatePositionImage();
    }
    // Without pictures there is no natural width to scale from.
    if (mNaturalWidth > 0)
        mKeysScale = static_cast<float>(getWidth()) / static_cast<float>(mNaturalWidth);
    // The single factor scales both directions, so mScaleKeysPosX changes the height of the keys
    // as well as their width and spacing.
    mTransformedComponent.setTransform(juce::AffineTransform::scale(mKeysScale * mScaleKeysPosX));
    mTransformedComponent.repaint();
    repaint();
}

// Playing -------------------------------------------------------------------------------------

int EightPositionsKeyboard::ComputeVelocity(const EightPositionsKeyboardKey& part, float y) const
{
    const float r = part.getHeight() > 0 ? y / static_cast<float>(part.getHeight()) : 1.0f;
    const float t = r < 1.0f / 127.0f ? 1.0f : std::min(r, 1.0f) * 127.0f;
    const auto it = mKeyResources.find(static_cast<unsigned>(part.GetNote()));
    if (it == mKeyResources.end() || it->second.mLowerKey == nullptr || it->second.mUpperKey == nullptr)
        return static_cast<int>(t);
    const auto upperHeight = static_cast<float>(it->second.mUpperKey->getHeight());
    const auto lowerHeight = static_cast<float>(it->second.mLowerKey->getHeight());
    const float ratio = upperHeight + lowerHeight > 0.0f ? upperHeight / (upperHeight + lowerHeight) : 0.5f;
    if (&part == it->second.mLowerKey)
        return static_cast<int>(ratio * 127.0f + (1.0f - ratio) * t);
    return static_cast<int>(ratio * t);
}

// One note is tracked at a time. Both parts receive the velocity so that they act as one key; a
// note without a key is logged and leaves mCurrentKey unchanged.
void EightPositionsKeyboard::NoteOn(unsigned inKeyNum, unsigned velocity)
{
    KeyResources* record = Find(inKeyNum);
    if (record == nullptr || record->mUpperKey == nullptr)
    {
        BrivantLog("midi", kLogError, "Midi Note sent not enabled on EightPositionsKeyboard", kContinuation,
                   "inKeyNum = ", inKeyNum, kContinuation, "mCurrentKey = ", mCurrentKey);
        return;
    }
    mCurrentKey = static_cast<int>(inKeyNum);
    record->mUpperKey->SendVelocity(velocity);
    if (record->mLowerKey != nullptr)
        record->mLowerKey->SendVelocity(velocity);
}

void EightPositionsKeyboard::NoteOff()
{
    // A value of -1 means no note is sounding. It is tested before the cast, which would turn it
    // into a large unsigned note.
    KeyResources* record = mCurrentKey < 0 ? nullptr : Find(static_cast<unsigned>(mCurrentKey));
    if (record == nullptr || record->mUpperKey == nullptr)
    {
        BrivantLog("midi", kLogError, "Midi Note sent not enabled on EightPositionsKeyboard", kContinuation,
                   "mCurrentKey = ", mCurrentKey);
        return;
    }
    record->mUpperKey->SendVelocity(0);
    if (record->mLowerKey != nullptr)
        record->mLowerKey->SendVelocity(0);
    mCurrentKey = -1;
}

void EightPositionsKeyboard::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* part = dynamic_cast<EightPositionsKeyboardKey*>(component);
    if (part == nullptr)
        return;
    // Stored in the container's unscaled coordinates, the same ones OnKeyDragged compares with.
    mLastPressX = part->getX() + event.x;
    mLastPressY = part->getY() + event.y;
    NoteOn(static_cast<unsigned>(part->GetNote()), static_cast<unsigned>(ComputeVelocity(*part, event.position.y)));
}

// The component is ignored because a drag may have moved the note elsewhere; NoteOff releases
// mCurrentKey wherever the mouse went.
void EightPositionsKeyboard::onSmartComponentMouseUp(SmartComponent* /*component*/, const juce::MouseEvent& /*event*/)
{
    OnKeyMouseUp();
}

void EightPositionsKeyboard::OnKeyMouseUp()
{
    NoteOff();
}

void EightPositionsKeyboard::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    OnKeyDragged(component, event);
}

// Slides the note to another key. JUCE keeps sending a drag to the component where the press
// began, so the key under the mouse has to be looked up.
void EightPositionsKeyboard::OnKeyDragged(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* from = dynamic_cast<EightPositionsKeyboardKey*>(component);
    if (from == nullptr)
        return;
    const float scale = mKeysScale * mScaleKeysPosX;
    // getComponentAt expects widget coordinates, so the container position is scaled: with a
    // factor of 0.5, a key at 200 and an event x of 10 give 105.
    const juce::Point<int> inWidget(static_cast<int>(static_cast<float>(from->getX() + event.x) * scale),
                                    static_cast<int>(static_cast<float>(from->getY() + event.y) * scale));
    auto* target = dynamic_cast<EightPositionsKeyboardKey*>(getComponentAt(inWidget));
    // Outside the keys the current note keeps sounding.
    if (target == nullptr)
        return;
    const auto d = static_cast<unsigned>(target->GetNote());
    const auto e = static_cast<unsigned>(mCurrentKey);
    const int currentX = from->getX() + event.x;
    const int yRelative = from->getY() + event.y - target->getY();
    // A higher note needs a movement to the right of the last press and a lower note one to the
    // left. Without this, overlapping pictures could switch notes against the direction of the
    // mouse.
    bool retrigger = (d > e && currentX > mLastPressX) || (d < e && currentX < mLastPressX);
    // A change between white and black can also be a vertical movement: downwards onto a white
    // key, upwards onto a black one. The same key, or one of the same colour, does not switch this
    // way.
    if (!retrigger)
    {
        const bool targetWhite = IsWhiteKey(static_cast<int>(d));
        const bool currentWhite = IsWhiteKey(mCurrentKey);
        if (targetWhite && !currentWhite)
            retrigger = yRelative > mLastPressY;
        else if (!targetWhite && currentWhite)
            retrigger = yRelative < mLastPressY;
    }
    if (!retrigger)
        return;
    // The press point moves along with the note, so the next change of direction is measured from
    // here.
    mLastPressX = currentX;
    mLastPressY = from->getY() + event.y;
    BrivantLog("gui_event", kLogNotice, "Drag kbd - release note ", mCurrentKey);
    // The old note has to be released before NoteOn, which overwrites mCurrentKey.
    NoteOff();
    const int velocity = ComputeVelocity(*target, static_cast<float>(yRelative));
    BrivantLog("gui_event", kLogNotice, "Drag event from ", from->GetNote(), " to ", d, "(velo:", velocity, ")");
    NoteOn(d, static_cast<unsigned>(velocity));
}

void EightPositionsKeyboard::onSmartComponentToggleStateChanged(SmartComponent* component)
{
    OnKeyToggled(component);
}

// A pressed key changes the picture of its neighbour on the right, so the flag is passed to that
// neighbour and both keys are laid out again. Releasing sends the same flag as false.
void EightPositionsKeyboard::OnKeyToggled(SmartComponent* component)
{
    auto* part = dynamic_cast<EightPositionsKeyboardKey*>(component);
    if (part == nullptr)
        return;
    const int a = part->GetNote();
    const bool down = part->GetToggleState();
    part->RefreshPosition();
    UpdateKeyBounds(static_cast<unsigned>(a));
    // Sets the flag on both parts before the layout, because UpdateKeyBounds reads the position
    // again. A note beyond the end has no record and is skipped.
    const auto apply = [this](int note, void (EightPositionsKeyboardKey::*set)(bool), bool value) {
        KeyResources* record = Find(static_cast<unsigned>(note));
        if (record == nullptr)
            return;
        if (record->mUpperKey != nullptr)
            (record->mUpperKey->*set)(value);
        if (record->mLowerKey != nullptr)
            (record->mLowerKey->*set)(value);
        UpdateKeyBounds(static_cast<unsigned>(note));
    };
    // The key after a black one is always white, so a + 1 is the neighbour to inform.
    if (!IsWhiteKey(a))
    {
        apply(a + 1, &EightPositionsKeyboardKey::SetLeftBlackDown, down);
        return;
    }
    if (Find(static_cast<unsigned>(a + 1)) == nullptr)
        return;
    // The neighbour is the next white key: 64 informs 65 directly, while 60 skips the black 61 and
    // informs 62.
    if (IsWhiteKey(a + 1))
        apply(a + 1, &EightPositionsKeyboardKey::SetLeftWhiteDown, down);
    else
        apply(a + 2, &EightPositionsKeyboardKey::SetLeftWhiteDown, down);
}

EightPositionsKeyboard* EightPositionsKeyboard::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                       DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const auto required = [&](const char* attribute)
    {
        const xml_tools::XmlAttribute* a = xml_tools::RequiredAttribute(node, attribute);
        return std::string(a->value());
    };
    const std::string imgPath = required("img-path");
    // The limits on the first note and the key count keep their sum, used by the scan, within a
    // small range.
    const int midiFirst = CheckedNumbers::ReadInt(required("midi-first"), -DeclarativeUI::kMaxElementCount, DeclarativeUI::kMaxElementCount);
    const int nbKeys = CheckedNumbers::ReadInt(required("nb-keys"), INT_MIN, DeclarativeUI::kMaxElementCount);
    float scale = 1.0f;
    if (const xml_tools::XmlAttribute* a = node->first_attribute("scale-keys-pos-x"))
        scale = CheckedNumbers::ReadFloat(a->value(), -FLT_MAX, FLT_MAX);
    bool transparency = false;
    if (const xml_tools::XmlAttribute* a = node->first_attribute("transparency"))
        transparency = CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX) > 0;
    // One id is used, as the base: the keys take consecutive ids from it, and further ids in the
    // list are not read.
    const uint32_t base = parameters.ids.empty() ? parameters.id : parameters.ids.front();
    return new EightPositionsKeyboard(name, imgPath, static_cast<int>(base), midiFirst, nbKeys, scale,
                                      context.mGenerator, transparency);
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_eight_positions_keyboard)
{
    using namespace Brivant::JuceBrivantLib;
    // Ties the tag to Create; the build context is taken from the builder when an element is
    // built, not at registration.
    DeclarativeUI::ElementRegistry::RegisterComponent(
        EightPositionsKeyboard::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* {
            return EightPositionsKeyboard::Create(node, name, builder.GetBuildContext());
        });
}
