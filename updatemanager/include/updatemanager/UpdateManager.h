#pragma once

#include <boost/filesystem/path.hpp>
#include <map>
#include <memory>
#include <string>

#include "foundation/EventSource.h"
#include "updatemanager/DownloadMarks.h"
#include "updatemanager/ProductModel.h"
#include "updatemanager/Scanner.h"
#include "updatemanager/UpdateStatus.h"

namespace Brivant::UpdateManager
{
/**
    The programs' one way to the update service: registered products, their statuses, installer
    downloads and installs, and the four events. Every operation is called on one thread, which
    drives it by calling ProcessState and then ProcessCompletedInstallers periodically.
*/
class UpdateManager : public EventSource<ProductListChangedEvent>,
                      public EventSource<ProductChangedEvent>,
                      public EventSource<DownloadProgressEvent>,
                      public EventSource<InstallFinishedEvent>
{
public:
    using EventSource<ProductListChangedEvent>::AddListener;
    using EventSource<ProductChangedEvent>::AddListener;
    using EventSource<DownloadProgressEvent>::AddListener;
    using EventSource<InstallFinishedEvent>::AddListener;
    using EventSource<ProductListChangedEvent>::RemoveListener;
    using EventSource<ProductChangedEvent>::RemoveListener;
    using EventSource<DownloadProgressEvent>::RemoveListener;
    using EventSource<InstallFinishedEvent>::RemoveListener;

    /** The platform segment of request paths. */
    static const std::string kNativePlatform;

    /**
        Sends no request and starts no thread; removes the mount points that a killed run left and,
        when no other update runs, tidies the updater's files that earlier runs left.
    */
    UpdateManager(const std::string& scannerDefinitionPath, const std::string& server, const std::string& platform);
    virtual ~UpdateManager();
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    /** Registers (or refreshes) a product with its installed version, asks the service, refreshes its status. */
    void AddProduct(const ProductKey& key, const std::string& version);
    void AddProduct(const std::string& sku, const std::string& type, const std::string& version);

    /** Registers and re-reads every product the scanner finds, asks the service, refreshes every status. */
    void Update();
    /** Re-reads one product, asks the service, refreshes its status. */
    void Update(const ProductKey& key);
    void Update(const std::string& sku, const std::string& type);
    /** The first Update, as a program starts. */
    void Init() { Update(); }

    /** The live product; throws std::out_of_range when the key is not registered. */
    const ProductModel& GetProduct(const ProductKey& key) const;
    const ProductModel& GetProduct(const std::string& sku, const std::string& type) const;
    /** Every registered product, by key. */
    const std::map<ProductKey, ProductModel>& GetProducts() const { return mProducts; }

    /** One poll over all products. */
    void ProcessState();
    /** Takes at most one installer back from the install thread and reports it. */
    void ProcessCompletedInstallers();

    /** Starts the installer download; true when started. */
    bool LaunchDownload(const ProductKey& key, bool force);
    bool LaunchDownload(const std::string& sku, const std::string& type, bool force);
    /** Starts the download of every registered product that may start one, unforced. */
    void LaunchDownload();

    /** Asks the product's worker to stop; true when the product exists. */
    bool StopDownload(const ProductKey& key, bool wait);
    bool StopDownload(const std::string& sku, const std::string& type, bool wait);

    /** Stops the download, waiting for it, and deletes the installer file and its confirm file. */
    bool CancelDownload(const ProductKey& key);
    bool CancelDownload(const std::string& sku, const std::string& type);

    /** True while the product's worker downloads; false for a key that is not registered. */
    bool IsDownloading(const ProductKey& key);
    bool IsDownloading(const std::string& sku, const std::string& type);

    /** Asks for the install of a downloaded installer; true when accepted. */
    bool LaunchInstall(const ProductKey& key, bool silent);
    bool LaunchInstall(const std::string& sku, const std::string& type, bool silent);

    /** Offline, Update and AddProduct read the installed versions but ask the service nothing. */
    void SetOnlineMode(bool online) { mOnlineMode = online; }

    /** Changes the download folder when no product downloads or installs. */
    bool SetDownloadDirectory(const std::string& folder);

    /** The folder installers are downloaded into. */
    const std::string& GetDownloadDirectory() const { return mDownloadFolder; }

    /**
        Why the product's last request, download or confirmation failed, or why its download could
        not start, in words for the user; empty when nothing failed.
    */
    const std::string& GetFailureReason(const ProductKey& key) const;

private:
    using Products = std::map<ProductKey, ProductModel>;

    void ProcessProductInfo(const std::map<ProductKey, std::string>& products);
    void UpdateProductStatus(Products::iterator first, Products::iterator last);
    void UpdateProductStatus(Products::iterator product);
    boost::filesystem::path GetOutputFileFromUrl(const std::string& url) const;
    /** The installer file's name that a download address gives, made safe; empty when it names no file. */
    static std::string InstallerNameOf(const std::string& url);
    void LogData() const;

    void SendProductChanged(const std::string& sku, const std::string& type);
    /** Takes the marks for a download of key's product; false, with the reason, when they are not this process's. */
    bool HoldMarks(const ProductKey& key);

    Scanner mScanner;
    std::string mServer;
    Products mProducts;
    bool mOnlineMode = true;
    std::string mPlatform;
    std::string mDownloadFolder;
    std::map<ProductKey, std::string> mFailures;
    /** Held from the first download on, so that no other process makes or removes the updater's files meanwhile. */
    std::shared_ptr<DownloadMarks::Hold> mMarks;
};
} // namespace Brivant::UpdateManager
