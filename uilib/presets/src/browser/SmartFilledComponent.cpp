/*
 * Shows the names of a database table as toggle buttons, in fixed columns or as a flowing line,
 * and turns the chosen names into SQL for the preset search. Selection and matching live in two
 * sets of names; UpdateItemState projects them onto a button, so a change to either set has to be
 * followed by a refresh. Buttons are pooled: surplus ones are hidden, and mVisibleCount tells how
 * many at the front are in use. Layout starts once InitAfterAllGUILoaded has recorded a reference
 * width, from which later widths give the scale. The derived classes change the queries or add a
 * last button for typing new names.
 */
#include "presets/browser/SmartFilledComponent.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "description/BuildContext.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "description/PixelMath.h"
#include "presets/IPresetManager.h"
#include "presets/browser/PresetBrowserController.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

namespace
{
// Builds the list for an SQL IN clause: 3 gives "?,?,?" and 0 gives an empty string. The caller
// must bind exactly as many values.
std::string Placeholders(std::size_t count)
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index)
        text += index == 0 ? "?" : ",?";
    return text;
}

[[noreturn]] void ThrowIndexOutOfRange()
{
    throw std::out_of_range("SmartFilledComponent: index out of range");
}

// Throws when the builder has no preset manager, so a grid cannot be built from a description
// before the manager exists. The returned pointer refers to an object reached through the manager;
// ownership stays there.
PresetBrowserController* ControllerOf(DeclarativeUI::UIBuilder& builder)
{
    IPresetManager* manager = builder.GetPresetManager();
    if (manager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return &manager->GetPresetBrowserController();
}

/** Sets a flag for the life of the scope and restores its previous value. */
class FlagScope
{
public:
    // Restoring the earlier value instead of false lets scopes nest: an inner scope ending leaves
    // the flag set for the outer one. The flag must outlive the scope, since only a reference is
    // held.
    explicit FlagScope(bool& flag) : mFlag(flag), mPrevious(flag) { mFlag = true; }
    ~FlagScope() { mFlag = mPrevious; }

private:
    bool& mFlag;
    bool mPrevious;
};
} // namespace

SmartFilledComponent::SmartFilledComponent(const std::string& name, const SFilledComponentData& data,
                                           PresetBrowserController* controller)
    : SmartComponent(name), ISmartComponentListener(data.table + data.column + "_Listener"), mController(controller),
      mData(data)
{
    mResizeFont = false;
    RegisterSignal("UpdateListenersColor", DeclarativeUI::kSignalString, &mUpdateListenersColor);
    // The string payload is ignored; the signal only triggers a new layout.
    RegisterSlot("update-filled-component", DeclarativeUI::kSignalString,
                 std::function<void(const std::string&)>([this](const std::string&) { UpdateHeight(); }));
    // Zero is ignored, so a signal that falls back to 0 does not clear the selection a second
    // time.
    RegisterSlot("clear-selection", DeclarativeUI::kSignalInt, std::function<void(int)>([this](int value) {
                     if (value != 0)
                         ClearSelection();
                 }));
}

// The buttons hold this grid as a listener since CreateItems, so it is removed from each before
// the buttons are destroyed.
SmartFilledComponent::~SmartFilledComponent()
{
    mUpdateListenersColor.disconnect_all_slots();
    for (auto& item : mItems)
        item->RemoveListener(this);
    mItems.clear();
}

// Description --------------------------------------------------------------------------------

SmartFilledComponent::SFilledComponentData SmartFilledComponent::ReadFilledComponentData(
    const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const auto attribute = [&](const char* name) { return DeclarativeUI::UIBuilderUtils::GetAttribute(name, node, style); };
    // A missing attribute leaves the target at its default colour.
    const auto colour = [&](const char* name, juce::Colour& target) {
        if (const auto* a = attribute(name))
            target = BColour::GetColourFromAttribute(a, context);
    };

    SFilledComponentData data;
    if (const auto* a = attribute("table"))
        data.table = a->value();
    if (const auto* a = attribute("column"))
        data.column = a->value();
    // The full int range is accepted because zero or a negative value has a meaning: UpdateHeight
    // then uses the flowing layout instead of fixed columns.
    if (const auto* a = attribute("elem-by-row"))
        data.elemByRow = CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX);
    if (const auto* a = attribute("padding"))
        data.padding = CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX);
    colour("item-active-color", data.itemActiveColour);
    colour("text-color-active", data.textActiveColour);
    colour("text-color-hover", data.textHoverColour);
    colour("item-hover-color", data.itemHoverColour);
    // The height may be an expression over the numeric constants of the context. It is checked
    // first because its value is read unconditionally just below.
    const auto* height = attribute("item-h");
    xml_tools::RequiredAttribute(height, "item-h");
    data.itemHeight =
        DeclarativeUI::ToPixels(DeclarativeUI::ExpressionEvaluator(height->value()).evaluate(context.mNumericConstants));
    colour("item-bg-color", data.itemBackgroundColour);
    // An unknown mode is not an error; the default of the data structure stays in force.
    if (const auto* a = attribute("not-matching"))
    {
        const std::string mode = a->value();
        if (mode == "show")
            data.notMatching = kShowNotMatching;
        else if (mode == "obscure")
            data.notMatching = kObscureNotMatching;
        else if (mode == "hide")
            data.notMatching = kHideNotMatching;
    }
    const auto* filterColumn = attribute("filter-column");
    const auto* filterValue = attribute("filter-value");
    // The two null tests differ exactly when one attribute is present without the other. The
    // queries build "column = value" from the pair, so half of it would give broken SQL.
    if ((filterColumn == nullptr) != (filterValue == nullptr))
        throw CException(std::string("SmartFilledComponent: attribute ") + "filter-value" + " is required if attribute " +
                             "filter-column" + " is present (and vice-versa)",
                         __FILE__, __LINE__);
    if (filterColumn != nullptr)
    {
        data.filterColumn = filterColumn->value();
        data.filterValue = filterValue->value();
    }
    const auto* displayName = attribute("display-name");
    data.displayName = displayName != nullptr ? displayName->value() : data.table;
    data.icon = Button::GetIconAttribute(node, context);
    // A size of zero or less keeps the height that the icon font already has.
    if (data.icon.iconFontSize > 0.0f)
        data.icon.iconFont.setHeight(data.icon.iconFontSize);
    return data;
}

SmartFilledComponent* SmartFilledComponent::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                   DeclarativeUI::UIBuilder& builder)
{
    const SFilledComponentData data = ReadFilledComponentData(node, builder.GetBuildContext());
    // The caller receives a plain owning pointer.
    return new SmartFilledComponent(name, data, ControllerOf(builder));
}

FilterCharacteristicsHolder* FilterCharacteristicsHolder::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                                 DeclarativeUI::UIBuilder& builder)
{
    const SFilledComponentData data = ReadFilledComponentData(node, builder.GetBuildContext());
    return new FilterCharacteristicsHolder(name, data, ControllerOf(builder));
}

EditableSmartFilledComponent* EditableSmartFilledComponent::Create(const xml_tools::XmlNode* node,
                                                                   const std::string& name,
                                                                   DeclarativeUI::UIBuilder& builder)
{
    const SFilledComponentData data = ReadFilledComponentData(node, builder.GetBuildContext());
    // The unique_ptr owns the grid until release, so it is freed if reading "edit-width" throws.
    auto grid = std::make_unique<EditableSmartFilledComponent>(name, data, ControllerOf(builder));
    grid->SetSingleSelectionOnClick(false);
    const auto* width = node->first_attribute("edit-width");
    grid->SetEditWidth(width != nullptr ? CheckedNumbers::ReadInt(width->value(), INT_MIN, INT_MAX) : 100);
    return grid.release();
}

// Items --------------------------------------------------------------------------------------

void SmartFilledComponent::CreateItems(std::size_t count)
{
    // Only the missing buttons are created. With 10 in the pool, 4 in use and a count of 12, two
    // are built and those at 4 to 9 are shown again. When the count shrinks, buttons are hidden
    // and not destroyed, so pointers to them stay valid.
    const std::size_t existing = mItems.size();
    for (std::size_t index = existing; index < count; ++index)
    {
        auto item = std::make_unique<EditableButton>(mData.table + " filters button " + std::to_string(index), false);
        // Later buttons copy the width of the first one, which may have been laid out since; the
        // very first batch starts at mNewItemWidth.
        item->SetWidth(existing > 0 ? mItems.front()->getWidth() : mNewItemWidth);
        item->SetHeight(static_cast<int>(static_cast<float>(mData.itemHeight) * mData.scale));
        item->SetTextColour(mTextColour);
        item->SetNormalTextColour(mTextColour);
        item->SetActiveTextColour(mData.textActiveColour);
        item->SetHoverTextColour(mData.textHoverColour);
        item->SetBackgroundColours(mData.itemBackgroundColour, mData.itemActiveColour);
        item->SetHoverBackgroundColour(mData.itemHoverColour);
        item->mDisabledColour = kNoColour;
        item->mBorderColour = mBorderColour;
        item->mBorder = GetBorderThickness() > 0.0f;
        item->SetBorderThickness(GetBorderThickness());
        item->mCornerFlags = mCornerFlags;
        item->SetRoundedCornerSize(GetRoundedCornerSize());
        item->mJustification = mJustification;
        item->mIgnoreAlphaHitTest = true;
        item->mResizeFont = true;
        item->SetInputRestrictions(mItemNameLength, mItemNameCharacters);
        item->AddListener(this);
        juce::Font font = GetFont();
        font.setHeight(font.getHeight() * mData.scale);
        item->SetFont(font);
        // The icon is copied so that mData.icon keeps its unscaled font height. An existing button
        // already carries a scaled height, which is taken over as it is and not scaled again.
        Button::SIconAttribute icon = mData.icon;
        icon.iconFont.setHeight(existing > 0 ? mItems.front()->GetSubButtonIcon().iconFont.getHeight()
                                             : mData.icon.iconFont.getHeight() * mData.scale);
        item->SetSubButtonIcon(icon);
        item->UpdateEditorLook();
        addAndMakeVisible(*item);
        mItems.push_back(std::move(item));
    }
    if (count > mVisibleCount)
    {
        for (std::size_t index = mVisibleCount; index < std::min(count, existing); ++index)
            mItems[index]->setVisible(true);
    }
    else
    {
        for (std::size_t index = count; index < mVisibleCount; ++index)
            mItems[index]->setVisible(false);
    }
    mVisibleCount = count;
}

// The matching set is replaced before the names are set, because SetItemName evaluates it through
// UpdateItemState. Without allMatching the previous matching set goes on applying to the new
// names.
void SmartFilledComponent::SetItems(const std::vector<std::string>& names, bool allMatching)
{
    CreateItems(names.size());
    if (allMatching)
        mMatchingNames = std::set<std::string>(names.begin(), names.end());
    for (std::size_t index = 0; index < names.size(); ++index)
        SetItemName(static_cast<int>(index), names[index]);
}

void SmartFilledComponent::ShowItems(const std::vector<std::string>& names, bool allMatching, bool shown)
{
    // Names come before the layout, since the flowing layout measures their text and both layouts
    // skip invisible buttons.
    SetItems(names, allMatching);
    UpdateChildrenBounds();
    mShownFlag = shown;
}

void SmartFilledComponent::SetItemName(int index, const std::string& name)
{
    // The limit is the pool size, not the count in use, so a hidden button may be renamed too.
    if (index < 0 || static_cast<std::size_t>(index) >= mItems.size())
        ThrowIndexOutOfRange();
    EditableButton& item = *mItems[static_cast<std::size_t>(index)];
    item.mText = name;
    // The placeholder text turns a button into the entry field. A button taking any other name
    // closes an open editor before it leaves edit mode.
    if (name == kAddItemText)
        item.SetEditMode(true);
    else
    {
        if (item.IsEditorShown())
            item.HideEditor();
        item.SetEditMode(false);
    }
    UpdateItemState(static_cast<std::size_t>(index));
}

// Shows one name under another text while the name stays the key for selection and queries. If
// "Factory" is shown as "Mine", a call with "User" and "Own" first turns "Mine" back into
// "Factory" and then shows "User" as "Own".
void SmartFilledComponent::ReplaceItemName(const std::string& name, const std::string& text)
{
    const std::string previousName = mAliasName;
    const std::string previousText = mAliasText;
    // The new pair must be stored before the loop, because UpdateItemState applies the alias it
    // finds in these members. The old pair was copied for the same reason.
    mAliasName = name;
    mAliasText = text;
    for (std::size_t index = 0; index < mVisibleCount; ++index)
    {
        const std::string& shown = mItems[index]->mText;
        if (!previousText.empty() && shown == previousText)
            SetItemName(static_cast<int>(index), previousName);
        if (mItems[index]->mText == name)
            UpdateItemState(index);
    }
}

// Translates the shown text back to the name held in the selection and matching sets. The index is
// not checked here; callers pass positions inside the pool.
std::string SmartFilledComponent::GetItemKey(std::size_t index) const
{
    const std::string& text = mItems[index]->mText;
    if (!mAliasName.empty() && (text == mAliasText || text == mAliasName))
        return mAliasName;
    return text;
}

std::vector<std::string> SmartFilledComponent::GetItemNames() const
{
    std::vector<std::string> names;
    names.reserve(mVisibleCount);
    for (std::size_t index = 0; index < mVisibleCount; ++index)
        names.push_back(GetItemKey(index));
    return names;
}

std::string SmartFilledComponent::GetDisplayName(const std::string& name) const
{
    return !mAliasName.empty() && name == mAliasName ? mAliasText : name;
}

void SmartFilledComponent::UpdateItemState(std::size_t index)
{
    if (index >= mItems.size())
        ThrowIndexOutOfRange();
    // While this flag is set, the editable grid ignores toggle changes. Without it, refreshing the
    // last button could be taken for the end of an entry.
    FlagScope updating(mUpdatingItem);
    EditableButton& item = *mItems[index];
    std::string key = item.mText;
    // The text may hold either side of the alias. In both cases the button ends up showing the
    // alias text while the key is the real name.
    if (!mAliasName.empty() && key == mAliasName)
        item.mText = mAliasText;
    else if (!mAliasName.empty() && key == mAliasText)
        key = mAliasName;

    const bool inUse = index < mVisibleCount;
    const bool selected = IsSelected(key);
    const bool matching = IsMatching(key);
    switch (mData.notMatching)
    {
        case kShowNotMatching:
            item.setVisible(inUse);
            item.SetToggleState(selected);
            break;
        case kHideNotMatching:
            // Items past the count in use stay hidden whatever their name.
            item.setVisible(inUse && matching);
            if (!matching)
            {
                item.SetToggleState(false);
                // Hiding a name also deselects it, so a name that no longer matches stops
                // contributing to the selection condition.
                mSelectedNames.erase(key);
            }
            else
                item.SetToggleState(selected);
            break;
        default:
        {
            item.setVisible(inUse);
            item.SetToggleState(selected);
            // A selected name stays bright and enabled even when it does not match, so that the
            // user can still deselect it.
            const bool dimmed = !matching && !selected;
            item.SetNormalTextColour(dimmed ? mTextColour.withAlpha(0.4f) : mTextColour);
            item.setEnabled(!dimmed);
            // A translucent white foreground marks the keyboard cursor, in this mode only. It is
            // recomputed on each refresh, which is why SetCurrentIndex refreshes both the old and
            // the new position.
            item.mForegroundColour = static_cast<int>(index) == mCurrentIndex ? juce::Colours::white.withAlpha(0.25f)
                                                                              : kNoColour;
            break;
        }
    }
    item.repaint();
}

void SmartFilledComponent::UpdateAllItemStates()
{
    for (std::size_t index = 0; index < mVisibleCount; ++index)
        UpdateItemState(index);
}

// Matching and selection ---------------------------------------------------------------------

void SmartFilledComponent::SetMatchingNames(const std::vector<std::string>& names)
{
    mMatchingNames = std::set<std::string>(names.begin(), names.end());
    // Visibility has to be current before the layout, which leaves out invisible buttons.
    UpdateAllItemStates();
    UpdateChildrenBounds();
}

void SmartFilledComponent::SetSelection(const std::vector<std::string>& names)
{
    mSelectedNames = std::set<std::string>(names.begin(), names.end());
    UpdateAllItemStates();
    UpdateHeight();
    NotifySelectionChanged();
}

void SmartFilledComponent::AddToSelection(const std::vector<std::string>& names)
{
    const bool wasEmpty = mSelectedNames.empty();
    mSelectedNames.insert(names.begin(), names.end());
    UpdateAllItemStates();
    UpdateHeight();
    // The signalled colour depends only on whether the selection is empty, so adding to a
    // non-empty selection has nothing new to report.
    if (wasEmpty)
        NotifySelectionChanged();
}

// The name is stored even if no button shows it; a button that gets this name later appears
// selected.
void SmartFilledComponent::SelectName(const std::string& name)
{
    const bool wasEmpty = mSelectedNames.empty();
    mSelectedNames.insert(name);
    for (std::size_t index = 0; index < mVisibleCount; ++index)
        if (GetItemKey(index) == name)
            UpdateItemState(index);
    UpdateHeight();
    if (wasEmpty)
        NotifySelectionChanged();
}

void SmartFilledComponent::DeselectName(const std::string& name)
{
    mSelectedNames.erase(name);
    for (std::size_t index = 0; index < mVisibleCount; ++index)
        if (GetItemKey(index) == name)
            UpdateItemState(index);
    // Only the change to an empty selection alters the signalled colour.
    if (mSelectedNames.empty())
        NotifySelectionChanged();
}

void SmartFilledComponent::ClearSelection()
{
    mSelectedNames.clear();
    EmitColour(mTextColour);
    UpdateAllItemStates();
}

// Leaves out the placeholder of the entry button. The names come out in sorted order, because the
// selection is a std::set, not in the order of clicks.
std::vector<std::string> SmartFilledComponent::GetSelectedNames()
{
    std::vector<std::string> names;
    for (const std::string& name : mSelectedNames)
        if (name != kAddItemText)
            names.push_back(name);
    return names;
}

void SmartFilledComponent::EmitColour(juce::Colour colour)
{
    // Eight hex digits for ARGB plus the terminating null; opaque black gives "FF000000".
    char text[9];
    std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(colour.getARGB()));
    mUpdateListenersColor(std::string(text));
}

void SmartFilledComponent::NotifySelectionChanged()
{
    EmitColour(mSelectedNames.empty() ? mTextColour : mData.itemActiveColour);
}

// Follows the button's toggle state instead of flipping membership in the set, so the button must
// have its new state before this call. The placeholder is never inserted here, and an empty key
// returns without a signal.
void SmartFilledComponent::ToggleName(const std::string& key, const EditableButton& item)
{
    if (key.empty())
        return;
    if (item.GetToggleState() && key != kAddItemText)
        mSelectedNames.insert(key);
    else
        mSelectedNames.erase(key);
    NotifySelectionChanged();
}

void SmartFilledComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    auto* item = dynamic_cast<EditableButton*>(component);
    if (item == nullptr)
        return;
    const auto found = std::find_if(mItems.begin(), mItems.end(), [&](const auto& own) { return own.get() == item; });
    const std::string key =
        found != mItems.end() ? GetItemKey(static_cast<std::size_t>(found - mItems.begin())) : item->mText;
    // A plain click replaces the selection; with the command modifier, which JUCE maps to Ctrl on
    // Windows and Linux, it extends it. Starting from {A}, a click that switches B on gives {B},
    // or {A, B} with the modifier.
    if (mSingleSelectionOnClick && !juce::ModifierKeys::currentModifiers.isCommandDown())
    {
        // The loop runs over a copy, so a change to the set caused by SetToggleState cannot
        // invalidate the iteration.
        const std::set<std::string> selected = mSelectedNames;
        for (const std::string& name : selected)
        {
            const auto first = std::find_if(mItems.begin(), mItems.end(),
                                            [&](const auto& candidate) { return candidate->mText == name; });
            if (first != mItems.end())
                (*first)->SetToggleState(false);
        }
        mSelectedNames.clear();
    }
    ToggleName(key, *item);
    mShownFlag = false;
    // Called last, when the selection is already up to date.
    mMouseDownVoid();
}

// Passes the double click on with the grid as the sender instead of the button. Copying the
// listener set lets a listener unregister itself during the call.
void SmartFilledComponent::onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent& event)
{
    const std::set<ISmartComponentListener*> listeners = GetListeners();
    for (ISmartComponentListener* listener : listeners)
        listener->onSmartComponentDoubleClicked(this, event);
}

// Keyboard cursor ----------------------------------------------------------------------------

void SmartFilledComponent::SetCurrentIndex(int index)
{
    const int previous = mCurrentIndex;
    // Stored before the refresh, since UpdateItemState compares against it. Moving from 2 to 5
    // clears the mark on 2 and sets it on 5; an index outside the pool, such as -1, leaves no
    // button marked.
    mCurrentIndex = index;
    for (int changed : {previous, index})
        if (changed >= 0 && static_cast<std::size_t>(changed) < mItems.size())
            UpdateItemState(static_cast<std::size_t>(changed));
}

// The keyboard counterpart of a click, but it flips only this name and leaves the rest of the
// selection alone. Dimmed buttons are disabled and cannot be toggled.
void SmartFilledComponent::ToggleCurrentItem()
{
    if (mCurrentIndex < 0 || static_cast<std::size_t>(mCurrentIndex) >= mVisibleCount)
        return;
    const auto index = static_cast<std::size_t>(mCurrentIndex);
    if (!mItems[index]->isEnabled())
        return;
    const std::string key = GetItemKey(index);
    // erase returns 0 when the name was not selected, and only then is it inserted.
    if (mSelectedNames.erase(key) == 0)
        mSelectedNames.insert(key);
    UpdateItemState(index);
    NotifySelectionChanged();
}

// The search includes start itself and does not wrap around. With matches at 1 and 4, a start of 2
// finds 4 going forward and 1 going backward. A start outside the buttons in use gives -1, as does
// a search without a match.
int SmartFilledComponent::FindMatchingItem(int start, bool forward) const
{
    const int count = static_cast<int>(mVisibleCount);
    if (start < 0 || start >= count)
        return -1;
    for (int index = start; index >= 0 && index < count; index += forward ? 1 : -1)
        if (IsMatching(GetItemKey(static_cast<std::size_t>(index))))
            return index;
    return -1;
}

int SmartFilledComponent::GetItemTop(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mVisibleCount)
        return 0;
    return mItems[static_cast<std::size_t>(index)]->getY();
}

int SmartFilledComponent::GetScaledItemHeight() const
{
    // Uses the formula of CreateItems, fraction cut off: 25 at scale 1.5 gives 37.
    return static_cast<int>(static_cast<float>(mData.itemHeight) * mData.scale);
}

// Layout -------------------------------------------------------------------------------------

int SmartFilledComponent::GetNumRowsFixed(int elemByRow)
{
    // Also protects the division by elemByRow below.
    if (elemByRow <= 0 || mVisibleCount == 0)
        return 0;
    const float scale = mData.scale;
    const float gap = std::max(1.0f, static_cast<float>(mData.padding) * scale);
    const int columnWidth = getWidth() / elemByRow;
    // With width 300, 3 columns, padding 4 and scale 1, a column is 100 wide and a button 100 - 2
    // * 4 = 92. The step is 96, so buttons start at 0, 96 and 192.
    const int itemWidth = static_cast<int>(static_cast<float>(columnWidth) - static_cast<float>(elemByRow - 1) * gap);
    const float step = static_cast<float>(itemWidth) + gap;
    const float itemHeight = static_cast<float>(mData.itemHeight) * scale;
    int rows = 0;
    int position = 0;
    for (std::size_t index = 0; index < mVisibleCount; ++index)
    {
        EditableButton& item = *mItems[index];
        if (!item.isVisible())
            continue;
        // position counts visible buttons only, so hidden ones leave no hole in the grid.
        const int column = position % elemByRow;
        const int row = position / elemByRow;
        if (column == 0)
            ++rows;
        item.setBounds(static_cast<int>(static_cast<float>(column) * step),
                       static_cast<int>(static_cast<float>(row) * gap + static_cast<float>(row) * itemHeight), itemWidth,
                       static_cast<int>(itemHeight));
        ++position;
    }
    return rows;
}

int SmartFilledComponent::GetNumRowsFlow()
{
    const float gap = std::max(1.0f, static_cast<float>(mData.padding) * mData.scale);
    const float rowHeight = static_cast<float>(mData.itemHeight) * mData.scale;
    const int width = getWidth();
    // Starting at the right edge makes the first placed button wrap, which opens row 1 at x = 0.
    int x = width;
    int rows = 0;
    for (std::size_t index = 0; index < mVisibleCount; ++index)
    {
        EditableButton& item = *mItems[index];
        item.SetHeight(static_cast<int>(rowHeight));
        if (item.mText.empty() || !item.isVisible())
            continue;
        int w = item.GetFont().getStringWidth(ToJuceString(item.mText)) + 10;
        // The entry button keeps at least its current width, so the room given to it for typing
        // survives the layout.
        if (item.mText == kAddItemText)
            w = std::max(w, item.getWidth());
        // With width 200, gap 4 and buttons 90 wide, the second starts at 94 and fits, as 94 + 90
        // + 4 = 188. The third would start at 188 and wraps. A button wider than the grid gets a
        // row of its own.
        if (static_cast<float>(x + w) + gap > static_cast<float>(width))
        {
            ++rows;
            x = 0;
        }
        const float top = static_cast<float>(rows - 1) * gap + static_cast<float>(rows - 1) * rowHeight;
        item.setBounds(x, static_cast<int>(top), w, static_cast<int>(rowHeight));
        x += w + static_cast<int>(gap);
    }
    return rows;
}

void SmartFilledComponent::UpdateHeight()
{
    // setBounds below can lead back to UpdateChildrenBounds, which would call this method again;
    // the guard stops that recursion.
    FlagScope guard(mLayoutGuard);
    const int rows = mData.elemByRow > 0 ? GetNumRowsFixed(mData.elemByRow) : GetNumRowsFlow();
    // Computed in unscaled units and scaled once at the end. Three rows of height 20 with padding
    // 4 give 3 * 24 + 4 = 76, or 114 at scale 1.5. Without rows the height is padding + 1.
    const int height = rows > 0 ? rows * (mData.itemHeight + mData.padding) + mData.padding : mData.padding + 1;
    setBounds(getX(), getY(), getWidth(), static_cast<int>(mData.scale * static_cast<float>(height)));
}

void SmartFilledComponent::InitAfterAllGUILoaded(SmartComponent*)
{
    // A grid without width has nothing to scale against.
    if (getWidth() <= 0)
        return;
    // Width and flag are set before the call below, which returns early while mInitialised is
    // false. The first scale is therefore 1.
    mReferenceWidth = static_cast<float>(getWidth());
    mInitialised = true;
    UpdateChildrenBounds();
}

void SmartFilledComponent::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (!mInitialised || mLayoutGuard)
        return;
    // A grid recorded at 400 and now 600 wide gets scale 1.5. The reference width is positive
    // here, because initialisation refuses a grid without width.
    mData.scale = static_cast<float>(getWidth()) / mReferenceWidth;
    UpdateHeight();
}

// Queries ------------------------------------------------------------------------------------

SqlCondition SmartFilledComponent::GetSelectionCondition(const std::string& separator)
{
    if (mSelectedNames.empty() && mData.filterColumn.empty())
        return {};
    SqlCondition lookup;
    if (mSelectedNames.empty())
        lookup = SqlCondition{"SELECT key_id FROM " + mData.table + " WHERE name IN (?)", {std::string()}};
    else
    {
        lookup.text = "SELECT key_id FROM " + mData.table + " WHERE name IN (" + Placeholders(mSelectedNames.size()) +
                      ")";
        // Placeholders and values both come from mSelectedNames, so their counts agree.
        lookup.values.assign(mSelectedNames.begin(), mSelectedNames.end());
    }
    if (!mData.filterColumn.empty())
        lookup.text += " AND " + mData.filterColumn + " = " + mData.filterValue;

    std::vector<std::string> keys;
    // Without a controller no lookup takes place and the condition stays empty.
    if (mController != nullptr)
        mController->getModel().getDatabase().execute(lookup.text, lookup.values, singleColumnListCallback, &keys);
    if (keys.empty())
        return {};
    std::string text = "(" + mData.column + "=" + keys.front();
    for (std::size_t index = 1; index < keys.size(); ++index)
        text += separator + mData.column + "=" + keys[index];
    return FixedCondition(text + ")");
}

// Lists the names that still occur under the given conditions. Their text must bring the join that
// defines alias, and a WHERE clause as well, because the column filter is attached to non-empty
// conditions with AND.
SqlCondition SmartFilledComponent::GetFacetQuery(const SqlCondition& conditions, const std::string& alias)
{
    SqlCondition query{"SELECT DISTINCT " + alias + ".name FROM Preset_Id pi ", {}};
    query += conditions;
    if (!mData.filterColumn.empty())
        query += (conditions.empty() ? " WHERE " : " AND ") + alias + "." + mData.filterColumn + " = " +
                 mData.filterValue;
    query += " ORDER BY LOWER(" + alias + ".name) ASC";
    return query;
}

void SmartFilledComponent::LoadItems(bool show)
{
    std::string sql = "SELECT name FROM " + mData.table;
    if (!mData.filterColumn.empty())
        sql += " WHERE " + mData.filterColumn + " = " + mData.filterValue;
    sql += " ORDER BY name ASC";
    std::vector<std::string> names;
    if (mController != nullptr)
        mController->getModel().getDatabase().execute(sql, textListCallback, &names);
    if (mData.elemByRow > 0)
    {
        const int count = static_cast<int>(names.size());
        // Dividing as double lets ceil count a partly filled last row: 10 names at 4 per row need
        // 3 rows.
        const int rows = static_cast<int>(std::ceil(static_cast<double>(count) / mData.elemByRow));
        // Keeps UpdateChildrenBounds from running a layout while the height is only being reserved
        // for names not yet shown.
        FlagScope guard(mLayoutGuard);
        setBounds(getX(), getY(), getWidth(),
                  static_cast<int>(mData.scale * static_cast<float>(rows * (mData.padding + mData.itemHeight))));
    }
    if (show)
        ShowItems(names, false, false);
}

// Presets and characteristics are linked through a join table, so this returns joins plus a WHERE
// clause, which has to follow a FROM that defines pi. The separator is unused because IN accepts a
// preset with any of the names. A preset with two of them yields two rows.
SqlCondition FilterCharacteristicsHolder::GetSelectionCondition(const std::string&)
{
    if (mSelectedNames.empty())
        return {};
    SqlCondition condition{"JOIN Preset_Characteristics pc0 ON pi.key_id = pc0.preset_key JOIN Characteristics c0 ON "
                           "pc0.characteristic_key = c0.key_id WHERE c0.name IN (" +
                               Placeholders(mSelectedNames.size()) + ")",
                           {}};
    condition.values.assign(mSelectedNames.begin(), mSelectedNames.end());
    return condition;
}

// The inner query picks the presets; the outer one then joins their characteristics afresh.
// Filtering by one characteristic thus still lists the others those presets have, which a single
// join restricted by name would drop.
SqlCondition FilterCharacteristicsHolder::GetFacetQuery(const SqlCondition& conditions, const std::string& alias)
{
    SqlCondition query{"SELECT DISTINCT " + alias +
                           ".name FROM (SELECT pi.Name AS pName, pi.key_id AS pKey FROM Preset_Id pi ",
                       {}};
    query += conditions;
    query += ") AS res JOIN Preset_Characteristics pc ON res.pKey = pc.preset_key JOIN Characteristics " + alias +
             " ON pc.characteristic_key = " + alias + ".key_id ORDER BY LOWER(" + alias + ".name) ASC";
    return query;
}

// Editable grid ------------------------------------------------------------------------------

EditableSmartFilledComponent::EditableSmartFilledComponent(const std::string& name, const SFilledComponentData& data,
                                                           PresetBrowserController* controller)
    : SmartFilledComponent(name, data, controller)
{
    mSingleSelectionOnClick = false;
}

void EditableSmartFilledComponent::SetInputRestrictions(int maxLength, const std::string& allowed)
{
    // Remembered for buttons that CreateItems builds later; the loop covers the existing ones.
    mItemNameLength = maxLength;
    mItemNameCharacters = allowed;
    for (auto& item : mItems)
        item->SetInputRestrictions(maxLength, allowed);
}

void EditableSmartFilledComponent::AddItem(const std::string& name)
{
    // Both sets are filled before the button is renamed, so that it shows up as matching and
    // selected at once.
    mMatchingNames.insert(name);
    mSelectedNames.insert(name);
    // The new name takes the slot of the placeholder, which moves to the new end. With 2 buttons
    // in use the count becomes 3, the name goes to index 1 and the placeholder to 2. At least one
    // button must be in use, otherwise the index is -1 and SetItemName throws.
    const std::size_t count = mVisibleCount + 1;
    CreateItems(count);
    SetItemName(static_cast<int>(count) - 2, name);
    SetItemName(static_cast<int>(count) - 1, kAddItemText);
}

void EditableSmartFilledComponent::onSmartComponentToggleStateChanged(SmartComponent* component)
{
    // Only the last button in use is the entry field, and changes made by UpdateItemState itself
    // are ignored.
    if (mUpdatingItem || mVisibleCount == 0 || component != mItems[mVisibleCount - 1].get())
        return;
    EditableButton& item = *mItems[mVisibleCount - 1];
    // Switching on begins an entry and widens the button for typing. Switching off ends it, and
    // the text is taken as the new name.
    if (item.GetToggleState())
    {
        item.SetWidth(mNewItemWidth);
        UpdateHeight();
        return;
    }
    // Copied because AddItem renames buttons, which may rewrite the text of this one. An empty
    // entry brings the placeholder back, and an untouched placeholder adds nothing.
    const std::string text = item.mText;
    if (text.empty())
        item.mText = kAddItemText;
    else if (text != kAddItemText)
        AddItem(text);
    UpdateHeight();
}
} // namespace Brivant::JuceBrivantLib
