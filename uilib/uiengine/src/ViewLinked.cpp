/*
 * Keeps a group of parameters in step: when one changes, its value is copied to the others or used
 * to push them into ascending order, depending on the mode. Create reads the parameters and the
 * mode from the description, and two slots switch a single parameter or the whole link on and off.
 * Changes arrive in OnParameterChanged, which a busy flag protects from the changes it makes
 * itself.
 */
#include "uiengine/ViewLinked.h"

#include <cmath>

#include "description/BuildContext.h"
#include "uiengine/ParametersAttributes.h"
#include "basictools/CException.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
ViewLinked::ViewLinked(const std::string& name, IPresetManager* presetManager, IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& ids, SynchronousMode mode)
    : ISmartComponentListener(name), IViewControlled(generator, ids, nullptr), mPresetManager(presetManager), mMode(mode),
      mIds(ids)
{
    RegisterSlot("Parameter_NotifyIdx", kSignalIntInt,
                 std::function<void(int, int)>([this](int index, int active) { SetParamActive(index, active); }));
    RegisterSlot("ToggleLinkedViewActive", kSignalInt, std::function<void(int)>([this](int active) { SetLinkActive(active); }));
    for (int i = 0; i < GetNbParams(); ++i)
        SetParamActive(i, 1);
}

ViewLinked* ViewLinked::Create(const xml_tools::XmlNode* node, const std::string& name, IPresetManager* presetManager,
                               BuildContext& context)
{
    const ParameterAttributes attributes = ReadParametersAttributes(node, name, context);
    // A description with a single parameter may leave the list empty; its id then forms a group of
    // one.
    std::vector<uint32_t> ids = attributes.ids;
    if (ids.empty())
        ids.push_back(attributes.id);
    SynchronousMode mode = notified;
    if (const xml_tools::XmlAttribute* modeAttribute = node->first_attribute("mode"))
    {
        const std::string value = modeAttribute->value();
        if (value == "increasing")
            mode = increasing;
        else if (value != "notified")
            throw CException("Unknown mode " + value + " for ViewLinked", "Create", 104);
    }
    return new ViewLinked(name, presetManager, context.mGenerator, ids, mode);
}

void ViewLinked::SetLinkActive(int active)
{
    const bool wasActive = mLinkActive;
    mLinkActive = active > 0;
    // Only the step from off to on brings the group together. In notified mode the first active
    // parameter sets the others: 0.2 and 0.7 both become 0.2.
    if (!wasActive && mLinkActive)
        for (const uint32_t id : mIds)
            OnParameterChanged(id);
}

void ViewLinked::OnParameterChanged(uint32_t paramId)
{
    // Writing a parameter below can lead back here. Without mBusy one change could set off a chain
    // of further ones.
    if (!mLinkActive || mBusy)
        return;
    if (mIsPresetManagerBusy && mIsPresetManagerBusy())
        return;
    mBusy = true;
    const int changed = GetIndexFromParamId(paramId);
    BrivantLog("gui", kLogInfo, "Update view for param ", paramId, ", (idx:", changed, ") on component ", GetListenerName());
    // An index outside the group, or a parameter switched off, changes nothing in the others.
    if (changed >= 0 && changed < GetNbParams() && IsParamActive(changed))
    {
        const float value = GetParameterController(paramId).GetValue();
        for (int i = 0; i < GetNbParams(); ++i)
        {
            const uint32_t other = GetParamIdFromIndex(i);
            const float otherValue = GetParameterController(other).GetValue();
            if (mMode == notified)
            {
                if (i != changed && IsParamActive(i) && (otherValue != value || std::isnan(otherValue)))
                    SetParamValue(other, value, true);
            }
            else if (mMode == increasing)
            {
                // Keeps the values from falling as the index rises. With 0.2, 0.5 and 0.8, raising
                // the first to 0.6 lifts the second to 0.6 and leaves the third.
                if ((i > changed && otherValue < value) || (i < changed && otherValue > value))
                    SetParamValue(other, value, true);
            }
        }
    }
    mBusy = false;
}

} // namespace Brivant::JuceBrivantLib::DeclarativeUI
