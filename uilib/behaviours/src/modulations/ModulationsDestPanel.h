#pragma once

#include <boost/signals2.hpp>

#include <memory>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class ButtonControlled;
class Combobox;
class ModulationsCache;
class MultiModulationsCache;
class Slider;

/**
    Shows the modulation sources acting on one destination of the active matrix: each matrix slot
    that targets the destination gets one row (source selector, amount, optional second amount and
    quantize) bound to the slot's parameters; the first free row's selector claims a free slot when
    clicked. Publishes per destination whether any slot with a source targets it.
*/
class ModulationsDestPanel : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kTag = "modulations-dest-panel";
    static constexpr const char* kNbSrcMaxAttribute = "nb-src-max";
    static constexpr const char* kOneDestinationChangedSlot = "OneDestinationChanged";
    static constexpr const char* kOneSourceChangedSlot = "OneSourceChanged";
    static constexpr const char* kReloadFromDestIdxSlot = "ReloadFromDestIdx";
    static constexpr const char* kMidiLearnModeChangeSlot = "MIDILearn_ModeChange";
    static constexpr const char* kParameterNotifyIdxSlot = "Parameter_NotifyIdx";
    static constexpr const char* kIndicatorSignalPrefix = "IsModulationOnDestination_";

    /** One row of widgets and the matrix slot it shows (-1: free). */
    struct SSourceRow
    {
        int32_t slot = -1;
        Combobox* sourceSelector = nullptr;
        int32_t ownSourceParameter = -1;
        Slider* amount = nullptr;
        Slider* secondAmount = nullptr;
        ButtonControlled* quantize = nullptr;
    };

    ModulationsDestPanel(const std::string& name, MultiModulationsCache* multiCache, int maxSources);
    ~ModulationsDestPanel() override;

    /** Reads a "modulations-dest-panel" element; the multi cache comes from the build context. */
    static ModulationsDestPanel* Create(const xml_tools::XmlNode* node, const std::string& name,
                                        DeclarativeUI::BuildContext& context);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    /** Shows the slots of destination item index (-1: none). */
    void SetDestinationIdx(int destination);
    /** Emits every indicator signal. */
    void UpdateDestinationIndicators();
    /** 0 hides the free rows again; any other mode shows every row. */
    void SetMidiLearnMode(int mode);
    /** Clears a slot in the active matrix and frees the rows that showed it. */
    void RemoveSlot(int slot);

    const std::vector<SSourceRow>& GetRows() const { return mRows; }
    int GetCurrentDestination() const { return mCurrentDestination; }

private:
    /** The active matrix, or null (also once the multi cache is gone). */
    ModulationsCache* ActiveCache() const;
    void FreeRowsShowing(int slot);
    void ClearSlotQuietly(ModulationsCache& cache, int slot);
    void CompactRows();
    void AssignNewSlots(const std::vector<int>& slots);
    void ShowRow(SSourceRow& row, bool visible);

    MultiModulationsCache* mMultiModulationsCache;
    std::weak_ptr<void> mMultiLifetime;
    bool mIgnoreCacheSignals = false;
    int32_t mPendingSlot = -1;
    int32_t mMaxSources;
    int32_t mCurrentDestination = -1;
    std::vector<SSourceRow> mRows;
    std::vector<std::unique_ptr<boost::signals2::signal<void(int)>>> mIndicators;
};
} // namespace Brivant::JuceBrivantLib
