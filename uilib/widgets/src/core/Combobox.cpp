#include "widgets/core/Combobox.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "description/PixelMath.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/StlUtils.h"
#include "widgets/core/Button.h"
#include "core/ParameterBindingAttributes.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilderUtils::GetAttribute;

namespace
{
const char* const kLogContinuation = "\n[LOG] ## ";

float ItemValue(int item, int count)
{
    return count <= 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(count - 1);
}

int ItemOfValue(float value, int count)
{
    return count < 1 ? 0 : juce::jmin(count - 1, static_cast<int>(value * static_cast<float>(count)));
}

double Evaluate(const xml_tools::XmlAttribute* attribute, const DeclarativeUI::BuildContext& context)
{
    return DeclarativeUI::ExpressionEvaluator(DeclarativeUI::ReplaceAll(std::string(attribute->value()), context.mMacros))
        .evaluate(context.mNumericConstants);
}
} // namespace

Combobox::Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId)
    : SmartComponent(name), IViewControlled(generator, parameterId, this)
{
    CheckParameterIsDiscrete(parameterId);
    mClickOnMouseDown = true;
    RegisterSignal(kTextChangedSignal, DeclarativeUI::kSignalString, &mTextChanged);
    RegisterSignal(kSwitchIdxSignal, DeclarativeUI::kSignalInt, &mSwitchIdx);
    RegisterSlot(kSwitchToIdxSlot, DeclarativeUI::kSignalInt, std::function<void(int)>([this](int i) { SwitchToIdx(i); }));
    RegisterSlot(kSetItemDisabledSlot, DeclarativeUI::kSignalIntInt,
                 std::function<void(int, int)>([this](int position, int disabled) { SetItemDisabled(position, disabled != 0); }));
    const int count = ItemCount();
    mDisabled.assign(static_cast<size_t>(juce::jmax(count, 0)), false);
    ResetMaps(count);
    mDisplayValue = 0;
    OnParameterChanged(parameterId);
    UpdateTextValue();
    mShowParamTooltip = false;
}

Combobox::~Combobox()
{
    mTextChanged.disconnect_all_slots();
    mSwitchIdx.disconnect_all_slots();
}

int Combobox::ItemCount()
{
    return static_cast<int>(GetParameterController().GetTextArray().size());
}

void Combobox::ResetMaps(int count)
{
    mParamToDisplay.resize(static_cast<size_t>(juce::jmax(count, 0)));
    mDisplayToParam.resize(static_cast<size_t>(juce::jmax(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        mParamToDisplay[static_cast<size_t>(i)] = i;
        mDisplayToParam[static_cast<size_t>(i)] = i;
    }
}

void Combobox::SetItemDisabled(int position, bool disabled)
{
    if (position >= 0 && position < static_cast<int>(mDisabled.size()))
        mDisabled[static_cast<size_t>(position)] = disabled;
}

void Combobox::UpdateAfterChildrenLoading()
{
    if (mItemHeight > 0 && getHeight() > 0)
        mItemHeightRatio = static_cast<float>(mItemHeight) / static_cast<float>(getHeight());
}

void Combobox::SetDisplayOrder(const std::string& order)
{
    std::fill(mParamToDisplay.begin(), mParamToDisplay.end(), -1);
    std::fill(mDisplayToParam.begin(), mDisplayToParam.end(), -1);
    std::vector<std::string> numbers;
    stlutils::tokenize(order, numbers, "_", false);
    const std::string frame = "display-order " + order + " attribute on component " + getName().toStdString();
    if (numbers.size() > mParamToDisplay.size())
        throw CException(frame + " not well formed (idxVstX_idxVstY_...)", "SetDisplayOrder", __LINE__);
    for (size_t j = 0; j < numbers.size(); ++j)
    {
        const int k = std::stoi(numbers[j]);
        if (static_cast<unsigned>(k) >= mParamToDisplay.size())
            throw CException(frame + " out of order for indexParam " + std::to_string(k), "SetDisplayOrder", __LINE__);
        if (j >= mDisplayToParam.size())
            throw CException(frame + " out of order for indexDisplay " + std::to_string(j), "SetDisplayOrder", __LINE__);
        mParamToDisplay[static_cast<size_t>(k)] = static_cast<int>(j);
        mDisplayToParam[j] = k;
    }
    OnParameterChanged(0);
}

void Combobox::OnParameterChanged(uint32_t /*paramId*/)
{
    const int count = ItemCount();
    if (static_cast<int>(mParamToDisplay.size()) != count)
        ResetMaps(count);
    float value = GetParameterController().GetValue();
    if (value < 0.0f || value > 1.0f)
    {
        BrivantLog("gui", kLogError, value < 0.0f ? "Combobox updated to a negative value" : "Combobox updated to a > 1 value",
                   kLogContinuation, "getName() = ", getName().toStdString(), kLogContinuation, "param_value = ", value);
        value = value < 0.0f ? 0.0f : 1.0f;
    }
    mDisplayValue = mParamToDisplay.empty() ? 0 : mParamToDisplay[static_cast<size_t>(ItemOfValue(value, count))];
    UpdateTextValue();
}

int Combobox::GetCurrentParamIndex()
{
    if (mDisplayValue == -1)
        return -1;
    if (mDisplayToParam.empty() && mDisplayValue == 0)
        return 0;
    if (mDisplayValue < 0 || mDisplayValue >= static_cast<int>(mDisplayToParam.size()))
    {
        BrivantLog("parameters", kLogError, "Combobox::UpdateTextValue failed - invalid mDisplayValue", kLogContinuation,
                   "mDisplayValue = ", mDisplayValue, kLogContinuation, "mDisplayToParam.size() = ", mDisplayToParam.size());
        return -1;
    }
    return mDisplayToParam[static_cast<size_t>(mDisplayValue)];
}

void Combobox::UpdateTextValue()
{
    const int k = GetCurrentParamIndex();
    if (k == -1)
    {
        repaint();
        return;
    }
    const std::vector<std::string> texts = GetParameterController().GetTextArray();
    if (k >= 0 && k < static_cast<int>(texts.size()))
    {
        const std::string& entry = texts[static_cast<size_t>(k)];
        std::string text = entry;
        if (mMaxChars != -1 && static_cast<int>(text.size()) > mMaxChars)
            text = text.substr(0, static_cast<size_t>(juce::jmax(mMaxChars, 0)));
        mText = mDefaultText.empty() ? text : mDefaultText;
        mTextChanged(entry);
        mSwitchIdx(k);
    }
    else
        BrivantLog("parameters", kLogError, "Combobox::UpdateTextValue failed", kLogContinuation, "paramIdx = ", k,
                   kLogContinuation, "getName() = ", getName().toStdString(), kLogContinuation,
                   "GetParameterController().GetTextArray().size() = ", texts.size());
    repaint();
}

bool Combobox::AcceptPress(const juce::MouseEvent& event)
{
    DeclarativeUI::IParameterController& controller = GetParameterController();
    if (controller.HandleMouseDown(event.mods.isRightButtonDown()))
        return false;
    if (!isEnabled() || !controller.IsValid() || controller.GetTextArray().empty())
    {
        BrivantLog("parameters", kLogError, "", kLogContinuation, "isEnabled() = ", isEnabled() ? 1 : 0, kLogContinuation,
                   "GetParameterController().IsValid() = ", controller.IsValid() ? 1 : 0);
        return false;
    }
    return true;
}

void Combobox::mouseDown(const juce::MouseEvent& event)
{
    if (!AcceptPress(event))
        return;
    SmartComponent::mouseDown(event);
    if (!mShowPopup)
        return;
    DeclarativeUI::IParameterController& controller = GetParameterController();
    const std::vector<std::string> texts = controller.GetTextArray();
    juce::PopupMenu menu;
    if (mHeader)
        menu.addSectionHeader(mHeaderName.empty() ? controller.GetDisplayName() : mHeaderName);
    const int rowHeight = mItemHeight > 0 ? static_cast<int>(static_cast<float>(getHeight()) * mItemHeightRatio) : getHeight();
    std::vector<std::unique_ptr<Button>> rows;
    for (size_t i = 0; i < mDisplayToParam.size(); ++i)
    {
        const int k = mDisplayToParam[i];
        // The item count may have changed since the maps were built.
        if (k < 0 || k >= static_cast<int>(texts.size()))
            continue;
        const std::string& text = texts[static_cast<size_t>(k)];
        const int id = static_cast<int>(i) + 1;
        const bool current = static_cast<int>(i) == mDisplayValue;
        if (!mUsesIcon)
        {
            const bool disabled = i < mDisabled.size() && mDisabled[i];
            menu.addItem(id, text, !disabled, current);
            continue;
        }
        auto row = std::make_unique<Button>(text, false);
        row->mFont = mFont;
        row->mHoverColour = mHoverColour;
        row->setRepaintsOnMouseActivity(mHoverColour.getAlpha() != 0);
        row->SetTextColour(mTextColour);
        row->mIgnoreAlphaHitTest = true;
        row->setEnabled(true);
        if (current)
            row->mBackgroundColour = mHoverColour;
        row->mText = text;
        menu.addCustomItem(id, *row, getWidth(), rowHeight, true);
        rows.push_back(std::move(row));
    }
    menu.setLookAndFeel(&getLookAndFeel());
    const int result = mItemHeight > 0 ? menu.showAt(this, 0, 0, 1, rowHeight) : menu.showAt(this);
    if (result > 0)
    {
        mDisplayValue = result - 1;
        SendSelectedValue();
    }
}

void Combobox::SendSelectedValue()
{
    DeclarativeUI::IParameterController& controller = GetParameterController();
    const int count = ItemCount();
    int k = 0;
    if (!mDisplayToParam.empty())
    {
        if (mDisplayValue < 0 || mDisplayValue >= static_cast<int>(mDisplayToParam.size()) ||
            mDisplayToParam[static_cast<size_t>(mDisplayValue)] < 0 ||
            mDisplayToParam[static_cast<size_t>(mDisplayValue)] >= count)
        {
            BrivantLog("parameters", kLogError, "Combobox::SendSelectedValue failed - invalid mDisplayValue", kLogContinuation,
                       "mDisplayValue = ", mDisplayValue, kLogContinuation, "getName() = ", getName().toStdString());
            return;
        }
        k = mDisplayToParam[static_cast<size_t>(mDisplayValue)];
    }
    const float value = ItemValue(k, count);
    controller.BeginEdit();
    if (value != controller.GetValue())
        SetActiveParamsValue(value, true);
    controller.EndEdit();
    mValueChangedWithParamId(static_cast<int>(controller.GetParamId()), value);
}

void Combobox::SwitchToIdx(int itemIndex)
{
    const int count = ItemCount();
    if (itemIndex < 0 || (count > 0 && itemIndex >= count))
    {
        BrivantLog("parameters", kLogError, "Combobox::SwitchToIdx failed - invalid index", kLogContinuation,
                   "index = ", itemIndex, kLogContinuation, "getName() = ", getName().toStdString());
        return;
    }
    const float value = ItemValue(itemIndex, count);
    SetActiveParamsValue(value, true);
    mValueChangedWithParamId(static_cast<int>(GetParameterController().GetParamId()), value);
}

void Combobox::DrawComponent(juce::Graphics& g)
{
    juce::Image* image = GetBackgroundImage();
    SmartComponent::DrawComponent(g);
    if (GetNbParams() == 0 || !GetMidiAssignable(GetParamIdFromIndex(0)).PaintMidiHighlight(g))
        return;
    if (image != nullptr && image->isValid())
        g.drawImage(*image, 0, 0, getWidth(), getHeight(), 0, 0, image->getWidth(), image->getHeight(), true);
    else
        g.fillRect(getLocalBounds());
}

Combobox* Combobox::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder,
                           DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes attributes = DeclarativeUI::ReadParametersAttributes(node, name, context);
    auto combobox = std::make_unique<Combobox>(name, &builder, attributes.id);
    ApplyParameterBindingAttributes(node, name, context, attributes, combobox.get());
    combobox->InitMidiAssignables(builder.GetMidiAssignmentManager(), combobox.get());
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(node);
    const auto boolean = [&](const xml_tools::XmlAttribute* a) { return xml_tools::ParseBoolAttribute(a->value(), tag, a->name()); };
    if (const auto* a = GetAttribute("nb-char-max", node, style))
    {
        combobox->mMaxChars = CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX);
        combobox->UpdateTextValue();
    }
    if (const auto* a = GetAttribute("item-height", node, style)) combobox->mItemHeight = DeclarativeUI::ToPixels(Evaluate(a, context));
    if (const auto* a = GetAttribute("header", node, style)) combobox->mHeader = boolean(a);
    if (const auto* a = GetAttribute("default-text", node, style))
    {
        combobox->mDefaultText = a->value();
        combobox->UpdateTextValue();
    }
    if (const auto* a = GetAttribute("uses-icon", node, style)) combobox->mUsesIcon = boolean(a);
    if (const auto* a = GetAttribute("header-name", node, style)) combobox->mHeaderName = a->value();
    if (const auto* a = GetAttribute("display-order", node, style)) combobox->SetDisplayOrder(a->value());
    if (const auto* a = GetAttribute("show-popup", node, style)) combobox->mShowPopup = boolean(a);
    if (context.mParamTooltipManager != nullptr && attributes.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(combobox.get(), combobox.get());
    return combobox.release();
}

// ComboboxCustom -----------------------------------------------------------------------------

ComboboxCustom::ComboboxCustom(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                               uint32_t parameterId, SmartComponent* customComponent, int x, int y, bool relative)
    : Combobox(name, generator, parameterId),
      ISmartComponentListener(name + "_Listener"),
      mCustom(customComponent),
      mRelX(static_cast<float>(x)),
      mRelY(static_cast<float>(y)),
      mRelative(relative)
{
    if (mCustom == nullptr)
        throw CException("The window associated to ComboboxCustom " + name +
                             " has not been found. It needs to be defined in the root XML",
                         "ComboboxCustom", __LINE__);
    mCustom->AddListener(this);
    if (auto* close = dynamic_cast<Button*>(mCustom->FindChildComponent(mCustom->getName().toStdString() + "_Close", true)))
    {
        mClose = close;
        mClose->AddListener(this);
    }
    try
    {
        BuildItemList();
    }
    catch (...)
    {
        StopListeningToItems();
        if (mClose != nullptr)
            mClose->RemoveListener(this);
        mCustom->RemoveListener(this);
        throw;
    }
}

ComboboxCustom::~ComboboxCustom()
{
    stopTimer();
    StopListeningToItems();
    if (mCustom != nullptr)
        mCustom->RemoveListener(this);
    if (mClose != nullptr)
        mClose->RemoveListener(this);
}

void ComboboxCustom::StopListeningToItems()
{
    for (Button* item : mItems)
        item->RemoveListener(this);
    mItems.clear();
}

void ComboboxCustom::BuildItemList()
{
    StopListeningToItems();
    const int count = ItemCount();
    for (int i = 1; i <= count; ++i)
    {
        const std::string itemName = mCustom->getName().toStdString() + "_Item" + std::to_string(i);
        auto* item = dynamic_cast<Button*>(mCustom->FindChildComponent(itemName, true));
        if (item == nullptr)
            throw CException("The item has not been defined " + itemName + " for component " + getName().toStdString(),
                             "BuildItemList", __LINE__);
        item->AddListener(this);
        mItems.push_back(item);
    }
}

void ComboboxCustom::UpdateAfterChildrenLoading()
{
    Combobox::UpdateAfterChildrenLoading();
    if (mCustom == nullptr)
        return;
    juce::Component* parent = mCustom->getParentComponent();
    if (getParentComponent() == nullptr || parent == nullptr)
        throw CException("Shoud never happened, a component has always a parent", "UpdateAfterChildrenLoading", __LINE__);
    const juce::Point<int> p = parent->getLocalPoint(getParentComponent(), getPosition());
    float x = mRelX;
    float y = mRelY;
    if (x == -1.0f && y == -1.0f)
    {
        x = static_cast<float>(p.x);
        y = static_cast<float>(p.y - mCustom->getHeight());
    }
    else if (mRelative)
    {
        x += static_cast<float>(p.x);
        y += static_cast<float>(p.y);
    }
    const auto fixed = [](float v) {
        char text[64];
        std::snprintf(text, sizeof(text), "%f", static_cast<double>(v));
        return std::string(text);
    };
    const std::string name = getName().toStdString();
    const int pw = parent->getWidth();
    const int ph = parent->getHeight();
    if (x < 0.0f)
        throw CException("Custom Component not well positionned - x:" + fixed(x), "UpdateAfterChildrenLoading", __LINE__);
    if (x + static_cast<float>(mCustom->getWidth()) > static_cast<float>(pw))
        throw CException("Custom Component too large - x:" + fixed(x) + " w:" + std::to_string(mCustom->getWidth()) +
                             " pw:" + std::to_string(pw) + " for component " + name,
                         "UpdateAfterChildrenLoading", __LINE__);
    if (y < 0.0f)
        throw CException("Custom Component not well positionned - y:" + fixed(y), "UpdateAfterChildrenLoading", __LINE__);
    if (y + static_cast<float>(mCustom->getHeight()) > static_cast<float>(ph))
        throw CException("Custom Component too high - y:" + fixed(y) + " h:" + std::to_string(mCustom->getHeight()) +
                             " ph:" + std::to_string(ph) + " for component " + name,
                         "UpdateAfterChildrenLoading", __LINE__);
    mRelX = pw > 0 ? x / static_cast<float>(pw) : 0.0f;
    mRelY = ph > 0 ? y / static_cast<float>(ph) : 0.0f;
}

void ComboboxCustom::mouseDown(const juce::MouseEvent& event)
{
    if (!AcceptPress(event))
        return;
    mPopupOpen = true;
    SmartComponent::mouseDown(event);
    if (mCustom == nullptr)
        return;
    if (static_cast<int>(mItems.size()) != ItemCount())
        BuildItemList();
    for (size_t i = 0; i < mItems.size(); ++i)
        mItems[i]->SetToggleState(static_cast<int>(i) == mDisplayValue);
    mCustom->OpenComponent("");
    if (juce::Component* parent = mCustom->getParentComponent())
        mCustom->setTopLeftPosition(static_cast<int>(static_cast<float>(parent->getWidth()) * mRelX),
                                    static_cast<int>(static_cast<float>(parent->getHeight()) * mRelY));
}

void ComboboxCustom::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& /*event*/)
{
    if (mPopupOpen && mCustom != nullptr)
    {
        if (component == mCustom || (mClose != nullptr && component == mClose))
            mCustom->CloseComponent("");
        else
            for (size_t i = 0; i < mItems.size(); ++i)
                if (component == mItems[i])
                {
                    mDisplayValue = static_cast<int>(i);
                    SendSelectedValue();
                    startTimer(300);
                    break;
                }
    }
    mPopupOpen = false;
}

void ComboboxCustom::onSmartComponentDeleted(SmartComponent* /*component*/)
{
    ForgetCustomComponent();
}

void ComboboxCustom::ForgetCustomComponent()
{
    // Called while a listened component is being destroyed: all of them are still alive here.
    StopListeningToItems();
    if (mClose != nullptr)
        mClose->RemoveListener(this);
    if (mCustom != nullptr)
        mCustom->RemoveListener(this);
    mCustom = nullptr;
    mClose = nullptr;
}

void ComboboxCustom::timerCallback()
{
    CloseCustomComponent();
}

void ComboboxCustom::CloseCustomComponent()
{
    stopTimer();
    if (mCustom != nullptr)
        mCustom->CloseComponent("");
}

ComboboxCustom* ComboboxCustom::Create(const xml_tools::XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes attributes = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const xml_tools::XmlAttribute* custom = GetAttribute("custom-comp", node, style);
    xml_tools::RequiredAttribute(custom, "custom-comp");
    const std::string customName = custom->value();
    if (context.mRoot == nullptr || context.mRoot->GetNumChildSmartComponents() == 0)
        throw CException("The RootComponent has not yet loaded its children so the custom component " + customName +
                             " cannot be found. \nPlease move the custom component definition outside of this component",
                         "Create", __LINE__);
    SmartComponent* panel = context.mRoot->FindChildComponent(customName, true);
    if (panel == nullptr)
        throw CException("The custom component " + customName + " has not been found.", "Create", __LINE__);
    double x = -1.0;
    double y = -1.0;
    bool relative = false;
    if (const auto* a = GetAttribute("custom-comp-x-rel", node, style))
    {
        x = DeclarativeUI::ToPixels(Evaluate(a, context));
        relative = true;
    }
    if (const auto* a = GetAttribute("custom-comp-x", node, style)) x = DeclarativeUI::ToPixels(Evaluate(a, context));
    if (const auto* a = GetAttribute("custom-comp-y-rel", node, style))
    {
        y = DeclarativeUI::ToPixels(Evaluate(a, context));
        relative = true;
    }
    if (const auto* a = GetAttribute("custom-comp-y", node, style)) y = DeclarativeUI::ToPixels(Evaluate(a, context));
    auto combobox = std::make_unique<ComboboxCustom>(name, &builder, attributes.id, panel, static_cast<int>(x),
                                                     static_cast<int>(y), relative);
    ApplyParameterBindingAttributes(node, name, context, attributes, combobox.get());
    return combobox.release();
}

BRIVANT_UI_REGISTRATION(widgets_combobox)
{
    using Node = const xml_tools::XmlNode*;
    using DeclarativeUI::ElementRegistry;
    using DeclarativeUI::UIBuilder;
    ElementRegistry::RegisterComponent("combobox", [](Node node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return Combobox::Create(node, name, builder, builder.GetBuildContext());
    });
    ElementRegistry::RegisterComponent("combobox-custom",
                                       [](Node node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                                           return ComboboxCustom::Create(node, name, builder, builder.GetBuildContext());
                                       });
}
} // namespace Brivant::JuceBrivantLib
