/*
 * Joins a text box and a button, both found among the children by name, into an editable drop-down
 * of pack or type names. A click on the button reloads the names from the controller, runs a popup
 * menu and writes the chosen name into the text box. The text box holds the actual value, which
 * may be free text, while mSelectedIndex remembers the last item matched or picked. The
 * registration at the end lets the UI builder create it from a "browsercombobox" element.
 */
#include "browser/BrowserCombobox.h"

#include <algorithm>
#include <stdexcept>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "presets/IPresetManager.h"
#include "presets/browser/PresetBrowserController.h"
#include "basictools/CException.h"
#include "dialogs/OkCancelDialog.h"
#include "widgets/core/Button.h"
#include "widgets/core/TextBox.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr int kAnyPack = 2;
constexpr int kUserPacks = 1;
constexpr int kAnyKind = 2;
constexpr int kAnyInstrument = 20;
} // namespace

BrowserCombobox* BrowserCombobox::Create(const xml_tools::XmlNode* node, const std::string& name,
                                         IPresetManager& presetManager, const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const xml_tools::XmlAttribute* itemType = DeclarativeUI::UIBuilderUtils::GetAttribute("item-type", node, style);
    // This check has to stand before itemType->value(), which dereferences the pointer.
    xml_tools::RequiredAttribute(itemType, "item-type", "src/PresetBrowser/BrowserCombobox", 155);
    auto combobox = std::make_unique<BrowserCombobox>(name, &presetManager.GetPresetBrowserController());
    // The match is exact and case-sensitive; another value raises no error here and sets no item
    // type.
    const std::string type = itemType->value();
    if (type == "Types")
        combobox->SetItemType(kTypeItems);
    else if (type == "Packs")
        combobox->SetItemType(kPackItems);
    // The unique_ptr frees the combobox if an earlier step throws; from here on the caller owns
    // it.
    return combobox.release();
}

BrowserCombobox::BrowserCombobox(const std::string& name, PresetBrowserController* controller)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mController(controller)
{
}

BrowserCombobox::~BrowserCombobox()
{
    // The children were given a pointer to this object as their listener, so it is withdrawn
    // before the object goes away.
    StopListening();
}

void BrowserCombobox::StopListening()
{
    if (mTextBox != nullptr)
        mTextBox->RemoveListener(this);
    if (mButton != nullptr)
        mButton->RemoveListener(this);
}

void BrowserCombobox::UpdateAfterChildrenLoading()
{
    for (int i = 0; i < GetNumChildSmartComponents(); ++i)
    {
        SmartComponent* child = GetChildSmartComponent(i);
        if (child == nullptr)
            continue;
        const std::string childName = child->getName().toStdString();
        // The test for "text" comes first, so a child whose name contains both words is taken as
        // the text box. A matching name on a child of the wrong class throws while the interface
        // loads.
        if (childName.find("text") != std::string::npos)
        {
            auto* textBox = dynamic_cast<TextBox*>(child);
            if (textBox == nullptr)
                throw std::runtime_error("TextBox is nullptr");
            // If several children match, the last one wins and the earlier one stops reporting
            // here. Removing before adding also covers a second run over the same child.
            if (mTextBox != nullptr)
                mTextBox->RemoveListener(this);
            mTextBox = textBox;
            mTextBox->SetInputRestrictions(0, valid_chars);
            mTextBox->setEnabled(true);
            mTextBox->AddListener(this);
        }
        else if (childName.find("button") != std::string::npos)
        {
            auto* button = dynamic_cast<Button*>(child);
            if (button == nullptr)
                throw std::runtime_error("button is nullptr");
            if (mButton != nullptr)
                mButton->RemoveListener(this);
            mButton = button;
            mButton->AddListener(this);
        }
    }
}

void BrowserCombobox::Reload(bool allPacks)
{
    if (mController == nullptr)
        return;
    // The conditional operator binds more loosely than ||, so kAnyPack is used when either
    // allPacks or sound design mode holds. With no controller, or another item type, mItems keeps
    // its content.
    if (mItemType == kPackItems)
        mItems = mController->getPackNameList(allPacks || mController->isSoundDesignMode() ? kAnyPack : kUserPacks);
    else if (mItemType == kTypeItems)
        mItems = mController->getTypeNames(kAnyKind, kAnyInstrument);
}

void BrowserCombobox::ReloadItems()
{
    Reload(false);
}

void BrowserCombobox::ReloadItemsAllPacks()
{
    // The full list lasts only until the next SetText or button click, as both reload through
    // ReloadItems.
    Reload(true);
}

std::string BrowserCombobox::GetText() const
{
    return mTextBox != nullptr ? mTextBox->GetText() : std::string();
}

void BrowserCombobox::SetText(const std::string& text)
{
    ReloadItems();
    // Text that isn't listed is still shown but leaves mSelectedIndex alone. With items A and B
    // and index 1, setting X keeps index 1, and HasSelectedItemText returns false because B
    // differs from X.
    const auto found = std::find(mItems.begin(), mItems.end(), text);
    if (found != mItems.end())
        mSelectedIndex = static_cast<int>(found - mItems.begin());
    if (mTextBox != nullptr)
    {
        mTextBox->SetText(text);
        mTextBox->repaint();
    }
}

bool BrowserCombobox::HasSelectedItemText() const
{
    // The range is tested first because a reload can shorten mItems below the remembered index.
    // The text is compared because the user may have typed over the chosen item.
    return mSelectedIndex >= 0 && mSelectedIndex < static_cast<int>(mItems.size()) &&
           mItems[static_cast<size_t>(mSelectedIndex)] == GetText();
}

void BrowserCombobox::SetInputRestrictions(int maxLength, const std::string& allowed)
{
    // Has no effect until the text box is bound, and a later UpdateAfterChildrenLoading puts
    // valid_chars back.
    if (mTextBox != nullptr)
        mTextBox->SetInputRestrictions(maxLength, allowed);
}

void BrowserCombobox::ApplyMenuResult(int result)
{
    // Menu ids start at 1, so with 4 items only 1 to 4 are accepted and id 1 selects mItems[0]. A
    // dismissed menu gives 0 and changes neither index nor text.
    if (result <= 0 || result > static_cast<int>(mItems.size()))
        return;
    mSelectedIndex = result - 1;
    if (mTextBox != nullptr)
        mTextBox->SetText(mItems[static_cast<size_t>(mSelectedIndex)]);
}

void BrowserCombobox::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    // Clicks on the text box arrive here too and are ignored. The null test matters while no
    // button is bound, as a null component would then equal mButton.
    if (component == nullptr || component != mButton)
        return;
    // Cleared first because Reload may return without filling the list; the menu is then empty
    // instead of showing old names.
    mItems.clear();
    ReloadItems();
    juce::PopupMenu menu;
    for (size_t i = 0; i < mItems.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, mItems[i], true, static_cast<int>(i) == mSelectedIndex);
    menu.setLookAndFeel(&getLookAndFeel());
    const int result = menu.showMenu(juce::PopupMenu::Options()
                                         .withTargetComponent(this)
                                         .withMinimumWidth(getWidth())
                                         .withMaximumNumColumns(1)
                                         .withStandardItemHeight(getHeight()));
    ApplyMenuResult(result);
}

void BrowserCombobox::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent& event)
{
    // Passes a child's double click to the base class as if it had hit the combobox, with the
    // position converted to its own coordinates.
    SmartComponent::mouseDoubleClick(event.getEventRelativeTo(this));
}

void BrowserCombobox::enablementChanged()
{
    // When disabled, the button is hidden as well, while the text box stays visible and gives up
    // the focus.
    const bool enabled = isEnabled();
    if (mTextBox != nullptr)
    {
        mTextBox->setEnabled(enabled);
        mTextBox->SetFocus(enabled);
    }
    if (mButton != nullptr)
    {
        mButton->setEnabled(enabled);
        mButton->setVisible(enabled);
    }
    SmartComponent::enablementChanged();
}

BRIVANT_UI_REGISTRATION(preset_browser_combobox)
{
    using DeclarativeUI::ElementRegistry;
    using DeclarativeUI::UIBuilder;
    // The lambda runs for each element being built, not at registration. Create takes the manager
    // by reference, so a missing one is reported here with the element's name.
    ElementRegistry::RegisterComponent("browsercombobox", [](const xml_tools::XmlNode* node, const std::string& name,
                                                             UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        IPresetManager* manager = builder.GetPresetManager();
        if (manager == nullptr)
            throw std::runtime_error("No preset manager for " + name);
        return BrowserCombobox::Create(node, name, *manager, builder.GetBuildContext());
    });
}
} // namespace Brivant::JuceBrivantLib
