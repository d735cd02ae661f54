/*
 * Copies the parameter blocks of the switched-on selectors and pastes them onto consecutive
 * selectors from a chosen position. Create expands a short id list into the full layout: the
 * selector ids, then one equally long block per selector, then the position id. The constructor
 * sizes the storage for that layout, Copy fills it from the front and counts in mCopiedCount, and
 * Paste writes back as many whole blocks as that count holds. Values and data parameters use
 * separate storage, fixed at construction by mIsData.
 */
#include "actions/ParamCopier.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "description/BuildContext.h"
#include "uiengine/ParametersAttributes.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
int IntAttribute(const xml_tools::XmlNode* node, const char* attribute)
{
    const xml_tools::XmlAttribute* a = node->first_attribute(attribute);
    return a != nullptr ? CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX) : 0;
}
} // namespace

ParamCopier::ParamCopier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<unsigned int>& ids, int selectorsCount, int paramsPerSelector, bool isData,
                         bool reset)
    : IViewControlled(generator, std::vector<uint32_t>(ids.begin(), ids.end()), nullptr),
      ISmartComponentListener(name),
      mIsData(isData),
      mReset(reset),
      mSelectorsCount(selectorsCount < 0 ? 0 : selectorsCount),
      mParamsPerSelector(paramsPerSelector < 0 ? 0 : paramsPerSelector),
      mParamIds(ids)
{
    // A list that does not hold the whole layout has no block to copy.
    const int64_t stored = static_cast<int64_t>(mSelectorsCount) * mParamsPerSelector;
    // With 2 selectors and 3 parameters each, 2 + 6 + 1 = 9 ids are needed. A shorter list sets
    // the block length to 0, which makes Copy store nothing and Paste return at once.
    if (static_cast<int64_t>(mParamIds.size()) < mSelectorsCount + stored + 1)
        mParamsPerSelector = 0;

    RegisterSignal(kCopySignal, DeclarativeUI::kSignalInt, &mCopySignal);
    RegisterSignal(kPasteSignal, DeclarativeUI::kSignalInt, &mPasteSignal);
    RegisterSlot(kCopySlot, DeclarativeUI::kSignalVoid, std::function<void()>([this] { Copy(); }));
    RegisterSlot(kPasteSlot, DeclarativeUI::kSignalVoid, std::function<void()>([this] { Paste(); }));

    // Room for every selector being on at once, so the running count in Copy cannot pass the end
    // of the storage.
    const size_t entries = static_cast<size_t>(mSelectorsCount) * static_cast<size_t>(mParamsPerSelector);
    if (mIsData)
    {
        mCopiedData.resize(entries);
        for (DataBuffer& entry : mCopiedData)
            entry.buffer = std::make_unique<unsigned char[]>(kDataBufferSize);
    }
    else
        mCopiedValues.assign(entries, 0.0f);
}

ParamCopier::~ParamCopier()
{
    mCopySignal.disconnect_all_slots();
    mPasteSignal.disconnect_all_slots();
}

ParamCopier* ParamCopier::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes attributes = DeclarativeUI::ReadParametersAttributes(node, name, context);
    std::vector<uint32_t> ids = attributes.ids;
    if (ids.empty())
        ids.push_back(attributes.id);

    // The element lists N selector ids, the first and last id of the first selector's block, and
    // the position id, hence N + 3.
    const int selectors = IntAttribute(node, kSelectorsCountAttribute);
    // A negative count matches no list of ids: -1 with two ids must not pass as N + 3.
    if (selectors < 0 || static_cast<int64_t>(ids.size()) != static_cast<int64_t>(selectors) + 3)
        throw CException("[ParamCopier] invalid number of parameters :" + std::to_string(ids.size()), "Create", __LINE__);
    const bool isData = IntAttribute(node, kIsDataAttribute) == 1;
    const bool reset = IntAttribute(node, kResetAttribute) == 1;

    const size_t n = static_cast<size_t>(selectors);
    const int64_t firstBlockId = ids[n];
    // Computed in 64 bits so that a last id below the first gives zero or a negative length
    // instead of wrapping round; such a length ends up as no block at all.
    const int64_t perSelector = static_cast<int64_t>(ids[n + 1]) - firstBlockId + 1;
    if (perSelector * selectors > kMaxBlockParameters)
        BRIVANT_THROW("[ParamCopier] too many parameters to copy :" + std::to_string(perSelector * selectors));

    std::vector<unsigned int> expanded(ids.begin(), ids.begin() + selectors);
    // The blocks are taken to follow each other without gaps. Ids 10, 11, 20, 22, 50 with 2
    // selectors give a block length of 3 and expand to 10, 11, 20 to 25, 50.
    if (selectors > 0 && perSelector > 0)
        for (int64_t i = 0; i < selectors; ++i)
            for (int64_t k = 0; k < perSelector; ++k)
                expanded.push_back(static_cast<unsigned int>(firstBlockId + i * perSelector + k));
    expanded.push_back(ids.back());
    return new ParamCopier(name, context.mGenerator, expanded, selectors, static_cast<int>(perSelector > 0 ? perSelector : 0),
                           isData, reset);
}

void ParamCopier::Copy()
{
    // Reset first, so each copy replaces the previous one, even when no selector is on. An early
    // return below ends the whole copy but keeps the entries counted so far.
    mCopiedCount = 0;
    for (int i = 0; i < mSelectorsCount; ++i)
    {
        // A selector counts as on only at exactly 1.0.
        if (GetParameterController(mParamIds[static_cast<size_t>(i)]).GetValue() != 1.0f)
            continue;
        for (int k = 0; k < mParamsPerSelector; ++k)
        {
            DeclarativeUI::IParameterController& p = GetParameterController(BlockParam(i, k));
            if (mIsData)
            {
                if (!p.IsDataParameter())
                    return;
                const DeclarativeUI::ParameterDataBlock data = p.GetData();
                if (data.size > static_cast<uint32_t>(kMaxCopiedDataSize))
                {
                    BrivantLog("parameters", kLogError, "[Param Copier] : param data is bigger than max allowed : ", data.size);
                    return;
                }
                // Entries are packed without gaps for switched-off selectors: with blocks of 3,
                // selectors 0 and 2 fill entries 0 to 2 and 3 to 5.
                DataBuffer& entry = mCopiedData[static_cast<size_t>(mCopiedCount)];
                if (data.size != 0 && data.data != nullptr)
                    std::memcpy(entry.buffer.get(), data.data, data.size);
                entry.length = data.data != nullptr ? static_cast<int32_t>(data.size) : 0;
            }
            else
            {
                if (p.IsDataParameter())
                    return;
                // In reset mode the defaults are stored in place of the current values, so a later
                // paste resets the destination.
                mCopiedValues[static_cast<size_t>(mCopiedCount)] = mReset ? p.GetDefaultValue() : p.GetValue();
            }
            ++mCopiedCount;
            mCopySignal(i);
        }
    }
}

void ParamCopier::Paste()
{
    if (mParamsPerSelector < 1 || mCopiedCount < mParamsPerSelector)
        return;
    // Integer division drops a block that an interrupted copy left incomplete: 4 entries with
    // blocks of 3 give one block.
    const int copied = mCopiedCount / mParamsPerSelector;
    const uint32_t positionId = mParamIds.back();
    // The position counts from 1. With 3 selectors and index 2, two copied blocks go to selectors
    // 1 and 2; with index 3 the first goes to selector 2 and the second falls off the end.
    const int start = GetParameterController(positionId).GetValueIndex() - 1;
    for (int i = 0; i < copied; ++i)
    {
        const int j = start + i;
        if (j >= mSelectorsCount)
            break;
        // A destination before the first selector is not in the layout: that block is dropped.
        if (j < 0)
            continue;
        for (int k = 0; k < mParamsPerSelector; ++k)
        {
            const uint32_t d = BlockParam(j, k);
            const size_t entry = static_cast<size_t>(i * mParamsPerSelector + k);
            if (mIsData)
            {
                const DataBuffer& data = mCopiedData[entry];
                GetParameterController(d).SetData(
                    DeclarativeUI::ParameterDataBlock{data.buffer.get(), static_cast<uint32_t>(data.length)}, true);
            }
            else
                SetParamValue(d, mCopiedValues[entry], true);
        }
        // Sent once per pasted block, after all its parameters are written, with the destination
        // selector rather than the source.
        mPasteSignal(j);
    }
}
} // namespace Brivant::JuceBrivantLib
