#include "updatemanager/UpdateManager.h"

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "updatemanager/LogText.h"
#include "foundation/Log.h"
#include "foundation/LogEngine.h"
#include "foundation/Timing.h"
#include "platform/DiskImages.h"
#include "updatemanager/DownloadMarks.h"
#include "updatemanager/HttpClient.h"
#include "InstallThread.h"
#include "updatemanager/ProductResources.h"

namespace Brivant::UpdateManager
{
namespace
{
const char* const kCategory = "update_manager";
namespace fs = boost::filesystem;

CLog& Log()
{
    return *CSingleton<CLog>::getInstance();
}

// The highest number a download's name takes when files of the user's hold the lower ones.
constexpr int kMaxNameNumber = 20;

// These are the states in which a file is being written, waits for a resume or is being installed,
// so its address and path must not change underneath. kInstallerAvailable is left out on purpose
// of the check: a finished download gives way when the service names another address.
bool KeepsItsFile(UpdateStatus status)
{
    return status == kDownloadInProgress || status == kDownloadPaused || status == kInstallerStart ||
           status == kInstallInProgress;
}

// The key ("app", "soft") gives "soft/app". A new ProductModel gets this text and
// DownloadMarks::RemoveOtherFiles() is called with it, so both have to keep using the same form.
std::string ProductName(const ProductKey& key)
{
    return key.second + "/" + key.first;
}

/** What a start does first when no other update runs: the updater's files that earlier runs left are tidied. */
void CleanUpMarks(const std::string& downloadFolder)
{
    std::string reason;
    // The hold is a local that lives until the clean-up has ended. If Take() yields nothing, the
    // tidying is skipped without a message.
    if (const auto hold = DownloadMarks::Take(reason))
        DownloadMarks::CleanUp(downloadFolder);
}
} // namespace

const std::string UpdateManager::kNativePlatform = "linux";

UpdateManager::UpdateManager(const std::string& scannerDefinitionPath, const std::string& server,
                             const std::string& platform)
    : mScanner(scannerDefinitionPath)
    , mServer(server)
    , mPlatform(platform)
{
    BrivantLog(kCategory, kLogInfo, " Initialize UpdateManager");
    // The tilde is replaced by hand, as file functions do not expand it: with HOME set to
    // "/home/me", substr(1) leaves "/Downloads/" and the result is "/home/me/Downloads/".
    mDownloadFolder = "~/Downloads/";
    if (const char* home = std::getenv("HOME"))
        mDownloadFolder = home + mDownloadFolder.substr(1);
    // What a killed run left in the mount points (a half-expanded image) goes before anything else,
    // and so do its files that the marks no longer hold.
    Installer::RemoveStaleVolumes(fs::path(Platform::GetVolumesFolder()) / Installer::kVolumeName);
    CleanUpMarks(mDownloadFolder);
}

// The order matters: first the install thread, then the downloads, and only after this body the
// members they use, mMarks and mProducts among them.
UpdateManager::~UpdateManager()
{
    BrivantLog(kCategory, kLogInfo, " Terminate UpdateManager");
    // The install thread holds products' installers by address: it ends before any product goes.
    CSingleton<InstallThread>::getInstance();
    CSingleton<InstallThread>::ReleaseInstance();
    // Every download ends (its partial file kept for a resume) while the marks are still held.
    for (auto& [key, product] : mProducts)
        product.mDownloader->StopDownload(true);
}

// Returns a reference into mFailures, or to one shared empty string if nothing is recorded. Copy
// the text if it is needed beyond the next Update() or LaunchDownload(), since both can replace or
// erase the entry.
const std::string& UpdateManager::GetFailureReason(const ProductKey& key) const
{
    static const std::string kNone;
    const auto found = mFailures.find(key);
    return found == mFailures.end() ? kNone : found->second;
}

// Takes the marks on first need and keeps them, so later calls return at once. A failed attempt is
// stored as the failure of this product, and the next call tries again.
bool UpdateManager::HoldMarks(const ProductKey& key)
{
    if (mMarks)
        return true;
    std::string reason;
    mMarks = DownloadMarks::Take(reason);
    if (mMarks)
        return true;
    BrivantLog(kCategory, kLogError, reason);
    mFailures[key] = reason;
    return false;
}

void UpdateManager::SendProductChanged(const std::string& sku, const std::string& type)
{
    EventSource<ProductChangedEvent>::FireEvent(ProductChangedEvent{sku, type});
}

// Creates missing products and refreshes the given ones; products outside the map are left alone.
// Nothing is thrown for a bad answer: the reason goes to mFailures and the previous description
// stays, with the new local version.
void UpdateManager::ProcessProductInfo(const std::map<ProductKey, std::string>& products)
{
    Brivant::CTiming timing("ProcessProductInfo", true);
    BrivantLog(kCategory, kLogInfo, " Getting descriptions for all products");
    // A copy, so that a lost connection stops the queries for the rest of this call only. If the
    // second of five products finds no connection, the last three just get their local version,
    // and the next call starts from mOnlineMode again.
    bool online = mOnlineMode;
    HttpResourceClient client;
    ProductDescriptionFactory factory;
    for (const auto& [key, version] : products)
    {
        auto product = mProducts.find(key);
        // The pair is built in place from the key and the product name, so no temporary
        // ProductModel has to be copied or moved.
        if (product == mProducts.end())
            product = mProducts
                          .emplace(std::piecewise_construct, std::forward_as_tuple(key),
                                   std::forward_as_tuple(ProductName(key)))
                          .first;
        // A reference into the map: these three fields are set before any query, so they hold
        // offline and after a failed query too.
        ProductDescription& description = product->second.mDescription;
        description.mSku = key.first;
        description.mType = key.second;
        description.mLocalVersion = version;
        if (!online)
            continue;

        const std::string& sku = key.first;
        boost::property_tree::ptree reply;
        if (client.Get(mServer + ProductResources::CreatePath(sku, key.second, mPlatform, "latest"), reply))
        {
            const ProductResources resources(reply);
            if (!resources.IsValidResources())
            {
                BrivantLog(kCategory, kLogWarning, " Could not get product information for ", sku,
                           ": invalid resource data");
                mFailures[key] = "The update service gave no valid description of " + TextForLog(sku);
                continue;
            }
            // The factory fills a separate object, so a description that fails halfway never
            // replaces the one in use.
            ProductDescription fresh{};
            if (factory.Create(sku, key.second, version, resources.GetProductProperties(), fresh))
            {
                description = std::move(fresh);
                mFailures.erase(key);
            }
            else
            {
                BrivantLog(kCategory, kLogWarning, " Could not get product information for ", sku,
                           ": invalid description data");
                mFailures[key] = "The update service gave no valid description of " + TextForLog(sku);
            }
        }
        else if (client.GetResult() == HttpClient::kResultNoConnection)
        {
            BrivantLog(kCategory, kLogError, " Could not connect to resources server.");
            mFailures[key] = "The update service cannot be reached: " + client.GetError();
            online = false;
        }
        else
        {
            BrivantLog(kCategory, kLogError, " Could not get product information for ", sku,
                       ": invalid response (no response or invalid json format");
            mFailures[key] = "The update service gave no description of " + TextForLog(sku) +
                             (client.GetError().empty() ? std::string() : ": " + client.GetError());
        }
    }
}

// Yields the part after the last slash, cleaned, or the whole address when it has no slash. An
// empty result means that the address names no file, and both callers test for it.
std::string UpdateManager::InstallerNameOf(const std::string& url)
{
    // The name comes from the service but the file is ours: no user information, and only
    // characters that can neither leave the folder nor add words to a command line.
    const std::string address = WithoutUserInfo(url);
    const size_t slash = address.rfind('/');
    return SafeFileName(slash == std::string::npos ? address : address.substr(slash + 1));
}

fs::path UpdateManager::GetOutputFileFromUrl(const std::string& url) const
{
    // Without a name the folder itself is returned. It serves as a placeholder here;
    // LaunchDownload() refuses such an address before anything is written.
    std::string name = InstallerNameOf(url);
    if (name.empty())
        return fs::path(mDownloadFolder);
    // Never named like a confirm file: the confirm file of another name is the updater's own.
    const std::string& confirm = Installer::kConfirmExtension;
    // The size test comes first because the subtraction would wrap for a shorter name. Only the
    // first character of the ending is replaced: if the ending were ".ok", "a.ok" would become
    // "a_ok".
    if (name.size() >= confirm.size() && name.compare(name.size() - confirm.size(), confirm.size(), confirm) == 0)
        name[name.size() - confirm.size()] = '_';
    // A file of that name that the updater did not write is the user's: the download takes the
    // first of name-1, name-2, ... that the updater wrote, else the first that is free.
    const fs::path base = fs::path(mDownloadFolder) / name;
    fs::path free;
    // Number 0 is the plain name, so 21 names are tried. A name that holds a download wins over an
    // earlier free one: if "Setup.dmg" is the user's, "Setup-1.dmg" is free and "Setup-2.dmg"
    // holds our partial file, the result is "Setup-2.dmg", and the download can resume.
    for (int number = 0; number <= kMaxNameNumber; ++number)
    {
        const fs::path candidate =
            number == 0 ? base
                        : base.parent_path() / (base.stem().string() + "-" + std::to_string(number) + base.extension().string());
        const bool usable = Installer::IsFreeOrOwn(candidate);
        if (usable && Installer::HoldsDownload(candidate))
            return candidate;
        if (free.empty() && usable)
            free = candidate;
    }
    // With all names taken this returns a file of the user's. The caller therefore has to test
    // IsFreeOrOwn() before writing, as LaunchDownload() does.
    return free.empty() ? base : free;
}

// Brings each installer in line with its description: other files of the product go first, then
// address and file are settled, then the status is computed. Busy installers keep their file and
// address, but their status is still recomputed.
void UpdateManager::UpdateProductStatus(Products::iterator first, Products::iterator last)
{
    for (auto product = first; product != last; ++product)
    {
        ProductDescription& description = product->second.mDescription;
        Installer& installer = product->second.mInstaller;
        const fs::path file = GetOutputFileFromUrl(description.mPermalink);
        // A download of the product under another name (the service names another file now) is
        // not taken up: it goes.
        if (!installer.IsInitialized() || !KeepsItsFile(installer.GetStatus()))
            DownloadMarks::RemoveOtherFiles(ProductName(product->first), file);
        if (installer.IsInitialized())
        {
            // Both are compared because either can change alone: SetDownloadDirectory() moves the
            // file while the address stays the same.
            if ((description.mPermalink != installer.GetDownloadURL() || installer.GetFile() != file) &&
                !KeepsItsFile(installer.GetStatus()))
                installer.SetURLAndFile(description.mPermalink, file);
            installer.ComputeStatus(description.mLocalVersion, description.mVersion);
            // ComputeStatus() is given only versions, so the system check has to be applied again
            // after each call. It replaces kUpdateNeeded alone; a product that is already up to
            // date keeps that status on an unsupported system.
            if (installer.GetStatus() == kUpdateNeeded && !description.IsOsSupported())
                installer.SetStatus(kOsNotSupported);
        }
        else
        {
            installer.Init(description.mPermalink, file, kUnknown, description.mLocalVersion, description.mVersion);
            if (installer.GetStatus() == kUpdateNeeded && !description.IsOsSupported())
                installer.SetStatus(kOsNotSupported);
            // Sent only when an installer is set up for the first time. Later passes are announced
            // by the list event at the end.
            SendProductChanged(product->first.first, product->first.second);
        }
    }
    LogData();
    EventSource<ProductListChangedEvent>::FireEvent(ProductListChangedEvent{});
}

// The end iterator is accepted and ignored, so callers can pass the result of find() directly.
void UpdateManager::UpdateProductStatus(Products::iterator product)
{
    if (product != mProducts.end())
        UpdateProductStatus(product, std::next(product));
}

// Takes the caller's version without a scan. A later Update() of this key scans again for kSoft,
// while other types go on with the version stored here.
void UpdateManager::AddProduct(const ProductKey& key, const std::string& version)
{
    ProcessProductInfo({{key, version}});
    UpdateProductStatus(mProducts.find(key));
}

void UpdateManager::AddProduct(const std::string& sku, const std::string& type, const std::string& version)
{
    AddProduct(ProductKey(sku, type), version);
}

void UpdateManager::Update()
{
    BrivantLog(kCategory, kLogInfo, "Create update manager data");
    // The scan covers only products of the definition file. Those added by AddProduct() alone get
    // no new description here, but the next call recomputes their status as well.
    ProcessProductInfo(mScanner.Scan());
    UpdateProductStatus(mProducts.begin(), mProducts.end());
}

void UpdateManager::Update(const ProductKey& key)
{
    // Stays empty for an unknown product of a type other than kSoft, and then both steps below do
    // nothing. An unknown kSoft product is scanned for and added, even if it turns out not to be
    // installed.
    std::map<ProductKey, std::string> input;
    const auto product = mProducts.find(key);
    if (key.second == ProductType::kSoft)
        input[key] = mScanner.Scan(key.first).version;
    else if (product != mProducts.end())
        input[key] = product->second.mDescription.mLocalVersion;
    ProcessProductInfo(input);
    UpdateProductStatus(mProducts.find(key));
}

void UpdateManager::Update(const std::string& sku, const std::string& type)
{
    Update(ProductKey(sku, type));
}

// Throws for an unknown key. The reference points at the live entry, so its status and description
// change with later updates.
const ProductModel& UpdateManager::GetProduct(const ProductKey& key) const
{
    const auto found = mProducts.find(key);
    if (found == mProducts.end())
        throw std::out_of_range("map::at:  key not found");
    return found->second;
}

const ProductModel& UpdateManager::GetProduct(const std::string& sku, const std::string& type) const
{
    return GetProduct(ProductKey(sku, type));
}

// Performs one step of the state machine for each product and returns without waiting. In the
// switch, "break" leads to the comparison at the end, which logs and sends a change of status,
// while "continue" skips it.
void UpdateManager::ProcessState()
{
    for (auto& [key, product] : mProducts)
    {
        Installer& installer = product.mInstaller;
        const ProductDescription& description = product.mDescription;
        const UpdateStatus old = installer.GetStatus();
        switch (old)
        {
        case kDownloadInProgress:
        {
            DownloaderBackgrounder& worker = *product.mDownloader;
            // Read once, so that all branches judge the same value while the worker may be moving
            // on.
            const int state = worker.mState.load();
            if (state == DownloaderBackgrounder::kDownloading)
            {
                EventSource<DownloadProgressEvent>::FireEvent(
                    DownloadProgressEvent{key.first, key.second, worker.mDownloadProgress.load(), false});
            }
            else if (state == DownloaderBackgrounder::kPaused || state == 3)
            {
                mFailures[key] = worker.GetFailure();
                installer.SetStatus(kDownloadPaused);
            }
            else if (state == DownloaderBackgrounder::kFailed)
            {
                mFailures[key] = worker.GetFailure();
                installer.SetStatus(kDownloadError);
            }
            else if (state == DownloaderBackgrounder::kDownloaded)
            {
                // A download that cannot be confirmed is never offered for install.
                std::string reason;
                if (!installer.ConfirmDownload(worker.mComputedChecksum, &reason))
                {
                    mFailures[key] = reason;
                    installer.SetStatus(kDownloadError);
                    // Leaves the switch, not the loop, so the change to kDownloadError is still
                    // reported below.
                    break;
                }
                installer.SetStatus(kInstallerAvailable);
                EventSource<DownloadProgressEvent>::FireEvent(DownloadProgressEvent{key.first, key.second, 100.0, true});
                // While the download ran, KeepsItsFile() held on to the old address. The status
                // was changed above first, so this update is now free to switch to the new one.
                // The key already exists, so nothing is added to the map being walked.
                if (description.mPermalink != installer.GetDownloadURL())
                    Update(key);
            }
            else if (state != DownloaderBackgrounder::kIdle)
            {
                continue;
            }
            break;
        }
        case kDownloadPaused:
        case kInstallerAvailable:
            // Computed anew on every pass, so a status that no longer holds is replaced and then
            // reported below.
            installer.ComputeStatus(description.mLocalVersion, description.mVersion);
            break;
        case kInstallerStart:
            // Set before the start, because the install thread works on this same object: set
            // afterwards, it could overwrite the outcome.
            installer.SetStatus(kInstallInProgress);
            installer.StartInstall();
            break;
        case kInstallComplete:
            SendProductChanged(key.first, key.second);
            break;
        case kOsNotSupported:
            continue;
        case kUnknown:
        case kUpToDate:
        case kUpdateNeeded:
        case kDownloadError:
        case kInstallInProgress:
        case kError:
            break;
        default:
            continue;
        }
        const UpdateStatus now = installer.GetStatus();
        if (now != old)
        {
            BrivantLog(kCategory, kLogInfo, "State for product ", description.mSku, " (", description.mType,
                       ") switch from ", ToString(old), " to ", ToString(now));
            SendProductChanged(key.first, key.second);
        }
    }
}

// Handles at most one finished installer per call, so several that end together need several
// calls.
void UpdateManager::ProcessCompletedInstallers()
{
    InstallThread& thread = *CSingleton<InstallThread>::getInstance();
    if (!thread.HasOutputCommand())
        return;
    Installer* returned = thread.PopOutputCommand();
    if (returned == nullptr)
        return;
    auto product = mProducts.begin();
    // The queue returns just an installer, so its product is found by comparing file paths.
    while (product != mProducts.end() && product->second.mInstaller.GetFile() != returned->GetFile())
        ++product;
    if (product == mProducts.end())
    {
        BrivantLog(kCategory, kLogError, " Could not find product information for ", returned->GetFile(),
                   " to process completed installer");
        return;
    }
    // Read before Update() below, which computes the installer's status anew and would hide how
    // the install ended.
    const UpdateStatus installStatus = returned->GetStatus();
    const ProductDescription& description = product->second.mDescription;
    BrivantLog(kCategory, kLogInfo, "Installation of ", TextForLog(description.mName), product->second.mInstaller.GetFile(),
               " complete with status ", ToString(installStatus));
    // Copies, because Update() may replace the whole description that these strings belong to.
    const std::string sku = description.mSku;
    const std::string type = description.mType;
    SendProductChanged(sku, type);
    Update(ProductKey(sku, type));

    const auto reread = mProducts.find(ProductKey(sku, type));
    if (reread == mProducts.end())
    {
        BrivantLog(kCategory, kLogError, "Product '", sku, "' disapeared after install.");
        EventSource<InstallFinishedEvent>::FireEvent(InstallFinishedEvent{sku, type, false});
        return;
    }
    // The installer's own word is not enough: if it reports completion but the new scan still
    // finds 1.0 where 1.1 is offered, the install counts as failed.
    const bool success = installStatus == kInstallComplete && reread->second.mInstaller.GetStatus() == kUpToDate;
    EventSource<InstallFinishedEvent>::FireEvent(InstallFinishedEvent{sku, type, success});
    BrivantLog(kCategory, kLogNotice, "Install of product '", type, "/", sku, "' ",
               success ? "succeeded" : "failed or was cancelled");
}

// True means that the download was started, not that it is complete. An unknown key and an
// unsuitable status are only logged; the other refusals also leave a reason for
// GetFailureReason().
bool UpdateManager::LaunchDownload(const ProductKey& key, bool force)
{
    const auto found = mProducts.find(key);
    if (found == mProducts.end())
    {
        BrivantLog(kCategory, kLogError, "Could not find product info for ", key.first, " while launching download");
        return false;
    }
    ProductModel& product = found->second;
    Installer& installer = product.mInstaller;
    const ProductDescription& description = product.mDescription;
    // Without the marks nothing of the updater's is resumed or deleted, and nothing is written.
    if (!HoldMarks(key))
        return false;
    if (InstallerNameOf(description.mPermalink).empty())
    {
        BrivantLog(kCategory, kLogError, "The download address of ", TextForLog(description.mName), " names no file: ",
                   UrlForLog(description.mPermalink));
        mFailures[key] = "The download address " + UrlForLog(description.mPermalink) + " names no file";
        return false;
    }
    // Remembered first, since ComputeStatus() may replace the error status. After a failure, or
    // with force, the earlier download is cancelled and removed so that no doubtful part of it is
    // continued.
    const bool failedBefore = installer.GetStatus() == kDownloadError;
    installer.ComputeStatus(description.mLocalVersion, description.mVersion);
    if (failedBefore || installer.GetStatus() == kDownloadError || force)
        CancelDownload(key);
    const UpdateStatus status = installer.GetStatus();
    if (!force && status != kUpdateNeeded && status != kDownloadPaused && status != kDownloadError)
    {
        BrivantLog(kCategory, kLogWarning, " Attempt to launch download for ", TextForLog(description.mName), " (",
                   description.mType, "/", description.mSku, ") but status is ", ToString(status));
        return false;
    }

    // Never onto a file of the user's: the name is chosen again unless a paused download of ours continues.
    if (status != kDownloadPaused)
    {
        // The name is checked again here because files may have appeared in the folder since
        // UpdateProductStatus() chose it. A paused download skips this, as it must find its
        // partial file under the old name.
        const fs::path file = GetOutputFileFromUrl(installer.GetDownloadURL());
        if (file != installer.GetFile())
            installer.SetURLAndFile(installer.GetDownloadURL(), file);
    }
    if (!Installer::IsFreeOrOwn(installer.GetFile()))
    {
        BrivantLog(kCategory, kLogError, "No free name for the installer of ", TextForLog(description.mName), " beside ",
                   installer.GetFile());
        mFailures[key] = "No free name for the installer beside " + PathForLog(installer.GetFile().string());
        return false;
    }

    const fs::path folder = installer.GetFile().parent_path();
    try
    {
        // Only the last level is created: for "/a/b/c", the folder c is made if "/a/b" exists.
        // These calls report trouble by throwing, hence the handler below.
        if (!folder.empty() && !fs::exists(folder) && fs::is_directory(folder.parent_path()) &&
            !fs::create_directory(folder))
        {
            BrivantLog(kCategory, kLogError, "Can't create download dir '", folder, "'.");
            mFailures[key] = "Can't create download dir " + PathForLog(folder.string());
            return false;
        }
    }
    catch (const fs::filesystem_error& error)
    {
        BrivantLog(kCategory, kLogError, "Can't create download dir '", folder, "': ", TextForLog(error.what()));
        mFailures[key] = "Can't create download dir " + PathForLog(folder.string()) + ": " + TextForLog(error.what());
        return false;
    }

    BrivantLog(kCategory, kLogInfo, " Launch download for ", TextForLog(description.mName), " (", description.mType, "/",
               description.mSku, ")");
    // The starting position lets the worker continue a partial file instead of fetching it from
    // the beginning.
    product.mDownloader->StartDownload({installer.GetDownloadURL(), installer.GetFile().string(), description.mChecksum,
                                        static_cast<int64_t>(description.mSize),
                                        static_cast<int64_t>(installer.GetStartingPosition())});
    // ProcessState() looks at the worker only in this status. The old failure is erased just now,
    // so a refused launch does not lose its reason.
    installer.SetStatus(kDownloadInProgress);
    mFailures.erase(key);
    return true;
}

bool UpdateManager::LaunchDownload(const std::string& sku, const std::string& type, bool force)
{
    return LaunchDownload(ProductKey(sku, type), force);
}

void UpdateManager::LaunchDownload()
{
    // Each product is tried on its own: a refusal, such as for one that needs no update, does not
    // hold up the others.
    for (auto& entry : mProducts)
        LaunchDownload(entry.first, false);
}

bool UpdateManager::StopDownload(const ProductKey& key, bool wait)
{
    const auto found = mProducts.find(key);
    if (found == mProducts.end())
    {
        BrivantLog(kCategory, kLogError, "Could not find product info for ", key.first, " while stopping download");
        return false;
    }
    BrivantLog(kCategory, kLogInfo, "Stop download for ", TextForLog(found->second.mDescription.mName), " (",
               found->second.mDescription.mSku, ")");
    // Only the worker is told. The installer's status follows when ProcessState() next reads the
    // worker's state.
    found->second.mDownloader->StopDownload(wait);
    return true;
}

bool UpdateManager::StopDownload(const std::string& sku, const std::string& type, bool wait)
{
    return StopDownload(ProductKey(sku, type), wait);
}

// Waits for the worker to end before the file is removed, so nothing is still writing to it, and
// then computes the status that holds without the download. An exception on the way counts as a
// plain failure.
bool UpdateManager::CancelDownload(const ProductKey& key)
{
    if (!StopDownload(key, true))
        return false;
    ProductModel& product = mProducts.at(key);
    try
    {
        if (!product.mInstaller.RemoveDownload())
            return false;
        product.mInstaller.ComputeStatus(product.mDescription.mLocalVersion, product.mDescription.mVersion);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool UpdateManager::CancelDownload(const std::string& sku, const std::string& type)
{
    return CancelDownload(ProductKey(sku, type));
}

bool UpdateManager::IsDownloading(const ProductKey& key)
{
    const auto found = mProducts.find(key);
    // Asks the worker instead of the installer's status, which can still say kDownloadInProgress
    // after the worker has ended, until ProcessState() runs.
    return found != mProducts.end() && found->second.mDownloader->mState.load() == DownloaderBackgrounder::kDownloading;
}

bool UpdateManager::IsDownloading(const std::string& sku, const std::string& type)
{
    return IsDownloading(ProductKey(sku, type));
}

bool UpdateManager::LaunchInstall(const ProductKey& key, bool silent)
{
    const auto found = mProducts.find(key);
    if (found == mProducts.end())
    {
        BrivantLog(kCategory, kLogWarning, "Could not find product info for ", key.first, " while launching install");
        return false;
    }
    Installer& installer = found->second.mInstaller;
    if (installer.GetStatus() != kInstallerAvailable)
    {
        BrivantLog(kCategory, kLogWarning, "Attempt to launch installer for ", TextForLog(found->second.mDescription.mName), " (",
                   found->second.mDescription.mSku, ") but installer is not available.");
        return false;
    }
    // This is only a request: the next ProcessState() sees kInstallerStart and starts the install.
    // A second call before that is refused, since the status is no longer kInstallerAvailable.
    installer.SetSilent(silent);
    installer.SetStatus(kInstallerStart);
    return true;
}

bool UpdateManager::LaunchInstall(const std::string& sku, const std::string& type, bool silent)
{
    return LaunchInstall(ProductKey(sku, type), silent);
}

bool UpdateManager::SetDownloadDirectory(const std::string& folder)
{
    if (folder == mDownloadFolder)
        return true;
    // All products are checked before anything changes, so a refusal leaves the old folder fully
    // in place. A paused download does not block the change; it keeps its file in the old folder
    // and resumes there.
    for (const auto& entry : mProducts)
    {
        const UpdateStatus status = entry.second.mInstaller.GetStatus();
        if (status == kDownloadInProgress || status == kInstallerStart || status == kInstallInProgress)
            return false;
    }
    mDownloadFolder = folder;
    CleanUpMarks(mDownloadFolder);
    UpdateProductStatus(mProducts.begin(), mProducts.end());
    return true;
}

void UpdateManager::LogData() const
{
    // Leaves early when debug output is off, which saves building the long text below for every
    // product.
    if (Log().GetCategoryLevel(kCategory) > kLogDebug)
        return;
    BrivantLog(kCategory, kLogDebug, "  Local computed data:");
    for (const auto& [key, product] : mProducts)
    {
        const ProductDescription& d = product.mDescription;
        // Name, address and latest version come from the service, so they pass through
        // TextForLog() or UrlForLog() before they are written.
        BrivantLog(kCategory, kLogDebug, "Data for ", TextForLog(d.mName), ":", "\n[LOG] ## ", "  URL:            ", UrlForLog(d.mPermalink),
                   "\n[LOG] ## ", "  SKU:            ", d.mSku, "\n[LOG] ## ", "  Type:           ", d.mType,
                   "\n[LOG] ## ", "  Local version:  ", d.mLocalVersion, "\n[LOG] ## ",
                   "  Latest Version: ", TextForLog(d.mVersion), "\n[LOG] ## ",
                   "  Installer File: ", product.mInstaller.GetFile().string(), "\n[LOG] ## ",
                   "  Status:         ", ToString(product.mInstaller.GetStatus()));
    }
}
} // namespace Brivant::UpdateManager
