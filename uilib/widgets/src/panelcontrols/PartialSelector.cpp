/*
 * Shows a list of partials whose looks mirror a list of parameters, and writes the user's choice
 * back to those parameters. Create reads the XML attributes and settles whether the looks are
 * pictures or colours. A choice enters through SelectPartial, which writes parameters; a change
 * comes back through OnParameterChanged, and UpdateItem works out the look and state of one item
 * from the current values. mExclusiveActive caches a scan of the exclusive flags, so it has to be
 * refreshed before items are redrawn. Blinking runs beside this on a timer, which paints over the
 * normal look until the countdowns end.
 */
#include "panelcontrols/PartialSelector.h"

#include <algorithm>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "skin/colours/BColour.h"
#include "core/DiscreteItems.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

// The id list must not be empty, because UpdateItem and SelectPartial read its front. A parameter
// gets its role from its position in the list and not from its id, so the order of the ids
// matters.
PartialSelector::PartialSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                 std::vector<uint32_t> paramIds, bool useImages)
    : SCList(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds), mUseImages(useImages)
{
    // The slot's string argument is ignored; only the index, counted from 0, reaches
    // SelectPartial.
    RegisterSlot(kLastActiveSlot, DeclarativeUI::kSignalStringInt,
                 std::function<void(const std::string&, int)>([this](const std::string&, int index) { SelectPartial(index); }));
    RegisterSlot(kBlinkSlot, DeclarativeUI::kSignalInt, std::function<void(int)>([this](int index) { Blink(index); }));
    RegisterSignal(kItemStatusSignal, DeclarativeUI::kSignalIntInt, &mItemStatusSignal);
    RegisterSignal(kLastActiveSignal, DeclarativeUI::kSignalInt, &mLastActiveSignal);
    setWantsKeyboardFocus(false);
}

PartialSelector::~PartialSelector()
{
    // The timer stops first so that no callback runs while the members it uses are being
    // destroyed.
    stopTimer();
    mItemStatusSignal.disconnect_all_slots();
    mLastActiveSignal.disconnect_all_slots();
}

void PartialSelector::SetColours(juce::Colour defaultColour, juce::Colour hoverColour, juce::Colour selectedColour,
                                 juce::Colour activeColour)
{
    mDefaultLookColour = defaultColour;
    mHoverLookColour = hoverColour;
    mSelectedLookColour = selectedColour;
    mActiveLookColour = activeColour;
}

void PartialSelector::SetImages(const std::string& folder, const std::string& defaultSuffix,
                                const std::string& selectedSuffix, const std::string& disabledSuffix,
                                const std::string& activeSuffix)
{
    mImageFolder = folder;
    mDefaultImageSuffix = defaultSuffix;
    mSelectedImageSuffix = selectedSuffix;
    mDisabledImageSuffix = disabledSuffix;
    mActiveImageSuffix = activeSuffix;
}

float PartialSelector::ValueAt(int position)
{
    // A description may bind fewer parameters than the full layout has; a flag beyond the end then
    // reads as 0, which means not set.
    if (position < 0 || position >= static_cast<int>(mParamIds.size()))
        return 0.0f;
    return GetParameterController(mParamIds[static_cast<size_t>(position)]).GetValue();
}

std::string PartialSelector::ImagePath(int index, const std::string& suffix) const
{
    // Picture names count from 1: index 0 in folder "img" with suffix "_on" gives "img/1_on.png".
    return mImageFolder + "/" + std::to_string(index + 1) + suffix + ".png";
}

// Items ---------------------------------------------------------------------------------------

void PartialSelector::UpdateItem(int index)
{
    // The description may give fewer items than partials: missing ones are skipped.
    if (index < 0 || index >= static_cast<int>(GetNbItems()))
        return;
    SmartComponent* item = GetItem(index);
    if (item == nullptr)
        return;
    // The last active parameter counts from 1, with 0 for none, so its value index 3 matches item
    // index 2 below.
    const int lastActive = GetParameterController(mParamIds.front()).GetValueIndex();
    const float status = ValueAt(1 + index);
    const float exclusive = ValueAt(mExclusiveGroupOffset + index);
    const float disable = ValueAt(mDisableGroupOffset + index);

    int state = kStateDefault;
    juce::Colour colour = mDefaultLookColour;
    std::string suffix = mDefaultImageSuffix;
    if (lastActive == index + 1)
    {
        // Being last active is tested first, so it wins over the selection, disable and exclusive
        // flags.
        state = kStateActive;
        colour = mActiveLookColour;
        suffix = mActiveImageSuffix;
    }
    else if (!(status == 0.0f))
    {
        // Any status other than 0 counts as selected. As this comes before the disable and
        // exclusive flags are looked at, a selected partial keeps its selected look even when it
        // is disabled.
        state = kStateSelected;
        colour = mSelectedLookColour;
        suffix = mSelectedImageSuffix;
    }
    else if (exclusive != 0.0f || (disable == 0.0f && !mExclusiveActive))
    {
        // An item gets here if its own exclusive flag is set, or if it is not disabled and no
        // partial is exclusive. With only item 4 exclusive, item 4 stays available even if its
        // disable flag is set, and the other unselected items look disabled. Hover changes the
        // state and the colour but not the suffix, so pictures keep the default one.
        if (item->isMouseOver(false))
        {
            state = kStateHover;
            colour = mHoverLookColour;
        }
    }
    else
        suffix = mDisabledImageSuffix;

    // There is no state value for a disabled item: it is reported as kStateDefault, and with
    // colour looks it also keeps the default colour. Only the picture suffix tells it apart.
    mItemStatusSignal(index, state);
    if (mUseImages)
        item->SetBackgroundImage(ImagePath(index, suffix));
    else
        item->mBackgroundColour = colour;
    item->repaint();
}

void PartialSelector::SelectPartial(int index)
{
    // Listeners hear of the choice before any parameter is written, so a slot that reads the
    // parameters here still sees the old values. An index of -1 stands for no partial and becomes
    // item 0 of the parameter below.
    mLastActiveSignal(index);
    const uint32_t lastActiveId = mParamIds.front();
    SetParamValue(lastActiveId,
                  DiscreteItems::ValueOfItem(index + 1, GetParameterController(lastActiveId).GetNbValues()), true);
    // The statuses come from the list's own selection and not from the index, so the list must
    // already hold the new selection. With items 0 and 2 selected, positions 1 and 3 get 1 and the
    // other status positions get 0; a shorter id list ends the loop early.
    const std::vector<int> selected = GetSelectedIndices();
    for (int k = 0; k < mPartialCount && k + 1 < static_cast<int>(mParamIds.size()); ++k)
    {
        const bool isSelected = std::find(selected.begin(), selected.end(), k) != selected.end();
        SetParamValue(mParamIds[static_cast<size_t>(k + 1)], isSelected ? 1.0f : 0.0f, true);
    }
}

void PartialSelector::UpdateAfterChildrenLoading()
{
    // Read before the base class call, so the steps below use the value the parameter had on
    // entry.
    const int lastActive = GetParameterController(mParamIds.front()).GetValueIndex();
    SCList::UpdateAfterChildrenLoading();
    // Value index 0 names no partial: nothing is selected in the list.
    if (lastActive - 1 >= 0)
        SelectItem(lastActive - 1, true);
    // This has to follow SelectItem, because SelectPartial copies the list's selection into the
    // status parameters. It also means that loading writes parameters, not just reads them.
    SelectPartial(lastActive - 1);
    for (int i = 0; i < static_cast<int>(GetNbItems()); ++i)
        UpdateItem(i);
}

void PartialSelector::OnParameterChanged(uint32_t paramId)
{
    // If an id occurs twice in the list, its first position decides the role.
    const auto it = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    if (it == mParamIds.end())
        return;
    // Position 0 holds the last active partial, whose value index 0 gives item -1, which
    // UpdateItem ignores. Status positions map straight to one item: position 5 redraws item 4.
    const auto position = static_cast<int>(it - mParamIds.begin());
    if (position == 0)
        UpdateItem(GetParameterController(paramId).GetValueIndex() - 1);
    else if (position <= mPartialCount)
        UpdateItem(position - 1);
    else
    {
        // One exclusive flag changes the look of the other partials too, so a change in either
        // flag group rescans the exclusive flags and then redraws every item. The scan must be
        // finished first, since UpdateItem reads mExclusiveActive. A flag counts here only when it
        // is exactly 1.
        mExclusiveActive = false;
        for (int i = 0; i < mPartialCount && !mExclusiveActive; ++i)
        {
            const int exclusive = mExclusiveGroupOffset + i;
            mExclusiveActive = exclusive < static_cast<int>(mParamIds.size()) && ValueAt(exclusive) == 1.0f;
        }
        for (int i = 0; i < mPartialCount; ++i)
            UpdateItem(i);
    }
    repaint();
}

void PartialSelector::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent& /*event*/)
{
    // Nothing about the hover is stored: UpdateItem asks the item itself whether the mouse is over
    // it, so entering and leaving need the same redraw.
    for (int i = 0; i < static_cast<int>(GetNbItems()); ++i)
        if (GetItem(i) == component)
            UpdateItem(i);
}

void PartialSelector::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent& /*event*/)
{
    for (int i = 0; i < static_cast<int>(GetNbItems()); ++i)
        if (GetItem(i) == component)
            UpdateItem(i);
}

// Blinking ------------------------------------------------------------------------------------

void PartialSelector::Blink(int index)
{
    // The bound also keeps the index inside the countdown array, which has one entry per partial.
    if (index < 0 || index >= mPartialCount)
        return;
    // Blinking again before the end starts the 800 ms afresh. A timer that already runs is left
    // alone, so the rhythm of other blinking items is not disturbed.
    mBlinkCountdownMs[static_cast<size_t>(index)] = kBlinkMs;
    if (!isTimerRunning())
        startTimer(kBlinkPeriodMs);
}

void PartialSelector::timerCallback()
{
    // A stopped timer has interval 0; the minimum of 1 keeps the remainder below from dividing by
    // zero.
    const int period = std::max(getTimerInterval(), 1);
    bool blinking = false;
    for (int i = 0; i < mPartialCount; ++i)
    {
        int& countdown = mBlinkCountdownMs[static_cast<size_t>(i)];
        // An item whose countdown has run out gets its normal look back here, one tick after its
        // last blink picture.
        if (countdown <= 0)
        {
            UpdateItem(i);
            continue;
        }
        blinking = true;
        if (mUseImages && i < static_cast<int>(GetNbItems()))
        {
            SmartComponent* item = GetItem(i);
            // The picture alternates at each tick. With a period of 200, the countdown values 800,
            // 600, 400 and 200 leave remainders 0, 200, 0 and 200 by 400, so the item shows
            // disabled, active, disabled, active.
            item->SetBackgroundImage(ImagePath(i, countdown % (2 * period) != 0 ? mActiveImageSuffix : mDisabledImageSuffix));
            item->repaint();
        }
        countdown -= period;
    }
    // The timer stops only on a tick that finds no countdown left, by which time the loop has
    // restored every item.
    if (!blinking)
        stopTimer();
}

// Building ------------------------------------------------------------------------------------

PartialSelector* PartialSelector::Create(const xml_tools::XmlNode* node, const std::string& name,
                                         DeclarativeUI::BuildContext& context)
{
    using DeclarativeUI::UIBuilderUtils::GetAttribute;
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    std::vector<uint32_t> ids = parameters.ids;
    // An element bound to a single parameter gives its id here, so that the selector has a front
    // id to read.
    if (ids.empty())
        ids.push_back(parameters.id);
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    // The mere presence of the folder attribute on the node chooses pictures; without it the
    // colour attributes are read instead.
    const xml_tools::XmlAttribute* folder = node->first_attribute("partial-img-path");
    auto selector = std::make_unique<PartialSelector>(name, context.mGenerator, ids, folder != nullptr);
    if (folder != nullptr)
    {
        const xml_tools::XmlAttribute* defaultSuffix = GetAttribute("partial-default-img", node, style);
        if (defaultSuffix == nullptr)
            BRIVANT_THROW("Partial Editor - Missing default image suffix");
        // A suffix that is not given falls back on the default one, so a description with one
        // picture per partial is enough.
        const auto suffix = [&](const char* attribute) {
            const xml_tools::XmlAttribute* a = GetAttribute(attribute, node, style);
            return std::string(a != nullptr ? a->value() : defaultSuffix->value());
        };
        selector->SetImages(DeclarativeUI::ReplaceAll(std::string(folder->value()), context.mMacros),
                            defaultSuffix->value(), suffix("partial-selected-img"), suffix("partial-disabled-img"),
                            suffix("partial-active-img"));
    }
    else
    {
        // A colour that is not given is fully transparent.
        const auto colour = [&](const char* attribute) {
            const xml_tools::XmlAttribute* a = GetAttribute(attribute, node, style);
            return a != nullptr ? BColour::GetColourFromAttribute(a, context) : juce::Colour(0x00000000u);
        };
        const juce::Colour selected = colour("partial-selected-color");
        const juce::Colour defaultColour = colour("partial-default-color");
        const juce::Colour active = colour("partial-active-color");
        const juce::Colour hover = colour("partial-hover-color");
        selector->SetColours(defaultColour, hover, selected, active);
    }
    const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(node);
    if (const xml_tools::XmlAttribute* a = node->first_attribute(kAllowEmptySelectionAttribute))
        selector->SetAllowEmptySelection(xml_tools::ParseBoolAttribute(a->value(), tag, kAllowEmptySelectionAttribute));
    if (const xml_tools::XmlAttribute* a = node->first_attribute(kMultiSelectOrderAttribute))
        selector->SetMultiSelectOrder(xml_tools::ParseBoolAttribute(a->value(), tag, kMultiSelectOrderAttribute) ? 1 : 0);
    // Ownership passes to the caller. Until here the unique_ptr frees the selector if a missing
    // suffix or a bad attribute throws.
    return selector.release();
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_partial_selector)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        PartialSelector::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* { return PartialSelector::Create(node, name, builder.GetBuildContext()); });
}
