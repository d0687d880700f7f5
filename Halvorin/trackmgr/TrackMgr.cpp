/*
 * Reports analytics events on the application's worker pool. init publishes the track manager with
 * atomic_store, and pool tasks read it with atomic_load. sendEvent fills the launcher header once,
 * copies it under headerMutex_, counts the task in pendingReports_ under pendingMutex_, then
 * enqueues report. A PendingReport guard owned by the task gives the count back through endReport,
 * while stop clears enabled_, waits on reportsDone_ for the count to reach zero and then releases
 * the manager. Because enabled_ is only written under pendingMutex_, each sendEvent is counted
 * either wholly before stop's wait or not at all.
 */
#include "trackmgr/TrackMgr.h"

#include <QString>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>

#include "InstallGuid.h"
#include "LauncherApp.h"
#include "ServerHostList.h"
#include "TrackLib/CommonEventExtraHeader.h"
#include "TrackLib/INAction.h"
#include "TrackLib/TrackManager.h"
#include "datamgr/LauncherInitMgr.h"
#include "filelog/Timber.h"
#include "pulib/ThreadPool.h"

namespace {

using nlohmann::json;

// The env value compared in init and initLauncherHeader; any other value gives the "dev"
// environment and phase "2".
const char kProductionEnv[] = "prod";

}  // namespace

// The flag is held by pointer because a std::once_flag cannot be reassigned, and resetForTesting
// must swap in a fresh one.
CTrackMgr::CTrackMgr() : headerOnce_(std::make_unique<std::once_flag>()) {}

CTrackMgr::~CTrackMgr() = default;

bool CTrackMgr::init() {
    const CLauncherInitMgr& initMgr = CLauncherInitMgr::getInstance();
    const std::shared_ptr<tagOptions> options = CLauncherApp::instance().getOptions();
    PRX_TRACK_DELEGATE::CommonEventExtraHeader header;
    header.sdk_env = initMgr.env == kProductionEnv ? "prod" : "dev";
    header.app_version = options->version.toStdString();
    header.sdk_region = initMgr.region;
    header.gid = options->gid.toStdString();
    header.lang = options->lang.toStdString();
    header.persistentRootPath = options->logSdkDir.toStdString();
    header.idfa = CInstallGuid::instance().get();
    header.sdk_hosts = CServerHostList::instance().hosts();

    // make_shared never yields null (it throws instead), so a completed init always leaves sending
    // enabled and returns true.
    std::shared_ptr<PRX_TRACK_DELEGATE::ITrackManager> manager =
        std::make_shared<TrackManager>(header);
    // Published atomically because report tasks read the pointer from pool threads.
    std::atomic_store(&trackManager_, manager);
    // Taken so that this write of enabled_ is ordered with sendEvent's counted recheck and stop's
    // wait.
    std::lock_guard<std::mutex> lock(pendingMutex_);
    enabled_ = static_cast<bool>(manager);
    return enabled_;
}

void CTrackMgr::setInstalledVersion(const std::string& version, int64_t versionCode) {
    // If this runs before the first event, initLauncherHeader keeps this version, because it fills
    // app_version only while it is empty.
    std::lock_guard<std::mutex> lock(headerMutex_);
    launcherHeader_.app_version = version;
    launcherHeader_.app_version_code = versionCode;
}

void CTrackMgr::sendEvent(std::shared_ptr<PRX_TRACK_DELEGATE::INAction> event) {
    // An unlocked early exit; the check that counts is the recheck under pendingMutex_ below.
    if (!enabled_ || !event) {
        return;
    }
    // Concurrent first events from the GUI thread and pool workers fill the header once, and the
    // others wait until it is filled.
    std::call_once(*headerOnce_, [this] { initLauncherHeader(); });
    PRX_TRACK_DELEGATE::LauncherEventHeader header;
    {
        std::lock_guard<std::mutex> lock(headerMutex_);
        // Each task gets its own copy, so a later setInstalledVersion changes only events sent
        // after it.
        header = launcherHeader_;
    }
    const std::shared_ptr<PULIB::CThreadPool> pool = CLauncherApp::instance().threadPool();
    if (!pool) {
        TIMBER_LOG(timber::Error, "globalPool has reset.");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        // stop clears enabled_ under this lock before it waits, so an event either is counted here
        // before that wait begins or is turned away.
        if (!enabled_) {
            return;  // the stop came meanwhile
        }
        // Each increment is paired with exactly one endReport, run by the PendingReport guard's
        // destructor.
        ++pendingReports_;
    }
    // Counts the task out when its last copy goes: after it has run, or
    // unrun (a stopped pool, a failed enqueue).
    class PendingReport {
    public:
        explicit PendingReport(CTrackMgr& owner) : owner_(owner) {}
        ~PendingReport() { owner_.endReport(); }
        PendingReport(const PendingReport&) = delete;
        PendingReport& operator=(const PendingReport&) = delete;

    private:
        CTrackMgr& owner_;
    };
    // Shared because the pool copies the lambda; the destructor runs when the last copy is gone,
    // including on unwinding if Enqueue throws.
    const auto pending = std::make_shared<PendingReport>(*this);
    try {
        // A stopped pool returns an empty future: the event is dropped.
        static_cast<void>(pool->Enqueue([this, event, header, pending] {
            report(event, header);
            static_cast<void>(pending);  // held until the task goes
        }));
    } catch (const std::exception& e) {
        // The pool stopped while this call waited for it.
        TIMBER_LOG(timber::Error, "event %s dropped: %s", event->category.c_str(), e.what());
    }
}

void CTrackMgr::endReport() {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    // With two reports queued, the first end leaves 1 and the second reaches 0, which wakes stop.
    if (--pendingReports_ == 0) {
        reportsDone_.notify_all();
    }
}

void CTrackMgr::stop() {
    {
        std::unique_lock<std::mutex> lock(pendingMutex_);
        enabled_ = false;
        // wait_for releases the lock while it waits, so endReport can run. On timeout the
        // predicate is still false; for example, 3 reports left after 2000 ms are logged as 3.
        if (!reportsDone_.wait_for(lock, kStopWait, [this] { return pendingReports_ == 0; })) {
            TIMBER_LOG(timber::Warn, "%d queued events are not reported before the stop",
                       pendingReports_);
        }
    }
    // Loaded outside the lock, and released again by each repeated stop.
    const std::shared_ptr<PRX_TRACK_DELEGATE::ITrackManager> manager =
        std::atomic_load(&trackManager_);
    if (manager) {
        static_cast<void>(manager->release());
    }
}

bool CTrackMgr::mergeHeader(json& event, const json& header) {
    try {
        // Keys in the header replace same-named keys in the event, and a null value in the header
        // removes that key.
        event.merge_patch(header);
        return true;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return false;
    }
}

void CTrackMgr::initLauncherHeader() {
    const CLauncherInitMgr& initMgr = CLauncherInitMgr::getInstance();
    const std::shared_ptr<tagOptions> options = CLauncherApp::instance().getOptions();
    std::lock_guard<std::mutex> lock(headerMutex_);
    launcherHeader_.channel_name = initMgr.channel_name;
    launcherHeader_.setSdkRegion(initMgr.region);
    if (launcherHeader_.app_version.empty()) {
        launcherHeader_.app_version = options->version.toStdString();
        launcherHeader_.app_version_code = options->versionCode;
    }
    launcherHeader_.gid = options->gid.toStdString();
    launcherHeader_.app_phase = initMgr.env == kProductionEnv ? "1" : "2";
}

void CTrackMgr::report(const std::shared_ptr<PRX_TRACK_DELEGATE::INAction>& event,
                       const PRX_TRACK_DELEGATE::LauncherEventHeader& header) const {
    // A pool task: nothing may leave it unlogged.
    try {
        // toJson, the merge and dump may all throw; on a pool worker the catch below is the only
        // place this is logged.
        json merged = event->toJson();
        if (!mergeHeader(merged, header.toJson())) {
            TIMBER_LOG(timber::Error, "merge launcher header to action failed,event: %s",
                       event->category.c_str());
            return;
        }
        const std::shared_ptr<PRX_TRACK_DELEGATE::ITrackManager> manager =
            std::atomic_load(&trackManager_);
        // Null after resetForTesting; the event is then dropped without a log.
        if (manager) {
            // Text that is not UTF-8 goes out with U+FFFD instead of being lost.
            static_cast<void>(manager->report(
                event->category, merged.dump(-1, ' ', false, json::error_handler_t::replace)));
        }
    } catch (const std::exception& e) {
        TIMBER_LOG(timber::Error, "event %s not reported: %s", event->category.c_str(), e.what());
    }
}

void CTrackMgr::setTrackManagerForTesting(
    std::shared_ptr<PRX_TRACK_DELEGATE::ITrackManager> manager) {
    // Unlike init, a null manager here turns sending off.
    std::atomic_store(&trackManager_, manager);
    std::lock_guard<std::mutex> lock(pendingMutex_);
    enabled_ = static_cast<bool>(manager);
}

void CTrackMgr::resetForTesting() {
    std::atomic_store(&trackManager_, std::shared_ptr<PRX_TRACK_DELEGATE::ITrackManager>());
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        enabled_ = false;
    }
    std::lock_guard<std::mutex> lock(headerMutex_);
    // Together with the fresh once flag, this makes the next sendEvent fill the header again from
    // the options.
    launcherHeader_ = PRX_TRACK_DELEGATE::LauncherEventHeader();
    headerOnce_ = std::make_unique<std::once_flag>();
}
