/*
 * Keeps raw pointers to the preset browser and its filter components as they are handed in, one
 * setter per group. A setter that gets null for a mandatory component throws std::runtime_error
 * before it stores anything, so an earlier registration survives a failed call. The instrument
 * setter also adapts its component to the model it was given. Readers check AllGridsRegistered
 * before they rely on the grids.
 */
#include "presets/browser/BrowserRegistrations.h"

#include <stdexcept>

#include "uiengine/SmartComponent.h"
#include "presetfiles/InstrumentTable.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/SmartFilledComponent.h"
#include "dialogs/OkCancelDialog.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr int kPlaylistNameLength = 21;
} // namespace

BrowserRegistrations::BrowserRegistrations(const PresetDatabaseModel& model) : mModel(model)
{
}

void BrowserRegistrations::SetPresetBrowser(PresetBrowser* browser)
{
    if (browser == nullptr)
        throw std::runtime_error("Failed to load preset browser");
    mPresetBrowser = browser;
}

void BrowserRegistrations::SetPackFilters(SmartFilledComponent* factoryPacks, SmartFilledComponent* userPacks)
{
    // Both are tested before either is stored, so the pair changes together or not at all.
    if (factoryPacks == nullptr || userPacks == nullptr)
        throw std::runtime_error("Failed to load mandatory banks filters");
    mFactoryPacks = factoryPacks;
    mUserPacks = userPacks;
}

void BrowserRegistrations::SetTypesFilter(SmartFilledComponent* types)
{
    if (types == nullptr)
        throw std::runtime_error("Failed to load mandatory types filters");
    mTypes = types;
}

void BrowserRegistrations::SetCharacteristicsFilter(FilterCharacteristicsHolder* characteristics)
{
    if (characteristics == nullptr)
        throw std::runtime_error("Failed to load mandatory characteristcs filter");
    mCharacteristics = characteristics;
}

void BrowserRegistrations::SetPlaylistFilter(PlaylistComponent* playlists)
{
    if (playlists == nullptr)
        throw std::runtime_error("Failed to load mandatory playlists filter");
    mPlaylists = playlists;
    playlists->SetInputRestriction(valid_chars, kPlaylistNameLength);
}

void BrowserRegistrations::SetInstrumentFilter(SmartFilledComponent* instruments, DeclarativeUI::SmartComponent* label)
{
    if (instruments == nullptr)
        throw std::runtime_error("Failed to load mandatory instrument filter");
    mInstruments = instruments;
    // Exactly one instrument leaves nothing to choose, so the filter and its optional label are
    // hidden; zero keys or two and more keep them visible.
    const bool visible = mModel.getInstrumentKeys().size() != 1;
    instruments->setVisible(visible);
    const std::string multiInstrumentName = mModel.getMultiInstrumentName();
    if (!multiInstrumentName.empty())
        instruments->ReplaceItemName(multiInstrumentName, GetMultiTypeName());
    if (label != nullptr)
        label->setVisible(visible);
}

void BrowserRegistrations::Clear()
{
    mPresetBrowser = nullptr;
    mFactoryPacks = nullptr;
    mUserPacks = nullptr;
    mTypes = nullptr;
    mCharacteristics = nullptr;
    mInstruments = nullptr;
}

// The playlist component and the browser itself take no part in this test.
bool BrowserRegistrations::AllGridsRegistered() const
{
    return mCharacteristics != nullptr && mTypes != nullptr && mFactoryPacks != nullptr && mUserPacks != nullptr &&
           mInstruments != nullptr;
}

std::vector<SmartFilledComponent*> BrowserRegistrations::CursorGrids() const
{
    // Entries are in a fixed order and are null for grids that are not registered.
    return {mTypes, mFactoryPacks, mUserPacks, mCharacteristics, mInstruments};
}
} // namespace Brivant::JuceBrivantLib
