/*
 * Extends the RIFF tree with containers whose children are stored compressed. The base class
 * handles headers and sizes, then calls LoadContent or SaveContent for such a container. These
 * wrap the caller's stream in a factory stream and run the ordinary child reading or writing
 * through it.
 */
#include <streams/PresetRiffChunk.h>

#include <streams/VantorGzipCryptStreamFactory.h>

namespace Brivant
{
namespace
{
/** Hands a stream back to the factory when the scope ends, also when it ends by an exception. */
template <typename Stream, void (VantorGzipCryptStreamFactory::*Release)(Steinberg::IBStream*)>
class FactoryStream
{
public:
    explicit FactoryStream(Stream* stream) : mStream(stream) {}
    ~FactoryStream() { (VantorGzipCryptStreamFactory::getInstance()->*Release)(mStream); }
    FactoryStream(const FactoryStream&) = delete;
    FactoryStream& operator=(const FactoryStream&) = delete;
    Stream* get() const { return mStream; }

private:
    Stream* mStream;
};
} // namespace

PresetRiffChunk::~PresetRiffChunk() = default;

// Children get this same type, so a compressed container is recognised at every level and
// FindPresetChild can cast what was loaded.
std::unique_ptr<RiffChunk> PresetRiffChunk::CreateChild() const
{
    return std::make_unique<PresetRiffChunk>();
}

bool PresetRiffChunk::ReadsChildren() const
{
    return !IsCompressed();
}

bool PresetRiffChunk::IsCompressed() const
{
    return GetId() == ChunkIds::kZip;
}

void PresetRiffChunk::LoadContent(Steinberg::IBStream* stream, int depth, std::int64_t remaining)
{
    FactoryStream<CryZipInputStream, &VantorGzipCryptStreamFactory::ReleaseInputStream> input(
        VantorGzipCryptStreamFactory::getInstance()->CreateInputStream(stream, true));
    // `remaining` counts uncompressed bytes, the unit the child sizes use. Depth 3 becomes 2,
    // while -1 stays -1 for no limit; a mismatch reports code 6 instead of a plain container's 2.
    ReadChildren(input.get(), depth > 0 ? depth - 1 : -1, remaining, 6);
}

void PresetRiffChunk::SaveContent(Steinberg::IBStream* stream) const
{
    FactoryStream<CryZipOutputStream, &VantorGzipCryptStreamFactory::ReleaseOutputStream> output(
        VantorGzipCryptStreamFactory::getInstance()->CreateOutputStream(stream, true));
    for (const RiffChunk* child : GetChildren())
        child->Write(output.get());
    // Finish is checked here because the release in the destructor cannot report a failure.
    if (!output.get()->Finish())
        throw ECantSaveData();
}

PresetRiffChunk* PresetRiffChunk::AddContentChunk(RiffChunk* parent, bool compressed)
{
    if (parent == nullptr)
        return nullptr;

    auto* content = new PresetRiffChunk(compressed ? ChunkIds::kZip : ChunkIds::kPlain, true);
    content->SetList();
    // The parent frees the new chunk only if it owns its content; the returned pointer is for
    // adding children.
    parent->AddChild(content);
    return content;
}

PresetRiffChunk* PresetRiffChunk::FindPresetChild(const ChunkId& id, bool recursive) const
{
    return dynamic_cast<PresetRiffChunk*>(FindChild(id, recursive));
}

PresetRiffChunk* PresetRiffChunk::FindContentChunk() const
{
    if (auto* plain = FindPresetChild(ChunkIds::kPlain, false))
        return plain;
    return FindPresetChild(ChunkIds::kZip, false);
}
} // namespace Brivant
