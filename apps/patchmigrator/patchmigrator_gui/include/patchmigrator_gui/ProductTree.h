#pragma once

#include <memory>
#include <vector>

#include "patchmigrator_gui/TreeView.h"
#include "conversion/ConversionEngine.h"

namespace Brivant
{
/** The entries of the product tree's root and bank items, which no converter holds. */
using NodeEntries = std::vector<std::unique_ptr<ConversionEntry>>;

/**
    Adds the product item of converter below root, with its bank items (in byte order of their
    names) and its preset items over the converter's entries; nothing when it listed nothing. The
    bank items' entries go to nodeEntries; every item but the root reports to listener.
*/
void AddProductItems(TreeViewItem* root, IConverter& converter, TreeViewStyle* style, TreeViewItem::Listener* listener,
                     NodeEntries& nodeEntries);

/**
    The root item "Presets to convert", open, over a new entry in nodeEntries, with the items of
    every converter of the engine below it: the synthesizer's first, then the others in the
    engine's order (the items sort themselves by name).
*/
TreeViewItem* BuildProductTree(ConversionEngine& engine, TreeViewStyle* style, TreeViewItem::Listener* listener,
                               NodeEntries& nodeEntries);
} // namespace Brivant
