/*
 * Builds six filter components bound to one controller, so that a test can fill and read them
 * without a panel. The struct owns the components, while the test hands their addresses to the
 * controller through its filter setters, so those registrations must be cleared before the struct
 * goes out of scope.
 */
#pragma once

#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/SmartFilledComponent.h"

namespace Brivant::Testing
{
/** The six filter grids of a browser, registered with a controller as a panel's build registers them. */
struct RegisteredGrids
{
    using Data = JuceBrivantLib::SmartFilledComponent::SFilledComponentData;

    // The data of factory and user differ in the last value alone, "1" against "0", which splits
    // Packs into two grids.
    explicit RegisteredGrids(JuceBrivantLib::PresetBrowserController& controller)
        : factory{"Factory", Data{"Packs", "pi.pack", "factory", "1"}, &controller},
          user{"User", Data{"Packs", "pi.pack", "factory", "0"}, &controller},
          types{"Types", Data{"Types", "pi.type", "", ""}, &controller},
          characteristics{"Characteristics", Data{"Characteristics", "", "", ""}, &controller},
          playlists{"Playlists Filter", Data{"Playlists", "", "", ""}, &controller},
          instruments{"Instruments", Data{"Instruments", "pi.instrument_key", "", ""}, &controller}
    {
    }

    JuceBrivantLib::SmartFilledComponent factory;
    JuceBrivantLib::SmartFilledComponent user;
    JuceBrivantLib::SmartFilledComponent types;
    JuceBrivantLib::FilterCharacteristicsHolder characteristics;
    JuceBrivantLib::PlaylistComponent playlists;
    JuceBrivantLib::SmartFilledComponent instruments;
};
} // namespace Brivant::Testing
