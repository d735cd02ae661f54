#pragma once

#include <boost/signals2.hpp>

#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class Button;

/**
    The selector of a discrete parameter: shows the current item's text and opens a popup menu of
    the item texts; a display order can reorder and hide items.
*/
class Combobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTextChangedSignal = "TextChanged";
    static constexpr const char* kSwitchIdxSignal = "SwitchIdx";
    static constexpr const char* kSwitchToIdxSlot = "SwitchToIdx";
    static constexpr const char* kSetItemDisabledSlot = "SetItemDisabled";

    Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId);
    ~Combobox() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void OnParameterChanged(uint32_t paramId) override;
    virtual void UpdateTextValue();

    /** Item indices by display position, separated by "_"; throws on a malformed order. */
    void SetDisplayOrder(const std::string& order);
    /** Writes the item at the current display position to the parameter. */
    void SendSelectedValue();
    /** The item index shown, or -1. */
    int GetCurrentParamIndex();
    /** Sets the parameter to an item; an index outside the items is logged and ignored. */
    void SwitchToIdx(int itemIndex);
    void SetItemHeight(int height) { mItemHeight = height; }
    /** Sets or clears the disabled flag of a display position inside the list. */
    void SetItemDisabled(int position, bool disabled);

    /** Builds the combobox of a "combobox" element. */
    static Combobox* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder,
                            DeclarativeUI::BuildContext& context);

    int GetDisplayValue() const { return mDisplayValue; }
    const std::vector<int>& GetDisplayToParam() const { return mDisplayToParam; }
    const std::vector<int>& GetParamToDisplay() const { return mParamToDisplay; }

    int mMaxChars = -1;
    bool mHeader = true;
    bool mUsesIcon = false;
    int mItemHeight = -1;
    float mItemHeightRatio = 1.0f;
    std::string mDefaultText;
    std::string mHeaderName;
    bool mShowPopup = true;

    boost::signals2::signal<void(const std::string&)> mTextChanged;
    boost::signals2::signal<void(int)> mSwitchIdx;

protected:
    /** Steps 1 and 2 of a press: the right-click hook and the validity check; false stops the press. */
    bool AcceptPress(const juce::MouseEvent& event);
    /** The item count of the parameter. */
    int ItemCount();
    void ResetMaps(int count);

    int mDisplayValue = 0;
    std::vector<int> mParamToDisplay;
    std::vector<int> mDisplayToParam;
    std::vector<bool> mDisabled;
};

/**
    A combobox whose popup is a panel of the description holding one button per item
    ("<panel>_Item<n>") and optionally "<panel>_Close"; the panel closes 300 ms after a choice.
*/
class ComboboxCustom : public Combobox, public DeclarativeUI::ISmartComponentListener, public juce::Timer
{
public:
    ComboboxCustom(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId,
                   DeclarativeUI::SmartComponent* customComponent, int x, int y, bool relative);
    ~ComboboxCustom() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;
    virtual void ForgetCustomComponent();
    virtual void CloseCustomComponent();

    /** Builds the combobox of a "combobox-custom" element. */
    static ComboboxCustom* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder,
                                  DeclarativeUI::BuildContext& context);

    DeclarativeUI::SmartComponent* GetCustomComponent() const { return mCustom; }
    const std::vector<Button*>& GetItemButtons() const { return mItems; }
    float GetRelativeX() const { return mRelX; }
    float GetRelativeY() const { return mRelY; }

private:
    void BuildItemList();
    void StopListeningToItems();

    DeclarativeUI::SmartComponent* mCustom;
    float mRelX;
    float mRelY;
    bool mRelative;
    bool mPopupOpen = false;
    std::vector<Button*> mItems;
    Button* mClose = nullptr;
};
} // namespace Brivant::JuceBrivantLib
