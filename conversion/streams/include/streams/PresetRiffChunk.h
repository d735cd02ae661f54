#pragma once

#include <streams/RiffChunk.h>

namespace Brivant
{
/**
    The chunk node of the legacy RIFF preset files. Its "LIST" content containers hold their
    children either plainly (form type "PLAI") or as one zlib stream (form type "ZIPP"), read and
    written through VantorGzipCryptStreamFactory. Every node it creates is a PresetRiffChunk.

    The size field of a "ZIPP" container counts the uncompressed children; the stream is read up to
    wherever the decompressor stopped, so such a container is the last chunk that reading consumes.
*/
class PresetRiffChunk : public RiffChunk
{
public:
    using RiffChunk::RiffChunk;
    ~PresetRiffChunk() override;

    std::unique_ptr<RiffChunk> CreateChild() const override;
    /** True unless the children are compressed. */
    bool ReadsChildren() const override;
    /** True when the form type is "ZIPP". */
    bool IsCompressed() const override;
    /** Reads the compressed children through a decompressing stream. Throws ECantLoadInvalidData (code 6). */
    void LoadContent(Steinberg::IBStream* stream, int depth, std::int64_t remaining) override;
    /** Writes the children through a compressing stream and completes it. Throws ECantSaveData. */
    void SaveContent(Steinberg::IBStream* stream) const override;

    /** Appends to `parent` a new owning "LIST" content container of form type "ZIPP" or "PLAI"; returns it. */
    static PresetRiffChunk* AddContentChunk(RiffChunk* parent, bool compressed);

    /** FindChild, as a PresetRiffChunk (none when the match is of another class). */
    PresetRiffChunk* FindPresetChild(const ChunkId& id, bool recursive = false) const;
    /** The first direct child of form type "PLAI", else the first of form type "ZIPP", else none. */
    PresetRiffChunk* FindContentChunk() const;
};
} // namespace Brivant
