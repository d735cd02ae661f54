/*
 * Gives the user a place to drop a preset row from the browser's result list and turns the drop
 * into a signal carrying a file path and a slot number. Each drag callback goes through
 * DraggedRow, which decides whether the drag counts here. The fade timer and the hover highlight
 * both write the same foreground colour, so the drag callbacks stop the timer before they set a
 * colour. The block at the end registers the element so that a layout description can create it.
 */
#include "browser/DropPresetComponent.h"

#include <climits>
#include <stdexcept>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "presets/IPresetManager.h"
#include "presetfiles/InstrumentTable.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/PresetBrowserResultList.h"
#include "basictools/CException.h"
#include "skin/colours/BColour.h"
#include "foundation/Log.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr int kFadeSteps = 10;
} // namespace

DropPresetComponent* DropPresetComponent::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                 IPresetManager& presetManager,
                                                 const DeclarativeUI::BuildContext& context)
{
    // Macros are replaced before the number is checked, so the attribute may hold a macro. The
    // INT_MAX limit lets itemDropped cast the slot back to int without changing its value.
    unsigned int slot = 0;
    if (const xml_tools::XmlAttribute* attribute = node->first_attribute("slot"))
        slot = static_cast<unsigned int>(
            CheckedNumbers::RequireInt(DeclarativeUI::ReplaceAll(attribute->value(), context.mMacros), 0, INT_MAX, "slot"));
    // Held by a unique_ptr because the colour lookup below can throw; release then hands ownership
    // to the caller.
    auto zone = std::make_unique<DropPresetComponent>(name, slot, presetManager);
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    if (const xml_tools::XmlAttribute* colour = DeclarativeUI::UIBuilderUtils::GetAttribute("fg_drag_color", node, style))
    {
        const std::string value = colour->value();
        // The whole attribute value must be a key of the macro table, so a literal hex colour is
        // refused unless a macro has that very name.
        if (context.mMacros.count(value) == 0)
            throw CException("Color constant is missing : " + value, "Create", 131);
        zone->mDragColour = BColour::FromHexString(DeclarativeUI::ReplaceAll(value, context.mMacros));
    }
    return zone.release();
}

DropPresetComponent::DropPresetComponent(const std::string& name, unsigned int slot, IPresetManager& presetManager)
    : SmartComponent(name), mPresetManager(presetManager), mSlot(slot)
{
    RegisterSignal("SlotToLoad", DeclarativeUI::kSignalStringInt, &mSlotToLoad);
    RegisterSlot("StartDraggingPreset", DeclarativeUI::kSignalInt,
                 std::function<void(int)>([this](int isMulti) { StartDraggingPreset(isMulti); }));
}

DropPresetComponent::~DropPresetComponent()
{
    // Ticks must end while this class's members still exist, since timerCallback uses them.
    stopTimer();
}

void DropPresetComponent::UpdateAfterChildrenLoading()
{
    // Keeps the foreground colour in place at this point as the one to return to after a drag.
    // Before this call the normal colour is fully transparent.
    mNormalColour = mForegroundColour;
}

void DropPresetComponent::SetHighlight(juce::Colour colour)
{
    mForegroundColour = colour;
    repaint();
}

void DropPresetComponent::StartDraggingPreset(int isMulti)
{
    if (isMulti == 1 && mSlot != 0)
        return;
    // Resetting the count makes a drag that begins during a fade start again at full strength. The
    // first tick comes after 10 ms, the later ones 100 ms apart.
    mFadeSteps = kFadeSteps;
    startTimer(10);
}

void DropPresetComponent::timerCallback()
{
    stopTimer();
    if (mFadeSteps == 0)
        return;
    // With an opaque drag colour the steps give alpha 1.0, 0.9 and so on down to 0.1; the tick
    // after that finds the count at 0 and leaves the timer stopped.
    const float alpha = mDragColour.getFloatAlpha() * static_cast<float>(mFadeSteps) / static_cast<float>(kFadeSteps);
    SetHighlight(mDragColour.withAlpha(alpha));
    --mFadeSteps;
    startTimer(100);
}

// The result points into the controller's own rows, so use it at once and do not keep it across a
// change of the results.
const PresetResultRow* DropPresetComponent::DraggedRow(const SourceDetails& details)
{
    if (details.description.toString() != kRowDragDescription)
        return nullptr;
    // The cast also gives null when the source component no longer exists, which ends the check
    // here.
    auto* list = dynamic_cast<PresetBrowserResultList*>(details.sourceComponent.get());
    if (list == nullptr)
        return nullptr;
    const auto& dragged = list->GetDraggedRows();
    if (dragged.size() != 1)
        return nullptr;
    const int index = *dragged.begin();
    const std::vector<PresetResultRow>& rows = mPresetManager.GetPresetBrowserController().getResultRows();
    // The index comes from the list and the rows from the controller, so it is checked against the
    // current row count before use.
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return nullptr;
    const PresetResultRow& row = rows[static_cast<size_t>(index)];
    if (row.preset.instrument == kMultiHostInstrument && mSlot != 0)
        return nullptr;
    return &row;
}

bool DropPresetComponent::isInterestedInDragSource(const SourceDetails& details)
{
    return DraggedRow(details) != nullptr;
}

void DropPresetComponent::itemDragEnter(const SourceDetails& details)
{
    if (!isInterestedInDragSource(details))
        return;
    // A running fade would otherwise paint over the hover colour at its next tick.
    stopTimer();
    SetHighlight(mDragColour);
}

void DropPresetComponent::itemDragExit(const SourceDetails& details)
{
    if (!isInterestedInDragSource(details))
        return;
    stopTimer();
    SetHighlight(mNormalColour);
}

void DropPresetComponent::itemDropped(const SourceDetails& details)
{
    const PresetResultRow* row = DraggedRow(details);
    if (row == nullptr)
        return;
    stopTimer();
    SetHighlight(mNormalColour);
    // Copied so that the lookup and the signal below no longer depend on the row pointer.
    const PresetDataId preset = row->preset;
    BrivantLog("gui", kLogNotice, "drop on slot ", mSlot, " preset ", PresetDataIdToString(preset));
    const std::string path = mPresetManager.GetPresetBrowserController().findPresetFile(preset);
    mSlotToLoad(path, static_cast<int>(mSlot));
}

BRIVANT_UI_REGISTRATION(preset_browser_drop_zone)
{
    using DeclarativeUI::ElementRegistry;
    using DeclarativeUI::UIBuilder;
    ElementRegistry::RegisterComponent("droppresetcomponent", [](const xml_tools::XmlNode* node,
                                                                 const std::string& name,
                                                                 UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        IPresetManager* manager = builder.GetPresetManager();
        if (manager == nullptr)
            throw std::runtime_error("No preset manager for " + name);
        return DropPresetComponent::Create(node, name, *manager, builder.GetBuildContext());
    });
}
} // namespace Brivant::JuceBrivantLib
