#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** One piece of a dispatched data block. */
struct DispatchDataBlock
{
    int32_t mTargetParamId; ///< the parameter receiving the piece; -1 for a skipped piece
    int32_t mBlockSize;     ///< bytes of the piece
};

/**
    Connects a source parameter to target parameters. Split mode (the node has "data_block"
    children): each change of the source's data block is cut into consecutive pieces, a 4-byte
    piece set as its target's float value and any other as its target's data; pieces start on
    4-byte boundaries. Follow mode (no children): the single target follows the source's item
    index shifted by "dest_offset", optionally only while it stands at "if_dest_equals".
    Message thread only.
*/
class DataDispatcher : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    // Description vocabulary.
    static constexpr const char* kTag = "data_dispatcher";
    static constexpr const char* kBlockTag = "data_block";
    static constexpr const char* kForwardToAttribute = "forward_to";
    static constexpr const char* kSkipAttribute = "skip";
    static constexpr const char* kBlockSizeAttribute = "block_size";
    static constexpr const char* kIfDestEqualsAttribute = "if_dest_equals";
    static constexpr const char* kDestOffsetAttribute = "dest_offset";

    /** paramIds: the source, then the target of every piece that is not skipped. */
    DataDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds, const std::vector<DispatchDataBlock>& blocks, bool splitData,
                   float ifDestEquals, float destOffset);
    ~DataDispatcher() override = default;

    /** The builder's factory for "data_dispatcher". */
    static DataDispatcher* Create(const xml_tools::XmlNode* node, const std::string& name,
                                  DeclarativeUI::BuildContext& context);
    /** Appends the pieces that node describes to blocks. */
    static void GetDispatchDataBlocks(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context,
                                      std::vector<DispatchDataBlock>& blocks);

    void OnParameterChanged(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    uint32_t GetSourceParamId() const { return mSourceParamId; }
    bool IsSplitData() const { return mSplitData; }
    const std::vector<DispatchDataBlock>& GetBlocks() const { return mBlocks; }
    float GetIfDestEquals() const { return mIfDestEquals; }
    float GetDestOffset() const { return mDestOffset; }

private:
    void DispatchData();
    void FollowSource();

    uint32_t mSourceParamId;
    bool mSplitData;
    std::vector<DispatchDataBlock> mBlocks;
    float mIfDestEquals;
    float mDestOffset;
    // Set while the dispatcher writes its targets, whose notifications then come back to it.
    bool mForwarding = false;
};
} // namespace Brivant::JuceBrivantLib
