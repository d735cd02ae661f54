#pragma once

#include <string>
#include <utility>
#include <vector>

#include "widgets/core/Combobox.h"

namespace Brivant::JuceBrivantLib
{
/**
    An input socket of a cable panel: a combobox bound to the input's parameter that shows no text
    and offers, on a right click, a menu of outputs in sub-menus, removal and bypass.
*/
class CableInput : public Combobox
{
public:
    static constexpr const char* kTag = "cableinput";
    static constexpr const char* kNoneIndexAttribute = "none-index";
    static constexpr const char* kBypassIndexAttribute = "bypass-index";
    static constexpr const char* kSubMenuTag = "submenu";
    /** Menu results: bypass, removal, and the first item (result - kFirstItemResult is the item). */
    static constexpr int kBypassResult = 1;
    static constexpr int kRemoveResult = 2;
    static constexpr int kFirstItemResult = 10;

    /** A titled list of item indices. */
    using SubMenu = std::pair<std::string, std::vector<int>>;

    CableInput(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId);
    ~CableInput() override = default;

    /** Builds a "cableinput" element with its "submenu" children. */
    static CableInput* Create(const xml_tools::XmlNode* node, const std::string& name,
                              DeclarativeUI::BuildContext& context);

    /** The component handling only: the combobox popup never opens. */
    void mouseDown(const juce::MouseEvent& event) override;
    /** The component handling, then the input's menu on a right click. */
    void mouseUp(const juce::MouseEvent& event) override;
    /** Shows no text. */
    void UpdateTextValue() override;

    /** Adds a sub-menu of the items listed in displayOrder ("idxVstX_idxVstY_..."). */
    void AddSubMenu(const std::string& title, const std::string& displayOrder);
    void SetNoneIndex(int index) { mNoneIndex = index; }
    void SetBypassIndex(int index) { mBypassIndex = index; }

    /** The right-click menu for the current item. */
    juce::PopupMenu BuildMenu();
    /** Applies a result of that menu; anything else (a dismissed menu) changes nothing. */
    void HandleMenuResult(int result);

    uint32_t GetParamId() const { return mParamId; }
    int GetNoneIndex() const { return mNoneIndex; }
    int GetBypassIndex() const { return mBypassIndex; }
    const std::vector<SubMenu>& GetSubMenus() const { return mSubMenus; }

    /** The item indices of displayOrder, checked against the item count and a limit; throws located at where. */
    static std::vector<int> ReadDisplayOrder(const std::string& displayOrder, const std::string& componentName,
                                             int itemCount, int limit, const char* where);

private:
    /** Selects item through the combobox's selected entry. */
    void SelectItem(int item);

    uint32_t mParamId;
    std::vector<SubMenu> mSubMenus;
    int mNoneIndex = -1;
    int mBypassIndex = -1;
};
} // namespace Brivant::JuceBrivantLib
