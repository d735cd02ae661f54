/*
 * Turns a horizontal drag into a bend of one parameter around 0.5 and draws a cursor for it. The
 * press stores its x in mPressX, the drag writes values relative to that x, and the release writes
 * 0.5. Drawing is driven by the parameter: each change shows the cursor and restarts a timer,
 * whose end hides the cursor and forgets the press.
 */
#include "panelcontrols/Ribbon.h"

#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib
{
Ribbon* Ribbon::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const xml_tools::XmlAttribute* image = xml_tools::RequiredAttribute(node, kImageKey);
    const std::string path = DeclarativeUI::ReplaceAll(std::string(image->value()), context.mMacros);
    auto ribbon = std::make_unique<Ribbon>(name, context.mGenerator, parameters.id);
    // An empty path is accepted and gives a ribbon without a cursor, while a path that cannot be
    // loaded throws.
    if (!path.empty() && !ribbon->SetImage(kImageKey, path))
        throw CException("Can't find image " + path + " for ribbon " + name, "Create", __LINE__);
    return ribbon.release();
}

Ribbon::Ribbon(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

Ribbon::~Ribbon()
{
    stopTimer();
}

int Ribbon::CursorWidth()
{
    const juce::Image* cursor = GetImage(kImageKey);
    // Without a usable picture the width is 0, so the whole strip becomes the range.
    return cursor != nullptr && cursor->isValid() ? cursor->getWidth() : 0;
}

int Ribbon::GetRange()
{
    return getWidth() - CursorWidth();
}

int Ribbon::GetStart()
{
    return mPressX >= 0 ? mPressX : GetRange() / 2;
}

void Ribbon::mouseDown(const juce::MouseEvent& event)
{
    // Only the x is kept; no value is written until the mouse moves or is released.
    mPressX = event.getMouseDownX();
}

void Ribbon::mouseDrag(const juce::MouseEvent& event)
{
    const int range = GetRange();
    // A cursor as wide as the strip leaves no room to move.
    if (range <= 0)
        return;
    // With a range of 200 and a press at 100, a drag to 150 gives (200 + 150 - 100) / 400 = 0.625.
    // Reaching 0 or 1 takes a full range of travel from the press point.
    const int x = juce::jlimit(0, range, event.x);
    const float value = static_cast<float>(range + x - GetStart()) / static_cast<float>(2 * range);
    // The press x is not limited to the range, so it can lie under the cursor's width at the right
    // end and push the result below 0; hence the second limit.
    SetActiveParamsValue(juce::jlimit(0.0f, 1.0f, value), true);
}

void Ribbon::mouseUp(const juce::MouseEvent& /*event*/)
{
    SetActiveParamsValue(0.5f, true);
}

void Ribbon::OnParameterChanged(uint32_t /*paramId*/)
{
    mShown = true;
    // Starting a running timer begins its interval again, so the cursor stays while changes keep
    // coming.
    startTimer(kCursorDuration);
    repaint();
}

void Ribbon::timerCallback()
{
    // A JUCE timer repeats until it is stopped, and one call is enough here.
    stopTimer();
    mShown = false;
    mPressX = -1;
    repaint();
}

void Ribbon::DrawComponent(juce::Graphics& g)
{
    const juce::Image* cursor = GetImage(kImageKey);
    if (cursor == nullptr || !cursor->isValid() || !mShown)
        return;
    const int range = GetRange();
    const float v = GetParameterController().GetValue();
    // The reverse of the formula in mouseDrag: start 100, range 200 and value 0.625 give 100 + 250
    // - 200 = 150.
    const auto position = static_cast<int>(static_cast<float>(GetStart()) + v * static_cast<float>(2 * range) -
                                           static_cast<float>(range));
    // The upper limit is kept from going negative when the cursor is wider than the strip. The
    // picture keeps its own width but is stretched to the strip's height.
    g.drawImage(*cursor, juce::jlimit(0, juce::jmax(range, 0), position), 0, cursor->getWidth(), getHeight(), 0, 0,
                cursor->getWidth(), cursor->getHeight());
}

BRIVANT_UI_REGISTRATION(widgets_ribbon)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        Ribbon::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return Ribbon::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
