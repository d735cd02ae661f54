/*
 * Fills a preset browser panel with its child components for a test and hands back pointers
 * through which the test can reach them. Add works from the outside in: a viewport goes into the
 * panel, a container into the viewport, and the six filter grids into that container, while the
 * button, header, list, footer and search bar hang directly on the panel. Child creates and
 * attaches each component, and Grid describes the table behind each filter grid. The loading step
 * of the header, list and footer runs last, once the whole tree stands and those three have sizes.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowser.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/PresetBrowserResultList.h"
#include "presets/browser/SmartFilledComponent.h"
#include "presets/browser/SmartSearchBar.h"
#include "widgets/core/Button.h"
#include "widgets/core/ZoomableComponent.h"

namespace Brivant::Testing
{
/** The mandatory children of a preset browser panel, as PresetBrowserPanelParts::Add made them. */
struct PresetBrowserPanelParts
{
    using Data = JuceBrivantLib::SmartFilledComponent::SFilledComponentData;

    // These are plain pointers that nothing here deletes, so they are usable only as long as the
    // components themselves exist. They stay null in a default-made struct; Add sets each of them.
    JuceBrivantLib::ZoomableComponent* viewport = nullptr;
    JuceBrivantLib::SmartFilledComponent* factory = nullptr;
    JuceBrivantLib::SmartFilledComponent* user = nullptr;
    JuceBrivantLib::SmartFilledComponent* types = nullptr;
    JuceBrivantLib::FilterCharacteristicsHolder* characteristics = nullptr;
    JuceBrivantLib::PlaylistComponent* playlists = nullptr;
    JuceBrivantLib::SmartFilledComponent* instruments = nullptr;
    JuceBrivantLib::PresetBrowserResultListHeader* header = nullptr;
    // Holds the buttons in the order Add creates them: index 0 is kSortButton1, 1 is kSortButton2
    // and 2 is kSelectButton.
    std::vector<JuceBrivantLib::Button*> headerButtons;
    JuceBrivantLib::PresetBrowserResultList* list = nullptr;
    JuceBrivantLib::PresetBrowserResultListFooter* footer = nullptr;
    JuceBrivantLib::SmartSearchBar* search = nullptr;

    // Describes one grid's data source. Leaving out the last two arguments gives empty filter
    // fields, as for Types; the two pack grids share table and column and differ only in the
    // filter value, "1" for factory and "0" for user.
    static Data Grid(const std::string& table, const std::string& column, const std::string& filterColumn = "",
                     const std::string& filterValue = "")
    {
        Data data;
        data.table = table;
        data.column = column;
        data.filterColumn = filterColumn;
        data.filterValue = filterValue;
        return data;
    }

    /**
        Adds every mandatory child to panel, as a description builds them (the six grids in a
        filter viewport, the buttons, the result list with its header and footer, the search bar),
        and loads the list, header and footer. The panel's own loading is left to the caller.
    */
    static PresetBrowserPanelParts Add(JuceBrivantLib::PresetBrowser& panel,
                                       JuceBrivantLib::PresetBrowserController& controller)
    {
        using namespace JuceBrivantLib;
        PresetBrowserPanelParts parts;
        panel.setBounds(0, 0, 400, 400);
        // The text "filters" is passed both to the viewport and to the container created next
        // inside it, so keep the two the same when changing either.
        parts.viewport = Child<ZoomableComponent>(panel, "Filter Viewport", "filters", "", false, false, false, false);
        auto* filters = Child<DeclarativeUI::SmartComponent>(*parts.viewport, "filters");
        parts.factory = Child<SmartFilledComponent>(*filters, "Factory Packs Filter",
                                                    Grid("Packs", "pi.pack", "factory", "1"), &controller);
        parts.user = Child<SmartFilledComponent>(*filters, "User Packs Filter", Grid("Packs", "pi.pack", "factory", "0"),
                                                 &controller);
        parts.types = Child<SmartFilledComponent>(*filters, "Types Filter", Grid("Types", "pi.type"), &controller);
        // Characteristics and playlists pass an empty column, unlike the other four grids, which
        // name the pi column their selection applies to.
        parts.characteristics = Child<FilterCharacteristicsHolder>(*filters, "Characteristics Filter",
                                                                   Grid("Characteristics", ""), &controller);
        parts.playlists = Child<PlaylistComponent>(*filters, "Playlists Filter", Grid("Playlists", ""), &controller);
        parts.instruments = Child<SmartFilledComponent>(*filters, "Instruments Filter",
                                                        Grid("Instruments", "pi.instrument_key"), &controller);
        // The returned pointer is dropped, so a test that needs this button has to find it through
        // the panel.
        Child<Button>(panel, "clear_filter_button", false);
        parts.header = Child<PresetBrowserResultListHeader>(panel, "PRL Header", juce::Colours::black,
                                                            juce::Colours::white, juce::Colours::grey,
                                                            juce::Colours::red, 14.0f, 12.0f, 8.0f, "DejaVu Sans");
        // The buttons become children of the header, not of the panel, and must be there before
        // the header's UpdateAfterChildrenLoading call below.
        for (const char* name : {PresetBrowserResultListHeader::kSortButton1, PresetBrowserResultListHeader::kSortButton2,
                                 PresetBrowserResultListHeader::kSelectButton})
            parts.headerButtons.push_back(Child<Button>(*parts.header, name, false));
        parts.list = Child<PresetBrowserResultList>(panel, "PRL Body", juce::Colours::white, juce::Colours::yellow,
                                                    juce::Colours::black, juce::Colours::grey, 10.0f, 20.0f,
                                                    juce::Colours::blue, juce::Colours::red, juce::Colours::green,
                                                    "DejaVu Sans");
        parts.footer = Child<PresetBrowserResultListFooter>(panel, "PRL Footer", juce::Colours::black,
                                                            juce::Colours::white, juce::Colours::grey, "DejaVu Sans",
                                                            12.0f, 8.0f);
        parts.search = Child<SmartSearchBar>(panel, "searchbar", TextBox::STextBoxAttribute());
        parts.header->setSize(200, 40);
        // The list starts with a width but no height.
        parts.list->setSize(200, 0);
        parts.footer->setSize(200, 20);
        // The casts give the three pointers one common type, without which the braced list could
        // not be deduced for the loop. The hooks run in the order header, list, footer.
        for (DeclarativeUI::SmartComponent* element :
             {static_cast<DeclarativeUI::SmartComponent*>(parts.header),
              static_cast<DeclarativeUI::SmartComponent*>(parts.list),
              static_cast<DeclarativeUI::SmartComponent*>(parts.footer)})
            element->UpdateAfterChildrenLoading();
        return parts;
    }

private:
    // Creates a T from the forwarded arguments and attaches it to parent before returning it, so a
    // component is already in the tree when its own children are added. T must convert to a
    // SmartComponent.
    template <typename T, typename... Args>
    static T* Child(JuceBrivantLib::DeclarativeUI::SmartComponent& parent, Args&&... args)
    {
        auto* child = new T(std::forward<Args>(args)...);
        parent.AddChildSmartComponent(child);
        return child;
    }
};
} // namespace Brivant::Testing
