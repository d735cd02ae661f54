/*
 * Gives converter tests a scratch world on disk and a converter they can steer. The fixture points
 * the shared resources folder at its own temporary directory and empties the global conversion
 * record before and after a test, so lines recorded by one test do not reach the next. The
 * converter's scan lists whatever the test put in mToFind, and its conversion turns each selected
 * entry into the working preset and passes it to the base class's SavePreset. Hooks in both run
 * before the first entry is handled, so a test can act in the middle of a run.
 */
#pragma once

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "presetfiles/PresetFiles.h"
#include "conversion/IConverter.h"
#include "foundation/Resources.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"

namespace ConversionTesting
{
namespace fs = boost::filesystem;

/** A temporary legacy root, new preset root and resources folder, and an empty conversion record. */
class ConversionFixture : public ::testing::Test
{
protected:
    // The default member initializers have run before this body, so mResources is already a path.
    // Only that folder is created here; the legacy and preset roots are mere paths until a test or
    // a save makes them.
    ConversionFixture()
    {
        fs::create_directories(mResources);
        CSingleton<Brivant::Resources>::getInstance()->SetResourcesFolder(mResources);
        Brivant::GetConversionRecord().clear();
    }

    ~ConversionFixture() override { Brivant::GetConversionRecord().clear(); }

    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string ReadAll(const fs::path& path)
    {
        fs::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    /** The regular files below folder, relative to it, sorted. */
    static std::vector<std::string> FilesBelow(const fs::path& folder)
    {
        std::vector<std::string> files;
        // The iterator below would throw for a missing folder; here "nothing saved yet" is simply
        // an empty list.
        if (!fs::exists(folder))
            return files;
        for (fs::recursive_directory_iterator entry(folder), end; entry != end; ++entry)
            if (fs::is_regular_file(entry->status()))
                files.push_back(fs::relative(entry->path(), folder).string());
        // Directory order is unspecified; sorting lets tests compare whole lists.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Declared before the paths, which are built from it: members are initialized in order of
    // declaration.
    Brivant::Testing::TempFolder mTemp;
    std::string mLegacyRoot = (mTemp.Path() / "legacy").string();
    std::string mNewRoot = (mTemp.Path() / "Presets").string();
    std::string mResources = (mTemp.Path() / "resources").string();
    Brivant::Testing::LogCapture mLog{{"preset", "common"}};
};

/** A converter whose scan lists given entries and whose conversion saves one value per entry. */
class TestConverter : public Brivant::IConverter
{
public:
    TestConverter(const std::string& legacyRoot, const std::string& newRoot, std::string oldName, int productId,
                  std::string newName)
        : IConverter(legacyRoot, newRoot), mOldName(std::move(oldName)), mProductId(productId),
          mNewName(std::move(newName))
    {
    }

    void Scan() override
    {
        ++mScans;
        // Clearing first makes a second scan replace the list instead of doubling it.
        ClearPresets();
        if (mOnScan)
            mOnScan();
        for (const auto& entry : mToFind)
            AddPreset(entry);
    }

    void Convert() override
    {
        ++mConversions;
        if (mOnConvert)
            mOnConvert();
        for (auto& entry : GetPresets())
        {
            if (!entry.mSelected)
            {
                entry.mState = Brivant::kNotConverted;
                continue;
            }
            // Starts from a blank preset, so nothing of the entry before stays in this one.
            mWorkingPreset = Brivant::JuceBrivantLib::PresetData();
            for (const auto& [name, value] : mValues)
                TrySetParameterValue(name, value);
            auto& id = mWorkingPreset.id;
            id.name = entry.mName;
            id.bank = entry.mBank;
            id.type = entry.mType;
            id.timestamp = mTimestamp;
            id.instrument = static_cast<Brivant::JuceBrivantLib::InstrumentIndex>(GetProductId());
            entry.mState = SavePreset(GetProductFolder(), entry.mOverwrite);
        }
    }

    std::string GetOldProductName() const override { return mOldName; }
    int GetProductId() const override { return mProductId; }
    std::string GetNewProductName() const override { return mNewName; }

    /** Makes an entry as a scan finds it. */
    static Brivant::ConversionEntry Entry(const std::string& name, const std::string& bank, const std::string& type = "")
    {
        Brivant::ConversionEntry entry;
        entry.mName = name;
        entry.mBank = bank;
        entry.mType = type;
        entry.mSourcePath = "/legacy/" + bank + "/" + name;
        return entry;
    }

    std::vector<Brivant::ConversionEntry> mToFind;
    std::map<std::string, float> mValues{{"Volume", 0.5f}}; ///< of every preset saved
    std::function<void()> mOnScan;
    std::function<void()> mOnConvert;
    std::uint64_t mTimestamp = 1000;
    int mScans = 0;
    int mConversions = 0;

private:
    std::string mOldName;
    int mProductId;
    std::string mNewName;
};
} // namespace ConversionTesting
