#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "conversion/IConverter.h"
#include "conversion/riff/ValueCursor.h"
#include "streams/PresetRiffChunk.h"

namespace Brivant
{
/**
    The converter of the products that kept each preset as a RIFF chunk file at
    "<legacy root>/<old product name>/Preset Library/User/<bank>/<name>.<extension>". The
    preset's values lie in three value chunks: "PRUI" below the root (type 1), "VSTP" (type 0) and
    "PROC" (type 2) below its content chunk. Products supply the extension, one table of names per
    value chunk and the decoding of one value.
*/
class IWLV1Converter : public IConverter
{
public:
    /** Value chunk types. */
    enum ChunkType
    {
        kVstpChunk = 0,
        kPruiChunk = 1,
        kProcChunk = 2
    };

    IWLV1Converter(const std::string& legacyRoot, const std::string& newRoot);

    void Scan() override;
    void Convert() override;

    /** The preset files' extension, without the dot. */
    virtual std::string GetPresetFileExtension() const = 0;
    /** The names of the values of a chunk type's chunk, in file order. */
    virtual const std::vector<std::string>& GetChunkParameterNames(int type) const = 0;
    /**
        Decodes the value of entry index of the type's table at the cursor, moves the cursor past
        it and stores it in the working preset. Called for every entry in turn.
    */
    virtual void ReadValue(ValueCursor& cursor, int type, int index) = 0;

    /** The largest preset file read. */
    static constexpr std::size_t kMaxPresetFileBytes = std::size_t(16) << 20;

    /**
        Fills the working preset from the preset file at path, read in place (its identity comes
        from the path). Throws FileRefused when the file cannot be read (no regular file, past
        kMaxPresetFileBytes, no permission), and when a value cannot be stored.
    */
    void LoadPresetFile(const std::string& path);

    /** Feeds the values of the type's value chunk below chunk (may be none) to ReadValue. */
    void FindSubChunk(const PresetRiffChunk* chunk, int type);

    /** The product's user preset folder. */
    std::string GetUserPresetFolder() const;

    /** The chunk id of a value chunk type ("ERRO" for an unknown one). */
    static ChunkId GetChunkId(int type);

    /** Bytes of a name text: 32 little-endian 16-bit units. */
    static constexpr std::size_t kNameTextSize = 64;
    /** Reads a name text: the low byte of each unit, up to the first zero byte, as valid UTF-8 (Latin-1 where it is not). */
    static std::string ReadNameText(ValueCursor& cursor);

protected:
    ~IWLV1Converter() = default;

    ConversionState ConvertEntry(ConversionEntry& entry, const ConversionRun& run) override;

    /** The table of a chunk type among a product's three; another type prints "Error: Bad ChunkType" and gives vstp. */
    static const std::vector<std::string>& SelectChunkTable(int type, const std::vector<std::string>& vstp,
                                                            const std::vector<std::string>& prui,
                                                            const std::vector<std::string>& proc);

private:
    void ScanCandidate(const std::string& path);
};
} // namespace Brivant
