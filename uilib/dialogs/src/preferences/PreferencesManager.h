#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    The user preferences a description binds to parameters: whether animations are shown and
    whether tooltips are shown. A change of the show-animation parameter switches every animation
    of the description's actions on or off.
*/
class PreferencesManager : public DeclarativeUI::IViewControlled
{
public:
    enum Kind
    {
        kShowAnimation = 0,
        kShowTooltip = 1
    };

    static constexpr const char* kPreferencesTag = "preferences";
    static constexpr const char* kShowAnimationTag = "show-animation";
    static constexpr const char* kShowTooltipTag = "show-tooltip";

    /** context (not owned) is the builder's, through which the description's actions are reached. */
    PreferencesManager(DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& parameterIds,
                       std::map<int, uint32_t> bindings, DeclarativeUI::BuildContext* context);
    ~PreferencesManager() override = default;

    void OnParameterChanged(uint32_t paramId) override;

    /** Builds the manager of a "preferences" node. */
    static PreferencesManager* Create(const xml_tools::XmlNode* node, const std::string& name,
                                      DeclarativeUI::BuildContext& context);

    const std::map<int, uint32_t>& GetBindings() const { return mBindings; }

private:
    std::map<int, uint32_t> mBindings;
    DeclarativeUI::BuildContext* mContext;
};
} // namespace Brivant::JuceBrivantLib
