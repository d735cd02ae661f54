// A processor library for the synthesizer converter's tests: synthetic parameters, states decoded
// from (index, value) pairs, and a record of what the host did, read through the exported
// "FakeProcessor..." functions.
#include <cstring>
#include <vector>

#include "FakeProcessorLayout.h"
#include "processor_interface/IProcessorFactory.h"

// C linkage keeps the names unmangled, so that dlsym finds them as written, and default visibility
// exports them even when the library is built with hidden symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
using namespace Brivant::Processor;
using namespace FakeProcessorLayout;

// These belong to the loaded library, not to a processor. Whoever opens the same file in this
// process shares them, while a copy of the file loaded from another path has its own set.
int gMode = kNormal;
std::vector<std::uint8_t> gLastState;
int gStates = 0;
int gProcessCalls = 0;
int gTerminateCalls = 0;
int gLiveProcessors = 0;

constexpr std::uint32_t kChunkMagic = 0x6163686B;
constexpr std::uint32_t kTagEnd = 0x656E6420;
constexpr std::uint32_t kTagMulti = 0x6D756C74;
constexpr std::uint32_t kTagProgram = 0x70726F67;

/** Reads the blob front to back; reads past its end give zero. */
class BlobReader
{
public:
    BlobReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    // Puts the lowest byte first: 01 02 00 00 gives 513. At the end of the blob the position
    // stands still, so further reads keep giving zero.
    std::uint32_t Word()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(mPosition < mSize ? mData[mPosition++] : 0) << (8 * i);
        return value;
    }

    void SkipText()
    {
        while (mPosition < mSize && mData[mPosition++] != 0)
        {
        }
    }

    /**
        Walks one chunk stream up to its end chunk, handing each chunk's tag and body to visit;
        false when the stream ended otherwise.
    */
    template <typename Visit>
    bool Stream(Visit visit)
    {
        // A chunk header is three words, 12 bytes. The position never exceeds the size, so the
        // subtraction below cannot wrap.
        while (mPosition + 12 <= mSize)
        {
            if (Word() != kChunkMagic)
                return false;
            const std::uint32_t tag = Word();
            const std::uint32_t length = Word();
            // The position is left just after the end chunk's header, which is where the next
            // block starts.
            if (tag == kTagEnd)
                return true;
            // Comparing with the remaining bytes avoids a sum of position and length that could
            // overflow.
            if (length > mSize - mPosition)
                return false;
            visit(tag, mData + mPosition, length);
            mPosition += length;
        }
        return false;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

class FakeProcessor : public IProcessor
{
public:
    FakeProcessor()
    {
        ++gLiveProcessors;
        mInfo.numParameters = kNbParameters;
        mInfo.numOutputs = 2;
        Reset();
    }
    ~FakeProcessor() override { --gLiveProcessors; }

    const ProcessorInfo* GetInfo() const override { return &mInfo; }
    bool Process(const ProcessData& data) override
    {
        ++gProcessCalls;
        for (std::uint32_t channel = 0; channel < data.numOutputs; ++channel)
            for (std::int32_t i = 0; i < data.numSamples; ++i)
                data.outputs[channel][i] = 0.0f;
        return true;
    }
    bool SetUpProcessing(const SetUp&) override { return true; }
    bool Init(IProcessorHandler*) override { return true; }
    bool Terminate() override
    {
        ++gTerminateCalls;
        return true;
    }
    bool SetState(const uint8_t* data, size_t size) override
    {
        // The count and the copy come before the mode is looked at, so refused and ignored states
        // are recorded too.
        ++gStates;
        gLastState.assign(data, data + size);
        if (gMode == kRefuseState)
            return false;
        if (gMode == kIgnoreState)
            return true;
        // As the real processor: the blocks by position, each up to its end chunk; a block that
        // ends otherwise leaves the blob's reading out of step and the answer false.
        Reset();
        // Three blocks follow one another in a fixed order: the multi, the program of the second
        // slot, then that of the first. Each opens with a word and a zero-terminated text, which
        // are skipped.
        BlobReader reader(data, size);
        reader.Word();
        reader.SkipText();
        bool whole = reader.Stream([&](std::uint32_t tag, const std::uint8_t* body, std::uint32_t length) {
            if (tag == kTagMulti)
                Apply(body, length, [](std::uint32_t index) { return index; });
        });
        if (!whole)
            return false;
        reader.Word();
        reader.SkipText();
        // Pairs carry first-slot indices, so 5 lands on 97 and 211 on 222. An index such as 184
        // maps to kNbParameters, which Apply drops.
        whole = reader.Stream([&](std::uint32_t tag, const std::uint8_t* body, std::uint32_t length) {
            if (tag == kTagProgram)
                Apply(body, length, SecondSlotIndex);
        });
        if (!whole)
            return false;
        reader.Word();
        reader.SkipText();
        // SecondSlotIndex serves only as a membership test here: 5 has a counterpart and is kept
        // as 5, while 97 has none and is dropped.
        return reader.Stream([&](std::uint32_t tag, const std::uint8_t* body, std::uint32_t length) {
            if (tag == kTagProgram)
                Apply(body, length, [](std::uint32_t index) { return SecondSlotIndex(index) < kNbParameters ? index : kNbParameters; });
        });
    }
    bool GetState(uint8_t*, size_t& size) const override
    {
        size = 0;
        return false;
    }
    bool GetParameter(uint32_t index, float& value) const override
    {
        if (index >= kNbParameters)
            return false;
        value = mValues[index];
        return true;
    }
    bool SetParameter(uint32_t index, float value) override
    {
        if (index >= kNbParameters)
            return false;
        mValues[index] = value;
        return true;
    }
    bool GetParameterData(uint32_t, uint8_t*, uint32_t&) const override { return false; }
    bool SetParameterData(uint32_t, const uint8_t*, uint32_t&) override { return false; }
    bool GetParameterInfo(uint32_t index, ParamInfo& info) const override
    {
        if (index >= kNbParameters || gMode == kNoNames)
            return false;
        // The terminating zero is copied as well. The longest names, such as "EXTRA_1157", take 11
        // bytes with it.
        const std::string name = NameOf(index);
        std::memcpy(info.name, name.c_str(), name.size() + 1);
        return true;
    }

private:
    // Runs before each decoding, so a parameter that a state does not mention returns to its
    // default instead of keeping the value of the state before.
    void Reset()
    {
        for (float& value : mValues)
            value = kDefaultValue;
    }

    template <typename MapIndex>
    void Apply(const std::uint8_t* body, std::uint32_t length, MapIndex mapIndex)
    {
        BlobReader pairs(body, length);
        // Only whole pairs are read: a body of 20 bytes gives two, and its last four bytes are
        // ignored. When an index occurs twice, the later value wins.
        for (std::uint32_t k = 0; k + 8 <= length; k += 8)
        {
            const std::uint32_t index = mapIndex(pairs.Word());
            const std::uint32_t bits = pairs.Word();
            float value = 0.0f;
            // Copies the bit pattern rather than converting the number: 0x3F000000 becomes 0.5.
            std::memcpy(&value, &bits, sizeof(value));
            if (index < kNbParameters)
                mValues[index] = value;
        }
    }

    ProcessorInfo mInfo;
    float mValues[kNbParameters] = {};
};

class FakeFactory : public IProcessorFactory
{
public:
    IProcessor* CreateProcessor() override { return new FakeProcessor(); }
};
} // namespace

IProcessorFactory* GetProcessorFactory()
{
    return new FakeFactory();
}

// The mode outlives the processors and stays until it is set again.
FAKE_EXPORT void FakeProcessorSetMode(int mode)
{
    gMode = mode;
}

// The pointer leads into the library's own buffer and holds only until the next SetState, so
// callers copy the bytes at once.
FAKE_EXPORT const std::uint8_t* FakeProcessorLastState(std::size_t* size)
{
    *size = gLastState.size();
    return gLastState.data();
}

FAKE_EXPORT int FakeProcessorStateCount()
{
    return gStates;
}

FAKE_EXPORT int FakeProcessorProcessCount()
{
    return gProcessCalls;
}

FAKE_EXPORT int FakeProcessorTerminateCount()
{
    return gTerminateCalls;
}

FAKE_EXPORT int FakeProcessorLiveCount()
{
    return gLiveProcessors;
}
