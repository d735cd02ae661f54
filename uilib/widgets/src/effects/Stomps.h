#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    A row of effect slots. Slot n shows one of the described children whose names begin with
    "Effect" and end with the digit n, the one chosen by the slot's parameter; choosing an effect
    another slot holds swaps the two slots, so no effect is chosen twice.
*/
class Stomps : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "stomps";

    Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<uint32_t>& ids, int nbEffects);
    ~Stomps() override = default;

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void OnParameterChanged(uint32_t paramId) override;

    const std::vector<std::vector<SmartComponent*>>& GetEffectGroups() const { return mEffectGroups; }
    bool IsReady() const { return mReady; }

    /** Builds the slots of a "stomps" element. */
    static Stomps* Create(const xml_tools::XmlNode* node, const std::string& name,
                          DeclarativeUI::BuildContext& context);

private:
    std::vector<std::vector<SmartComponent*>> mEffectGroups;
    int mNbEffects;
    std::vector<uint32_t> mSlotParamIds;
    std::map<uint32_t, float> mLastValues;
    bool mReady = false;
};

/** A plain component carrying the numbers of the two slots a cable joins. */
class StompCable : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kTag = "stomp-cable";

    StompCable(const std::string& name, int fromSlot, int toSlot)
        : SmartComponent(name), mFromSlot(fromSlot), mToSlot(toSlot)
    {
    }

    int GetFromSlot() const { return mFromSlot; }
    int GetToSlot() const { return mToSlot; }

    /** Builds the cable of a "stomp-cable" element. */
    static StompCable* Create(const xml_tools::XmlNode* node, const std::string& name);

private:
    int mFromSlot;
    int mToSlot;
};
} // namespace Brivant::JuceBrivantLib
