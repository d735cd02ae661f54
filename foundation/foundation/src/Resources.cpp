#include "foundation/Resources.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/DyLibPath.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "foundation/Platform.h"

std::string GetParentFolder(const std::string& path)
{
    const auto last = path.find_last_not_of("/\\");
    if (last == std::string::npos)
        return {};
    const std::string trimmed = path.substr(0, last + 1);
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return {};
    return trimmed.substr(0, slash);
}

namespace Brivant
{
namespace
{
bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

Resources::Resources()
{
    mProgramDataPath = Platform::ProgramDataFolder();
    mHasProgramDataPath = !mProgramDataPath.empty();
    BrivantLog("description", kLogInfo, "[CONF] ProgramData Path : ", mProgramDataPath);

    const auto last = mProgramDataPath.find_last_not_of("/\\");
    mProgramDataPath = last == std::string::npos ? std::string() : mProgramDataPath.substr(0, last + 1);

    const std::string imagePath = GetDyLibFullPath();
    BrivantLog("description", kLogNotice, "[CONF] GetDyLibFullPath filename:", imagePath);
    if (!imagePath.empty())
    {
        const auto slash = imagePath.rfind('/');
        std::string name = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
        const auto dot = name.rfind('.');
        if (dot != std::string::npos)
            name = name.substr(0, dot);
        mProductName = name;
        BrivantLog("description", kLogNotice, "[CONF] productname:", mProductName);
    }
    else
    {
        BrivantLog("description", kLogNotice, "[CONF] DyLibFullPath not found - Path : ", imagePath);
    }
}

std::string Resources::GetResourcesFolder() const
{
    if (mResourcesFolder.empty())
        BrivantLog("description", kLogError, "Resources Folder not yet defined");
    return mResourcesFolder;
}

void Resources::SetResourcesFolder(const std::string& folder)
{
    mResourcesFolder = EndsWith(folder, "/") ? folder : folder + "/";
}

std::string Resources::GetBinaryRootFolder() const
{
    std::string folder = GetParentFolder(GetDyLibFullPath());
    const std::string bundleTail = "Contents/MacOS";
    if (folder.size() > bundleTail.size() && EndsWith(folder, bundleTail))
        folder = GetParentFolder(GetParentFolder(GetParentFolder(folder)));
    return GetParentFolder(GetParentFolder(folder));
}

void Resources::InitResourcesPaths()
{
    const std::string executable = GetDyLibFullPath();
    const std::string binaryFolder = GetParentFolder(executable) + "/";
    const std::string bundleFolder = GetParentFolder(GetParentFolder(GetParentFolder(GetParentFolder(executable)))) + "/";
    const std::string bundleResources = GetParentFolder(GetParentFolder(executable)) + "/" + "Resources" + "/";
    const std::string programData = mProgramDataPath + "/" + "Brivant" + "/" + mProductName + "/";

    BrivantLog("description", kLogNotice, "[CONF] Get Current Binary Folder absolute path:", binaryFolder);
    mResourcesSearchList.push_back(binaryFolder);
    mResourcesSearchList.push_back(binaryFolder + "resources" + "/");
    BrivantLog("description", kLogNotice, "[CONF] Get Current Bundle absolute path:", bundleFolder);
    mResourcesSearchList.push_back(bundleFolder);
    mResourcesSearchList.push_back(bundleFolder + "resources" + "/");
    BrivantLog("description", kLogNotice, "[CONF] Get Current Bundle Resources path:", bundleResources);
    mResourcesSearchList.push_back(bundleResources);
    mResourcesSearchList.push_back(bundleResources + "resources" + "/");
    mResourcesSearchList.push_back(std::string());
    BrivantLog("description", kLogNotice, "[CONF] Get Program Data Product Absolute path:", programData);
    mResourcesSearchList.push_back(programData);
    mResourcesSearchList.push_back(programData + "resources" + "/");
}

void Resources::AddNewResourcesPath(const std::string& folder)
{
    BrivantLog("description", kLogInfo, "AddNewResourcesPath : ", folder);
    if (mResourcesSearchList.empty())
        InitResourcesPaths();
    if (folder.empty())
        return;
    const std::string entry = EndsWith(folder, "/") ? folder : folder + "/";
    const auto existing = std::find(mResourcesSearchList.begin(), mResourcesSearchList.end(), entry);
    if (existing != mResourcesSearchList.end())
        mResourcesSearchList.erase(existing);
    mResourcesSearchList.insert(mResourcesSearchList.begin(), entry);
    mResourcesFolder = entry;
}

bool Resources::FindFile(const std::string& fileName, std::string& folder, bool warnWhenMissing)
{
    if (mResourcesSearchList.empty())
        InitResourcesPaths();

    // An unset resources folder is tried as well: the name alone, relative to the working folder.
    if (CanOpenForReading(mResourcesFolder + fileName))
    {
        folder = mResourcesFolder;
        BrivantLog("description", kLogInfo, "[CONF] File found on ", mResourcesFolder + fileName);
        return true;
    }

    std::string tried;
    for (const std::string& entry : mResourcesSearchList)
    {
        const std::string path = entry + fileName;
        if (CanOpenForReading(path))
        {
            folder = entry;
            BrivantLog("description", kLogInfo, "[CONF] File found on ", path);
            return true;
        }
        tried += path + "\n";
    }
    BrivantLog("description", warnWhenMissing ? kLogWarning : kLogInfo, "[CONF] File not found on ", tried);
    return false;
}
} // namespace Brivant
