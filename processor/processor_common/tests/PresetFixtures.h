#pragma once

#include "processor_common/BrivantPreset.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace Brivant::Testing
{
using Bytes = std::vector<uint8_t>;

/** A chunk interface that writes a fixed body and keeps the body it reads. */
class RecordingChunk : public BrivantPresetChunkInterface
{
public:
    explicit RecordingChunk(Bytes body = {}) : mBody(std::move(body)) {}

    void SetChunk(juce::InputStream& stream) override
    {
        ++reads;
        juce::MemoryBlock block;
        stream.readIntoMemoryBlock(block);
        const auto* data = static_cast<const uint8_t*>(block.getData());
        read.assign(data, data + block.getSize());
    }

    void GetChunk(juce::OutputStream& stream) override { stream.write(mBody.data(), mBody.size()); }

    int reads = 0;
    Bytes read;

private:
    Bytes mBody;
};

/** The bytes of a preset file: each part appended as the file layout has it. */
class PresetFileBytes
{
public:
    PresetFileBytes& Text(const std::string& text)
    {
        mBytes.insert(mBytes.end(), text.begin(), text.end());
        mBytes.push_back(0);
        return *this;
    }
    PresetFileBytes& Int(int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
        return *this;
    }
    PresetFileBytes& Raw(const Bytes& bytes)
    {
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    /** The XML part: tag, length (terminating zero included) and text. */
    PresetFileBytes& Xml(const std::string& xml)
    {
        Text("XML");
        Int(static_cast<int32_t>(xml.size() + 1));
        return Text(xml);
    }
    const Bytes& Get() const { return mBytes; }

private:
    Bytes mBytes;
};

inline Bytes Deflate(const Bytes& bytes)
{
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip(compressed);
        zip.write(bytes.data(), bytes.size());
    }
    const auto* data = static_cast<const uint8_t*>(compressed.getData());
    return Bytes(data, data + compressed.getDataSize());
}

inline Bytes ReadFileBytes(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    const auto* data = static_cast<const uint8_t*>(block.getData());
    return Bytes(data, data + block.getSize());
}

inline void WriteFileBytes(const juce::File& file, const Bytes& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData(bytes.data(), bytes.size());
}
} // namespace Brivant::Testing
