#pragma once

#include <vector>

#include "catalogue/PresetDatabaseModel.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
class SmartComponent;
}

namespace Brivant::JuceBrivantLib
{
class FilterCharacteristicsHolder;
class PlaylistComponent;
class PresetBrowser;
class SmartFilledComponent;

/**
    The browser panel and the filter grids registered with the catalogue's controller: the grids
    that the result's conditions are read from and whose lists and matching names the queries
    fill. Each is null until registered; the panel owns them all.

    Threads: the message thread only, like the components. Neither copied nor moved.
*/
class BrowserRegistrations
{
public:
    /** model gives the served instruments, which decide whether the instruments grid shows. */
    explicit BrowserRegistrations(const PresetDatabaseModel& model);
    BrowserRegistrations(const BrowserRegistrations&) = delete;
    BrowserRegistrations& operator=(const BrowserRegistrations&) = delete;

    /** The registering functions: each raises std::runtime_error for a missing component. */
    void SetPresetBrowser(PresetBrowser* browser);
    void SetPackFilters(SmartFilledComponent* factoryPacks, SmartFilledComponent* userPacks);
    void SetTypesFilter(SmartFilledComponent* types);
    void SetCharacteristicsFilter(FilterCharacteristicsHolder* characteristics);
    /** Registers the playlists grid and limits what its names may hold. */
    void SetPlaylistFilter(PlaylistComponent* playlists);
    /** Registers the instruments grid, shown with its label only when the catalogue serves several instruments. */
    void SetInstrumentFilter(SmartFilledComponent* instruments, DeclarativeUI::SmartComponent* label);
    /** Forgets the panel and every grid but the playlists grid. */
    void Clear();
    /** Forgets the playlists grid, destroyed with its panel. */
    void ForgetPlaylistFilter() { mPlaylists = nullptr; }

    PresetBrowser* GetPresetBrowser() const { return mPresetBrowser; }
    SmartFilledComponent* GetFactoryPacks() const { return mFactoryPacks; }
    SmartFilledComponent* GetUserPacks() const { return mUserPacks; }
    SmartFilledComponent* GetTypes() const { return mTypes; }
    FilterCharacteristicsHolder* GetCharacteristics() const { return mCharacteristics; }
    PlaylistComponent* GetPlaylists() const { return mPlaylists; }
    SmartFilledComponent* GetInstruments() const { return mInstruments; }

    /** True when the five filter grids (all but the playlists grid) are registered. */
    bool AllGridsRegistered() const;
    /** The grids that the filter cursor walks, in its order (null for one not registered). */
    std::vector<SmartFilledComponent*> CursorGrids() const;

private:
    const PresetDatabaseModel& mModel;
    PresetBrowser* mPresetBrowser = nullptr;
    SmartFilledComponent* mFactoryPacks = nullptr;
    SmartFilledComponent* mUserPacks = nullptr;
    SmartFilledComponent* mTypes = nullptr;
    FilterCharacteristicsHolder* mCharacteristics = nullptr;
    PlaylistComponent* mPlaylists = nullptr;
    SmartFilledComponent* mInstruments = nullptr;
};
} // namespace Brivant::JuceBrivantLib
