#pragma once

#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}
class Button;
class IPresetManager;
class PresetBrowserController;
class TextBox;

/**
    An editable choice of a preset's type or pack: a text box (child named with "text") in which a
    new name may be typed and a button (child named with "button") that pops up the names the
    catalogue knows. The lists are read from the controller each time they are needed.
*/
class BrowserCombobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    /** What the list holds. */
    enum ItemType
    {
        kTypeItems = 0,
        kPackItems = 1,
        kNoItems = 2
    };

    /** The builder's function of "browsercombobox": "item-type" ("Types" or "Packs") is required. */
    static BrowserCombobox* Create(const xml_tools::XmlNode* node, const std::string& name, IPresetManager& presetManager,
                                   const DeclarativeUI::BuildContext& context);

    BrowserCombobox(const std::string& name, PresetBrowserController* controller);
    ~BrowserCombobox() override;

    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    void SetItemType(int type) { mItemType = type; }
    int GetItemType() const { return mItemType; }
    /** Refills the list from the catalogue: user packs (every pack in sound design mode) or used type names. */
    void ReloadItems();
    /** As ReloadItems, but every pack, factory and user. */
    void ReloadItemsAllPacks();
    /** The text box's text; empty without a text box. */
    std::string GetText() const;
    /** Reloads the list, selects the first item equal to text (when listed) and shows text. */
    void SetText(const std::string& text);
    /** True when the selected item is valid and equals the text box's text. */
    bool HasSelectedItemText() const;
    /** Restricts the text box's input (maxLength 0: no limit). */
    void SetInputRestrictions(int maxLength, const std::string& allowed);

    const std::vector<std::string>& GetItems() const { return mItems; }
    int GetSelectedIndex() const { return mSelectedIndex; }
    TextBox* GetTextBox() const { return mTextBox; }
    Button* GetButton() const { return mButton; }

    /** Applies the result of the popup menu: r > 0 picks item r - 1, 0 changes nothing. */
    void ApplyMenuResult(int result);

private:
    void Reload(bool allPacks);
    void StopListening();

    TextBox* mTextBox = nullptr;
    Button* mButton = nullptr;
    int mSelectedIndex = -1;
    PresetBrowserController* mController;
    std::vector<std::string> mItems;
    int mItemType = kNoItems;
};
} // namespace Brivant::JuceBrivantLib
