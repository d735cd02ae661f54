#pragma once

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/Resources.h"
#include "skin/lookandfeel/BLookAndFeel.h"
#include "testmain/TempFolder.h"

namespace Brivant::JuceBrivantLib::Testing
{
/** A test of the image manager with fresh skin singletons and a resource folder of its own to write pictures in. */
class PictureFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BLookAndFeel::ReleaseSkinSingletons();
        CSingleton<Brivant::Resources>::getInstance()->AddNewResourcesPath(mFolder.Path().string() + "/");
    }
    void TearDown() override { BLookAndFeel::ReleaseSkinSingletons(); }

    /** Writes bytes as the file name of the resource folder; its full path. */
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const boost::filesystem::path path = mFolder.Path() / name;
        boost::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }

    Brivant::Testing::TempFolder mFolder;
};
} // namespace Brivant::JuceBrivantLib::Testing
