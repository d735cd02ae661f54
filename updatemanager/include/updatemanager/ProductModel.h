#pragma once

#include <memory>
#include <string>

#include "updatemanager/DownloaderBackgrounder.h"
#include "updatemanager/Installer.h"
#include "updatemanager/ProductDescription.h"

namespace Brivant::UpdateManager
{
/** One product's update record: its description, its installer (holding the status) and its download worker. */
struct ProductModel
{
    /** Empty description, uninitialised installer (status kError) and a new worker named name. */
    explicit ProductModel(const std::string& name)
        : mDownloader(std::make_shared<DownloaderBackgrounder>(name))
    {
    }

    ProductDescription mDescription;
    Installer mInstaller;
    /** Shared by copies; never null. */
    std::shared_ptr<DownloaderBackgrounder> mDownloader;
};
} // namespace Brivant::UpdateManager
