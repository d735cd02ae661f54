/*
 * Picks which of eight pictures a key part shows, takes clicks by that picture's opacity, and
 * writes velocities to the bound parameter. Changes of the two neighbour flags go through
 * RefreshPosition, which derives an index from them and the toggle state, then loads the picture
 * by way of the stored path list. Paths must therefore be appended in index order, before the
 * first refresh.
 */
#include "keyboards/EightPositionsKeyboardKey.h"

#include "basictools/CException.h"
#include "foundation/Log.h"
#include "foundation/StlUtils.h"
#include "skin/images/BrivantImageManager.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

namespace
{
/** Alpha above which a picture pixel takes the click. */
constexpr int kHitAlpha = 63;
} // namespace

EightPositionsKeyboardKey::EightPositionsKeyboardKey(const std::string& name, int note,
                                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                                     uint32_t paramId)
    : ButtonControlled(name, true, generator, paramId), mNote(note)
{
    mIgnoreAlphaHitTest = true;
    mClickOnMouseDown = true;
    if (GetParameterController(paramId).IsDiscrete())
        throw CException("Do not use a discrete parameter for EightPositionsKeyboard keys - it makes the top part of "
                         "the keys inactive due to a velocity < 0.5",
                         "EightPositionsKeyboardKey", __LINE__);
}

EightPositionsKeyboardKey::~EightPositionsKeyboardKey()
{
    mImage = juce::Image();
    mPositionPaths.clear();
}

void EightPositionsKeyboardKey::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
}

void EightPositionsKeyboardKey::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
}

// Parts overlap, so a click on a nearly transparent pixel is refused here and JUCE can offer it to
// the component behind. The point is first scaled from part to picture size: at x = 10 on a part
// 50 wide with a picture 200 wide, pixel column 40 is tested. Alpha 64 is a hit, 63 is not.
bool EightPositionsKeyboardKey::hitTest(int x, int y)
{
    BrivantLog("gui_event", kLogNotice, "Down  on component ", getName().toStdString());
    if (!mImage.isValid())
        return mBackgroundColour.getAlpha() != 0;
    // Guards the divisions by width and height below.
    if (getWidth() <= 0 || getHeight() <= 0)
        return false;
    const int px = static_cast<int>(static_cast<double>(x) * mImage.getWidth() / getWidth());
    const int py = static_cast<int>(static_cast<double>(y) * mImage.getHeight() / getHeight());
    if (px < 0 || py < 0 || px >= mImage.getWidth() || py >= mImage.getHeight())
        return false;
    return mImage.getPixelAt(px, py).getAlpha() > kHitAlpha;
}

void EightPositionsKeyboardKey::DrawComponent(juce::Graphics& g)
{
    if (mImage.isValid())
        g.drawImage(mImage, 0, 0, getWidth(), getHeight(), 0, 0, mImage.getWidth(), mImage.getHeight());
}

void EightPositionsKeyboardKey::AddPositionPath(const std::string& path)
{
    mPositionPaths.push_back(path);
}

std::string EightPositionsKeyboardKey::GetPositionPath(int index) const
{
    if (index < 0 || index >= static_cast<int>(mPositionPaths.size()))
    {
        BrivantLog("internal", kLogError,
                   "[EightPositionsKeyboard] Trying to access an element at an invalid position, mPositionPaths size : ",
                   mPositionPaths.size(), " , position : ", index);
        return {};
    }
    const std::string& path = mPositionPaths[static_cast<size_t>(index)];
    if (path.empty())
    {
        BrivantLog("internal", kLogError, "[EightPositionsKeyboard] Position path is an empty string");
        return {};
    }
    // The size name is filled in on each read, not when the path is stored, so a later size change
    // only needs UpdatePositionImage to load the matching picture.
    return stlutils::replace_all(path, "__SIZE__", BrivantImageManager::GetInstance()->GetSize());
}

juce::Image EightPositionsKeyboardKey::GetPositionImage(int index) const
{
    return BrivantImageManager::GetInstance()->LoadImage(GetPositionPath(index));
}

void EightPositionsKeyboardKey::UpdatePositionImage()
{
    mImage = GetPositionImage(mPositionIndex);
    repaint();
}

void EightPositionsKeyboardKey::RefreshPosition()
{
    // Each state is one bit, giving 0 to 7. With the left white key and this key down and the left
    // black key up, the index is 4 + 0 + 1 = 5.
    const int position = 4 * (mLeftWhiteDown ? 1 : 0) + 2 * (mLeftBlackDown ? 1 : 0) + (GetToggleState() ? 1 : 0);
    // The validity test matters at the start: the index is already 0 then, so comparing positions
    // alone would never load the picture of a key at rest.
    if (position != mPositionIndex || !mImage.isValid())
    {
        mPositionIndex = position;
        UpdatePositionImage();
    }
}

void EightPositionsKeyboardKey::SetLeftWhiteDown(bool down)
{
    if (mLeftWhiteDown == down)
        return;
    mLeftWhiteDown = down;
    RefreshPosition();
}

void EightPositionsKeyboardKey::SetLeftBlackDown(bool down)
{
    if (mLeftBlackDown == down)
        return;
    mLeftBlackDown = down;
    RefreshPosition();
}

void EightPositionsKeyboardKey::SendVelocity(unsigned velocity)
{
    // Maps 0 to 127 onto 0 to 1, so 0 releases the key and 127 gives full velocity.
    const float value = static_cast<float>(velocity) / 127.0f;
    DeclarativeUI::IParameterController& controller = GetParameterController();
    BrivantLog("gui_event", kLogNotice, "EightPositionsKeyboard key clicked, param:", controller.GetName(),
               " velocity:", value);
    controller.BeginEdit();
    SetActiveParamsValue(value, true);
    controller.EndEdit();
}
} // namespace Brivant::JuceBrivantLib
