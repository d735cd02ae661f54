#pragma once

#include <string>
#include <vector>

#include "foundation/Singleton.h"

/** The text before the last "/" of path once its trailing separators are dropped; empty when there is none. */
std::string GetParentFolder(const std::string& path);

namespace Brivant
{
/** The process-wide resources object: data folders, product name and the resources search list. */
class Resources : public CSingleton<Resources>
{
public:
    /** Finds the data folders and the product name (this image's file name, no extension); logs them. */
    Resources();
    virtual ~Resources() = default;

    /** The machine-wide data folder, without trailing separator: empty for the root folder, or when there is none. */
    const std::string& GetProgramDataPath() const { return mProgramDataPath; }

    /** True when there is a machine-wide data folder (the root folder among them). */
    bool HasProgramDataPath() const { return mHasProgramDataPath; }

    /** The running program's file name without folder and last extension. */
    const std::string& GetProductName() const { return mProductName; }

    /** The resources folder (ending with "/"), or empty with an error line when not yet set. */
    std::string GetResourcesFolder() const;

    /** Makes folder the resources folder, with "/" appended when missing. */
    void SetResourcesFolder(const std::string& folder);

    /** The folders searched for a resource file, in order. */
    const std::vector<std::string>& GetResourcesSearchList() const { return mResourcesSearchList; }

    /** The folder two levels above the executable's folder (above its bundle when it lies in one). */
    std::string GetBinaryRootFolder() const;

    /** Appends the default search entries. */
    void InitResourcesPaths();

    /** Puts folder in front of the search list and makes it the resources folder. */
    void AddNewResourcesPath(const std::string& folder);

    /** Looks fileName up in the resources folder, then the search list; on success folder holds where. */
    bool FindFile(const std::string& fileName, std::string& folder, bool warnWhenMissing);

private:
    std::string mProgramDataPath;
    bool mHasProgramDataPath = false;
    std::string mProductName;
    std::vector<std::string> mResourcesSearchList;
    std::string mResourcesFolder;
};
} // namespace Brivant
