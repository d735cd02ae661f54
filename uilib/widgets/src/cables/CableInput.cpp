/*
 * Lets the user pick a cable connection, held as an index parameter, from a right-click menu
 * instead of the combobox's own mouse handling. Create reads the none and bypass indices and the
 * submenus from the description, and AddSubMenu checks each submenu's item list against the
 * parameter's value count. On a right click, BuildMenu encodes parameter indices as menu results,
 * HandleMenuResult decodes the choice, and SelectItem passes it to the combobox. The input itself
 * shows no text.
 */
#include "cables/CableInput.h"

#include <climits>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ParametersAttributes.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/StlUtils.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

CableInput::CableInput(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       uint32_t parameterId)
    : Combobox(name, generator, parameterId), mParamId(parameterId)
{
    mText.clear();
}

// Turns a list such as "3_0_2" into the parameter indices 3, 0 and 2, keeping their order. More
// than itemCount pieces, or an index outside 0 to limit - 1, throws a CException that names the
// component and the caller given in where. Repeated indices are accepted while the count fits, and
// std::stoi throws its own exception for a piece that does not start with a number.
std::vector<int> CableInput::ReadDisplayOrder(const std::string& displayOrder, const std::string& componentName,
                                              int itemCount, int limit, const char* where)
{
    std::vector<std::string> pieces;
    stlutils::tokenize(displayOrder, pieces, "_", false);
    const std::string frame = "display-order " + displayOrder + " attribute on component " + componentName;
    if (static_cast<int>(pieces.size()) > itemCount)
        throw CException(frame + " not well formed (idxVstX_idxVstY_...)", where, __LINE__);
    std::vector<int> items;
    items.reserve(pieces.size());
    for (const std::string& piece : pieces)
    {
        const int index = std::stoi(piece);
        if (index < 0 || index >= limit)
            throw CException(frame + " out of order for indexParam " + std::to_string(index), where, __LINE__);
        items.push_back(index);
    }
    return items;
}

void CableInput::AddSubMenu(const std::string& title, const std::string& displayOrder)
{
    // The value count serves both as the most items a submenu may list and as the exclusive upper
    // bound of their indices.
    const int count = GetParameterController(mParamId).GetNbValues();
    mSubMenus.emplace_back(title, ReadDisplayOrder(displayOrder, getName().toStdString(), count, count, "AddSubMenu"));
}

void CableInput::mouseDown(const juce::MouseEvent& event)
{
    // Calls SmartComponent directly, so the combobox's own press handling does not run; mouseUp
    // does the same for the release.
    SmartComponent::mouseDown(event);
}

void CableInput::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    if (!event.mods.isRightButtonDown())
        return;
    // showAt blocks until the menu closes and returns 0 when it is dismissed without a choice.
    juce::PopupMenu menu = BuildMenu();
    HandleMenuResult(menu.showAt(this));
}

// Keeps the text empty whatever the value is, as the constructor does at the start.
void CableInput::UpdateTextValue()
{
    mText.clear();
}

juce::PopupMenu CableInput::BuildMenu()
{
    DeclarativeUI::IParameterController& controller = GetParameterController(mParamId);
    const std::vector<std::string> texts = controller.GetTextArray();
    const int current = controller.GetValueIndex();
    juce::PopupMenu menu;
    if (mHeader)
        menu.addSectionHeader(mHeaderName.empty() ? controller.GetDisplayName() : mHeaderName);
    for (const SubMenu& subMenu : mSubMenus)
    {
        juce::PopupMenu items;
        bool holdsCurrent = false;
        for (const int item : subMenu.second)
        {
            // An index beyond the text array gets an empty label instead of reading past the end.
            const std::string text = item < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(item)] : "";
            // The result is the parameter index shifted by kFirstItemResult, which keeps index 0
            // from being a bare 0; HandleMenuResult subtracts the same constant, so the two must
            // change together.
            items.addItem(item + kFirstItemResult, text, true, item == current);
            holdsCurrent = holdsCurrent || item == current;
        }
        // The last argument ticks the submenu itself, so the current connection can be found
        // without opening each one.
        menu.addSubMenu(subMenu.first, items, true, nullptr, holdsCurrent);
    }
    menu.addSeparator();
    // At most one of the two entries appears. With none index 0 and bypass index 5, a current
    // value of 3 offers the removal and a current value of 0 offers the bypass. A none index of -1
    // matches no value index, so the removal is then offered for each of them.
    if (current != mNoneIndex)
        menu.addItem(kRemoveResult, "Remove Connection");
    if (mBypassIndex != -1 && current == mNoneIndex)
        menu.addItem(kBypassResult, "Bypass Default Connection");
    return menu;
}

// The two fixed results are tested before the item range, so they are never decoded as items. A
// result that matches no branch changes nothing.
void CableInput::HandleMenuResult(int result)
{
    if (result == kBypassResult)
        SelectItem(mBypassIndex);
    else if (result == kRemoveResult)
        SelectItem(mNoneIndex);
    else if (result >= kFirstItemResult)
        SelectItem(result - kFirstItemResult);
}

// Takes a parameter index and translates it through mParamToDisplay to the display position.
// mDisplayValue has to be set before SendSelectedValue, which gets no argument.
void CableInput::SelectItem(int item)
{
    // An index outside the items (an input without none index) names no item: the combobox refuses it.
    mDisplayValue = item >= 0 && item < static_cast<int>(mParamToDisplay.size()) ? mParamToDisplay[static_cast<size_t>(item)]
                                                                                 : -1;
    SendSelectedValue();
}

CableInput* CableInput::Create(const xml_tools::XmlNode* node, const std::string& name,
                               DeclarativeUI::BuildContext& context)
{
    using DeclarativeUI::UIBuilderUtils::GetAttribute;
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    // Gives -1 when the attribute is not found, the value BuildMenu takes as no bypass. The whole
    // int range is accepted, so a written -1 means the same as leaving it out.
    const auto readIndex = [&](const char* attribute) {
        const xml_tools::XmlAttribute* a = GetAttribute(attribute, node, style);
        return a != nullptr ? CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX) : -1;
    };
    const int noneIndex = readIndex(kNoneIndexAttribute);
    const int bypassIndex = readIndex(kBypassIndexAttribute);
    // Held by unique_ptr because AddSubMenu can throw on a bad display order, which would
    // otherwise leak the input. The caller owns the released pointer.
    std::unique_ptr<CableInput> input = std::make_unique<CableInput>(name, context.mGenerator, parameters.id);
    input->SetNoneIndex(noneIndex);
    input->SetBypassIndex(bypassIndex);
    for (const xml_tools::XmlNode* child = node->first_node(kSubMenuTag); child != nullptr;
         child = child->next_sibling(kSubMenuTag))
    {
        const xml_tools::XmlAttribute* title = GetAttribute("title", child, style);
        const xml_tools::XmlAttribute* order = GetAttribute("display-order", child, style);
        // A submenu without a title or an order is skipped without an error.
        if (title != nullptr && order != nullptr)
            input->AddSubMenu(title->value(), order->value());
    }
    return input.release();
}
} // namespace Brivant::JuceBrivantLib
