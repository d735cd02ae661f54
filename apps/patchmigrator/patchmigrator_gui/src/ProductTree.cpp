#include "patchmigrator_gui/ProductTree.h"

#include <map>

#include "conversion/ConverterRoster.h"

namespace Brivant
{
namespace
{
ConversionEntry* NewNodeEntry(NodeEntries& nodeEntries)
{
    auto entry = std::make_unique<ConversionEntry>();
    entry->mSelected = true;
    entry->mState = kNotConverted;
    entry->mBank = "Unknown";
    nodeEntries.push_back(std::move(entry));
    return nodeEntries.back().get();
}
} // namespace

void AddProductItems(TreeViewItem* root, IConverter& converter, TreeViewStyle* style, TreeViewItem::Listener* listener,
                     NodeEntries& nodeEntries)
{
    std::vector<ConversionEntry>& presets = converter.GetPresets();
    if (presets.empty())
        return;
    TreeViewItem::NameOrder order;
    auto* product = new TreeViewItem(converter.GetOldProductName(), &converter.GetProductEntry(), style);
    std::map<std::string, TreeViewItem*> banks;
    for (ConversionEntry& entry : presets)
    {
        TreeViewItem*& bank = banks[entry.mBank];
        if (bank == nullptr)
            bank = new TreeViewItem(entry.mBank, NewNodeEntry(nodeEntries), style);
        auto* preset = new TreeViewItem(entry.mName, &entry, style);
        preset->SetListener(listener);
        bank->addSubItemSorted(order, preset);
    }
    for (const auto& [name, bank] : banks)
    {
        bank->SetListener(listener);
        product->addSubItemSorted(order, bank);
    }
    product->SetListener(listener);
    product->setOpen(true);
    root->addSubItemSorted(order, product);
}

TreeViewItem* BuildProductTree(ConversionEngine& engine, TreeViewStyle* style, TreeViewItem::Listener* listener,
                               NodeEntries& nodeEntries)
{
    auto* root = new TreeViewItem("Presets to convert", NewNodeEntry(nodeEntries), style);
    root->setOpen(true);
    IConverter* synthesizer = engine.GetRoster() != nullptr ? &engine.GetRoster()->Get<TalvexConverter>() : nullptr;
    if (synthesizer != nullptr)
        AddProductItems(root, *synthesizer, style, listener, nodeEntries);
    for (IConverter* converter : engine.GetConverters())
        if (converter != synthesizer)
            AddProductItems(root, *converter, style, listener, nodeEntries);
    return root;
}
} // namespace Brivant
