#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "description/BuildContext.h"
#include "uiengine/SmartComponent.h"
#include "conversion/IConverter.h"

namespace Brivant
{
/** The look that every item of a product tree shares: text colours by conversion state, check and open/close images. */
struct TreeViewStyle
{
    juce::Colour mTextColour{0x00000000u};
    juce::Colour mSuccessColour{0x00000000u};
    juce::Colour mWarningColour{0x00000000u};
    juce::Colour mErrorColour{0x00000000u};
    std::string mCheckOnImage;
    std::string mCheckOffImage;
    std::string mCheckPartialImage;
    std::string mOpenedImage;
    std::string mClosedImage;

    /** The images of the paths above, loaded once for every item (null images where none is found). */
    struct Images
    {
        juce::Image checkOn;
        juce::Image checkOff;
        juce::Image checkPartial;
        juce::Image opened;
        juce::Image closed;
    };
    Images mImages;

    /** Loads mImages from the paths. */
    void LoadImages();
};

/**
    One row of the product tree (the root, a product, a bank or a preset) with a three-state check
    box bound to a conversion entry's selected flag; a click on the row toggles it for the row and
    everything below, and is then reported to the row's listener.

    A row holds no component of its own: the tree shows tens of thousands of them, and JUCE's tree
    paints them through these calls. The check box is the row's state and the style's images.
*/
class TreeViewItem : public juce::TreeViewItem
{
public:
    /** Told when the user toggled a row's check box; never owned by the row. */
    class Listener
    {
    public:
        virtual void TreeItemToggled(TreeViewItem& item) = 0;

    protected:
        ~Listener() = default;
    };

    /** An item named name over entry (may be null, not owned) drawn with style (may be null, not owned). */
    TreeViewItem(const std::string& name, ConversionEntry* entry, TreeViewStyle* style);
    TreeViewItem(const std::string& name, ConversionEntry* entry);
    ~TreeViewItem() override;

    TreeViewItem(const TreeViewItem&) = delete;
    TreeViewItem& operator=(const TreeViewItem&) = delete;

    // juce::TreeViewItem
    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return 20; }
    bool canBeSelected() const override { return false; }
    std::unique_ptr<juce::Component> createItemComponent() override { return nullptr; }
    void paintItem(juce::Graphics& g, int width, int height) override;
    void paintOpenCloseButton(juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                              bool isMouseOver) override;
    void itemClicked(const juce::MouseEvent& event) override;
    void itemDoubleClicked(const juce::MouseEvent&) override {}

    /** The row's listener (null for none); a row without one reports nothing. */
    void SetListener(Listener* listener) { mListener = listener; }

    /** Selects or unselects this item and every item below it. */
    void SetSelectedRecursively(bool selected);
    /** Derives this item's check state from its sub-items, then its parent's, up to the root. */
    void UpdateSelectionStates();
    /** Derives every inner item's check state from the leaves (run on the root). */
    void InitSelectionStates();

    /**
        Binds this item and every item below it to private copies of their entries, so that the
        tree can stay on screen while a new scan replaces the entries it showed.
    */
    void DetachEntries();

    const std::string& GetItemName() const { return mName; }
    bool IsPartiallySelected() const { return mIsPartiallySelected; }
    /** The check box's state: selected (also when partially selected). */
    bool IsChecked() const { return mChecked; }
    ConversionEntry* GetEntry() const { return mEntry; }
    /** The sub-item at index when it is a TreeViewItem, else null. */
    TreeViewItem* GetSubTreeItem(int index) const;

    /** Orders items by the bytes of their names, for sorted insertion. */
    struct NameOrder
    {
        static int compareElements(juce::TreeViewItem* first, juce::TreeViewItem* second);
    };

private:
    std::string mName;
    ConversionEntry* mEntry;
    TreeViewStyle* mStyle;
    Listener* mListener = nullptr;
    std::unique_ptr<ConversionEntry> mDetachedEntry;
    bool mIsPartiallySelected = false;
    bool mChecked = false;
};

/** The element "treeview": the product tree of the main panel, with the style its items share. */
class TreeView : public JuceBrivantLib::DeclarativeUI::SmartComponent
{
public:
    /** The tag of the element in the UI description. */
    static constexpr const char* kTag = "treeview";

    /** Creates the element of a "treeview" node with its style's colours and images. */
    static JuceBrivantLib::DeclarativeUI::SmartComponent* Create(const xml_tools::XmlNode* node, const std::string& name,
                                                                 JuceBrivantLib::DeclarativeUI::BuildContext& context);

    explicit TreeView(const std::string& name);
    ~TreeView() override;

    /** Places the inner tree over the element. */
    void UpdateChildrenBounds() override;

    /** Replaces the tree (deleting the previous one) by root, which the element owns from then on. */
    void SetRootItem(TreeViewItem* root, bool rootVisible);

    TreeViewItem* GetRootItem() const { return mRoot.get(); }
    TreeViewStyle& GetStyle() { return mStyle; }
    juce::TreeView& GetTree() { return mTree; }

private:
    juce::TreeView mTree;
    TreeViewStyle mStyle;
    std::unique_ptr<TreeViewItem> mRoot;
};
} // namespace Brivant
