/*
 * Loads, edits and saves one preset file. Every load goes through Load, which opens the bytes,
 * reads the XML part into the id, name and attributes, optionally hands the DATA body to a chunk
 * interface, and finally derives the bank attributes from the file's path. Both saves go through
 * WriteFile, which builds the whole file in memory before replacing the old one. Setters report to
 * the manager and raise mChunkModified, which loadFromFile clears again. The XML length is written
 * and read with its terminating zero counted, so ReadXmlPart and WriteFile must change together.
 */
#include "processor_common/BrivantPreset.h"

#include <cstring>
#include <string_view>

#include "foundation/FileReplacement.h"
#include "xmlcheck/XmlCheck.h"

namespace Brivant
{
namespace
{
/** Deepest element nesting handed to the XML parser, which recurses once per level (on a host's thread). */
constexpr int kMaxPresetXmlDepth = 64;
/** How many folders above the file are searched for a bank folder. */
constexpr int kBankFolderSearchDepth = 10;
/** Longest section tag kept; longer tags are read to their end and never match. */
constexpr size_t kMaxTagLength = 8;
constexpr int kFileBufferSize = 16384;
constexpr size_t kXmlBufferCapacity = 256;

// GetAttribute returns a reference, so a missing key needs an empty string that outlives the call.
const juce::String& EmptyString()
{
    static const juce::String empty;
    return empty;
}

/** Reads up to and including the next zero byte (or to the end); keeps at most kMaxTagLength bytes. */
juce::String ReadTag(juce::InputStream& stream)
{
    char text[kMaxTagLength + 1] = {};
    size_t length = 0;
    while (! stream.isExhausted())
    {
        const char c = stream.readByte();
        if (c == 0)
            break;
        if (length < kMaxTagLength)
            text[length] = c;
        // Counts on past the kept bytes, so a 9-byte tag ends with length 9 and gives an empty
        // string rather than its first 8 characters.
        ++length;
    }
    // Section tags are ASCII: another byte makes no tag (nor a JUCE string of unchecked bytes).
    for (size_t i = 0; i < length && i < kMaxTagLength; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return juce::String();
    return length <= kMaxTagLength ? juce::String(text, length) : juce::String();
}

} // namespace

BrivantPreset::BrivantPreset(BrivantPresetManagerInterface& manager, const juce::File& file, const juce::String& type)
    : mManager(manager), mType(type), mFile(file)
{
    LoadAttributes();
    mExtension = mFile.getFileExtension();
}

BrivantPreset::BrivantPreset(BrivantPresetManagerInterface& manager, const juce::File& file, const juce::String& type,
                             juce::MemoryBlock content)
    : mManager(manager), mType(type), mFile(file), mContent(std::move(content))
{
    LoadAttributes();
    mExtension = mFile.getFileExtension();
}

// The extension is appended directly to the id, so it must bring its own dot. mChunkModified
// starts true because nothing is on disk yet.
BrivantPreset::BrivantPreset(BrivantPresetManagerInterface& manager, const juce::String& type,
                             const juce::String& extension, const juce::File& rootFolder)
    : mManager(manager), mType(type), mExtension(extension), mRootFolder(rootFolder), mChunkModified(true)
{
    mUid = "U_" + juce::String(juce::Time::currentTimeMillis());
    SetAttribute(kFactUserKey, kUserValue, true);
    SetAttribute(kDemoKey, kFalseValue, true);
    mFile = mRootFolder.getChildFile(kUserFolder).getChildFile(mUid + mExtension);
}

void BrivantPreset::SetChunk(BrivantPresetChunkInterface* chunk, juce::InputStream& stream)
{
    if (chunk != nullptr)
        chunk->SetChunk(stream);
}

void BrivantPreset::GetChunk(BrivantPresetChunkInterface* chunk, juce::OutputStream& stream)
{
    if (chunk != nullptr)
        chunk->GetChunk(stream);
}

void BrivantPreset::LoadAttributes()
{
    Load(nullptr, false);
}

void BrivantPreset::loadFromFile(BrivantPresetChunkInterface* chunk)
{
    Load(chunk, true);
    mChunkModified = false;
}

void BrivantPreset::LoadChunk(BrivantPresetChunkInterface* chunk)
{
    loadFromFile(chunk);
    mManager.PresetLoaded(this);
}

std::unique_ptr<juce::InputStream> BrivantPreset::OpenContent() const
{
    // Given content takes precedence and the file is then not opened. The stream refers to
    // mContent without copying it, so it must not outlive the preset.
    if (mContent)
        return std::make_unique<juce::MemoryInputStream>(*mContent, false);
    if (! mFile.existsAsFile())
        return nullptr;
    auto file = std::make_unique<juce::FileInputStream>(mFile);
    if (! file->openedOk())
        return nullptr;
    return file;
}

void BrivantPreset::Load(BrivantPresetChunkInterface* chunk, bool withData)
{
    // ReadXmlPart only adds to the map, so without this a second load would double every
    // attribute.
    mAttributes.clear();
    mXmlProblem.clear();
    {
        const std::unique_ptr<juce::InputStream> file = OpenContent();
        if (file != nullptr)
        {
            juce::BufferedInputStream stream(file.get(), kFileBufferSize, false);
            bool dataFollows = true;
            if (ReadTag(stream) == kXmlSectionTag)
                dataFollows = ReadXmlPart(stream);
            // The DATA body is looked for only when the stream stands right behind the XML part,
            // and the flags word needs 4 bytes.
            if (withData && dataFollows && ReadTag(stream) == kDataSectionTag && stream.getNumBytesRemaining() >= 4)
            {
                const int32_t flags = stream.readInt();
                // Only the compression bit is looked at: flags 1 gives the chunk interface an
                // inflating stream, flags 0 the raw bytes.
                if ((flags & kDataCompressed) != 0)
                {
                    juce::GZIPDecompressorInputStream inflated(&stream, false,
                                                               juce::GZIPDecompressorInputStream::zlibFormat);
                    SetChunk(chunk, inflated);
                }
                else
                {
                    SetChunk(chunk, stream);
                }
            }
        }
    }
    // Runs last, after the stream is closed, so the file's location is applied on top of the
    // attributes just read. It also runs when the file did not open.
    setUserFactoryDemoAttributes();
}

// Returns whether the stream now stands where the DATA part should start, not whether the XML was
// usable. Rejected XML is noted in mXmlProblem and still returns true, so the sound data can load
// without its attributes.
bool BrivantPreset::ReadXmlPart(juce::InputStream& stream)
{
    // L counts the XML bytes that follow, its terminating zero included. A negative L or one
    // that runs past the end of the file leaves nowhere to find the DATA part.
    if (stream.getNumBytesRemaining() < 4)
        return false;
    const int32_t length = stream.readInt();
    // Must come before the cast to size_t below, which would turn a negative length into a huge
    // one.
    if (length < 0 || length > stream.getNumBytesRemaining())
        return false;
    XmlBounds bounds;
    bounds.maxDepth = kMaxPresetXmlDepth;
    if (static_cast<size_t>(length) > bounds.maxBytes)
    {
        mXmlProblem = "an XML part of " + std::to_string(length) + " bytes, more than the " +
                      std::to_string(bounds.maxBytes) + " it may hold";
        // Steps over the oversized part unread, so that the DATA tag is next.
        stream.skipNextBytes(length);
        return true;
    }

    // One zeroed byte more than the part holds, so strlen stops inside the block even if the file
    // lacks the terminator. A 100-byte text has length 101 and gets 102 bytes.
    juce::MemoryBlock bytes(static_cast<size_t>(length) + 1, true);
    if (stream.read(bytes.getData(), length) != length)
        return false;
    const char* text = static_cast<const char*>(bytes.getData());
    // The text ends at the first zero; bytes behind it within the part are ignored.
    const size_t textLength = std::strlen(text);
    // JUCE's parser sees only a checked text: it never ends on some, reads past the end of others.
    if (! juce::CharPointer_UTF8::isValidString(text, static_cast<int>(textLength)))
        mXmlProblem = "a text that is not UTF-8";
    else
        mXmlProblem = FindXmlProblem(std::string_view(text, textLength), bounds);
    if (! mXmlProblem.empty())
        return true;

    const std::unique_ptr<juce::XmlElement> root =
        juce::XmlDocument::parse(juce::String::fromUTF8(text, static_cast<int>(textLength)));
    // XML for another preset type leaves the id and name as they were and adds no attributes.
    if (root == nullptr || root->getTagName() != mType)
        return true;
    for (const juce::XmlElement* child : root->getChildIterator())
    {
        if (child->getTagName() == kPresetIdTag)
        {
            mUid = child->getStringAttribute(kIdAttribute);
            mName = child->getStringAttribute(kNameAttribute, kDefaultName);
        }
        else if (child->getTagName() == kPresetAttributesTag)
        {
            // Takes any number of attributes per element, although BuildXml writes one in each.
            // Repeated keys are all kept, without asking the manager whether the key may hold
            // several values.
            for (int i = 0; i < child->getNumAttributes(); ++i)
                mAttributes.emplace(child->getAttributeName(i), child->getAttributeValue(i));
        }
    }
    return true;
}

const juce::String& BrivantPreset::GetAttribute(const juce::String& key) const
{
    const auto found = mAttributes.find(key);
    // The reference points into mAttributes: a later SetAttribute can change the text and a reload
    // destroys it.
    return found != mAttributes.end() ? found->second : EmptyString();
}

void BrivantPreset::GetAttributes(const juce::String& key, juce::StringArray& values) const
{
    const auto range = mAttributes.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        values.add(it->second);
}

bool BrivantPreset::IsAttribute(const juce::String& key, const juce::String& value) const
{
    const auto range = mAttributes.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == value)
            return true;
    return false;
}

void BrivantPreset::SetAttribute(const juce::String& key, const juce::String& value, bool notify)
{
    // A multiple-value key gets a new entry each time, even for a value it already has.
    if (mManager.IsAMultipleValueKey(key))
    {
        mAttributes.emplace(key, value);
    }
    else
    {
        const auto found = mAttributes.find(key);
        if (found == mAttributes.end())
            mAttributes.emplace(key, value);
        else if (found->second == value)
            return;
        else
            found->second = value;
    }
    if (notify)
    {
        mManager.PresetAttributesChanged(this);
        mChunkModified = true;
    }
}

void BrivantPreset::SetName(const juce::String& name)
{
    if (name == mName)
        return;
    mName = name;
    mChunkModified = true;
    mManager.PresetNameChanged(this);
}

void BrivantPreset::setUid(const juce::String& uid)
{
    mUid = uid;
}

bool BrivantPreset::IsWritable() const
{
    return GetAttribute(kFactUserKey) == kUserValue;
}

bool BrivantPreset::SetChunkModified(bool modified)
{
    const bool changed = modified != mChunkModified;
    mChunkModified = modified;
    return changed;
}

// Climbs from the file's folder and stops at the first bank folder name. For
// /Banks/Factory/Demo/Pads/a it passes Pads, matches Demo and takes /Banks as root. With no match
// in 10 levels, the attributes and root stay unchanged. Passing false for notify keeps a mere load
// from marking the preset as modified.
void BrivantPreset::setUserFactoryDemoAttributes()
{
    juce::File folder = mFile.getParentDirectory();
    for (int i = 0; i < kBankFolderSearchDepth; ++i)
    {
        const juce::String name = folder.getFileName();
        if (name == kDemoFolder)
        {
            SetAttribute(kDemoKey, kTrueValue, false);
            SetAttribute(kFactUserKey, kFactoryValue, false);
            mRootFolder = folder.getParentDirectory().getParentDirectory();
            return;
        }
        if (name == kFactoryFolder || name == kUserFolder)
        {
            SetAttribute(kDemoKey, kFalseValue, false);
            SetAttribute(kFactUserKey, name == kUserFolder ? kUserValue : kFactoryValue, false);
            mRootFolder = folder.getParentDirectory();
            return;
        }
        folder = folder.getParentDirectory();
    }
}

void BrivantPreset::setPresetAsFactoryDemo()
{
    const juce::String& bank = GetAttribute(kFactUserKey);
    if (bank == kFactoryValue && GetAttribute(kDemoKey) == kTrueValue)
        return;
    juce::File base;
    if (bank == kUserValue)
        base = mRootFolder.getChildFile(kUserFolder);
    else if (bank == kFactoryValue)
        base = mRootFolder.getChildFile(kFactoryFolder);
    // The path below the bank folder is kept: User/Pads/a becomes Factory/Demo/Pads/a.
    const juce::String relative = mFile.getRelativePathFrom(base);
    const juce::File destination = mRootFolder.getChildFile(kFactoryFolder).getChildFile(kDemoFolder).getChildFile(relative);
    ensurePathExists(destination.getParentDirectory());
    mFile.moveFileTo(destination);
    mFile = destination;
    SetAttribute(kDemoKey, kTrueValue, false);
    SetAttribute(kFactUserKey, kFactoryValue, false);
    mChunkModified = true;
}

void BrivantPreset::ensurePathExists(const juce::File& folder)
{
    folder.createDirectory();
}

std::unique_ptr<juce::XmlElement> BrivantPreset::BuildXml() const
{
    auto root = std::make_unique<juce::XmlElement>(mType);
    juce::XmlElement* id = root->createNewChildElement(kPresetIdTag);
    id->setAttribute(kIdAttribute, mUid);
    id->setAttribute(kNameAttribute, mName);
    for (const auto& [key, value] : mAttributes)
    {
        // A key that is not an XML name would make the whole XML part unreadable.
        if (! mManager.keyCanBeSaved(key) || ! juce::XmlElement::isValidXmlName(key))
            continue;
        // One element per value, because an XML element cannot carry the same attribute twice and
        // a key may have several values.
        root->createNewChildElement(kPresetAttributesTag)->setAttribute(juce::Identifier(key), value);
    }
    return root;
}

void BrivantPreset::copyXmlToStream(const juce::XmlElement& element, juce::OutputStream& stream)
{
    // writeString adds a terminating zero, which WriteFile counts in the length it stores.
    stream.writeString(element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

// writeData supplies everything after the DATA tag, the flags word included.
template <typename WriteData>
bool BrivantPreset::WriteFile(WriteData&& writeData)
{
    // Written beside the preset, flushed and renamed over it, so that a failed save or a crash
    // keeps the old file.
    FileReplacement file(mFile.getFullPathName().toStdString(),
                         HiddenTemporaryNames(mFile.getFileName().toStdString()));
    if (! file.IsOpen())
        return false;

    // The XML is rendered into its own buffer first, since its length precedes it in the file.
    juce::MemoryOutputStream xmlText(kXmlBufferCapacity);
    copyXmlToStream(*BuildXml(), xmlText);
    juce::MemoryOutputStream out(kFileBufferSize);
    out.writeString(kXmlSectionTag);
    out.writeInt(static_cast<int>(xmlText.getDataSize()));
    out.write(xmlText.getData(), xmlText.getDataSize());
    out.writeString(kDataSectionTag);
    writeData(out);
    if (! file.Write(static_cast<const char*>(out.getData()), out.getDataSize()) || ! file.Sync() || ! file.Commit())
        return false;
    // Comes after the commit and has no influence on the returned result.
    file.SyncFolder();
    return true;
}

// Leaves mChunkModified as it is and does not notify the manager; that is up to the caller.
bool BrivantPreset::InternalSave(BrivantPresetChunkInterface* chunk)
{
    return WriteFile([this, chunk](juce::OutputStream& out) {
        // Flags 0: the chunk interface's bytes follow uncompressed.
        out.writeInt(0);
        GetChunk(chunk, out);
    });
}

bool BrivantPreset::InternalSaveFromBuffer(size_t size, const void* bytes)
{
    return WriteFile([size, bytes](juce::OutputStream& out) {
        // With no bytes the DATA section lacks even its flags word, so a later load hands nothing
        // to the chunk interface.
        if (size != 0 && bytes != nullptr)
            out.write(bytes, size);
    });
}

bool BrivantPreset::RemoveFile()
{
    return mFile.deleteFile();
}
} // namespace Brivant
