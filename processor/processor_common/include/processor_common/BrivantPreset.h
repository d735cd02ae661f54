#pragma once

#include "processor_common/BrivantPresetChunkInterface.h"
#include "processor_common/BrivantPresetManagerInterface.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Brivant
{
/**
    One preset file: an XML part with the preset's id, name and key/value attributes, and a DATA
    part with the sound data, which a BrivantPresetChunkInterface reads and writes. The object
    also knows the bank folders ("User", "Factory" and "Factory/Demo" below a bank root) and
    derives the "Fact_User" and "Demo" attributes from where the file lies.
*/
class BrivantPreset
{
public:
    /** The attribute derived from where the file lies: kUserValue or kFactoryValue. */
    static constexpr const char* kFactUserKey = "Fact_User";
    /** The attribute derived from the file lying in the demo folder: kTrueValue or kFalseValue. */
    static constexpr const char* kDemoKey = "Demo";
    static constexpr const char* kUserValue = "User";
    static constexpr const char* kFactoryValue = "Factory";
    static constexpr const char* kTrueValue = "True";
    static constexpr const char* kFalseValue = "False";
    /** The bank folders below a bank root; the demo folder lies in the factory one. */
    static constexpr const char* kUserFolder = "User";
    static constexpr const char* kFactoryFolder = "Factory";
    static constexpr const char* kDemoFolder = "Demo";
    /** The XML part's elements: the id (with the ids and name attributes) and the attributes. */
    static constexpr const char* kPresetIdTag = "PresetId";
    static constexpr const char* kPresetAttributesTag = "PresetAttributes";
    static constexpr const char* kIdAttribute = "ids";
    static constexpr const char* kNameAttribute = "name";
    /** The name of a preset whose id element gives none. */
    static constexpr const char* kDefaultName = "Untitled";
    /** The tags of the file's two parts. */
    static constexpr const char* kXmlSectionTag = "XML";
    static constexpr const char* kDataSectionTag = "DATA";
    /** DATA flag: the body is a zlib stream. */
    static constexpr int32_t kDataCompressed = 1;

    /** Opens the preset file of the given type and reads its XML part. */
    BrivantPreset(BrivantPresetManagerInterface& manager, const juce::File& file, const juce::String& type);
    /**
        The preset of the given type whose file's bytes the caller read (within its own bounds):
        both parts are read from content, file gives the preset's name and folders.
    */
    BrivantPreset(BrivantPresetManagerInterface& manager, const juce::File& file, const juce::String& type,
                  juce::MemoryBlock content);
    /** A new user preset below rootFolder/"User"; nothing is written to disk. */
    BrivantPreset(BrivantPresetManagerInterface& manager, const juce::String& type, const juce::String& extension,
                  const juce::File& rootFolder);
    virtual ~BrivantPreset() = default;
    BrivantPreset(const BrivantPreset&) = delete;
    BrivantPreset& operator=(const BrivantPreset&) = delete;

    /** Hands stream to the chunk interface, when there is one. */
    virtual void SetChunk(BrivantPresetChunkInterface* chunk, juce::InputStream& stream);
    /** Lets the chunk interface, when there is one, write to stream. */
    virtual void GetChunk(BrivantPresetChunkInterface* chunk, juce::OutputStream& stream);

    /** Reads the XML part of the file. */
    void LoadAttributes();
    /** Reads both parts of the file, handing the DATA body to chunk. */
    void loadFromFile(BrivantPresetChunkInterface* chunk);
    /** loadFromFile, then tells the manager. */
    void LoadChunk(BrivantPresetChunkInterface* chunk);

    /** Why the XML part was not read (not UTF-8, not well-formed, past a bound); empty when it was or there is none. */
    const std::string& GetXmlProblem() const { return mXmlProblem; }

    /** The first value under key, else an empty string. */
    const juce::String& GetAttribute(const juce::String& key) const;
    /** Appends every value under key, in insertion order. */
    void GetAttributes(const juce::String& key, juce::StringArray& values) const;
    /** Whether one of key's values equals value. */
    bool IsAttribute(const juce::String& key, const juce::String& value) const;
    /** Stores a value under key (added for a multiple-value key, else replacing the first). */
    void SetAttribute(const juce::String& key, const juce::String& value, bool notify);
    /** Renames the preset. */
    void SetName(const juce::String& name);
    /** Sets the preset id. */
    void setUid(const juce::String& uid);
    /** Whether the preset belongs to the user's bank. */
    bool IsWritable() const;
    /** Stores the modified flag; true when it changed. */
    bool SetChunkModified(bool modified);

    /** Derives "Fact_User", "Demo" and the root folder from the file's location. */
    void setUserFactoryDemoAttributes();
    /** Moves the preset into the factory demo folder. */
    void setPresetAsFactoryDemo();
    /** Creates folder and every missing parent. */
    static void ensurePathExists(const juce::File& folder);

    /** Writes the file with the DATA body from chunk; false when the file could not be written. */
    bool InternalSave(BrivantPresetChunkInterface* chunk);
    /** Writes the file with a ready DATA section (flags word included); false when it could not be written. */
    bool InternalSaveFromBuffer(size_t size, const void* bytes);
    /** Writes element as the file's XML text (one line, no declaration, UTF-8, zero-terminated). */
    static void copyXmlToStream(const juce::XmlElement& element, juce::OutputStream& stream);
    /** Deletes the file. */
    bool RemoveFile();

    BrivantPresetManagerInterface& mManager;
    juce::String mType;
    juce::String mUid;
    juce::String mName {kDefaultName};
    juce::String mExtension;
    juce::File mFile;
    juce::File mRootFolder;
    bool mChunkModified = false;
    std::multimap<juce::String, juce::String> mAttributes;

private:
    void Load(BrivantPresetChunkInterface* chunk, bool withData);
    /** The file's bytes as a stream: its content when given, else the opened file; null when it does not open. */
    std::unique_ptr<juce::InputStream> OpenContent() const;

    /** The file's bytes, when the caller read them. */
    std::optional<juce::MemoryBlock> mContent;
    std::string mXmlProblem;
    bool ReadXmlPart(juce::InputStream& stream);
    std::unique_ptr<juce::XmlElement> BuildXml() const;
    template <typename WriteData>
    bool WriteFile(WriteData&& writeData);
};
} // namespace Brivant
