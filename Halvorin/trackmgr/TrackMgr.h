// The installer's one front to analytics.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "pulib/SingleSingleton.h"
#include "pulib/ThreadAnnotations.h"
#include "trackmgr/LauncherEventHeader.h"

namespace PRX_TRACK_DELEGATE {
class INAction;
class ITrackManager;
}  // namespace PRX_TRACK_DELEGATE

// Takes finished event objects from the install and uninstall services and
// windows and reports each one on the application's worker pool: the event
// becomes a JSON object, the launcher header (filled once, at the first
// event) is merged into it, and the track manager gets it with the event's
// category as name. It never blocks its caller on the network and never
// tells it whether an event went out.
//
// init, setInstalledVersion and stop run on the GUI thread (stop also on a
// pool worker); sendEvent on the GUI thread and on pool workers. Between init
// and stop events are queued; before init, after stop and in the silent
// update (which never calls init) they are dropped. An event queued before
// the stop is reported before the track manager is released, unless the pool
// does not get to it within kStopWait. Lives until process exit.
class CTrackMgr : public PULIB::CSingleSingleton<CTrackMgr> {
    friend class PULIB::CSingleSingleton<CTrackMgr>;

public:
    // How long stop waits for the reports already queued.
    static constexpr std::chrono::milliseconds kStopWait{2000};

    // Builds the analytics start-up header from the initialisation file, the
    // options, the install GUID and the host list, creates the track manager
    // and enables sending; the result says whether sending is enabled.
    [[nodiscard]] bool init();

    // The installed launcher's version, named by every event sent afterwards.
    void setInstalledVersion(const std::string& version, int64_t versionCode)
        EXCLUDES(headerMutex_);

    // Queues the event's report on the application pool; drops it when
    // sending is off or the pool is gone or stopped (logged for a pool that is
    // gone or stops meanwhile).
    void sendEvent(std::shared_ptr<PRX_TRACK_DELEGATE::INAction> event)
        EXCLUDES(headerMutex_, pendingMutex_);

    // Turns new events away, waits up to kStopWait for the reports already
    // queued, then releases the track manager; may run more than once. A
    // report that the pool runs only after that finds the manager released.
    void stop() EXCLUDES(pendingMutex_);

    // Applies the header to the event as a JSON merge patch; false (the error
    // on the standard error stream) when that throws.
    [[nodiscard]] static bool mergeHeader(nlohmann::json& event, const nlohmann::json& header);

    [[nodiscard]] bool isEnabledForTesting() const { return enabled_; }
    // Uses `manager` as the track manager and enables sending, as init does.
    void setTrackManagerForTesting(std::shared_ptr<PRX_TRACK_DELEGATE::ITrackManager> manager);
    // Back to the state before init: no manager, sending off, header unfilled.
    void resetForTesting() EXCLUDES(headerMutex_);

private:
    CTrackMgr();
    ~CTrackMgr();

    // Fills the header's channel, region, gid and phase (and the options'
    // version when no installed version was given), once.
    void initLauncherHeader() EXCLUDES(headerMutex_);
    // The report task of one event, on a pool worker.
    void report(const std::shared_ptr<PRX_TRACK_DELEGATE::INAction>& event,
                const PRX_TRACK_DELEGATE::LauncherEventHeader& header) const;
    // Counts out a report task that ran or was dropped unrun.
    void endReport() EXCLUDES(pendingMutex_);

    // Set by init before any event; read by the tasks (atomic loads).
    std::shared_ptr<PRX_TRACK_DELEGATE::ITrackManager> trackManager_;
    std::mutex headerMutex_;
    PRX_TRACK_DELEGATE::LauncherEventHeader launcherHeader_ GUARDED_BY(headerMutex_);
    std::unique_ptr<std::once_flag> headerOnce_;
    // Written under pendingMutex_, so that stop sees every report counted in
    // before sending was turned off.
    std::atomic<bool> enabled_{false};
    std::mutex pendingMutex_;
    std::condition_variable reportsDone_;  // the last queued report ended
    int pendingReports_ GUARDED_BY(pendingMutex_) = 0;
};
