#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class Button;
class ZoomableComponent;

namespace DeclarativeUI
{
struct BuildContext;
}

/** The theme values the result elements read from the description's constants. */
namespace ResultListTheme
{
/** The colour macro's value read as hexadecimal ARGB; a missing macro throws CException. */
juce::Colour Colour(const DeclarativeUI::BuildContext& context, const std::string& name);
/** The font name macro; a missing macro throws CException. */
std::string FontName(const DeclarativeUI::BuildContext& context, const std::string& name);
/** A numeric constant; a missing one throws CException. */
float Size(const DeclarativeUI::BuildContext& context, const std::string& name);
/** The font of that name, or the default font when it cannot be loaded (painting never throws). */
juce::Font Font(const std::string& name, float height);
} // namespace ResultListTheme

/**
    The title and column titles above the result list: "Results" or the playlist's name, "NAME"
    and a selectable second column, with two sort buttons and the button choosing the second column.
*/
class PresetBrowserResultListHeader : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnColumn2TypeChanged(int type) = 0;
        virtual void OnSortChanged(int column, bool ascending) = 0;
    };

    static constexpr const char* kSortButton1 = "PRL Header Sort Button 1";
    static constexpr const char* kSortButton2 = "PRL Header Sort Button 2";
    static constexpr const char* kSelectButton = "PRL Header Sel Button";
    static constexpr const char* kAscendingGlyph = "\xee\xa4\x86";  // U+E906
    static constexpr const char* kDescendingGlyph = "\xee\xa4\x93"; // U+E913

    PresetBrowserResultListHeader(const std::string& name, juce::Colour background, juce::Colour title,
                                  juce::Colour columnTitles, juce::Colour lines, float titleSize, float columnSize,
                                  float rightMargin, const std::string& fontName);
    ~PresetBrowserResultListHeader() override;

    static PresetBrowserResultListHeader* Create(const xml_tools::XmlNode* node, const std::string& name,
                                                 const DeclarativeUI::BuildContext& context);

    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    /** Hides the sort buttons in a playlist, whose name becomes the title. */
    void SetPlaylistMode(bool playlist, const std::string& name);
    void SetColumn2Type(int type) { mColumn2Type = type; }
    int GetColumn2Type() const { return mColumn2Type; }
    const std::string& GetTitle() const { return mTitle; }
    bool IsLoaded() const { return mLoaded; }
    bool IsColumn1Ascending() const { return mColumn1Ascending; }
    bool IsColumn2Ascending() const { return mColumn2Ascending; }

    /** The title of the second column for a column type. */
    static std::string Column2Title(int type);
    /** The column type of an item of the second column's menu; 0 for no choice. */
    static int Column2TypeOfMenuItem(int item);
    /** The menu of the second column, the current type ticked. */
    juce::PopupMenu BuildColumn2Menu() const;
    /** Stores a new second column type and tells the listeners. */
    void ChooseColumn2Type(int type);

    /** The panel inserts and removes itself here. */
    std::set<IListener*> mHeaderListeners;

private:
    bool mLoaded = false;
    std::string mTitle;
    juce::Colour mBackgroundColour;
    juce::Colour mTitleColour;
    juce::Colour mColumnTitleColour;
    juce::Colour mLineColour;
    std::string mFontName;
    float mTitleSize;
    float mColumnSize;
    float mRightMargin;
    Button* mSortButton1 = nullptr;
    Button* mSortButton2 = nullptr;
    Button* mSelectButton = nullptr;
    bool mColumn1Ascending = true;
    bool mColumn2Ascending = true;
    int mColumn2Type = 2;
};

/**
    The painted rows of the preset browser's results: two columns, striping, hover, selection by
    click, command-click, shift-click and arrow keys, a favourite star per row, slot numbers and a
    remove mark in playlists, dragging rows out and, in a user playlist, onto another slot.
*/
class PresetBrowserResultList : public DeclarativeUI::SmartComponent, public juce::DragAndDropTarget
{
public:
    struct Row
    {
        std::string name;
        std::string info;
        bool isMulti = false;
        bool isFavorite = false;
    };

    class IListener
    {
    public:
        virtual ~IListener() = default;
        /** A row dropped from source onto target; source -1: the target slot was emptied. */
        virtual void OnRowMoved(int target, int source) = 0;
        virtual void OnSelectionChanged(const std::vector<int>& rows) = 0;
        virtual void OnFavoriteChanged(int row, const Row& entry) = 0;
    };

    static constexpr const char* kDragDescription = "ROW_PRESET_DRAG";
    static constexpr const char* kFavoriteGlyph = "\xee\xa5\xa1";     // U+E961
    static constexpr const char* kFavoriteHintGlyph = "\xee\xa5\xb0"; // U+E970
    static constexpr const char* kIconFont = "Brivant.ttf";

    PresetBrowserResultList(const std::string& name, juce::Colour text, juce::Colour hoveredText,
                            juce::Colour selectedText, juce::Colour background, float fontSize, float rowHeight,
                            juce::Colour hoveredBackground, juce::Colour selectedBackground, juce::Colour dragLine,
                            const std::string& fontName);
    ~PresetBrowserResultList() override;

    static PresetBrowserResultList* Create(const xml_tools::XmlNode* node, const std::string& name,
                                           const DeclarativeUI::BuildContext& context);

    // juce::Component
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void parentHierarchyChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    // juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    void SetRows(std::vector<Row>&& rows);
    const std::vector<Row>& GetRows() const { return mRows; }
    /** Replaces the selection; a single new row is scrolled to when scroll is set. */
    void SetSelectedRows(const std::vector<int>& rows, bool scroll);
    void SetPlaylistMode(bool playlist, bool factory);
    void SetHighlightedRow(int row);
    int GetHighlightedRow() const { return mHighlightedRow; }
    int GetHoverRow() const { return mHoverRow; }
    const std::vector<int>& GetSelectedRows() const { return mSelection; }
    const std::vector<int>& GetDraggedRows() const { return mDraggedRows; }
    int GetRowHeight() const;
    /** The row at y; -1 outside the rows. */
    int GetRowAt(int y) const;
    int GetRowTop(int row) const;
    int GetFirstVisibleRow() const;
    int GetLastVisibleRow() const;
    bool IsRowSelected(int row) const;
    void ToggleRowSelection(int row);
    void SelectRange(int row);
    void ClearSelection();
    void AddRowToSelection(int row);
    void RemoveRowFromSelection(int row);
    void ScrollToRow(int row, int activeBorder, int maxSpeed);
    /** The image of the dragged rows. */
    juce::Image CreateDragImage();
    bool IsLoaded() const { return mLoaded; }
    bool IsDragging() const { return mDragging; }
    ZoomableComponent* GetContainer() const { return mContainer; }

    /** The panel inserts and removes itself here. */
    std::set<IListener*> mListListeners;

    boost::signals2::signal<void()> mListChanged;
    boost::signals2::signal<void()> mListDoubleClicked;
    boost::signals2::signal<void(int)> mStartDraggingPreset;
    boost::signals2::signal<void(int)> mStartDraggingPresetList;

private:
    bool IsValidRow(int row) const { return row >= 0 && row < static_cast<int>(mRows.size()); }
    bool IsUserPlaylist() const { return mPlaylistMode && !mFactoryPlaylist; }
    int Margin() const;
    void FindContainer();
    void NotifySelection();
    /** The selection a click on row with these modifiers makes of selection (the list's own rule). */
    void ApplyClickRule(std::vector<int>& selection, int row, const juce::ModifierKeys& mods) const;
    void ToggleIn(std::vector<int>& selection, int row) const;
    /** The valid rows from the last selected one to row (selection not empty). */
    void RangeIn(std::vector<int>& selection, int row) const;
    void PaintRows(juce::Graphics& g, int first, int last);

    bool mLoaded = false;
    juce::Time mLastClickTime;
    juce::Colour mTextColour;
    juce::Colour mHoveredTextColour;
    juce::Colour mSelectedTextColour;
    juce::Colour mBackground;
    juce::Colour mHoveredBackground;
    juce::Colour mSelectedBackground;
    juce::Colour mDragLineColour;
    std::string mFontName;
    float mFontSize;
    float mRowHeight;
    std::vector<Row> mRows;
    std::vector<int> mSelection;
    std::vector<int> mDraggedRows;
    Row mSavedRow;
    bool mDragging = false;
    int mHoverRow = -1;
    int mHighlightedRow = -1;
    bool mPlaylistMode = false;
    bool mFactoryPlaylist = false;
    ZoomableComponent* mContainer = nullptr;
};

/** The counter below the result list: selected, " of ", total, " Selected". */
class PresetBrowserResultListFooter : public DeclarativeUI::SmartComponent
{
public:
    PresetBrowserResultListFooter(const std::string& name, juce::Colour background, juce::Colour text,
                                  juce::Colour line, const std::string& fontName, float fontSize, float rightMargin);

    static PresetBrowserResultListFooter* Create(const xml_tools::XmlNode* node, const std::string& name,
                                                 const DeclarativeUI::BuildContext& context);

    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;

    void SetCounts(int selected, int total);
    int GetSelectedCount() const { return mSelected; }
    int GetTotalCount() const { return mTotal; }
    /** The counter's text. */
    std::string GetCounterText() const;
    bool IsLoaded() const { return mLoaded; }

private:
    bool mLoaded = false;
    juce::Colour mBackground;
    juce::Colour mText;
    juce::Colour mLine;
    std::string mFontName;
    float mFontSize;
    float mRightMargin;
    int mSelected = 0;
    int mTotal = 0;
};
} // namespace Brivant::JuceBrivantLib
