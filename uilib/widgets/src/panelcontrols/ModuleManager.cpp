/*
 * Shows child components side by side in equal slots, one slot per parameter, with each
 * parameter's item picking a child by its index. UpdateAfterChildrenLoading collects the children
 * first and then runs OnParameterChanged once per parameter, so start-up and later changes share
 * one path. mSelections remembers the item last applied to each slot, while ItemOf reads the
 * current parameter value; the difference between the two tells which module has to be hidden.
 */
#include "panelcontrols/ModuleManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"
#include "core/DiscreteItems.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

ModuleManager::ModuleManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds, int32_t emptyIndex)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mEmptyIndex(emptyIndex), mParamIds(paramIds)
{
    if (mParamIds.size() < 2)
        BRIVANT_THROW("Module Manager - This component must contain at least two modules");
    // Starting at the empty index makes the first non-empty item of each position count as a
    // change.
    mSelections.assign(mParamIds.size(), mEmptyIndex);
    RegisterSignal(kModuleChangedSignal, DeclarativeUI::kSignalIntInt, &mModuleChanged);
}

ModuleManager::~ModuleManager()
{
    mModuleChanged.disconnect_all_slots();
}

int ModuleManager::ItemOf(size_t position)
{
    return GetParameterController(mParamIds[position]).GetValueIndex();
}

void ModuleManager::UpdateAfterChildrenLoading()
{
    mModules.clear();
    for (int i = 0; i < GetNumChildSmartComponents(); ++i)
    {
        SmartComponent* module = GetChildSmartComponent(i);
        module->setAlwaysOnTop(true);
        mModules.push_back(module);
    }
    mPositionWidthFraction = 1.0f / static_cast<float>(mParamIds.size());
    for (const uint32_t id : mParamIds)
        OnParameterChanged(id);
    // OnParameterChanged hides only a module that a position held before, so children that no
    // position chose are hidden here.
    for (size_t k = 0; k < mModules.size(); ++k)
    {
        bool chosen = false;
        for (size_t p = 0; p < mParamIds.size() && !chosen; ++p)
            chosen = ItemOf(p) == static_cast<int>(k);
        if (!chosen)
            mModules[k]->setVisible(false);
    }
}

void ModuleManager::OnParameterChanged(uint32_t paramId)
{
    const auto it = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    const auto count = static_cast<int>(mModules.size());
    const int item = it != mParamIds.end() ? GetParameterController(paramId).GetValueIndex() : mEmptyIndex;
    // The empty index is exempt from the upper limit, so it may lie past the last child. A
    // rejected change leaves mSelections and the layout as they were.
    if (it == mParamIds.end() || (item > count - 1 && item != mEmptyIndex))
    {
        BrivantLog("parameters", kLogError, "Module Manager - Incorrect index value");
        return;
    }
    const auto position = static_cast<size_t>(it - mParamIds.begin());
    const int previous = mSelections[position];
    mSelections[position] = item;

    if (item != previous && item != mEmptyIndex)
    {
        // The module leaves any other position that held it.
        const float emptyValue = DiscreteItems::ValueOfItem(mEmptyIndex, count);
        for (size_t other = 0; other < mParamIds.size(); ++other)
        {
            if (other == position || ItemOf(other) != item)
                continue;
            SetParamValue(mParamIds[other], emptyValue, false);
            // With the cleared position recorded, a later notification for it sees no change and
            // does not hide the module that has just moved away. With empty index 0 and selections
            // {2, 1}, setting position 1 to item 2 gives {0, 2} and hides module 1.
            mSelections[other] = mEmptyIndex;
        }
    }
    if (item != previous && previous != mEmptyIndex && previous >= 0 && previous < count)
    {
        // Hiding comes before the placement loop, which shows the module again if a position still
        // picks it.
        mModules[static_cast<size_t>(previous)]->setVisible(false);
        mModuleChanged(previous, 0);
    }

    const auto positionWidth = static_cast<float>(getWidth()) * mPositionWidthFraction;
    // All occupied positions are placed again, so each call also emits (module, 1) for modules
    // that did not move. At width 400 with two positions, position 1 starts at x = 200; y and size
    // are kept.
    for (size_t p = 0; p < mParamIds.size(); ++p)
    {
        const int k = ItemOf(p);
        if (k == mEmptyIndex || k < 0 || k >= count)
            continue;
        SmartComponent* module = mModules[static_cast<size_t>(k)];
        const int x = static_cast<int>(static_cast<float>(p) * positionWidth);
        module->setTopLeftPosition(x, module->getY());
        SetChildRelativeBounds(module, x, module->getY(), module->getWidth(), module->getHeight());
        module->setVisible(true);
        mModuleChanged(k, 1);
    }
    repaint();
}

ModuleManager* ModuleManager::Create(const xml_tools::XmlNode* node, const std::string& name,
                                     DeclarativeUI::BuildContext& context)
{
    int32_t emptyIndex = 0;
    if (const xml_tools::XmlAttribute* a = node->first_attribute("empty-index"))
        emptyIndex = CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX);
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    std::vector<uint32_t> ids = parameters.ids;
    // A single id still ends in the constructor's exception, which demands at least two.
    if (ids.empty())
        ids.push_back(parameters.id);
    return new ModuleManager(name, context.mGenerator, ids, emptyIndex);
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_module_manager)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        ModuleManager::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* { return ModuleManager::Create(node, name, builder.GetBuildContext()); });
}
