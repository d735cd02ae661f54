#pragma once

#include <boost/signals2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    Copy and paste between N selectors that each own a block of B parameters: "Copy" takes the
    blocks of every selector switched on, "Paste" writes them into consecutive selectors from the
    position parameter's item index minus one. Copies values (or the default values) or data blobs.

    Parameter list: the N selectors, then the N blocks one after the other, then the position.
*/
class ParamCopier : public DeclarativeUI::IViewControlled,
                    public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    static constexpr const char* kTag = "param_copier";
    static constexpr const char* kSelectorsCountAttribute = "selectors_count";
    static constexpr const char* kIsDataAttribute = "is_data";
    static constexpr const char* kResetAttribute = "reset";
    static constexpr const char* kCopySignal = "CopySignal";
    static constexpr const char* kPasteSignal = "PasteSignal";
    static constexpr const char* kCopySlot = "Copy";
    static constexpr const char* kPasteSlot = "Paste";

    /** Bytes of one copy buffer. */
    static constexpr int kDataBufferSize = 4096;
    /** Most bytes of one parameter's data that a copy takes. */
    static constexpr int kMaxCopiedDataSize = 1024;
    /** Most block parameters one copier handles. */
    static constexpr int64_t kMaxBlockParameters = 65536;

    /** One copied data blob. */
    struct DataBuffer
    {
        std::unique_ptr<unsigned char[]> buffer;
        int32_t length = 0;
    };

    ParamCopier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<unsigned int>& ids, int selectorsCount, int paramsPerSelector, bool isData, bool reset);
    ~ParamCopier() override;

    /** Reads a "param_copier" element and expands the block layout. */
    static ParamCopier* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context);

    void OnParameterChanged(uint32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    /** Takes the blocks of every selector switched on. */
    void Copy();
    /** Writes the copied blocks into consecutive selectors from the position's item index minus one. */
    void Paste();

    int GetSelectorsCount() const { return mSelectorsCount; }
    int GetParamsPerSelector() const { return mParamsPerSelector; }
    int GetCopiedCount() const { return mCopiedCount; }
    const std::vector<unsigned int>& GetParamIds() const { return mParamIds; }

private:
    uint32_t BlockParam(int selector, int k) const
    {
        return mParamIds[static_cast<size_t>(mSelectorsCount + selector * mParamsPerSelector + k)];
    }

    bool mIsData;
    bool mReset;
    int32_t mSelectorsCount;
    int32_t mParamsPerSelector;
    std::vector<unsigned int> mParamIds;
    std::vector<float> mCopiedValues;
    std::vector<DataBuffer> mCopiedData;
    int32_t mCopiedCount = 0;
    boost::signals2::signal<void(int)> mCopySignal;
    boost::signals2::signal<void(int)> mPasteSignal;
};
} // namespace Brivant::JuceBrivantLib
