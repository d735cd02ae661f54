/*
 * Lights up the child component of a voice for a moment when a parameter reports that voice as
 * active. A parameter change leads through OnParameterChanged to HighlightChild, which works out
 * the child, swaps its foreground colour and starts the timer; timerCallback then puts the stored
 * colour back. Both binding forms share this path and differ only in how the child index is found.
 * The saved colour and the tinted index are single fields shared by all children.
 */
#include "panelcontrols/VoiceModulator.h"

#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "skin/colours/BColour.h"

namespace Brivant::JuceBrivantLib
{
VoiceModulator* VoiceModulator::Create(const xml_tools::XmlNode* node, const std::string& name,
                                       DeclarativeUI::BuildContext& context)
{
    // A non-empty id list selects the list form, whose constructor takes the front of the list and
    // so can't accept an empty one. The modulator stays in a unique_ptr until the end, so an
    // exception while the colour is read doesn't leak it.
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    std::unique_ptr<VoiceModulator> modulator;
    if (!parameters.ids.empty())
        modulator = std::make_unique<VoiceModulator>(name, context.mGenerator, parameters.ids);
    else
        modulator = std::make_unique<VoiceModulator>(name, context.mGenerator, parameters.id);
    if (const xml_tools::XmlAttribute* colour = node->first_attribute(kActiveColourAttribute))
        modulator->mActiveColour = BColour::GetColourFromAttribute(colour, context);
    return modulator.release();
}

VoiceModulator::VoiceModulator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mFirstParamId(paramIds.front()), mListForm(true)
{
}

VoiceModulator::VoiceModulator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                               uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

VoiceModulator::~VoiceModulator()
{
    stopTimer();
}

void VoiceModulator::OnParameterChanged(uint32_t paramId)
{
    // Changes that arrive while the component is not on screen are dropped, not queued.
    if (!isShowing())
        return;
    if (mListForm)
    {
        HighlightChild(paramId);
        return;
    }
    const float v = GetParameterController().GetValue();
    // The value is scaled to the last index, not to the count: with 5 children, 0.5 gives 2.0 and
    // picks index 2. Without children the factor is -1, and HighlightChild returns before it uses
    // the index.
    const float x = static_cast<float>(GetNumChildSmartComponents() - 1) * v;
    // Nearest integer, halves away from zero.
    const auto index = static_cast<int>(x >= 0.0f ? x + 0.5f : x - 0.5f);
    HighlightChild(static_cast<uint32_t>(index));
}

void VoiceModulator::HighlightChild(uint32_t voice)
{
    const int count = GetNumChildSmartComponents();
    // A modulator without voices has nothing to tint.
    if (count <= 0)
        return;
    const float v = mListForm ? GetParameterController(voice).GetValue() : GetParameterController().GetValue();
    // In the list form the id is made relative to the first one, so with first id 40 and 8
    // children, id 43 gives child 3 and id 48 wraps to child 0. In the single form mFirstParamId
    // stays 0 and the index passes through.
    const auto k = static_cast<int>((voice - mFirstParamId) % static_cast<uint32_t>(count));
    SmartComponent* child = GetChildSmartComponent(k);
    if (child == nullptr)
        return;
    if (v == 1.0f)
    {
        mSavedColour = child->mForegroundColour;
        child->mForegroundColour = mActiveColour;
        child->repaint();
        repaint();
        mTintedChild = k;
        startTimer(kTintDuration);
        return;
    }
    child->mForegroundColour = mSavedColour;
    child->repaint();
}

void VoiceModulator::timerCallback()
{
    // Stopping here turns the periodic timer into a one-shot.
    stopTimer();
    if (mTintedChild < 0)
        return;
    if (SmartComponent* child = GetChildSmartComponent(mTintedChild))
    {
        child->mForegroundColour = mSavedColour;
        child->repaint();
    }
}

BRIVANT_UI_REGISTRATION(widgets_voice_modulator)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        VoiceModulator::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return VoiceModulator::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
