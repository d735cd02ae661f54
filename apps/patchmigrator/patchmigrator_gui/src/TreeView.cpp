#include "patchmigrator_gui/TreeView.h"

#include "description/TextTools.h"
#include "description/UIBuilderUtils.h"
#include "skin/colours/BColour.h"
#include "skin/images/BrivantImageManager.h"
#include "widgets/core/Button.h"
#include "jucetext/JuceText.h"

namespace Brivant
{
namespace
{
using JuceBrivantLib::BColour;
using JuceBrivantLib::BrivantImageManager;
using JuceBrivantLib::DeclarativeUI::BuildContext;
using JuceBrivantLib::DeclarativeUI::ReplaceAll;
using JuceBrivantLib::DeclarativeUI::SmartComponent;
namespace UIBuilderUtils = JuceBrivantLib::DeclarativeUI::UIBuilderUtils;

std::string AttributeText(const char* name, const xml_tools::XmlNode* node, const xml_tools::XmlNode* style,
                          const BuildContext& context)
{
    const xml_tools::XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, style);
    return attribute != nullptr ? ReplaceAll(std::string(attribute->value()), context.mMacros) : std::string();
}

juce::Colour ColourAttribute(const char* name, const xml_tools::XmlNode* node, const BuildContext& context)
{
    const xml_tools::XmlAttribute* attribute = node->first_attribute(name);
    return attribute != nullptr ? BColour::GetColourFromAttribute(attribute, context) : juce::Colour(0x00000000u);
}

/** The image's full path, resolved once for all the items that share it; the name itself when it is not found. */
std::string ResolvedImage(const std::string& name)
{
    if (name.empty())
        return name;
    const std::string path = BrivantImageManager::GetInstance()->GetImagePath(name);
    return path.empty() ? name : path;
}

void DrawWholeImage(juce::Graphics& g, const juce::Image* image, int x, int y, int width, int height)
{
    if (image == nullptr || !image->isValid())
        return;
    g.drawImage(*image, x, y, width, height, 0, 0, image->getWidth(), image->getHeight());
}
} // namespace

// TreeViewItem ---------------------------------------------------------------------------------

TreeViewItem::TreeViewItem(const std::string& name, ConversionEntry* entry, TreeViewStyle* style)
    : mName(name), mEntry(entry), mStyle(style), mChecked(entry != nullptr && entry->mSelected)
{
}

TreeViewItem::TreeViewItem(const std::string& name, ConversionEntry* entry) : TreeViewItem(name, entry, nullptr) {}

TreeViewItem::~TreeViewItem() = default;

bool TreeViewItem::mightContainSubItems()
{
    return getNumSubItems() > 0;
}

void TreeViewStyle::LoadImages()
{
    const BrivantImageManager* images = BrivantImageManager::GetInstance();
    mImages = {images->LoadImage(mCheckOnImage), images->LoadImage(mCheckOffImage),
               images->LoadImage(mCheckPartialImage), images->LoadImage(mOpenedImage), images->LoadImage(mClosedImage)};
}

juce::String TreeViewItem::getUniqueName() const
{
    return ToJuceString(mName);
}

TreeViewItem* TreeViewItem::GetSubTreeItem(int index) const
{
    return dynamic_cast<TreeViewItem*>(getSubItem(index));
}

int TreeViewItem::NameOrder::compareElements(juce::TreeViewItem* first, juce::TreeViewItem* second)
{
    const auto* a = dynamic_cast<TreeViewItem*>(first);
    const auto* b = dynamic_cast<TreeViewItem*>(second);
    if (a == nullptr || b == nullptr)
        return 0;
    const int order = a->mName.compare(b->mName);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void TreeViewItem::paintItem(juce::Graphics& g, int width, int height)
{
    g.saveState();
    if (mEntry != nullptr)
    {
        const ConversionState state = mEntry->mState;
        if (mStyle != nullptr)
        {
            switch (state)
            {
            case kFailed:
                g.setColour(mStyle->mErrorColour);
                break;
            case kConvertedModified:
                g.setColour(mStyle->mWarningColour);
                break;
            case kConverted:
                g.setColour(mStyle->mSuccessColour);
                break;
            default:
                g.setColour(mStyle->mTextColour);
                break;
            }
        }
        else if (state == kFailed)
            g.setColour(juce::Colour(255, 0, 0));
        else if (state == kConvertedModified)
            g.setColour(juce::Colour(255, 175, 128));
        else if (state == kConverted)
            g.setColour(juce::Colour(0, 255, 0));
    }
    g.drawText(getUniqueName(), 25, 0, width, height, juce::Justification::centredLeft, true);
    g.restoreState();

    if (mStyle != nullptr)
    {
        const TreeViewStyle::Images& images = mStyle->mImages;
        const juce::Image& check =
            mIsPartiallySelected ? images.checkPartial : (mChecked ? images.checkOn : images.checkOff);
        DrawWholeImage(g, &check, 10, height / 4, height / 2, height / 2);
    }
}

void TreeViewItem::paintOpenCloseButton(juce::Graphics& g, const juce::Rectangle<float>& area,
                                        juce::Colour /*backgroundColour*/, bool /*isMouseOver*/)
{
    if (mStyle == nullptr)
        return;
    const float h = area.getHeight();
    DrawWholeImage(g, isOpen() ? &mStyle->mImages.opened : &mStyle->mImages.closed,
                   static_cast<int>(area.getX() + h / 2), static_cast<int>(h / 4), static_cast<int>(h / 2),
                   static_cast<int>(h / 2));
}

void TreeViewItem::itemClicked(const juce::MouseEvent& /*event*/)
{
    if (mEntry != nullptr)
        SetSelectedRecursively(!mChecked);
    UpdateSelectionStates();
    if (mListener != nullptr)
        mListener->TreeItemToggled(*this);
}

void TreeViewItem::SetSelectedRecursively(bool selected)
{
    if (mEntry != nullptr)
    {
        mEntry->mSelected = selected;
        mChecked = selected;
    }
    repaintItem();
    for (int i = 0; i < getNumSubItems(); ++i)
        if (TreeViewItem* item = GetSubTreeItem(i))
        {
            item->mIsPartiallySelected = false;
            item->SetSelectedRecursively(selected);
        }
}

void TreeViewItem::UpdateSelectionStates()
{
    for (TreeViewItem* item = this; item != nullptr; item = dynamic_cast<TreeViewItem*>(item->getParentItem()))
    {
        bool state = item->mChecked;
        bool partial = false;
        bool seenSelected = false;
        bool seenUnselected = false;
        for (int i = 0; i < item->getNumSubItems(); ++i)
        {
            const TreeViewItem* sub = item->GetSubTreeItem(i);
            if (sub == nullptr)
                break;
            state = sub->mChecked;
            (state ? seenSelected : seenUnselected) = true;
            if (sub->mIsPartiallySelected || (seenSelected && seenUnselected))
            {
                partial = true;
                break;
            }
        }
        item->mIsPartiallySelected = partial;
        if (item->mEntry != nullptr)
        {
            const bool selected = partial || state;
            item->mEntry->mSelected = selected;
            item->mChecked = selected;
        }
        item->repaintItem();
    }
}

void TreeViewItem::InitSelectionStates()
{
    for (int i = 0; i < getNumSubItems(); ++i)
    {
        juce::TreeViewItem* sub = getSubItem(i);
        if (sub->getNumSubItems() == 0)
        {
            UpdateSelectionStates();
            return;
        }
        if (auto* item = dynamic_cast<TreeViewItem*>(sub))
            item->InitSelectionStates();
    }
}

void TreeViewItem::DetachEntries()
{
    if (mEntry != nullptr && mEntry != mDetachedEntry.get())
    {
        mDetachedEntry = std::make_unique<ConversionEntry>(*mEntry);
        mEntry = mDetachedEntry.get();
    }
    for (int i = 0; i < getNumSubItems(); ++i)
        if (TreeViewItem* item = GetSubTreeItem(i))
            item->DetachEntries();
}

// TreeView ---------------------------------------------------------------------------------------

SmartComponent* TreeView::Create(const xml_tools::XmlNode* node, const std::string& name, BuildContext& context)
{
    const xml_tools::XmlNode* style = UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    auto view = std::make_unique<TreeView>(name);
    TreeViewStyle& look = view->mStyle;
    look.mTextColour = ColourAttribute("text-color", node, context);
    look.mSuccessColour = ColourAttribute("success-color", node, context);
    look.mWarningColour = ColourAttribute("warning-color", node, context);
    look.mErrorColour = ColourAttribute("error-color", node, context);

    look.mOpenedImage = AttributeText("img-opened", node, style, context);
    look.mClosedImage = AttributeText("img-closed", node, style, context);
    view->SetImage("img-opened", look.mOpenedImage);
    view->SetImage("img-closed", look.mClosedImage);
    const JuceBrivantLib::Button::SToggleAttribute checks = JuceBrivantLib::Button::GetToggleAttribute(node, context);
    look.mCheckOnImage = checks.imageOn;
    look.mCheckOffImage = checks.imageOff;
    look.mCheckPartialImage = checks.imageHoverOn;

    // Every item uses these images: their paths are resolved here once.
    for (std::string* image : {&look.mOpenedImage, &look.mClosedImage, &look.mCheckOnImage, &look.mCheckOffImage,
                               &look.mCheckPartialImage})
        *image = ResolvedImage(*image);
    look.LoadImages();
    return view.release();
}

TreeView::TreeView(const std::string& name) : SmartComponent(name)
{
    mTree.setDefaultOpenness(false);
    addAndMakeVisible(mTree);
}

TreeView::~TreeView()
{
    mTree.setRootItem(nullptr);
}

void TreeView::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    mTree.setVisible(true);
    // Over the element itself: its own bounds within its parent would shift the tree by the element's position.
    mTree.setBounds(getLocalBounds());
    mTree.repaint();
}

void TreeView::SetRootItem(TreeViewItem* root, bool rootVisible)
{
    mTree.setRootItem(nullptr);
    mRoot.reset(root);
    mTree.setRootItem(mRoot.get());
    mTree.setRootItemVisible(rootVisible);
    if (mRoot != nullptr)
        mRoot->InitSelectionStates();
}
} // namespace Brivant
