#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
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

/** The cable images and slot width of an "effect-pedals" element. */
struct EffectPedalsAttributes
{
    std::string cableInPath;
    std::vector<std::string> cableOutPaths;
    std::vector<std::string> cableDirectOutPaths;
    std::vector<std::string> cableLinkPaths;
    std::string noStompPath;
    std::string noStompDirectPath;
    int slotWidth = 0;
};

/**
    An effect chain shown as a pedalboard: position 0 holds an optional pedal, positions 1 to N
    effect slots, joined by cable images from an input, between the positions in use, and to an
    output. The pedal and effect artwork are the described children ("Pedal" and "Effect" in their
    names); the cables are created here. Which pedal, effects and cables show follows the bound
    parameters: the output mode, the pedal, then one parameter per slot.
*/
class EffectPedals : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "effect-pedals";

    EffectPedals(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids, const EffectPedalsAttributes& attributes);
    ~EffectPedals() override = default;

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void OnParameterChanged(uint32_t paramId) override;
    /** Shows the cables of the positions in use. */
    void UpdateCables();

    const std::vector<SmartComponent*>& GetPedals() const { return mPedals; }
    const std::vector<SmartComponent*>& GetEffects() const { return mEffects; }
    const std::vector<int>& GetChain() const { return mChain; }
    float GetSlotWidth() const { return mSlotWidth; }
    int GetPositionCount() const { return mPositionCount; }
    SmartComponent* GetInCable(int p) const { return At(mInCables, p); }
    SmartComponent* GetOutCable(int p) const { return At(mOutCables, p); }
    SmartComponent* GetDirectOutCable(int p) const { return At(mDirectOutCables, p); }
    SmartComponent* GetLinkCable(int p, int q) const;
    SmartComponent* GetNoStompCable() const { return mNoStompCable; }
    SmartComponent* GetNoStompDirectCable() const { return mNoStompDirectCable; }
    /** Every cable component, for checking which are shown. */
    std::vector<SmartComponent*> GetAllCables() const;

    static EffectPedalsAttributes ReadAttributes(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context);
    /** Builds the pedalboard of an "effect-pedals" element. */
    static EffectPedals* Create(const xml_tools::XmlNode* node, const std::string& name,
                                DeclarativeUI::BuildContext& context);

private:
    static SmartComponent* At(const std::vector<SmartComponent*>& list, int index)
    {
        return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
    }
    int ValueIndex(uint32_t id);
    /** Creates a cable with its image, places it and hands it to the registry. */
    SmartComponent* AddCable(std::unique_ptr<SmartComponent> cable, const std::string& image,
                             const std::function<juce::Rectangle<int>(int, int)>& bounds, int zOrder, bool toBack);

    std::vector<SmartComponent*> mPedals;
    std::vector<SmartComponent*> mEffects;
    float mSlotWidth;
    int mPositionCount;
    std::vector<int> mChain;
    std::string mCableInPath;
    std::vector<std::string> mCableOutPaths;
    std::vector<std::string> mCableDirectOutPaths;
    std::vector<std::string> mCableLinkPaths;
    std::string mNoStompPath;
    std::string mNoStompDirectPath;
    std::vector<SmartComponent*> mInCables;
    std::vector<SmartComponent*> mOutCables;
    std::vector<SmartComponent*> mDirectOutCables;
    std::vector<std::vector<SmartComponent*>> mLinkCables;
    SmartComponent* mNoStompCable = nullptr;
    SmartComponent* mNoStompDirectCable = nullptr;
    std::unique_ptr<SmartComponent> mPendingNoStomp;
    std::unique_ptr<SmartComponent> mPendingNoStompDirect;
    uint32_t mOutputParamId;
    uint32_t mPedalParamId;
    std::vector<uint32_t> mSlotParamIds;
};
} // namespace Brivant::JuceBrivantLib
