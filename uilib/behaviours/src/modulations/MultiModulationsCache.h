#pragma once

#include <memory>
#include <string>
#include <vector>

#include "description/xml/xml_tools.h"
#include "modulations/ModulationsCache.h"

namespace Brivant::JuceBrivantLib
{
class IPresetManager;
namespace DeclarativeUI
{
struct BuildContext;
class IParameterControllerGenerator;
class ViewLinked;
} // namespace DeclarativeUI

/**
    The modulation matrices of an interface, all of the same number of slots: one of them is the
    active one that the panels show, and links keep the matching parameters of the matrices marked
    active for linking equal, slot by slot and position by position.
*/
class MultiModulationsCache
{
public:
    static constexpr const char* kTag = "multimodulations";
    static constexpr const char* kName = "MultiModulations";
    static constexpr const char* kArrayNode = "array";

    MultiModulationsCache(const std::string& name, IPresetManager* presetManager,
                          DeclarativeUI::IParameterControllerGenerator* generator,
                          std::vector<std::unique_ptr<ModulationsCache>> caches);
    virtual ~MultiModulationsCache();
    MultiModulationsCache(const MultiModulationsCache&) = delete;
    MultiModulationsCache& operator=(const MultiModulationsCache&) = delete;

    /** Reads a "multimodulations" element: one matrix per copy of its "array" child, else its own. */
    static MultiModulationsCache* Create(const xml_tools::XmlNode* node, const std::string& name,
                                         IPresetManager* presetManager, DeclarativeUI::BuildContext& context);

    /** Every matrix, active or not, in description order. */
    std::vector<ModulationsCache*> GetAllCaches() const;
    /** The first matrix marked active, or null. */
    ModulationsCache* GetActiveCache() const;
    /** A non-zero active makes the matrix at index the only active one; 0 deactivates it. The links follow. */
    void SetCacheActive(int index, int active);

    bool IsEntryActive(int index) const;
    const std::vector<std::unique_ptr<DeclarativeUI::ViewLinked>>& GetLinks() const { return mLinks; }
    /** Expires when the multi cache is destroyed. */
    std::weak_ptr<void> GetLifetimeToken() const { return mLifetime; }

private:
    struct Entry
    {
        bool active = true;
        std::unique_ptr<ModulationsCache> cache;
    };

    IPresetManager* mPresetManager;
    std::vector<Entry> mEntries;
    std::vector<std::unique_ptr<DeclarativeUI::ViewLinked>> mLinks;
    std::shared_ptr<void> mLifetime = std::make_shared<int>(0);
};
} // namespace Brivant::JuceBrivantLib
