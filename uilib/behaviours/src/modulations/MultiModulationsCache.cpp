/*
 * Builds the modulation matrices from the description, checks that they agree in slot count, and
 * ties their parameters together. Create makes one matrix per description node and hands them to
 * the constructor, which moves them into mEntries and creates one ViewLinked per slot and
 * position. A matrix's index in mEntries is also its parameter's index in each link, and
 * SetCacheActive relies on this to switch both with one number.
 */
#include "modulations/MultiModulationsCache.h"

#include "description/BuildContext.h"
#include "description/UIBuilderUtils.h"
#include "uiengine/ViewLinked.h"
#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib
{
MultiModulationsCache::MultiModulationsCache(const std::string& name, IPresetManager* presetManager,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             std::vector<std::unique_ptr<ModulationsCache>> caches)
    : mPresetManager(presetManager)
{
    // From here on front() is valid; both sizes are read from it before the loop below moves the
    // matrices out and leaves null pointers in caches.
    if (caches.empty())
        BRIVANT_THROW("One ModulationCache is mandatory");
    const int32_t perSlot = caches.front()->mParamsPerSlot;
    if (perSlot <= 2)
        BRIVANT_THROW("Modulations parameters should be stored with src / dest / amount");
    const int32_t nbSlots = caches.front()->mNbSlots;
    for (auto& cache : caches)
    {
        if (cache->mNbSlots != nbSlots)
            BRIVANT_THROW("All ModulationCache should have the same size");
        // Each entry starts marked active, and GetActiveCache returns the first such entry, so
        // matrix 0 is the one shown until SetCacheActive is called.
        mEntries.push_back(Entry{true, std::move(cache)});
    }
    for (int32_t slot = 0; slot < nbSlots; ++slot)
    {
        for (int32_t position = 0; position < perSlot; ++position)
        {
            // One id per matrix, in mEntries order. With 4 parameters per slot, slot 2 and
            // position 1 give index 1 + 2 * 4 = 9 in a matrix, and the link is named
            // "..._Slot2_Param1".
            std::vector<uint32_t> ids;
            for (const Entry& entry : mEntries)
                ids.push_back(entry.cache->GetParamId(position + slot * entry.cache->mParamsPerSlot));
            const std::string linkName = name + "_Slot" + std::to_string(slot) + "_Param" + std::to_string(position);
            auto link = std::make_unique<DeclarativeUI::ViewLinked>(linkName, mPresetManager, generator, ids,
                                                                    DeclarativeUI::ViewLinked::notified);
            // Only the first matrix is linked until another one is activated.
            for (int k = 1; k < link->GetNbParams(); ++k)
                link->SetParamActive(k, 0);
            mLinks.push_back(std::move(link));
        }
    }
}

MultiModulationsCache::~MultiModulationsCache()
{
    // Links go before the matrices whose parameters they tie, each list from its last element. The
    // lifetime token is a member, so it expires after this body has run.
    while (!mLinks.empty())
        mLinks.pop_back();
    while (!mEntries.empty())
        mEntries.pop_back();
}

MultiModulationsCache* MultiModulationsCache::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                     IPresetManager* presetManager, DeclarativeUI::BuildContext& context)
{
    // Macro replacement for the array and its entries is given this copy, not the caller's
    // context.
    DeclarativeUI::BuildContext copy = context;
    std::vector<DeclarativeUI::NodeAliasMap> entries;
    if (const xml_tools::XmlNode* array = node->first_node(kArrayNode))
        entries = DeclarativeUI::UIBuilderUtils::ReplaceNodeGetListOfAliasMap(array, copy);
    else
        entries.push_back(DeclarativeUI::NodeAliasMap{{}, node});

    std::vector<std::unique_ptr<ModulationsCache>> caches;
    for (const DeclarativeUI::NodeAliasMap& entry : entries)
    {
        DeclarativeUI::UIBuilderUtils::ReplaceConstants(entry, copy.mMacros);
        const xml_tools::XmlNode* modulations = entry.node->first_node(ModulationsCache::kTag);
        if (modulations == nullptr)
            BRIVANT_THROW(std::string("Node (") + ModulationsCache::kTag + ") required not defined ");
        // Description order fixes the index later passed to SetCacheActive. If a later entry
        // throws, the matrices already built are freed with the vector.
        caches.emplace_back(ModulationsCache::Create(modulations, "Modulations", copy));
    }
    return new MultiModulationsCache(name, presetManager, context.mGenerator, std::move(caches));
}

std::vector<ModulationsCache*> MultiModulationsCache::GetAllCaches() const
{
    std::vector<ModulationsCache*> caches;
    for (const Entry& entry : mEntries)
        caches.push_back(entry.cache.get());
    return caches;
}

ModulationsCache* MultiModulationsCache::GetActiveCache() const
{
    for (const Entry& entry : mEntries)
        if (entry.active)
            return entry.cache.get();
    return nullptr;
}

bool MultiModulationsCache::IsEntryActive(int index) const
{
    return index >= 0 && index < static_cast<int>(mEntries.size()) && mEntries[static_cast<size_t>(index)].active;
}

void MultiModulationsCache::SetCacheActive(int index, int active)
{
    if (active != 0)
    {
        // Clearing all the flags first leaves at most one matrix active. A call with 0 skips this
        // and touches just the entry at index.
        for (Entry& entry : mEntries)
        {
            entry.active = false;
            entry.cache->mActive = false;
        }
    }
    if (index >= 0 && index < static_cast<int>(mEntries.size()))
    {
        Entry& entry = mEntries[static_cast<size_t>(index)];
        entry.active = active > 0;
        entry.cache->mActive = active > 0;
    }
    for (auto& link : mLinks)
        link->SetParamActive(index, active);
}
} // namespace Brivant::JuceBrivantLib
