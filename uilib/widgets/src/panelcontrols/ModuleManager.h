#pragma once

#include <string>
#include <vector>

#include <boost/signals2.hpp>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    A container whose children are modules and whose parameters are positions: its width is split
    into one equal position per parameter, and each parameter's item says which module stands
    there. A module stands at one position at most; the empty index leaves a position empty.
    Every applied arrangement is announced through "ModuleChanged" (module, shown).
*/
class ModuleManager : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "modulemanager";
    static constexpr const char* kModuleChangedSignal = "ModuleChanged";

    /** At least two parameter ids; fewer throw. */
    ModuleManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& paramIds, int32_t emptyIndex);
    ~ModuleManager() override;

    /** Builds a "modulemanager" element. */
    static ModuleManager* Create(const xml_tools::XmlNode* node, const std::string& name,
                                 DeclarativeUI::BuildContext& context);

    /** Takes the children as modules and applies the initial arrangement. */
    void UpdateAfterChildrenLoading() override;
    /** Applies a position's new module and places every chosen module again. */
    void OnParameterChanged(uint32_t paramId) override;

    int32_t GetEmptyIndex() const { return mEmptyIndex; }
    const std::vector<int>& GetSelections() const { return mSelections; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetModules() const { return mModules; }

    boost::signals2::signal<void(int, int)> mModuleChanged;

private:
    int ItemOf(size_t position);

    int32_t mEmptyIndex;
    float mPositionWidthFraction = 0.0f;
    std::vector<uint32_t> mParamIds;
    std::vector<DeclarativeUI::SmartComponent*> mModules;
    std::vector<int> mSelections;
};
} // namespace Brivant::JuceBrivantLib
