/*
 * Shows the modulation sources that feed one destination as a fixed set of rows, each bound to a
 * slot of the active modulations cache. Changes in a cache arrive as signals and lead to
 * SetDestinationIdx, which collects the matching slots, reassigns the rows and rebinds their
 * widgets, and then to UpdateDestinationIndicators, which signals the destinations that have a
 * source. Clicking the empty row only claims a slot in the cache; the row is filled by the reload
 * that follows. The rows need their child widgets loaded before a destination is shown.
 */
#include "modulations/ModulationsDestPanel.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

#include "description/BuildContext.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"
#include "modulations/ModulationsCache.h"
#include "modulations/MultiModulationsCache.h"
#include "widgets/core/ButtonControlled.h"
#include "widgets/core/Combobox.h"
#include "widgets/core/Slider.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

ModulationsDestPanel::ModulationsDestPanel(const std::string& name, MultiModulationsCache* multiCache, int maxSources)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mMultiModulationsCache(multiCache), mMaxSources(maxSources)
{
    if (mMultiModulationsCache == nullptr)
        BRIVANT_THROW("Cannot use a ModulationsDestPanel widget " + name + " without defining a modulations on sharedcomponent");
    // The panel does not own the shared cache. The token tells it later whether the cache still
    // exists, and ActiveCache checks it before using the pointer.
    mMultiLifetime = mMultiModulationsCache->GetLifetimeToken();

    // Any slot change reloads the whole destination, so the slot number is not needed. The flag
    // mutes changes the panel makes itself in ClearSlotQuietly.
    const auto reloadUnlessIgnored = [this](int) {
        if (mIgnoreCacheSignals)
            return;
        SetDestinationIdx(mCurrentDestination);
        UpdateDestinationIndicators();
    };
    RegisterSlot(kOneDestinationChangedSlot, DeclarativeUI::kSignalInt, std::function<void(int)>(reloadUnlessIgnored));
    RegisterSlot(kOneSourceChangedSlot, DeclarativeUI::kSignalInt, std::function<void(int)>(reloadUnlessIgnored));
    RegisterSlot(kReloadFromDestIdxSlot, DeclarativeUI::kSignalInt, std::function<void(int)>([this](int destination) {
                     SetDestinationIdx(destination);
                     UpdateDestinationIndicators();
                 }));
    RegisterSlot(kMidiLearnModeChangeSlot, DeclarativeUI::kSignalInt,
                 std::function<void(int)>([this](int mode) { SetMidiLearnMode(mode); }));
    RegisterSlot(kParameterNotifyIdxSlot, DeclarativeUI::kSignalIntInt, std::function<void(int, int)>([this](int index, int active) {
                     if (mMultiLifetime.expired())
                         return;
                     mMultiModulationsCache->SetCacheActive(index, active);
                     UpdateDestinationIndicators();
                 }));

    // Every cache is connected, not just the active one, so switching caches needs no
    // reconnection; a cache whose active flag is off sends nothing. Each signal is joined to the
    // slot of the same name, so the two sets of names must stay equal.
    for (ModulationsCache* cache : mMultiModulationsCache->GetAllCaches())
    {
        DeclarativeUI::SignalConnector connector(cache, this);
        for (const char* signal : {ModulationsCache::kOneDestinationChangedSignal, ModulationsCache::kOneSourceChangedSignal})
            if (!connector.Connect(signal, signal))
                BRIVANT_THROW(std::string("Cannot connect signal ") + signal + " from ModulationsCache to slot " + signal +
                              " from ModulationsDestPanel");
    }

    ModulationsCache* active = mMultiModulationsCache->GetActiveCache();
    const int destinations = active != nullptr ? active->GetNbDestinations() : 0;
    for (int d = 0; d < destinations; ++d)
    {
        // The signal is registered by address. Holding it through a pointer keeps that address
        // valid when the vector grows.
        mIndicators.push_back(std::make_unique<boost::signals2::signal<void(int)>>());
        RegisterSignal(kIndicatorSignalPrefix + std::to_string(d), DeclarativeUI::kSignalInt, mIndicators.back().get());
    }
}

ModulationsDestPanel::~ModulationsDestPanel()
{
    // Selectors destroyed earlier were set to null by onSmartComponentDeleted, so only living ones
    // are touched here.
    for (SSourceRow& row : mRows)
        if (row.sourceSelector != nullptr)
            row.sourceSelector->RemoveListener(this);
    mMultiModulationsCache = nullptr;
    for (auto& indicator : mIndicators)
        indicator->disconnect_all_slots();
    mIndicators.clear();
    mRows.clear();
}

ModulationsDestPanel* ModulationsDestPanel::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                   DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlAttribute* count = xml_tools::RequiredAttribute(node, kNbSrcMaxAttribute);
    return new ModulationsDestPanel(name, context.mMultiModulationsCache, CheckedNumbers::ReadInt(count->value(), INT_MIN, INT_MAX));
}

ModulationsCache* ModulationsDestPanel::ActiveCache() const
{
    return mMultiModulationsCache != nullptr && !mMultiLifetime.expired() ? mMultiModulationsCache->GetActiveCache() : nullptr;
}

// Finds the row widgets by name, counting from 1: a panel called "Mod" needs "Mod_Src1" and
// "Mod_Amount1", while "Mod_Amount1_Bis" and "Mod_Quantize1" may be absent. A required child that
// is missing or of the wrong type throws. A maximum of 0 or less gives no rows.
void ModulationsDestPanel::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    const auto required = [&](const std::string& childName) {
        SmartComponent* child = FindChildComponent(childName, true);
        if (child == nullptr)
            BRIVANT_THROW("The widget " + name + " should have a child called " + childName);
        return child;
    };
    for (int i = 1; i <= mMaxSources; ++i)
    {
        const std::string number = std::to_string(i);
        SSourceRow row;
        row.sourceSelector = dynamic_cast<Combobox*>(required(name + "_Src" + number));
        if (row.sourceSelector == nullptr)
            BRIVANT_THROW("The widget " + name + " should have a child called " + name + "_Src" + number);
        row.sourceSelector->AddListener(this);
        // Remembered so that SetDestinationIdx can give the selector its own parameter back once
        // the row is empty.
        row.ownSourceParameter = static_cast<int32_t>(row.sourceSelector->GetParamIdFromIndex(0));
        row.amount = dynamic_cast<Slider*>(required(name + "_Amount" + number));
        if (row.amount == nullptr)
            BRIVANT_THROW("The widget " + name + " should have a child called " + name + "_Amount" + number);
        row.secondAmount = dynamic_cast<Slider*>(FindChildComponent(name + "_Amount" + number + "_Bis", true));
        row.quantize = dynamic_cast<ButtonControlled*>(FindChildComponent(name + "_Quantize" + number, true));
        mRows.push_back(row);
    }
}

void ModulationsDestPanel::InitAfterAllGUILoaded(SmartComponent*)
{
    // Starts on destination 1, since cleared slots hold destination 0.
    SetDestinationIdx(1);
    UpdateDestinationIndicators();
}

void ModulationsDestPanel::FreeRowsShowing(int slot)
{
    for (SSourceRow& row : mRows)
        if (row.slot == slot)
            row.slot = -1;
}

// Without the flag, the signals raised by clearing would start a reload in the middle of the
// SetDestinationIdx loop that calls this. Rows showing the slot are released as well, so none
// keeps pointing at a cleared slot.
void ModulationsDestPanel::ClearSlotQuietly(ModulationsCache& cache, int slot)
{
    mIgnoreCacheSignals = true;
    cache.ClearSlot(slot);
    mIgnoreCacheSignals = false;
    FreeRowsShowing(slot);
}

void ModulationsDestPanel::RemoveSlot(int slot)
{
    if (ModulationsCache* cache = ActiveCache())
        ClearSlotQuietly(*cache, slot);
}

// The second amount slider is only enabled or disabled, not opened or closed like the others.
// Absent optional widgets are skipped.
void ModulationsDestPanel::ShowRow(SSourceRow& row, bool visible)
{
    const auto toggle = [visible](SmartComponent* widget) {
        if (widget == nullptr)
            return;
        if (visible)
            widget->OpenComponent("");
        else
            widget->CloseComponent("");
    };
    toggle(row.sourceSelector);
    toggle(row.amount);
    if (row.secondAmount != nullptr)
        row.secondAmount->setEnabled(visible);
    toggle(row.quantize);
}

// Moves the occupied rows to the front in their existing order, so slots 5, none, 7 become 5, 7,
// none. All rows are then hidden, and the caller reopens those it needs.
void ModulationsDestPanel::CompactRows()
{
    std::vector<int32_t> held;
    for (const SSourceRow& row : mRows)
        if (row.slot != -1)
            held.push_back(row.slot);
    for (size_t k = 0; k < mRows.size(); ++k)
        mRows[k].slot = k < held.size() ? held[k] : -1;
    for (SSourceRow& row : mRows)
        ShowRow(row, false);
}

// A slot that already has a row stays there, so rows do not jump when a source is added. With rows
// 5, 7, none and slots 2, 5, 7, only slot 2 is placed, in the third row.
void ModulationsDestPanel::AssignNewSlots(const std::vector<int>& slots)
{
    for (const int slot : slots)
    {
        const bool shown = std::any_of(mRows.begin(), mRows.end(), [slot](const SSourceRow& row) { return row.slot == slot; });
        if (shown)
            continue;
        const auto free = std::find_if(mRows.begin(), mRows.end(), [](const SSourceRow& row) { return row.slot == -1; });
        if (free != mRows.end())
            free->slot = slot;
    }
}

// Rebuilds the rows in a fixed order: collect the destination's slots, release rows whose slot has
// moved elsewhere, compact, then place new slots. Releasing has to come before placing, or the
// freed rows could not be reused. This can also write to the cache, as slots beyond the number of
// rows are cleared.
void ModulationsDestPanel::SetDestinationIdx(int destination)
{
    BrivantLog("gui", kLogInfo, "ModulationsDestPanel - set destination idx = ", destination);
    mCurrentDestination = destination;
    ModulationsCache* cache = ActiveCache();
    if (destination != -1 && cache != nullptr)
    {
        const int perSlot = cache->mParamsPerSlot;
        std::vector<int> collected;
        for (int slot = 0; slot < cache->mNbSlots; ++slot)
        {
            // A freshly claimed slot has source 0, so for destination 0 IsSlotUsed would report it
            // as free; the pending slot is therefore accepted without that test. The value -1
            // matches no slot.
            if ((slot != mPendingSlot && !cache->IsSlotUsed(slot)) || cache->GetDestinationIndex(slot) != destination)
                continue;
            // Lower slot numbers win: with 2 rows and matching slots 1, 4 and 6, slot 6 is
            // cleared.
            if (static_cast<int>(collected.size()) < static_cast<int>(mRows.size()))
                collected.push_back(slot);
            else
            {
                BrivantLog("gui", kLogWarning,
                           "Cannot add another modulations sources on the panel which has reach is maximum of available slot - "
                           "delete slot on cache");
                ClearSlotQuietly(*cache, slot);
            }
        }
        for (SSourceRow& row : mRows)
        {
            if (row.slot != -1 && cache->GetDestinationIndex(row.slot) != destination)
            {
                BrivantLog("gui", kLogWarning, "Slot idx ", row.slot, " is no more affected to the current destination - clean it");
                row.slot = -1;
            }
        }
        CompactRows();
        AssignNewSlots(collected);
        for (SSourceRow& row : mRows)
        {
            if (row.sourceSelector == nullptr)
                continue;
            if (row.slot == -1)
            {
                // An empty row returns to its own parameter, so its selector no longer edits the
                // slot it showed before. It stays hidden unless the loop at the end opens it.
                if (row.sourceSelector->GetParamIdFromIndex(0) != static_cast<uint32_t>(row.ownSourceParameter))
                    row.sourceSelector->SetParamIds({static_cast<uint32_t>(row.ownSourceParameter)});
                continue;
            }
            ShowRow(row, true);
            // At 4 parameters per slot, slot 5 starts at position 20, with its amount at 22 and
            // quantize at 23. Both amount sliders edit the same parameter.
            const int base = row.slot * perSlot;
            const uint32_t source = cache->GetParamId(base);
            if (row.sourceSelector->GetParamIdFromIndex(0) == source)
                continue;
            row.sourceSelector->SetParamIds({source});
            row.amount->SetParamIds({cache->GetParamId(base + 2)});
            if (row.secondAmount != nullptr)
                row.secondAmount->SetParamIds({cache->GetParamId(base + 2)});
            // A matrix without a fourth parameter per slot leaves the quantize button as it is.
            if (row.quantize != nullptr && perSlot > 3)
                row.quantize->SetParamIds({cache->GetParamId(base + 3)});
        }
    }
    // Only the first empty row gets its selector opened, as the place to add the next source. When
    // all rows are taken, none is opened.
    for (SSourceRow& row : mRows)
    {
        if (row.slot == -1 && row.sourceSelector != nullptr)
        {
            row.sourceSelector->OpenComponent("");
            break;
        }
    }
    mPendingSlot = -1;
}

void ModulationsDestPanel::UpdateDestinationIndicators()
{
    ModulationsCache* cache = ActiveCache();
    if (cache == nullptr)
        return;
    const int destinations = cache->GetNbDestinations();
    // GetNbDestinations returns -1 for a matrix without slots; the lower limit of 0 keeps that
    // from becoming a huge vector size.
    std::vector<int> counts(static_cast<size_t>(std::max(destinations, 0)), 0);
    for (int slot = 0; slot < cache->mNbSlots; ++slot)
    {
        const int d = cache->GetDestinationIndex(slot);
        // A slot without a source modulates nothing, so it does not light its destination even
        // when IsSlotUsed counts it as used.
        if (d < 0 || cache->GetSourceIndex(slot) == 0)
            continue;
        if (d < destinations)
            ++counts[static_cast<size_t>(d)];
    }
    // Destinations beyond the signals made at construction have no indicator.
    const size_t shown = std::min(counts.size(), mIndicators.size());
    for (size_t d = 0; d < shown; ++d)
        (*mIndicators[d])(counts[d] > 0 ? 1 : 0);
}

void ModulationsDestPanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    ModulationsCache* cache = ActiveCache();
    if (cache == nullptr)
        return;
    for (SSourceRow& row : mRows)
    {
        // Rows with a used slot are passed over, because their selector edits the bound source
        // parameter directly.
        if (row.slot != -1 && cache->IsSlotUsed(row.slot))
            continue;
        if (row.sourceSelector == component)
        {
            // With a full matrix this is -1. SetModulation then refuses the slot and writes
            // nothing, and -1 also means that no slot is pending.
            mPendingSlot = cache->FindFirstFreeSlot();
            cache->SetModulation(mPendingSlot, 0, mCurrentDestination);
            return;
        }
        BrivantLog("gui", kLogWarning, "You should not be able to click on a slot which is not the first empty on modulations dest panel");
    }
}

void ModulationsDestPanel::onSmartComponentDeleted(SmartComponent* component)
{
    // Nulling the pointer keeps the reload, the click handler and the destructor from touching a
    // selector that is gone.
    for (SSourceRow& row : mRows)
        if (row.sourceSelector == component)
            row.sourceSelector = nullptr;
}

void ModulationsDestPanel::SetMidiLearnMode(int mode)
{
    // Leaving learn mode reloads the destination, which hides the unused rows again. Any other
    // mode shows every row, including those without a slot.
    if (mode == 0)
    {
        SetDestinationIdx(mCurrentDestination);
        return;
    }
    for (SSourceRow& row : mRows)
        ShowRow(row, true);
}
} // namespace Brivant::JuceBrivantLib
