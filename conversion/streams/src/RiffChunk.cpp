/*
 * Reads, edits and writes a tree of RIFF chunks. Load and Read parse a header in ReadWithin, which
 * then recurses through ReadChildren, hands compressed content to a subclass through LoadContent,
 * or keeps the bytes raw. Write and GetTotalSize must agree on headers and pad bytes, since the
 * size fields come from one and the bytes from the other. mOwnsContent decides whether Clear frees
 * children and data, so borrowed buffers must outlive the chunk's use of them.
 */
#include <streams/RiffChunk.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

namespace Brivant
{
namespace
{
/** Content is read in steps of this many bytes, so that memory follows the bytes really there. */
constexpr std::int64_t kReadStep = 1 << 16;

// Kept per thread, so trees loaded in parallel do not use up each other's depth. Children of
// compressed content count as well, because they too are read through ReadWithin.
thread_local int tNestingLevel = 0;

/** Counts the chunks being read on this thread, one per level, and refuses a tree nested too deep. */
class NestingGuard
{
public:
    NestingGuard()
    {
        // The throw comes before the increment: no destructor runs after a throwing constructor,
        // so the count stays balanced.
        if (tNestingLevel >= RiffChunk::kMaxNestingDepth)
            throw ECantLoadInvalidData(2);
        ++tNestingLevel;
    }
    ~NestingGuard() { --tNestingLevel; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

bool ReadExact(Steinberg::IBStream* stream, void* buffer, Steinberg::int32 count)
{
    Steinberg::int32 delivered = 0;
    return stream->read(buffer, count, &delivered) == Steinberg::kResultOk && delivered == count;
}

void WriteExact(Steinberg::IBStream* stream, const void* buffer, Steinberg::int32 count)
{
    Steinberg::int32 written = 0;
    if (stream->write(buffer, count, &written) != Steinberg::kResultOk || written != count)
        throw ECantSaveData();
}

void WriteLittleEndian(Steinberg::IBStream* stream, std::uint32_t value)
{
    // A size of 300, or 0x12C, is written as 2C 01 00 00.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    WriteExact(stream, bytes, 4);
}

ChunkId ReadId(Steinberg::IBStream* stream, int failureCode)
{
    std::uint8_t bytes[4];
    if (!ReadExact(stream, bytes, 4))
        throw ECantLoadInvalidData(failureCode);
    // The first character ends up in the highest byte, so "RIFF" becomes 0x52494646; sizes, by
    // contrast, are little-endian.
    return ChunkId::FromValue((std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
                              (std::uint32_t(bytes[2]) << 8) | bytes[3]);
}

int PadOf(std::int32_t size)
{
    // Content is padded to an even length: size 3 takes one pad byte, size 4 none, and -1 for no
    // data none.
    return size > 0 && (size & 1) != 0 ? 1 : 0;
}
} // namespace

ECantLoadInvalidData::ECantLoadInvalidData(int code)
    : mCode(code), mText("Error: could not load invalid data " + std::to_string(code))
{
}

const char* ECantLoadInvalidData::what() const noexcept
{
    return mText.c_str();
}

const char* ECantSaveData::what() const noexcept
{
    return "Error: could not save data";
}

RiffChunk::RiffChunk(const ChunkId& id, bool ownsContent) : mOwnsContent(ownsContent), mId(id) {}

RiffChunk::~RiffChunk()
{
    Clear();
}

std::unique_ptr<RiffChunk> RiffChunk::CreateChild() const
{
    return std::make_unique<RiffChunk>();
}

bool RiffChunk::ReadsChildren() const
{
    return true;
}

bool RiffChunk::IsCompressed() const
{
    return false;
}

void RiffChunk::LoadContent(Steinberg::IBStream*, int, std::int64_t) {}

void RiffChunk::SaveContent(Steinberg::IBStream*) const {}

// The whole chunk is read before the root type is checked, so a well-formed "LIST" root fails with
// code 2 only at the end.
void RiffChunk::Load(Steinberg::IBStream* stream, int depth)
{
    if (stream == nullptr)
        throw ECantLoadInvalidData(1);
    Read(stream, depth);
    if (!mIsRiff)
        throw ECantLoadInvalidData(2);
}

void RiffChunk::Read(Steinberg::IBStream* stream, int depth)
{
    if (stream == nullptr)
        throw ECantLoadInvalidData(1);
    // The outermost chunk has no container to bound it, so the limit is set too high to refuse any
    // size.
    ReadWithin(stream, depth, std::numeric_limits<std::int64_t>::max(), 2);
}

void RiffChunk::ReadWithin(Steinberg::IBStream* stream, int depth, std::int64_t available, int mismatchCode)
{
    NestingGuard guard;
    Forget();

    const ChunkId id = ReadId(stream, 1);
    std::uint8_t sizeBytes[4];
    if (!ReadExact(stream, sizeBytes, 4))
        throw ECantLoadInvalidData(2);
    const auto size = static_cast<std::int32_t>(std::uint32_t(sizeBytes[0]) | (std::uint32_t(sizeBytes[1]) << 8) |
                                                (std::uint32_t(sizeBytes[2]) << 16) |
                                                (std::uint32_t(sizeBytes[3]) << 24));
    // The field is read as signed, so 0x80000000 and above turn negative and fail here together
    // with 0.
    if (size < 1)
        throw ECantLoadInvalidData(5);

    mId = id;
    mIsRiff = id == ChunkIds::kRiff;
    mIsList = id == ChunkIds::kList;

    // A chunk never claims more than its container holds.
    if (8 + std::int64_t(size) + PadOf(size) > available)
        throw ECantLoadInvalidData(mismatchCode);

    std::int64_t rawLength = size;
    bool mayEndShort = false;
    if (IsContainer())
    {
        if (size < 4)
            throw ECantLoadInvalidData(2);
        mId = ReadId(stream, 2);
        // The form type is part of the size: a "LIST" of size 28 leaves 24 bytes for its children.
        const std::int64_t remaining = std::int64_t(size) - 4;

        if (depth != 0 && ReadsChildren())
        {
            // Set before any child is read, so that after a failure halfway the destructor still
            // frees the children already added.
            mOwnsContent = true;
            // Depth 2 hands 1 to the children and 1 hands 0, which keeps their content raw; -1
            // stays -1 and sets no limit.
            ReadChildren(stream, depth > 0 ? depth - 1 : -1, remaining, 2);
            return;
        }
        if (depth != 0 && IsCompressed())
        {
            mOwnsContent = true;
            LoadContent(stream, depth, remaining);
            return;
        }
        rawLength = remaining;
        // Compressed content kept raw is normally shorter than the size, which counts it uncompressed.
        mayEndShort = IsCompressed();
    }

    ReadRawContent(stream, rawLength, mayEndShort);

    if ((size & 1) != 0)
    {
        // The pad byte lies outside the size, so it is skipped here to put the stream at the next
        // chunk.
        Steinberg::int64 position = 0;
        if (stream->seek(1, Steinberg::IBStream::kIBSeekCur, &position) != Steinberg::kResultOk)
            throw ECantLoadInvalidData(0);
    }
}

void RiffChunk::ReadChildren(Steinberg::IBStream* stream, int depth, std::int64_t remaining, int mismatchCode)
{
    // A header takes eight bytes, so 1 to 7 bytes left over cannot be a chunk and fail below.
    while (remaining > 7)
    {
        std::unique_ptr<RiffChunk> child = CreateChild();
        child->ReadWithin(stream, depth, remaining, mismatchCode);
        // ReadWithin refuses a chunk that claims more than remains.
        assert(child->GetTotalSize() <= remaining);
        remaining -= child->GetTotalSize();
        mChildren.push_back(child.release());
    }

    mSize = -1;
    mData = nullptr;
    if (remaining != 0)
        throw ECantLoadInvalidData(mismatchCode);
}

void RiffChunk::ReadRawContent(Steinberg::IBStream* stream, std::int64_t length, bool mayEndShort)
{
    std::vector<std::uint8_t> bytes;
    while (static_cast<std::int64_t>(bytes.size()) < length)
    {
        const auto done = bytes.size();
        const auto step = static_cast<Steinberg::int32>(std::min(length - static_cast<std::int64_t>(done), kReadStep));
        // A claim of 2 GB over 64 real bytes costs one step of 64 KiB before the short read ends
        // the loop.
        bytes.resize(done + static_cast<size_t>(step));

        Steinberg::int32 delivered = 0;
        if (stream->read(bytes.data() + done, step, &delivered) != Steinberg::kResultOk)
            delivered = 0;
        // The count comes from the stream; a value outside 0 to `step` would upset the resize
        // below.
        delivered = std::clamp(delivered, 0, step);
        bytes.resize(done + static_cast<size_t>(delivered));
        if (delivered < step)
            break;
    }

    if (static_cast<std::int64_t>(bytes.size()) < length && !mayEndShort)
        throw ECantLoadInvalidData(6);

    mData = new std::uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), mData);
    mSize = static_cast<std::int32_t>(bytes.size());
    mOwnsContent = true;
}

void RiffChunk::Write(Steinberg::IBStream* stream) const
{
    if (stream == nullptr)
        throw ECantSaveData();

    if (IsContainer())
    {
        std::int64_t contentLength = std::max<std::int64_t>(mSize, 0);
        if (HasChildren())
        {
            contentLength = 0;
            for (const RiffChunk* child : mChildren)
                contentLength += child->GetTotalSize();
        }
        // Children of a compressed container are counted uncompressed, so fewer bytes may follow
        // the header than this field says.
        const std::int64_t sizeField = 4 + contentLength;
        if (sizeField > std::numeric_limits<std::int32_t>::max())
            throw ECantSaveData();

        WriteExact(stream, mIsRiff ? ChunkIds::kRiff.GetBytes() : ChunkIds::kList.GetBytes(), 4);
        WriteLittleEndian(stream, static_cast<std::uint32_t>(sizeField));
        WriteExact(stream, mId.GetBytes(), 4);

        if (HasChildren())
        {
            if (IsCompressed())
                SaveContent(stream);
            else
                for (const RiffChunk* child : mChildren)
                    child->Write(stream);
            return;
        }
    }
    else
    {
        WriteExact(stream, mId.GetBytes(), 4);
        WriteLittleEndian(stream, static_cast<std::uint32_t>(std::max<std::int32_t>(mSize, 0)));
    }

    if (mData != nullptr && mSize > 0)
        WriteExact(stream, mData, mSize);
    if (PadOf(mSize) != 0)
    {
        const std::uint8_t pad = 0;
        WriteExact(stream, &pad, 1);
    }
}

std::int64_t RiffChunk::GetTotalSize() const
{
    if (IsContainer() && HasChildren())
    {
        std::int64_t total = 12;
        for (const RiffChunk* child : mChildren)
            total += child->GetTotalSize();
        return total;
    }
    return (IsContainer() ? 12 : 8) + std::max<std::int64_t>(mSize, 0) + PadOf(mSize);
}

std::int64_t RiffChunk::GetContentSize() const
{
    return GetTotalSize() - 12;
}

void RiffChunk::AddChild(RiffChunk* child)
{
    if (child != nullptr)
        mChildren.push_back(child);
}

RiffChunk* RiffChunk::AddDataChild(const ChunkId& id, std::uint8_t* data, std::int32_t size, bool owns)
{
    std::unique_ptr<RiffChunk> child = CreateChild();
    child->SetId(id);
    child->Clear();
    child->mData = data;
    child->mSize = data != nullptr ? std::max<std::int32_t>(size, 0) : -1;
    child->mOwnsContent = owns;
    mChildren.push_back(child.get());
    return child.release();
}

void RiffChunk::SetData(std::uint8_t* data, std::int32_t size)
{
    Clear();
    mData = data;
    mSize = data != nullptr ? std::max<std::int32_t>(size, 0) : -1;
    mOwnsContent = false;
}

void RiffChunk::Clear()
{
    // A chunk that only borrows keeps its children and data, so Clear does not empty it.
    if (!mOwnsContent)
        return;

    for (RiffChunk* child : mChildren)
        delete child;
    mChildren.clear();
    delete[] mData;
    mData = nullptr;
    mSize = -1;
    mOwnsContent = false;
}

void RiffChunk::Forget()
{
    Clear();
    // Clear leaves borrowed pointers in place; here they are dropped without being freed.
    mChildren.clear();
    mData = nullptr;
    mSize = -1;
    mIsRiff = false;
    mIsList = false;
}

RiffChunk* RiffChunk::RemoveChild(const ChunkId& id)
{
    const auto found =
        std::find_if(mChildren.begin(), mChildren.end(), [&id](const RiffChunk* child) { return child->mId == id; });
    if (found == mChildren.end())
        return nullptr;

    RiffChunk* child = *found;
    mChildren.erase(found);
    // The child is no longer freed with this tree; if the tree owned it, the caller must now
    // delete it.
    return child;
}

RiffChunk* RiffChunk::FindChild(const ChunkId& id, bool recursive) const
{
    // Direct children are all compared before a subtree is entered. Subtrees are then searched in
    // order, so a deep match under the first child beats a shallow one under the second.
    for (RiffChunk* child : mChildren)
        if (child->mId == id)
            return child;

    if (recursive)
        for (const RiffChunk* child : mChildren)
            if (RiffChunk* found = child->FindChild(id, true))
                return found;
    return nullptr;
}

void RiffChunk::SetId(const ChunkId* id)
{
    if (id != nullptr)
        mId = *id;
}

std::uint32_t RiffChunk::GetFirstDataWord() const
{
    if (mData == nullptr || mSize < 4)
        return 0;
    return std::uint32_t(mData[0]) | (std::uint32_t(mData[1]) << 8) | (std::uint32_t(mData[2]) << 16) |
           (std::uint32_t(mData[3]) << 24);
}

std::uint8_t* RiffChunk::GetValueData() const
{
    // Size 4 holds only the leading word and gives null; size 5 gives a pointer to one byte.
    return mData != nullptr && mSize >= 5 ? mData + 4 : nullptr;
}
} // namespace Brivant
