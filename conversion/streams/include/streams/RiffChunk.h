#pragma once

#include <streams/IBStream.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace Brivant
{
/** Four bytes naming a chunk, compared byte for byte. */
class ChunkId
{
public:
    /** Four zero bytes. */
    constexpr ChunkId() noexcept = default;

    /** The first four characters of `characters` (zero bytes past a shorter text; all zero for none). */
    constexpr ChunkId(const char* characters) noexcept
    {
        for (int i = 0; characters != nullptr && i < 4 && characters[i] != '\0'; ++i)
            mBytes[i] = characters[i];
    }

    /** The id whose four bytes are `value` taken big-endian ("VSTP" is 0x56535450). */
    static constexpr ChunkId FromValue(std::uint32_t value) noexcept
    {
        ChunkId id;
        for (int i = 0; i < 4; ++i)
            id.mBytes[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
        return id;
    }

    /** The four bytes as a big-endian number. */
    constexpr std::uint32_t GetValue() const noexcept
    {
        std::uint32_t value = 0;
        for (char byte : mBytes)
            value = (value << 8) | static_cast<unsigned char>(byte);
        return value;
    }

    /** The four bytes. */
    const char* GetBytes() const noexcept { return mBytes; }
    /** The four bytes as a text (zero bytes included). */
    std::string ToString() const { return std::string(mBytes, 4); }

    constexpr bool operator==(const ChunkId& other) const noexcept
    {
        return mBytes[0] == other.mBytes[0] && mBytes[1] == other.mBytes[1] && mBytes[2] == other.mBytes[2] &&
               mBytes[3] == other.mBytes[3];
    }
    constexpr bool operator!=(const ChunkId& other) const noexcept { return !(*this == other); }

private:
    char mBytes[4] = {0, 0, 0, 0};
};

/** The chunk ids that the chunk tree itself knows. */
namespace ChunkIds
{
inline constexpr ChunkId kRiff{"RIFF"};
inline constexpr ChunkId kList{"LIST"};
/** Form type of content stored plainly. */
inline constexpr ChunkId kPlain{"PLAI"};
/** Form type of content stored as one zlib stream. */
inline constexpr ChunkId kZip{"ZIPP"};
} // namespace ChunkIds

/**
    Reading a chunk tree failed. Codes: 0 the pad byte could not be skipped; 1 no stream, or a chunk
    id could not be read; 2 a size or form type could not be read, a container's children do not
    add up to its size (or claim more than it holds, or nest too deep), or the root is not a "RIFF"
    container; 5 a size below 1; 6 content shorter than its size, or compressed children that do
    not add up to their container's size.
*/
class ECantLoadInvalidData : public std::exception
{
public:
    explicit ECantLoadInvalidData(int code);
    /** "Error: could not load invalid data " followed by the code. */
    const char* what() const noexcept override;
    int GetCode() const noexcept { return mCode; }

private:
    int mCode;
    std::string mText;
};

/** Writing a chunk tree failed: the stream did not take every byte. */
class ECantSaveData : public std::exception
{
public:
    ECantSaveData() = default;
    /** "Error: could not save data". */
    const char* what() const noexcept override;
    /** Always 1. */
    int GetCode() const noexcept { return 1; }
};

/**
    One node of an in-memory tree of RIFF-style chunks (little-endian sizes, odd content padded
    with one zero byte). A "RIFF" or "LIST" container holds a form type, kept as its id, and child
    chunks; any other chunk is a leaf holding a data block.

    Ownership is explicit: a chunk that owns its content destroys its children and frees its data
    block (allocated with new[]) when it is cleared or destroyed; one that does not only forgets
    them. Chunks read from a stream own what they read. Build a tree's root with `ownsContent` true
    so that it destroys what is added to it. Not copyable; one thread at a time.
*/
class RiffChunk
{
public:
    /** Deepest nesting that reading accepts, the root counting as one level. */
    static constexpr int kMaxNestingDepth = 64;

    RiffChunk() = default;
    /** A leaf with id, or the form type id once SetRiff or SetList makes it a container. */
    explicit RiffChunk(const ChunkId& id, bool ownsContent = false);
    virtual ~RiffChunk();

    /** A new empty node of the class that this node's children must have. */
    virtual std::unique_ptr<RiffChunk> CreateChild() const;
    /** Whether reading descends into this container's children. */
    virtual bool ReadsChildren() const;
    /** Whether the children are stored through compression. */
    virtual bool IsCompressed() const;
    /** Reads the children of a compressed container holding `remaining` content bytes. */
    virtual void LoadContent(Steinberg::IBStream* stream, int depth, std::int64_t remaining);
    /** Writes the children of a compressed container. */
    virtual void SaveContent(Steinberg::IBStream* stream) const;

    /**
        Reads a whole tree into this root chunk, down to `depth` levels below it (-1: all).
        Throws ECantLoadInvalidData; on failure the chunks read so far stay in the tree.
    */
    void Load(Steinberg::IBStream* stream, int depth = -1);
    /** Reads one chunk and, down to `depth` levels (-1: all), its descendants. Throws ECantLoadInvalidData. */
    void Read(Steinberg::IBStream* stream, int depth);
    /** Writes this chunk and its descendants. Throws ECantSaveData. */
    void Write(Steinberg::IBStream* stream) const;

    /** Bytes the chunk takes in a file before compression, pad byte included. */
    std::int64_t GetTotalSize() const;
    /** GetTotalSize minus the 12 bytes of a container's header. */
    std::int64_t GetContentSize() const;

    /** Appends `child` to the children; it is destroyed with this chunk only when this chunk owns its content. */
    void AddChild(RiffChunk* child);
    /**
        Appends a new leaf made by CreateChild with `id` and the block `data` of `size` bytes, which it
        owns (and frees with delete[]) when `owns` is true. Returns the new leaf.
    */
    RiffChunk* AddDataChild(const ChunkId& id, std::uint8_t* data, std::int32_t size, bool owns);
    /** Releases the owned content (as Clear), then shows the caller's block without owning it. */
    void SetData(std::uint8_t* data, std::int32_t size);
    /** When this chunk owns its content: destroys the children, frees the block, owns nothing afterwards. */
    void Clear();
    /** Takes the first child with `id` out of the children without destroying it; none when no child has it. */
    RiffChunk* RemoveChild(const ChunkId& id);

    /** The first direct child with `id`; with `recursive`, else the first match in each child's subtree in turn. */
    RiffChunk* FindChild(const ChunkId& id, bool recursive = false) const;

    void SetId(const ChunkId& id) { mId = id; }
    /** Sets the id; none leaves it unchanged. */
    void SetId(const ChunkId* id);
    /** Sets the id from its value, the first byte in the most significant place (as GetIdValue gives it). */
    void SetIdValue(std::uint32_t value) { mId = ChunkId::FromValue(value); }
    /** The id of a leaf, the form type of a container. */
    ChunkId GetId() const { return mId; }
    std::uint32_t GetIdValue() const { return mId.GetValue(); }

    /** Marks this chunk as a "RIFF" container. */
    void SetRiff() { mIsRiff = true; }
    /** Marks this chunk as a "LIST" container. */
    void SetList()
    {
        mIsRiff = false;
        mIsList = true;
    }
    bool IsRiff() const { return mIsRiff; }
    bool IsList() const { return mIsList; }
    /** A "RIFF" or "LIST" chunk: it holds children rather than data. */
    bool IsContainer() const { return mIsRiff || mIsList; }
    bool OwnsContent() const { return mOwnsContent; }

    bool HasChildren() const { return !mChildren.empty(); }
    /** The children in file order. */
    const std::vector<RiffChunk*>& GetChildren() const { return mChildren; }

    /** The data block, or none. */
    std::uint8_t* GetData() const { return mData; }
    /** The data block's length; -1 when there is none. */
    std::int32_t GetSize() const { return mSize; }
    /** The first four data bytes as a little-endian number; 0 when the block holds fewer. */
    std::uint32_t GetFirstDataWord() const;
    /** The block's fifth byte (value chunks start with a 4-byte header), or none when it holds fewer than 5 bytes. */
    std::uint8_t* GetValueData() const;

    RiffChunk(const RiffChunk&) = delete;
    RiffChunk& operator=(const RiffChunk&) = delete;

protected:
    /**
        Reads children back to back from `stream` while more than 7 of the `remaining` content bytes
        are left; a child claiming more than is left, or a remainder other than 0, throws `mismatchCode`.
    */
    void ReadChildren(Steinberg::IBStream* stream, int depth, std::int64_t remaining, int mismatchCode);

private:
    void ReadWithin(Steinberg::IBStream* stream, int depth, std::int64_t available, int mismatchCode);
    void ReadRawContent(Steinberg::IBStream* stream, std::int64_t length, bool mayEndShort);
    void Forget();

    bool mOwnsContent = false;
    std::vector<RiffChunk*> mChildren;
    std::int32_t mSize = -1;
    std::uint8_t* mData = nullptr;
    bool mIsRiff = false;
    bool mIsList = false;
    ChunkId mId;
};
} // namespace Brivant
