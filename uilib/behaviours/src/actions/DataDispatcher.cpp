#include "actions/DataDispatcher.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::UIBuilderUtils::NodeName;

namespace
{
constexpr int32_t kSkipped = -1;
constexpr int32_t kValueSize = 4;

bool HasChildElement(const xml_tools::XmlNode* node)
{
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            return true;
    return false;
}

/** The parameter named by the element's "forward_to". */
int32_t ForwardTarget(const xml_tools::XmlNode* element, const DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes attributes = DeclarativeUI::ReadParameterAttribute(
        element, NodeName(element), element->first_attribute(DataDispatcher::kForwardToAttribute), context);
    return static_cast<int32_t>(attributes.id);
}

float FloatAttribute(const xml_tools::XmlNode* node, const char* attribute, float fallback)
{
    const xml_tools::XmlAttribute* a = node->first_attribute(attribute);
    return a != nullptr ? CheckedNumbers::RequireFloat(a->value(), -FLT_MAX, FLT_MAX, attribute) : fallback;
}
} // namespace

DataDispatcher::DataDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& paramIds, const std::vector<DispatchDataBlock>& blocks,
                               bool splitData, float ifDestEquals, float destOffset)
    : IViewControlled(generator, paramIds, nullptr),
      ISmartComponentListener(name),
      mSourceParamId(paramIds.front()),
      mSplitData(splitData),
      mBlocks(blocks),
      mIfDestEquals(ifDestEquals),
      mDestOffset(destOffset)
{
}

DataDispatcher* DataDispatcher::Create(const xml_tools::XmlNode* node, const std::string& name,
                                       DeclarativeUI::BuildContext& context)
{
    const uint32_t source = DeclarativeUI::ReadParametersAttributes(node, name, context).id;
    std::vector<DispatchDataBlock> blocks;
    GetDispatchDataBlocks(node, context, blocks);
    std::vector<uint32_t> paramIds{source};
    for (const DispatchDataBlock& block : blocks)
        if (block.mTargetParamId != kSkipped)
            paramIds.push_back(static_cast<uint32_t>(block.mTargetParamId));
    const float ifDestEquals = FloatAttribute(node, kIfDestEqualsAttribute, -1.0f);
    const float destOffset = FloatAttribute(node, kDestOffsetAttribute, 0.0f);
    return new DataDispatcher(name, context.mGenerator, paramIds, blocks, HasChildElement(node), ifDestEquals, destOffset);
}

void DataDispatcher::GetDispatchDataBlocks(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context,
                                           std::vector<DispatchDataBlock>& blocks)
{
    if (!HasChildElement(node))
    {
        blocks.push_back({ForwardTarget(node, context), kValueSize});
        return;
    }
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag = NodeName(child);
        if (tag != kBlockTag)
            throw CException("[DATA DISPATCHER] Unknown node " + tag, "GetDispatchDataBlocks", __LINE__);
        if (const xml_tools::XmlAttribute* skip = child->first_attribute(kSkipAttribute))
        {
            blocks.push_back({kSkipped, CheckedNumbers::ReadInt(skip->value(), INT_MIN, INT_MAX)});
            continue;
        }
        const xml_tools::XmlAttribute* size = child->first_attribute(kBlockSizeAttribute);
        blocks.push_back({ForwardTarget(child, context), size != nullptr ? CheckedNumbers::ReadInt(size->value(), INT_MIN, INT_MAX) : kValueSize});
    }
}

void DataDispatcher::OnParameterChanged(uint32_t paramId)
{
    // A target written here notifies the dispatcher again; a target that cannot take the value
    // (out of its range, or the source itself) would otherwise start the same write endlessly.
    if (mForwarding)
        return;
    mForwarding = true;
    const struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{mForwarding};
    if (mSplitData)
    {
        if (paramId == mSourceParamId)
            DispatchData();
    }
    else
        FollowSource();
}

void DataDispatcher::DispatchData()
{
    const DeclarativeUI::ParameterDataBlock data = GetParameterController(mSourceParamId).GetData();
    const auto* bytes = static_cast<const unsigned char*>(data.data);
    const int64_t size = bytes != nullptr ? static_cast<int64_t>(data.size) : 0;
    int64_t position = 0;
    for (const DispatchDataBlock& block : mBlocks)
    {
        // A negative size is refused like an overrun: it would move the position before the data.
        if (block.mBlockSize < 0 || position + block.mBlockSize > size)
        {
            BrivantLog("parameters", kLogError, "Data Dispatcher : there is more target blocks than available data !");
            return;
        }
        if (block.mTargetParamId != kSkipped)
        {
            const uint32_t target = static_cast<uint32_t>(block.mTargetParamId);
            if (block.mBlockSize == kValueSize)
            {
                float value = 0.0f;
                std::memcpy(&value, bytes + position, sizeof(value));
                SetParamValue(target, value, true);
            }
            else
            {
                const DeclarativeUI::ParameterDataBlock piece{bytes != nullptr ? bytes + position : nullptr,
                                                              static_cast<uint32_t>(block.mBlockSize)};
                GetParameterController(target).SetData(piece, true);
            }
        }
        position += kValueSize * (block.mBlockSize / kValueSize);
    }
}

void DataDispatcher::FollowSource()
{
    if (mBlocks.empty() || mBlocks.front().mTargetParamId == kSkipped)
        return;
    const uint32_t target = static_cast<uint32_t>(mBlocks.front().mTargetParamId);
    DeclarativeUI::IParameterController& follower = GetParameterController(target);
    if (!follower.IsDiscrete())
        return;
    const int current = follower.GetValueIndex();
    if (mIfDestEquals != -1.0f && static_cast<float>(current) != mIfDestEquals)
        return;
    // In double precision: an offset of any size neither overflows nor loses the index.
    const double wanted =
        static_cast<double>(GetParameterController(mSourceParamId).GetValueIndex()) + std::trunc(static_cast<double>(mDestOffset));
    if (static_cast<double>(current) == wanted)
        return;
    const int count = follower.GetNbValues();
    const float value = count == 1 ? 0.0f : static_cast<float>(wanted / static_cast<double>(count - 1));
    SetParamValue(target, value, true);
}

BRIVANT_UI_REGISTRATION(data_dispatcher)
{
    DeclarativeUI::ElementRegistry::RegisterAction(
        DataDispatcher::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name,
           DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::ISmartComponentListener* {
            return DataDispatcher::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
