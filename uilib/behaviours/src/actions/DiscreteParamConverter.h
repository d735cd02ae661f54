#pragma once

#include <boost/signals2.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** The value emitted for one item of a discrete parameter; only the fields of the converter's type are used. */
struct DiscreteItem
{
    std::string mString;
    std::string mColor;
    int32_t mInt = 0;
};

/**
    Turns the current item of a discrete parameter into a text, a text with a number, a colour
    text or a number, emitted on a signal once the interface is loaded and on every change.
*/
class DiscreteParamConverter : public DeclarativeUI::IViewControlled,
                               public DeclarativeUI::Signals,
                               public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kTag = "discrete_param_converter";
    static constexpr const char* kTypeAttribute = "type";
    static constexpr const char* kChildNode = "child";
    static constexpr const char* kStringAttribute = "string";
    static constexpr const char* kColorAttribute = "color";
    static constexpr const char* kIntAttribute = "int";

    static constexpr const char* kStringIntChangedSignal = "StringIntChanged";
    static constexpr const char* kStringChangedSignal = "StringChanged";
    static constexpr const char* kColorChangedSignal = "ColorChanged";
    static constexpr const char* kIntChangedSignal = "IntChanged";

    enum ConversionType
    {
        kString = 0,
        kColor = 1,
        kInt = 2,
        kStringInt = 3
    };

    DiscreteParamConverter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                           ConversionType type, const std::vector<DiscreteItem>& items);
    ~DiscreteParamConverter() override;

    /** Reads a "discrete_param_converter" element; throws on every description error. */
    static DiscreteParamConverter* Create(const xml_tools::XmlNode* node, const std::string& name,
                                          DeclarativeUI::BuildContext& context);

    /** Emits the entry of the bound parameter's current item. */
    void OnParameterChanged(uint32_t paramId) override;
    /** Emits the current item once the whole interface is built and connected. */
    void onAllComponentsLoaded() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    ConversionType GetConversionType() const { return mType; }
    const std::vector<DiscreteItem>& GetItems() const { return mItems; }

private:
    ConversionType mType;
    std::vector<DiscreteItem> mItems;
    boost::signals2::signal<void(const std::string&, int)> mStringIntChanged;
    boost::signals2::signal<void(const std::string&)> mStringChanged;
    boost::signals2::signal<void(const std::string&)> mColorChanged;
    boost::signals2::signal<void(int)> mIntChanged;
};
} // namespace Brivant::JuceBrivantLib
