/*
 * Draws the preset browser's result table as a header, a scrollable list and a footer, and turns
 * mouse, key and drag input on it into selection, favorite, sort and reorder events. The Create
 * functions read colours, fonts and sizes from the build context, and UpdateAfterChildrenLoading
 * then turns the text and row sizes into fractions of the width; nothing is painted before that
 * step. The list keeps its own rows and selection, changes them first and then tells its
 * listeners. Listener sets are copied before they are walked, so a callback may add or remove
 * listeners.
 */
#include "presets/browser/PresetBrowserResultList.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include "description/BuildContext.h"
#include "description/TextTools.h"
#include "presets/IPresetManager.h"
#include "presetfiles/InstrumentTable.h"
#include "basictools/CException.h"
#include "skin/fonts/BFont.h"
#include "foundation/Log.h"
#include "widgets/core/Button.h"
#include "widgets/core/ZoomableComponent.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

// Theme --------------------------------------------------------------------------------------

namespace ResultListTheme
{
// The macro's text may itself contain macros, so these are replaced before the text is read as a
// hexadecimal number. The number is laid out as alpha, red, green, blue: ff202020 is an opaque
// dark grey. A missing constant throws, and so does text that does not start as a hexadecimal
// number.
juce::Colour Colour(const DeclarativeUI::BuildContext& context, const std::string& name)
{
    const auto found = context.mMacros.find(name);
    if (found == context.mMacros.end())
        throw CException("Color constant is missing : " + name, "Create", __LINE__);
    const std::string value = DeclarativeUI::ReplaceAll(found->second, context.mMacros);
    // The mask keeps the low 32 bits, since unsigned long is 64 bits wide on some platforms.
    return juce::Colour(static_cast<juce::uint32>(std::stoul(value, nullptr, 16) & 0xffffffffUL));
}

std::string FontName(const DeclarativeUI::BuildContext& context, const std::string& name)
{
    const auto found = context.mMacros.find(name);
    if (found == context.mMacros.end())
        throw CException("Color constant is missing : " + name, "Create", __LINE__);
    return found->second;
}

// Reads from the numeric constants, not from the text macros used for colours and font names, and
// throws if the name is missing there.
float Size(const DeclarativeUI::BuildContext& context, const std::string& name)
{
    const auto found = context.mNumericConstants.find(name);
    if (found == context.mNumericConstants.end())
        throw CException("Font size constant is missing : " + name, "Create", __LINE__);
    return static_cast<float>(found->second);
}

// Returns the named font at the given height. The cache is keyed by name alone, so one entry
// serves all heights.
juce::Font Font(const std::string& name, float height)
{
    // Fonts are resolved once (message thread); one that cannot be loaded is logged once and replaced.
    static std::map<std::string, juce::Font> resolved;
    auto found = resolved.find(name);
    if (found == resolved.end())
    {
        juce::Font font;
        try
        {
            font = CSingleton<BFont>::getInstance()->GetFont(name);
        }
        catch (const std::exception& error)
        {
            BrivantLog("gui", kLogWarning, "Font ", name, " not loaded: ", error.what());
        }
        // A font that failed to load is stored as the default font, so the load and its warning
        // are not repeated at each paint.
        found = resolved.emplace(name, font).first;
    }
    // The height is set on a copy, which leaves the cached font unchanged for the next caller.
    juce::Font font = found->second;
    font.setHeight(height);
    return font;
}
} // namespace ResultListTheme

namespace
{
using ResultListTheme::Font;

juce::String Text(const std::string& text)
{
    return ToJuceString(text);
}

/** Divides a size given for the design width by the width; unchanged without width. */
float RatioOfWidth(float size, int width)
{
    // A size of 14 at a width of 400 becomes 0.035, which gives 28 again as soon as the component
    // is 800 wide.
    return width > 0 ? size / static_cast<float>(width) : size;
}
} // namespace

// Header -------------------------------------------------------------------------------------

PresetBrowserResultListHeader::PresetBrowserResultListHeader(const std::string& name, juce::Colour background,
                                                             juce::Colour title, juce::Colour columnTitles,
                                                             juce::Colour lines, float titleSize, float columnSize,
                                                             float rightMargin, const std::string& fontName)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mBackgroundColour(background),
      mTitleColour(title), mColumnTitleColour(columnTitles), mLineColour(lines), mFontName(fontName),
      mTitleSize(titleSize), mColumnSize(columnSize), mRightMargin(rightMargin)
{
}

// The buttons keep a pointer to this listener, so it has to be taken off before the header goes
// away. They may be null if the children were never looked up.
PresetBrowserResultListHeader::~PresetBrowserResultListHeader()
{
    for (Button* button : {mSortButton1, mSortButton2, mSelectButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

// A missing theme constant throws before anything is allocated. The caller receives a plain
// pointer to the new header.
PresetBrowserResultListHeader* PresetBrowserResultListHeader::Create(const xml_tools::XmlNode*,
                                                                     const std::string& name,
                                                                     const DeclarativeUI::BuildContext& context)
{
    using namespace ResultListTheme;
    const juce::Colour background = Colour(context, "BROWSER_GLOB_COLOR_3");
    const juce::Colour title = Colour(context, "BROWSER_GLOB_COLOR_1");
    const juce::Colour columns = Colour(context, "BROWSER_SPEC_COLOR_2");
    const juce::Colour lines = Colour(context, "BROWSER_GLOB_COLOR_2");
    const std::string font = FontName(context, "BROWSER_FONT");
    const float titleSize = Size(context, "BROWSER_FONTSIZE_TITLE_2");
    const float columnSize = Size(context, "BROWSER_FONTSIZE_TITLE_1");
    const float margin = Size(context, "BROWSER_SCROLLBAR_WIDTH");
    return new PresetBrowserResultListHeader(name, background, title, columns, lines, titleSize, columnSize, margin,
                                             font);
}

// Has to run once, after the component has its width and its children: the sizes are divided in
// place, so a second run would shrink them again. mLoaded is set last, so a missing button leaves
// the header unpainted.
void PresetBrowserResultListHeader::UpdateAfterChildrenLoading()
{
    mTitleSize = RatioOfWidth(mTitleSize, getWidth());
    mColumnSize = RatioOfWidth(mColumnSize, getWidth());
    // Both arrays are walked with the same index, so a button and its name must stand at the same
    // place.
    Button** targets[] = {&mSortButton1, &mSortButton2, &mSelectButton};
    const char* names[] = {kSortButton1, kSortButton2, kSelectButton};
    for (std::size_t index = 0; index < 3; ++index)
    {
        auto* button = dynamic_cast<Button*>(FindChildComponent(names[index], false));
        if (button == nullptr)
            throw CException(std::string("PRL component is missing : ") + names[index], "UpdateAfterChildrenLoading",
                             __LINE__);
        *targets[index] = button;
        button->AddListener(this);
    }
    mLoaded = true;
}

// The numbers are the column types that Column2TypeOfMenuItem returns and that the listeners
// receive. Type 2 has no case of its own and takes the default title.
std::string PresetBrowserResultListHeader::Column2Title(int type)
{
    switch (type)
    {
        case 3: return "DESIGNER";
        case 4: return "FAVORITE";
        case 5: return "INSTRUMENT";
        case 6: return "BANK";
        default: return "TYPE";
    }
}

// Menu order and type numbers differ at the end: item 4 is type 6 and item 5 is type 5. The result
// 0 stands for no choice, which covers the 0 a dismissed menu returns.
int PresetBrowserResultListHeader::Column2TypeOfMenuItem(int item)
{
    switch (item)
    {
        case 1: return 2;
        case 2: return 3;
        case 3: return 4;
        case 4: return 6;
        case 5: return 5;
        default: return 0;
    }
}

// Ticks the entry of the current type. The instrument entry is offered only in the multi host, and
// it stands last so that leaving it out does not renumber the others.
juce::PopupMenu PresetBrowserResultListHeader::BuildColumn2Menu() const
{
    juce::PopupMenu menu;
    const char* labels[] = {"Type", "Sound Designer", "Favorite", "Bank", "Instrument"};
    const int items = GetCurrentInstrumentIndex() == kMultiHostInstrument ? 5 : 4;
    // Items are numbered from 1 because JUCE uses 0 for a menu closed without a choice.
    for (int item = 1; item <= items; ++item)
        menu.addItem(item, labels[item - 1], true, Column2TypeOfMenuItem(item) == mColumn2Type);
    return menu;
}

// The type is stored before the listeners are called, so one that asks the header back already
// sees the new column.
void PresetBrowserResultListHeader::ChooseColumn2Type(int type)
{
    mColumn2Type = type;
    const std::set<IListener*> listeners = mHeaderListeners;
    for (IListener* listener : listeners)
        listener->OnColumn2TypeChanged(type);
    repaint();
}

void PresetBrowserResultListHeader::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    if (component == mSortButton1 || component == mSortButton2)
    {
        const bool first = component == mSortButton1;
        // A reference to the stored flag, so the flip below is remembered for the next click on
        // the same button.
        bool& ascending = first ? mColumn1Ascending : mColumn2Ascending;
        ascending = !ascending;
        static_cast<Button*>(component)->SetIconText(ascending ? kAscendingGlyph : kDescendingGlyph);
        // Column 1 is the name column. The second column is reported by its type, 2 to 6, so
        // listeners learn what to sort by and not just where it is shown.
        const int column = first ? 1 : mColumn2Type;
        const std::set<IListener*> listeners = mHeaderListeners;
        for (IListener* listener : listeners)
            listener->OnSortChanged(column, ascending);
        return;
    }
    if (component == mSelectButton)
    {
        juce::PopupMenu menu = BuildColumn2Menu();
        const int itemHeight = static_cast<int>(1.5f * mSelectButton->GetFont().getHeight());
        // This call blocks until the menu is closed.
        const int chosen = menu.showMenu(
            juce::PopupMenu::Options().withTargetComponent(mSelectButton).withStandardItemHeight(itemHeight));
        const int type = Column2TypeOfMenuItem(chosen);
        if (type != 0)
            ChooseColumn2Type(type);
    }
}

// May be called before the buttons have been looked up. A playlist hides the sort buttons and puts
// its name in the title.
void PresetBrowserResultListHeader::SetPlaylistMode(bool playlist, const std::string& name)
{
    for (Button* button : {mSortButton1, mSortButton2})
        if (button != nullptr)
            button->setVisible(!playlist);
    mTitle = playlist ? "Playlist : " + name : "Results";
    repaint();
}

void PresetBrowserResultListHeader::DrawComponent(juce::Graphics& g)
{
    if (!mLoaded)
        return;
    const int W = getWidth();
    const int H = getHeight();
    // The right margin is a width in pixels kept free at the right edge; the columns share what
    // remains. With a width of 400 and a margin of 20, L is 380, the side margin 19 and the column
    // border 190.
    const int L = W - static_cast<int>(mRightMargin);
    const int m = static_cast<int>(static_cast<float>(L) / 20.0f);
    const auto w = static_cast<float>(W);
    g.fillAll(mBackgroundColour);
    // The height is split into quarters: the title takes the second one and the column titles the
    // lower half. At a height of 80 the title stands at 20 to 40 and the column titles at 40 to
    // 80.
    const int q = H / 4;
    g.setFont(Font(mFontName, w * mTitleSize));
    g.setColour(mTitleColour);
    g.drawText(Text(mTitle), m, q, W, q, juce::Justification::centredLeft, false);
    g.setFont(Font(mFontName, w * mColumnSize));
    g.setColour(mColumnTitleColour);
    const int half = L / 2;
    g.drawText("NAME", m, 2 * q, half - m, H - 2 * q, juce::Justification::centredLeft, false);
    g.drawText(Text(Column2Title(mColumn2Type)), half + m, 2 * q, half - m, H - 2 * q,
               juce::Justification::centredLeft, false);
    g.setColour(mBackgroundColour);
    g.drawVerticalLine(half, static_cast<float>(2 * q), static_cast<float>(H));
    g.setColour(mLineColour);
    g.drawHorizontalLine(H - 1, static_cast<float>(m), static_cast<float>(L - m));
    g.drawHorizontalLine(H, static_cast<float>(m), static_cast<float>(L - m));
}

// List ---------------------------------------------------------------------------------------

PresetBrowserResultList::PresetBrowserResultList(const std::string& name, juce::Colour text, juce::Colour hoveredText,
                                                 juce::Colour selectedText, juce::Colour background, float fontSize,
                                                 float rowHeight, juce::Colour hoveredBackground,
                                                 juce::Colour selectedBackground, juce::Colour dragLine,
                                                 const std::string& fontName)
    : SmartComponent(name), mLastClickTime(juce::Time::getCurrentTime()), mTextColour(text),
      mHoveredTextColour(hoveredText), mSelectedTextColour(selectedText), mBackground(background),
      mHoveredBackground(hoveredBackground), mSelectedBackground(selectedBackground), mDragLineColour(dragLine),
      mFontName(fontName), mFontSize(fontSize), mRowHeight(rowHeight), mRows(1)
{
    // Signals are registered by name. The two drag signals carry a number: the first is 1 for a
    // multi row and 0 otherwise, the second is the count of dragged rows.
    RegisterSignal("ListChanged", DeclarativeUI::kSignalVoid, &mListChanged);
    RegisterSignal("ListDoubleClicked", DeclarativeUI::kSignalVoid, &mListDoubleClicked);
    RegisterSignal("StartDraggingPreset", DeclarativeUI::kSignalInt, &mStartDraggingPreset);
    RegisterSignal("StartDraggingPresetList", DeclarativeUI::kSignalInt, &mStartDraggingPresetList);
    // Without keyboard focus the arrow keys would not reach keyPressed.
    setWantsKeyboardFocus(true);
}

PresetBrowserResultList::~PresetBrowserResultList()
{
    // The void signals share one loop; the two with a number have another type and are
    // disconnected one by one.
    for (auto* signal : {&mListChanged, &mListDoubleClicked})
        signal->disconnect_all_slots();
    mStartDraggingPreset.disconnect_all_slots();
    mStartDraggingPresetList.disconnect_all_slots();
}

PresetBrowserResultList* PresetBrowserResultList::Create(const xml_tools::XmlNode*, const std::string& name,
                                                         const DeclarativeUI::BuildContext& context)
{
    using namespace ResultListTheme;
    const juce::Colour text = Colour(context, "BROWSER_GLOB_COLOR_1");
    const juce::Colour hoveredText = Colour(context, "BROWSER_SPEC_COLOR_2");
    const juce::Colour selectedText = Colour(context, "BROWSER_GLOB_COLOR_6");
    const juce::Colour background = Colour(context, "BROWSER_GLOB_COLOR_3");
    const juce::Colour hovered = Colour(context, "BROWSER_SPEC_COLOR_4");
    const juce::Colour selected = Colour(context, "BROWSER_SPEC_COLOR_3");
    const juce::Colour dragLine = Colour(context, "BROWSER_GLOB_COLOR_2");
    const std::string font = FontName(context, "BROWSER_FONT");
    const float fontSize = Size(context, "BROWSER_FONTSIZE_TEXT");
    const float rowHeight = Size(context, "BROWSER_LINE_HEIGHT");
    // The constructor takes many colours in a row, and swapping two of them still compiles, so the
    // order has to be checked against its parameters.
    return new PresetBrowserResultList(name, text, hoveredText, selectedText, background, fontSize, rowHeight, hovered,
                                       selected, dragLine, font);
}

// Until this has run, mRowHeight is a size for the design width and not a fraction, so
// GetRowHeight gives a usable height only afterwards. Like the header's version it must run once.
void PresetBrowserResultList::UpdateAfterChildrenLoading()
{
    mFontSize = RatioOfWidth(mFontSize, getWidth());
    mRowHeight = RatioOfWidth(mRowHeight, getWidth());
    mLoaded = true;
}

void PresetBrowserResultList::InitAfterAllGUILoaded(SmartComponent*)
{
    FindContainer();
}

// Looks for the container again after each change of parent, since the old pointer may belong to a
// container that the list has left.
void PresetBrowserResultList::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    FindContainer();
}

// Only the nearest zoomable ancestor is examined, and it is taken only if it names this list as
// its attached component. Without a container scrolling is skipped and the whole list counts as
// visible.
void PresetBrowserResultList::FindContainer()
{
    // The attached component lives inside the container's viewport: the container is an ancestor.
    auto* container = findParentComponentOfClass<ZoomableComponent>();
    mContainer = container != nullptr && container->GetAttachedComponentName() == getName().toStdString() ? container
                                                                                                          : nullptr;
}

void PresetBrowserResultList::UpdateChildrenBounds()
{
    // The base class lays out first; the height is then computed again from the current width.
    // With a width of 400, a row fraction of 0.05 and 30 rows, the list becomes 600 high.
    SmartComponent::UpdateChildrenBounds();
    if (mLoaded)
        setSize(getWidth(), GetRowHeight() * static_cast<int>(mRows.size()));
}

// Rounds down to whole pixels: 405 times 0.05 is 20.25 and gives 20. Painting, hit tests and
// scrolling share this value, so rows and clicks line up.
int PresetBrowserResultList::GetRowHeight() const
{
    return static_cast<int>(static_cast<float>(getWidth()) * mRowHeight);
}

int PresetBrowserResultList::Margin() const
{
    return static_cast<int>(static_cast<float>(getWidth()) / 20.0f);
}

// Gives -1 for a point above the list, below its last row, or while rows have no height. With rows
// of 20, y = 45 is row 2.
int PresetBrowserResultList::GetRowAt(int y) const
{
    const int rh = GetRowHeight();
    // A negative y needs its own test, because integer division rounds towards zero and would make
    // -5 row 0.
    if (y < 0 || rh <= 0)
        return -1;
    const int row = y / rh;
    return IsValidRow(row) ? row : -1;
}

// An invalid row gives 0, so scrolling to it goes to the top.
int PresetBrowserResultList::GetRowTop(int row) const
{
    return IsValidRow(row) ? row * GetRowHeight() : 0;
}

// Begins one row early, as a margin above the visible part: with rows of 20 and the viewport at
// 100, row 5 is at the top and 4 is returned. A position outside the rows gives 0.
int PresetBrowserResultList::GetFirstVisibleRow() const
{
    const int rh = GetRowHeight();
    if (mContainer == nullptr || rh <= 0)
        return 0;
    const int a = mContainer->GetViewportBounds().getY() / rh;
    return a < 0 || a >= static_cast<int>(mRows.size()) ? 0 : std::max(0, a - 1);
}

// Returns the end of the range, one past the last row to paint, never more than the row count.
// PaintRows indexes the rows without a check and relies on this.
int PresetBrowserResultList::GetLastVisibleRow() const
{
    const int count = static_cast<int>(mRows.size());
    const int rh = GetRowHeight();
    if (mContainer == nullptr || rh <= 0)
        return count;
    const juce::Rectangle<int> visible = mContainer->GetViewportBounds();
    // With rows of 20 and a viewport from 100 to 300, this is (100 + 200 - 20) / 20 = 14, the last
    // visible row, and the function returns 15.
    const int e = (visible.getY() + visible.getHeight() - rh) / rh;
    if (e < 0)
        return 0;
    // A viewport reaching past the last row shows every row up to the end.
    return e >= count ? count : std::min(e + 1, count);
}

void PresetBrowserResultList::SetRows(std::vector<Row>&& rows)
{
    // The hovered index belongs to the old rows, so it is dropped until the mouse moves again.
    // Selection and highlight are kept; the caller replaces them through their own setters.
    mHoverRow = -1;
    mRows = std::move(rows);
    setSize(getWidth(), GetRowHeight() * static_cast<int>(mRows.size()));
    repaint();
    // Sent last, so that connected slots find the new rows and the new height.
    mListChanged();
}

// Replaces the selection without telling the listeners, so a listener can call it from
// OnSelectionChanged without starting a loop.
void PresetBrowserResultList::SetSelectedRows(const std::vector<int>& rows, bool scroll)
{
    // Scrolls only when a single row is selected and it was not already the single selection.
    // Setting the same row again therefore does not pull back a list that the user has scrolled.
    if (scroll && rows.size() == 1 && !(mSelection.size() == 1 && mSelection.front() == rows.front()) &&
        mContainer != nullptr)
        mContainer->AutoScroll(0, GetRowTop(rows.front()), 3 * GetRowHeight(), INT_MAX);
    mSelection = rows;
    repaint();
}

void PresetBrowserResultList::SetPlaylistMode(bool playlist, bool factory)
{
    mPlaylistMode = playlist;
    mFactoryPlaylist = factory;
}

// The highlight is a second marker beside the selection, drawn like a hovered row. A row of -1
// removes it and does not scroll.
void PresetBrowserResultList::SetHighlightedRow(int row)
{
    mHighlightedRow = row;
    if (row >= 0 && mContainer != nullptr)
        mContainer->AutoScroll(0, GetRowTop(row), 3 * GetRowHeight(), INT_MAX);
    repaint();
}

bool PresetBrowserResultList::IsRowSelected(int row) const
{
    return std::find(mSelection.begin(), mSelection.end(), row) != mSelection.end();
}

// A row that is already in the selection is removed without a validity check, so an index left
// from a longer list can still be cleared. New rows go to the end, which makes the last entry the
// most recently added one; RangeIn and keyPressed start from it.
void PresetBrowserResultList::ToggleIn(std::vector<int>& selection, int row) const
{
    const auto found = std::find(selection.begin(), selection.end(), row);
    if (found != selection.end())
        selection.erase(found);
    else if (IsValidRow(row))
        selection.push_back(row);
}

// Replaces the selection by the rows between its last entry and the given row. The selection must
// not be empty, which both callers check.
void PresetBrowserResultList::RangeIn(std::vector<int>& selection, int row) const
{
    const int last = selection.back();
    std::vector<int> range;
    // Invalid rows are dropped, so a click below the list, row -1, selects from row 0 to the old
    // entry. The result is ascending: {7} with row 4 gives {4, 5, 6, 7}, and the next range starts
    // from 7.
    for (int index = std::min(row, last); index <= std::max(row, last); ++index)
        if (IsValidRow(index))
            range.push_back(index);
    selection = std::move(range);
}

void PresetBrowserResultList::ToggleRowSelection(int row)
{
    ToggleIn(mSelection, row);
    repaint();
}

void PresetBrowserResultList::SelectRange(int row)
{
    if (mSelection.empty())
        return;
    RangeIn(mSelection, row);
    repaint();
}

void PresetBrowserResultList::ClearSelection()
{
    mSelection.clear();
    repaint();
}

// Keeps the selection free of duplicates, so its size can be used as the count of selected rows.
void PresetBrowserResultList::AddRowToSelection(int row)
{
    if (IsValidRow(row) && !IsRowSelected(row))
        mSelection.push_back(row);
    repaint();
}

void PresetBrowserResultList::RemoveRowFromSelection(int row)
{
    mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), row), mSelection.end());
    repaint();
}

void PresetBrowserResultList::ScrollToRow(int row, int activeBorder, int maxSpeed)
{
    if (mContainer != nullptr)
        mContainer->AutoScroll(0, GetRowTop(row), activeBorder, maxSpeed);
}

// Works on a copy of the selection as well, because a listener may call SetSelectedRows and
// replace mSelection while the loop is running.
void PresetBrowserResultList::NotifySelection()
{
    const std::vector<int> selection = mSelection;
    const std::set<IListener*> listeners = mListListeners;
    for (IListener* listener : listeners)
        listener->OnSelectionChanged(selection);
}

// Painting -----------------------------------------------------------------------------------

void PresetBrowserResultList::DrawComponent(juce::Graphics& g)
{
    if (!mLoaded)
        return;
    const int W = getWidth();
    const int H = getHeight();
    const int m = Margin();
    const int rh = GetRowHeight();
    const int first = GetFirstVisibleRow();
    const int last = GetLastVisibleRow();
    g.fillAll(mBackground);
    for (int i = first; i < last; ++i)
    {
        // Selection wins over hover and highlight, and these win over the stripes. Even rows get a
        // slightly darker band, while odd rows show the plain background.
        if (IsRowSelected(i))
            g.setColour(mSelectedBackground);
        else if (i == mHoverRow || i == mHighlightedRow)
            g.setColour(mHoveredBackground);
        else if (i % 2 == 1)
            continue;
        else
            g.setColour(mBackground.darker(0.1f));
        g.fillRect(m, i * rh, W - 2 * m, rh);
    }
    // Drawn after the row backgrounds in the background colour, so the column border shows as a
    // gap through coloured rows.
    g.setColour(mBackground);
    g.drawVerticalLine(W / 2, 0.0f, static_cast<float>(H));
    PaintRows(g, first, last);
}

// Paints texts and symbols for rows first to last - 1 on top of the backgrounds. The range has to
// come from the visible row functions.
void PresetBrowserResultList::PaintRows(juce::Graphics& g, int first, int last)
{
    const int W = getWidth();
    const int m = Margin();
    const int rh = GetRowHeight();
    const auto w = static_cast<float>(W);
    const bool multiHost = GetCurrentInstrumentIndex() == kMultiHostInstrument;
    const juce::Font textFont = Font(mFontName, w * mFontSize);
    const juce::Font iconFont = Font(kIconFont, 2.0f * w * mFontSize);
    for (int k = first; k < last; ++k)
    {
        const Row& row = mRows[static_cast<std::size_t>(k)];
        const bool hovered = k == mHoverRow || k == mHighlightedRow;
        const juce::Colour colour = IsRowSelected(k) ? mSelectedTextColour : hovered ? mHoveredTextColour : mTextColour;
        g.setFont(textFont);
        g.setColour(colour);
        g.drawText(Text(row.name), m + 10, k * rh, W / 2 - m, rh, juce::Justification::centredLeft, false);
        g.drawText(Text(row.info), W / 2 + m, k * rh, W / 2 - m, rh, juce::Justification::centredLeft, false);
        if (multiHost && !row.name.empty())
        {
            // The circles are sized from the row height: with rows of 24 the circle is 8 wide and
            // starts 8 below the row's top, which centres it. A multi row gets a second one, 4 to
            // the left, so that the two overlap.
            const int size = rh / 3;
            const int x = W - (m + rh / 3 + rh / 6);
            const int y = rh / 2 - rh / 6 + k * rh;
            g.drawEllipse(static_cast<float>(x), static_cast<float>(y), static_cast<float>(size),
                          static_cast<float>(size), 1.5f);
            if (row.isMulti)
                g.drawEllipse(static_cast<float>(x - rh / 6), static_cast<float>(y), static_cast<float>(size),
                              static_cast<float>(size), 1.5f);
        }
        g.setFont(iconFont);
        // The star's cell begins two and a half row heights from the right edge and is one row
        // height wide. mouseUp tests the same area, so the two must be changed together.
        const int starX = static_cast<int>(w - 2.5f * static_cast<float>(rh));
        if (row.isFavorite)
            g.drawText(Text(kFavoriteGlyph), starX, k * rh, rh, rh, juce::Justification::centredLeft, false);
        else if (k == mHoverRow)
        {
            // A row that is no favorite shows a faint symbol while the mouse is over it. The
            // highlight moved by key or controller does not bring it up.
            g.setColour(mHoveredTextColour.withAlpha(0.2f));
            g.drawText(Text(kFavoriteHintGlyph), starX, k * rh, rh, rh, juce::Justification::centredLeft, false);
        }
        if (IsUserPlaylist() && k == mHoverRow && !row.name.empty())
        {
            g.setFont(Font(mFontName, 0.9f * w * mFontSize));
            g.setColour(mTextColour);
            // The last row height at the right edge is the remove cell, matching the test in
            // mouseUp. Blank rows do not show it.
            g.drawText("X", W - rh, k * rh, rh, rh, juce::Justification::centred, false);
        }
    }
    // Playlist rows are numbered from 1 inside the left margin, in a second pass because the font
    // is smaller.
    if (mPlaylistMode)
    {
        g.setFont(Font(mFontName, 0.6f * w * mFontSize));
        g.setColour(mTextColour);
        for (int j = first; j < last; ++j)
            g.drawText(juce::String(j + 1), rh / 4, j * rh, rh / 2, rh, juce::Justification::centredRight, false);
    }
}

// Mouse and keys -----------------------------------------------------------------------------

void PresetBrowserResultList::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    const int row = GetRowAt(event.y);
    // Repaints only when the mouse enters another row, not for each move inside the same one.
    if (row != mHoverRow)
    {
        mHoverRow = row;
        repaint();
    }
}

void PresetBrowserResultList::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    if (mHoverRow != -1)
    {
        mHoverRow = -1;
        repaint();
    }
}

// Handles clicks on release, so that a press can still become a drag. A release soon after the
// last handled one is ignored, which keeps a double click from toggling a favorite or a selection
// twice.
void PresetBrowserResultList::mouseUp(const juce::MouseEvent& event)
{
    const int f = GetRowAt(event.y);
    if (mDragging)
    {
        // This release ends a drag; it must not change the selection as a click would.
        mDragging = false;
        return;
    }
    // The release's own time, so that the time-out measures the gap between two releases.
    if ((event.eventTime - mLastClickTime).inMilliseconds() < juce::MouseEvent::getDoubleClickTimeout())
        return;
    const int W = getWidth();
    const auto rh = static_cast<float>(GetRowHeight());
    const float x = event.position.x;
    // The order of the tests matters: with the command or shift key held, a click on the star or
    // on the remove cell changes the selection instead.
    if (event.mods.isCommandDown())
        ToggleRowSelection(f);
    else if (event.mods.isShiftDown() && !mSelection.empty())
        SelectRange(f);
    else if (IsUserPlaylist() && x > static_cast<float>(W) - rh && IsValidRow(f))
    {
        // Removing leaves a blank row instead of closing the gap, so the other rows keep their
        // numbers. Listeners see it as a move from -1.
        mRows[static_cast<std::size_t>(f)] = Row();
        const std::set<IListener*> listeners = mListListeners;
        for (IListener* listener : listeners)
            listener->OnRowMoved(f, -1);
        repaint();
    }
    else if (static_cast<float>(W) - 2.5f * rh < x && x < static_cast<float>(W) - 1.5f * rh && IsValidRow(f))
    {
        Row& row = mRows[static_cast<std::size_t>(f)];
        row.isFavorite = !row.isFavorite;
        // Listeners get a copy, because one of them may replace mRows and leave the reference
        // dangling.
        const Row entry = row;
        const std::set<IListener*> listeners = mListListeners;
        for (IListener* listener : listeners)
            listener->OnFavoriteChanged(f, entry);
    }
    else if (!(mSelection.size() == 1 && mSelection.front() == f))
    {
        // A plain click selects just this row. Below the last row the index is -1, so the
        // selection is left empty. A click on the only selected row skips this branch.
        mSelection.clear();
        repaint();
        if (IsValidRow(f))
        {
            mSelection.push_back(f);
            repaint();
        }
    }
    // Runs after each handled click, also when the selection is unchanged, for example after a
    // star was toggled.
    NotifySelection();
    mLastClickTime = event.eventTime;
}

void PresetBrowserResultList::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    mListDoubleClicked();
}

// Returning true marks the key as used. Up and down move from the last entry of the selection and
// reduce it to one row; with nothing selected they are passed on.
bool PresetBrowserResultList::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::deleteKey)
        return IsUserPlaylist();
    const bool up = key.getKeyCode() == juce::KeyPress::upKey;
    const bool down = key.getKeyCode() == juce::KeyPress::downKey;
    if ((!up && !down) || mSelection.empty() || mRows.empty())
        return false;
    const int count = static_cast<int>(mRows.size());
    const int unwrapped = mSelection.back() + (up ? -1 : 1);
    int row = unwrapped;
    // Wraps at both ends: with 50 rows, going down from 49 gives unwrapped 50 and row 0.
    if (row < 0)
        row = count - 1;
    else if (row >= count)
        row = 0;
    mSelection = {row};
    NotifySelection();
    if (mContainer != nullptr)
    {
        const int rh = GetRowHeight();
        // Zero for a plain step, which scrolls at one and a half row heights. A wrap from 49 to 0
        // among 50 rows gives 50, so the long way back scrolls 50 row heights at a time.
        const int distance = std::abs(unwrapped - row);
        const double factor = distance > 1 ? static_cast<double>(distance) : 1.5;
        mContainer->AutoScroll(0, GetRowTop(row), 3 * rh, static_cast<int>(rh * factor));
    }
    repaint();
    return true;
}

// Decides which rows a drag takes along. Unlike a click in mouseUp, a plain press on a row that is
// already selected keeps the whole selection, so several rows can be dragged together.
void PresetBrowserResultList::ApplyClickRule(std::vector<int>& selection, int row, const juce::ModifierKeys& mods) const
{
    if (mods.isCommandDown())
        ToggleIn(selection, row);
    else if (mods.isShiftDown() && !selection.empty())
        RangeIn(selection, row);
    else if (std::find(selection.begin(), selection.end(), row) == selection.end() && IsValidRow(row))
        selection = {row};
}

void PresetBrowserResultList::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (mDragging)
    {
        // When the pointer leaves the list, the row blanked by itemDragMove is put back. The saved
        // copy stays filled, so coming back in blanks the row again without saving it anew.
        if (mDraggedRows.size() == 1 && !getLocalBounds().contains(event.getPosition()) && !mSavedRow.name.empty() &&
            IsValidRow(mDraggedRows.front()))
        {
            mRows[static_cast<std::size_t>(mDraggedRows.front())] = mSavedRow;
            repaint();
        }
        return;
    }
    // A shake of one pixel still counts as a click.
    if (event.getDistanceFromDragStart() <= 1)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr)
        return;
    // Set before the checks below, so the release is swallowed by mouseUp even if they end the
    // drag.
    mDragging = true;
    const std::vector<int> kept = mSelection;
    // The rule is applied to mSelection for a moment and the old selection is restored below. The
    // drag thus does not change what is selected, and no listener is told.
    ApplyClickRule(mSelection, GetRowAt(event.y), event.mods);
    mDraggedRows = mSelection;
    // Sorted so that the drag image shows the rows in list order, whatever order they were
    // selected in.
    std::sort(mDraggedRows.begin(), mDraggedRows.end());
    const juce::Image image = CreateDragImage();
    mSelection = kept;
    // Blank rows cannot be dragged when they come first. itemDragMove depends on this, since it
    // takes an empty saved name to mean that nothing is saved yet.
    if (mDraggedRows.empty() || mRows.empty() || !IsValidRow(mDraggedRows.front()) ||
        mRows[static_cast<std::size_t>(mDraggedRows.front())].name.empty())
        return;
    mSavedRow = Row();
    // Shifts the image left by the x of the press and up by half its height, so the pointer stays
    // at the same column and in the vertical middle.
    const juce::Point<int> offset(-event.getMouseDownX(), -image.getHeight() / 2);
    container->startDragging(kDragDescription, this, juce::ScaledImage(image), false, &offset);
    const int count = static_cast<int>(mDraggedRows.size());
    // The count is sent for each started drag, the multi flag only when a single row is dragged.
    mStartDraggingPresetList(count);
    if (count == 1 && IsValidRow(mDraggedRows.front()))
        mStartDraggingPreset(mRows[static_cast<std::size_t>(mDraggedRows.front())].isMulti ? 1 : 0);
}

// Draws the dragged rows in the selected colours on an image without the side margins. An empty
// area gives a null image.
juce::Image PresetBrowserResultList::CreateDragImage()
{
    const int W = getWidth();
    const int m = Margin();
    const int rh = GetRowHeight();
    const int width = W - 2 * m;
    const int height = rh * static_cast<int>(mDraggedRows.size());
    if (width <= 0 || height <= 0)
        return {};
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(mSelectedBackground);
    g.setColour(mDragLineColour);
    g.drawVerticalLine(width / 2, 0.0f, static_cast<float>(height));
    g.setFont(Font(mFontName, static_cast<float>(W) * mFontSize));
    g.setColour(mSelectedTextColour);
    for (std::size_t i = 0; i < mDraggedRows.size(); ++i)
    {
        const int row = mDraggedRows[i];
        if (!IsValidRow(row))
            continue;
        const Row& entry = mRows[static_cast<std::size_t>(row)];
        // Rows are stacked by their place in the drag, not by their row number: rows 3 and 8 are
        // drawn at 0 and at one row height.
        const int y = static_cast<int>(i) * rh;
        g.drawText(Text(entry.name), m + 10, y, W / 2 - m, rh, juce::Justification::centredLeft, false);
        g.drawText(Text(entry.info), W / 2 + m, y, W / 2 - m, rh, juce::Justification::centredLeft, false);
    }
    return image;
}

// Drops inside a user playlist ---------------------------------------------------------------

bool PresetBrowserResultList::isInterestedInDragSource(const SourceDetails& details)
{
    // Accepts a single row that comes from this same list, and only in a user playlist, so the
    // drop below is purely a reordering.
    return details.description.toString() == kDragDescription && IsUserPlaylist() &&
           details.sourceComponent.get() == this && mDraggedRows.size() == 1;
}

void PresetBrowserResultList::itemDragMove(const SourceDetails& details)
{
    if (!isInterestedInDragSource(details))
        return;
    // The hover row doubles as the marker of the drop target during the drag.
    mHoverRow = GetRowAt(details.localPosition.y);
    const int rh = GetRowHeight();
    if (mContainer != nullptr)
        mContainer->AutoScroll(0, GetRowTop(mHoverRow), 2 * rh, rh / 2);
    const int source = mDraggedRows.front();
    if (IsValidRow(source))
    {
        // Move events repeat, so the row is saved only the first time; a second save would store
        // the blank that is put in its place below.
        if (mSavedRow.name.empty())
            mSavedRow = mRows[static_cast<std::size_t>(source)];
        mRows[static_cast<std::size_t>(source)] = Row();
    }
    repaint();
}

// Drops the saved row on the target. The source row becomes a blank and the target's old content
// is replaced, so the row count and the other rows stay the same.
void PresetBrowserResultList::itemDropped(const SourceDetails& details)
{
    if (!isInterestedInDragSource(details))
        return;
    const int target = GetRowAt(details.localPosition.y);
    if (target < 0)
        return;
    const int source = mDraggedRows.front();
    if (target == source)
    {
        // Dropped on its own place, the row is filled in again and no listener is told.
        mRows[static_cast<std::size_t>(target)] = mSavedRow;
        mSavedRow = Row();
        repaint();
        return;
    }
    mRows[static_cast<std::size_t>(target)] = mSavedRow;
    BrivantLog("preset", kLogError, "Add row ", mRows[static_cast<std::size_t>(target)].name, " on idx ", target);
    // One copy of the listeners serves both rounds. Moving row 2 to row 5 reports (5, 2) first,
    // which names the origin, and then (2, -1), which empties it.
    const std::set<IListener*> listeners = mListListeners;
    for (IListener* listener : listeners)
        listener->OnRowMoved(target, source);
    if (IsValidRow(source))
    {
        mRows[static_cast<std::size_t>(source)] = Row();
        for (IListener* listener : listeners)
            listener->OnRowMoved(source, -1);
    }
    repaint();
}

// Footer -------------------------------------------------------------------------------------

PresetBrowserResultListFooter::PresetBrowserResultListFooter(const std::string& name, juce::Colour background,
                                                             juce::Colour text, juce::Colour line,
                                                             const std::string& fontName, float fontSize,
                                                             float rightMargin)
    : SmartComponent(name), mBackground(background), mText(text), mLine(line), mFontName(fontName),
      mFontSize(fontSize), mRightMargin(rightMargin)
{
}

PresetBrowserResultListFooter* PresetBrowserResultListFooter::Create(const xml_tools::XmlNode*,
                                                                     const std::string& name,
                                                                     const DeclarativeUI::BuildContext& context)
{
    using namespace ResultListTheme;
    const juce::Colour background = Colour(context, "BROWSER_GLOB_COLOR_3");
    const juce::Colour text = Colour(context, "BROWSER_SPEC_COLOR_2");
    const juce::Colour line = Colour(context, "BROWSER_GLOB_COLOR_2");
    const std::string font = FontName(context, "BROWSER_FONT");
    const float fontSize = Size(context, "BROWSER_FONTSIZE_TEXT");
    const float margin = Size(context, "BROWSER_SCROLLBAR_WIDTH");
    return new PresetBrowserResultListFooter(name, background, text, line, font, fontSize, margin);
}

// Turns the font size into a fraction of the width and allows painting; as in the list, it must
// run once.
void PresetBrowserResultListFooter::UpdateAfterChildrenLoading()
{
    mFontSize = RatioOfWidth(mFontSize, getWidth());
    mLoaded = true;
}

void PresetBrowserResultListFooter::SetCounts(int selected, int total)
{
    mSelected = selected;
    mTotal = total;
    repaint();
}

// With 3 selected rows and 120 in total the text is "3 of 120 Selected".
std::string PresetBrowserResultListFooter::GetCounterText() const
{
    return std::to_string(mSelected) + " of " + std::to_string(mTotal) + " Selected";
}

void PresetBrowserResultListFooter::DrawComponent(juce::Graphics& g)
{
    if (!mLoaded)
        return;
    const int W = getWidth();
    const int H = getHeight();
    const int L = W - static_cast<int>(mRightMargin);
    const int m = static_cast<int>(static_cast<float>(L) / 20.0f);
    g.fillAll(mBackground);
    g.setColour(mLine);
    g.drawHorizontalLine(H / 7, static_cast<float>(m), static_cast<float>(L - m));
    g.setFont(Font(mFontName, static_cast<float>(W) * mFontSize));
    g.setColour(mText);
    // Centred in the width without the right margin, so the text lines up with the columns above
    // and not with the full component.
    g.drawText(Text(GetCounterText()), 0, 0, L, H, juce::Justification::centred, false);
}
} // namespace Brivant::JuceBrivantLib
